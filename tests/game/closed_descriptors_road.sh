#!/usr/bin/env bash
# The headless game started with standard input, output and error closed, as some launchers
# start it, and its debugger output on (KELMOR_DEBUG_OUTPUT=1): it plays to its Escape, and
# Log.txt holds each line once, in Shift-JIS, with none of the lines meant for standard error.
# usage: closed_descriptors_road.sh BRISGAL DEMO_DATA_GEN
set -euo pipefail
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup closed "$2"
cd "$work"
printf '%s\n' '30 down 1' > keys.txt
count() { LC_ALL=C grep -a -c -F "$1" Log.txt || true; }
line="システムの情報を出力します"
sjis_line=$(printf '%s' "$line" | iconv -f UTF-8 -t CP932)

# Standard error closed ("2>&-"), then all three.
for closed in 2 "0 1 2"; do
  rm -f Log.txt
  status=0
  case $closed in
    2) KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/keys.txt" KELMOR_DEBUG_OUTPUT=1 LC_ALL=C \
         timeout 600 "$game" > /dev/null 2>&- || status=$? ;;
    *) KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/keys.txt" KELMOR_DEBUG_OUTPUT=1 LC_ALL=C \
         timeout 600 "$game" 0<&- 1>&- 2>&- || status=$? ;;
  esac
  [ "$status" = 0 ] || { echo "closed $closed: the game ended with $status"; exit 1; }
  sjis=$(count "$sjis_line")
  utf8=$(count "$line")
  [ "$sjis" = 1 ] && [ "$utf8" = 0 ] || {
    echo "closed $closed: Log.txt holds the system line $sjis times in Shift-JIS and $utf8 times as the terminal gets it"
    exit 1
  }
  [ "$(count "[スクリーン設定]")" = 0 ] || { echo "closed $closed: Log.txt holds the question box's line"; exit 1; }
  grep -aq "Alloc num:0" Log.txt || { echo "closed $closed: no closing memory dump in Log.txt"; exit 1; }
  echo "closed $closed: Log.txt holds each line once ($(stat -c %s Log.txt) bytes)"
done

#!/usr/bin/env bash
# A second game started in the data folder of one that runs ends at its start with "二重起動されて
# います、ソフトを終了します" (on the debugger output, exit code 255) and leaves the running game's
# Log.txt and save as they were. A game killed while it runs (SIGKILL) does not block the next
# start, and a game that ended by Escape lets the one after it start.
# usage: second_start_road.sh BRISGAL DEMO_DATA_GEN
set -euo pipefail
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup second "$2"
cd "$work"
export KELMOR_HOST=headless KELMOR_FRAME_DIR="$work" LC_ALL=C
printf '%s\n' '30 save' > idle.txt
printf '%s\n' '30 down 1' > escape.txt
head -c 600 /dev/urandom > EX03_19_SCORE_DATA.DAT
save=$(md5sum < EX03_19_SCORE_DATA.DAT)

# Occurrences of a text in Log.txt, where it is Shift-JIS.
in_log() { LC_ALL=C grep -a -c -F "$(printf '%s' "$1" | iconv -f UTF-8 -t CP932)" Log.txt || true; }
fail() { echo "$1"; for f in first.txt second.txt next.txt; do [ -e $f ] && { echo "== $f"; tail -5 $f; }; done; exit 1; }

# The first game, on its title until it is killed.
KELMOR_KEY_SCRIPT="$work/idle.txt" "$game" > first.txt 2>&1 &
first=$!
trap 'kill -9 $first 2> /dev/null || true; rm -rf "$work"' EXIT
# The tries are only a watchdog for a stall.
for _ in $(seq 3000); do
  [ -e frame00030.png ] && break
  kill -0 $first 2> /dev/null || fail "the first game ended"
  sleep 0.1
done
[ -e frame00030.png ] || fail "the first game did not reach its title"
cp Log.txt first-log.txt

status=0
KELMOR_KEY_SCRIPT="$work/escape.txt" KELMOR_DEBUG_OUTPUT=1 timeout 600 "$game" > second.txt 2>&1 || status=$?
[ "$status" = 255 ] || fail "the second game ended with $status, not refused (255)"
grep -q -F "ソフトの二重起動検査... 二重起動されています、ソフトを終了します" second.txt ||
  fail "the second game's lines do not name the double start"
cmp -s -n "$(stat -c %s first-log.txt)" first-log.txt Log.txt || fail "the first game's Log.txt was replaced"
[ "$(in_log "システムの情報を出力します")" = 1 ] || fail "Log.txt holds another start's lines"
[ "$(in_log "二重起動されています")" = 0 ] || fail "Log.txt holds the second start's refusal"
[ "$(md5sum < EX03_19_SCORE_DATA.DAT)" = "$save" ] || fail "the save changed"
kill -0 $first 2> /dev/null || fail "the first game ended"
echo "a second start is refused and leaves the first game's log and save"

kill -9 $first
wait $first 2> /dev/null || true
for run in "after a kill" "after an Escape"; do
  status=0
  KELMOR_KEY_SCRIPT="$work/escape.txt" timeout 600 "$game" > next.txt 2>&1 || status=$?
  [ "$status" = 0 ] || fail "the game $run ended with $status"
  [ "$(in_log "二重起動はされていませんでした")" = 1 ] || fail "the game $run did not pass its check"
  echo "the game $run starts"
done
[ "$(md5sum < EX03_19_SCORE_DATA.DAT)" = "$save" ] || fail "the save changed"

#!/usr/bin/env bash
# The headless game with its standard output and error on a pipe whose reader has gone: "| true"
# and "| head -3" with the debugger output on the terminal (KELMOR_DEBUG_OUTPUT=1), and without it
# on a pipe whose reader had gone before the game started (the screen question is its first line).
# A write to the closed pipe ends nothing: the game plays on to the key script's Escape, exits 0,
# and its log ends with the closing memory dump.
# usage: closed_pipe_road.sh BRISGAL DEMO_DATA_GEN
set -euo pipefail
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup pipe "$2"
printf '%s\n' '90 save' '120 down 1' > "$work/keys.txt"
cd "$work"
export KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/keys.txt" KELMOR_FRAME_DIR="$work"

# $1: how it ran; the exit code in $status.
check() {
  if [ "$status" != 0 ]; then
    echo "$1: the game ended with $status"; exit 1
  fi
  [ -e frame00090.png ] || { echo "$1: the game did not play to frame 90"; exit 1; }
  grep -aq "Alloc num:0" Log.txt || { echo "$1: no closing memory dump in Log.txt"; exit 1; }
  echo "$1: played on to its Escape"
}

for reader in "head -3" true; do
  rm -f Log.txt frame*.png
  set +o pipefail
  KELMOR_DEBUG_OUTPUT=1 timeout 600 "$game" 2>&1 | $reader > /dev/null
  status=${PIPESTATUS[0]}
  set -o pipefail
  check "| $reader"
done

# The reader gone before the start: every write, from the first, meets a closed pipe.
rm -f Log.txt frame*.png
status=0
python3 - "$game" <<'PY' || status=$?
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
# As a shell starts it: the closed-pipe signal at its default.
child = subprocess.Popen([sys.argv[1]], stdout=write_end, stderr=write_end, restore_signals=True)
os.close(write_end)
code = child.wait(timeout=600)
sys.exit(0 if code == 0 else (128 - code if code < 0 else code))
PY
check "a pipe closed before the start"

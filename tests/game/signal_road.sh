#!/usr/bin/env bash
# The headless game on its title ended by SIGINT, SIGTERM and SIGHUP as Escape ends it: the window
# closes, the library shuts down (the log's closing memory dump, "Alloc num:0", is written) and
# the exit code is 0. A hang-up the game was started ignoring (nohup) stays ignored.
# usage: signal_road.sh BRISGAL DEMO_DATA_GEN
set -euo pipefail
# Job control: a shell without it starts its background jobs ignoring SIGINT.
set -m
game=$(realpath "$1")
gen=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/brisgal-signal.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" --short-music "$work" > /dev/null
# The title presented at frame 30: the game is in its loop; frame 90 is presented a second later.
printf '%s\n' '30 save' '90 save' > "$work/keys.txt"
cd "$work"

# Starts the game in the background (its pid in $pid) and waits until it shows frame 30.
start() {
  rm -f frame*.png Log.txt
  KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/keys.txt" "$@" > out.txt 2>&1 &
  pid=$!
  # Each wait ends when its event comes; the tries are only a watchdog for a stall.
  for _ in $(seq 3000); do
    [ -e frame00030.png ] && return 0
    kill -0 $pid 2> /dev/null || break
    sleep 0.1
  done
  echo "the game did not reach its title"; tail -20 out.txt; kill -9 $pid 2> /dev/null; exit 1
}

# Waits for the game to end, or for the file $1 to appear while it plays on; its exit code in
# $status, "running" when it plays on.
ended() {
  for _ in $(seq 3000); do
    kill -0 $pid 2> /dev/null || break
    [ -n "${1:-}" ] && [ -e "$1" ] && break
    sleep 0.1
  done
  if kill -0 $pid 2> /dev/null; then status=running; return; fi
  status=0
  wait $pid || status=$?
}

for sig in INT TERM HUP; do
  start "$game"
  kill -$sig $pid
  ended
  if [ "$status" != 0 ]; then
    echo "SIG$sig: the game ended with $status"; tail -20 out.txt; kill -9 $pid 2> /dev/null; exit 1
  fi
  grep -aq "Alloc num:0" Log.txt || { echo "SIG$sig: no closing memory dump in Log.txt"; tail -c 1000 Log.txt; exit 1; }
  echo "SIG$sig: the game ended as on Escape"
done

# Started ignoring SIGHUP: after a hang-up it plays on to frame 90; SIGTERM ends it.
start bash -c 'trap "" HUP; exec "$0"' "$game"
kill -HUP $pid
ended frame00090.png
[ "$status" = running ] || { echo "an ignored SIGHUP ended the game ($status)"; exit 1; }
kill -TERM $pid
ended
[ "$status" = 0 ] || { echo "SIGTERM after an ignored SIGHUP: the game ended with $status"; exit 1; }
grep -aq "Alloc num:0" Log.txt || { echo "no closing memory dump after SIGTERM"; exit 1; }
echo "an ignored SIGHUP stays ignored"

#!/usr/bin/env bash
# The game on a real X server (Xvfb, SDL2 host, SDL's own choice of audio driver): the screen
# question is answered with Return (Yes, full screen), the window opens, the title state runs and
# a key script presses Escape at frame 300, or, given signals, the game is started once for each
# and the signal sent once its window is there. Checks the exit code, the log's memory dump and
# that the game printed nothing on the terminal (on a machine without a sound card as well).
#   xvfb_start.sh BRISGAL DEMO_DATA_GEN [SIGNAL...]
set -euo pipefail
game=$(realpath "$1")
gen=$(realpath "$2")
shift 2
signals=("$@")
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" > /dev/null || { echo "$tool missing"; exit 77; }
done
here=$(cd "$(dirname "$0")/.." && pwd)
# The sanitizer build's leak check lists the suppressions it used only when asked: the terminal
# check below is the game's.
export LSAN_OPTIONS="suppressions=$here/platform/lsan_system.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d "${TMPDIR:-/tmp}/brisgal-xvfb.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" --short-music "$work" > /dev/null
cat > "$work/inner.sh" <<'INNER'
set -u
# Job control: without it the game, started in the background, would ignore SIGINT.
set -m
cd "$1"
env -u SDL_AUDIODRIVER -u KELMOR_DEBUG_OUTPUT KELMOR_HOST=sdl2 KELMOR_KEY_SCRIPT="$1/keys.txt" "$2" > out.txt 2>&1 &
pid=$!
# Each wait below ends when its event comes; 900 tries of 0.2 s is only a watchdog for a stall.
find_window() { xwininfo -root -tree 2> /dev/null | grep -F "\"$1\"" | awk '{print $1}' | head -1; }
box=""
for _ in $(seq 900); do box=$(find_window "スクリーン設定"); [ -n "$box" ] && break; sleep 0.2; done
[ -n "$box" ] || { echo "no question box"; kill $pid; exit 1; }
sleep 0.5
xdotool key --window "$box" Return
win=""
for _ in $(seq 900); do win=$(find_window Brisgal); [ -n "$win" ] && break; sleep 0.2; done
[ -n "$win" ] || { echo "no game window"; kill $pid; exit 1; }
timeout 30 xdotool windowfocus --sync "$win" 2> /dev/null || true
[ -z "${3:-}" ] || kill -"$3" $pid
for _ in $(seq 900); do kill -0 $pid 2> /dev/null || break; sleep 0.2; done
if kill -0 $pid 2> /dev/null; then echo "the game did not end"; kill -9 $pid; fi
wait $pid
echo "exit $?" > status.txt
INNER
# One run: Escape from the key script, or the signal $1.
run() {
  local how=${1:-Escape}
  if [ -n "${1:-}" ]; then printf '%s\n' '60 down 208' '61 up 208' > "$work/keys.txt"
  else printf '%s\n' '60 down 208' '61 up 208' '300 down 1' > "$work/keys.txt"; fi
  rm -f "$work/status.txt" "$work/Log.txt" "$work/out.txt"
  bash "$here/xvfb_session.sh" 1024x768x24 bash "$work/inner.sh" "$work" "$game" "${1:-}" || true
  status=$(cat "$work/status.txt" 2> /dev/null || echo "no status")
  if [ "$status" != "exit 0" ]; then
    echo "brisgal ($how): $status"
    tail -c 2000 "$work/out.txt"
    exit 1
  fi
  grep -aq "Alloc num:0" "$work/Log.txt" || { echo "Log.txt lists blocks left allocated ($how)"; exit 1; }
  if [ -s "$work/out.txt" ]; then
    echo "the game printed on the terminal ($how):"
    head -c 2000 "$work/out.txt"
    exit 1
  fi
}
if [ ${#signals[@]} = 0 ]; then
  run
  echo "the game started, ran its title and ended on Escape"
fi
for sig in "${signals[@]}"; do
  run "$sig"
  echo "the game started in its window and ended on SIG$sig as on Escape"
done

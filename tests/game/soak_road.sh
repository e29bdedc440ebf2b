#!/usr/bin/env bash
# The real game under the headless host on keys that once stopped it reading the keyboard for
# good, each run ending by its closing Escape with exit code 0 and a log that lists no block left
# allocated. The key script moves on only when the game reads the keyboard, so a game that stops
# reading it never reaches the Escape and the run ends by the (generous) time-out instead.
#   random SEED FRAMES  NEW GAME, then seeded random runs of held buttons (soak_keys.py)
#   door-status         after the opening talk, DOWN and STATUS pressed in one frame at the door
#   held-door-status    DOWN held through the door, STATUS pressed while the wipe runs
#   held-door           DOWN held through the door for 400 frames
# usage: soak_road.sh BRISGAL DEMO_DATA_GEN MODE [SEED FRAMES]
set -euo pipefail
game=$(realpath "$1")
gen=$(realpath "$2")
mode=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup soak "$gen"

repeat() { for ((i = 0; i < $1; i++)); do printf '%s ' "$2"; done; }
# NEW GAME and the opening talk read through; the hero stands at the bedroom door (warp 1 of the
# new-game room, to the village's inn door, which leads back).
talk="-10 S1 -10 -7 $(repeat 15 'S1 -7') -20"
case "$mode" in
random) python3 "$here/soak_keys.py" "$4" "$5" > "$work/keys.txt" ;;
door-status) python3 "$here/road_keys.py" 1 "$talk DA1 -40 J1 -20" > "$work/keys.txt" ;;
# The first read after the wipe finds DOWN still held and STATUS newly down.
held-door-status) python3 "$here/road_keys.py" 1 "$talk D1 DA1 A20 -20 J1 -20" > "$work/keys.txt" ;;
held-door) python3 "$here/road_keys.py" 1 "$talk D400 -20" > "$work/keys.txt" ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac
last=$(sed -n '$s/ .*//p' "$work/keys.txt")
grep -q " down 1 " "$work/keys.txt" || echo "$((last + 10)) down 1" >> "$work/keys.txt"
start=$SECONDS
road_play "$game" "${SOAK_SECONDS:-600}"
cd "$work"
grep -aq "Alloc num:0" Log.txt || { echo "Log.txt lists blocks left allocated"; tail -c 2000 Log.txt; exit 1; }
echo "soak ok: $mode ${4:-} ${5:-}, Escape reached after $((SECONDS - start)) s"

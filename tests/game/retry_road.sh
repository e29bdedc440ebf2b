#!/usr/bin/env bash
# A retry of the master without the long walk, in the real game under the headless host with a key
# script: the winning road (win_road_keys.py) from NEW GAME to the lair's door, which the hero
# reaches (the mark before it sets flag 45); in the lair the hero steps down onto the arena's floor,
# turns its back on ガルド and falls. Meanwhile it presses, over and over, UP, JUMP, UP, DOWN and
# SHOT: JUMP reads the defeat line on, whose end writes the game-over save and shows the title,
# where the next UP, UP, DOWN put the cursor on CONTINUE and SHOT chooses it (JUMP does nothing
# there); in the prayer hall they only aim, jump in place, crouch and strike. Then the hero climbs onto the altar and walks to its east end, where the wisp
# that flag 45 shows asks whether to follow it; YES takes the hero to the cave beside the master's
# door, and a step onto it and DOWN open the lair. Checked: the title at its cursor on CONTINUE just before the retry,
# the wisp's question, the cave's banner over the wipe, the lair's banner and ガルド's waking line,
# the save's flag 45, and the time from CONTINUE to the DOWN at the lair's door: under 90 seconds
# of play (5,400 frames at 60 a second), counted in keyboard reads, to which the wisp's one wipe
# adds about 135 frames that read none (its cover, hold, uncover and settle).
# With env ROAD_FRAMES set, the frames, the keys and the marks' frame numbers are copied there.
# usage: retry_road.sh BRISGAL DEMO_DATA_GEN
set -euo pipefail
game=$(realpath "$1")
gen=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup retry "$gen"

names="$work/names.txt"
# The window in which the hero falls and the retry starts: 24 rounds of the four presses, 120
# frames a round; the frames over it are saved every 30 to find the last one of the title.
rounds=24
python3 - "$here" "$names" "$rounds" > "$work/keys.txt" <<'PY'
import os, subprocess, sys
here, names, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
sys.path.insert(0, here)
from win_road_keys import stages
road = stages(0)[:4] + [
    # The lair from its door: to the ledge's edge, down onto the floor, facing away from ガルド.
    "=lair -10 R26 -10 R30 -10 L1 -20 =window " + " ".join(["U1 -14 J1 -14 U1 -29 D1 -29 S1 -29"] * rounds) +
    # The prayer hall from the step where CONTINUE stands the hero: onto the altar, along it to the
    # wisp at its east end; YES; the cave beside the master's door; a step onto it, DOWN into the lair.
    " =walk RJ20 R90 -20 =ask -1 S1 =b_back+90 -30 R12 -10 =door =b_lair2+90 D1 =lair_again -60"]
out = subprocess.run([sys.executable, os.path.join(here, "road_keys.py"), "--names", names, "1"] + road,
                     check=True, capture_output=True, text=True).stdout
sys.stdout.write(out)
PY
at() { awk -v n="$1" '$1 == n {print $2}' "$names" | sed 's/^frame0*//; s/[+.].*//'; }
for ((f = $(at window); f < $(at walk); f += 30)); do echo "$f save"; done >> "$work/keys.txt"
echo "$(($(at lair_again) + 70)) down 1" >> "$work/keys.txt"
echo "$(($(at lair_again) + 71)) up 1" >> "$work/keys.txt"
export KELMOR_NO_3D=1
road_play "$game" 1500
cd "$work"
if [ -n "${ROAD_FRAMES:-}" ]; then
  mkdir -p "$ROAD_FRAMES"
  cp frame*.png keys.txt names.txt "$ROAD_FRAMES/"
fi

shot() { awk -v n="$1" '$1 == n {print $2}' "$names"; }
check() { python3 "$here/menu_frame_check.py" "$(shot "$1")" DataForWork --near "${@:2}"; }
box="m:10,190,310,232"
# The last frame of the title in the window: CONTINUE was chosen within the 30 frames after it.
last_title=
for ((f = $(at window); f < $(at walk); f += 30)); do
  python3 "$here/frame_check.py" "$(printf 'frame%05d.png' "$f")" 1 > /dev/null 2>&1 && last_title=$f
done
[ -n "$last_title" ] || { echo "the title with its cursor on CONTINUE never showed"; exit 1; }
check ask $box t:253,126,YES t:253,136,NO
check b_back t:233,223,ﾇｼﾉﾎﾗｱﾅ
check b_lair2 t:233,223,ﾇｼﾉﾈﾄﾞｺ
check lair_again "j:13,154,ガルド「ここは　わしの　ねぐらだ。　かえらぬなら　つぶすまで！」"
retry=$(($(at door) - last_title))
echo "from CONTINUE to the DOWN at the lair's door: at most $retry frames read ($(($(at door) - $(at walk))) of them" \
  "from the walk onto the altar), and the wisp's wipe"
[ "$retry" -lt $((5400 - 300)) ] || { echo "the way back takes $retry frames"; exit 1; }
# The game-over save holds the master's door reached (flag 45).
python3 - EX03_19_SCORE_DATA.DAT <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
flags = int.from_bytes(data[484:516], "little")
assert flags >> 45 & 1, f"story flags {flags:#x}"
PY
grep -aq "Alloc num:0" Log.txt || { echo "Log.txt lists blocks left allocated"; exit 1; }
echo "retry road ok"

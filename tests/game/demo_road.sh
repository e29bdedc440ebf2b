#!/usr/bin/env bash
# The demo's road in the real game under the headless host with a key script: NEW GAME and the
# opening talk, which puts the knife in the hand; the village's shop, where the hero buys a
# grenade; the field, where the hero walks over the mound and through the mushroom's pen to its
# ramp, turns and slashes the mushroom as it charges, steps down after it and slashes it down, then
# walks up the ramp and takes the apple under the second tree with DOWN, and goes back to the west
# door; back through the village (walked down to the shrine's door) to the save point (area 99), where the hero
# climbs to the altar and prays (healed, the save); RESET to the title and CONTINUE. The saved
# frames are checked at each stage (menu_frame_check.py and the sprite and title checks), and so is
# the save file that CONTINUE reads back.
# With env ROAD_FRAMES set, the frames are copied there once the checks pass (same_frames.sh).
# usage: demo_road.sh BRISGAL DEMO_DATA_GEN
set -euo pipefail
game=$(realpath "$1")
gen=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup demo "$gen"

# The road's items, by their rows in the item table (adjust here when the demo renumbers them):
# bought, the first entry of the BOMB list; the knife in hand; picked up, the apple in the field,
# named by its kind (ｸﾀﾞﾓﾉ, fruit) while a new game's hero does not know it.
bought=3 bought_name=MK2 bought_price=10
knife=5 knife_name=ﾅｲﾌ
picked=76 picked_name=ｸﾀﾞﾓﾉ
money=50
# What the slashed mushroom leaves (a coin of 1, taken as the hero walks over it; the draws of the
# field's creatures decide it).
dropped=1

reset_on_r "$work"

repeat() { for ((i = 0; i < $1; i++)); do printf '%s ' "$2"; done; }
names="$work/names.txt"
# Runs of held buttons (road_keys.py), an area a line; "=NAME" marks a frame checked below. Frames
# count keyboard reads: an area's change and its wipes read none. The hero lands a cell beside each
# door; a first walk waits the frames that cell once took, so it meets the creatures as it did.
python3 "$here/road_keys.py" --names "$names" 1 \
  "-10 S1 -10 =talk -7 $(repeat 15 'S1 -7') -19 =room -1 D1" \
  "-11 R173 -10 D1 -20 S1 -10 S1 -10 S1 -10 S1 -19 =shop -1 $(repeat 3 'R1 -5') S1 -9 =bomb -1 S1 -9 =bought -1 J1 -10 J1 -20
   R216 RJ20 -40 R130 RJ20 R140 RJ20 R40 -20 D1" \
  "-11 R103 RJ25 R60 -10 L1 -5 $(repeat 6 'S1 -11') =hit L12 -5 $(repeat 10 'S1 -11') R20 -10 D10 -9 =apple -1
   L48 LJ25 L74 LJ25 L64 LJ25 L100 -20 D1" \
  "-11 L123 -30 D1" \
  "-31 R84 RJ20 R22 RJ20 R20 -26 =before -1 D1 -9 =ask -1 S1 -9 =saved -1 S1 -10 J1 -20 E10 -9 =reset -1
   S1 -10 J1 -29 =title -1 D1 -10 S1 -9 =continued -1 -10 A1 -9 =bag -1 J1 -10" > "$work/keys.txt"
echo "$(($(sed -n '$s/ .*//p' "$work/keys.txt") + 10)) down 1" >> "$work/keys.txt"
road_play "$game"
cd "$work"

shot() { awk -v n="$1" '$1 == n {print $2}' "$names"; }
check() { python3 "$here/menu_frame_check.py" "$(shot "$1")" DataForWork "${@:2}"; }
sprites() { python3 "$here/enemy_frame_check.py" "$(shot "$1")" "${@:2}"; }
box="m:10,190,310,232"
hud="t:15,31,HP t:15,39,MP t:45,13,SB"
# shellcheck disable=SC2086
{
# The opening talk's box, then the knife it put in the arms box; the shop: its command window, the
# BOMB list with the money, the money less the price after the purchase; no HUD over the shop.
check talk $box
check room $hud t:45,21,$knife_name
check shop t:253,126,BUY_S t:253,136,SELL c:234,124 $box !t:15,31,HP !t:15,39,MP
check bomb t:30,82,BOMB t:30,92,BUY t:30,110,$bought_name n:156,110,$bought_price n:166,92,$money
check bought t:30,110,$bought_name n:166,92,$((money - bought_price))
# The fight: a hit's number (1, the knife's damage) rises over the mushroom.
sprites hit DataForWork/number.dds 8,0,8,8,1,1 1
# The pick-up: the apple's name in the HUD's notification window.
check apple t:13,223,$picked_name m:50,221,89,234
# The save point: the question, the saved message, RESET's message, the title.
check before $hud t:45,21,$knife_name
check ask $box t:253,126,YES t:253,136,NO
check saved $box
check reset $box
python3 "$here/frame_check.py" "$(shot title)" 0
# CONTINUE: the save point's crystal on the screen, the HUD's bars and arms box as they were after
# the prayer healed the hero, the bag with the grenade bought and the apple picked up.
sprites continued DataForWork/npc.bmp 48,0,16,16,4,1 1
check continued $hud t:45,21,$knife_name s:34,31,76,46,"$(shot saved)" s:16,14,31,28,"$(shot before)"
check bag t:199,9,$bought_name t:199,21,$picked_name t:103,35,$knife_name
}

# The save file CONTINUE read: the grenade and the apple carried, the knife in hand, the money
# after the purchase and the mushroom's coin, the story flags of the talk (0), the shop (10) and
# the prayer (19), the hero healed by the prayer (the mushroom's touch made good), the save point's area.
python3 - EX03_19_SCORE_DATA.DAT "$bought" "$knife" $((money - bought_price + dropped)) "$picked" <<'PY'
import struct
import sys
data = open(sys.argv[1], "rb").read()
bought, knife, money, picked = map(int, sys.argv[2:6])
assert len(data) == 821748, f"{len(data)} bytes"
carried = struct.unpack_from("<8i", data, 400)
assert carried[:2] == (bought, picked), f"carried {carried}"
assert struct.unpack_from("<2i", data, 464) == (money, knife), struct.unpack_from("<2i", data, 464)
flags = int.from_bytes(data[484:516], "little")
assert all(flags >> f & 1 for f in (0, 10, 19)), f"story flags {flags:#x}"
hp_max, hp = struct.unpack_from("<i", data, 520)[0], struct.unpack_from("<i", data, 528)[0]
assert hp == hp_max, f"HP {hp} of {hp_max}"
assert struct.unpack_from("<ffi", data, 536) == (248.0, 328.0, 99), struct.unpack_from("<ffi", data, 536)
PY
grep -aq "Alloc num:0" Log.txt || { echo "Log.txt lists blocks left allocated"; exit 1; }
if [ -n "${ROAD_FRAMES:-}" ]; then
  mkdir -p "$ROAD_FRAMES"
  cp frame*.png "$ROAD_FRAMES/"
fi
echo "demo road ok: $(ls frame*.png | wc -l) frames saved"

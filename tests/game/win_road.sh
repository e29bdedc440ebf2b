#!/usr/bin/env bash
# The demo won as a player plays it, in the real game under the headless host with a key script:
# NEW GAME, the opening talk (the knife put in the hand), the village: the shop (a medicine bought
# from its MEDI+AMM shelf), the old man (his medicine and his blade, taken into the hand with
# CHANGE), the east gate; the woods: over the mushroom's pen, into the pit for the maximum-HP
# medicine, past the bat and the vine to the east door; the cave: the medicine used from the bag,
# the orb's healing on the ramp, the bridge, the conveyor and the shaft, the tunic at its foot,
# over the breakable wall, the second maximum-HP medicine where the drop lands, down and along to
# the lair's door; the lair: ガルド fought from the ledge by the door (two medicines used on the
# way), beaten; the lair's wisp touched, the closing talk and the cast roll. No save is written or
# edited on the way, nor any HP changed but by play.
# The road does not react to what it sees: every step ends against a wall, a ledge or a step, or
# has room to spare, and with a DELAY (frames) the hero also waits that long at the start of
# every area, so that the creatures are elsewhere when it passes (CI runs 0, 20, 40 and 60).
# The saved frames are checked at each stage: the areas' banners, the purchase, the blade in the
# arms box, the pick-ups' names, ガルド's line, its bar full, falling and empty, the closing talk
# and the roll's text.
# The game draws on the software renderer (env KELMOR_NO_3D=1, as on a machine without 3D
# hardware): a road this long runs in minutes there even in the sanitizer build, where the
# Direct3D stand-in's rasteriser draws a few frames a second; its textures come out a 5-bit step
# off some colours, so the sheet checks allow that step (menu_frame_check.py --near).
# With env ROAD_FRAMES set, the frames, the keys and the marks' frame numbers are copied there.
# usage: win_road.sh BRISGAL DEMO_DATA_GEN [DELAY]
set -euo pipefail
game=$(realpath "$1")
gen=$(realpath "$2")
delay=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=road_play.sh
. "$here/road_play.sh"
road_setup win "$gen"

names="$work/names.txt"
# A mark's saved frame, and its key-script frame.
shot() { awk -v n="$1" '$1 == n {print $2}' "$names"; }
at() { shot "$1" | sed 's/^frame0*//; s/[+.].*//'; }
{
  python3 "$here/win_road_keys.py" "$delay" "$names"
  # The master's bar over its last stretch: one of these frames shows it at its end, empty.
  for f in $(seq $(($(at lair) + 1800)) 50 $(($(at lair) + 4000))); do echo "$f save"; done
  echo "$(($(at roll) + 10)) down 1"
} > "$work/keys.txt"
export KELMOR_NO_3D=1
road_play "$game" 2300
cd "$work"
check() { python3 "$here/menu_frame_check.py" "$(shot "$1")" DataForWork --near "${@:2}"; }
box="m:10,190,310,232"
banner() { check "$1" "t:233,223,$2"; }
note() { check "$1" "t:13,223,$2" m:50,221,89,234; }
bar="Obj/BossLife.bmp"
# shellcheck disable=SC2086
{
check talk $box
check room t:15,31,HP t:45,21,ﾅｲﾌ
banner b_village ｶｻﾞﾐﾑﾗ
check shop t:253,126,BUY_S t:253,136,SELL c:234,124
check medi t:30,82,MEDI+AMM t:30,110,ﾁﾘﾖｳﾔｸ n:156,110,50 n:166,92,50
check bought n:166,92,0
check blade t:45,21,ﾊﾓﾉ
banner b_woods ｸﾗｷﾓﾘ
note hpup HPﾉﾓﾄ
banner b_cave ﾇｼﾉﾎﾗｱﾅ
note tunic ﾌｸ
banner b_lair ﾇｼﾉﾈﾄﾞｺ
check lair "j:13,154,ガルド「ここは　わしの　ねぐらだ。　かえらぬなら　つぶすまで！」"
# The bar: its frame and its whole fill at first; later some of the fill gone.
check bar1 "g:$bar,0,9,32,1,280,151" "g:$bar,0,12,32,1,280,154" "g:$bar,1,13,30,2,281,152"
check bar2 "g:$bar,0,9,32,1,280,151" "g:$bar,1,13,1,2,281,152" "!g:$bar,1,13,30,2,281,152"
check closing "j:13,154,シエル「ひかりが　もどってきた。"
}
# Its end: a frame with the bar's frame and its fill down to the one column it always keeps.
empty=0
for f in $(seq $(($(at lair) + 1800)) 50 $(($(at lair) + 4000))); do
  python3 "$here/menu_frame_check.py" "$(printf 'frame%05d.png' "$f")" DataForWork --near "g:$bar,0,9,32,1,280,151" \
    "g:$bar,1,13,1,2,281,152" "!g:$bar,2,13,1,2,282,152" > /dev/null 2>&1 && empty=1 && break
done
[ "$empty" = 1 ] || { echo "ガルド's bar never ran out"; exit 1; }
# The roll: the cast picture's title stands somewhere on its strip.
python3 "$here/roll_check.py" "$(shot roll)" DataForWork/map/cast.bmp
grep -aq "Alloc num:0" Log.txt || { echo "Log.txt lists blocks left allocated"; exit 1; }
[ ! -e EX03_19_SCORE_DATA.DAT ] || { echo "a save was written on the way"; exit 1; }
if [ -n "${ROAD_FRAMES:-}" ]; then
  mkdir -p "$ROAD_FRAMES"
  cp frame*.png keys.txt names.txt "$ROAD_FRAMES/"
fi
echo "win road ok (delay $delay)"

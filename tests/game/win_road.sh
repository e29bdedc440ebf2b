#!/usr/bin/env bash
# The demo won as a player plays it, in the real game under the headless host with a key script:
# NEW GAME, the opening talk (the knife put in the hand), the village: the shop (a medicine bought
# from its MEDI+AMM shelf), the old man (his medicine and his blade, taken into the hand with
# CHANGE), the east gate; the woods: over the mushroom's pen, into the pit for the maximum-HP
# medicine, past the bat and the vine to the east door; the cave: the medicine used from the bag,
# the orb's healing on the ramp, the bridge, the conveyor and the shaft, the tunic and the gun at its
# foot, two shots of the gun through the breakable wall's foot and the blade back in the hand, through
# the opening, the second maximum-HP medicine where the drop lands, down and along to
# the lair's door; the lair: ガルド fought from the ledge by the door (two medicines used on the
# way), beaten; the lair's wisp touched, the closing talk and the cast roll. No save is written or
# edited on the way, nor any HP changed but by play.
# The road does not react to what it sees: every step ends against a wall, a ledge or a step, or
# has room to spare, and with a DELAY (frames) the hero also waits that long at the start of
# every area, so that the creatures are elsewhere when it passes (CI runs 0, 20, 40 and 60).
# The saved frames are checked at each stage (win_road_checks.sh).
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

# shellcheck source=win_road_checks.sh
. "$here/win_road_checks.sh"
win_road_keys "$work" "$delay"
export KELMOR_NO_3D=1
road_play "$game" 2300
cd "$work"
win_road_checks "$work" DataForWork --near
grep -aq "Alloc num:0" Log.txt || { echo "Log.txt lists blocks left allocated"; exit 1; }
[ ! -e EX03_19_SCORE_DATA.DAT ] || { echo "a save was written on the way"; exit 1; }
if [ -n "${ROAD_FRAMES:-}" ]; then
  mkdir -p "$ROAD_FRAMES"
  cp frame*.png keys.txt names.txt "$ROAD_FRAMES/"
fi
echo "win road ok (delay $delay)"

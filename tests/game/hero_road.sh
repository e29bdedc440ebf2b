#!/usr/bin/env bash
# The hero in the real game under the headless host with a key script: NEW GAME (and X through
# its opening talk) puts the hero in the new-game room (area 111, MAP/kyoto/ride.bin) at (104, 168); it settles on the bedroom's floor,
# walks right while the map scrolls after the companion, drops through the hole onto the ledge three
# cells under it and jumps up and right onto the floor beyond. tools/actor-trace runs the same keys over the same
# grid from the same place; each saved frame must show the hero's cell exactly where the trace puts
# it (hero_frame_check.py), first with the map still, then scrolled.
# usage: hero_road.sh BRISGAL DEMO_DATA_GEN ACTOR_TRACE
set -euo pipefail
game=$1
gen=$2
trace=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brisgal-hero.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" --short-music "$work" > /dev/null
cat > "$work/keys.txt" <<'KEYS'
# frame  event  DirectInput key
10 down 45      # X on NEW GAME: the opening talk, play frozen
11 up 45
# X every eight frames through the talk: its last command runs at frame 123, play from frame 124
14 down 45
15 up 45
22 down 45
23 up 45
30 down 45
31 up 45
38 down 45
39 up 45
46 down 45
47 up 45
54 down 45
55 up 45
62 down 45
63 up 45
70 down 45
71 up 45
78 down 45
79 up 45
86 down 45
87 up 45
94 down 45
95 up 45
102 down 45
103 up 45
110 down 45
111 up 45
118 down 45
119 up 45
197 down 205    # RIGHT, once the hero stands on the floor
197 save        # the first step, the map still
347 save        # the companion has passed x 160: the map scrolls
446 down 44     # Z: jump from the ledge under the hole, held high
477 save
482 up 44
527 save        # landed on the floor beyond the hole
537 up 205
567 save
577 down 1      # Escape
KEYS
cd "$work"
status=0
KELMOR_HOST=headless KELMOR_FRAME_DIR="$work" KELMOR_KEY_SCRIPT="$work/keys.txt" timeout 900 "$game" > out.txt 2>&1 || status=$?
if [ "$status" != 0 ]; then
  echo "brisgal ended with $status"
  tail -20 out.txt
  exit 1
fi
"$trace" --map MAP/kyoto/ride.bin --at 104,168 --keys keys.txt --from 124 --frames 567 > trace.txt
# The trace itself: on the ledge under the hole just before the jump, on the floor beyond after it.
python3 - trace.txt <<'PY'
import sys
lines = {int(l.split()[0]): l.split() for l in open(sys.argv[1])}
def at(frame, key):
    words = lines[frame]
    return float(words[words.index(key) + 1])
assert at(445, "ground") == 1 and at(445, "y") == 217.9, f"not on the ledge: {' '.join(lines[445])}"
assert at(527, "ground") == 1 and at(527, "y") == 169.9 and at(527, "x") > 496, f"not beyond the hole: {' '.join(lines[527])}"
PY
for shot in 197:still 347:scrolled 477:scrolled 527:scrolled 567:scrolled; do
  python3 "$here/hero_frame_check.py" "frame00${shot%%:*}.png" trace.txt "${shot%%:*}" DataForWork/MyChar.bmp "${shot##*:}"
done
echo "hero road ok"

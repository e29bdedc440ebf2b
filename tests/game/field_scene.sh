#!/usr/bin/env bash
# The demo's loose objects play the same way every time: the field's crates, barrels, coins and
# hanging lamp (area 53) and the cave's conveyor block and floating barrel (area 15), each run
# for 600 frames twice in one process (field-scene --twice) and once more in a second process,
# give bit-identical positions and angles every frame and identical frames every 60 (PNG).
# Also checks the sheets' sizes and the initial world state's layout.
# usage: field_scene.sh FIELD_SCENE DEMO_DATA_GEN
set -euo pipefail
scene=$1
gen=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brisgal-scene.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" --short-music "$work" > /dev/null
python3 - "$work" <<'PY'
import struct, sys
root = sys.argv[1]
sizes = {"Item.bmp": (64, 80), "box2dobj.bmp": (64, 112), "Item4.bmp": (12, 7), "Item7.bmp": (256, 128),
         "Item12.bmp": (160, 160), "number.dds": (1024, 895), "number2.dds": (512, 1024),
         "back4.dds": (512, 1280), "kaze.dds": (512, 1024)}
for name, want in sizes.items():
    head = open(f"{root}/DataForWork/{name}", "rb").read(26)
    got = struct.unpack("<ii", head[18:26])
    assert head[:2] == b"BM" and got == want, f"{name}: {got}, expected {want}"
state = open(f"{root}/META_MUSIC_BUFFER_DATA.INT", "rb").read()
assert len(state) == 200 * 4100, len(state)
def kinds(area):
    block = state[area * 4100:(area + 1) * 4100]
    assert block[0] == 1, f"block {area} header"
    out = []
    for i in range(256):
        kind = struct.unpack_from("<i", block, 4 + 16 * i + 8)[0]
        if kind == 0:
            break
        out.append(kind)
    return out
assert all(state[n * 4100] == 1 for n in range(200))
field, cave = kinds(53), kinds(15)
assert 1 in field and 167 in field and 193 in field, field  # crates, barrels, the lamp (rows 3, 169, 195)
assert 168 in cave, cave                                      # the conveyor block (row 170)
PY
for i in $(seq 60 60 600); do echo "$i save"; done > "$work/keys.txt"
run() { # area map out-name
  mkdir -p "$work/$3"
  (cd "$work" && KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/keys.txt" KELMOR_FRAME_DIR="$work/$3" \
     "$scene" --twice "$1" "$2" > "$work/$3.txt" 2> "$work/$3.err") || { cat "$work/$3.err"; exit 1; }
}
for area in "53 MAP/mori/mori0.bin" "15 MAP/doukutu/dou0.bin"; do
  set -- $area
  run "$1" "$2" "a$1-first"
  run "$1" "$2" "a$1-second"
  [ "$(wc -l < "$work/a$1-first.txt")" -ge 600 ] || { echo "area $1: too few positions"; exit 1; }
  cmp "$work/a$1-first.txt" "$work/a$1-second.txt" || { echo "area $1: positions differ between processes"; exit 1; }
  [ "$(ls "$work/a$1-first" | wc -l)" = 10 ] || { echo "area $1: expected 10 frames"; ls "$work/a$1-first"; exit 1; }
  for f in "$work/a$1-first"/*.png; do
    cmp -s "$f" "$work/a$1-second/$(basename "$f")" || {
      echo "area $1: $(basename "$f") differs"; python3 "$here/frame_diff.py" "$f" "$work/a$1-second/$(basename "$f")"; exit 1; }
  done
done
# The objects move: the barrel rolls, the lamp hangs, the conveyor block rides east, the barrel floats.
python3 - "$work" <<'PY'
import struct, sys
def track(path):
    pos = {}
    f = lambda h: struct.unpack("<f", struct.pack("<I", int(h, 16)))[0]
    for line in open(path):
        frame, body, x, y, a = line.split()
        pos.setdefault(int(body), []).append((f(x), f(y)))
    return pos
field = track(f"{sys.argv[1]}/a53-first.txt")
cave = track(f"{sys.argv[1]}/a15-first.txt")
assert max(x for x, y in field[4]) - field[4][0][0] > 40, "the barrel did not roll"
assert abs(field[8][-1][1] - 178) < 2, "the lamp did not stay hung"
assert cave[0][-1][0] - cave[0][0][0] > 40, "the conveyor block did not ride"
assert cave[1][-1][1] < 300, "the small barrel did not float"
PY
echo "field scenes repeat exactly"

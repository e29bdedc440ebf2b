"""Checks a frame sprite-walk saved: the sprite where the keys walked it, its ghost, the text line.

frame_check.py SHOT.rgb   (640 x 480, 8-bit RGB, from convert FRAME.png -depth 8 rgb:SHOT.rgb)
"""
import sys

WIDTH, HEIGHT = 640, 480
data = open(sys.argv[1], "rb").read()
if len(data) != WIDTH * HEIGHT * 3:
    sys.exit(f"the frame is not 640 x 480 RGB ({len(data)} bytes)")


def pixels(x0, y0, x1, y1):
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * WIDTH + x) * 3
            yield data[i], data[i + 1], data[i + 2]


def lit(x0, y0, x1, y1, floor=24):
    return sum(1 for p in pixels(x0, y0, x1, y1) if max(p) > floor)


# The key script walks the sprite 30 frames right from (320, 240) at 3 pixels a frame.
checks = [
    ("the sprite at (410, 240)", lit(390, 220, 430, 260) > 200),
    ("its ghost at (314, 240), blended to well under the sprite's brightness",
     0 < max(max(p) for p in pixels(294, 220, 334, 260)) < 0.6 * max(max(p) for p in pixels(390, 220, 430, 260))),
    ("nothing between them at (362, 200)", lit(357, 150, 367, 200) == 0),
    ("white text at the top left", sum(1 for p in pixels(16, 16, 420, 44) if min(p) > 200) > 300),
]
failed = [name for name, ok in checks if not ok]
for name, ok in checks:
    print(f"  {'ok' if ok else 'WRONG'}: {name}")
sys.exit(1 if failed else 0)

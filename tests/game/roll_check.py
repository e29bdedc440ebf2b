#!/usr/bin/env python3
"""Checks that a saved 640 x 480 frame shows the cast roll: rows of the cast picture stand pixel
for pixel (doubled; the key colour skipped; colours compared at 5 bits a channel, a step above or
two below allowed, as menu_frame_check.py --near allows them) at the roll's column, x 170 of the
320 x 240 work area, at one height for at least eight of its inked rows.
Prints the height found (the picture's top in the work area).
usage: roll_check.py FRAME.png CAST.bmp"""
import sys

from frame_check import pixel, read_png
from hero_frame_check import read_bmp, rgb555

KEY = (123, 250, 3)
ROLL_X = 170

frame = read_png(sys.argv[1])[2]
cast = read_bmp(sys.argv[2])
inked = [(r, [(x, rgb555(c)) for x, c in enumerate(row) if c != KEY]) for r, row in enumerate(cast)]
inked = [(r, ink) for r, ink in inked if len(ink) >= 6]
shown = [[rgb555(pixel(frame, 2 * (ROLL_X + x), 2 * y)) for x in range(len(cast[0]))] for y in range(240)]
votes = {}
for r, ink in inked:
    for y in range(240):
        if all(all(b - 2 <= a <= b + 1 for a, b in zip(shown[y][x], c)) for x, c in ink):
            votes[y - r] = votes.get(y - r, 0) + 1
top, rows = max(votes.items(), key=lambda kv: kv[1]) if votes else (None, 0)
if rows < 8:
    sys.exit(f"{sys.argv[1]}: no cast roll at x {ROLL_X} (best {rows} rows)")
print(f"{sys.argv[1]}: the roll's picture at y {top} ({rows} rows)")

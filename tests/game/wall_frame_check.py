#!/usr/bin/env python3
"""Checks a saved 640 x 480 frame of the cave for its breakable wall: the places where the cave
sheet's breakable block is drawn pixel for pixel (doubled; colours at 5 bits a channel) form one
block of COLUMNS x ROWS whole cells, and with --opened N the N cells under each of its columns,
which a break opened, show the backdrop's pattern that lies behind them (on half their pixels at
least: the hero or a loose object may stand in the opening).
usage: wall_frame_check.py FRAME.png DATA_FOLDER COLUMNS ROWS [--opened N] [--near]"""
import os
import sys

from frame_check import pixel, read_png
from hero_frame_check import read_bmp, rgb555
from menu_frame_check import alike, same

BLOCK = (128, 0)  # the breakable block's cell on the tile sheets
PATTERN = 64      # the backdrop's pattern is tiled from the screen's top-left


def blocks(frame, sheet):
    found = []
    for y in range(0, 240 - 15):
        for x in range(0, 320 - 15):
            if same(frame, sheet, BLOCK[0], BLOCK[1], 16, 16, x, y):
                found.append((x, y))
    return found


def shows_pattern(frame, pattern, x0, y0):
    alike_pixels = sum(alike(rgb555(pixel(frame, 2 * x, 2 * y)), rgb555(pattern[y % PATTERN][x % PATTERN]))
                       for y in range(y0, y0 + 16) for x in range(x0, x0 + 16))
    return 2 * alike_pixels >= 16 * 16


def main():
    args = [a for a in sys.argv[1:] if a != "--near"]
    opened = 0
    if "--opened" in args:
        i = args.index("--opened")
        opened = int(args[i + 1])
        del args[i:i + 2]
    path, data, columns, rows = args[0], args[1], int(args[2]), int(args[3])
    frame = read_png(path)[2]
    sheet = read_bmp(os.path.join(data, "map", "dou.bmp"))
    found = blocks(frame, sheet)
    xs, ys = sorted({p[0] for p in found}), sorted({p[1] for p in found})
    whole = (len(xs) == columns and len(ys) == rows and len(found) == columns * rows and
             all(b - a == 16 for a, b in zip(xs, xs[1:])) and all(b - a == 16 for a, b in zip(ys, ys[1:])))
    if not whole:
        print(f"{path}: the wall's blocks drawn at {found}, not {columns} x {rows} cells")
        sys.exit(1)
    pattern = read_bmp(os.path.join(data, "map", "back1.bmp"))
    for x in xs:
        for k in range(1, opened + 1):
            y = ys[-1] + 16 * k
            if not shows_pattern(frame, pattern, x, y):
                print(f"{path}: the opened cell at ({x}, {y}) does not show the backdrop behind it")
                sys.exit(1)


if __name__ == "__main__":
    main()

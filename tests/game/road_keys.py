#!/usr/bin/env python3
"""Prints key-script lines for runs of held buttons from a frame on, in actor-trace's notation:
letters L U R D S J (LEFT, UP, RIGHT, DOWN, SHOT, JUMP by the default keys), A and Q (STATUS and
CHANGE), E (the R key, RESET as road_play.sh's reset_on_r binds it) or - for none, then a frame
count, e.g. "-10 R40 RJ12 R20". "=NAME" marks the frame it stands at to be saved ("FRAME save
# NAME"), "=NAME+P" the one P presents later (the host's "FRAME save P": frames an area's change
presents without reading the keyboard); with --names FILE each mark's "NAME FILE" goes to FILE,
FILE the saved frame's name. Every button still held after the last run is let go.
usage: road_keys.py [--names FILE] FRAME RUN..."""
import sys

KEYS = {"L": 203, "U": 200, "R": 205, "D": 208, "S": 45, "J": 44, "A": 30, "Q": 16, "E": 19}

args = sys.argv[1:]
names = None
if args[:1] == ["--names"]:
    names, args = open(args[1], "w"), args[2:]
frame, held = int(args[0]), set()
for run in " ".join(args[1:]).split():
    if run.startswith("="):
        name, _, later = run[1:].partition("+")
        print(f"{frame} save {later}  # {name}" if later else f"{frame} save  # {name}")
        if names:
            names.write(f"{name} frame{frame:05d}{'+' + later if later else ''}.png\n")
        continue
    letters = run.rstrip("0123456789")
    count = run[len(letters):]
    if not count or any(c not in KEYS and c != "-" for c in letters):
        sys.exit(f"road_keys.py: bad run {run}")
    want = set(letters) - {"-"}
    for k in sorted(held - want):
        print(f"{frame} up {KEYS[k]}")
    for k in sorted(want - held):
        print(f"{frame} down {KEYS[k]}")
    held, frame = want, frame + int(count)
for k in sorted(held):
    print(f"{frame} up {KEYS[k]}")

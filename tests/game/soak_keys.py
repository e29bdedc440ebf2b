#!/usr/bin/env python3
"""Prints a key script of seeded random play: X on the title's NEW GAME, then runs of held buttons
(arrows, SHOT, JUMP, CHANGE, STATUS by their default keys), each run a random set of them held for
a random count of frames, short taps and long holds mixed, until FRAMES; then every key let go and
Escape a few frames later. Frames count keyboard reads, so a game that stops reading the keyboard
never reaches the Escape.
usage: soak_keys.py SEED FRAMES"""
import random
import sys

# LEFT, UP, RIGHT, DOWN, SHOT, JUMP, CHANGE, STATUS
KEYS = [203, 200, 205, 208, 45, 44, 16, 30]
DOWN, SHOT, STATUS = 208, 45, 30

seed, frames = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
print(f"# seed {seed}, {frames} frames")
print("5 down 45  # NEW GAME")
print("6 up 45")
frame, held = 10, set()
while frame < frames:
    # Mostly one or two buttons; now and then none, or DOWN with SHOT or STATUS, which meet at doors.
    pick = rng.random()
    if pick < 0.15:
        want = set()
    elif pick < 0.25:
        want = {DOWN, rng.choice([SHOT, STATUS])}
    else:
        want = set(rng.sample(KEYS, rng.choice([1, 1, 1, 2, 2, 3])))
    # Taps, short holds and long walks.
    length = rng.choice([1, 1, 2, 3, 5, 8, 12, 20, 40, 90])
    for k in sorted(held - want):
        print(f"{frame} up {k}")
    for k in sorted(want - held):
        print(f"{frame} down {k}")
    held, frame = want, frame + length
for k in sorted(held):
    print(f"{frame} up {k}")
print(f"{frame + 5} down 1  # Escape")

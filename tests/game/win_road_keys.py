#!/usr/bin/env python3
"""Prints the key script of the winning road (win_road.sh) for a start DELAY: runs of held buttons
in road_keys.py's notation, an area a stage, each stage but the first starting with DELAY frames of
waiting; "=NAME" marks the frames the road checks, written with their numbers to NAMES.
usage: win_road_keys.py DELAY NAMES
tools/xvfb-road types the same stages (stages())."""
import os
import subprocess
import sys


def repeat(n, run):
    return " ".join([run] * n)


def use(row):
    """STATUS, the item list, its cursor to ROW (from the top), use the item there, close the menu."""
    return f"A1 -12 R1 -10 {repeat(8, 'U1 -4')} {repeat(row, 'D1 -6')} S1 -10 S1 -10 S1 -15 J1 -20"


def event_log(name, row):
    """STATUS, its status page's last row (the event log), the log's cursor to ROW; the picture
    marked NAME; back to the status page and closed. The menu holds the field still meanwhile."""
    return f"A1 -12 {repeat(3, 'D1 -6')} S1 -10 {repeat(row, 'D1 -6')} ={name} -1 J1 -10 J1 -20"


def banner(area):
    """The frame that a door's DOWN starts its change with, taken 90 presents later: the area's
    banner over the wipe that uncovers it."""
    return f"=b_{area}+90"


def stages(delay):
    """The road's stages for a start DELAY, in road_keys.py's runs: the title's, then one an area.
    The hero lands a cell beside each door: its first walk waits the frames that cell once took
    (about 11), so it meets the creatures where it always did."""
    wait = f"-{delay}"
    return [
        # The title: NEW GAME, X through the opening talk; the bedroom door.
        f"-10 S1 -10 =talk -7 {repeat(15, 'S1 -7')} -19 =room -1 {banner('village')} D1",
        # The village from beside the inn door (136, 408): right to the shop's lantern; its keeper's two lines, then
        # RIGHT five times to MEDI+AMM, its list, the medicine bought, out.
        f"{wait} =village -11 R173 -10 D1 -20 S1 -10 S1 -10 S1 -10 S1 -19 =shop -1 {repeat(5, 'R1 -5')} S1 -9 =medi -1 S1 -9"
        " =bought -1 J1 -10 J1 -20"
        # Right past the dip to the old man: his talk, his gifts; the blade into the hand; on past the
        # child and the shrine, up the rise to the east gate (the town wall stops the hero in it).
        f" R216 RJ20 -40 D1 -20 {repeat(14, 'S1 -7')} -20 Q1 -19 =blade -1 R130 RJ20 R140 RJ20 R40 -20 {banner('woods')} D1",
        # The woods from beside the west door (40, 312): up the mound and over the mushroom's pen onto the
        # hill, down the hollow and up, into the pit (its east wall), back to the medicine by its west
        # wall; out, along the plateau to the step before the rise, up to the east door (the wall by it).
        f"{wait} =woods -11 R103 RJ25 R34 RJ30 R300 -10 L22 -20 D10 -9 =hpup -1 R40 -10 RJ30 R300 -10 RJ30 R200 -10 {banner('cave')} D1",
        # The cave from beside its entrance (72, 120): the medicine (bag row 3) used; right down the ramp, DOWN
        # at the orb where it has come to rest; over the bridge, up to the conveyor that carries the hero
        # to the shaft; the tunic and the gun at the shaft's foot; CHANGE twice (the knife, then the gun
        # into the hand), two shots open the breakable wall's lowest blocks; CHANGE (the blade back);
        # through the opening, down the drop to the medicine by the wall (used: bag row 4, after the
        # knife and the gun); left, down into the lower cave, right to the door; there the event log,
        # its cave row.
        f"{wait} =cave {use(3)} -11 R93 -6 D6 R170 RJ25 R86 RJ25 R135 RJ25 R18 -20 D10 -9 =tunic -1"
        f" Q1 -15 Q1 -15 S1 -20 S1 -55 =opened -1 Q1 -15 R100 -30"
        f" D10 -10 {use(4)} L200 -20 R500 -10 {event_log('log_door', 4)} {banner('lair')} D1",
        # The lair from beside its door (104, 264) on the west ledge: to the ledge's edge, ガルド slashed whenever
        # it comes against the ledge (where it cannot reach the hero), a medicine used twice on the way;
        # the event log's master row; then right to the wisp on the arena's floor, X through the closing
        # talk; the roll.
        f"{wait} =lair -10 R26 -10 {repeat(10, 'S1 -19')} =bar1 {repeat(80, 'S1 -19')} =bar2 {use(0)}"
        f" {repeat(60, 'S1 -19')} {use(0)} {repeat(50, 'S1 -19')} =won {event_log('log_won', 5)} R120 -10 S1 -9 =closing -1 {repeat(19, 'S1 -9')}"
        " -450 =roll",
    ]


if __name__ == "__main__":
    delay, names = int(sys.argv[1]), sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    keys = subprocess.run([sys.executable, os.path.join(here, "road_keys.py"), "--names", names, "1"] + stages(delay),
                          check=True, capture_output=True, text=True).stdout
    sys.stdout.write(keys)

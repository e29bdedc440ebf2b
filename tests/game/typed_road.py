#!/usr/bin/env python3
"""Types a key script (road_keys.py's lines: "FRAME down KEY", "FRAME up KEY", "FRAME save [P]")
into the game's real window, as the headless host replays it: the game runs under the SDL2 host in
Xvfb, its keys are typed through the X server's test extension, and the frames marked "save" are
taken from Xvfb's framebuffer file as frameNNNNN.png (frameNNNNN+P.png) in OUT.
A frame is one keyboard read, as in the headless host's scripts. The reads are seen as they
happen: a uprobe on the input stand-in's read step, streamed with its times from the kernel's
trace pipe. An event of frame F is typed as soon as read F-1 is seen, so that the pump before
read F takes it; a picture marked at frame F is taken when read F+1 comes (the frame after read F
has been presented by then), or P frames' time later, at the pace the game keeps (an area's change
presents its wipes without reading the keyboard).
usage: typed_road.py BRISGAL WORK KEYS OUT FRAMEBUFFER (as root, under Xvfb with -fbdir; WORK
holds the demo data; FRAMEBUFFER is the screen's file, DIR/Xvfb_screen0)"""
import os
import struct
import subprocess
import sys
import threading
import time
import zlib

from Xlib import X, XK, display
from Xlib.ext import xtest

KEYS = {1: "Escape", 203: "Left", 200: "Up", 205: "Right", 208: "Down", 45: "x", 44: "z", 30: "a", 16: "q", 19: "r"}
FRAME = 1 / 60
# A tracing instance of its own: the trace pipe's reader takes what it reads, so runs side by side
# each read their own.
TRACE = f"/sys/kernel/tracing/instances/xvfbroad{os.getpid()}"
EVENT = f"xvfbroad/read{os.getpid()}"  # one a run, so that runs side by side keep apart

game, work, keys_file, out, framebuffer = (os.path.abspath(a) for a in sys.argv[1:6])
log = open(os.path.join(out, "road.txt"), "w")
begun = time.monotonic()


def note(text):
    print(f"{time.monotonic() - begun:8.2f} {text}", file=log, flush=True)


class Reads:
    """The game's keyboard reads: a uprobe on the read step, its hits and their times (the
    trace's clock set to the monotonic one) read from the trace pipe."""

    def __init__(self, binary):
        symbols = subprocess.run(["nm", binary], capture_output=True, text=True).stdout
        address = next(line.split()[0] for line in symbols.splitlines()
                       if line.endswith(" _Z21PlatformKeyScriptStepv") and line.split()[1] == "T")
        self.close()
        os.mkdir(TRACE)
        subprocess.run(["perf", "probe", "-q", "-x", binary, "-a", f"{EVENT.replace('/', ':')}=0x{address}"], check=True)
        self.write("trace_clock", "mono")
        self.write(f"events/{EVENT}/enable", "1")
        self.times = []
        self.pid = None
        self.ready = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    @staticmethod
    def write(name, text):
        with open(os.path.join(TRACE, name), "w") as f:
            f.write(text)

    def read(self):
        with open(os.path.join(TRACE, "trace_pipe")) as pipe:
            for line in pipe:
                if f"-{self.pid} " not in line:
                    continue
                # "brisgal-PID [CPU] FLAGS SECONDS: xvfbroad:read ..."
                stamp = float(line.split(": ")[0].split()[-1])
                with self.ready:
                    self.times.append(stamp)
                    self.ready.notify_all()

    def wait_for(self, n, limit=30):
        """The time of read N (1 is the first), once it has come; the game has stopped when no read
        comes for LIMIT seconds."""
        with self.ready:
            while len(self.times) < n:
                seen = len(self.times)
                if not self.ready.wait_for(lambda: len(self.times) > seen, limit):
                    raise SystemExit(f"read {n} never came (the game stopped at {seen})")
            return self.times[n - 1]

    def period(self):
        """The time a frame takes lately."""
        with self.ready:
            last = self.times[-31:]
        return (last[-1] - last[0]) / (len(last) - 1) if len(last) > 1 else FRAME

    def close(self):
        try:
            self.write(f"events/{EVENT}/enable", "0")
        except OSError:
            pass
        try:
            os.rmdir(TRACE)   # busy while the pipe is open: tools/xvfb-road removes it after
        except OSError:
            pass
        subprocess.run(["perf", "probe", "-q", "-d", EVENT.replace("/", ":")], capture_output=True)


def grab():
    """The rows of the screen that hold the window, as the framebuffer file has them (an XWD
    image that Xvfb's -fbdir keeps current): one read, at once."""
    with open(framebuffer, "rb") as f:
        head = struct.unpack(">25I", f.read(100))
        assert head[2] == 2 and head[11] == 32 and head[7] == 0, "a 32-bit LSB-first ZPixmap framebuffer"
        size, pitch, colours = head[0], head[12], head[19]
        f.seek(size + 12 * colours + window[1] * pitch)
        return pitch, f.read(480 * pitch)


def write_png(path, grabbed):
    pitch, data = grabbed
    rows = []
    for y in range(480):
        bgrx = data[y * pitch + 4 * window[0]:][:640 * 4]
        rgb = bytearray(640 * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 640, 480, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 1)) + chunk(b"IEND", b""))


def find_window(title, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, errors="replace").stdout
        for line in tree.splitlines():
            if f'"{title}"' in line:
                return line.split()[0]
        time.sleep(0.2)
    raise SystemExit(f"no window {title}")


class Keyboard:
    """Keys typed through the X server's test extension, with the server's key repeat off (a held
    key is one press, as the headless road holds it)."""

    def __init__(self):
        self.display = display.Display()
        self.display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.display.sync()

    def send(self, changes):
        for down, name in changes:
            code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
            xtest.fake_input(self.display, X.KeyPress if down else X.KeyRelease, code)
        self.display.sync()


# The script: key changes and pictures by frame.
changes, saves = {}, []
for line in open(keys_file):
    parts = line.split("#")[0].split()
    if not parts:
        continue
    frame = int(parts[0])
    if parts[1] == "save":
        saves.append((frame, int(parts[2]) if len(parts) > 2 else 0))
    else:
        changes.setdefault(frame, []).append((parts[1] == "down", KEYS[int(parts[2])]))

# Typed on time under load: the typing and the trace's reader run before the machine's other work.
try:
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
except OSError:
    pass
reads = Reads(game)
keyboard = Keyboard()
env = dict(os.environ, KELMOR_HOST="sdl2", SDL_AUDIODRIVER="dummy")
grabs = {}
with open(os.path.join(work, "out.txt"), "w") as game_out:
    # The game runs as any program does (the typing's priority is not passed on).
    proc = subprocess.Popen([game], cwd=work, env=env, stdout=game_out, stderr=subprocess.STDOUT,
                            preexec_fn=lambda: os.sched_setscheduler(0, os.SCHED_OTHER, os.sched_param(0)))
reads.pid = proc.pid
try:
    box = find_window("スクリーン設定", 60)
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "--window", box, "Return"], check=False)  # Yes: the full screen
    win = find_window("Brisgal", 60)
    info = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True).stdout
    window = tuple(int(line.split()[-1]) for line in info.splitlines()
                   if "Absolute upper-left X" in line or "Absolute upper-left Y" in line)

    def take_pictures():
        for frame, later in sorted(saves):
            at = reads.wait_for(frame + 1) if not later else reads.wait_for(frame) + later * reads.period()
            time.sleep(max(0.0, at - time.monotonic()))
            grabs[f"frame{frame:05d}{'+' + str(later) if later else ''}"] = grab()
    pictures = threading.Thread(target=take_pictures, daemon=True)
    pictures.start()

    late = 0
    pressed = {}   # a held key: the reads there had been when its press was typed
    for frame in sorted(changes):
        # Typed as soon as read F-1 is seen: the pump before read F takes it.
        before = reads.wait_for(frame - 1) if frame > 1 else time.monotonic()
        behind = time.monotonic() - before - reads.period()
        if behind > 0:
            late += 1
            note(f"the keys of frame {frame} typed {behind * 1000:.0f} ms after read {frame} was due")
        # A release waits for a read after its press, so that a press typed late is still seen.
        for down, name in changes[frame]:
            if not down and name in pressed:
                reads.wait_for(pressed[name] + 1)
        with reads.ready:
            count = len(reads.times)
        for down, name in changes[frame]:
            if down:
                pressed[name] = count
            else:
                pressed.pop(name, None)
        keyboard.send(changes[frame])
    note(f"typed; {late} late")
    pictures.join(60)
    for _ in range(10):
        if proc.poll() is not None:
            break
        keyboard.send([(True, "Escape")])
        time.sleep(0.1)
        keyboard.send([(False, "Escape")])
        try:
            proc.wait(2)
        except subprocess.TimeoutExpired:
            pass
    if proc.poll() is None:
        raise SystemExit("the game did not end")
    note(f"exit {proc.returncode}")
    if proc.returncode != 0:
        raise SystemExit(f"brisgal ended with {proc.returncode}")
finally:
    for name, grabbed in list(grabs.items()):
        write_png(os.path.join(out, name + ".png"), grabbed)
    reads.close()
    if proc.poll() is None:
        proc.kill()
        proc.wait()

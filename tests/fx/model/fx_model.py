#!/usr/bin/python3
"""The transition model: what a transition shows at each step, on PIL
images, independent of the player.

The driver's rules live here (speed, step count, the random pick on the
script's 48-bit generator, the run-time library's rand through ctypes, the
changing rectangle clipped to the display); each effect family adds a
module beside this one (stripes.py, reveal.py, ...) with a function
frames(old, new, x, y, speed, parameter) -> list of PIL images, registered in
FAMILIES by its types. The command line compares frames the player wrote
(FxTestFrames) with the model:

    fx_model.py check TYPE N OLD NEW X Y PREFIX [SPEED PARAMETER SEED]
                                                   frames PREFIX1.png .. PREFIXk.png
                                                   (N: the probe's bands)
    fx_model.py picks SEED OBJECTS COUNT           the random picks, one a line
"""
import ctypes
import os
import sys

from PIL import Image

WHOLE_DISPLAY = set(range(74, 82)) | set(range(101, 105)) | {111, 112} | set(range(118, 132)) | {133}


def speed(value, extent, d1, d2, d3):
    s = {-1: extent // d1, -2: extent // d2, -3: extent // d3}.get(value, value)
    return max(1, s)


def step_count(extent, step, exact):
    if extent <= 0:
        return 1
    return -(-extent // step) + (0 if exact else 1)


class Rand48:
    """The script's generator (Rnd, RndF)."""

    def __init__(self, seed=None, state=None):
        self.x = state if state is not None else ((seed << 16) | 0x330E)

    def next(self):
        self.x = (0x5DEECE66D * self.x + 11) & ((1 << 48) - 1)
        return self.x / float(1 << 48)


def random_type(gen, objects_only):
    while True:
        t = int(gen.next() * 141)
        if t in (113, 140, 141) or (objects_only and t in WHOLE_DISPLAY):
            continue
        return t


_libc = ctypes.CDLL(None)


def platform_seed(seed):
    """The run-time library's generator as the test player seeds it."""
    _libc.srand(ctypes.c_uint(seed))


def platform_random():
    return _libc.rand()


def clip_rect(x, y, w, h, dw, dh):
    """The part of a rectangle that lies on a dw x dh display."""
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, dw), min(y + h, dh)
    return (x0, y0, x1, y1) if x1 > x0 and y1 > y0 else None


def probe_frames(old, new, x, y, n):
    """The probe effect: step k copies band k of n of new onto old at (x, y)."""
    frames = []
    shown = old.copy()
    w, h = new.size
    for k in range(n):
        top, bottom = h * k // n, h * (k + 1) // n
        if bottom > top:
            shown.paste(new.crop((0, top, w, bottom)), (x, y + top))
        frames.append(shown.copy())
    return frames


# Effect families by type: F2-F4 add theirs here.
FAMILIES = {}
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import moves  # noqa: E402
FAMILIES.update(moves.MODELS)


def main(argv):
    if argv[1] == "check":
        t, n = int(argv[2]), int(argv[3])
        old = Image.open(argv[4]).convert("RGB")
        new = Image.open(argv[5]).convert("RGB")
        x, y, prefix = int(argv[6]), int(argv[7]), argv[8]
        speed, parameter, seed = (int(v) for v in (argv[9:12] if len(argv) > 11 else (-1, -1, 0)))
        family = FAMILIES.get(t)
        if family:
            want = getattr(family, "frames", family)(old, new, x, y, speed, parameter, t=t, seed=seed)
        else:
            want = probe_frames(old, new, x, y, n)
        for k, frame in enumerate(want, 1):
            got = Image.open("%s%d.png" % (prefix, k)).convert("RGB")
            if list(got.getdata()) != list(frame.getdata()):
                at = next(i for i, (a, b) in enumerate(zip(got.getdata(), frame.getdata())) if a != b)
                print("frame %d differs at (%d, %d): %s, the model %s" %
                      (k, at % got.width, at // got.width, got.getdata()[at], frame.getdata()[at]))
                return 1
        print("frames %d" % len(want))
        return 0
    if argv[1] == "picks":
        gen = Rand48(seed=int(argv[2]))
        objects = int(argv[3])
        for _ in range(int(argv[4])):
            print(random_type(gen, objects))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

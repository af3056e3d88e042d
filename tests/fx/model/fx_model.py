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
                                                   (N: the probe's bands; the
                                                   families count their own)
    fx_model.py picks SEED OBJECTS COUNT           the random picks, one a line
    fx_model.py harness FOLDER                     the harness's recorded runs
                                                   (cases.txt, <id>.bin)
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
import pixels  # noqa: E402
import scaled  # noqa: E402
import ripple  # noqa: E402
FAMILIES.update({t: pixels.frames for t in pixels.MODELS})
FAMILIES.update({t: pixels.frames for t in scaled.MODELS})
import moves  # noqa: E402
FAMILIES.update(moves.MODELS)
# The harness's models by type: model(case) -> frames of numpy planes.
HARNESS = dict(pixels.MODELS)
HARNESS.update(scaled.MODELS)
HARNESS.update(ripple.MODELS)
import stretch  # noqa: E402
FAMILIES.update({t: pixels.frames for t in stretch.MODELS})
HARNESS.update(stretch.MODELS)
import rolls  # noqa: E402
HARNESS.update(rolls.MODELS)
FAMILIES.update({t: rolls.frames for t in rolls.MODELS})


class Case:
    """A harness run: the pictures as tests/fx/fx_harness.h paints them
    (numpy arrays of 0xRRGGBB, the mask as booleans), what the driver hands
    the effect in that mode, and the run's settings."""

    def __init__(self, line=None, old=None, new=None, t=0, speed=-1, parameter=-1, seed=0):
        import numpy as np
        if line is None:
            # Opaque pictures as the player drew them, in display mode.
            self.id, self.type, self.speed, self.parameter, self.seed = 0, t, speed, parameter, seed
            self.kind, self.mode, self.count = 'plain', 'display', 0
            self.h, self.w = old.shape
            self.old, self.new, self.mask, self.alpha = old, new, None, None
            return
        f = line.split()
        self.id, self.type, self.w, self.h, self.speed, self.parameter = [int(v) for v in f[:6]]
        self.kind, self.mode, self.seed, self.count = f[6], f[7], int(f[8]), int(f[9])
        self.planes = int(f[10])  # the layer's: 1 a mask, 2 an alpha plane
        y, x = np.mgrid[0:self.h, 0:self.w].astype(np.int64)
        self.new = 0x800000 | (y << 10) | x
        self.old = 0x400000 | (y << 10) | x
        self.mask = (x + y) % 2 == 0 if self.kind == 'masked' else None
        self.alpha = 40 * (x % 7) if self.kind == 'alpha' else None
        if self.mode == 'display' and self.type not in TAKES_TRANSPARENT and (self.mask is not None or
                                                                             self.alpha is not None):
            self.new = pixels.over(self.old, self.new, self.mask, self.alpha)
            self.mask = self.alpha = None

    def opaque(self):
        """255 where the new picture shows (its mask or alpha), else 0."""
        import numpy as np
        if self.mask is not None:
            return np.where(self.mask, 255, 0)
        if self.alpha is not None:
            return self.alpha.copy()
        return np.full((self.h, self.w), 255, dtype=np.int64)

    def randoms(self):
        """The run-time generator seeded as the harness seeded it."""
        platform_seed(self.seed)
        return platform_random

    def no_plane(self):
        import numpy as np
        return np.zeros((self.h, self.w), dtype=np.int64)

    def label(self):
        return "type %d %dx%d speed %d %s %s" % (self.type, self.w, self.h, self.speed, self.kind, self.mode)


TAKES_TRANSPARENT = set(range(47, 74)) | set(range(84, 88)) | {99, 100, 116, 117, 132, 133}


def harness(folder):
    import numpy as np
    checked = 0
    with open(os.path.join(folder, "cases.txt")) as f:
        lines = f.read().splitlines()
    for line in lines:
        case = Case(line)
        n = case.w * case.h
        raw = np.fromfile(os.path.join(folder, "%d.bin" % case.id), dtype=np.uint8)
        want = HARNESS[case.type](case)
        if len(want) != case.count:
            print("%s: %d frames, the model %d" % (case.label(), case.count, len(want)))
            return 1
        for k, frame in enumerate(want):
            at = k * n * 6
            got = {'pixels': raw[at:at + 4 * n].view(np.uint32).astype(np.int64).reshape(case.h, case.w),
                   'alpha': raw[at + 4 * n:at + 5 * n].astype(np.int64).reshape(case.h, case.w),
                   'mask': raw[at + 5 * n:at + 6 * n].astype(np.int64).reshape(case.h, case.w)}
            if case.mode != 'display':
                # Only the planes the layer has; its pixels count where they show.
                frame = {p: v for p, v in frame.items()
                         if p == 'pixels' or case.planes & (1 if p == 'mask' else 2)}
                hidden = np.zeros((case.h, case.w), dtype=bool)
                if case.planes & 1:
                    hidden |= np.asarray(frame.get('mask', got['mask'])) == 0
                if case.planes & 2:
                    hidden |= np.asarray(frame.get('alpha', got['alpha'])) == 0
                frame = dict(frame, pixels=np.where(hidden, 0, frame['pixels']))
            for plane, expected in frame.items():
                if expected is None:
                    continue
                diff = np.argwhere(got[plane] != np.asarray(expected, dtype=np.int64))
                if len(diff):
                    yy, xx = diff[0]
                    print("%s: frame %d of %d, %s at (%d, %d): 0x%x, the model 0x%x" %
                          (case.label(), k + 1, case.count, plane, xx, yy, got[plane][yy, xx],
                           int(np.asarray(expected)[yy, xx])))
                    return 1
        checked += 1
    print("ok %d" % checked)
    return 0


def band_family(t):
    """A band family called as the others are: its generators seeded here."""
    def frames(old, new, x, y, speed, parameter, t=t, seed=0):
        gen = Rand48(seed=seed)
        platform_seed(seed)
        return __import__("bands").FAMILY[t](old, new, x, y, speed, parameter, rand48=gen.next,
                                             libc_rand=platform_random)
    return frames


def main(argv):
    FAMILIES.update({t: band_family(t) for t in __import__("bands").FAMILY})
    if argv[1] == "check":
        t, n = int(argv[2]), int(argv[3])
        old = Image.open(argv[4]).convert("RGB")
        new = Image.open(argv[5]).convert("RGB")
        x, y, prefix = int(argv[6]), int(argv[7]), argv[8]
        speed, parameter, seed = (int(v) for v in (argv[9:12] if len(argv) > 11 else (-1, -1, 0)))
        family = FAMILIES.get(t) if len(argv) > 11 else None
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
    if argv[1] == "frame":
        # One probe frame: old new x y n k file.
        old = Image.open(argv[2]).convert("RGB")
        new = Image.open(argv[3]).convert("RGB")
        x, y, n, k = (int(v) for v in argv[4:8])
        want = probe_frames(old, new, x, y, n)[k - 1]
        got = Image.open(argv[8]).convert("RGB")
        print("same" if list(got.getdata()) == list(want.getdata()) else "differs")
        return 0
    if argv[1] == "harness":
        return harness(argv[2])
    if argv[1] == "picks":
        gen = Rand48(seed=int(argv[2]))
        objects = int(argv[3])
        for _ in range(int(argv[4])):
            print(random_type(gen, objects))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""Water (134-137) and strudel (138): each step's kernel frame as the pixel
engine's reference (tests/pixel/reference/effect_reference.py) draws it, on
the record the effect hands the kernel: the new picture as the source, the
old one as the second picture on displays, the layer fading through the new
picture's opaque alpha in real time."""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pixel", "reference"))
import effect_reference as ref  # noqa: E402

WAVE = {134: 32.0, 135: 64.0, 136: 16.0, 137: 8.0}


def rgb(words):
    return [((int(p) >> 16) & 255, (int(p) >> 8) & 255, int(p) & 255) for p in words.ravel()]


def words(pixels, h, w):
    return np.array([(r << 16) | (g << 8) | b for r, g, b in pixels], dtype=np.int64).reshape(h, w)


def kernel(op, args, dst, dst_alpha, case, base):
    """One reference frame in a scratch folder: returns pixels and alpha."""
    here = os.getcwd()
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)
        try:
            ref.write_ppm('in.ppm', case.w, case.h, rgb(dst))
            ref.write_ppm('src.ppm', case.w, case.h, rgb(case.new))
            if case.mode == 'display':
                ref.write_ppm('in2.ppm', case.w, case.h, rgb(case.old))
                planes = 'ps'
            else:
                ref.write_pgm('in.pgm', case.w, case.h, [int(v) for v in dst_alpha.ravel()])
                ref.write_pgm('src.pgm', case.w, case.h, [int(v) for v in base.ravel()])
                planes = 'pfa'
            op(args + [planes])
            out = words(ref.read_pnm('out.ppm')[2], case.h, case.w)
            alpha = None
            if case.mode != 'display':
                alpha = np.array(ref.read_pnm('out.pgm')[2], dtype=np.int64).reshape(case.h, case.w)
            return out, alpha
        finally:
            os.chdir(here)


def ripple(case):
    swirl = case.type == 138
    s = {-3: 4, -2: 16, -1: 8}.get(case.speed, case.speed) if swirl else \
        {-3: 50, -2: 10, -1: 25}.get(case.speed, case.speed)
    s = min(max(s, 2), 16) if swirl else min(max(s, 5), 100)
    hiding = case.mode == 'hiding'
    base = case.opaque()
    pixels = case.new.copy() if hiding else np.zeros_like(case.new)
    alpha = base.copy() if hiding else np.zeros_like(base)
    work = np.zeros_like(case.new)
    frames, value = [], 0
    end = 720 if swirl else 2 * s
    cx, cy = case.w // 2, case.h // 2
    while True:
        value += s if swirl else 1
        if value >= end:
            if case.mode == 'display':
                frames.append({'pixels': case.new})
            else:
                frames.append({'pixels': case.new, 'alpha': np.zeros_like(base) if hiding else base})
            return frames
        fade = 1 if hiding else 0
        if swirl:
            op, args = ref.swirl, ['32', str(value), str(fade)]
        else:
            op = ref.water
            args = ['32', repr(WAVE[case.type]), '0', '0.05', str(s), str(cx), str(cy), str(max(cx, cy)), str(value),
                    '0', str(fade)]
        if case.mode == 'display':
            work, _ = kernel(op, args, work, None, case, base)
            frames.append({'pixels': work})
        else:
            pixels, alpha = kernel(op, args, pixels, alpha, case, base)
            frames.append({'pixels': pixels, 'alpha': alpha})


MODELS = {t: ripple for t in range(134, 139)}

"""Crush and flip coin on numpy pictures: the nearest-neighbour scaling of
the pixel engine (16.16 columns from a float ratio, rows from a float
accumulator), written out independently."""
import numpy as np

import pixels


def transition_speed(value, extent, d1, d2, d3):
    s = {-1: extent // d1, -2: extent // d2, -3: extent // d3}.get(value, value)
    return max(1, s)


def scale(picture, dw, dh):
    sh, sw = picture.shape
    step = int(np.float32(65536.0) * (np.float32(sw) / np.float32(dw)))
    cols = [(j * step) >> 16 for j in range(dw)]
    if cols[-1] > sw - 1:
        cols = [sw - 1] * dw
    rows, acc, ratio = [], np.float32(0), np.float32(sh) / np.float32(dh)
    for _ in range(dh):
        rows.append(sh - 1 if float(acc) >= sh - 1 else int(acc))
        acc = np.float32(acc + ratio)
    return picture[np.ix_(rows, cols)]


def start(case):
    """What the rectangle shows before the first step."""
    if case.mode == 'display':
        return case.old.copy()
    return case.new.copy() if case.mode == 'hiding' else np.zeros_like(case.new)


def crush(case):
    horizontal = case.type <= 121
    extent = case.w if horizontal else case.h
    speed = transition_speed(case.speed, extent, 60, 30, 120)
    leading = case.type in (120, 122)
    frames, p = [], 0
    shown = start(case)
    while True:
        p = min(p + speed, extent)
        rest = extent - p
        at = 0 if leading else rest
        other = p if leading else 0
        if horizontal:
            shown[:, at:at + p] = scale(case.new, p, case.h)
            if rest:
                shown[:, other:other + rest] = scale(case.old, rest, case.h)
        else:
            shown[at:at + p, :] = scale(case.new, case.w, p)
            if rest:
                shown[other:other + rest, :] = scale(case.old, case.w, rest)
        frames.append({'pixels': shown.copy()})
        if p >= extent:
            return frames


def flip_coin(case):
    horizontal = case.type >= 126
    d = case.w if horizontal else case.h
    speed = transition_speed(case.speed, d, 60, 30, 120)
    colour = 0 if case.parameter == -1 else case.parameter & 0xFFFFFF
    centred = case.type in (124, 126)
    frames, m, previous = [], 0, (0, d)
    shown = start(case)
    while True:
        m = min(m + speed, 2 * d)
        size = max(1, abs(m - d))
        at = (d - size) // 2 if centred else d - size
        # The colour where the previous rectangle reached beyond this one.
        lo, hi = previous
        for a, b in ((lo, min(hi, at)), (max(lo, at + size), hi)):
            if b > a:
                if horizontal:
                    shown[:, a:b] = colour
                else:
                    shown[a:b, :] = colour
        picture = case.old if m <= d else case.new
        if horizontal:
            shown[:, at:at + size] = scale(picture, size, case.h)
        else:
            shown[at:at + size, :] = scale(picture, case.w, size)
        previous = (at, at + size)
        frames.append({'pixels': shown.copy()})
        if m >= 2 * d:
            return frames


MODELS = {t: crush for t in range(120, 124)}
MODELS.update({t: flip_coin for t in range(124, 128)})


def pixelate(blocks, source, mask, alpha, size):
    """Square blocks from the top-left, each its top-left pixel where that
    pixel shows; returns the blocks' mask or alpha (None without)."""
    h, w = source.shape
    out_mask = np.zeros((h, w), dtype=bool) if mask is not None else None
    out_alpha = np.zeros((h, w), dtype=np.int64) if mask is None and alpha is not None else None
    for by in range(0, h, size):
        for bx in range(0, w, size):
            shown = mask[by, bx] if mask is not None else alpha[by, bx] != 0 if alpha is not None else True
            if shown:
                blocks[by:by + size, bx:bx + size] = source[by, bx]
            if out_mask is not None:
                out_mask[by:by + size, bx:bx + size] = shown
            elif out_alpha is not None:
                out_alpha[by:by + size, bx:bx + size] = alpha[by, bx]
    return out_mask, out_alpha


def pixel_zoom(case):
    twice = case.type == 133 and case.mode == 'display'
    hiding = case.mode == 'hiding'
    blocks = np.zeros_like(case.new)
    frames, k = [], 0
    layer = {'pixels': case.new.copy() if hiding else np.zeros_like(case.new),
             'mask': (case.mask if case.mask is not None else np.ones((case.h, case.w), dtype=bool))
             if hiding and case.alpha is None else np.zeros((case.h, case.w), dtype=bool),
             'alpha': case.alpha.copy() if hiding and case.alpha is not None else np.zeros((case.h, case.w))}
    while True:
        k += 1
        fresh = True
        if hiding:
            b = -1 if k >= 25 else k
        elif not twice:
            b = -1 if k >= 25 else 24 - k
        elif k < 24:
            fresh, b = False, k
        else:
            b = -1 if k > 48 else 48 - k
        source = case.new if fresh else case.old
        if b < 0 and hiding:
            layer['mask'] = np.zeros_like(layer['mask'])
            layer['alpha'] = np.zeros_like(layer['alpha'])
        else:
            mask, alpha = (case.mask, case.alpha) if fresh else (None, None)
            if b > 0:
                mask, alpha = pixelate(blocks, source, mask, alpha, b + 1)
            else:
                blocks[...] = source
            if case.mode == 'display':
                layer['pixels'] = pixels.over(case.old, blocks, mask, alpha)
            else:
                layer['pixels'] = blocks.copy()
                if case.alpha is not None:
                    layer['alpha'] = alpha.copy() if alpha is not None else np.full((case.h, case.w), 255)
                else:
                    layer['mask'] = mask.copy() if mask is not None else np.ones((case.h, case.w), dtype=bool)
        frame = {'pixels': layer['pixels'].copy()}
        if case.mode != 'display':
            frame['mask'] = layer['mask'].astype(np.int64)
            frame['alpha'] = np.asarray(layer['alpha'], dtype=np.int64)
        frames.append(frame)
        if b < 0:
            return frames


MODELS.update({132: pixel_zoom, 133: pixel_zoom})

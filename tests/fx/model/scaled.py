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

"""Stretches, zooms, zoom in and zoom out on numpy pictures: each step a
whole picture scaled anew by the pixel engine's nearest mapping
(scaled.scale), placed by the effects' rules, over the old picture on the
display or, in a real-time layer, with its scaled mask and alpha as the
layer's planes (a hiding layer shrinks, losing what its picture no longer
covers)."""
import numpy as np

import pixels
from scaled import scale, start, transition_speed


def _strips(outer, inner):
    """The parts of outer (x, y, w, h) that inner, inside it, leaves."""
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return [(ox, oy, ow, iy - oy), (ox, oy, ix - ox, oh), (ix + iw, oy, ox + ow - ix - iw, oh),
            (ox, iy + ih, ow, oy + oh - iy - ih)]


def _region(rect, shape=None):
    """The slices of rect, cut to an area of shape when given."""
    x, y, w, h = rect
    x1, y1 = x + w, y + h
    if shape is not None:
        x, y, x1, y1 = max(x, 0), max(y, 0), min(x1, shape[1]), min(y1, shape[0])
    return (slice(y, y1), slice(x, x1)) if x1 > x and y1 > y else None


def _paste(shown, picture, x, y):
    """picture at (x, y) of shown, cut to it."""
    at = _region((x, y, picture.shape[1], picture.shape[0]), shown.shape)
    if at:
        shown[at] = picture[at[0].start - y:at[0].stop - y, at[1].start - x:at[1].stop - x]


def stretch_place(t, w, h, g):
    """The scaled picture's rectangle for edge g."""
    if t == 55:
        return (0, 0, g, h)
    if t == 60:
        return ((w - g) // 2, 0, g, h)
    if t == 56:
        return (g, 0, w - g, h)
    if t == 57:
        return (0, 0, w, g)
    if t == 59:
        return (0, (h - g) // 2, w, g)
    if t == 58:
        return (0, g, w, h - g)
    m = max(w, h)
    if g >= m:
        l, c = w, h
    elif g <= 0:
        l = c = 0
    else:
        k = max(int(min(w, h) / m * g), 1)
        l, c = (k, g) if w < h else (g, k)
    mx, my, rx, by = (w - l) // 2, (h - c) // 2, w - l, h - c
    x, y = {61: (mx, my), 62: (mx, 0), 63: (rx, 0), 64: (rx, my), 65: (rx, by), 66: (mx, by), 67: (0, by),
            68: (0, my), 69: (0, 0)}[t]
    return (x, y, l, c)


def stretch(case):
    t, w, h = case.type, case.w, case.h
    reverse = case.mode == 'hiding'
    e = w if t in (55, 56, 60) else h if t in (57, 58, 59) else max(w, h)
    s = transition_speed(case.speed, e, 30, 10, 80)
    falling = (t in (56, 58)) != reverse
    end = 0 if falling else e
    shown = case.old.copy()
    layer = {'pixels': start(case),
             'mask': (case.mask.copy() if case.mask is not None else np.ones((h, w), dtype=bool))
             if reverse else np.zeros((h, w), dtype=bool),
             'alpha': case.opaque() if reverse else case.no_plane()}
    frames, previous, n = [], (0, 0, w, h), 0
    while True:
        n += 1
        g = e - n * s if falling else n * s
        last = g <= end if falling else g >= end
        if last:
            g = end
        rect = stretch_place(t, w, h, g)
        x, y, l, c = rect
        if case.mode != 'display' and reverse:
            for strip in _strips(previous, rect):
                at = _region(strip)
                if at:
                    layer['mask'][at] = False
                    layer['alpha'][at] = 0
        at = _region(rect)
        if at:
            picture = scale(case.new, l, c)
            mask = scale(case.mask, l, c) if case.mask is not None else None
            alpha = scale(case.alpha, l, c) if case.alpha is not None else None
            if case.mode == 'display':
                shown[at] = pixels.over(case.old[at], picture, mask, alpha)
            else:
                layer['pixels'][at] = picture
                layer['mask'][at] = mask if mask is not None else True
                if alpha is not None:
                    layer['alpha'][at] = alpha
        if case.mode == 'display':
            frames.append({'pixels': shown.copy()})
        else:
            frames.append({'pixels': layer['pixels'].copy(), 'mask': layer['mask'].astype(np.int64),
                           'alpha': layer['alpha'].copy()})
        previous = rect
        if last:
            return frames


def zoom_in_out(case):
    t, w, h = case.type, case.w, case.h
    m = max(w, h)
    s = transition_speed(case.speed, m, 60, 30, 120)
    colour = 0 if case.parameter == -1 else case.parameter & 0xFFFFFF
    shown = start(case)
    frames, previous, p = [], (0, 0, w, h), s
    while True:
        last = p >= 2 * m
        if last:
            p, gw, fh = 2 * m, w, h
        else:
            e = m - p if p <= m else p - m
            if w < h:
                fh = max(e, 1)
                gw = max(int(w / h * fh + 1), 1)
            else:
                gw = max(e, 1)
                fh = max(int(h / w * gw + 1), 1)
        # Halves towards 0: a 1 x 1 area's 1 x 2 picture (the + 1 of the
        # aspect) stands at 0.
        ty, tx = int((h - fh) / 2), int((w - gw) / 2)
        source = case.new if p > m else case.old
        if t == 118:
            _paste(shown, scale(source, gw, fh), tx, ty)
            for strip in _strips(previous, (tx, ty, gw, fh)):
                at = _region(strip, shown.shape)
                if at:
                    shown[at] = colour
            previous = (tx, ty, gw, fh)
        else:
            shown[...] = scale(source[ty:ty + fh, tx:tx + gw], w, h)
        frames.append({'pixels': shown.copy()})
        if last:
            return frames
        p += s


MODELS = {t: stretch for t in range(55, 70)}
MODELS.update({118: zoom_in_out, 119: zoom_in_out})

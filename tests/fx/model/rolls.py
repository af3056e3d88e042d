"""Rolls, wallpapers and strange pushes on numpy pictures, worked out from
the effects' rules: a harness case in (model/fx_model.py), its frames out
(dicts of 'pixels' and, on a layer, its 'mask' and 'alpha').

The roll's strip is the roll kernel written out here: line a - N + 1 + j of
the strip shows line a + trunc(angle_j / (2 pi / N)) of the new picture,
angle_j = asin(1 - 2 j / N) + pi / 2 in IEEE double.
"""
import math

import numpy as np

import pixels

NONE = -100000


def _speed(value, extent, d1, d2, d3):
    s = {-1: extent // d1, -2: extent // d2, -3: extent // d3}.get(value, value)
    return max(1, s)


def _step_count(extent, step, exact):
    if extent <= 0:
        return 1
    return -(-extent // step) + (0 if exact else 1)


class Layer:
    """What the area shows: the display (old picture underneath) or a
    layer's pixels with its mask or alpha plane."""

    def __init__(self, case):
        self.case = case
        self.display = case.mode == 'display'
        h, w = case.h, case.w
        hiding = case.mode == 'hiding'
        if self.display:
            self.pixels = case.old.copy()
        else:
            self.pixels = case.new.copy() if hiding else np.zeros((h, w), dtype=np.int64)
        self.has_alpha = case.alpha is not None
        if hiding:
            self.mask = case.mask.copy() if case.mask is not None else np.ones((h, w), dtype=bool)
            self.alpha = case.alpha.copy() if self.has_alpha else np.zeros((h, w), dtype=np.int64)
        else:
            self.mask = np.zeros((h, w), dtype=bool)
            self.alpha = np.zeros((h, w), dtype=np.int64)

    def frame(self):
        f = {'pixels': self.pixels.copy()}
        if not self.display:
            f['mask'] = self.mask.astype(np.int64)
            f['alpha'] = self.alpha.copy()
        return f


def _cut(first, count, extent):
    """Lines [first, first + count) cut to the extent, or None."""
    a, b = max(0, min(first, extent)), max(0, min(first + count, extent))
    return slice(a, b) if b > a else None


# ---- Rolls and wallpapers ------------------------------------------------------------------

def roll(case):
    c = case
    cols = c.type in (85, 87)
    e = c.w if cols else c.h
    n = max({87: c.w // 2, 86: c.h // 2, 85: c.w // 12, 84: c.h // 12}[c.type], 20)
    if c.speed in (-3, -2, -1):
        s = {-3: 1, -2: 5, -1: 2}[c.speed]
    else:
        q = abs(c.speed) // 5 * (1 if c.speed >= 0 else -1)
        s = min(max(q, 1), 8)
    angles = [math.asin(1 - 2 * i / n) + math.pi / 2 for i in range(n)]
    step = 6.283185307179586 / n
    turns = [math.trunc(a / step) for a in angles]
    roll_px = np.zeros((c.h, c.w), dtype=np.int64)
    roll_mask = np.zeros((c.h, c.w), dtype=bool)
    roll_alpha = np.zeros((c.h, c.w), dtype=np.int64)
    shown = Layer(c)
    transparent = c.mask is not None or c.alpha is not None

    def lines(at):
        """Line at (an index or a slice of lines) of a plane: rows, or columns when cols."""
        return (slice(None), at) if cols else (at, slice(None))

    def kernel(a):
        k, first = 0, NONE
        for j in range(n):
            i, src = a - n + 1 + j, a + turns[j]
            if not (0 <= i < e and 0 <= src < e):
                continue
            di, si = lines(i), lines(src)
            if c.mask is not None:
                m = c.mask[si]
                roll_px[di] = np.where(m, c.new[si], roll_px[di])
                roll_mask[di] = m
            elif c.alpha is not None:
                a_ = c.alpha[si]
                roll_px[di] = np.where(a_ != 0, c.new[si], roll_px[di])
                roll_alpha[di] = a_
            else:
                roll_px[di] = c.new[si]
            if k == 0:
                first = i
            k += 1
        return k, first

    def flat(first, count):
        sl = _cut(first, count, e)
        if sl is None:
            return
        ix = lines(sl)
        if shown.display:
            shown.pixels[ix] = pixels.over(c.old[ix], c.new[ix], None if c.mask is None else c.mask[ix],
                                           None if c.alpha is None else c.alpha[ix])
        else:
            _layer_copy(shown, c, ix)

    def strip(b, k):
        sl = _cut(b, k, e)
        if sl is None:
            return
        ix = lines(sl)
        if shown.display:
            if not transparent:
                shown.pixels[ix] = roll_px[ix]
                return
            under = pixels.over(c.old[ix], c.new[ix], None if c.mask is None else c.mask[ix],
                                None if c.alpha is None else c.alpha[ix])
            shown.pixels[ix] = pixels.over(under, roll_px[ix], roll_mask[ix] if c.mask is not None else None,
                                           roll_alpha[ix] if c.alpha is not None else None)
            return
        if not transparent:
            shown.pixels[ix] = roll_px[ix]
            shown.mask[ix] = True
            return
        _layer_copy(shown, c, ix)
        if c.mask is not None:
            shown.pixels[ix] = np.where(roll_mask[ix], roll_px[ix], shown.pixels[ix])
            shown.mask[ix] |= roll_mask[ix]
        else:
            ra = roll_alpha[ix]
            shown.pixels[ix] = pixels.blend(shown.pixels[ix], roll_px[ix], ra)
            shown.alpha[ix] = np.where(ra != 0, ra, shown.alpha[ix])

    def clear(first, count):
        sl = _cut(first, count, e)
        if sl is None:
            return
        ix = lines(sl)
        shown.mask[ix] = False
        shown.alpha[ix] = 0

    frames = []
    if c.mode != 'hiding':
        position, previous, last_flat = 0, NONE, 0
        while True:
            position += s
            l = position
            if l >= e:
                start = 0 if not frames else last_flat
                flat(start, e - start)
                frames.append(shown.frame())
                return frames
            k, b = kernel(l)
            if k > 0:
                start = previous if previous != NONE else last_flat  # from line 0 on the first step
                flat(start, b - start + 1)
                strip(b, k)
                last_flat = b
            elif 0 <= last_flat < e:
                flat(last_flat, l - last_flat)
                last_flat = l
            previous = b if k > 0 else NONE
            frames.append(shown.frame())
    position, previous = e, e - 1
    while True:
        position -= s
        l = position
        if l < 1:
            clear(0, e)
            frames.append(shown.frame())
            return frames
        k, b = kernel(l)
        if k > 0:
            strip(b, k)
            clear(b + k, max(previous - b + 2, s))  # the step's own lines at least
            previous = b
        frames.append(shown.frame())


def _layer_copy(shown, c, ix):
    """The new picture's rectangle into the layer, its planes with it."""
    shown.pixels[ix] = c.new[ix]
    if c.alpha is not None:
        shown.alpha[ix] = c.alpha[ix]
    else:
        shown.mask[ix] = c.mask[ix] if c.mask is not None else True


# ---- Strange pushes ----------------------------------------------------------------------------

def strange_push(case):
    c = case
    across = c.type == 99
    e = c.w if across else c.h
    s = max(1, min(_speed(c.speed, e, 60, 30, 120), e))
    s += s & 1
    reverse = c.mode == 'hiding'
    rows = np.arange(c.h)[:, None] % 2
    if c.alpha is not None:
        base = c.alpha
    else:
        base = c.mask if c.mask is not None else np.ones((c.h, c.w), dtype=bool)
    plane_a = np.where(rows == 1, base, 0)  # the odd rows
    plane_b = np.where(rows == 0, base, 0)  # the even rows
    shown = Layer(c)
    work = c.old.copy()

    def copy(plane, sx, sy, dx, dy, cw, ch):
        if cw <= 0 or ch <= 0:
            return
        src = c.new[sy:sy + ch, sx:sx + cw]
        p = plane[sy:sy + ch, sx:sx + cw]
        d = (slice(dy, dy + ch), slice(dx, dx + cw))
        if shown.display:
            if c.alpha is not None:
                work[d] = pixels.blend(work[d], src, p)
            else:
                work[d] = np.where(p.astype(bool), src, work[d])
            return
        if c.alpha is not None:
            shown.pixels[d] = np.where(p != 0, src, shown.pixels[d])
            shown.alpha[d] = np.where(p != 0, p, shown.alpha[d])
        else:
            shown.pixels[d] = np.where(p.astype(bool), src, shown.pixels[d])
            shown.mask[d] |= p.astype(bool)

    frames = []
    position = e - s if reverse else s
    while True:
        g, last = position, False
        if not reverse and g >= e:
            g, last = e, True
        if reverse and g <= 0:
            g, last = 0, True
        if shown.display:
            work[...] = c.old
        else:
            shown.mask[...] = False
            shown.alpha[...] = 0
        if across:
            copy(plane_a, c.w - g, 0, 0, 0, g, c.h)
            copy(plane_b, 0, 0, c.w - g, 0, g, c.h)
        else:
            copy(plane_a, 0, c.h - g, 0, 0, c.w, g)
            copy(plane_b, 0, 0, 0, c.h - g, c.w, g)
        if shown.display:
            shown.pixels = work.copy()
        frames.append(shown.frame())
        if last:
            assert len(frames) == _step_count(e - s, s, 0)
            return frames
        position += -s if reverse else s


MODELS = {t: roll for t in range(84, 88)}
MODELS.update({99: strange_push, 100: strange_push})


def frames(old, new, x, y, speed, parameter, t, seed=0):
    """The types on PIL images as the player shows them: a plain new
    picture at (x, y) of the display old."""
    import fx_model
    from PIL import Image

    def words(im):
        rgb = np.asarray(im.convert('RGB'), dtype=np.int64)
        return (rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2]

    w, h = new.size
    case = fx_model.Case(old=words(old.crop((x, y, x + w, y + h))), new=words(new), t=t, speed=speed,
                         parameter=parameter, seed=seed)
    out = []
    for f in MODELS[t](case):
        p = f['pixels']
        rgb = np.stack([(p >> 16) & 255, (p >> 8) & 255, p & 255], axis=-1).astype(np.uint8)
        shown = old.copy()
        shown.paste(Image.fromarray(rgb, 'RGB'), (x, y))
        out.append(shown)
    return out

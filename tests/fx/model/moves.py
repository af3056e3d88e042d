"""Slides, cards, the spiral, swiss, quad rectangles, splits, up-and-down
and the turn-downs on PIL images: the frames a transition shows, each the
whole display with the changing area at (x, y).

frames(old, new, x, y, speed, parameter, t) -> list of images; old is the
display before the run, new the area's new picture (the old picture of the
area is old's rectangle at (x, y)).
"""
import os
import sys

from PIL import Image


def _step(speed, extent, d1=60):
    """The step size: the driver's rule with divisors d1, d1 / 2, 2 d1, then 1..30."""
    import fx_model  # it imports this module in turn
    return min(max(fx_model.speed(speed, extent, d1, d1 // 2, d1 * 2), 1), 30)

SLIDES = range(101, 105)
CARDS = (111, 112)


def _paste(shown, picture, box, at, area):
    """box (x0, y0, x1, y1) of picture to at within area (x, y, w, h), clipped."""
    ax, ay, w, h = area
    x0, y0, x1, y1 = box
    dx, dy = at
    # A box starting outside the picture keeps its part inside it.
    if x0 < 0:
        dx, x0 = dx - x0, 0
    if y0 < 0:
        dy, y0 = dy - y0, 0
    x1, y1 = min(x1, picture.width), min(y1, picture.height)
    # Clip the destination to the area, moving the source alike.
    cx0, cy0 = max(dx, 0), max(dy, 0)
    cx1, cy1 = min(dx + x1 - x0, w), min(dy + y1 - y0, h)
    if cx1 <= cx0 or cy1 <= cy0:
        return
    piece = picture.crop((x0 + cx0 - dx, y0 + cy0 - dy, x0 + cx1 - dx, y0 + cy1 - dy))
    shown.paste(piece, (ax + cx0, ay + cy0))


def _fill(shown, rect, colour, area):
    ax, ay, w, h = area
    x, y, rw, rh = rect
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + rw, w), min(y + rh, h)
    if x1 > x0 and y1 > y0:
        shown.paste(((colour >> 16) & 255, (colour >> 8) & 255, colour & 255), (ax + x0, ay + y0, ax + x1, ay + y1))


def slide_frames(old, new, x, y, speed, parameter, t):
    w, h = new.size
    area = (x, y, w, h)
    before = old.crop((x, y, x + w, y + h))
    across = t in (101, 102)
    e = w if across else h
    s = _step(speed, e)
    colour = 0 if parameter == -1 else parameter
    shown = old.copy()
    frames, o, prev = [], s, (0, 0)
    while True:
        if o >= 2 * e:
            _paste(shown, new, (0, 0, w, h), (0, 0), area)
            frames.append(shown.copy())
            return frames
        if o <= e:
            pos = {101: (o, 0), 102: (-o, 0), 103: (0, o), 104: (0, -o)}[t]
            strip = {101: (prev[0], prev[1], s, h), 102: (w - o, 0, s, h),
                     103: (prev[0], prev[1], w, s), 104: (0, h - o, w, s)}[t]
            _fill(shown, strip, colour, area)
            if e - o > 0:
                _paste(shown, before, (0, 0, w, h), pos, area)
        else:
            pos = {101: (2 * w - o, 0), 102: (o - 2 * w, 0), 103: (0, 2 * h - o), 104: (0, o - 2 * h)}[t]
            _paste(shown, new, (0, 0, w, h), pos, area)
        prev = pos
        o += s
        frames.append(shown.copy())


def card_frames(old, new, x, y, speed, parameter, t):
    w, h = new.size
    area = (x, y, w, h)
    before = old.crop((x, y, x + w, y + h))
    s = _step(speed, max(w, h))
    shown = old.copy()
    frames, p = [], s
    while True:
        last = p >= h
        p = min(p, h)
        first = p < h // 2
        g = p if first else h - p
        if t == 111:
            copies = [(new, g, g, 0), (before, 0, h - g, g)] if first else [(new, g, p, 0), (before, 2 * p - h, h - p, p)]
        else:
            copies = [(before, g, h - g, 0), (new, h - 2 * g, g, h - g)] if first else [(before, g, g, 0), (new, 0, h - g, g)]
        for picture, top, rows, to in copies:
            if rows > 0:
                _paste(shown, picture, (0, top, w, top + rows), (0, to), area)
        frames.append(shown.copy())
        if last:
            return frames
        p += s




# The effects that copy rectangles of the new picture to the same offset:
# each step a list of (x, y, w, h), the last step the whole picture.

def split_rects(w, h, s, t):
    e = h if t == 109 else w
    q, half, odd = e // 4, e // 2, e % 2
    a, b = q + s, q - s
    while True:
        a, b = a - s, b + s
        last = a <= 0
        a = max(a, 0)
        starts = (a, b, a + half + odd, b + half + odd)
        rects = [(0, f, w, s) if t == 109 else (f, 0, s, h) for f in starts]
        b = min(b, half)
        yield rects + ([(0, 0, w, h)] if last else [])
        if last:
            return


def swiss_rects(w, h, s, t):
    big, small = max(w, h), min(w, h)
    g, pw, ph = 0, 0, 0
    while True:
        g += s
        thin = max(int(small / big * g + 1), 1)
        cw, ch = (thin, g) if w < h else (g, thin)
        if g >= big // 2:
            yield [(0, 0, w, h)]
            return
        dw, dh = cw - pw, ch - ph
        yield [(pw, 0, dw, ch), (0, ph, cw, dh), (0, h - ch, cw, dh), (pw, h - ph, dw, ph),
               (w - cw, h - ch, cw, dh), (w - cw, h - ph, dw, ph), (w - cw, 0, dw, ch), (w - cw, ph, cw, dh)]
        pw, ph = cw, ch


def quadrect_rects(w, h, s, t):
    big, small = max(w, h), min(w, h)
    qw, qh = w // 2, h // 2
    progress = base = second = shift = pw = ph = 0
    while True:
        progress += s
        n = progress - base
        thin = max(int(small / big * n + 1), 1)
        rw, rh = (thin, n) if w < h else (n, thin)
        if rw >= qw:
            rw, rh = qw, qh
        sw, c = (rw - pw) // 2 + 1, (rh - ph) // 2 + 1
        u, v = (qh - rh) // 2, (qw - rw) // 2 + (qw if shift else 0)
        rects = []
        for _ in range(2):
            rects += [(v, u, sw, rh), (v + rw - sw, u, sw, rh), (v + sw, u, pw, c), (v + sw, u + rh - c, pw, c)]
            u += qh + h % 2
            v += -(qw + w % 2) if shift else qw + w % 2
        if progress >= big:
            yield rects + [(0, 0, w, h)]
            return
        if progress >= big // 2 and not second:
            base, second, shift, pw, ph = progress, 1, 1, 0, 0
        else:
            pw, ph = rw, rh
        yield rects


def upndown_rects(w, h, s, t):
    l, position, stored = w // 8 + 1, 0, 0
    down, up = (0, 3, 4, 7), (1, 2, 5, 6)
    while True:
        p, g = (0, position) if position < h else (position // h, position % h)
        if p >= 4:
            yield [(0, 0, w, h)]
            return
        m, o = down[p], up[p]
        rects = []
        if p != stored:
            stored = p
            rects += [(l * m, 0, l, s + 2), (l * o, h - s - 1, l, s + 2)]
        rects += [(l * m, g, l, s + 2), (l * o, max(h - s - g - 1, 0), l, s + 2)]
        position += s
        yield rects


def spiral_rects(w, h, s, t):
    c, r = w // 7 + 1, h // 6 + 1
    # (column, fixed, direction, start, end) of the twelve segments.
    segments = [
        (1, w - c, 1, 0, h - 1), (0, h - r, -1, w - c - s, 0), (1, 0, -1, h - r - s, 0), (0, 0, 1, c, w - c),
        (1, w - 2 * c, 1, r, h - r), (0, h - 2 * r, -1, w - 2 * c - s, c), (1, c, -1, h - 2 * r - s, r),
        (0, r, 1, 2 * c, w - 2 * c), (1, w - 3 * c, 1, 2 * r, h - 2 * r), (0, 3 * r, -1, w - 3 * c - s, 2 * c),
        (1, 2 * c, -1, 3 * r - s, 2 * r), (0, 2 * r, 1, 3 * c, w - 3 * c)]
    for column, fixed, direction, start, end in segments:
        m = start
        while True:
            yield [(fixed, m, c, s) if column else (m, fixed, s, r)]
            if m == end:
                break
            m = min(m + s, end) if direction > 0 else max(m - s, end)


def spiral_step(speed):
    return min(max({-3: 5, -2: 15, -1: 10}.get(speed, speed), 1), 30)


RECTS = {105: (spiral_rects, 0), 106: (swiss_rects, 120), 107: (quadrect_rects, 120), 108: (split_rects, 120), 109: (split_rects, 120),
         110: (upndown_rects, 60)}


def rect_frames(old, new, x, y, speed, parameter, t):
    w, h = new.size
    area = (x, y, w, h)
    rects, d1 = RECTS[t]
    s = spiral_step(speed) if t == 105 else _step(speed, max(w, h), d1)
    shown, frames = old.copy(), []
    for step in rects(w, h, s, t):
        for rx, ry, rw, rh in step:
            if rw > 0 and rh > 0:
                _paste(shown, new, (rx, ry, rx + rw, ry + rh), (rx, ry), area)
        frames.append(shown.copy())
    return frames


def _scaled(picture, rows, start, count, size):
    """A band of picture (rows or columns [start, start + count)) scaled to
    size across the fold, by the bitmap kernels' nearest mapping."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pixel", "reference"))
    import geometry_reference as g
    w, h = picture.size
    px = picture.load()
    if rows:
        out = Image.new("RGB", (w, size))
        cols, rs = g.nearest_columns(w, w), g.nearest_rows(count, size)
        o = out.load()
        for i in range(size):
            for j in range(w):
                o[j, i] = px[cols[j], start + rs[i]]
    else:
        out = Image.new("RGB", (size, h))
        cols, rs = g.nearest_columns(count, size), g.nearest_rows(h, h)
        o = out.load()
        for i in range(h):
            for j in range(size):
                o[j, i] = px[start + cols[j], rs[i]]
    return out


def turndown_frames(old, new, x, y, speed, parameter, t):
    import fx_model  # it imports this module in turn
    w, h = new.size
    area = (x, y, w, h)
    before = old.crop((x, y, x + w, y + h))
    rows = t in (128, 129)
    e = h if rows else w
    half, odd = e // 2, e % 2
    s = fx_model.speed(speed, e, 60, 30, 120)
    shown, result, p = old.copy(), [], s

    def piece(picture, start, count, size, to):
        if to < 0:
            size, to = size + to, 0
        size = min(size, e - to)
        if size <= 0 or count <= 0:
            return
        band = _scaled(picture, rows, start, count, size)
        _paste(shown, band, (0, 0) + band.size, (0, to) if rows else (to, 0), area)

    outer_first = t in (128, 130)
    while True:
        last = p >= e
        p = min(p, e)
        if p <= half:
            n = half if p + s > half else p
            if outer_first:
                piece(new, 0, half, n, 0)
                piece(before, 0, half, half - n, n)
            else:
                piece(new, half, half, n, e - n)
                piece(before, half, half, half - n, half)
        elif outer_first:
            piece(new, half, e - half, p - half, half)
        else:
            piece(new, 0, half + odd, p - half, e - p + odd)
        if last:
            _paste(shown, new, (0, 0, w, h), (0, 0), area)
        result.append(shown.copy())
        if last:
            return result
        p += s


TURNDOWNS = range(128, 132)


def frames(old, new, x, y, speed, parameter, t, seed=0):
    if t in TURNDOWNS:
        return turndown_frames(old, new, x, y, speed, parameter, t)
    if t in RECTS:
        return rect_frames(old, new, x, y, speed, parameter, t)
    return (slide_frames if t in SLIDES else card_frames)(old, new, x, y, speed, parameter, t)


MODELS = {t: frames for t in list(SLIDES) + list(CARDS) + list(RECTS) + list(TURNDOWNS)}

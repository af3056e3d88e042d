"""Slides and cards on PIL images: the frames a transition shows, each the
whole display with the changing area at (x, y).

frames(old, new, x, y, speed, parameter, t) -> list of images; old is the
display before the run, new the area's new picture (the old picture of the
area is old's rectangle at (x, y)).
"""


def _step(speed, extent):
    """The step size of slides and cards: the driver's rule, then 1..30."""
    import fx_model  # it imports this module in turn
    return min(max(fx_model.speed(speed, extent, 60, 30, 120), 1), 30)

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


def frames(old, new, x, y, speed, parameter, t, seed=0):
    return (slide_frames if t in SLIDES else card_frames)(old, new, x, y, speed, parameter, t)


MODELS = {t: frames for t in list(SLIDES) + list(CARDS)}

#!/usr/bin/python3
"""A model of the shape geometry pass and of the renderer's compositing,
written from their description: the sine and cosine tables, the curve,
rounded-box and polygon outlines, the turn about an anchor, the polygon
border offset and the sizes and offsets of shape, border and shadow, with
the renderer's growth for its pen; then which coverages a shape is drawn
through, how the pen, the coverage paint and the alpha copies lay shadow,
border and shape into the shape's picture, the plain boxes' fills, and the
blit of the picture into a brush.

  shape_model.py FILE              the geometry of one shape per line:
      name kind w h rx ry start end clockwise ca cb cc cd m0 m1 m2 m3 ax ay
      fill form border_size border_color shadow_size shadow_dir shadow_color
      line_width x y line_based nverts x0 y0 x1 y1 ...
    prints for each the record's geometry fields and both outlines, or the
    error code. Numbers are decimal; reals are given with 17 digits.
  shape_model.py --draws FILE      render cases, each a block
      render NAME / a shape line / colour C / target W H BACKGROUND / end
    prints for each case the coverage images it is drawn through:
      draw KEY W H fill|outline ANTIALIAS THICKNESS N x,y ...
  shape_model.py --render FILE     the same blocks, each with its coverages
    drawn by the caller (cover KEY W H, then H rows of W bytes in hex)
    before its end; prints the brush after the shape was drawn into it:
      pixels W H, then H rows of W colours 0xRRGGBB in hex.
"""
import math
import sys

BOX, CIRCLE, ELLIPSE, LINE, POLYGON, ARC = 14, 15, 16, 17, 27, 31
FILLNONE = 0
ANTIALIAS, SHADOW, EDGE = 16, 32, 64
ERR_WRONGUSAGE, ERR_BITMAP = 1055, 1522
I32_MIN, I32_MAX = -2**31, 2**31 - 1
ARGB_MAX_BYTES = 0x7FFFFFFF


class OutOfRange(Exception):
    pass


def snapped(v):
    for exact in (0.0, 0.5, -0.5, 1.0, -1.0):
        if abs(v - exact) < 1e-12:
            return exact
    return v


# entry i: sine and cosine of (360 - i) degrees
SIN = [snapped(math.sin((360 - i) * (math.pi / 180))) for i in range(361)]
COS = [snapped(math.cos((360 - i) * (math.pi / 180))) for i in range(361)]


def index(a):
    return 360 if a == 360 else ((a % 360) + 360) % 360


def check32(v):
    if not (I32_MIN <= v <= I32_MAX):
        raise OutOfRange()
    return v


def rnd(v):
    """Half away from zero, to a 32-bit integer."""
    if not math.isfinite(v):
        raise OutOfRange()
    t = math.trunc(v)
    if abs(v - t) >= 0.5:
        t += 1 if v > 0 else -1
    return check32(t)


def trunc(v):
    if not math.isfinite(v):
        raise OutOfRange()
    return check32(math.trunc(v))


def fixed_pixel(v):
    """A 16.16 value rounded to a whole 16.16 number, then shifted down."""
    if not math.isfinite(v):
        raise OutOfRange()
    t = math.trunc(v)
    if abs(v - t) >= 0.5:
        t += 1 if v > 0 else -1
    return check32(t >> 16)


def identity(m):
    return m == [1.0, 0.0, 0.0, 1.0]


def turn(m, dx, dy):
    """trunc(M (dx, dy)): x = dx m0 + dy m2, y = dx m1 + dy m3."""
    dx, dy = float(dx), float(dy)
    return trunc(dx * m[0] + dy * m[2]), trunc(dx * m[1] + dy * m[3])


def about(m, c, p, h):
    """(P + M (c - P)) - (H + M (c - H))"""
    a = turn(m, c[0] - p[0], c[1] - p[1])
    b = turn(m, c[0] - h[0], c[1] - h[1])
    return (p[0] + a[0]) - (h[0] + b[0]), (p[1] + a[1]) - (h[1] + b[1])


def step_for(r):
    return 90 if r < 3 else 30 if r < 10 else 18 if r < 15 else 5


def ellipse_points(cx, cy, rx, ry, m, ax, ay, start, end, step, pie, bounds, pivot=None):
    if start > end:
        start, end = end, start
    while start < 0:
        start += 360
        end += 360
    while end > 360:
        start -= 360
        end -= 360
    if end - start > 360:
        start, end = 0, 360

    def at(a):
        i = index(a)
        return (fixed_pixel(cx + rx * COS[i] * m[0] + ry * SIN[i] * m[2]),
                fixed_pixel(cy + rx * COS[i] * m[1] + ry * SIN[i] * m[3]))

    out = []
    if bounds:
        ring = [at(a) for a in range(0, 361, step)]
        out.append((min(p[0] for p in ring), min(p[1] for p in ring)))
        out.append((max(p[0] for p in ring), max(p[1] for p in ring)))
    curve = []
    a = start
    while a < end + step:
        p = at(min(a, end))
        if not curve or p != curve[-1]:
            curve.append(p)
        a += step
    out += curve
    centre = (fixed_pixel(cx), fixed_pixel(cy))
    if pie and end - start < 360:
        out.append(centre)
    while len(out) < 2:
        out.append(out[-1])
    if not identity(m):
        rxi, ryi = fixed_pixel(rx), fixed_pixel(ry)
        home = (trunc((2.0 * rxi + 1) * 0.5), trunc((2.0 * ryi + 1) * 0.5))
        if pivot is not None:
            p, home = pivot, centre
        else:
            p = (trunc((2.0 * rxi + 1) * ax), trunc((2.0 * ryi + 1) * ay))
        mx, my = about(m, centre, p, home)
        out = [(check32(x + mx), check32(y + my)) for x, y in out]
    return out


def ellipse_points_int(cx, cy, rx, ry, start, end, m, ax, ay, pie, bounds, pivot=None):
    return ellipse_points(cx * 65536.0, cy * 65536.0, rx * 65536.0, ry * 65536.0, m, ax, ay, start, end,
                          step_for(max(rx, ry)), pie, bounds, pivot)


def rounded_box_points(w, h, corners, m, ax, ay, pivot=None):
    l = min(w, h) // 2
    turned = not identity(m)
    bc = (trunc(w * 0.5), trunc(h * 0.5))
    spans = [(90, 180), (180, 270), (270, 360), (0, 90)]
    out = []
    for k in range(4):
        percent = min(max(corners[k], 1), 100)
        r = trunc(percent / 100 * l)
        c = [(r, r), (r, h - 1 - r), (w - 1 - r, h - 1 - r), (w - 1 - r, r)][k]
        if turned:
            d = turn(m, c[0] - bc[0], c[1] - bc[1])
            c = (bc[0] + d[0], bc[1] + d[1])
        if r == 0:
            out.append(c)
        else:
            out += ellipse_points(c[0] * 65536.0, c[1] * 65536.0, r * 65536.0, r * 65536.0, m, 0.5, 0.5,
                                  spans[k][0], spans[k][1], step_for(r), 0, 0)
    if out[-1] != out[0]:
        out.append(out[0])
    if turned:
        p = pivot if pivot is not None else (trunc(w * ax), trunc(h * ay))
        mx, my = about(m, bc, p, bc)
        out = [(check32(x + mx), check32(y + my)) for x, y in out]
    return out


def outline(s, w, h, pivot=None):
    m, ax, ay = s['m'], s['ax'], s['ay']
    kind = s['kind']
    if kind == BOX:
        if any(s['corners']):
            return rounded_box_points(w, h, s['corners'], m, ax, ay, pivot)
        return [(0, 0), (w - 1, 0), (w - 1, h - 1), (0, h - 1), (0, 0)]
    if kind in (CIRCLE, ELLIPSE):
        pts = ellipse_points_int(w // 2, h // 2, w // 2, h // 2, 0, 360, m, ax, ay, 1, 0, pivot)
        if pts[-1] != pts[0]:
            pts.append(pts[0])
        return pts
    if kind == POLYGON:
        return [(rnd(x), rnd(y)) for x, y in s['vertices']]
    if kind == ARC:
        a, e = s['start'], s['end']
        if s['clockwise']:
            if e < a:
                e += 360 * (((a - e - 1) // 360) + 1)
        elif a < e:
            a += 360 * (((e - a - 1) // 360) + 1)
        pts = ellipse_points_int(w // 2, h // 2, w // 2, h // 2, -a, -e, m, ax, ay, 1, 1, pivot)
        if pts[-1] != pts[2]:
            pts.append(pts[2])
        return pts
    return []


def transform_points(m, pts, a):
    out = []
    for x, y in pts:
        dx, dy = turn(m, x - a[0], y - a[1])
        out.append((check32(a[0] + dx), check32(a[1] + dy)))
    return out


def bounds(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return [min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1]


def orientation(pts):
    n = len(pts)
    total = 0.0
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        total += a[0] * b[1] - a[1] * b[0]
    return 1 if total > 0 else -1


def drop_axis_runs(pts):
    n = len(pts)
    if n < 3:
        return list(pts)
    last = pts[-1]
    start = n - 1
    if pts[n - 2][0] == last[0]:
        while start > 0 and pts[start - 1][0] == last[0]:
            start -= 1
    elif pts[n - 2][1] == last[1]:
        while start > 0 and pts[start - 1][1] == last[1]:
            start -= 1
    out = []
    for k in range(n):
        i = (start + k) % n
        prev, cur, nxt = pts[i - 1], pts[i], pts[(i + 1) % n]
        run_x = prev[0] == cur[0] == nxt[0]
        run_y = prev[1] == cur[1] == nxt[1]
        if not (run_x or run_y):
            out.append(cur)
    return out


def polygon_offset(pts, d):
    if not pts:
        return []
    rx = [float(rnd(p[0])) for p in pts]
    ry = [float(rnd(p[1])) for p in pts]
    lo_x, hi_x, lo_y, hi_y = min(rx), max(rx), min(ry), max(ry)
    rect = [(lo_x - d, lo_y - d), (hi_x + d, lo_y - d), (hi_x + d, hi_y + d), (lo_x - d, hi_y + d)]
    o = orientation(pts)
    pts = list(pts)
    while len(pts) > 1 and pts[-1] == pts[0]:
        pts.pop()
    kept = []
    for p in pts:
        if not kept or p != kept[-1]:
            kept.append(p)
    pts = drop_axis_runs(kept)
    n = len(pts)
    if n < 3:
        return rect
    spread2 = 0.0
    for i in range(n):
        for j in range(i + 1, n):
            dx, dy = pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]
            spread2 = max(spread2, dx * dx + dy * dy)
    spread = math.sqrt(spread2)
    moves = []
    for i in range(n):
        prev, cur, nxt = pts[i - 1], pts[i], pts[(i + 1) % n]
        ux, uy = cur[0] - prev[0], cur[1] - prev[1]
        lu = math.sqrt(ux * ux + uy * uy)
        ux, uy = ux / lu, uy / lu
        wx, wy = cur[0] - nxt[0], cur[1] - nxt[1]
        lw = math.sqrt(wx * wx + wy * wy)
        wx, wy = wx / lw, wy / lw
        t = wy * ux - wx * uy
        if abs(t) < 0.001:
            return rect
        uw = ux * wx + uy * wy
        if o < 0:
            sign = 1 if t > 0 else -1
        else:
            sign = 1 if t < 0 else -1
        s = math.sqrt(1 - uw * uw) * d / spread
        if s == 0:
            s = 0.0001
        k = d * d / spread * sign / s
        mx, my = k * (ux + wx), k * (uy + wy)
        length, cap = math.sqrt(mx * mx + my * my), 4 * d
        if length > cap:
            f = cap / length
            mx, my = mx * f, my * f
        moves.append((mx, my))
    return [(pts[i][0] + moves[i][0], pts[i][1] + moves[i][1]) for i in range(n)]


def shadow_margins(size, direction):
    sides = ['T', 'TR', 'R', 'RB', 'B', 'LB', 'L', 'LT'][direction]
    return tuple(size if side in sides else 0 for side in 'LTRB')


def geometry(s):
    kind, w, h = s['kind'], s['w'], s['h']
    if w < 1 or h < 1:
        return ERR_WRONGUSAGE
    filled = s['fill'] != FILLNONE
    g = {}
    g['fill_type'] = s['fill']
    g['has_border'] = int(filled and bool(s['form'] & EDGE))
    g['border_size'] = min(max(s['border_size'], 1), 64) if g['has_border'] else 0
    g['border_transp'] = s['border_color'] >> 24 if g['has_border'] else 0
    g['border_rgb'] = s['border_color'] & 0xFFFFFF if g['has_border'] else 0
    g['has_shadow'] = int(filled and bool(s['form'] & SHADOW))
    g['shadow_size'] = min(max(s['shadow_size'], 1), 64) if g['has_shadow'] else 0
    g['shadow_transp'] = s['shadow_color'] >> 24 if g['has_shadow'] else 0
    g['shadow_rgb'] = s['shadow_color'] & 0xFFFFFF if g['has_shadow'] else 0
    g['shadow_dir'] = s['shadow_dir'] if g['has_shadow'] and 0 <= s['shadow_dir'] <= 7 else 3
    g['antialias'] = int(bool(s['form'] & ANTIALIAS))
    m = s['m']
    turned = not identity(m)
    # Shape and border turn about the shape's own anchor point.
    a = (trunc(w * s['ax']), trunc(h * s['ay']))
    plain_box = kind == BOX and not any(s['corners'])
    turned_later = kind == POLYGON or plain_box

    # the shape outline, in the shape's frame
    shape_pts = outline(s, w, h, a)
    unturned = list(shape_pts)
    shape_box = [0, 0, w, h]
    if turned and shape_pts:
        if turned_later:
            shape_pts = transform_points(m, shape_pts, a)
        shape_box = bounds(shape_pts)
    outline_box = list(shape_box)

    # the border outline
    border_pts = []
    border_box = list(shape_box)
    if g['has_border']:
        b = g['border_size']
        if kind == POLYGON:
            border_pts = [(rnd(x), rnd(y)) for x, y in polygon_offset(unturned, float(b))]
        else:
            check32(w + 2 * b)
            check32(h + 2 * b)
            border_box = [-b, -b, w + 2 * b, h + 2 * b]
            if kind in (BOX, CIRCLE, ELLIPSE, ARC):
                # made at the grown size, b up and left of the shape's frame
                grown = outline(s, w + 2 * b, h + 2 * b, (a[0] + b, a[1] + b))
                border_pts = [(check32(x - b), check32(y - b)) for x, y in grown]
        if border_pts:
            if turned and turned_later:
                border_pts = transform_points(m, border_pts, a)
            if turned or kind == POLYGON:
                border_box = bounds(border_pts)

    u_x = min(shape_box[0], border_box[0])
    u_y = min(shape_box[1], border_box[1])
    u_w = max(shape_box[0] + shape_box[2], border_box[0] + border_box[2]) - u_x
    u_h = max(shape_box[1] + shape_box[3], border_box[1] + border_box[3]) - u_y
    left, top, right, bottom = shadow_margins(g['shadow_size'], g['shadow_dir'])
    total_w, total_h = u_w + left + right, u_h + top + bottom
    check32(total_w)
    check32(total_h)
    if total_w * total_h * 4 > ARGB_MAX_BYTES:
        raise OutOfRange()
    g['draw_x'] = g['border_x'] = check32(s['x'] + u_x - left)
    g['draw_y'] = g['border_y'] = check32(s['y'] + u_y - top)
    g['shape_off_x'] = left + shape_box[0] - u_x
    g['shape_off_y'] = top + shape_box[1] - u_y
    g['outline_min_x'] = shape_box[0] if g['has_border'] else 0
    g['outline_min_y'] = shape_box[1] if g['has_border'] else 0
    g['shape_w'], g['shape_h'] = shape_box[2], shape_box[3]
    g['border_w'] = u_w if g['has_border'] else 0
    g['border_h'] = u_h if g['has_border'] else 0
    g['total_w'], g['total_h'] = total_w, total_h
    g['outline_w'], g['outline_h'] = outline_box[2], outline_box[3]
    shape_pts = [(check32(x - shape_box[0]), check32(y - shape_box[1])) for x, y in shape_pts]
    border_pts = [(check32(x - u_x), check32(y - u_y)) for x, y in border_pts]

    # the renderer's pen
    lw = s['line_width']
    outline_only = s['fill'] == FILLNONE
    if s['line_based']:
        if g['antialias']:
            g['total_w'] += 5
            g['total_h'] += 5
            g['draw_x'] -= 2
            g['draw_y'] -= 2
        if outline_only and lw >= 2:
            for key in ('total_w', 'total_h', 'shape_w', 'shape_h'):
                g[key] += lw
            if g['has_border']:
                g['border_w'] += lw
                g['border_h'] += lw
            shape_pts = [(check32(x + lw // 2), check32(y + lw // 2)) for x, y in shape_pts]
            border_pts = [(check32(x + lw // 2), check32(y + lw // 2)) for x, y in border_pts]
    if outline_only and lw > 1:
        g['draw_x'] -= lw // 2
        g['draw_y'] -= lw // 2
    for key in ('total_w', 'total_h', 'shape_w', 'shape_h', 'border_w', 'border_h', 'draw_x', 'draw_y'):
        check32(g[key])
    if g['total_w'] * g['total_h'] * 4 > ARGB_MAX_BYTES:
        raise OutOfRange()
    return g, shape_pts, border_pts


FIELDS = ('fill_type has_border border_size border_transp border_rgb has_shadow shadow_size shadow_dir '
          'shadow_transp shadow_rgb antialias border_x border_y draw_x draw_y shape_off_x shape_off_y '
          'outline_min_x outline_min_y shape_w shape_h border_w border_h total_w total_h outline_w outline_h').split()


def parse(line):
    t = line.split()
    ints = lambda a, b: [int(v) for v in t[a:b]]
    s = {'name': t[0]}
    s['kind'], s['w'], s['h'], s['rx'], s['ry'], s['start'], s['end'], s['clockwise'] = ints(1, 9)
    s['corners'] = ints(9, 13)
    s['m'] = [float(v) for v in t[13:17]]
    s['ax'], s['ay'] = float(t[17]), float(t[18])
    (s['fill'], s['form'], s['border_size'], s['border_color'], s['shadow_size'], s['shadow_dir'],
     s['shadow_color'], s['line_width'], s['x'], s['y'], s['line_based'], nverts) = ints(19, 31)
    v = [float(x) for x in t[31:31 + 2 * nverts]]
    s['vertices'] = [(v[2 * i], v[2 * i + 1]) for i in range(nverts)]
    return s


def points_text(pts):
    return ' '.join('%d,%d' % p for p in pts)


def geometry_main(source):
    for line in source:
        if not line.strip():
            continue
        s = parse(line)
        print('case', s['name'])
        try:
            r = geometry(s)
        except OutOfRange:
            r = ERR_BITMAP
        if isinstance(r, int):
            print('error', r)
            continue
        g, shape_pts, border_pts = r
        print(' '.join('%s=%d' % (k, g[k]) for k in FIELDS))
        print('outline', len(shape_pts), points_text(shape_pts))
        print('border', len(border_pts), points_text(border_pts))


# ---- The renderer ------------------------------------------------------------------------------

def mix(a, b, w):
    """channel_mix: (a (256 - w) + b w) >> 8, channel by channel."""
    out = 0
    for shift in (16, 8, 0):
        x, y = (a >> shift) & 255, (b >> shift) & 255
        out |= ((x * (256 - w) + y * w) >> 8) << shift
    return out


class Picture:
    """A colour bitmap with an alpha plane or a mask, all clear."""

    def __init__(self, w, h, with_alpha):
        self.w, self.h = w, h
        self.col = [[0] * w for _ in range(h)]
        self.alpha = [[0] * w for _ in range(h)] if with_alpha else None
        self.mask = None if with_alpha else [[0] * w for _ in range(h)]

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h


def cells(cov, x0, y0, pic):
    """The non-zero coverage bytes with their places on the picture."""
    for j, row in enumerate(cov):
        for i, c in enumerate(row):
            if c and pic.inside(x0 + i, y0 + j):
                yield x0 + i, y0 + j, c


def pen_plot(pic, cov, x0, y0, colour, base, solid):
    """The pen over a coverage: solid at its level, else at the coverage
    scaled by it; with an alpha plane the colour is copied and the alpha
    is the level, else mixed in by it and the mask bit set."""
    for x, y, c in cells(cov, x0, y0, pic):
        level = base if solid else (c if base == 255 else c * base // 255)
        if level == 255 or pic.alpha is not None:
            pic.col[y][x] = colour
        else:
            pic.col[y][x] = mix(pic.col[y][x], colour, level)
        if pic.alpha is not None:
            pic.alpha[y][x] = level
        else:
            pic.mask[y][x] = 1


def lay(pic, cov, x0, y0, colour, t):
    """The first piece: the colour where the coverage is set, its alpha copied (scaled)."""
    for x, y, c in cells(cov, x0, y0, pic):
        pic.col[y][x] = colour
        pic.alpha[y][x] = (255 - t) * c // 255 if t else c


def over(pic, cov, x0, y0, colour, t):
    """Blended over what is there, the alpha combined at the level."""
    level = 255 - t
    for x, y, c in cells(cov, x0, y0, pic):
        ch = pic.alpha[y][x]
        if ch == 0:
            pic.col[y][x] = colour
            pic.alpha[y][x] = level * c // 255
        else:
            pic.col[y][x] = mix(pic.col[y][x], colour, c)
            pic.alpha[y][x] = level * ((ch * (256 - c) + c * c) >> 8) // 255


def clear_out(pic, cov, x0, y0):
    for x, y, c in cells(cov, x0, y0, pic):
        pic.alpha[y][x] = 255 - c


def compose(pic, g, shape_cov, border_cov, sx, sy, colour, t, st, bt):
    left, top, right, bottom = shadow_margins(g['shadow_size'], g['shadow_dir'])
    if g['has_shadow']:
        lay(pic, border_cov if g['has_border'] else shape_cov, right, bottom, g['shadow_rgb'], st)
    if g['has_border']:
        if g['has_shadow']:
            over(pic, border_cov, left, top, g['border_rgb'], bt)
        else:
            lay(pic, border_cov, left, top, g['border_rgb'], bt)
        if t or bt:
            clear_out(pic, shape_cov, sx, sy)
        if t == 255:
            return
    if not g['has_border']:
        sx, sy = left, top
    if g['has_shadow'] or g['has_border']:
        over(pic, shape_cov, sx, sy, colour, t)
    else:
        lay(pic, shape_cov, sx, sy, colour, t)


def line_based(s):
    """Without a vector engine every curve is drawn from its points; boxes
    are when rounded, turned, thick outlines or anti-aliased."""
    if s['kind'] != BOX:
        return 1
    if any(s['corners']) or not identity(s['m']):
        return 1
    if s['fill'] == FILLNONE and s['line_width'] > 1:
        return 1
    return int(bool(s['form'] & ANTIALIAS))


def scaled_style(s):
    """The renderer's copy of the style: shadow and outline width scaled by
    |m0| and rounded, then the style's limits."""
    k = abs(s['m'][0])
    s['shadow_size'] = min(max(rnd(k * s['shadow_size']), 1), 64)
    s['line_width'] = max(rnd(k * s['line_width']), 1)
    s['border_size'] = min(max(s['border_size'], 1), 64)
    if not 0 <= s['shadow_dir'] <= 7:
        s['shadow_dir'] = 3


class Case:
    def __init__(self, name):
        self.name = name
        self.shape = None
        self.colour = 0
        self.target = (0, 0, 0)
        self.covers = {}
        self.draws = []

    def draw(self, key, w, h, kind, aa, thickness, pts):
        self.draws.append('draw %s %d %d %s %d %d %d %s' % (key, w, h, kind, aa, thickness, len(pts), points_text(pts)))
        return self.covers.get(key, [[0] * w for _ in range(h)])


def point_path(case, s, g, pts, bpts):
    t, colour = case.colour >> 24, case.colour & 0xFFFFFF
    st = g['shadow_transp'] if g['has_shadow'] else 0
    bt = g['border_transp'] if g['has_border'] else 0
    aa, filled, lw = g['antialias'], s['fill'] != FILLNONE, s['line_width']
    pic = Picture(g['total_w'], g['total_h'], aa or t or st or bt)
    left, top, right, bottom = shadow_margins(g['shadow_size'], g['shadow_dir'])
    sx, sy = g['shape_off_x'], g['shape_off_y']
    if aa:
        grown = [(x + 2, y + 2) for x, y in pts]
        if not filled:
            cov = case.draw('shape', g['shape_w'] + 5, g['shape_h'] + 5, 'outline', 1, lw, grown)
            pen_plot(pic, cov, sx, sy, colour, 255 - t, False)
            return pic
        shape_cov = case.draw('shape', g['shape_w'] + 5, g['shape_h'] + 5, 'fill', 1, 0, grown)
        border_cov = None
        if g['has_border']:
            border_cov = case.draw('border', g['border_w'] + 5, g['border_h'] + 5, 'fill', 1, 0,
                                   [(x + 2, y + 2) for x, y in bpts])
        compose(pic, g, shape_cov, border_cov, sx, sy, colour, t, st, bt)
        return pic
    kind, thick = ('fill', 0) if filled else ('outline', lw)
    if g['has_shadow']:
        b = g['has_border']
        cov = case.draw('shadow', g['border_w'] if b else g['shape_w'], g['border_h'] if b else g['shape_h'], kind,
                        0, thick, bpts if b else pts)
        pen_plot(pic, cov, right, bottom, g['shadow_rgb'], 255 - st, True)
    if g['has_border']:
        cov = case.draw('border', g['border_w'], g['border_h'], kind, 0, thick, bpts)
        pen_plot(pic, cov, left, top, g['border_rgb'], 255 - bt, True)
    cov = case.draw('shape', g['shape_w'], g['shape_h'], kind, 0, thick, pts)
    pen_plot(pic, cov, sx, sy, colour, 255 - t, True)
    return pic


def edges(x, y, w, h, skip):
    """The frame's edges, each corner in one of them; skip: left, right, top, bottom."""
    if w == 1 or h == 1:
        return [(x, y, w, h)]
    sl, sr, stp, sb = skip
    out = []
    if not stp:
        out.append((x, y, w - (0 if sr else 1), 1))
    if not sr:
        out.append((x + w - 1, y, 1, h - (0 if sb else 1)))
    if not sb:
        out.append((x + (0 if sl else 1), y + h - 1, w - (0 if sl else 1), 1))
    if not sl:
        out.append((x, y + (0 if stp else 1), 1, h - (0 if stp else 1)))
    return out


def fill_rect(grid, w, h, rect, f):
    x0, y0, rw, rh = rect
    for y in range(max(y0, 0), min(y0 + rh, h)):
        for x in range(max(x0, 0), min(x0 + rw, w)):
            grid[y][x] = f(grid[y][x])


def box_path(case, s, g, brush):
    """A plain box: straight into the brush when nothing of it is
    transparent beside a shadow or border, else through a picture."""
    t, colour = case.colour >> 24, case.colour & 0xFFFFFF
    st = g['shadow_transp'] if g['has_shadow'] else 0
    bt = g['border_transp'] if g['has_border'] else 0
    b = g['border_size']
    left, top, right, bottom = shadow_margins(g['shadow_size'], g['shadow_dir'])
    bw, bh = s['w'] + 2 * b, s['h'] + 2 * b
    filled = s['fill'] != FILLNONE
    if (t or st or bt) and (g['has_shadow'] or g['has_border']):
        pic = Picture(g['total_w'], g['total_h'], bool(g['antialias'] or t or st or bt))

        def put(rect, c, tr):
            fill_rect(pic.col, pic.w, pic.h, rect, lambda _: c)
            if pic.alpha is not None:
                fill_rect(pic.alpha, pic.w, pic.h, rect, lambda _: 255 - tr)
            else:
                fill_rect(pic.mask, pic.w, pic.h, rect, lambda _: 1)
        if g['has_shadow']:
            put((right, bottom, bw, bh), g['shadow_rgb'], st)
        if g['has_border']:
            put((left, top, bw, bh), g['border_rgb'], bt)
        shape = (left + b, top + b, s['w'], s['h'])
        for r in ([shape] if filled else edges(*shape, (0, 0, 0, 0))):
            put(r, colour, t)
        return pic
    W, H = case.target[0], case.target[1]
    x = g['draw_x'] - trunc(s['w'] * s['ax'])
    y = g['draw_y'] - trunc(s['h'] * s['ay'])

    def clipped(r):
        x0, y0 = max(r[0], 0), max(r[1], 0)
        x1, y1 = min(r[0] + r[2], W), min(r[1] + r[3], H)
        cut = (x0 > r[0], x1 < r[0] + r[2], y0 > r[1], y1 < r[1] + r[3])
        return (x0, y0, x1 - x0, y1 - y0), cut

    def paint(rect, c, tr):
        if rect[2] <= 0 or rect[3] <= 0:
            return
        fill_rect(brush, W, H, rect, (lambda p: mix(p, c, 255 - tr)) if tr else (lambda _: c))
    if g['has_shadow']:
        paint(clipped((x + right, y + bottom, bw, bh))[0], g['shadow_rgb'], 0)
    if g['has_border']:
        paint(clipped((x + left, y + top, bw, bh))[0], g['border_rgb'], 0)
    rect, cut = clipped((x + left + b, y + top + b, s['w'], s['h']))
    if rect[2] > 0 and rect[3] > 0:
        for r in ([rect] if filled else edges(*rect, cut)):
            paint(r, colour, t)
    return None


def render(case):
    s = case.shape
    scaled_style(s)
    s['line_based'] = line_based(s)
    g, pts, bpts = geometry(s)
    if s['kind'] == ARC:
        pts, bpts = pts[2:], bpts[2:]
    W, H, background = case.target
    brush = [[background] * W for _ in range(H)]
    pic = point_path(case, s, g, pts, bpts) if s['line_based'] else box_path(case, s, g, brush)
    if pic is not None:
        x0 = g['draw_x'] - trunc(s['w'] * s['ax'])
        y0 = g['draw_y'] - trunc(s['h'] * s['ay'])
        for j in range(pic.h):
            for i in range(pic.w):
                x, y = x0 + i, y0 + j
                if not (0 <= x < W and 0 <= y < H):
                    continue
                if pic.alpha is not None:
                    a = pic.alpha[j][i]
                    if a == 255:
                        brush[y][x] = pic.col[j][i]
                    elif a:
                        brush[y][x] = mix(brush[y][x], pic.col[j][i], a)
                elif pic.mask[j][i]:
                    brush[y][x] = pic.col[j][i]
    return brush


def read_cases(source):
    cases, case = [], None
    lines = iter(source.read().splitlines())
    for line in lines:
        t = line.split()
        if not t:
            continue
        if t[0] == 'render':
            case = Case(t[1])
        elif t[0] == 'colour':
            case.colour = int(t[1])
        elif t[0] == 'target':
            case.target = (int(t[1]), int(t[2]), int(t[3]))
        elif t[0] == 'cover':
            w, h = int(t[2]), int(t[3])
            case.covers[t[1]] = [list(bytes.fromhex(next(lines))) for _ in range(h)]
        elif t[0] == 'end':
            cases.append(case)
        else:
            case.shape = parse(line)
    return cases


def main():
    args = sys.argv[1:]
    mode = args.pop(0) if args and args[0].startswith('--') else None
    source = open(args[0]) if args else sys.stdin
    if mode is None:
        geometry_main(source)
        return
    for case in read_cases(source):
        print('case', case.name)
        brush = render(case)
        if mode == '--draws':
            for d in case.draws:
                print(d)
        else:
            print('pixels', case.target[0], case.target[1])
            for row in brush:
                print(' '.join('%06X' % p for p in row))


if __name__ == '__main__':
    main()

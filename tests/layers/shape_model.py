#!/usr/bin/python3
"""A model of the shape geometry pass, written from its description: the
sine and cosine tables, the curve, rounded-box and polygon outlines, the
turn about an anchor, the polygon border offset and the sizes and offsets
of shape, border and shadow, with the renderer's growth for its pen.

Reads one shape per line from the file named as its argument (or standard
input):
  name kind w h rx ry start end clockwise ca cb cc cd m0 m1 m2 m3 ax ay
  fill form border_size border_color shadow_size shadow_dir shadow_color
  line_width x y line_based nverts x0 y0 x1 y1 ...
and prints for each the record's geometry fields and both outlines, or
the error code. Numbers are decimal; reals are given with 17 digits.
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


def main():
    source = open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin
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


if __name__ == '__main__':
    main()

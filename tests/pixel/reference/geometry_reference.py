#!/usr/bin/python3
"""Reference arithmetic of the geometry kernels (nearest and bilinear
scaling, the affine transform, YUV 4:2:0 conversion, distortion), written
from their rules alone: double sums in the rules' order, single-precision
steps rounded to float32. Pixel layouts come from pixel_reference.py.

Reads one case per line, "<op> <numbers...>", from the file named as its
argument, and writes one line of integers per case."""
import ctypes
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixel_reference import to8, from8  # noqa: E402


# The C library's own hypot and round (half away from zero): Python's
# math.hypot and round() compute differently.
LIBM = ctypes.CDLL('libm.so.6')
LIBM.hypot.restype = LIBM.round.restype = ctypes.c_double
LIBM.hypot.argtypes = [ctypes.c_double, ctypes.c_double]
LIBM.round.argtypes = [ctypes.c_double]


def hypot(x, y):
    return LIBM.hypot(x, y)


def cround(x):
    return LIBM.round(x)


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def bits_of(code):
    return 16 if code <= 7 else 32


class Reader:
    def __init__(self, fields):
        self.f = fields
        self.i = 0

    def int(self):
        v = int(self.f[self.i])
        self.i += 1
        return v

    def num(self):
        v = float(self.f[self.i])
        self.i += 1
        return v

    def ints(self, n):
        v = [int(x) for x in self.f[self.i:self.i + n]]
        self.i += n
        return v


# ---- scaling ---------------------------------------------------------------------
def nearest_columns(sw, dw):
    step = int(f32(65536.0 * f32(f32(float(sw)) / f32(float(dw)))))
    return [(j * step) >> 16 for j in range(dw)]


def nearest_rows(sh, dh):
    step = f32(f32(float(sh)) / f32(float(dh)))
    acc, rows = f32(0.0), []
    for _ in range(dh):
        rows.append(int(acc))
        acc = f32(acc + step)
    return rows


def positions(s, d):
    step = int(((s * 65536.0) - 65536.0) / d)
    return [((n * step) >> 16, (n * step) & 0xFFFF) for n in range(d + 1)]


def lerp(a, b, f):
    return a + ((f * (b - a)) >> 16)


def scale(r):
    code, sw, sh, dw, dh, smooth, has_mask, has_alpha = (r.int() for _ in range(8))
    px = r.ints(sw * sh)
    mask = r.ints(sw * sh) if has_mask else None
    alpha = r.ints(sw * sh) if has_alpha else None
    out, omask, oalpha = [], [], []
    if not smooth:
        cols, rows = nearest_columns(sw, dw), nearest_rows(sh, dh)
        for y in rows:
            for x in cols:
                out.append(px[y * sw + x])
                if mask:
                    omask.append(mask[y * sw + x])
                if alpha:
                    oalpha.append(alpha[y * sw + x])
        return out + omask + oalpha
    bits = bits_of(code)
    cols, rows = positions(sw, dw), positions(sh, dh)
    for i in range(dh):
        y, fy = rows[i]
        y1 = min(y + 1, sh - 1)
        for j in range(dw):
            x, fx = cols[j]
            x1 = min(x + 1, sw - 1)
            tl, tr = to8(bits, code, px[y * sw + x]), to8(bits, code, px[y * sw + x1])
            bl, br = to8(bits, code, px[y1 * sw + x]), to8(bits, code, px[y1 * sw + x1])
            c = [lerp(lerp(tl[k], tr[k], fx), lerp(bl[k], br[k], fx), fy) for k in range(3)]
            out.append(from8(bits, code, c))
            if mask:
                omask.append(mask[y * sw + x])
            if alpha:
                if mask:  # taken as the mask is
                    oalpha.append(alpha[y * sw + x])
                else:
                    a = alpha
                    oalpha.append(lerp(lerp(a[y * sw + x], a[y * sw + x1], fx),
                                       lerp(a[y1 * sw + x], a[y1 * sw + x1], fx), fy))
    return out + omask + oalpha


# ---- affine ------------------------------------------------------------------------
def clamp_index(v, last):
    if not v > 0:
        return 0
    if v >= last:
        return last
    return int(v)


def affine(r):
    code, W, H, dw, dh, smooth, has_mask, has_alpha = (r.int() for _ in range(8))
    m = [r.num() for _ in range(6)]
    px = r.ints(W * H)
    mask = r.ints(W * H) if has_mask else None
    alpha = r.ints(W * H) if has_alpha else None
    bits = bits_of(code)
    out = [0] * (dw * dh)
    omask = [0] * (dw * dh)
    oalpha = [0] * (dw * dh)
    xs, ys = [], []
    for (x, y) in ((0, 0), (W, 0), (W, H), (0, H)):
        xs.append(m[0] * x + m[2] * y + m[4])
        ys.append(m[1] * x + m[3] * y + m[5])
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    det = m[0] * m[3] - m[1] * m[2]
    i0, i1, i2, i3 = m[3] / det, -m[1] / det, -m[2] / det, m[0] / det
    i4 = -m[4] * i0 - m[5] * i2
    i5 = -m[4] * i1 - m[5] * i3
    top, bottom = max(top, 0.0), min(bottom, float(dh - 1))
    y_last = min(math.floor(bottom + 0.5), dh - 1)
    for Y in range(math.ceil(top - 0.5), y_last + 1):
        c = Y + 0.5
        hx, hy = c * i2 + i4, c * i3 + i5
        P, Q = left, right
        for s, h, lim in ((i0, hx, W), (i1, hy, H)):
            if s > 1e-10:
                P = max(P, math.ceil(1e-10 - h / s - 0.5))
                Q = min(Q, math.ceil((lim - h) / s - 1e-10 - 0.5))
            elif s < -1e-10:
                P = max(P, math.ceil((lim - h) / s + 1e-10 - 0.5))
                Q = min(Q, math.ceil(-h / s - 1e-10 - 0.5))
            elif h < 0 or h >= lim:
                P, Q = left, left - 1   # the whole row traces outside
                break
        P, Q = max(P, 0.0), min(Q, float(dw - 1))
        if P > Q:
            continue
        for X in range(math.ceil(P - 0.5), min(math.floor(Q + 0.5), dw - 1) + 1):
            sx = i0 * X + i2 * Y + i4
            sy = i1 * X + i3 * Y + i5
            nx, ny = clamp_index(math.trunc(sx), W - 1), clamp_index(math.trunc(sy), H - 1)
            d = Y * dw + X
            covered = True
            if smooth:
                tx, ty = math.trunc(sx), math.trunc(sy)
                at = [(clamp_index(tx + dx, W - 1), clamp_index(ty + dy, H - 1)) for dy in (0, 1) for dx in (0, 1)]
                a = [0, 0, 0, 0]
                if alpha:
                    a = [alpha[yy * W + xx] for xx, yy in at]
                elif mask:
                    vis = [mask[yy * W + xx] for xx, yy in at]
                    if not any(vis):
                        covered = False
                    else:
                        first = at[vis.index(1)]
                        at = [p if v else first for p, v in zip(at, vis)]
                if covered:
                    fx, fy = sx - math.floor(sx), sy - math.floor(sy)

                    def mix(cc):
                        return int(((cc[0] * (1 - fx) + cc[1] * fx) * (1 - fy)
                                    + (cc[2] * (1 - fx) + cc[3] * fx) * fy) + 0.5)
                    chans = [to8(bits, code, px[yy * W + xx]) for xx, yy in at]
                    out[d] = from8(bits, code, [mix([ch[k] for ch in chans]) for k in range(3)])
                    sampled = mix(a)
            else:
                out[d] = px[ny * W + nx]
            if mask:
                omask[d] = 1 if covered and mask[ny * W + nx] else 0
            elif not alpha:
                omask[d] = 1
            if alpha:
                oalpha[d] = sampled if smooth else alpha[ny * W + nx]
    res = out
    if mask or not alpha:
        res = res + omask
    if alpha:
        res = res + oalpha
    return res


# ---- YUV ---------------------------------------------------------------------------
def tdiv(a, b):
    q = abs(a) // b
    return q if a >= 0 else -q


def clamp255(v):
    return max(0, min(255, v))


def yuv_rgb(Y, U, V):
    r = clamp255(tdiv(2609823 * V + 1904000 * Y - 363703744, 1635200))
    g = clamp255(tdiv(3827562 * Y - 1287801 * U - 2672387 * V + 447306710, 3287200))
    b = clamp255(tdiv(952000 * Y + 1649289 * U - 225932192, 817600))
    return r, g, b


def pack(code, rgb):
    r, g, b = rgb
    if code == 8:
        return r << 16 | g << 8 | b
    if code == 9:
        return b << 16 | g << 8 | r
    return from8(bits_of(code), code, rgb)


def yuv(r, scaled):
    code, sw, sh = r.int(), r.int(), r.int()
    dw, dh = (r.int(), r.int()) if scaled else (sw, sh)
    cw, ch = (sw + 1) // 2, (sh + 1) // 2
    Y, U, V = r.ints(sw * sh), r.ints(cw * ch), r.ints(cw * ch)
    out = []
    if not scaled:
        for i in range(sh):
            for j in range(sw):
                out.append(pack(code, yuv_rgb(Y[i * sw + j], U[(i // 2) * cw + j // 2], V[(i // 2) * cw + j // 2])))
        return out
    step = int(f32(65536.0 * f32(f32(float(sw)) / f32(float(dw)))))
    rstep = f32(f32(float(sh)) / f32(float(dh)))
    acc = f32(0.0)
    for i in range(dh):
        sy = int(acc)
        acc = f32(acc + rstep)
        for j in range(dw):
            p = j * step
            x, cx = p >> 16, p >> 17
            out.append(pack(code, yuv_rgb(Y[sy * sw + x], U[(sy // 2) * cw + cx], V[(sy // 2) * cw + cx])))
    return out


# ---- distortion --------------------------------------------------------------------
EPS = 1e-6
TURN = 2 * math.pi


def gauss_jordan(a, b):
    n = len(b)
    used = [0] * n
    for _ in range(n):
        big, row, col = 0.0, -1, -1
        for j in range(n):
            if used[j]:
                continue
            for k in range(n):
                if used[k] or not abs(a[j][k]) > big:
                    continue
                big, row, col = abs(a[j][k]), j, k
        if row < 0:
            return False
        used[col] = 1
        if row != col:
            a[row], a[col] = a[col], a[row]
            b[row], b[col] = b[col], b[row]
        inv = 1 / a[col][col]
        a[col][col] = 1.0
        a[col] = [x * inv for x in a[col]]
        b[col] *= inv
        for r in range(n):
            if r == col:
                continue
            f = a[r][col]
            a[r][col] = 0.0
            a[r] = [a[r][l] - a[col][l] * f for l in range(n)]
            b[r] -= b[col] * f
    return True


def distort_coefficients(kind, g, w, h):
    """(coefficients, (x, y, width, height)) or None for bad numbers."""
    n = len(g)
    c = [0.0] * 10
    if kind == 4:
        if n != 16:
            return None
        a = [[0.0] * 8 for _ in range(8)]
        b = [0.0] * 8
        for k in range(4):
            u, v, x, y = g[4 * k:4 * k + 4]
            for row, rhs in (([x, y, 1.0, 0.0, 0.0, 0.0, -x * u, -y * u], u),
                             ([0.0, 0.0, 0.0, x, y, 1.0, -x * v, -y * v], v)):
                for i in range(8):
                    for j in range(8):
                        a[i][j] += row[i] * row[j]
                    b[i] += row[i] * rhs
        if not gauss_jordan(a, b):
            return None
        c[:8] = [cround(x) if abs(x - cround(x)) <= 1e-9 else x for x in b]
        c[8] = -1.0 if c[6] * g[2] + c[7] * g[3] + 1 < 0 else 1.0
        det = 1 / (c[0] * c[4] - c[1] * c[3])
        i = [det * (c[4] - c[5] * c[7]), det * (c[2] * c[7] - c[1]), det * (c[1] * c[5] - c[2] * c[4]),
             det * (c[5] * c[6] - c[3]), det * (c[0] - c[2] * c[6]), det * (c[2] * c[3] - c[0] * c[5]),
             det * (c[3] * c[7] - c[4] * c[6]), det * (c[1] * c[6] - c[0] * c[7])]
        pts = []
        for u in (0.0, float(w)):
            for v in (0.0, float(h)):
                r = i[6] * u + i[7] * v + 1
                if abs(r) <= EPS:
                    r = 1.0
                pts.append(((i[0] * u + i[1] * v + i[2]) / r, (i[3] * u + i[4] * v + i[5]) / r))
    elif kind == 9:
        if n > 4 or (n >= 1 and g[0] < EPS) or (n >= 3 and g[2] < EPS):
            return None
        c[0] = -math.pi / 2 + (g[1] * math.pi / 180 if n >= 2 else 0)
        c[0] -= TURN * cround(c[0] / TURN)
        c[1] = g[0] * math.pi / 180 if n >= 1 else math.pi / 2
        c[3] = float(h - 1)
        c[2] = w / c[1] + c[3] / 2
        if n >= 3:
            c[3] = g[2] - g[3] if n >= 4 else c[3] * g[2] / c[2]
            c[2] = g[2]
        c[4] = (w - 1) / 2.0
        a0, a1 = c[0] - c[1] / 2, c[0] + c[1] / 2
        pts = [(r * math.cos(a), r * math.sin(a)) for a in (a0, a1) for r in (c[2], c[2] - c[3])]
        q = math.pi / 2
        if a1 - a0 >= TURN:
            pts += [(c[2] * math.cos(k * q), c[2] * math.sin(k * q)) for k in range(4)]
        else:
            k = float(math.ceil(a0 / q))
            while k * q <= a1:
                pts.append((c[2] * math.cos(k * q), c[2] * math.sin(k * q)))
                k += 1
        c[1] = TURN * w / c[1]
        c[3] = h / c[3]
    elif kind == 10:
        if n == 3 or n > 6:
            return None
        c[0] = g[0] if n >= 1 else 0.0
        c[1] = g[1] if n >= 2 else 0.0
        c[2], c[3] = (g[2], g[3]) if n >= 4 else (w / 2.0, h / 2.0)
        c[4] = g[4] * math.pi / 180 if n >= 5 else -math.pi
        c[5] = g[5] * math.pi / 180 if n >= 6 else c[4]
        if abs(c[4] - c[5]) < EPS:
            c[5] = c[4] + TURN
        if abs(c[0]) < EPS:
            c[0] = min(c[2], w - c[2], c[3], h - c[3])
        elif abs(c[0] + 1) < EPS:
            c[0] = max(hypot(cx - c[2], cy - c[3]) for cx in (0.0, float(w)) for cy in (0.0, float(h)))
        if c[0] < EPS or c[1] < -EPS or c[0] - c[1] < EPS:
            return None
        c[6] = w / (c[5] - c[4])
        c[7] = h / (c[0] - c[1])
        if n < 2:
            c[2] = c[3] = 0.0
        pts = [(c[2] - c[0], c[3] - c[0]), (c[2] + c[0], c[3] + c[0])]
    elif kind == 12:
        if n not in (4, 6, 8, 10):
            return None
        s = 2.0 / min(w, h)
        ys = g[4:8] if n >= 8 else g[0:4]
        for axis, k in ((0, g[0:4]), (1, ys)):
            c[4 * axis:4 * axis + 4] = [k[0] * (s * s * s), k[1] * (s * s), k[2] * s, k[3]]
        c[8], c[9] = (w - 1) / 2.0, (h - 1) / 2.0
        if n == 6:
            c[8], c[9] = g[4], g[5]
        if n == 10:
            c[8], c[9] = g[8], g[9]
        return c, (0, 0, w, h)
    else:
        return None
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    x, y = math.floor(min(xs) - 0.5), math.floor(min(ys) - 0.5)
    return c, (x, y, math.ceil(max(xs) - x + 0.5), math.ceil(max(ys) - y + 0.5))


def distort_map(kind, c, box, w, i, j):
    """(u, v, derivatives) of destination pixel (j, i), or None when invalid."""
    x, y = box[0] + j + 0.5, box[1] + i + 0.5
    if kind == 4:
        r = c[6] * x + c[7] * y + 1
        validity = 0.0 if r * c[8] < 0 else 1.0
        if abs(c[6]) > abs(c[7]):
            if abs(c[6]) > 2 * abs(r):
                validity = 0.5 - r * c[8] / c[6]
        elif abs(c[7]) > 2 * abs(r):
            validity = 0.5 - r * c[8] / c[7]
        if not validity > 0:
            return None
        p, q = c[0] * x + c[1] * y + c[2], c[3] * x + c[4] * y + c[5]
        r2 = r * r
        return p / r, q / r, ((c[0] * r - c[6] * p) / r2, (c[1] * r - c[7] * p) / r2,
                              (c[3] * r - c[6] * q) / r2, (c[4] * r - c[7] * q) / r2)
    if kind in (9, 10):
        if kind == 9:
            dx, dy = x, y
            a = (math.atan2(dy, dx) - c[0]) / TURN
            a -= cround(a)
        else:
            dx, dy = x - c[2], y - c[3]
            a = math.atan2(dx, dy) - (c[4] + c[5]) / 2
            a -= TURN * cround(a / TURN)
        radius = hypot(dx, dy)
        su, sv = (c[1], c[3]) if kind == 9 else (c[6], c[7])
        if kind == 9:
            u, v = a * c[1] + c[4] + 0.5, (c[2] - radius) * c[3]
        else:
            u, v = a * c[6] + w / 2.0, (radius - c[1]) * c[7]
        d0 = su / (TURN * radius) if radius > EPS else 2.0 * box[2]
        return u, v, (d0, 0.0, 0.0, sv)
    dx, dy = x - c[8], y - c[9]
    r = math.sqrt(dx * dx + dy * dy)
    if not r > EPS:
        return c[8], c[9], (c[3], 0.0, 0.0, c[7])
    fx = ((c[0] * r + c[1]) * r + c[2]) * r + c[3]
    fy = ((c[4] * r + c[5]) * r + c[6]) * r + c[7]
    gx = ((3 * c[0] * r + 2 * c[1]) * r + c[2]) / r
    gy = ((3 * c[4] * r + 2 * c[5]) * r + c[6]) / r
    return dx * fx + c[8], dy * fy + c[9], (gx * dx * dx + fx, gx * dx * dy, gy * dx * dy, gy * dy * dy + fy)


class Source:
    def __init__(self, code, w, h, px, mask, alpha):
        self.code, self.w, self.h, self.px, self.mask, self.alpha = code, w, h, px, mask, alpha

    def rgba(self, x, y):
        """Colour and alpha; outside the picture and where the mask is clear transparent black."""
        if x < 0 or y < 0 or x >= self.w or y >= self.h:
            return (0, 0, 0, 0)
        k = y * self.w + x
        a = 255
        if self.alpha:
            a = self.alpha[k]
        elif self.mask and not self.mask[k]:
            return (0, 0, 0, 0)
        return tuple(to8(bits_of(self.code), self.code, self.px[k])) + (a,)


def round_channel(v):
    return max(0, min(255, math.floor(v + 0.5)))


def bilinear(src, u, v):
    x0, y0 = math.floor(u), math.floor(v)
    fx, fy = u - x0, v - y0
    p = [src.rgba(x0, y0), src.rgba(x0 + 1, y0), src.rgba(x0, y0 + 1), src.rgba(x0 + 1, y0 + 1)]
    return [round_channel((p[0][k] * (1 - fx) + p[1][k] * fx) * (1 - fy) + (p[2][k] * (1 - fx) + p[3][k] * fx) * fy)
            for k in range(4)]


WEIGHTS = [math.exp(-i * 4 * math.log(2.0) / 1024) for i in range(1024)]


def ewa(src, d, u, v):
    a, b, c, e = d
    A, C, B = a * a + b * b + 1, c * c + e * e + 1, -2 * (a * c + b * e)
    F = A * C - B * B / 4
    if F <= 4 or F > 1000000:
        return bilinear(src, u, v)
    vlimit, ulimit, uwidth, slope = math.sqrt(C) + 1, math.sqrt(A) + 1, math.sqrt(F / C) + 1, -B / (2 * C)
    if 4 * vlimit * uwidth > 20 * (float(src.w) * src.h):
        return bilinear(src, u, v)
    qa, qb, qc = 1024 * C / F, 1024 * B / F, 1024 * A / F
    if u + ulimit < 0 or u - ulimit > src.w - 1 or v + vlimit < 0 or v - vlimit > src.h - 1:
        return [0, 0, 0, 0]
    count, weights, total = 0, 0.0, [0.0] * 4
    for row in range(int(v - vlimit), int(v + vlimit + 1) + 1):
        dv = row - v
        first = int(dv * slope + u - uwidth)
        for col in range(first, first + 1 + int(2 * uwidth)):
            du = col - u
            q = qa * du * du + qb * du * dv + qc * dv * dv
            if not q < 1024:
                continue
            wt = WEIGHTS[int(q) if q > 0 else 0]
            count += 1
            weights += wt
            px = src.rgba(col, row)
            for k in range(4):
                total[k] += wt * px[k]
    if count <= 3 or weights < 1:
        return bilinear(src, u, v)
    return [round_channel(t / weights) for t in total]


def distort(r):
    kind, smooth, code, w, h, n = (r.int() for _ in range(6))
    g = [r.num() for _ in range(n)]
    has_mask, has_alpha = r.int(), r.int()
    px = r.ints(w * h)
    mask = r.ints(w * h) if has_mask else None
    alpha = r.ints(w * h) if has_alpha else None
    setup = distort_coefficients(kind, g, w, h)
    if setup is None:
        return [1055]
    c, box = setup
    ow, oh = box[2], box[3]
    src = Source(code, w, h, px, mask, alpha)
    bits = bits_of(code)
    out, omask, oalpha = [0] * (ow * oh), [0] * (ow * oh), [0] * (ow * oh)
    for i in range(oh):
        for j in range(ow):
            m = distort_map(kind, c, box, w, i, j)
            if m is None:
                continue
            u, v, d = m[0] - 0.5, m[1] - 0.5, m[2]
            k = i * ow + j
            if not smooth:
                if not (u > -1 and u < w and v > -1 and v < h):
                    continue
                sx, sy = int(u), int(v)
                out[k] = px[sy * w + sx]
                oalpha[k] = alpha[sy * w + sx] if alpha else 255
                omask[k] = 1 if not mask or mask[sy * w + sx] else 0
                continue
            rr, gg, bb, aa = ewa(src, d, u, v)
            out[k] = from8(bits, code, (rr, gg, bb))
            oalpha[k] = aa
            omask[k] = 1 if aa else 0
    want_mask = bool(mask) or (not alpha and not smooth)
    want_alpha = bool(alpha) or (not mask and smooth)
    return [0, ow, oh] + out + (omask if want_mask else []) + (oalpha if want_alpha else [])


OPS = {
    'distort': distort,
    'scale': scale,
    'affine': affine,
    'yuv': lambda r: yuv(r, False),
    'yuvscaled': lambda r: yuv(r, True),
}


def main():
    out = []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] not in OPS:
            raise SystemExit('unknown op ' + f[0])
        out.append(' '.join(str(v) for v in OPS[f[0]](Reader(f[1:]))))
    sys.stdout.write(''.join(x + '\n' for x in out))


if __name__ == '__main__':
    main()

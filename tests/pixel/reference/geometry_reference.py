#!/usr/bin/python3
"""Reference arithmetic of the geometry kernels (nearest and bilinear
scaling, the affine transform, YUV 4:2:0 conversion, distortion), written
from their rules alone: double sums in the rules' order, single-precision
steps rounded to float32. Pixel layouts come from pixel_reference.py.

Reads one case per line, "<op> <numbers...>", from the file named as its
argument, and writes one line of integers per case."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixel_reference import to8, from8  # noqa: E402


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


OPS = {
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

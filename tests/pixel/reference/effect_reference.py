#!/usr/bin/python3
"""Reference arithmetic of the effect kernels (gradients, convolution
filters, per-pixel effects, water ripple and swirl), written from their
rules alone, for the tests to compare the kernels with byte for byte.

Usage: effect_reference.py JOB, where JOB holds one line "op args...". The
picture is read from in.ppm (and in.pgm for an alpha plane) in the current
folder and written to out.ppm (out.pgm). Every double is an IEEE double
computed in the order the rules give, as the kernels do."""
import math
import sys

TWO_PI = 6.283185307179586


# ---- files -------------------------------------------------------------------
def read_pnm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            while data[pos:pos + 1] not in (b'\n', b''):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    magic, w, h = fields[0], int(fields[1]), int(fields[2])
    body = data[pos + 1:]
    if magic == b'P6':
        return w, h, [tuple(body[i * 3:i * 3 + 3]) for i in range(w * h)]
    return w, h, list(body[:w * h])


def write_ppm(path, w, h, pixels):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h))
        f.write(bytes(c for p in pixels for c in p))


def write_pgm(path, w, h, plane):
    with open(path, 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (w, h))
        f.write(bytes(plane))


# ---- pixels ------------------------------------------------------------------
def quantise(bits, p):
    """What a pixel of the bit depth holds, as 8-bit channels."""
    if bits == 16:
        return (p[0] & 0xF8, p[1] & 0xFC, p[2] & 0xF8)
    return p


def clamp_trunc(v):
    if not v > 0:
        return 0
    if v >= 255:
        return 255
    return int(v)


def intensity(p):
    return 0.587 * p[1] + 0.299 * p[0] + 0.114 * p[2]


def tdiv(a, b):
    """Integer division truncating toward zero, as C's."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def trunc(v):
    return int(v)        # toward zero


def fixed(v):
    """trunc(v) clamped to the int range (a NaN as 0)."""
    if v != v:
        return 0
    if v >= 2147483647:
        return 2147483647
    if v <= -2147483648:
        return -2147483648
    return int(v)


# ---- gradients ----------------------------------------------------------------
def make_stop(pos, colour):
    return (fixed(pos), (colour >> 16) & 255, (colour >> 8) & 255, colour & 255)


class Walker:
    def __init__(self, stops, repeat):
        self.stops, self.repeat, self.reset = stops, repeat, True

    def do_reset(self, t):
        s, count = self.stops, len(self.stops)

        def lookup(v):
            n = 0
            while n < count and s[n][0] <= v:
                n += 1
            return n
        if self.repeat == 'reflect':
            base = t & ~0xFFFF
            mirrored = (t & 0x10000) != 0
            x = t & 0xFFFF
            if mirrored:
                x = 0x10000 - x
            n = lookup(x)
            left = s[n - 1] if n > 0 else s[0]
            right = s[n] if n < count else s[-1]
            lpos = s[n - 1][0] if n > 0 else -s[0][0]
            rpos = s[n][0] if n < count else 0x20000 - s[-1][0]
            if mirrored:
                lx, rx = base + 0x10000 - rpos, base + 0x10000 - lpos
                left, right = right, left
            else:
                lx, rx = base + lpos, base + rpos
        else:
            n = lookup(t)
            left = s[n - 1] if n > 0 else s[0]
            right = s[n] if n < count else s[-1]
            lx = s[n - 1][0] if n > 0 else -2147483648
            rx = s[n][0] if n < count else 2147483647
        self.lx, self.rx = lx, rx
        self.lg, self.rg = left[2], right[2]
        self.lrb, self.rrb = left[1] << 16 | left[3], right[1] << 16 | right[3]
        if lx == rx or (self.lg == self.rg and self.lrb == self.rrb):
            self.stepper = 0
        else:
            self.stepper = tdiv(tdiv(rx - lx, 2) + 0x1000000, rx - lx)
        self.reset = False

    def weights(self, t):
        if self.reset or t < self.lx or t >= self.rx:
            self.do_reset(t)
        d = min((self.stepper * (t - self.lx)) >> 16, 256)
        return d, 256 - d

    def colour(self, t, bits):
        d, idist = self.weights(t)
        g = idist * self.lg + d * self.rg
        rb = idist * self.lrb + d * self.rrb
        if bits == 16:
            r5, g6, b5 = (rb >> 27) & 31, ((g >> 10) << 5 & 0x7E0) >> 5, (rb >> 11) & 0x1F
            return (r5 << 3, g6 << 2, b5 << 3)
        v = ((rb >> 8) & 0xFF00FF) | (g & 0xFF00)
        return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


def linear_points(angle, w, h):
    a = ((angle % 360) + 360) % 360
    x1 = y1 = x2 = y2 = 0.0
    if a == 0:
        y2 = h
    elif a == 90:
        x2 = w
    elif a == 180:
        y1 = h
    elif a == 270:
        x1 = w
    else:
        u = math.tan(a * 3.141592653589793 / 180)
        p = -h if (a < 90 or a > 270) else h
        q = -w if a > 180 else w
        c = p - u * q
        X = c / (-1 / u - u)
        Y = u * X + c
        if X > 0 and Y > 0:
            y1, x2, y2 = h, X, h - Y
        elif X >= 0 and Y <= 0:
            x2, y2 = X, -Y
        elif X <= 0 and Y >= 0:
            x1, y1 = -X, Y
        else:
            x1, x2, y2 = w, X + w, -Y
    return fixed(x1 * 65536), fixed(y1 * 65536), fixed(x2 * 65536), fixed(y2 * 65536)


def gradient(args):
    """gradient W H bits style start end angle cx cy balance border n [colour pos]*n"""
    w, h, bits, style, start, end, angle = [int(x) for x in args[:7]]
    cx, cy, balance, border = [float(x) for x in args[7:11]]
    n = int(args[11])
    stops = [make_stop(float(args[13 + 2 * i]) * 65536, int(args[12 + 2 * i])) for i in range(n)]
    if not stops:
        if style == 4:
            stops = [make_stop(0, end), make_stop(balance * 65536, start), make_stop(0x10000, end)]
        else:
            stops = [make_stop(0, start), make_stop(0x10000, end)]
    W, H = float(w), float(h)
    out = []
    for y in range(h):
        walker = Walker(stops, 'reflect' if style == 4 else 'pad')
        positions = []
        if style == 2:
            X1, Y1, X2, Y2 = linear_points(angle, W, H)
            dx, dy = (X2 - X1) / 65536, (Y2 - Y1) / 65536
            m = dx * dx + dy * dy
            if m == 0:
                positions = [0] * w
            else:
                t = -X1 * dx / m - Y1 * dy / m + dy / m * float((y << 16) + 0x8000) + dx / m * float(0x8000)
                inc = dx / m * 65536
                for x in range(w):
                    positions.append(fixed(t))
                    t += inc
        elif style == 3:
            CX, CY = fixed(W * cx * 65536), fixed(H * cy * 65536)
            b_ = 0.99 if border == 1 else border
            spread = max(abs(0.5 - cx), abs(0.5 - cy)) + 0.5
            R = fixed(math.sqrt(W * W + H * H) * spread * (1 - b_) * 65536)
            dr = R / 65536.0
            A = 0.0 * 0.0 + 0.0 * 0.0 - dr * dr
            pdx, pdy, r1 = 0 + 0.5 - CX / 65536.0, y + 0.5 - CY / 65536.0, 0 / 65536.0
            B = -2 * (pdx * 0.0 + pdy * 0.0 + r1 * dr)
            scale = -65536 / (2 * A) if A != 0 else -math.inf
            for x in range(w):
                det = (pdx * pdx + pdy * pdy - r1 * r1) * (-4 * A) + B * B
                if det <= 0:
                    t = B * scale
                elif dr * A < 0:
                    t = (B + math.sqrt(det)) * scale
                else:
                    t = (B - math.sqrt(det)) * scale
                positions.append(fixed(t))
                B += -2 * 0.0
                pdx += 1
        elif style == 4:
            CX, CY = fixed(W * cx * 65536), fixed(H * cy * 65536)
            dx, dy = 0 + 0.5 - CX / 65536.0, y + 0.5 - CY / 65536.0
            turn = float(angle << 16) * 3.141592653589793 / 180 / 65536
            for x in range(w):
                positions.append(fixed((1 - math.fmod(math.atan2(dy, dx) + TWO_PI + turn, TWO_PI) / TWO_PI) * 65536))
                dx += 1
        for t in positions:
            out.append(walker.colour(t, bits))
    write_ppm('out.ppm', w, h, out)


OPS = {'gradient': gradient}


def main():
    line = open(sys.argv[1]).read().split()
    OPS[line[0]](line[1:])


if __name__ == '__main__':
    main()

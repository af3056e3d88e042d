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


# ---- convolution filters -------------------------------------------------------
SQRT_2PI = 2.5066282746310002
PI = 3.141592653589793


def tiny(s):
    return abs(s) <= 1e-10


def radius_width(r):
    return 2 * math.ceil(min(r, float(1 << 20))) + 1


def width_search(radius, sigma, total_of, stop):
    if radius > 0:
        return radius_width(radius)
    if tiny(sigma) or not math.isfinite(sigma):
        return 1
    w = 5
    while w <= 1023:
        total, h = total_of(w), float(w // 2)
        if stop(math.exp(-(h * h) / (2 * sigma * sigma)), total):
            return w - 2
        w += 2
    return 1023


def gauss_width_1d(radius, sigma):
    def total_of(w):
        total = 0.0
        for u in range(-(w // 2), w // 2 + 1):
            total += math.exp(-float(u * u) / (2 * sigma * sigma)) / (sigma * SQRT_2PI)
        return total
    return width_search(radius, sigma, total_of,
                        lambda e, total: math.trunc(255 * e / (sigma * SQRT_2PI) / total) <= 0)


def gauss_width_2d(radius, sigma):
    def total_of(w):
        total = 0.0
        for v in range(-(w // 2), w // 2 + 1):
            for u in range(-(w // 2), w // 2 + 1):
                total += math.exp(-float(u * u + v * v) / (2 * sigma * sigma)) / (2 * PI * sigma * sigma)
        return total
    return width_search(radius, sigma, total_of,
                        lambda e, total: e / (sigma * SQRT_2PI) / total < 0.00392156862745098)


def gauss_kernel_1d(k, sigma):
    s = 1.0 if tiny(sigma) else sigma
    kern = [0.0] * k
    half = (3 * k) // 2
    for n, i in enumerate(range(-half, half + 1)):
        kern[n // 3] += math.exp(-(float(i) * i) / (18 * s * s)) / (sigma * SQRT_2PI)
    total = 0.0
    for e in kern:
        total += e
    return [e / total for e in kern]


def square_kernel(k, letter, sigma):
    s = 1.0 if tiny(sigma) else sigma
    half = k // 2
    kern = []
    for v in range(-half, half + 1):
        for u in range(-half, half + 1):
            g = math.exp(-float(u * u + v * v) / (2 * s * s))
            if letter == 'e':
                kern.append((-8 if (u < 0 or v < 0) else 8) * g / (2 * PI * s * s) if u == -v else 0.0)
            elif letter == 'g':
                kern.append(float(k) * k - 1 if u == 0 and v == 0 else -1.0)
            else:
                kern.append(-g / (2 * PI * s * s))
    if letter == 's':
        total = 0.0
        for e in kern:
            total += e
        kern[half * k + half] = -2 * total
    total = 0.0
    for e in kern:
        total += e
    factor = 1.0 if abs(total) <= 1e-10 else 1 / total
    return [e * factor for e in kern]


def padded(img, w, h, k):
    """A function (x, y) -> value of the edge-padded copy."""
    half = k // 2
    return lambda x, y: img[min(max(y - half, 0), h - 1) * w + min(max(x - half, 0), w - 1)]


def conv_square(img, w, h, kern, k, nch, q):
    at = padded(img, w, h, k)
    out = []
    for y in range(h):
        for x in range(w):
            s = [0.0] * nch
            for v in range(k):
                for u in range(k):
                    p = at(x + u, y + v)
                    kv = kern[v * k + u]
                    for c in range(nch):
                        s[c] += p[c] * kv
            out.append(q(tuple(clamp_trunc(x_) for x_ in s)))
    return out


def conv_pass(img, w, h, kern, k, nch, q, horizontal):
    """One pass of the separable kernel over the edge-padded picture."""
    half = k // 2
    at = padded(img, w, h, k)
    out = []
    for y in range(h):
        for x in range(w):
            s = [0.0] * nch
            for j in range(k):
                p = at(x + j, y + half) if horizontal else at(x + half, y + j)
                for c in range(nch):
                    s[c] += p[c] * kern[j]
            out.append(q(tuple(clamp_trunc(x_) for x_ in s)))
    return out


def conv_sep(img, w, h, kern, k, nch, q):
    return conv_pass(conv_pass(img, w, h, kern, k, nch, q, True), w, h, kern, k, nch, q, False)


def filter_(args):
    """filter LETTER radius sigma bits with-alpha: in.ppm (in.pgm) -> out.ppm (out.pgm)"""
    letter, radius, sigma, bits, with_alpha = args[0], float(args[1]), float(args[2]), int(args[3]), int(args[4])
    w, h, img = read_pnm('in.ppm')
    q = lambda p: quantise(bits, p)
    img = [q(p) for p in img]
    plane = None
    if with_alpha:
        _, _, bytes_ = read_pnm('in.pgm')
        plane = [(b,) for b in bytes_]
    ident = lambda p: p
    if letter == 'b':
        if not tiny(sigma):
            k = gauss_width_1d(radius, sigma)
            kern = gauss_kernel_1d(k, sigma)
            img = conv_sep(img, w, h, kern, k, 3, q)
            if plane:
                plane = conv_sep(plane, w, h, kern, k, 1, ident)
    else:
        k = gauss_width_1d(radius, 0.5) if letter == 'g' else gauss_width_2d(radius, sigma)
        if k % 2 == 1 and k <= w and k <= h:
            kern = square_kernel(k, letter, sigma)
            img = conv_square(img, w, h, kern, k, 3, q)
            if plane:
                plane = conv_square(plane, w, h, kern, k, 1, ident)
    write_ppm('out.ppm', w, h, img)
    if plane:
        write_pgm('out.pgm', w, h, [p[0] for p in plane])


def widths(args):
    """widths radius sigma: prints the two kernel widths"""
    r, s = float(args[0]), float(args[1])
    print(gauss_width_1d(r, s), gauss_width_2d(r, s))


# ---- per-pixel effects ------------------------------------------------------------
INV255 = 0.00392156862745098


def contrast_rgb(sign, r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    hue = sat = bri = 0.0
    if mx != 0:
        bri = mx * INV255
        sat = float(mx - mn) / mx
        if mx != mn:
            d = float(mx - mn)
            if r == mx:
                hue = (g - b) / d
            elif g == mx:
                hue = 2 + (b - r) / d
            else:
                hue = 4 + (r - g) / d
            hue /= 6
            if hue < 0:
                hue += 1
    bri += 0.5 * sign * (0.5 * (math.sin(PI * (bri - 0.5)) + 1) - bri)
    bri = min(max(bri, 0.0), 1.0)
    return hsb_to_rgb(hue, sat, bri)


def hsb_to_rgb(hue, sat, bri):
    if sat == 0:
        v = clamp_trunc(bri * 255)
        return (v, v, v)
    h = 6 * (hue - math.floor(hue))
    f = h - math.floor(h)
    V = bri * 255
    v, p, q, t = clamp_trunc(V), clamp_trunc(V * (1 - sat)), clamp_trunc(V * (1 - sat * f)), \
        clamp_trunc(V * (1 - sat * (1 - f)))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][int(h) if 0 <= h < 6 else 0]


def rgb_to_hsl(R, G, B):
    r, g, b = R * INV255, G * INV255, B * INV255
    mx, mn = max(r, g, b), min(r, g, b)
    L = (mx + mn) / 2
    d = mx - mn
    if d == 0:
        return 0.0, 0.0, L
    S = d / (mx + mn) if L < 0.5 else d / (2 - mx - mn)
    dr, dg, db = (mx - r) / 6 + d / 2, (mx - g) / 6 + d / 2, (mx - b) / 6 + d / 2
    if r == mx:
        H = (db - dg) / d
    elif g == mx:
        H = 1.0 / 3 + (dr - db) / d
    else:
        H = 2.0 / 3 + (dg - dr) / d
    if H < 0:
        H += 1
    if H > 1:
        H -= 1
    return H, S, L


def hue_to_channel(lo, hi, h):
    if h < 0:
        h += 1
    if h > 1:
        h -= 1
    if 6 * h < 1:
        return lo + (hi - lo) * 6 * h
    if 2 * h < 1:
        return hi
    if 3 * h < 2:
        return lo + (hi - lo) * (2.0 / 3 - h) * 6
    return lo


def hsl_to_rgb(H, S, L):
    if S == 0:
        v = clamp_trunc(L * 255)
        return (v, v, v)
    hi = L * (1 + S) if L <= 0.5 else L + S - S * L
    lo = 2 * L - hi
    return (clamp_trunc(hue_to_channel(lo, hi, H + 1.0 / 3) * 255), clamp_trunc(hue_to_channel(lo, hi, H) * 255),
            clamp_trunc(hue_to_channel(lo, hi, H - 1.0 / 3) * 255))


def modulate(p, hue, sat, light):
    H, S, L = rgb_to_hsl(*p)
    H += (hue * 0.01 - 1) * 0.5
    while H < 0:
        H += 1
    while H > 1:
        H -= 1
    S *= sat * 0.01
    L *= light * 0.01
    return hsl_to_rgb(H, S, L)


def sepia(p, T):
    i = intensity(p)
    r = 255 if i > T else clamp_trunc(i + 255 - T)
    g = 255 if i > 7 * T / 6 else clamp_trunc(i + 255 - 7 * T / 6)
    b = 0 if i < T / 6 else clamp_trunc(i - T / 6)
    t7 = T / 7
    if t7 > g:
        g = clamp_trunc(t7)
    if t7 > b:
        b = clamp_trunc(t7)
    return (r, g, b)


def stretch(img, w, h, black, white):
    hist = [0] * 256
    for p in img:
        hist[clamp_trunc(intensity(p))] += 1
    b, wp, s = 255, 0, 0
    for i in range(256):
        s += hist[i]
        if s > black:
            b = i
            break
    s = 0
    for i in range(255, -1, -1):
        s += hist[i]
        if s > float(w) * h - white:
            wp = i
            break
    if b == wp:
        return img
    m = [0 if v < b else 255 if v > wp else (v - b) * 255 // (wp - b) for v in range(256)]
    return [(m[p[0]], m[p[1]], m[p[2]]) for p in img]


def oil(img, w, h, radius):
    k = gauss_width_2d(radius, 0.5)
    at = padded(img, w, h, k)
    out = []
    for y in range(h):
        for x in range(w):
            hist, most, best = {}, 0, None
            for v in range(k):
                for u in range(k):
                    p = at(x + u, y + v)
                    i = clamp_trunc(intensity(p))
                    hist[i] = hist.get(i, 0) + 1
                    if hist[i] > most:
                        most, best = hist[i], p
            out.append(best)
    return out


def effect(args):
    """effect NAME bits params...: in.ppm -> out.ppm"""
    name, bits, v = args[0], int(args[1]), [float(x) for x in args[2:]]
    w, h, img = read_pnm('in.ppm')
    q = lambda p: quantise(bits, p)
    img = [q(p) for p in img]
    if name == 'solarize':
        img = [tuple(255 - c if c > v[0] else c for c in p) for p in img]
    elif name == 'contrast':
        for _ in range(int(v[1])):
            img = [q(contrast_rgb(int(v[0]), *p)) for p in img]
    elif name == 'modulate':
        img = [modulate(p, v[0], v[1], v[2]) for p in img]
    elif name == 'sepia':
        img = [sepia(p, v[0]) for p in img]
    elif name == 'stretch':
        img = stretch(img, w, h, v[0], v[1])
    elif name == 'oil':
        img = oil(img, w, h, v[0])
    elif name == 'sepiatone':     # sepia, the 2 % / 99 % stretch, one contrast raise
        img = [q(sepia(p, v[0])) for p in img]
        img = [q(p) for p in stretch(img, w, h, w * h * 0.02, w * h * 0.99)]
        img = [q(contrast_rgb(1, *p)) for p in img]
    elif name == 'charcoal':      # grey, edge, blur, stretch, invert, grey
        radius, sigma = v[0], v[1]
        grey = lambda p: q((int(intensity(p)),) * 3)
        img = [grey(p) for p in img]
        k = gauss_width_1d(radius, 0.5)
        if k <= w and k <= h:
            img = conv_square(img, w, h, square_kernel(k, 'g', 1.0 if radius == 0 else 0.0), k, 3, q)
        s_ = 1.0 if radius == 0 else sigma
        if not tiny(s_):
            k = gauss_width_1d(radius, s_)
            img = conv_sep(img, w, h, gauss_kernel_1d(k, s_), k, 3, q)
        img = [q(p) for p in stretch(img, w, h, w * h * 0.02, w * h * 0.99)]
        top = (248, 252, 248) if bits == 16 else (255, 255, 255)
        img = [tuple(t - c for t, c in zip(top, p)) for p in img]
        img = [grey(p) for p in img]
    write_ppm('out.ppm', w, h, [q(p) for p in img])


# ---- water ripple and swirl ------------------------------------------------------------
WATER_CIRCLE = 6.28318530717959


def table(f):
    out, a = [], 0.0
    for _ in range(6300):
        out.append(f(a))
        a += 0.001
    return out


def table_index(angle):
    i = math.trunc(angle / 0.001)
    return min(max(i, 0), 6299)


def coordinate(v, limit):
    if v != v:
        return 0
    v = math.trunc(v) if abs(v) < 1e300 else v
    if not v > 0:
        return 0
    return limit - 1 if v >= limit - 1 else int(v)


def frame_level(frame, frames):
    if frames <= 0:
        return 0
    return min(max(tdiv(frame * 255, frames), 0), 255)


def water_turn(t):
    if not math.isfinite(t):
        return 0.0
    if abs(t) > 1e4 * WATER_CIRCLE:
        t = math.fmod(t, WATER_CIRCLE)
    while t > WATER_CIRCLE:
        t -= WATER_CIRCLE
    while t < 0:
        t += WATER_CIRCLE
    return t


def channel_mix(a, b, w):
    return (a * (256 - w) + b * w) >> 8


def remap(bits, planes, fade, level, coord):
    """Draws the destination (in.ppm) from the source at coord(x, y); writes the outputs."""
    q = lambda p: quantise(bits, p)
    w, h, dst = read_pnm('in.ppm')
    dst = [q(p) for p in dst]
    src = [q(p) for p in read_pnm('src.ppm')[2]] if 'p' in planes else list(dst)
    second = [q(p) for p in read_pnm('in2.ppm')[2]] if 's' in planes else None
    dalpha = read_pnm('in.pgm')[2] if 'a' in planes else None
    dmask = [1 if b else 0 for b in read_pnm('in_mask.pgm')[2]] if 'm' in planes else None
    salpha = read_pnm('src.pgm')[2] if 'f' in planes else None
    acopy = list(dalpha) if dalpha else None
    smask = list(dmask) if dmask else None
    out, oalpha, omask = list(dst), list(dalpha) if dalpha else None, list(dmask) if dmask else None
    for y in range(h):
        for x in range(w):
            sx, sy = coord(x, y)
            i, si = y * w + x, sy * w + sx
            if salpha:
                a = salpha[si]
                if a:
                    out[i] = src[si]
                if oalpha is not None:
                    oalpha[i] = ((255 - level) if fade else level) * a // 255 if a else 0
                continue
            if second:
                out[i] = q(tuple(channel_mix(t, n, level) for t, n in zip(second[si], src[si])))
                continue
            out[i] = src[si]
            if omask is not None:
                omask[i] = smask[si]
            if oalpha is not None:
                oalpha[i] = acopy[si]
    write_ppm('out.ppm', w, h, out)
    if oalpha is not None:
        write_pgm('out.pgm', w, h, oalpha)
    if omask is not None:
        write_pgm('out_mask.pgm', w, h, [255 if b else 0 for b in omask])


def water(args):
    """water bits lambda amplitude factor N cx cy radius frame stored fade planes"""
    bits = int(args[0])
    lam, amp, factor = float(args[1]), float(args[2]), float(args[3])
    n, cx, cy, radius, frame, stored, fade = [int(x) for x in args[4:11]]
    planes = args[11] if len(args) > 11 else ''
    w, h, _ = read_pnm('in.ppm')
    sines = table(math.sin)
    if frame != -1:
        amp = factor * (frame if frame < n else 2.0 * n - frame)
        stored = frame
    phase = float(stored)
    level = frame_level(stored, 2 * n)
    dist = [[math.isqrt(min((y - cy) ** 2 + (x - cx) ** 2, 2147483647)) for x in range(w)] for y in range(h)]
    most = max(max(r) for r in dist)
    offsets = []
    for d in range(most + 1):
        o = 0.0
        if radius != 0:
            o = sines[table_index(water_turn(d / lam * WATER_CIRCLE - phase if lam != 0 else
                                             (math.inf if d else math.nan)))] * amp * (radius - d) / radius
            if d != 0:
                o = lam / d * o
        offsets.append(o)
    remap(bits, planes, fade, level,
          lambda x, y: (coordinate((x - cx) * offsets[dist[y][x]] + x, w),
                        coordinate((y - cy) * offsets[dist[y][x]] + y, h)))


def swirl(args):
    """swirl bits frame fade planes"""
    bits, f, fade = int(args[0]), int(args[1]), int(args[2])
    planes = args[3] if len(args) > 3 else ''
    w, h, _ = read_pnm('in.ppm')
    sines, cosines = table(math.sin), table(math.cos)
    cx, cy = w * 0.5, h * 0.5
    R = max(cx, cy)
    kx = ky = 1.0
    if h < w:
        ky = float(w) / h
    else:
        kx = float(h) / w
    turn = f if f < 360 else 720 - f
    m = turn * 0.017453292519943295

    def coord(x, y):
        u, v = (y - cy) * ky, (x - cx) * kx
        if not R * R > v * v + u * u:
            return x, y
        D = math.isqrt(int(min(v * v + u * u, 2147483647.0)))
        theta = (1 - D / R) * m * (1 - D / R)
        if turn < 0:
            sn, cs = math.sin(theta), math.cos(theta)
        else:
            i = table_index(theta)
            sn, cs = sines[i], cosines[i]
        return coordinate((cs * v - sn * u) / kx + cx, w), coordinate((sn * v + cs * u) / ky + cy, h)
    remap(bits, planes, fade, frame_level(f, 720), coord)


OPS = {'gradient': gradient, 'filter': filter_, 'widths': widths, 'effect': effect, 'water': water, 'swirl': swirl}


def main():
    line = open(sys.argv[1]).read().split()
    OPS[line[0]](line[1:])


if __name__ == '__main__':
    main()

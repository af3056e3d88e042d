#!/usr/bin/python3
"""Reference sums of the pixel kernels, written from the rules alone (the
layout table of the fourteen pixel formats, the channel mix, the grey
weights, the blend, "over" and coverage formulas), for the tests to compare
the kernels with. Reads one case per line, "<op> <integers...>", from the
file named as its argument (or standard input), and writes one line of
integers per case."""
import sys

# ---- pixel layouts ----------------------------------------------------------
# 16-bit codes: (field of the high bits, its width, green width, field of the
# low bits, bytes exchanged). Fields are 'r' or 'b'.
LAYOUT16 = {
    0: ('r', 5, 5, 'b', False), 1: ('b', 5, 5, 'r', False),
    2: ('r', 5, 5, 'b', True), 3: ('b', 5, 5, 'r', True),
    4: ('r', 5, 6, 'b', False), 5: ('b', 5, 6, 'r', False),
    6: ('r', 5, 6, 'b', True), 7: ('b', 5, 6, 'r', True),
}


def swap16(w):
    return ((w >> 8) | (w << 8)) & 0xFFFF


def fields16(code, w):
    """(r5, g6, b5) of a 16-bit pixel: green widened to 6 bits."""
    hi, _, gbits, lo, swapped = LAYOUT16[code]
    if swapped:
        w = swap16(w)
    if gbits == 6:
        hv, g, lv = (w >> 11) & 31, (w >> 5) & 63, w & 31
    else:
        hv, g, lv = (w >> 10) & 31, ((w >> 5) & 31) << 1, w & 31
    f = {hi: hv, lo: lv}
    return f['r'], g, f['b']


def pack16(code, r5, g6, b5):
    hi, _, gbits, lo, swapped = LAYOUT16[code]
    f = {'r': r5, 'b': b5}
    if gbits == 6:
        w = f[hi] << 11 | g6 << 5 | f[lo]
    else:
        w = f[hi] << 10 | (g6 >> 1) << 5 | f[lo]
    return swap16(w) if swapped else w


def to8_16(code, w):
    """8-bit channels of a 16-bit pixel, widened by shifting."""
    r5, g6, b5 = fields16(code, w)
    return r5 << 3, g6 << 2, b5 << 3


def from8_16(code, r, g, b):
    return pack16(code, r >> 3, g >> 2, b >> 3)


def channels32(code, w):
    """(r, g, b) of a 32-bit word by the layout table (10 and unknown codes: 0xAARRGGBB)."""
    if code == 11:    # 0xBBGGRRAA
        return (w >> 8) & 255, (w >> 16) & 255, (w >> 24) & 255
    if code == 12:    # 0xRRGGBBAA
        return (w >> 24) & 255, (w >> 16) & 255, (w >> 8) & 255
    if code == 13:    # 0xAABBGGRR
        return w & 255, (w >> 8) & 255, (w >> 16) & 255
    return (w >> 16) & 255, (w >> 8) & 255, w & 255


def word32(code, r, g, b):
    """A 32-bit word of the format with a 0 alpha byte."""
    if code == 11:
        return b << 24 | g << 16 | r << 8
    if code == 12:
        return r << 24 | g << 16 | b << 8
    if code == 13:
        return b << 16 | g << 8 | r
    return r << 16 | g << 8 | b


def to8(bits, code, w):
    return to8_16(code, w) if bits == 16 else channels32(code, w)


def from8(bits, code, c):
    return from8_16(code, *c) if bits == 16 else word32(code, *c)


# ---- arithmetic ----------------------------------------------------------------
def mix(a, b, w):
    return a + (w * (b - a)) // 256     # floor, as an arithmetic shift


def mix3(x, y, w):
    return tuple(mix(p, q, w) for p, q in zip(x, y))


def grey(r, g, b, bw):
    v = 0.587 * g
    v += 0.299 * r
    v += 0.114 * b
    i = int(v)
    if bw:
        return 0 if i <= 128 else 255
    return i


def blend(bits, code, d, s, a):
    if a == 0:
        return d
    if a == 255:
        return s
    return from8(bits, code, mix3(to8(bits, code, d), to8(bits, code, s), a))


def over(bits, code, d, s, l, o):
    if l == 0:
        return d
    if l == 255:
        return s
    u = (255 - l) * o
    dw = (u + 127) // 255
    A = min(255, (u + 255 * l + 127) // 255)
    dc, sc = to8(bits, code, d), to8(bits, code, s)
    return from8(bits, code, tuple(min(255, (dw * x + l * y + 127) // A) for x, y in zip(dc, sc)))


def coverage(bits, code, mode, c, ch, level, d, colour):
    """(pixel, alpha) after one coverage paint; ch is -1 without a destination alpha."""
    if c == 0:
        return d, ch
    if mode == 4:
        if c == 64:
            return colour, ch
        c *= 4
        mode = 1
    if mode == 1:
        if c == 255:
            return colour, ch
        return from8(bits, code, mix3(to8(bits, code, d), to8(bits, code, colour), c)), ch
    if mode in (2, 3):
        if ch == 0:
            return colour, level * c // 255
        p = from8(bits, code, mix3(to8(bits, code, d), to8(bits, code, colour), c))
        if ch < 0:
            return p, ch
        return p, level * (ch + (c * (c - ch)) // 256) // 255
    return colour, ch          # mode 0 and unlisted modes


def alpha_copy(mode, s, d, level):
    if mode == 1:
        return s if s else d
    if mode == 2:
        return 255 - s if s else d
    if mode == 3:
        return 255 if s else d
    if mode == 4:
        return level * s // 255 if s else d
    if mode == 5:
        return 255 - s if s and d else d
    if mode == 6:
        return level if s else d
    if mode == 7:
        return s if s and d else 0
    if mode == 8:
        return 255 if s == 255 else d
    if mode == 9:
        if s == 255:
            return 255
        if s == 0:
            return d
        return min(255, ((255 - s) * d + 255 * s + 127) // 255)
    return s


def main():
    out = []
    src = open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin
    for line in src:
        f = line.split()
        if not f:
            continue
        op, v = f[0], [int(x) for x in f[1:]]
        if op == 'grey':
            out.append(grey(*v))
        elif op == 'mix':
            out.append(mix(*v))
        elif op == 'blend':          # bits code d s a
            out.append(blend(*v))
        elif op == 'tint':           # bits code p colour-pixel level: p = mix(p, colour, level)
            bits, code, p, colour, level = v
            out.append(p if level == 0 else from8(bits, code, mix3(to8(bits, code, p), to8(bits, code, colour), level)))
        elif op == 'mixmask':        # bits code s d level: d = mix(s, d, 255 - level)
            bits, code, s, d, level = v
            out.append(from8(bits, code, mix3(to8(bits, code, s), to8(bits, code, d), 255 - level)))
        elif op == 'over':           # bits code d s l o
            out.append(over(*v))
        elif op == 'coverage':       # bits code mode c ch level d colour
            out.append('%d %d' % coverage(*v))
        elif op == 'alphacopy':      # mode s d level
            out.append(alpha_copy(*v))
        elif op == 'greypixel':      # bits code bw p: the pixel made grey in the format
            bits, code, bw, p = v
            g = grey(*to8(bits, code, p), bw)
            out.append(from8_16(code, g, g, g) if bits == 16 else word32(code, g, g, g))
        else:
            raise SystemExit('unknown op ' + op)
    sys.stdout.write(''.join('%s\n' % x for x in out))


if __name__ == '__main__':
    main()

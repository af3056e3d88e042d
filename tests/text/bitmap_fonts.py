#!/usr/bin/python3
"""Bitmap fonts for the font tests, written by the tables of the format
(a ".font" contents file naming one size file per height; each size file a
hunk whose pointers count from byte 32), and a model of how such a font
measures and draws a run, from the same tables.

    bitmap_fonts.py write DIR      the test fonts into DIR, and DIR/cases.txt:
                                   the model's extents and renders of them
"""
import os
import random
import struct
import sys

HUNK = 32
KEY = 0xEEE6D2


class Font:
    def __init__(self, name, y_size, baseline, lo, hi, x_size, widths, offsets, modulo, flags=0, style=0):
        self.name, self.y_size, self.baseline = name, y_size, baseline
        self.lo, self.hi, self.x_size = lo, hi, x_size
        self.widths, self.offsets, self.modulo = widths, offsets, modulo
        self.flags, self.style = flags, style
        self.spacing = None
        self.kerning = None
        self.bits = [[0] * (modulo * 8) for _ in range(y_size)]  # kind 1 strip
        self.planes = []  # kind 2: planes of rows of bits
        self.depth = self.plane_pick = 0
        self.colours = []  # 0x0RGB

    @property
    def entries(self):
        return self.hi - self.lo + 2

    def glyph(self, code):
        return code - self.lo if self.lo <= code <= self.hi else self.entries - 1

    def colour(self):
        return bool(self.style & 0x40)

    # ---- the model ----
    def kern(self, g):
        return self.kerning[g] if self.kerning else 0

    def advance(self, g):
        return self.spacing[g] if self.spacing else self.x_size

    def extent(self, text):
        fixed = not (self.flags & 0x20) and not self.kerning and not self.spacing
        top, bottom = -self.baseline, self.y_size - self.baseline - 1
        if fixed:
            advance = len(text) * self.x_size
            left, right = 0, advance - 1
        else:
            pen = left = right = 0
            for c in text:
                g = self.glyph(c)
                pen += self.kern(g)
                for v in (pen, pen + self.widths[g], pen + self.advance(g)):
                    left, right = min(left, v), max(right, v)
                pen += self.advance(g)
            advance, right = pen, right - 1
        return [advance, self.y_size, left, top, right, bottom, max(advance, right + 1)]

    def palette(self):
        table = [KEY] * 256
        for i, c in enumerate(self.colours[:256]):
            r, g, b = c >> 8 & 15, c >> 4 & 15, c & 15
            table[i] = r * 0x11 << 16 | g * 0x11 << 8 | b * 0x11
        table[0] = KEY
        return table

    def strip_pixel(self, row, column):
        """kind 1: the bit; kind 2: the 0xRRGGBB colour."""
        if not self.colour():
            return self.bits[row][column]
        index = 0
        for i, plane in enumerate(self.planes):
            if plane is not None and plane[row][column]:
                index |= 1 << i
        return self.palette()[index]

    def render(self, text, x, y, width, height, mask_mode, clip, colour):
        """The target (and for a colour font in mask mode the second target)
        as rows: kind 1 bits or colours, kind 2 colours (0 untouched)."""
        target = [[0] * width for _ in range(height)]
        second = [[0] * width for _ in range(height)]
        pen = x
        for c in text:
            g = self.glyph(c)
            pen += self.kern(g)
            w = self.widths[g]
            for r in range(self.y_size):
                for m in range(w):
                    tx, ty = pen + m, y + r
                    if not (0 <= tx < width and 0 <= ty < height):
                        continue
                    inside = clip is None or (clip[0] <= tx < clip[0] + clip[2] and clip[1] <= ty < clip[1] + clip[3])
                    p = self.strip_pixel(r, self.offsets[g] + m)
                    if not self.colour():
                        if p and (mask_mode or inside):
                            target[ty][tx] = 1 if mask_mode else colour
                    elif mask_mode and w == 0:
                        pass
                    else:
                        visible = p != KEY
                        if visible and (mask_mode or inside):
                            target[ty][tx] = p
                        if mask_mode:
                            second[ty][tx] = 1 if visible else 0
            pen += self.advance(g)
        return target, second

    # ---- the files ----
    def size_file(self):
        body = bytearray()

        def put(data):
            at = 186 + len(body)
            body.extend(data)
            return at - HUNK

        strip = bytearray()
        for row in self.bits:
            for byte in range(self.modulo):
                v = 0
                for b in range(8):
                    v |= row[byte * 8 + b] << (7 - b)
                strip.append(v)
        char_data = put(strip)
        location = put(b"".join(struct.pack(">I", o << 16 | w) for o, w in zip(self.offsets, self.widths)))
        spacing = put(b"".join(struct.pack(">h", v) for v in self.spacing)) if self.spacing else 0
        kerning = put(b"".join(struct.pack(">h", v) for v in self.kerning)) if self.kerning else 0
        plane_pointers = []
        colour_record = 0
        if self.colour():
            table = put(b"".join(struct.pack(">H", c) for c in self.colours))
            colour_record = put(struct.pack(">HHI", 0, len(self.colours), table))
            for plane in self.planes:
                if plane is None:
                    plane_pointers.append(0)
                    continue
                data = bytearray()
                for row in plane:
                    for byte in range(self.modulo):
                        data.append(sum(row[byte * 8 + b] << (7 - b) for b in range(8)))
                plane_pointers.append(put(data))
        head = bytearray(186)
        struct.pack_into(">H", head, 50, 0x0F80)
        struct.pack_into(">HBBHHHHBBIHIII", head, 110, self.y_size, self.style, self.flags, self.x_size,
                         self.baseline, 1, 0, self.lo, self.hi, char_data, self.modulo, location, spacing, kerning)
        if self.colour():
            struct.pack_into(">HB3sBBI", head, 142, 0, self.depth, b"\0\0\0", self.plane_pick, 0, colour_record)
            for i, p in enumerate(plane_pointers[:8]):
                struct.pack_into(">I", head, 154 + 4 * i, p)
        return bytes(head + body)


def contents_file(entries):
    """entries: (size-file name, y size)."""
    out = bytearray(struct.pack(">Hh", 0x0F00, len(entries)))
    for name, y in entries:
        out += name.encode().ljust(256, b"\0")[:256] + struct.pack(">HBB", y, 0, 0)
    return bytes(out)


def cells(name, y_size, baseline, lo, hi, widths, modulo=None, **kw):
    offsets, at = [], 0
    for w in widths:
        offsets.append(at)
        at += w
    modulo = modulo or (at + 7) // 8
    return Font(name, y_size, baseline, lo, hi, kw.pop("x_size", max(widths)), widths, offsets, modulo, **kw)


def random_bits(font, seed):
    rng = random.Random(seed)
    for row in font.bits:
        for i in range(len(row)):
            row[i] = 1 if rng.random() < 0.45 else 0


def make_fixed():
    """8 x 8 cells over codes 65 to 90 and a last glyph."""
    f = cells("fixed", 8, 6, 65, 90, [8] * 27)
    random_bits(f, 1)
    return f


def make_proportional():
    """Widths 0 to 7, a spacing table and a kerning table with negative entries."""
    rng = random.Random(2)
    f = cells("prop", 9, 7, 32, 122, [rng.randrange(0, 8) for _ in range(122 - 32 + 2)], flags=0x20)
    f.spacing = [w + rng.randrange(-1, 3) for w in f.widths]
    f.kerning = [rng.randrange(-3, 3) for _ in f.widths]
    random_bits(f, 3)
    return f


def make_colour():
    """Depth 2 with plane pick 3: two planes; three colours, so index 3 has no
    table entry."""
    f = cells("colour", 8, 6, 65, 70, [6] * 7, style=0x40)
    f.depth, f.plane_pick = 2, 3
    f.colours = [0x000, 0xF80, 0x08F]
    rng = random.Random(4)
    f.planes = [[[1 if rng.random() < 0.5 else 0 for _ in range(f.modulo * 8)] for _ in range(8)] for _ in range(2)]
    return f


FONTS = [make_fixed, make_proportional, make_colour]

EXTENT_TEXTS = [b"", b"A", b"ABCDE", b"HELLO world", b"\x01~z{\xff", b"A\x00B"]
RENDERS = [
    # text, x, y, width, height, mask mode, clip (x, y, w, h) or None, colour
    (b"ABC", 0, 0, 30, 10, False, None, 0x123456),
    (b"ABC", -3, 1, 20, 10, False, (2, 2, 9, 5), 0xFF8000),
    (b"ZAq", -4, -2, 20, 8, True, None, None),
    (b"kerning", -2, 0, 40, 10, True, (0, 0, 5, 5), None),
    (b"BEEF", 1, 0, 28, 9, False, (0, 0, 100, 100), 0x00FF00),
]


def grid_text(rows):
    return ";".join("".join("%x" % (v & 0xFFFFFF) + "," for v in row) for row in rows)


def write(folder):
    os.makedirs(folder, exist_ok=True)
    cases = []
    for make in FONTS:
        f = make()
        os.makedirs(os.path.join(folder, f.name), exist_ok=True)
        with open(os.path.join(folder, f.name, str(f.y_size)), "wb") as out:
            out.write(f.size_file())
        with open(os.path.join(folder, f.name + ".font"), "wb") as out:
            out.write(contents_file([("%s/%d" % (f.name, f.y_size), f.y_size)]))
        for text in EXTENT_TEXTS:
            cases.append("extent %s %d %s %s" % (f.name, f.y_size, text.hex() or "-", " ".join(map(str, f.extent(text)))))
        for text, x, y, w, h, mask_mode, clip, colour in RENDERS:
            target, second = f.render(text, x, y, w, h, mask_mode, clip, colour)
            cases.append("render %s %d %s %d %d %d %d %d %s %d %s %s" % (
                f.name, f.y_size, text.hex(), x, y, w, h, 1 if mask_mode else 0,
                ",".join(map(str, clip)) if clip else "-", colour if colour is not None else -1,
                grid_text(target), grid_text(second) if f.colour() and mask_mode else "-"))
    # Only the "::incomplete" entry has size 8; size 9 is a real one.
    with open(os.path.join(folder, "incomplete.font"), "wb") as out:
        out.write(contents_file([("::incomplete", 8), ("fixed/8", 9)]))
    with open(os.path.join(folder, "cases.txt"), "w") as out:
        out.write("\n".join(cases) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit(__doc__)

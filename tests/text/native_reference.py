#!/usr/bin/python3
"""A reference for the native font engine (kind 3) on FreeType's Python
binding and fontTools: the system's sizing rule on the OS/2 (else hhea)
numbers, the four style faces with their emboldening and slant, glyphs
loaded for 1-bit (FT_LOAD_TARGET_MONO) or 8-bit (FT_LOAD_DEFAULT) drawing
and mapped to 65 levels, the ABC widths, the fractional pen with halves to
even, whole-pixel kerning and the run extent.

    native_reference.py metrics FONT SIZE POINTS DPI   "PPEM ASCENT DESCENT"
    native_reference.py kern FONT SIZE PAIR            the pair's pixels
    native_reference.py broken DIR     copies of Vera without vertical
        metrics ("Flat Face") and without units per em ("No Em")

text_reference.py draws runs of these fonts with the layout's model.
"""
import ctypes
import sys

import freetype
from freetype import raw
from fontTools.ttLib import TTFont

BOLD, ITALIC, ANTIALIAS = 2, 4, 16
UNSET = 10000.0
raw.FT_GlyphSlot_Embolden.argtypes = [ctypes.c_void_p]
raw.FT_GlyphSlot_Oblique.argtypes = [ctypes.c_void_p]
raw.FT_Get_Kerning.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_void_p]


def round_div(n, d):
    """n / d to the nearest integer, halves up."""
    return (2 * n + d) // (2 * d)


def mul_div(a, b, c):
    p = a * b
    return -((-p + c // 2) // c) if p < 0 else (p + c // 2) // c


def sizing(path, size, points, dpi):
    """(ppem, ascent, descent) of the system's rule, or None."""
    f = TTFont(path)
    upem = f['head'].unitsPerEm
    asc = desc = 0
    if 'OS/2' in f:
        asc, desc = f['OS/2'].usWinAscent, f['OS/2'].usWinDescent
    if asc + desc <= 0:
        asc, desc = f['hhea'].ascent, -f['hhea'].descent
    height = -mul_div(size, dpi, 72) if points else size
    if height == 0 or abs(height) > 4096 or upem <= 0 or asc + desc <= 0:
        return None
    ppem = round_div(height * upem, asc + desc) if height > 0 else -height
    if not 1 <= ppem <= 4096:
        return None
    return ppem, round_div(asc * ppem, upem), round_div(desc * ppem, upem)


def codes(data, encoding):
    """The characters of a run: code points of valid UTF-8 when asked for,
    else one per byte."""
    if encoding == 1:
        try:
            return [ord(c) for c in data.decode('utf-8')]
        except UnicodeDecodeError:
            pass
    return list(data)


class StyleFace:
    def __init__(self, path, embolden, oblique, size, points, dpi):
        self.face = freetype.Face(path)
        self.embolden, self.oblique = embolden, oblique
        self.ppem, self.ascent, self.descent = sizing(path, size, points, dpi)
        self.face.set_pixel_sizes(self.ppem, self.ppem)
        self.space = [self.glyph(self.face.get_char_index(32), aa, 1.0, 1.0) for aa in (False, True)]
        self.space = [sum(g[:3]) for g in self.space]

    def glyph(self, index, antialias, sx, sy):
        """(A, B, C, left, top, rows of levels: 0/1 plain, 0..64 anti-aliased,
        whether any byte of the bitmap is set)."""
        face = self.face
        try:
            face.load_glyph(index, freetype.FT_LOAD_DEFAULT if antialias else freetype.FT_LOAD_TARGET_MONO)
        except freetype.FT_Exception:
            return None
        slot = face.glyph
        ptr = ctypes.cast(slot._FT_GlyphSlot, ctypes.c_void_p)
        if self.embolden:
            raw.FT_GlyphSlot_Embolden(ptr)
        if self.oblique:
            raw.FT_GlyphSlot_Oblique(ptr)
        m = slot.metrics
        a, b = m.horiBearingX / 64.0, m.width / 64.0
        c = m.horiAdvance / 64.0 - a - b
        if (sx, sy) != (1.0, 1.0) and slot.format == freetype.FT_GLYPH_FORMAT_OUTLINE:
            t = freetype.FT_Matrix(int(sx * 65536), 0, 0, int(sy * 65536))
            raw.FT_Outline_Transform(ctypes.byref(slot._FT_GlyphSlot.contents.outline), ctypes.byref(t))
        try:
            slot.render(freetype.FT_RENDER_MODE_NORMAL if antialias else freetype.FT_RENDER_MODE_MONO)
        except freetype.FT_Exception:
            return None
        bm = slot.bitmap
        data = bytes(bm.buffer)
        rows = []
        for y in range(bm.rows):
            row = data[y * bm.pitch:(y + 1) * bm.pitch]
            if antialias:
                rows.append([(v * 64 + 127) // 255 for v in row[:bm.width]])
            else:
                rows.append([(row[x >> 3] >> (7 - (x & 7))) & 1 for x in range(bm.width)])
        row_bytes = bm.width if antialias else (bm.width + 7) // 8
        inked = any(any(data[y * bm.pitch:y * bm.pitch + row_bytes]) for y in range(bm.rows))
        return a, b, c, slot.bitmap_left, slot.bitmap_top, rows, inked

    def kerning(self, left, right):
        if not left or not right or not self.face.has_kerning:
            return 0
        v = freetype.FT_Vector()
        if raw.FT_Get_Kerning(ctypes.cast(self.face._FT_Face, ctypes.c_void_p), left, right,
                              freetype.FT_KERNING_DEFAULT, ctypes.byref(v)):
            return 0
        return int(v.x / 64)


class Native:
    """A kind-3 font of four style faces: [(path, embolden, oblique)] in the
    order regular, italic, bold, bold italic."""
    kind = 3

    def __init__(self, styles, size, points, dpi):
        self.styles = [StyleFace(p, e, o, size, points, dpi) for p, e, o in styles]
        r = self.styles[0]
        self.unscaled = (r.ascent + r.descent, r.ascent)
        self.height, self.baseline = self.unscaled
        self.sx = self.sy = 1.0

    def set_scale(self, sx, sy):
        import math
        self.sx, self.sy = sx, sy
        self.height = math.ceil(self.unscaled[0] * sy)
        self.baseline = math.ceil(self.unscaled[1] * sy)

    def style_face(self, style):
        return self.styles[(2 if style & BOLD else 0) | (1 if style & ITALIC else 0)]

    codes = staticmethod(codes)

    def steps(self, data, style, encoding):
        """(code, glyph or None, kerning) for each character."""
        s = self.style_face(style)
        codes = self.codes(data, encoding)
        indices = [s.face.get_char_index(c) for c in codes]
        for i, code in enumerate(codes):
            k = s.kerning(indices[i], indices[i + 1]) * self.sx if i + 1 < len(codes) else 0.0
            yield code, s.glyph(indices[i], bool(style & ANTIALIAS), self.sx, self.sy), k

    def glyphs(self, x, y, data, style, encoding):
        """Each drawn glyph as (left, top, rows), the pen starting at x."""
        s = self.style_face(style)
        pen = float(x)
        for code, g, k in self.steps(data, style, encoding):
            if code == 32:
                pen += s.space[1 if style & ANTIALIAS else 0] * self.sx
                continue
            if g is None:
                continue
            a, b, c, _, top, rows, inked = g
            if inked:
                yield round(a * self.sx + pen), self.baseline + y - top, rows
            pen += (a + b + c) * self.sx + k

    def extent(self, data, style, encoding):
        left, top, right, bottom, total = UNSET, UNSET, 0.0, 0.0, 0.0
        for _, g, k in self.steps(data, style, encoding):
            if g is None:
                continue
            a, b_, c, _, gt, rows, inked = g
            b = b_ * self.sx
            if inked:
                top, bottom = min(top, -gt), max(bottom, len(rows) - gt)
                b = max(len(rows[0]), round(b))
            start = a * self.sx + total
            right, left = max(right, start + b), min(left, start)
            total += b + (a + c) * self.sx + k
        inked = top != UNSET
        return [round(total), self.height, 0 if left == UNSET else round(left), round(top) if inked else 0,
                round(right), round(bottom) if inked else 0]

    def render(self, target, x, y, data, style, encoding):
        """Mask mode: 65 levels into an 8-bit plane (64 as 255, l as 4l, 0
        left alone), or 1-bit glyphs ORed into a plane of bits; clipped to
        the plane."""
        h, w = target.shape
        for gx, gy, rows in self.glyphs(x, y, data, style, encoding):
            for r, row in enumerate(rows):
                ty = gy + r
                if not 0 <= ty < h:
                    continue
                for m, v in enumerate(row):
                    tx = gx + m
                    if v and 0 <= tx < w:
                        if style & ANTIALIAS:
                            target[ty, tx] = 255 if v == 64 else 4 * v
                        else:
                            target[ty, tx] |= 1

    def kerning_pair(self, data, encoding, style=0):
        codes = self.codes(data, encoding)
        if len(codes) != 2:
            return 0
        s = self.style_face(style)
        return int(s.kerning(s.face.get_char_index(codes[0]), s.face.get_char_index(codes[1])) * self.sx)


def broken(folder):
    import os
    vera = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'text', 'fonts', 'vera',
                        'Vera.ttf')
    for family, file, change in [('Flat Face', 'flat.ttf', 'metrics'), ('No Em', 'noem.ttf', 'em')]:
        f = TTFont(vera)
        for record in f['name'].names:
            if record.nameID in (1, 4, 6, 16):
                record.string = family if record.nameID != 6 else family.replace(' ', '')
        if change == 'metrics':
            f['OS/2'].usWinAscent = f['OS/2'].usWinDescent = 0
            f['hhea'].ascent = f['hhea'].descent = 0
        else:
            f['head'].unitsPerEm = 0
        f.save(os.path.join(folder, file))


if __name__ == '__main__':
    if len(sys.argv) == 6 and sys.argv[1] == 'metrics':
        print(*sizing(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])))
    elif len(sys.argv) == 5 and sys.argv[1] == 'kern':
        s = sys.argv[4]
        f = Native([(sys.argv[2], False, False)] * 4, int(sys.argv[3]), 0, 72)
        print(f.kerning_pair(s.encode('utf-8'), 1))
    elif len(sys.argv) == 3 and sys.argv[1] == 'broken':
        broken(sys.argv[2])
    else:
        sys.exit(__doc__)

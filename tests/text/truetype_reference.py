#!/usr/bin/python3
"""A reference for the TrueType engine, step by step on FreeType's own
Python binding: sizing (the 100 pt measure, the em size t and t - 1, the
baseline estimate, point sizes), glyphs (no auto-hinter, emboldening,
shear, 8-bit or 1-bit rendering), the pen with C's truncating division,
kerning and the run extent.

    truetype_reference.py cases DPI VERA_DIR      the cases on stdout
    truetype_reference.py open FONT SIZE POINTS DPI  "HEIGHT BASELINE"
    truetype_reference.py pillow FONT PPEM TEXT   Pillow's mask of each
        character at PPEM pixels: "WIDTH ROWS HEX" a line, cut to the ink

Each case is a header line, then its open, extent, kerning and glyph lines,
then "end":
    case FONT|SIZE POINTS STYLE UTF8 TEXT_HEX SCALE_X SCALE_Y
    open HEIGHT BASELINE
    extent ADVANCE HEIGHT LEFT TOP RIGHT BOTTOM
    kern PAIR_HEX PIXELS                 (the first two characters)
    glyph X Y WIDTH ROWS PITCH MODE HEX  (X, Y from the line's top left;
                                          MODE 1 mono, 2 gray)
FONT is a path for the engine to open ("@Bitstream Vera Sans" a built-in).
"""
import ctypes
import math
import os
import sys

import freetype
from freetype import raw

BOLD, ITALIC, ANTIALIAS = 2, 4, 16
NO_AUTOHINT = freetype.FT_LOAD_NO_AUTOHINT
raw.FT_MulFix.restype = ctypes.c_long
raw.FT_MulFix.argtypes = [ctypes.c_long, ctypes.c_long]


def tdiv(a, b):
    """C's integer division: toward zero (Python's // floors)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def kerning(face, left, right):
    v = freetype.FT_Vector()
    if raw.FT_Get_Kerning(face._FT_Face, left, right, freetype.FT_KERNING_UNSCALED, ctypes.byref(v)):
        return 0
    return v.x


def rendered(face, index):
    """Loaded and rendered with 8-bit coverage, as the sizing does."""
    try:
        face.load_glyph(index, freetype.FT_LOAD_RENDER | NO_AUTOHINT)
    except freetype.FT_Exception:
        return None
    return face.glyph


def baseline_estimate(face, height):
    tops, belows = [], []
    for code in (ord('A'), 192, 196, ord('q')):
        index = face.get_char_index(code)
        slot = rendered(face, index) if index else None
        if slot:
            tops.append(slot.bitmap_top)
            belows.append(slot.bitmap.rows - slot.bitmap_top)
    if not tops:
        return tdiv(height * 3, 4)
    return tdiv(height + max(tops) - max(belows) + 1, 2)


class Font:
    def __init__(self, path, size, points, dpi):
        self.face = face = freetype.Face(path)
        self.scale_x = 1.0
        if points:
            self.res = dpi
            self.size_points(size)
            return
        self.res = 72
        face.set_char_size(0, 6400, 72, 72)
        ascent = descent = 0
        for code in range(33, 256):
            index = face.get_char_index(code)
            slot = rendered(face, index) if index else None
            if slot:
                ascent = max(ascent, slot.bitmap_top)
                descent = max(descent, slot.bitmap.rows - slot.bitmap_top)
        if ascent + descent == 0:
            self.size_points(size)
            return
        t = tdiv(size * 100, ascent + descent)
        self.size_value = t
        face.set_pixel_sizes(t - 1, 0)
        self.height = size
        self.baseline = baseline_estimate(face, size)

    def size_points(self, size):
        face = self.face
        self.size_value = size
        face.set_char_size(0, size * 64, self.res, self.res)
        y_scale = face.size.y_scale
        self.height = tdiv(raw.FT_MulFix(face.height, y_scale) + 32, 64)
        self.baseline = tdiv(raw.FT_MulFix(face.ascender, y_scale) + 32, 64)

    def set_scale(self, sx, sy, height):
        """The face's transform, and the baseline at the scaled height."""
        self.scale_x = sx
        self.face.set_transform(freetype.Matrix(int(sx * 65536), 0, 0, int(sy * 65536)), freetype.Vector(0, 0))
        self.height = height
        self.baseline = baseline_estimate(self.face, height)

    def ppem(self):
        return tdiv(self.size_value * self.res, 72)

    def glyph(self, index, style):
        """(left, top, advance, bitmap) or None."""
        face = self.face
        try:
            face.load_glyph(index, NO_AUTOHINT)
        except freetype.FT_Exception:
            return None
        slot = face.glyph
        advance = slot.metrics.horiAdvance
        outline = ctypes.byref(slot._FT_GlyphSlot.contents.outline)
        if style & BOLD:
            s = tdiv(raw.FT_MulFix(face.units_per_EM, face.size.y_scale), 24)
            raw.FT_Outline_Embolden(outline, freetype.FT_Pos(s))
            advance += 2 * s
        if style & ITALIC:
            shear = freetype.FT_Matrix(0x10000, 0x6000, 0, 0x10000)
            raw.FT_Outline_Transform(outline, ctypes.byref(shear))
        mode = freetype.FT_RENDER_MODE_NORMAL if style & ANTIALIAS else freetype.FT_RENDER_MODE_MONO
        try:
            slot.render(mode)
        except freetype.FT_Exception:
            return None
        return slot.bitmap_left, slot.bitmap_top, advance, slot.bitmap

    def pen(self, a, k):
        x_ppem, units = self.face.size.x_ppem, self.face.units_per_EM
        return int(tdiv((tdiv(a * 1024, x_ppem) + tdiv(k * 65536, units)) * self.ppem(), 65536) * self.scale_x)

    def kerning_pixels(self, k):
        return tdiv(tdiv(k * 65536, self.face.units_per_EM) * self.ppem(), 65536)


def run(font, codes, style, out):
    """The glyph lines of a run and its extent."""
    face = font.face
    pen = 0
    left, top, right, bottom = 10000, 10000, 0, 0
    indices = [face.get_char_index(c) for c in codes]
    has_kerning = face.has_kerning
    for i, code in enumerate(codes):
        k = 0
        if has_kerning and i + 1 < len(codes) and indices[i] and indices[i + 1]:
            k = kerning(face, indices[i], indices[i + 1])
        g = font.glyph(indices[i], style)
        if g is None:
            continue
        gl, gt, advance, bitmap = g
        x = pen + gl
        data = bytes(bitmap.buffer)
        out.append('glyph %d %d %d %d %d %d %s' % (x, font.baseline - gt, bitmap.width, bitmap.rows, bitmap.pitch,
                                                   bitmap.pixel_mode, data.hex() or '-'))
        if code != 32:
            left, right = min(left, x), max(right, x + bitmap.width)
            top, bottom = min(top, -gt), max(bottom, bitmap.rows - gt)
        pen += font.pen(advance, k)
    return pen, (0 if left == 10000 else left), (0 if top == 10000 else top), right, bottom


FONTS = ['@Bitstream Vera Sans', '@Bitstream Vera Serif', '@Bitstream Vera Sans Mono',
         '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf']
BUILTIN_FILES = {'@Bitstream Vera Sans': 'Vera.ttf', '@Bitstream Vera Serif': 'VeraSe.ttf',
                 '@Bitstream Vera Sans Mono': 'VeraMono.ttf'}
SIZES = [(9, 0), (13, 0), (20, 0), (48, 0), (12, 1)]
STYLES = [1, ANTIALIAS, BOLD, ITALIC, BOLD | ITALIC | ANTIALIAS]
TEXTS = ['Hamburgefonstiv', 'AVATAR To.', '\u00e0\u00c4\u00e9\u00df\u00a9']
# Scaled runs: the fonts at 20 pixels, the scale set after opening.
SCALES = [(2.0, 1.5), (0.5, 0.75)]


def one_case(out, name, font, size, points, style, text, utf8, scale):
    data = text.encode('utf-8' if utf8 else 'latin-1')
    out.append('case %s|%d %d %d %d %s %r %r' % (name, size, points, style, utf8, data.hex(), scale[0], scale[1]))
    out.append('open %d %d' % (font.height, font.baseline))
    glyphs = []
    advance, left, top, right, bottom = run(font, [ord(c) for c in text], style, glyphs)
    out.append('extent %d %d %d %d %d %d' % (advance, font.height, left, top, right, bottom))
    a, b = font.face.get_char_index(ord(text[0])), font.face.get_char_index(ord(text[1]))
    k = kerning(font.face, a, b) if font.face.has_kerning and a and b else 0
    out.append('kern %s %d' % (data[:len(text[:2].encode('utf-8' if utf8 else 'latin-1'))].hex(),
                               font.kerning_pixels(k)))
    out.extend(glyphs)
    out.append('end')


def cases(dpi, vera_dir):
    out = []
    paths = {name: os.path.join(vera_dir, BUILTIN_FILES[name]) if name in BUILTIN_FILES else name for name in FONTS}
    for name in FONTS:
        for size, points in SIZES:
            font = Font(paths[name], size, points, dpi)
            for style in STYLES:
                for text in TEXTS:
                    for utf8 in (0, 1):
                        one_case(out, name, font, size, points, style, text, utf8, (1.0, 1.0))
    for name in (FONTS[0], FONTS[3]):
        for scale in SCALES:
            font = Font(paths[name], 20, 0, dpi)
            font.set_scale(scale[0], scale[1], math.ceil(20 * scale[1]))
            for style in STYLES:
                one_case(out, name, font, 20, 0, style, TEXTS[1], 0, scale)
    return out


def pillow_masks(path, ppem, text):
    from PIL import ImageFont
    font = ImageFont.truetype(path, ppem)
    out = []
    for c in text:
        mask, _ = font.getmask2(c, mode='L')
        w, h = mask.size
        pixels = bytes(mask.getpixel((x, y)) for y in range(h) for x in range(w))
        rows = [pixels[y * w:(y + 1) * w] for y in range(h)]
        while rows and not any(rows[0]):
            rows.pop(0)
        while rows and not any(rows[-1]):
            rows.pop()
        cols = [x for x in range(w) if any(r[x] for r in rows)]
        if not cols:
            out.append('0 0 -')
            continue
        rows = [r[cols[0]:cols[-1] + 1] for r in rows]
        out.append('%d %d %s' % (cols[-1] - cols[0] + 1, len(rows), b''.join(rows).hex()))
    return out


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'cases':
        sys.stdout.write('\n'.join(cases(int(sys.argv[2]), sys.argv[3])) + '\n')
    elif len(sys.argv) == 6 and sys.argv[1] == 'open':
        font = Font(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
        print(font.height, font.baseline)
    elif len(sys.argv) == 5 and sys.argv[1] == 'pillow':
        sys.stdout.write('\n'.join(pillow_masks(sys.argv[2], int(sys.argv[3]), sys.argv[4])) + '\n')
    else:
        sys.exit(__doc__)

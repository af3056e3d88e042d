#!/usr/bin/python3
"""A model of the styled-text renderer in numpy, for the pixel tests: the
layout (tags, blanks, tabs, words, wrapping), trimming, geometry and
alignment, and the rendering of each run (synthetic bold and italic, the
underline, shadow and edge, plain and anti-aliased, the body and its
blends), placed into a selected brush or onto a display. Glyphs come from
FreeType's Python binding by the steps of truetype_reference.py (kind 4),
from the built-in font's cell table in topaz_glyphs.cpp (kind 1), and from
bitmap_fonts.py's colour font (kind 2), and for the system's fonts (kind 3)
by the steps of native_reference.py on the faces the native tests install.

    text_reference.py write SET DIR DPI   the applet DIR/t.tl of the cases of
                                          SET and the model's pictures
                                          (DIR/model.npz)
    text_reference.py check DIR           compares the pictures the applet
                                          saved with the model's: "ok N", or
                                          the cases that differ
    text_reference.py measure FONT SIZE TEXT...  TextExtent's fields, the
                                          width and the kerning of each text
SET is one of the case sets below; DPI is the display's vertical resolution
(for point sizes).
"""
import os
import re
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bitmap_fonts  # noqa: E402
import native_reference as nr  # noqa: E402
import truetype_reference as ttr  # noqa: E402

NORMAL, BOLD, ITALIC, UNDERLINED, ANTIALIAS, SHADOW, EDGE = 1, 2, 4, 8, 16, 32, 64
CENTER, LEFT, RIGHT, JUSTIFIED = -100000, -90000, -80000, -110001
ROOT = os.path.dirname(os.path.dirname(HERE))
VERA = os.path.join(ROOT, 'src', 'text', 'fonts', 'vera')
DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
FACES = {'Bitstream Vera Sans': 'Vera.ttf', 'Bitstream Vera Serif': 'VeraSe.ttf',
         'Bitstream Vera Sans Mono': 'VeraMono.ttf'}
BACKGROUND = 0x336699


def tdiv(a, b):
    return ttr.tdiv(a, b)


# ---- fonts ------------------------------------------------------------------------------------
def latin1_of(text_bytes):
    """The bitmap engine's conversion of UTF-8: '?' for what Latin-1 lacks."""
    out, i = [], 0
    while i < len(text_bytes):
        c = text_bytes[i]
        if c < 0x80:
            out.append(c)
            i += 1
        elif c in (0xC2, 0xC3) and i + 1 < len(text_bytes) and text_bytes[i + 1] & 0xC0 == 0x80:
            out.append(text_bytes[i + 1] if c == 0xC2 else text_bytes[i + 1] + 64)
            i += 2
        else:
            out.append(ord('?'))
            i += 1
            while i < len(text_bytes) and text_bytes[i] & 0xC0 == 0x80:
                i += 1
    return out


class TrueType:
    kind = 4

    def __init__(self, path, size, points, dpi):
        self.font = ttr.Font(path, size, points, dpi)
        self.height, self.baseline = self.font.height, self.font.baseline
        self.glyphs = {}

    def codes(self, data, encoding):
        return nr.codes(data, encoding)

    def glyph(self, index, style):
        key = (index, style & (BOLD | ITALIC | ANTIALIAS))
        if key not in self.glyphs:
            g = self.font.glyph(index, style)
            if g is None:
                self.glyphs[key] = None
            else:
                left, top, advance, bitmap = g
                w, rows, pitch = bitmap.width, bitmap.rows, bitmap.pitch
                data = bytes(bitmap.buffer)
                a = np.zeros((rows, w), np.uint8)
                for y in range(rows):
                    row = data[y * pitch:(y + 1) * pitch]
                    for x in range(w):
                        if bitmap.pixel_mode == 1:
                            a[y, x] = (row[x >> 3] >> (7 - (x & 7))) & 1
                        else:
                            a[y, x] = row[x]
                self.glyphs[key] = (left, top, advance, a)
        return self.glyphs[key]

    def walk(self, data, style, encoding):
        face = self.font.face
        codes = self.codes(data, encoding)
        indices = [face.get_char_index(c) for c in codes]
        pen = 0
        for i, code in enumerate(codes):
            k = 0
            if face.has_kerning and i + 1 < len(codes) and indices[i] and indices[i + 1]:
                k = ttr.kerning(face, indices[i], indices[i + 1])
            g = self.glyph(indices[i], style)
            if g is None:
                continue
            yield code, g, pen
            pen += self.font.pen(g[2], k)
        self.last_pen = pen

    def extent(self, data, style, encoding):
        left, top, right, bottom = 10000, 10000, 0, 0
        for code, (gl, gt, _, a), pen in self.walk(data, style, encoding):
            if code == 32:
                continue
            x = pen + gl
            left, right = min(left, x), max(right, x + a.shape[1])
            top, bottom = min(top, -gt), max(bottom, a.shape[0] - gt)
        advance = self.last_pen
        return [advance, self.height, 0 if left == 10000 else left, 0 if top == 10000 else top, right, bottom]

    def render(self, target, x, y, data, style, encoding):
        """Mask mode into an 8-bit plane (anti-aliased: non-zero bytes written
        over) or a plane of 0/1 bits (ORed)."""
        h, w = target.shape
        for _, (gl, gt, _, a), pen in self.walk(data, style, encoding):
            gx, gy = x + pen + gl, y + self.baseline - gt
            x0, y0 = max(gx, 0), max(gy, 0)
            x1, y1 = min(gx + a.shape[1], w), min(gy + a.shape[0], h)
            if x1 <= x0 or y1 <= y0:
                continue
            part = a[y0 - gy:y1 - gy, x0 - gx:x1 - gx]
            region = target[y0:y1, x0:x1]
            if style & ANTIALIAS:
                np.copyto(region, part, where=part != 0)
            else:
                region |= part

    def kerning_pair(self, data, encoding):
        codes = self.codes(data, encoding)
        if len(codes) != 2:
            return 0
        face = self.font.face
        a, b = face.get_char_index(codes[0]), face.get_char_index(codes[1])
        if not a or not b:
            return 0
        k = ttr.kerning(face, a, b) if face.has_kerning else 0
        return self.font.kerning_pixels(k)


def topaz_cells():
    cells = []
    with open(os.path.join(ROOT, 'src', 'text', 'fonts', 'topaz_glyphs.cpp')) as f:
        for line in f:
            m = re.match(r'\s*\{((?:0x[0-9A-F]{2}, ){7}0x[0-9A-F]{2})\}', line)
            if m:
                cells.append([int(v, 16) for v in m.group(1).split(', ')])
    assert len(cells) == 188
    return cells


def topaz_cell_of(code):
    if code < 32:
        return 187
    if code < 128:
        return code - 32
    if code < 160:
        return 96
    if code == 160:
        return 0
    if code <= 241:
        return code - 161 + 97
    return {242: 210 - 64, 243: 211 - 64, 244: 178, 245: 213 - 64, 246: 214 - 64, 247: 179,
            248: 48 - 32}.get(code, code - 249 + 180)


class Topaz:
    kind = 1
    height, baseline = 8, 6

    def __init__(self):
        self.cells = topaz_cells()

    def codes(self, data, encoding):
        return latin1_of(data) if encoding == 1 else list(data)

    def extent(self, data, style, encoding):
        n = len(self.codes(data, encoding))
        return [8 * n, 8, 0, -6, 8 * n - 1, 1]

    def render(self, target, x, y, data, style, encoding):
        h, w = target.shape
        for i, code in enumerate(self.codes(data, encoding)):
            rows = self.cells[topaz_cell_of(code)]
            for r in range(8):
                for m in range(8):
                    tx, ty = x + 8 * i + m, y + r
                    if 0 <= tx < w and 0 <= ty < h and rows[r] & (0x80 >> m):
                        target[ty, tx] = 1


class ColourFont:
    """bitmap_fonts.py's colour font: 8 rows, baseline 6, codes 65-70, 6 wide."""
    kind = 2

    def __init__(self):
        self.f = bitmap_fonts.make_colour()
        self.height, self.baseline = self.f.y_size, self.f.baseline

    def codes(self, data, encoding):
        return latin1_of(data) if encoding == 1 else list(data)

    def extent(self, data, style, encoding):
        e = self.f.extent(self.codes(data, encoding))
        return e[:6]

    def render(self, colours, mask, x, y, data, encoding):
        """Mask mode: each cell's colours through the font mask, the cell's
        mask copied (cleared bits too) into the second target."""
        f = self.f
        h, w = mask.shape
        pen = x
        for c in self.codes(data, encoding):
            g = f.glyph(c)
            pen += f.kern(g)
            width = f.widths[g]
            if width:
                for r in range(f.y_size):
                    for m in range(width):
                        tx, ty = pen + m, y + r
                        if not (0 <= tx < w and 0 <= ty < h):
                            continue
                        p = f.strip_pixel(r, f.offsets[g] + m)
                        visible = p != bitmap_fonts.KEY
                        if visible:
                            colours[ty, tx] = p
                        mask[ty, tx] = 1 if visible else 0
            pen += f.advance(g)


# The native fonts of the native tests' fontconfig folder by the name a
# script opens them with: the face of each style (regular, italic, bold,
# bold italic) with its emboldening and slant.
DEJAVU_DIR = '/usr/share/fonts/truetype/dejavu/'


def dejavu(regular, bold=None):
    r, b = DEJAVU_DIR + regular, DEJAVU_DIR + (bold or regular)
    return [(r, False, False), (r, False, True), (b, not bold, False), (b, not bold, True)]


NATIVE_FACES = {
    'DejaVu Sans': dejavu('DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'),
    'DejaVu Sans Bold': dejavu('DejaVuSans-Bold.ttf', 'DejaVuSans-Bold.ttf'),
    'DejaVu Sans Condensed': dejavu('DejaVuSansCondensed.ttf'),
    'DejaVu Sans Light': dejavu('DejaVuSans-ExtraLight.ttf'),
    'Bitstream Vera Sans': [(os.path.join(VERA, 'Vera.ttf'), b, i) for i, b in
                            ((False, False), (True, False), (False, True), (True, True))],
    'linked': dejavu('DejaVuSansMono.ttf'),
}


def open_font(name, size, points, dpi):
    if name.startswith('native:'):
        return nr.Native(NATIVE_FACES[name[7:]], size, points, dpi)
    if name == 'topaz':
        return Topaz()
    if name == 'colour':
        return ColourFont()
    path = os.path.join(VERA, FACES[name]) if name in FACES else name
    return TrueType(path, size, points, dpi)


# ---- style measure ------------------------------------------------------------------------------
def shadow_margins(size, direction):
    sides = [(0, 1, 0, 0), (0, 1, 1, 0), (0, 0, 1, 0), (0, 0, 1, 1),
             (0, 0, 0, 1), (1, 0, 0, 1), (1, 0, 0, 0), (1, 1, 0, 0)]
    s = sides[direction if 0 <= direction <= 7 else 3]
    return [v * size for v in s]  # left, top, right, bottom


def shadow_offset(size, direction):
    left, top, right, bottom = shadow_margins(size, direction)
    return right - left, bottom - top


class Extent:
    def __init__(self, font, data, style, encoding):
        flags = style['flags']
        advance, height, left, top, right, bottom = font.extent(data, flags, encoding)
        height = font.height
        synthetic = font.kind != 3  # the native engine draws bold and italic itself
        if flags & BOLD and not flags & ANTIALIAS and synthetic:
            right += 1
        if flags & ITALIC and synthetic:
            right += font.baseline // 2
            left -= (font.height - font.baseline) // 2
        self.advance, self.height, self.left, self.top, self.right, self.bottom = (
            advance, height, left, top, right, bottom)
        self.box = advance if right < advance else right + 1
        mt = mb = ml = mr = 0
        if flags & EDGE:
            e = style['edge_size']
            mt, ml, mb, mr = -e, -e, e, e
        if flags & SHADOW:
            l, t, r, b = shadow_margins(style['shadow_size'], style['shadow_dir'])
            mt, ml, mr, mb = mt - t, ml - l, mr + r, mb + b
        self.mt, self.mb, self.ml, self.mr = mt, mb, ml, mr


# ---- tags -------------------------------------------------------------------------------------
BLANKS = b' \t\n\r'


class TagError(Exception):
    pass


def parse_number(text, i):
    m = re.compile(rb'-?(\$[0-9a-fA-F]+|0x[0-9a-fA-F]+|%[01]+|[0-9]+(\.[0-9]+)?)').match(text, i)
    if not m:
        raise TagError('value')
    s = m.group(0)
    neg = s.startswith(b'-')
    body = s[1:] if neg else s
    if body.startswith(b'$'):
        v = int(body[1:], 16)
    elif body.startswith(b'0x'):
        v = int(body[2:], 16)
    elif body.startswith(b'%'):
        v = int(body[1:], 2)
    else:
        v = int(float(body))
    return (-v if neg else v), m.end()


def skip(text, i):
    while i < len(text) and text[i] in BLANKS:
        i += 1
    return i


def u32(v):
    return v & 0xFFFFFFFF


def i32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= 1 << 31 else v


def parse_tag(text, i, style, colours):
    """The tag at text[i] == '['; returns (new style, end)."""
    s = dict(style)
    p = skip(text, i + 1)
    closing = p < len(text) and text[p:p + 1] == b'/'
    if closing:
        p = skip(text, p + 1)
    q = p
    while q < len(text) and chr(text[q]).isalpha() and text[q] < 128:
        q += 1
    name = text[p:q].lower()
    p = q
    bit = {b'b': BOLD, b'i': ITALIC, b'u': UNDERLINED}.get(name, 0)

    def values(p, most):
        out = []
        p = skip(text, p)
        while True:
            v, p = parse_number(text, p)
            out.append(v)
            p = skip(text, p)
            if p >= len(text) or text[p:p + 1] != b',' or len(out) == most:
                return out, p
            p = skip(text, p + 1)

    if bit:
        s['flags'] = s['flags'] & ~bit if closing else s['flags'] | bit
    elif name.startswith(b'color'):
        if closing:
            s['colour'] = colours.pop()
        else:
            p = skip(text, p)
            v, p = values(p + 1, 1)
            colours.append(s['colour'])
            s['colour'] = u32(v[0])
    elif name.startswith(b'shadow') or name.startswith(b'edge'):
        shadow = name.startswith(b's')
        flag = SHADOW if shadow else EDGE
        if closing:
            s['flags'] &= ~flag
        else:
            s['flags'] |= flag
            r = skip(text, p)
            if r < len(text) and text[r:r + 1] == b'=':
                v, p = values(r + 1, 3 if shadow else 2)
                key = 'shadow' if shadow else 'edge'
                s[key + '_colour'] = u32(v[0])
                if len(v) > 1:
                    s[key + '_size'] = i32(v[1])
                if len(v) > 2:
                    s['shadow_dir'] = i32(v[2]) & 255
    p = skip(text, p)
    assert text[p:p + 1] == b']'
    return s, p + 1


# ---- layout -------------------------------------------------------------------------------------
class Run:
    def __init__(self, start, length, x, y, word_start, style):
        self.start, self.length, self.x, self.y = start, length, x, y
        self.word_start, self.style = word_start, style
        self.e = None


class Layout:
    def __init__(self, font, job, print_mode, raw=False):
        self.font, self.job = font, job
        text = job['text'] or b' '
        self.cleaned = bytearray()
        self.runs = []
        self.H = font.height
        self.enc = job['encoding']
        self.space = Extent(font, b' ', job['style'], self.enc).advance
        self.style = dict(job['style'])
        self.pending = None  # [start, x, word_start, style]
        self.pen = job['start_x']
        self.line_y = 0
        self.next_ws = False
        self.words = self.line_words = self.wrap_index = 0
        self.wrap = job['wrap']
        self.tab_stops = print_mode
        self.colours = []
        self.wrap_record, self.tab_record = [], []
        justified = job['align'] == JUSTIFIED
        i, n = 0, len(text)
        while i < n:
            c = text[i:i + 1]
            if c == b'\r':
                i += 1
            elif c == b'\n':
                self.flush()
                self.new_line()
                self.next_ws = True
                i += 1
            elif c == b' ' or (c == b'\t' and not print_mode):
                if justified:
                    self.flush()
                    self.pen += self.space
                else:
                    self.append(ord(' '), False)
                self.next_ws = True
                i += 1
            elif c == b'\t':
                self.tab()
                i += 1
            else:
                i = self.word(text, i, raw)
        self.flush()
        self.pen_x, self.pen_y = self.pen, self.line_y

    def measure(self, r):
        r.e = Extent(self.font, bytes(self.cleaned[r.start:r.start + r.length]), r.style, self.enc)

    def append(self, c, word_start):
        if self.pending is None:
            self.pending = [len(self.cleaned), self.pen, word_start, self.style]
        self.cleaned.append(c)

    def flush(self):
        if self.pending is None:
            return
        start, x, ws, style = self.pending
        self.pending = None
        r = Run(start, len(self.cleaned) - start, x, self.line_y, ws, style)
        self.measure(r)
        self.pen = r.x + r.e.advance
        self.runs.append(r)

    def new_line(self):
        self.pen = 0
        self.line_y += self.H
        self.line_words = 0

    def tab(self):
        self.flush()
        job = self.job
        stop = -1
        for k, s in enumerate(job['tabs']):
            if self.pen + job['left'] < s:
                stop = k
                break
        if stop >= 0 and self.wrap > 0 and job['tabs'][stop] >= self.wrap:
            stop = -1
        self.tab_record.append(stop)
        if stop < 0:
            self.new_line()
        else:
            self.pen = job['tabs'][stop] - job['left']
        self.next_ws = True

    def word(self, text, i, raw):
        starts_word = self.next_ws
        self.next_ws = False
        begin = len(self.cleaned)
        first_run = len(self.runs)
        while i < len(text) and text[i] not in BLANKS:
            c = text[i]
            first = len(self.cleaned) == begin
            if c in b'[]' and text[i + 1:i + 2] == bytes([c]):
                self.append(c, first and starts_word)
                i += 2
            elif c == ord('[') and not raw:
                s, i = parse_tag(text, i, self.style, self.colours)
                if s != self.style:
                    self.flush()
                self.style = s
            else:
                self.append(c, first and starts_word)
                i += 1
        self.end_word(begin, first_run)
        return i

    def end_word(self, begin, first_run):
        number = self.words
        self.words += 1
        if len(self.cleaned) == begin:
            return
        self.line_words += 1
        table = self.job.get('wrap_table')
        if table is not None:
            if self.wrap_index < len(table) and table[self.wrap_index] == number:
                self.wrap_index += 1
                self.break_word(begin, first_run, number, record=False)
            return
        if self.wrap <= 0:
            return
        right = None
        for r in self.runs[first_run:]:
            v = r.x + r.e.box + r.e.mr
            right = v if right is None else max(right, v)
        if self.pending is not None:
            start, x, _, style = self.pending
            e = Extent(self.font, bytes(self.cleaned[start:]), style, self.enc)
            v = x + e.box + e.mr
            right = v if right is None else max(right, v)
        if right > self.wrap:
            self.break_word(begin, first_run, number, record=True)

    def break_word(self, begin, first_run, number, record):
        holder = self.runs[first_run] if first_run < len(self.runs) and self.runs[first_run].start < begin else None
        pending_holds = holder is None and self.pending is not None and self.pending[0] < begin
        word_x = self.pen
        if holder or pending_holds:
            start, x, style = (holder.start, holder.x, holder.style) if holder else (
                self.pending[0], self.pending[1], self.pending[3])
            word_x = x + Extent(self.font, bytes(self.cleaned[start:begin]), style, self.enc).advance
        elif first_run < len(self.runs):
            word_x = self.runs[first_run].x
        if self.line_words == 1 and word_x <= 0:
            return
        if record:
            self.wrap_record.append(number)
        if pending_holds:
            start, x, ws, style = self.pending
            prefix = Run(start, begin - start, x, self.line_y, ws, style)
            self.measure(prefix)
            self.runs.append(prefix)
            self.pending = [begin, 0, True, style]
            self.pen = 0
            self.line_y += self.H
            self.line_words = 1
            return
        self.line_y += self.H
        self.line_words = 1
        frm = first_run
        if holder:
            rest = Run(begin, holder.length - (begin - holder.start), word_x, holder.y, True, holder.style)
            holder.length = begin - holder.start
            self.measure(holder)
            self.measure(rest)
            self.runs.insert(first_run + 1, rest)
            frm = first_run + 1
        for r in self.runs[frm:]:
            r.x -= word_x
            r.y = self.line_y
        self.pen -= word_x
        if self.pending is not None:
            self.pending[1] -= word_x

    def trim(self, align):
        runs = self.runs
        for i in range(len(runs) - 1, -1, -1):
            r = runs[i]
            last = i + 1 == len(runs) or runs[i + 1].y != r.y
            if not last or (not r.style['flags'] & UNDERLINED and align == LEFT):
                continue
            n = r.length
            while n > 0 and self.cleaned[r.start + n - 1] == ord(' '):
                n -= 1
            if n == r.length:
                continue
            if n == 0:
                del runs[i]
                continue
            r.length = n
            self.measure(r)

    def text_of(self, r):
        return bytes(self.cleaned[r.start:r.start + r.length])


def align(layout, first_line_offset, wrap, alignment):
    runs, H = layout.runs, layout.H
    one_line = all(r.y == 0 for r in runs)
    flo = first_line_offset if one_line else 0
    if one_line:
        for r in runs:
            r.x -= first_line_offset
    lo = min([0] + [min(r.e.left, 0) + r.e.ml + r.x for r in runs])
    to = min([0] + [r.e.mt for r in runs])
    width = max(r.x + r.e.box + r.e.mr for r in runs) - lo
    if wrap > 0:
        width = min(width, wrap - lo)
    width = max(width, 1)
    height = max([0] + [r.e.mb for r in runs]) + max(r.y for r in runs) + H - to + 1
    edge = min(max(r.x + r.e.right + 1 for r in runs), width - 1)
    lines = []
    for i, r in enumerate(runs):
        if i == 0 or r.y != runs[i - 1].y:
            lines.append([i, i + 1])
        else:
            lines[-1][1] = i + 1
    for li, (a, b) in enumerate(lines):
        last = runs[b - 1]
        free = edge - (last.x + last.e.right + 1)
        shift = free if alignment == RIGHT else (int(free / 2) if alignment == CENTER else 0)
        for r in runs[a:b]:
            r.x += shift
        if alignment == JUSTIFIED and free > 0:
            below = li + 1 < len(lines) and runs[lines[li + 1][0]].y == last.y + H
            gaps = [i for i in range(a + 1, b) if runs[i].word_start]
            if not gaps or (not below and free // len(gaps) > 2 * layout.space):
                continue
            shift, g = 0, 0
            for i in range(a + 1, b):
                if g < len(gaps) and gaps[g] == i:
                    shift += free // len(gaps) + (1 if g < free % len(gaps) else 0)
                    g += 1
                runs[i].x += shift
    return lo, to, width, height, flo


# ---- rendering ----------------------------------------------------------------------------------
def mix(d, s, w):
    """Per channel (d (256 - w) + s w) >> 8 of 0xRRGGBB arrays."""
    d, s, w = d.astype(np.int64), np.int64(s) if np.isscalar(s) else s.astype(np.int64), w.astype(np.int64)
    out = np.zeros(d.shape, np.int64)
    for shift in (16, 8, 0):
        dc, sc = (d >> shift) & 255, (s >> shift) & 255
        out |= ((dc * (256 - w) + sc * w) >> 8) << shift
    return out.astype(np.uint32)


class Planes:
    def __init__(self, w, h, alpha):
        self.colour = np.zeros((h, w), np.uint32)
        self.alpha = np.zeros((h, w), np.uint8) if alpha else None
        self.mask = None if alpha else np.zeros((h, w), bool)
        self.w, self.h = w, h

    def window(self, src, x, y):
        """The part of src (h x w) at (x, y) that lies on the planes:
        (source slice, plane slice) or None."""
        sh, sw = src.shape
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + sw, self.w), min(y + sh, self.h)
        if x1 <= x0 or y1 <= y0:
            return None
        return (slice(y0 - y, y1 - y), slice(x0 - x, x1 - x)), (slice(y0, y1), slice(x0, x1))

    def paint_mask(self, g, x, y, colour):
        w = self.window(g, x, y)
        if not w:
            return
        s, d = w
        sel = g[s].astype(bool)
        self.colour[d][sel] = colour & 0xFFFFFF
        if self.mask is not None:
            self.mask[d] |= sel
        else:
            self.alpha[d][sel] = 255 - (colour >> 24)

    def paint_colour_only(self, reach, x, y, colour):
        w = self.window(reach, x, y)
        if w:
            s, d = w
            self.colour[d][reach[s].astype(bool)] = colour & 0xFFFFFF

    def coverage(self, k, x, y, colour, mode):
        w = self.window(k, x, y)
        if not w:
            return
        s, d = w
        c = k[s].astype(np.int64)
        nz = c != 0
        rgb = colour & 0xFFFFFF
        C = self.colour[d]
        if mode == 'solid':
            C[nz] = rgb
        elif mode == 'blend':
            mixed = mix(C, rgb, c)
            C[nz] = np.where(c == 255, rgb, mixed)[nz]
        else:  # combine into the alpha plane at the colour's opacity
            level = 255 - (colour >> 24)
            A = self.alpha[d].astype(np.int64)
            mixed = mix(C, rgb, c)
            zero = A == 0
            C[nz & zero] = rgb
            C[nz & ~zero] = mixed[nz & ~zero]
            newa = np.where(zero, level * c // 255, level * ((A * (256 - c) + c * c) >> 8) // 255)
            self.alpha[d][nz] = newa[nz].astype(np.uint8)

    def alpha_copy(self, k, x, y, mode, level=0):
        w = self.window(k, x, y)
        if not w:
            return
        s, d = w
        src = k[s].astype(np.int64)
        nz = src != 0
        val = level * src // 255 if mode == 'scale' else 255 - src
        self.alpha[d][nz] = val[nz].astype(np.uint8)


def square_sums(plane, e, k_first=0):
    """The sums of the (2e+1)-square of positions (its first k_first columns
    left out), saturated at 65,535."""
    h, w = plane.shape
    p = plane.astype(np.int64)
    rows = np.zeros((h, w + 2 * e), np.int64)
    c = np.concatenate([np.zeros((h, 1), np.int64), np.cumsum(p, axis=1)], axis=1)
    for X in range(w + 2 * e):
        lo, hi = max(X - 2 * e, 0), min(X - k_first, w - 1)
        if hi >= lo:
            rows[:, X] = c[:, hi + 1] - c[:, lo]
    out = np.zeros((h + 2 * e, w + 2 * e), np.int64)
    c = np.concatenate([np.zeros((1, w + 2 * e), np.int64), np.cumsum(rows, axis=0)], axis=0)
    for Y in range(h + 2 * e):
        lo, hi = max(Y - 2 * e, 0), min(Y, h - 1)
        if hi >= lo:
            out[Y] = c[hi + 1] - c[lo]
    return np.minimum(out, 65535)


def underline_of(font):
    b, H = font.baseline, font.height
    d = H - b
    if b == H:
        return b, 1
    if d == 1:
        return b + 1, 1
    t = max(1, d // 3)
    return b + t, t


def italic_rows(font, rows):
    n = font.baseline // 2
    for j in range(rows):
        if (font.baseline - j) % 2 == 0:
            n -= 1
        yield j, n


def render(layout, geo, alignment):
    font = layout.font
    lo, to, width, height, _ = geo
    runs = layout.runs

    def needs_alpha(r):
        f, s = r.style['flags'], r.style
        return (f & ANTIALIAS or s['colour'] >> 24 or (f & SHADOW and s['shadow_colour'] >> 24)
                or (f & EDGE and s['edge_colour'] >> 24))

    p = Planes(width, height, any(needs_alpha(r) for r in runs))
    sh = font.height + 1

    def area(i):
        r = runs[i]
        pen = -min(r.e.left, 0)
        under = 0
        if r.style['flags'] & UNDERLINED:
            under = r.e.advance
            nxt = runs[i + 1] if i + 1 < len(runs) else None
            if alignment == JUSTIFIED and nxt and nxt.y == r.y and nxt.style['flags'] & UNDERLINED:
                under = max(0, nxt.x - r.x + 1)
        return pen, under, max(r.e.box + pen, pen + under)

    sw = max(area(i)[2] for i in range(len(runs)))
    for i, r in enumerate(runs):
        pen, under, rw = area(i)
        x, y = r.x - pen - lo, r.y - to
        s, f = r.style, r.style['flags']
        text = layout.text_of(r)
        if font.kind == 2:
            colours = np.zeros((sh, sw), np.uint32)
            mask = np.zeros((sh, sw), np.uint8)
            font.render(colours, mask, pen, 0, text, layout.enc)
            if under:
                top, thick = underline_of(font)
                colours[top:top + thick, pen:pen + under] = s['colour'] & 0xFFFFFF
                mask[top:top + thick, pen:pen + under] = 1
            rows = italic_rows(font, sh) if f & ITALIC else [(j, 0) for j in range(sh)]
            for j, shift in rows:
                a, b = max(0, -shift), min(rw, rw - shift)
                if b <= a:
                    continue
                seg_m = mask[j:j + 1, a:b]
                seg_c = colours[j:j + 1, a:b]
                w = p.window(seg_m, x + a + shift, y + j)
                if not w:
                    continue
                src, dst = w
                sel = seg_m[src].astype(bool)
                p.colour[dst][sel] = seg_c[src][sel]
                if p.mask is not None:
                    p.mask[dst] |= sel
                else:
                    p.alpha[dst][sel] = 255 - (s['colour'] >> 24)
            continue
        if f & ANTIALIAS:
            k = np.zeros((sh, sw), np.uint8)
            font.render(k, pen, 0, text, f, layout.enc)
            if under:
                top, thick = underline_of(font)
                k[top:top + thick, pen:pen + under] = 255
            k = k[:, :rw]

            def sq(cx, cy, e, colour):
                kf = first_column(cx - e, cy - e, e)
                if kf > 2 * e:
                    return
                sums = square_sums(k, e, kf)
                reach = (sums > 0).astype(np.uint8)
                level = np.minimum(255, sums // (2 * e + 1)).astype(np.uint8)
                p.paint_colour_only(reach, cx - e, cy - e, colour)
                p.alpha_copy(level, cx - e, cy - e, 'scale', 255 - (colour >> 24))

            if f & SHADOW:
                dx, dy = shadow_offset(s['shadow_size'], s['shadow_dir'])
                if f & EDGE:
                    sq(x + dx, y + dy, s['edge_size'], s['shadow_colour'])
                else:
                    p.coverage(k, x + dx, y + dy, s['shadow_colour'], 'solid')
                    p.alpha_copy(k, x + dx, y + dy, 'scale', 255 - (s['shadow_colour'] >> 24))
            if f & EDGE:
                sq(x, y, s['edge_size'], s['edge_colour'])
                if s['colour'] >> 24 == 0 and s['edge_colour'] >> 24 == 0:
                    p.coverage(k, x, y, s['colour'], 'blend')
                else:
                    p.alpha_copy(k, x, y, 'invert')
                    p.coverage(k, x, y, s['colour'], 'alpha')
            elif f & SHADOW:
                p.coverage(k, x, y, s['colour'], 'alpha')
            else:
                p.alpha_copy(k, x, y, 'scale', 255 - (s['colour'] >> 24))
                p.coverage(k, x, y, s['colour'], 'solid')
            continue
        g = np.zeros((sh, sw), np.uint8)
        font.render(g, pen, 0, text, f, layout.enc)
        bold = f & BOLD and font.kind != 3
        italic = f & ITALIC and font.kind != 3
        if bold or italic:
            second = np.zeros((sh, sw), np.uint8)
            for i2 in range(2 if bold else 1):
                if not italic:
                    second[:, i2:] |= g[:, :sw - i2]
                    continue
                for j, n in italic_rows(font, sh):
                    sft = n + i2
                    if sft >= 0:
                        second[j, sft:] |= g[j, :sw - sft]
                    else:
                        second[j, :sw + sft] |= g[j, -sft:]
            g = second
        if under:
            top, thick = underline_of(font)
            g[top:top + thick, pen:pen + under] = 1
        g = g[:, :rw]

        def sqm(cx, cy, e, colour):
            kf = first_column(cx - e, cy - e, e)
            if kf > 2 * e:
                return
            reach = (square_sums(g, e, kf) > 0).astype(np.uint8)
            p.paint_mask(reach, cx - e, cy - e, colour)

        if f & SHADOW:
            dx, dy = shadow_offset(s['shadow_size'], s['shadow_dir'])
            if f & EDGE:
                sqm(x + dx, y + dy, s['edge_size'], s['shadow_colour'])
            else:
                p.paint_mask(g, x + dx, y + dy, s['shadow_colour'])
        if f & EDGE:
            sqm(x, y, s['edge_size'], s['edge_colour'])
        p.paint_mask(g, x, y, s['colour'])
    return p


def first_column(x, y, e):
    """The columns of the square at (x, y) that are skipped: those with a
    position below zero."""
    return 2 * e + 1 if y < 0 else min(max(-x, 0), 2 * e + 1)


# ---- a draw -------------------------------------------------------------------------------------
def draw(font, case):
    """The planes and where their top left goes: (planes, x, y, cursor)."""
    style = case['style']
    enc = case.get('encoding', 1)
    text = case['text'].encode('utf-8') if enc == 1 else case['text'].encode('latin-1')
    print_mode = case['cmd'] == 'print'
    job = {'text': text, 'style': style, 'encoding': enc, 'align': case.get('align', LEFT), 'tabs': [],
           'left': 0, 'wrap': case.get('wrap', 0), 'start_x': 0, 'wrap_table': case.get('wrap_table')}
    if print_mode:
        pr = case['print']
        job.update(tabs=sorted(pr.get('tabs', [])), left=pr['left'], start_x=pr['cx'] - pr['left'],
                   wrap=max(0, pr['right'] - pr['left'] + 1))
    layout = Layout(font, job, print_mode)
    layout.trim(job['align'])
    if not layout.runs:
        p = Planes(1, font.height, False)
        lo = to = flo = 0
    else:
        lo, to, width, height, flo = align(layout, job['start_x'], job['wrap'], job['align'])
        p = render(layout, (lo, to, width, height, flo), job['align'])
    if print_mode:
        pr = case['print']
        x, y = pr['left'] + flo + lo, pr['cy'] + to
        cursor = (pr['left'] + layout.pen_x, pr['cy'] + layout.pen_y)
    else:
        ax, ay = case.get('anchor', (0, 0))
        x = resolve(case['x'], p.w, 640, ax) - int(p.w * ax) + lo
        y = resolve(case['y'], p.h, 480, ay) - int(p.h * ay) + to
        cursor = None
    return p, x, y, cursor


def resolve(value, size, extent, anchor):
    """A special position (with its offset) on a display of that extent, the
    anchor's share of the size added; plain values as they are."""
    places = {CENTER: lambda: (extent - size) / 2, LEFT: lambda: 0, -70000: lambda: 0,
              RIGHT: lambda: extent - size, -60000: lambda: extent - size}
    for code, place in places.items():
        if code - 4999 <= value <= code + 4999:
            return (value - code) + int(size * anchor) + int(place())
    return value


def onto_brush(p, x, y, w, h):
    """A brush of w x h with a cleared alpha plane, selected in SELMODE_COMBO
    (copy): RGBA rows."""
    img = np.zeros((h, w, 4), np.uint8)
    rgb = np.zeros((p.h, p.w, 4), np.uint8)
    rgb[..., 0], rgb[..., 1], rgb[..., 2] = (p.colour >> 16) & 255, (p.colour >> 8) & 255, p.colour & 255
    if p.mask is not None:
        rgb[..., 3] = np.where(p.mask, 255, 0)
        keep = p.mask
    else:
        rgb[..., 3] = p.alpha
        keep = np.ones((p.h, p.w), bool)
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + p.w, w), min(y + p.h, h)
    if x1 > x0 and y1 > y0:
        src = rgb[y0 - y:y1 - y, x0 - x:x1 - x]
        sel = keep[y0 - y:y1 - y, x0 - x:x1 - x]
        img[y0:y1, x0:x1][sel] = src[sel]
    return img


def onto_display(p, x, y, w, h, background=BACKGROUND):
    img = np.full((h, w), background, np.uint32)
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + p.w, w), min(y + p.h, h)
    if x1 > x0 and y1 > y0:
        src = p.colour[y0 - y:y1 - y, x0 - x:x1 - x]
        d = img[y0:y1, x0:x1]
        if p.mask is not None:
            sel = p.mask[y0 - y:y1 - y, x0 - x:x1 - x]
            d[sel] = src[sel]
        else:
            a = p.alpha[y0 - y:y1 - y, x0 - x:x1 - x].astype(np.int64)
            blended = mix(d, src, a)
            d[:] = np.where(a == 255, src, np.where(a == 0, d, blended))
    out = np.zeros((h, w, 3), np.uint8)
    out[..., 0], out[..., 1], out[..., 2] = (img >> 16) & 255, (img >> 8) & 255, img & 255
    return out


# ---- the cases ----------------------------------------------------------------------------------
TEXTS = ['Hamburgefonstiv', 'AVATAR To.', '\u00e0\u00c4\u00e9\u00df\u00a9']
KIND4 = ['Bitstream Vera Sans', 'Bitstream Vera Serif', 'Bitstream Vera Sans Mono', DEJAVU]
SIZES = [(9, 0), (13, 0), (20, 0), (48, 0), (12, 1)]
CORE_STYLES = [NORMAL, BOLD, ITALIC, UNDERLINED, ANTIALIAS, BOLD | ITALIC | ANTIALIAS]
PARAGRAPH = 'The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs.'
TAGS = ('[b]bold[/b] [i]it[/i] [u]under[/u] [color=$FF4000]red[/color] [shadow=$00FF00,2,5]s[/shadow] '
        '[edge=$4040FF,1]e[/edge] [[b]] x[color=$00FF00]y[/color]z')


def style(flags, colour=0xFFFFFF, shadow=(0x000000, 4, 3), edge=(0x0093DD, 2)):
    return {'flags': flags, 'colour': colour, 'shadow_colour': shadow[0], 'shadow_size': shadow[1],
            'shadow_dir': shadow[2], 'edge_colour': edge[0], 'edge_size': edge[1]}


def case(font, size, points, st, text, **kw):
    c = {'font': font, 'size': size, 'points': points, 'style': st, 'text': text, 'cmd': 'textout',
         'target': 'brush'}
    c.update(kw)
    return c


def set_faces():
    out = []
    for font in KIND4:
        for size, points in SIZES:
            for flags in CORE_STYLES:
                for text in TEXTS:
                    out.append(case(font, size, points, style(flags), text))
    return out


def set_effects():
    out = []
    vera = 'Bitstream Vera Sans'
    for aa in (0, ANTIALIAS):
        for d in range(8):
            out.append(case(vera, 20, 0, style(SHADOW | aa, shadow=(0x808080, 3, d)), 'AVATAR To.'))
        for font in KIND4:
            out.append(case(font, 13, 0, style(EDGE | aa, edge=(0xFF2000, 2)), 'Hamburgefonstiv'))
        out.append(case(vera, 20, 0, style(aa, colour=0x80FFC000), 'Transparent'))
        out.append(case(vera, 20, 0, style(SHADOW | aa, shadow=(0x60000000, 4, 3)), 'Shadowy'))
        out.append(case(vera, 20, 0, style(EDGE | aa, edge=(0x5000FF00, 3)), 'Edgy'))
        out.append(case(vera, 20, 0, style(EDGE | aa, colour=0xFF000000, edge=(0x00FF00, 2)), 'Outline'))
        out.append(case(vera, 20, 0, style(SHADOW | EDGE | aa, shadow=(0x404040, 3, 5), edge=(0xC00000, 2)),
                        'Both [i]ways[/i]'))
        out.append(case(vera, 13, 0, style(UNDERLINED | ITALIC | BOLD | aa), 'Under lined'))
        out.append(case(vera, 20, 0, style(EDGE | aa, colour=0x40FFFFFF, edge=(0x0000FF, 2)), 'Half body'))
    out.append(case(vera, 40, 0, style(EDGE | ANTIALIAS, edge=(0xFFFF00, 64)), 'O'))
    out.append(case(vera, 20, 0, style(ANTIALIAS), 'Scaled twice', scale=2))
    out.append(case(vera, 20, 0, style(EDGE, edge=(0xFF0000, 1)), 'Scaled edge', scale=2))
    # Turned a quarter: the font scaled, the planes turned (compared where they are opaque).
    out.append(case(vera, 20, 0, style(ANTIALIAS | SHADOW), 'Turned', rotate=90))
    out.append(case('topaz', 8, 0, style(UNDERLINED), 'Turned', rotate=90))
    out.append(case(vera, 13, 0, style(EDGE | ANTIALIAS), 'Turned larger', rotate=270, scale=2))
    return out


def set_bitmap():
    out = []
    for flags in [NORMAL, BOLD, ITALIC, UNDERLINED, BOLD | ITALIC, BOLD | ITALIC | UNDERLINED]:
        for text in TEXTS:
            out.append(case('topaz', 8, 0, style(flags), text))
    for d in (1, 3, 6):
        out.append(case('topaz', 8, 0, style(SHADOW, shadow=(0x00A0FF, 2, d)), 'Shadow'))
    out.append(case('topaz', 8, 0, style(EDGE), 'Edge'))
    out.append(case('topaz', 8, 0, style(EDGE | SHADOW, edge=(0xFF0000, 3)), 'Edge and shadow'))
    out.append(case('topaz', 8, 0, style(NORMAL, colour=0x80FF0000), 'Transparent'))
    out.append(case('topaz', 8, 0, style(EDGE, colour=0xFF000000, edge=(0x00FF00, 1)), 'Outline'))
    out.append(case('topaz', 8, 0, style(NORMAL), 'Latin-1 \xe0\xc4\xe9', encoding=0))
    for flags in [NORMAL, ITALIC, UNDERLINED, BOLD, ITALIC | UNDERLINED]:
        for text in ['ABCDEF', 'ABC DEF XY']:
            out.append(case('colour', 8, 0, style(flags), text))
    out.append(case('colour', 8, 0, style(NORMAL, colour=0x60000000), 'FEDCBA'))
    return out


def set_layout():
    out = []
    for font, size, flags in [('Bitstream Vera Sans', 13, ANTIALIAS), ('topaz', 8, NORMAL),
                              ('Bitstream Vera Serif', 13, UNDERLINED)]:
        for a in (LEFT, CENTER, RIGHT, JUSTIFIED):
            out.append(case(font, size, 0, style(flags), PARAGRAPH, align=a, wrap=150))
        out.append(case(font, size, 0, style(flags), TAGS, wrap=160))
        out.append(case(font, size, 0, style(flags), 'Supercalifragilistic is long', wrap=40))
        out.append(case(font, size, 0, style(flags), 'centred   \nlines   ', align=CENTER))
        out.append(case(font, size, 0, style(flags), 'a b c d e f g h i j k l m n o p', align=JUSTIFIED,
                        wrap=100))
        out.append(case(font, size, 0, style(flags), 'two\tlines\nwith\ttabs', ))
        out.append(case(font, size, 0, style(flags), 'two\tlines\nwith\ttabs and more words', cmd='print',
                        print={'left': 20, 'right': 299, 'cx': 30, 'cy': 20, 'tabs': [60, 100, 150, 290]}))
        out.append(case(font, size, 0, style(flags), 'past the last\ttab\tstop\tand on', cmd='print',
                        print={'left': 20, 'right': 160, 'cx': 20, 'cy': 20, 'tabs': [100, 170]}))
        out.append(case(font, size, 0, style(flags | EDGE, edge=(0x00FF00, 1)), PARAGRAPH, cmd='print',
                        print={'left': 20, 'right': 180, 'cx': 120, 'cy': 30, 'tabs': []}))
        out.append(case(font, size, 0, style(flags), PARAGRAPH, wrap_table=[2, 5, 6, 40]))
        out.append(case(font, size, 0, style(flags), PARAGRAPH, wrap=120, wrap_table=[]))
    out.append(case('Bitstream Vera Sans', 13, 0, style(ANTIALIAS | EDGE, edge=(0xFF0000, 2)),
                    'Supercalifragilistic', align=RIGHT, wrap=60))
    # Words far wider than the wrap width, moved left past the planes' edge.
    for flags in (EDGE, EDGE | ANTIALIAS | SHADOW, UNDERLINED | ITALIC):
        for a in (RIGHT, CENTER):
            font = 'topaz' if not flags & ANTIALIAS else 'Bitstream Vera Sans'
            out.append(case(font, 13, 0, style(flags), 'W' * 90 + 'xyz ab', align=a, wrap=50))
    return out


def set_display():
    out = []
    for font, size in [('topaz', 8), ('Bitstream Vera Sans Mono', 13), ('Bitstream Vera Sans', 20)]:
        for flags in [NORMAL, ANTIALIAS, BOLD | ITALIC, EDGE, SHADOW | ANTIALIAS]:
            if font == 'topaz' and flags & ANTIALIAS:
                continue
            out.append(case(font, size, 0, style(flags), 'Hello [color=$FFC000]gold[/color] world', target='display',
                            x=30, y=40))
        out.append(case(font, size, 0, style(NORMAL, colour=0x00FF80), PARAGRAPH, wrap=200, target='display',
                        x=-5, y=470))
        out.append(case(font, size, 0, style(NORMAL), 'one\ttab\nand\tmore', cmd='print', target='display',
                        print={'left': 10, 'right': 400, 'cx': 50, 'cy': 100, 'tabs': [80, 200]}))
        out.append(case(font, size, 0, style(NORMAL), PARAGRAPH, cmd='print', target='display',
                        print={'left': 400, 'right': 639, 'cx': 600, 'cy': 460, 'tabs': []}))
        out.append(case(font, size, 0, style(ANTIALIAS if font != 'topaz' else NORMAL, colour=0x60FFFFFF),
                        'see through', target='display', x=620, y=-3))
        out.append(case(font, size, 0, style(NORMAL), 'centred at the bottom', target='display', x=CENTER,
                        y=-60000))
        out.append(case(font, size, 0, style(EDGE), 'right, then down', target='display', x=RIGHT - 10,
                        y=CENTER + 5, anchor=(0.25, 1)))
        out.append(case(font, size, 0, style(NORMAL), 'anchored\nin the middle', target='display', x=320, y=240,
                        anchor=(0.5, 0.5)))
    return out


def set_plain():
    """The plain-text cases again, into a brush without mask or alpha plane
    (the renderer may draw them straight into it)."""
    out = []
    for c in set_faces() + set_bitmap() + set_layout():
        if c['style']['flags'] == NORMAL and c['style']['colour'] >> 24 == 0:
            out.append(dict(c, target='plain'))
    return out


NATIVE_TEXTS = ['AVATAR To.', 'Hamburgefonstiv', 'A\u00a0V \u00e0\u00c4\u00df', '\U00010300\u0300']


def set_native():
    """The system's fonts: every style plain and anti-aliased, the faces
    that stand in for styles a family lacks, a point size, a scale, and
    glyphs cut by the brush's edges."""
    out = []
    for flags in [NORMAL, BOLD, ITALIC, BOLD | ITALIC]:
        for aa in (0, ANTIALIAS):
            for text in NATIVE_TEXTS:
                out.append(case('native:DejaVu Sans', 20, 0, style(flags | aa), text))
    for name, size in [('DejaVu Sans Bold', 13), ('DejaVu Sans Condensed', 16), ('DejaVu Sans Light', 20),
                       ('Bitstream Vera Sans', 20)]:
        for flags in [NORMAL, BOLD, ITALIC | ANTIALIAS, BOLD | ITALIC | ANTIALIAS]:
            out.append(case('native:' + name, size, 0, style(flags), 'AVATAR To.'))
    out.append(case('native:DejaVu Sans', -30, 0, style(ANTIALIAS), 'Em of 30'))
    out.append(case('native:DejaVu Sans', 12, 1, style(NORMAL), 'Points'))
    out.append(case('native:DejaVu Sans', 12, 1, style(ANTIALIAS | BOLD), 'Points'))
    out.append(case('native:DejaVu Sans', 20, 0, style(ANTIALIAS), 'Scaled AV', scale=2))
    out.append(case('native:DejaVu Sans', 20, 0, style(ITALIC), 'Scaled AV', scale=2))
    for aa in (0, ANTIALIAS):
        for x, y in [(-7, -6), (30, 9)]:
            out.append(case('native:DejaVu Sans', 20, 0, style(aa | ITALIC), 'Wig Wag', x=x, y=y, brush=(48, 16)))
    return out


def set_linked():
    """A face linked into the applet, opened by its link name."""
    return [case('native:linked', 20, 0, style(flags), 'AVATAR To. {|}', open_as='mono')
            for flags in (NORMAL, ANTIALIAS, BOLD | ITALIC, BOLD | ITALIC | ANTIALIAS)]


def set_native_plain():
    """The plain native cases into a brush without planes."""
    return [dict(c, target='plain') for c in set_native()
            if c['style']['flags'] == NORMAL and not c.get('scale') and not c.get('brush')]


def set_objects():
    """Text objects displayed into a brush: as made, and scaled by
    ScaleTextObject, which renders the text again at the scale."""
    vera = 'Bitstream Vera Sans'
    out = []
    for scale in (0, 2):
        kw = {'cmd': 'object', 'scale': scale} if scale else {'cmd': 'object'}
        out.append(case(vera, 20, 0, style(ANTIALIAS), 'Scaled twice', **kw))
        out.append(case(vera, 20, 0, style(EDGE | ANTIALIAS, edge=(0xFF2000, 2)), 'Edged AV', **kw))
        out.append(case(vera, 13, 0, style(ANTIALIAS), 'A paragraph of words wrapped', wrap=90, **kw))
        out.append(case(vera, 20, 0, style(ITALIC), 'Plain italic', align=CENTER, **kw))
    return out


SETS = {'objects': set_objects, 'plain': set_plain, 'faces': set_faces, 'effects': set_effects, 'bitmap': set_bitmap, 'layout': set_layout,
        'display': set_display, 'native': set_native, 'native_plain': set_native_plain,
        'linked': set_linked}


# ---- the applet and the check -------------------------------------------------------------------
def tl_string(data):
    out = '"'
    for b in data:
        out += chr(b) if 32 <= b < 127 and chr(b) not in '"\\' else '\\%d' % b
    return out + '"'


def set_font_line(c):
    name = c['font']
    if name.startswith('native:'):
        shown = c.get('open_as', name[7:])
        return "SetFont(%s, %d%s)" % (tl_string(shown.encode()), c['size'], ', {usepoints = 1}' if c['points'] else '')
    if name in ('topaz', 'colour'):
        return "SetFont('%s', 8)" % name
    options = '{engine = 4%s}' % (', usepoints = 1' if c['points'] else '')
    return "SetFont(%s, %d, %s)" % (tl_string(name.encode()), c['size'], options)


def style_lines(st):
    lines = ['SetFontStyle(1)']
    for bit in (BOLD, ITALIC, UNDERLINED, ANTIALIAS):
        if st['flags'] & bit:
            lines.append('SetFontStyle(%d)' % bit)
    if st['flags'] & SHADOW:
        lines.append('SetFontStyle(32, %d, %d, %d)' % (st['shadow_colour'], st['shadow_size'], st['shadow_dir']))
    if st['flags'] & EDGE:
        lines.append('SetFontStyle(64, %d, %d)' % (st['edge_colour'], st['edge_size']))
    lines.append('SetFontColor(%d)' % st['colour'])
    return lines


def draw_lines(c):
    enc = c.get('encoding', 1)
    data = c['text'].encode('utf-8' if enc == 1 else 'latin-1')
    if c['cmd'] == 'print':
        pr = c['print']
        lines = ['SetMargins(%d, %d)' % (pr['left'], pr['right']), 'Locate(%d, %d)' % (pr['cx'], pr['cy']),
                 'ResetTabs()']
        if pr.get('tabs'):
            lines.append('AddTab(%s)' % ', '.join(map(str, pr['tabs'])))
        return lines + ['Print(%s)' % tl_string(data)]
    opts = 'align = %d, wordwrap = %d, encoding = %d' % (c.get('align', LEFT), c.get('wrap', 0), enc)
    if c['cmd'] == 'object':
        lines = ['CreateTextObject(9, %s, {%s})' % (tl_string(data), opts)]
        if c.get('scale'):
            lines.append("ScaleTextObject(9, '%d%%', '%d%%')" % (100 * c['scale'], 100 * c['scale']))
        return lines + ['DisplayTextObject(9, %d, %d)' % (c['x'], c['y'])]
    if c.get('wrap_table') is not None:
        opts += ', wordwraptable = {%s}' % ', '.join(map(str, c['wrap_table']))
    if c.get('scale'):
        opts += ', scalex = %d, scaley = %d' % (c['scale'], c['scale'])
    if c.get('rotate'):
        opts += ', rotate = %d' % c['rotate']
    if c.get('anchor'):
        opts += ', anchorx = %r, anchory = %r' % c['anchor']
    return ['TextOut(%d, %d, %s, {%s})' % (c['x'], c['y'], tl_string(data), opts)]


def scaled_style(st, f):
    s = dict(st)
    for key in ('shadow_size', 'edge_size'):
        s[key] = min(64, max(1, int(np.round(s[key] * f))))
    return s


def model(c, fonts, dpi):
    key = (c['font'], c['size'], c['points'])
    if key not in fonts:
        fonts[key] = open_font(c['font'], c['size'], c['points'], dpi)
    font = fonts[key]
    f = c.get('scale')
    if f:
        font = open_font(c['font'], c['size'], c['points'], dpi)  # a handle of its own, scaled
        if font.kind == 3:
            font.set_scale(f, f)
        else:
            font.font.set_scale(f, f, int(np.ceil(c['size'] * f)))
            font.height, font.baseline = font.font.height, font.font.baseline
        c = dict(c, style=scaled_style(c['style'], f), wrap=int(np.round(c.get('wrap', 0) * f)))
    return draw(font, c)


def write(set_name, folder, dpi):
    cases = SETS[set_name]()
    fonts = {}
    lines = ['CreateBGPic(2, 640, 480, %d)' % BACKGROUND, 'CreateBGPic(3, 640, 480, %d)' % BACKGROUND]
    expected = {}
    font_line = None
    for n, c in enumerate(cases):
        if c.get('rotate'):
            p, x, y, _ = model(dict(c, x=0, y=0), fonts, dpi)
            side = 2 * max(p.w, p.h) + 16
            c['x'] = c['y'] = side // 2
            w = h = side
            turned = onto_brush(p, 0, 0, p.w, p.h)
            expected['turned%d' % n] = np.rot90(turned, c['rotate'] // 90)
            lines.append('-- case %d' % n)
            if set_font_line(c) != font_line:
                font_line = set_font_line(c)
                lines.append(font_line)
            lines += style_lines(c['style'])
            lines += ['CreateBrush(1, %d, %d, 0)' % (w, h), 'CreateBrush(4, %d, %d, 0)' % (w, h),
                      'SetAlphaIntensity(0)', 'SelectAlphaChannel(1)', 'DisplayBrush(4, 0, 0)', 'EndSelect()',
                      'SetAlphaIntensity(-1)', 'SelectBrush(1, 1, 0)'] + draw_lines(c)
            lines += ['EndSelect()', "SaveBrush(1, 'turned%d.png', -1, 1)" % n]
            continue
        if c.get('brush'):
            w, h = c['brush']
        elif c['target'] != 'display' and c['cmd'] in ('textout', 'object'):
            p0, x0, y0, _ = model(dict(c, x=0, y=0), fonts, dpi)
            c['x'], c['y'] = 4 - x0, 4 - y0
            w, h = p0.w + 8, p0.h + 8
        elif c['target'] != 'display':
            w, h = c['print']['right'] + 21, 240
        p, x, y, _ = model(c, fonts, dpi)
        lines.append('-- case %d' % n)
        if set_font_line(c) != font_line:
            font_line = set_font_line(c)
            lines.append(font_line)
        lines += style_lines(c['style'])
        if c['target'] == 'brush':
            lines += ['CreateBrush(1, %d, %d, 0)' % (w, h), 'CreateBrush(4, %d, %d, 0)' % (w, h),
                      'SetAlphaIntensity(0)', 'SelectAlphaChannel(1)', 'DisplayBrush(4, 0, 0)', 'EndSelect()',
                      'SetAlphaIntensity(-1)', 'SelectBrush(1, 1, 0)']
            lines += draw_lines(c)
            lines += ['EndSelect()', "SaveBrush(1, 'case%d.png', -1, 1)" % n]
            expected['case%d' % n] = onto_brush(p, x, y, w, h)
        elif c['target'] == 'plain':
            lines += ['CreateBrush(1, %d, %d, 0)' % (w, h), 'SelectBrush(1)'] + draw_lines(c)
            lines += ['EndSelect()', "SaveBrush(1, 'case%d.png', -1, 1)" % n]
            expected['case%d' % n] = onto_display(p, x, y, w, h, background=0)
        else:
            pic = 2 + n % 2
            lines += ['CreateBGPic(%d, 640, 480, %d)' % (pic, BACKGROUND), 'DisplayBGPic(%d)' % pic]
            lines += draw_lines(c)
            lines.append("SaveSnapshot('case%d.png', 1, 1)" % n)
            expected['case%d' % n] = onto_display(p, x, y, 640, 480)
    with open(os.path.join(folder, 't.tl'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    np.savez_compressed(os.path.join(folder, 'model.npz'), **expected)
    print(len(cases))


def check(folder):
    from PIL import Image
    expected = np.load(os.path.join(folder, 'model.npz'))
    bad = []
    def opaque_part(a):
        ys, xs = np.nonzero(a[..., 3])
        return a[ys.min():ys.max() + 1, xs.min():xs.max() + 1] if len(ys) else a[:0, :0]

    for name in sorted(expected.files, key=lambda s: int(s.lstrip('caseturned'))):
        want = expected[name]
        path = os.path.join(folder, name + '.png')
        if not os.path.exists(path):
            bad.append('%s: no picture' % name)
            continue
        got = np.asarray(Image.open(path).convert('RGBA' if want.shape[2] == 4 else 'RGB'))
        if name.startswith('turned'):
            got, want = opaque_part(got), opaque_part(want)
        if got.shape != want.shape:
            bad.append('%s: size %r, model %r' % (name, got.shape, want.shape))
            continue
        diff = np.argwhere(np.any(got != want, axis=2))
        if len(diff):
            y, x = diff[0]
            bad.append('%s: %d pixels differ, first at %d,%d: %s, model %s' % (
                name, len(diff), x, y, got[y, x].tolist(), want[y, x].tolist()))
    print('ok %d' % len(expected.files) if not bad else '\n'.join(bad))


def measure(name, size, texts):
    """TextExtent's fields of each text in the plain style, and the kerning
    of the first two characters."""
    font = open_font(name, size, 0, 72)
    for t in texts:
        data = t.encode('utf-8')
        e = Extent(font, data, style(NORMAL), 1)
        print(e.left, e.right, e.top, e.bottom, e.advance, e.height, font.kerning_pair(data[:2], 1))


if __name__ == '__main__':
    if len(sys.argv) >= 4 and sys.argv[1] == 'measure':
        measure(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    elif len(sys.argv) == 5 and sys.argv[1] == 'write':
        write(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) == 3 and sys.argv[1] == 'check':
        check(sys.argv[2])
    else:
        sys.exit(__doc__)

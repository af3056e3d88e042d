#!/usr/bin/python3
"""Model of the inbuilt vector engine on FreeType (the same libfreetype.so.6
through python3-freetype): it traces a path into FreeType's stroker with
radius 0, exports the left border, strokes it when asked, and rasterises
the result as the player's DrawPath does; then compares with a PNG saved by
SaveBrush (PIL).

  vector_model.py TOLERANCE CASE PNG [CASE PNG ...]
      prints a line per case: "ok N" (N pixels covered) or what differs
      by more than TOLERANCE levels; TOLERANCE "cairo" compares filled
      paths with cairo's coverage of the same segments (python3-cairo)

CASE is "key=value ... | command | command ...": keys fill (1/0), aa, rule,
join, cap, miter, width, font (a file), size; commands M m L l C c Z N
(MoveTo, RelMoveTo, LineTo, RelLineTo, CurveTo, RelCurveTo, ClosePath,
StartSubPath), A xc yc ra rb start end cw, O xc yc r (circle), E xc yc ra rb
(ellipse), B x y w h a b c d (box), T text (UTF-8, the rest of the command).
With shape=box, circle, ellipse or arc (keys x y rx ry w h start end cw and
corners a b c d) the case is a draw-library shape drawn smooth at x, y.
The brush holds the coverage as its red channel (white drawn on black at
0, 0)."""
import ctypes
import math
import sys

import freetype
from freetype.raw import FT_Outline, FT_Vector, FT_BBox, FT_Bitmap, FT_Matrix

ft = ctypes.CDLL("libfreetype.so.6")
P = ctypes.POINTER
ft.FT_Stroker_New.argtypes = [ctypes.c_void_p, P(ctypes.c_void_p)]
ft.FT_Stroker_Done.argtypes = [ctypes.c_void_p]
ft.FT_Stroker_BeginSubPath.argtypes = [ctypes.c_void_p, P(FT_Vector), ctypes.c_int]
ft.FT_Stroker_LineTo.argtypes = [ctypes.c_void_p, P(FT_Vector)]
ft.FT_Stroker_ConicTo.argtypes = [ctypes.c_void_p, P(FT_Vector), P(FT_Vector)]
ft.FT_Stroker_CubicTo.argtypes = [ctypes.c_void_p, P(FT_Vector), P(FT_Vector), P(FT_Vector)]
ft.FT_Stroker_EndSubPath.argtypes = [ctypes.c_void_p]
ft.FT_Stroker_GetBorderCounts.argtypes = [ctypes.c_void_p, ctypes.c_int, P(ctypes.c_uint), P(ctypes.c_uint)]
ft.FT_Stroker_ExportBorder.argtypes = [ctypes.c_void_p, ctypes.c_int, P(FT_Outline)]
ft.FT_Stroker_GetCounts.argtypes = [ctypes.c_void_p, P(ctypes.c_uint), P(ctypes.c_uint)]
ft.FT_Stroker_Export.argtypes = [ctypes.c_void_p, P(FT_Outline)]
ft.FT_Stroker_Set.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int, ctypes.c_int, ctypes.c_long]
ft.FT_Stroker_ParseOutline.argtypes = [ctypes.c_void_p, P(FT_Outline), ctypes.c_int]
ft.FT_Outline_New.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, P(FT_Outline)]
ft.FT_Outline_Get_BBox.argtypes = [P(FT_Outline), P(FT_BBox)]
ft.FT_Outline_Translate.argtypes = [P(FT_Outline), ctypes.c_long, ctypes.c_long]
ft.FT_Outline_Transform.argtypes = [P(FT_Outline), P(FT_Matrix)]
ft.FT_Outline_Get_Bitmap.argtypes = [ctypes.c_void_p, P(FT_Outline), P(FT_Bitmap)]

LIB = freetype.get_handle()
PI = math.pi
LEFT = 0  # FT_STROKER_BORDER_LEFT


def f26(v):
    if not math.isfinite(v):
        return 0
    return int(max(-16777216.0, min(16777216.0, v)) * 64)


def vec(x, y):
    return FT_Vector(f26(x), f26(y))


class Stroker:
    """FT's stroker with sub-paths recorded until their end says open or closed."""

    def __init__(self):
        self.h = ctypes.c_void_p()
        ft.FT_Stroker_New(LIB, ctypes.byref(self.h))
        self.sub = None
        self.runs = []
        self.closed = []  # the closed sub-paths handed on, for cairo

    def begin(self, p):
        self.sub = (p, [])

    def line(self, p):
        if self.sub:
            self.sub[1].append((p,))

    def cubic(self, a, b, c):
        if self.sub:
            self.sub[1].append((a, b, c))

    def note(self, open_):
        if self.runs and self.runs[-1][1] == open_:
            return
        n = ctypes.c_uint()
        c = ctypes.c_uint()
        ft.FT_Stroker_GetBorderCounts(self.h, LEFT, ctypes.byref(n), ctypes.byref(c))
        self.runs.append((c.value if self.runs else 0, open_))

    def end(self, open_):
        if not self.sub:
            return
        start, segs = self.sub
        self.sub = None
        self.note(open_)
        # FreeType makes nothing of segments that stay put; a sub-path
        # without one is left out (ending one open faults).
        cx, cy, made = start.x, start.y, False
        for s in segs:
            if len(s) == 1:
                made = made or (s[0].x, s[0].y) != (cx, cy)
            else:
                px, py, small = cx, cy, True
                for q in s:
                    small = small and abs(px - q.x) < 2 and abs(py - q.y) < 2
                    px, py = q.x, q.y
                made = made or not small
            cx, cy = s[-1].x, s[-1].y
        if not made:
            return
        if not open_:
            self.closed.append((start, segs))
        ft.FT_Stroker_BeginSubPath(self.h, ctypes.byref(start), 1 if open_ else 0)
        for s in segs:
            if len(s) == 1:
                ft.FT_Stroker_LineTo(self.h, ctypes.byref(s[0]))
            else:
                ft.FT_Stroker_CubicTo(self.h, *[ctypes.byref(q) for q in s])
        ft.FT_Stroker_EndSubPath(self.h)

    def active(self):
        return self.sub is not None


def arc_span(a0, a1, cw):
    d = a1 - a0 if cw else a0 - a1
    if d < 0:
        r = math.fmod(-d, 2 * PI)
        d = 0 if r == 0 else 2 * PI - r
    elif d > 4 * PI:
        r = math.fmod(d - 4 * PI, 2 * PI)
        d = 4 * PI if r == 0 else 2 * PI + r
    return d if cw else -d


def trace_arc(st, xc, yc, ra, rb, a0, span, scale):
    pen = None
    if abs(span) > PI:
        trace_arc(st, xc, yc, ra, rb, a0, span / 2, scale)
        return trace_arc(st, xc, yc, ra, rb, a0 + span / 2, span / 2, scale)
    if span == 0:
        return None
    try:
        e = 0.1 / (scale * abs(ra))
    except ZeroDivisionError:
        e = math.inf
    step = 4 * PI
    if e > 0:
        for j in range(1, 4097):
            step = PI / (0.25 * j)
            s, c = math.sin(step), math.cos(step)
            if c != 0 and 2.0 / 27.0 * s ** 6 / (c * c) <= e:
                break
    n = max(1, min(4096, math.ceil(abs(span) / step)))
    d = span / n
    k = 4.0 / 3.0 * math.tan(d / 4)
    for i in range(n):
        a = a0 + i * d
        b = a + d
        ca, sa, cb, sb = math.cos(a), math.sin(a), math.cos(b), math.sin(b)
        st.cubic(vec(xc + ra * ca - k * ra * sa, yc + rb * sa + k * rb * ca),
                 vec(xc + ra * cb + k * ra * sb, yc + rb * sb - k * rb * cb),
                 vec(xc + ra * cb, yc + rb * sb))
        pen = (xc + ra * cb, yc + rb * sb)
    return pen


def trace_box(st, x1, y1, x2, y2, corners, scale):
    m = min(math.trunc(x2 - x1), math.trunc(y2 - y1)) / 2
    r = [0 if p == 0 else max(1, min(100, p)) / 100.0 * m for p in corners]
    fx = x1 + r[0] if corners[0] else x1
    st.begin(vec(fx, y1))
    table = [(x1 + r[0], y1 + r[0], 3 * PI / 2, x1, y1), (x1 + r[1], y2 - r[1], PI, x1, y2),
             (x2 - r[2], y2 - r[2], PI / 2, x2, y2), (x2 - r[3], y1 + r[3], 2 * PI, x2, y1)]
    for i, (cx, cy, a0, sx, sy) in enumerate(table):
        if corners[i] == 0:
            if i > 0:
                st.line(vec(sx, sy))
            continue
        st.line(vec(cx + r[i] * math.cos(a0), cy + r[i] * math.sin(a0)))
        trace_arc(st, cx, cy, r[i], r[i], a0, -PI / 2, scale)
    st.end(False)
    return fx, y1


def utf8_chars(data):
    i = 0
    while i < len(data):
        b = data[i]
        if b < 0x80:
            yield b, True
            i += 1
        elif (b & 0xE0) == 0xC0 and i + 1 < len(data) and (data[i + 1] & 0xC0) == 0x80:
            yield ((b & 0x1F) << 6) | (data[i + 1] & 0x3F), True
            i += 2
        else:
            length = 3 if (b & 0xF0) == 0xE0 else 4 if (b & 0xF8) == 0xF0 else 4 if (b & 0xC0) == 0x80 else 1
            i += 1
            n = 1
            while n < length and i < len(data) and (data[i] & 0xC0) == 0x80:
                i += 1
                n += 1
            yield 0, False


def parse_append(st, outline, flags):
    """Every contour of the outline into the stroker as FT_Stroker_ParseOutline
    walks them, without rewinding; flags gives each contour's open flag."""
    pts = [(outline.points[i].x, outline.points[i].y) for i in range(outline.n_points)]
    tags = [outline.tags[i] & 3 for i in range(outline.n_points)]
    first = 0
    for n in range(outline.n_contours):
        last = outline.contours[n]
        if last <= first:
            first = last + 1
            continue
        start = pts[first]
        at, limit = first, last
        if tags[first] == 0:
            if tags[last] == 1:
                start = pts[last]
                limit -= 1
            else:
                start = (int((start[0] + pts[last][0]) / 2), int((start[1] + pts[last][1]) / 2))
            at -= 1
        cx, cy, made = start[0], start[1], False

        def curve(points):
            nonlocal cx, cy, made
            px, py, small = cx, cy, True
            for q in points:
                small = small and abs(px - q[0]) < 2 and abs(py - q[1]) < 2
                px, py = q
            made = made or not small
            cx, cy = points[-1]

        V = lambda p: ctypes.byref(FT_Vector(p[0], p[1]))
        ft.FT_Stroker_BeginSubPath(st, V(start), 1 if flags[n] else 0)
        closed = False
        while at < limit and not closed:
            at += 1
            if tags[at] == 1:
                made = made or pts[at] != (cx, cy)
                cx, cy = pts[at]
                ft.FT_Stroker_LineTo(st, V(pts[at]))
            elif tags[at] == 0:
                control = pts[at]
                while True:
                    if at >= limit:
                        curve([control, start])
                        ft.FT_Stroker_ConicTo(st, V(control), V(start))
                        closed = True
                        break
                    at += 1
                    if tags[at] == 1:
                        curve([control, pts[at]])
                        ft.FT_Stroker_ConicTo(st, V(control), V(pts[at]))
                        break
                    middle = (int((control[0] + pts[at][0]) / 2), int((control[1] + pts[at][1]) / 2))
                    curve([control, middle])
                    ft.FT_Stroker_ConicTo(st, V(control), V(middle))
                    control = pts[at]
            else:
                at += 2
                c = [pts[at - 2], pts[at - 1], pts[at] if at <= limit else start]
                curve(c)
                ft.FT_Stroker_CubicTo(st, V(c[0]), V(c[1]), V(c[2]))
                closed = at > limit
        if made:
            ft.FT_Stroker_EndSubPath(st)
        first = last + 1


class Outline:
    def __init__(self, points, contours):
        self.o = FT_Outline()
        ft.FT_Outline_New(LIB, points, contours, ctypes.byref(self.o))
        self.o.n_points = 0
        self.o.n_contours = 0

    def bbox(self):
        b = FT_BBox()
        ft.FT_Outline_Get_BBox(ctypes.byref(self.o), ctypes.byref(b))
        return b


def export_left(st, even_odd):
    n, c = ctypes.c_uint(), ctypes.c_uint()
    ft.FT_Stroker_GetBorderCounts(st.h, LEFT, ctypes.byref(n), ctypes.byref(c))
    out = Outline(n.value, c.value)
    ft.FT_Stroker_ExportBorder(st.h, LEFT, ctypes.byref(out.o))
    if even_odd:
        out.o.flags |= 2  # FT_OUTLINE_EVEN_ODD_FILL
    flags = [0] * out.o.n_contours
    for i, (first, open_) in enumerate(st.runs):
        end = st.runs[i + 1][0] if i + 1 < len(st.runs) else len(flags)
        for k in range(first, min(end, len(flags))):
            flags[k] = 1 if open_ else 0
    return out, flags


def stroke(outline, flags, radius, cap, join, miter):
    h = ctypes.c_void_p()
    ft.FT_Stroker_New(LIB, ctypes.byref(h))
    ft.FT_Stroker_Set(h, radius, cap, join, miter)
    if len(set(flags)) <= 1:
        # Uniform paths stroke exactly as FreeType's own parser does.
        ft.FT_Stroker_ParseOutline(h, ctypes.byref(outline.o), flags[0] if flags else 0)
    else:
        parse_append(h, outline.o, flags)
    n, c = ctypes.c_uint(), ctypes.c_uint()
    ft.FT_Stroker_GetCounts(h, ctypes.byref(n), ctypes.byref(c))
    out = Outline(n.value, c.value)
    ft.FT_Stroker_Export(h, ctypes.byref(out.o))
    return out


def trace_text(st, face, size, text, pen):
    face.set_char_size(0, size * 64, 72, 72)
    for code, decoded in utf8_chars(text):
        index = face.get_char_index(code) if decoded else 0
        try:
            face.load_glyph(index, freetype.FT_LOAD_NO_BITMAP)
        except freetype.FT_Exception:
            break
        o = face.glyph.outline._FT_Outline
        ft.FT_Outline_Transform(ctypes.byref(o), ctypes.byref(FT_Matrix(0x10000, 0, 0, -0x10000)))
        ft.FT_Outline_Translate(ctypes.byref(o), f26(pen[0]), f26(pen[1]))
        parse_append(st.h, o, [0] * o.n_contours)
        pen[0] += face.glyph.advance.x / 64
    return pen


def build(commands, style, face, dx=0.0, dy=0.0):
    """The path's outline and each contour's open flag (the fill pass), dx, dy
    added to every absolute coordinate."""
    st = Stroker()
    pen = [0.0, 0.0]
    start = [0.0, 0.0]
    for i, (op, args) in enumerate(commands):
        nxt = commands[i + 1][0] if i + 1 < len(commands) else None
        if op in "MmLlCc":
            rel = op.islower()
            pts = [(pen[0] + args[k], pen[1] + args[k + 1]) if rel else (args[k] + dx, args[k + 1] + dy)
                   for k in range(0, len(args), 2)]
        if op in "Mm":
            st.end(True)
            if nxt != "T":
                st.begin(vec(*pts[0]))
            pen, start = list(pts[0]), list(pts[0])
        elif op in "Ll":
            if st.active():
                st.line(vec(*pts[0]))
            else:
                st.begin(vec(*pts[0]))
                start = list(pen)
            pen = list(pts[0])
        elif op in "Cc":
            if not st.active():
                st.begin(vec(*pts[0]))
                start = list(pts[0])
            st.cubic(*[vec(*p) for p in pts])
            pen = list(pts[2])
        elif op == "Z":
            if st.active():
                st.end(False)
                pen = list(start)
        elif op in "AOE":
            if op == "O":
                args = [args[0], args[1], args[2], args[2], 0, 360, 1]
            elif op == "E":
                args = list(args) + [0, 360, 1]
            xc, yc, ra, rb = args[0] + dx, args[1] + dy, args[2], args[3]
            a0, a1 = args[4] * 0.017453292519943295, args[5] * 0.017453292519943295
            sx, sy = xc + ra * math.cos(a0), yc + rb * math.sin(a0)
            if st.active():
                st.line(vec(sx, sy))
            else:
                st.begin(vec(sx, sy))
                start = [sx, sy]
            pen = [sx, sy]
            end = trace_arc(st, xc, yc, ra, rb, a0, arc_span(a0, a1, args[6] != 0), 1)
            pen = list(end) if end else pen
        elif op == "B":
            st.end(True)
            st.note(False)
            x, y = args[0] + dx, args[1] + dy
            pen = list(trace_box(st, x, y, x + args[2], y + args[3], args[4:8], 1))
        elif op == "T":
            st.end(True)
            st.note(False)
            pen = trace_text(st, face, style["size"], args, pen)
    st.end(True)
    o, flags = export_left(st, style["rule"] == 1)
    o.subpaths = st.closed
    return (o, flags), pen


def parse_case(text):
    head, *cmds = [part.strip() for part in text.split("|")]
    style = {"fill": 1, "aa": 1, "rule": 0, "join": 0, "cap": 0, "miter": 10.0, "width": 1, "size": 40}
    for item in head.split():
        k, v = item.split("=", 1)
        style[k] = v if k in ("font", "shape") else float(v) if k == "miter" else int(v)
    commands = []
    for c in cmds:
        op, rest = c[0], c[1:].strip()
        commands.append((op, rest.encode("utf-8", "surrogateescape") if op == "T" else [float(v) for v in rest.split()]))
    return style, commands


def pass_outline(style, commands, face, dx, dy):
    (o, flags), _ = build(commands, style, face, dx, dy)
    if not style["fill"]:
        miter = int(max(1.0, min(32767.0, style["miter"])) * 65536)
        cap = {1: 1, 2: 2}.get(style["cap"], 0)  # FT: butt 0, round 1, square 2
        join = {1: 0, 2: 1}.get(style["join"], 3)  # FT: round 0, bevel 1, miter fixed 3
        o = stroke(o, flags, style["width"] * 32, cap, join, miter)
        flags = [0] * o.o.n_contours
    return o, flags


def coverage(style, commands):
    """The buffer DrawPath(p, 0, 0) lays into the brush: origin and rows.
    The player measures the path, then draws it moved by the whole pixels
    of its box's corner (truncation toward zero makes that differ from
    moving the outline)."""
    face = freetype.Face(style["font"]) if "font" in style else None
    o, flags = pass_outline(style, commands, face, 0.0, 0.0)
    b = o.bbox()
    x1, y1, x2, y2 = b.xMin / 64, b.yMin / 64, b.xMax / 64, b.yMax / 64
    left, top = math.floor(x1), math.floor(y1)
    w, h = max(math.ceil(x2) - left, 1), max(math.ceil(y2) - top, 1)
    o, flags = pass_outline(style, commands, face, -left, -top)
    b = o.bbox()
    ft.FT_Outline_Translate(ctypes.byref(o.o), -b.xMin, -b.yMin)
    if style["fill"] and any(flags):
        keep = Outline(o.o.n_points, o.o.n_contours)
        first = 0
        for c in range(o.o.n_contours):
            last = o.o.contours[c]
            if not flags[c]:
                for i in range(first, last + 1):
                    keep.o.points[keep.o.n_points] = o.o.points[i]
                    keep.o.tags[keep.o.n_points] = o.o.tags[i]
                    keep.o.n_points += 1
                keep.o.contours[keep.o.n_contours] = keep.o.n_points - 1
                keep.o.n_contours += 1
            first = last + 1
        keep.o.flags = o.o.flags
        o = keep
    bm = FT_Bitmap()
    bm.rows, bm.width = h, w
    if style["aa"]:
        buf = (ctypes.c_ubyte * (w * h))()
        bm.pitch, bm.num_grays, bm.pixel_mode = -w, 256, 2
        bm.buffer = ctypes.cast(buf, P(ctypes.c_ubyte))
        ft.FT_Outline_Get_Bitmap(LIB, ctypes.byref(o.o), ctypes.byref(bm))
        rows = [list(buf[y * w:(y + 1) * w]) for y in range(h)]
    else:
        row = ((w + 15) >> 3) & ~1
        buf = (ctypes.c_ubyte * (row * h))()
        bm.pitch, bm.num_grays, bm.pixel_mode = -row, 2, 1
        bm.buffer = ctypes.cast(buf, P(ctypes.c_ubyte))
        ft.FT_Outline_Get_Bitmap(LIB, ctypes.byref(o.o), ctypes.byref(bm))
        rows = [[255 if buf[y * row + (x >> 3)] & (0x80 >> (x & 7)) else 0 for x in range(w)] for y in range(h)]
    return left, top, rows


def compare(tolerance, case, png):
    from PIL import Image
    style, commands = parse_case(case)
    independent = tolerance == "cairo"
    if independent:
        left, top, rows = cairo_coverage(style, commands)
    elif "shape" in style:
        # An outlined shape's picture starts half its line width further out.
        grow = 0 if style["fill"] else style["width"] // 2
        left, top = style["x"] - grow, style["y"] - grow
        rows = shape_coverage(style)
    else:
        left, top, rows = coverage(style, commands)
    im = Image.open(png).convert("RGB")
    W, H = im.size
    want = [[0] * W for _ in range(H)]
    for y, r in enumerate(rows):
        for x, v in enumerate(r):
            if 0 <= left + x < W and 0 <= top + y < H:
                want[top + y][left + x] = v
    got = list(im.getchannel("R").getdata())
    if independent:
        # The engine's own coverage is the model's (checked above against the
        # player); cairo is held against that, free of the brush's blend.
        mleft, mtop, mrows = coverage(style, commands)
        got = [0] * (W * H)
        for y, r in enumerate(mrows):
            for x, v in enumerate(r):
                if 0 <= mleft + x < W and 0 <= mtop + y < H:
                    got[(mtop + y) * W + mleft + x] = v
        # Another rasteriser: pixels within 24 levels, the sums within 1 %.
        # cairo samples where FreeType takes exact areas: at the odd pixel
        # of a tight curve or a crossing it strays further (up to 96).
        far = [(i % W, i // W, got[i], want[i // W][i % W]) for i in range(W * H)
               if abs(got[i] - want[i // W][i % W]) > 24]
        bad = far if len(far) > 10 else [p for p in far if abs(p[2] - p[3]) > 96]
        sg, sw = sum(got), sum(v for r in want for v in r)
        if bad or abs(sg - sw) > 0.01 * sw:
            return "sums %d and %d, %d pixels differ, first (x, y, engine, cairo): %s" % (sg, sw, len(bad), bad[:5])
        return "ok %d" % sw
    # Anti-aliased coverage reaches the brush through the colour blend, which
    # rounds down by a few levels; two-level coverage is compared exactly.
    def differs(g, w):
        return g > w or w - g > tolerance
    bad = [(i % W, i // W, got[i], want[i // W][i % W]) for i in range(W * H) if differs(got[i], want[i // W][i % W])]
    if bad:
        return "%d pixels differ, first (x, y, player, model): %s" % (len(bad), bad[:5])
    return "ok %d" % sum(1 for r in want for v in r if v)


def cairo_coverage(style, commands):
    """The closed sub-paths' segments, as converted to 26.6, filled by cairo
    into an A8 surface placed as the player places the buffer."""
    import cairo
    o, _ = pass_outline(style, commands, None, 0.0, 0.0)
    b = o.bbox()
    left, top = math.floor(b.xMin / 64), math.floor(b.yMin / 64)
    w, h = max(math.ceil(b.xMax / 64) - left, 1), max(math.ceil(b.yMax / 64) - top, 1)
    o, _ = pass_outline(style, commands, None, -left, -top)
    b = o.bbox()
    surface = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    cr = cairo.Context(surface)
    cr.translate(-b.xMin / 64, -b.yMin / 64)
    for start, segs in o.subpaths:
        cr.move_to(start.x / 64, start.y / 64)
        for seg in segs:
            if len(seg) == 1:
                cr.line_to(seg[0].x / 64, seg[0].y / 64)
            else:
                cr.curve_to(*[c for q in seg for c in (q.x / 64, q.y / 64)])
        cr.close_path()
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if style["rule"] == 1 else cairo.FILL_RULE_WINDING)
    cr.fill()
    surface.flush()
    data, stride = surface.get_data(), surface.get_stride()
    return left, top, [[data[y * stride + x] for x in range(w)] for y in range(h)]


def shape_outline(kind, g, filled, line_width, start, end, cw):
    st = Stroker()
    if kind == "box":
        trace_box(st, 0, 0, g["w"], g["h"], g["corners"], 1)
    else:
        xc, yc, ra, rb = g["rx"], g["ry"], g["rx"], g["ry"]
        a0, a1 = start * 0.017453292519943295, end * 0.017453292519943295
        full = start == 0 and end == 360
        sx, sy = xc + ra * math.cos(a0), yc + rb * math.sin(a0)
        st.begin(vec(sx, sy) if full else vec(xc, yc))
        if not full:
            st.line(vec(sx, sy))
        trace_arc(st, xc, yc, ra, rb, a0, arc_span(a0, a1, cw), 1)
        if not full:
            st.line(vec(xc, yc))
        st.end(False)
    o, flags = export_left(st, False)
    if not filled:
        o = stroke(o, flags, line_width * 32, 1, 0, 0x10000)  # round caps and joins
    return o


def shape_coverage(style):
    """A draw-library shape as the smooth shape renderer measures and renders
    it: the coverage rows with their top-left corner at the shape's corner."""
    kind = style["shape"]
    g = {"rx": style.get("rx", 0), "ry": style.get("ry", style.get("rx", 0)),
         "w": style.get("w", 0), "h": style.get("h", 0),
         "corners": [style.get(k, 0) for k in ("a", "b", "c", "d")]}
    start, end, cw = style.get("start", 0), style.get("end", 360), style.get("cw", 1)
    if kind == "arc" and (end < start if cw else end > start):
        start, end, cw = end, start, 1 - cw
    o = shape_outline(kind, g, style["fill"], style["width"], start, end, cw)
    corner = o.bbox()
    if kind == "arc" and not (start == 0 and end == 360):
        corner = shape_outline(kind, g, style["fill"], style["width"], 0, 360, 1).bbox()
    ft.FT_Outline_Translate(ctypes.byref(o.o), -corner.xMin, -corner.yMin)
    b = o.bbox()
    w = ((b.xMax + 63) >> 6) - (min(b.xMin, 0) >> 6)
    h = ((b.yMax + 63) >> 6) - (min(b.yMin, 0) >> 6)
    buf = (ctypes.c_ubyte * (w * h))()
    bm = FT_Bitmap()
    bm.rows, bm.width, bm.pitch, bm.num_grays, bm.pixel_mode = h, w, -w, 256, 2
    bm.buffer = ctypes.cast(buf, P(ctypes.c_ubyte))
    ft.FT_Outline_Get_Bitmap(LIB, ctypes.byref(o.o), ctypes.byref(bm))
    return [list(buf[y * w:(y + 1) * w]) for y in range(h)]


def main():
    tolerance = sys.argv[1] if sys.argv[1] == "cairo" else int(sys.argv[1])
    for i in range(2, len(sys.argv) - 1, 2):
        print(compare(tolerance, sys.argv[i], sys.argv[i + 1]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes IFF ANIM files from frames of pixel indices and palettes, with the
frames a player must show: the oracle of the anim reader's tests.

Each delta method is encoded from its description: 5 (byte columns, plain
or XOR), 7 (op and data lists, 2- or 4-byte units), 8 (ops and data in one
stream of 2- or 4-byte units, with a last 16-bit column in long mode), 100
and 101 (counted runs at byte offsets, interlaced streams one field at a
time). The frames are modelled as the format defines them: deltas of
interleave 0 change the frame two back in one of two buffers, method 7 and
8 columns cover whole 16 or 32 pixels only, an interlaced frame's other
field is taken from the neighbouring rows or from the frame before.

    make_iff_anim.py FOLDER [NAME...]  the fixtures (all, or those named):
                                       NAME.anim, NAME.txt (width height
                                       frames, then the delays in ms) and
                                       NAME[.MODE].argb (the frames, 32-bit
                                       little-endian words; MODE keyed,
                                       double or default)
    make_iff_anim.py --bench FILE      a 320 x 256, 8-plane, 500-frame anim
    make_iff_anim.py --seeds FOLDER    fuzz seeds: an options byte, then a file
"""
import os
import struct
import sys

LONG, INTERLACED = 0x1, 0x40
CAMG_EHB, CAMG_HAM = 0x80, 0x800


def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def chunk(cid, data):
    raw = cid + be32(len(data)) + data
    return raw + b"\0" if len(data) % 2 else raw


def form(kind, body):
    return chunk(b"FORM", kind + body)


def row_bytes(width):
    return ((width + 15) >> 3) & ~1


class Lcg:
    """A linear congruential generator: the same frames on every machine."""

    def __init__(self, seed):
        self.x = seed

    def next(self, n):
        self.x = (self.x * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.x >> 8) % n


# --- planes -----------------------------------------------------------------

# BIT[p][k][v]: bit p of index v at pixel k of 8 (the leftmost is bit 7).
BIT = [[bytes((((v >> p) & 1) << (7 - k)) for v in range(256)) for k in range(8)] for p in range(8)]


def to_planes(chunky, width, height, planes):
    """Indices (width x height bytes) as a planar buffer: plane after plane,
    rows of row_bytes(width) bytes."""
    assert width % 8 == 0, "the writer packs whole bytes of pixels"
    rb, packed_row = row_bytes(width), width // 8
    out = bytearray()
    for p in range(planes):
        acc = 0
        for k in range(8):
            acc |= int.from_bytes(chunky[k::8].translate(BIT[p][k]), "big")
        packed = acc.to_bytes(packed_row * height, "big")
        if rb == packed_row:
            out += packed
        else:
            pad = bytes(rb - packed_row)
            for y in range(height):
                out += packed[y * packed_row:(y + 1) * packed_row] + pad
    return bytes(out)


def byterun1(row):
    """ByteRun1: n + 1 literal bytes after n (0..127), a byte repeated
    1 - n times after n (-127..-1)."""
    out, i = bytearray(), 0
    while i < len(row):
        j = i
        while j < len(row) and j - i < 128 and row[j] == row[i]:
            j += 1
        if j - i >= 3:
            out += bytes([(257 - (j - i)) & 0xFF, row[i]])
            i = j
            continue
        j = i
        while j < len(row) and j - i < 128 and not (j + 2 < len(row) and row[j] == row[j + 1] == row[j + 2]):
            j += 1
        out += bytes([j - i - 1]) + row[i:j]
        i = j
    return bytes(out)


def body(planar, width, height, planes, compression, masking):
    rb = row_bytes(width)
    out = bytearray()
    for y in range(height):
        rows = [planar[(p * height + y) * rb:(p * height + y + 1) * rb] for p in range(planes)]
        if masking == 1:
            rows.append(bytes([0xFF]) * rb)
        for r in rows:
            out += byterun1(r) if compression else r
    return bytes(out)


# --- ops of one column --------------------------------------------------------


def column_ops(old, new, max_skip, max_lit, max_rep):
    """Ops that turn the column old into new (lists of values, one per row):
    ('skip', n), ('lit', values), ('rep', n, value). Rows left unchanged at
    the end need no op."""
    h = len(new)
    last = h - 1
    while last >= 0 and old[last] == new[last]:
        last -= 1
    ops, i = [], 0
    while i <= last:
        if old[i] == new[i]:
            j = i
            while j <= last and old[j] == new[j]:
                j += 1
            n = j - i
            while n:
                ops.append(("skip", min(n, max_skip)))
                n -= min(n, max_skip)
            i = j
            continue
        j = i
        while j < h and j - i < max_rep and new[j] == new[i]:
            j += 1
        if j - i >= 3:
            ops.append(("rep", j - i, new[i]))
            i = j
            continue
        j = i
        while j <= last and j - i < max_lit:
            if old[j] == new[j] and (j == last or old[j + 1] == new[j + 1]):
                break
            if j > i and j + 2 < h and new[j] == new[j + 1] == new[j + 2]:
                break
            j += 1
        ops.append(("lit", new[i:j]))
        i = j
    return ops


def literal_ops(new, last, max_lit):
    return [("lit", new[i:min(i + max_lit, last + 1)]) for i in range(0, last + 1, max_lit)]


def units(plane, rb, height, column, unit, rows=None):
    rows = range(height) if rows is None else rows
    if unit == 1:
        return list(plane[column::rb][:height]) if rows == range(height) else [plane[y * rb + column] for y in rows]
    return [plane[y * rb + column:y * rb + column + unit] for y in rows]


def byte_column_ops(old, new):
    """Method 5 and 7 columns: at most 255 ops of at most 127 rows."""
    ops = column_ops(old, new, 127, 127, 255)
    if len(ops) > 255:
        last = max(i for i in range(len(new)) if old[i] != new[i])
        ops = literal_ops(new, last, 127)
    return ops


# --- delta methods -------------------------------------------------------------


def put_byte_ops(ops, out, data):
    """A column of method 5 or 7 ops: the op count, then 0x80 + n literals,
    1..127 skips, or 0 and a count with one value. Values go to data (out
    itself for method 5); a value of one byte is a number."""
    def raw(v):
        return bytes([v]) if isinstance(v, int) else v

    out.append(len(ops))
    for op in ops:
        if op[0] == "skip":
            out.append(op[1])
        elif op[0] == "lit":
            out.append(0x80 | len(op[1]))
            data += b"".join(raw(v) for v in op[1])
        else:
            out += bytes([0, op[1]])
            data += raw(op[2])


def encode5(old, new, rb, height, xor):
    """Byte columns, the values among the ops; the XOR form's values are
    combined with what the plane holds."""
    out = bytearray()
    for c in range(rb):
        oc, nc = old[c::rb], new[c::rb]
        if oc == nc:
            out.append(0)
            continue
        o, n = list(oc), list(nc)
        if xor:
            o, n = [0] * height, [a ^ b for a, b in zip(o, n)]
        put_byte_ops(byte_column_ops(o, n), out, out)
    return bytes(out), None


def encode7(old, new, rb, height, width, unit):
    """Columns of unit bytes: ops in one list, values in another."""
    ops_out, data = bytearray(), bytearray()
    for c in range(width // (8 * unit)):
        o, n = units(old, rb, height, c * unit, unit), units(new, rb, height, c * unit, unit)
        if o == n:
            ops_out.append(0)
            continue
        put_byte_ops(byte_column_ops(o, n), ops_out, data)
    return bytes(ops_out), bytes(data)


def encode8(old, new, rb, height, width, unit):
    """Columns of units: the op count, then top bit + n literals, skips of n
    rows, or 0, count, value; all numbers of one unit."""
    out = bytearray()

    def column(offset, u):
        num = be16 if u == 2 else be32
        top = 0x8000 if u == 2 else 0x80000000
        o, n = units(old, rb, height, offset, u), units(new, rb, height, offset, u)
        ops = column_ops(o, n, top - 1, top - 1, (1 << (8 * u)) - 1) if o != n else []
        out.extend(num(len(ops)))
        for op in ops:
            if op[0] == "skip":
                out.extend(num(op[1]))
            elif op[0] == "lit":
                out.extend(num(top | len(op[1])) + b"".join(op[1]))
            else:
                out.extend(num(0) + num(op[1]) + op[2])

    columns = width // (8 * unit)
    for c in range(columns):
        column(c * unit, unit)
    if unit == 4 and width % 32:
        column(columns * 4, 2)
    return bytes(out), None


def encode_offsets(old, new, rb, height, unit, field):
    """Methods 100 (unit 4) and 101 (unit 2): entries of a count and a byte
    offset; literal runs have negative counts. An interlaced delta runs down
    the rows of its field."""
    rows = list(range(height)) if field is None else list(range(field, height, 2))
    limit = 0x7FFFFFFF if unit == 4 else 0x7FFF
    entries = []
    for col in range(0, rb - unit + 1, unit):
        o, n = units(old, rb, height, col, unit, rows), units(new, rb, height, col, unit, rows)
        i = 0
        while i < len(rows):
            if o[i] == n[i]:
                i += 1
                continue
            j = i
            while j < len(rows) and j - i < limit and n[j] == n[i]:
                j += 1
            offset = rows[i] * rb + col
            if j - i >= 2:
                entries.append(struct.pack(">i" if unit == 4 else ">h", j - i) + be32(offset) + n[i])
            else:
                j = i
                while j < len(rows) and j - i < limit and o[j] != n[j]:
                    j += 1
                entries.append(struct.pack(">i" if unit == 4 else ">h", -(j - i)) + be32(offset) + b"".join(n[i:j]))
            i = j
    count = be32(len(entries)) if unit == 4 else be16(len(entries))
    return count + b"".join(entries), None


def dlta(op, bits, interleave, old, new, width, height, planes, field):
    """The DLTA of one delta: 16 offsets (8 plane lists, and method 7's 8
    data lists), then each changed plane's data."""
    rb = row_bytes(width)
    pb = rb * height
    unit = 4 if bits & LONG else 2
    lists, datas = [], []
    for p in range(planes):
        o, n = old[p * pb:(p + 1) * pb], new[p * pb:(p + 1) * pb]
        if o == n:
            lists.append(None)
            datas.append(None)
            continue
        if op == 5:
            a, b = encode5(o, n, rb, height, interleave == 1)
        elif op == 7:
            a, b = encode7(o, n, rb, height, width, unit)
        elif op == 8:
            a, b = encode8(o, n, rb, height, width, unit)
        else:
            a, b = encode_offsets(o, n, rb, height, 4 if op == 100 else 2, field)
        lists.append(a)
        datas.append(b)
    return pack_dlta(lists, datas)


def pack_dlta(lists, datas=None):
    """16 offsets, then the parts at even offsets (None: offset 0)."""
    datas = datas or [None] * len(lists)
    offsets, out = [0] * 16, bytearray(64)
    for slot, part in list(enumerate(lists)) + [(8 + i, d) for i, d in enumerate(datas)]:
        if part is None:
            continue
        offsets[slot] = len(out)
        out += part
        if len(out) % 2:
            out.append(0)
    out[0:64] = b"".join(be32(o) for o in offsets)
    return bytes(out)


# --- what a player shows -------------------------------------------------------


def covered_pixels(op, bits, width):
    """Pixels from the left that a method's columns reach."""
    if op == 7:
        return width // (16 if not bits & LONG else 32) * (16 if not bits & LONG else 32)
    if op == 8:
        if bits & LONG:
            return width // 32 * 32 + (16 if width % 32 else 0)
        return width // 16 * 16
    if op == 100:
        return row_bytes(width) // 4 * 32
    return width


def expressible(old, want, width, height, op, bits, field):
    """What a delta of the method can make of old on the way to want."""
    reach = min(covered_pixels(op, bits, width), width)
    out = bytearray(old)
    for y in range(height):
        if field is not None and y % 2 != field:
            continue
        out[y * width:y * width + reach] = want[y * width:y * width + reach]
    return bytes(out)


def half_brite(palette):
    pal = list(palette)
    for i in range(32):
        c = pal[i]
        pal[32 + i] = ((c >> 17) & 0x7F) << 16 | ((c >> 9) & 0x7F) << 8 | (c >> 1) & 0x7F
    return pal


def full_palette(colours):
    pal = [0] * 256
    for i, (r, g, b) in enumerate(colours[:256]):
        pal[i] = r << 16 | g << 8 | b
    return pal


def argb(chunky, width, height, pal, ham, pen):
    """Words 0xAARRGGBB: palette entries, or HAM codes as the picture reader
    decodes them (a value's bits at the top of the component)."""
    if not ham:
        table = [struct.pack("<I", 0xFF000000 | pal[v]) for v in range(256)]
        words = bytearray(b"".join(table[v] for v in chunky))
    else:
        bits = 4 if ham == 6 else 6
        mask, shift = (1 << bits) - 1, 8 - bits
        words = bytearray()
        for y in range(height):
            rgb = 0
            for code in chunky[y * width:(y + 1) * width]:
                value = (code & mask) << shift
                control = code >> bits
                if control == 0:
                    rgb = pal[code]
                elif control == 1:
                    rgb = (rgb & 0xFFFF00) | value
                elif control == 2:
                    rgb = (rgb & 0x00FFFF) | value << 16
                else:
                    rgb = (rgb & 0xFF00FF) | value << 8
                words += struct.pack("<I", 0xFF000000 | rgb)
    if pen is not None:
        for i, code in enumerate(chunky):
            if code == pen:
                words[4 * i + 3] = 0
    return bytes(words)


def deinterlaced(chunky, before, width, height, frame, parity, double):
    """The rows of the stale field replaced: odd rows when (frame, or its
    complement without the parity) is odd."""
    odd = ((frame if parity else ~frame) & 1) == 1
    rows = [chunky[y * width:(y + 1) * width] for y in range(height)]
    for y in range(1 if odd else 0, height, 2):
        if double:
            src = y - 1 if odd else y + 1
            if src < height:
                rows[y] = chunky[src * width:(src + 1) * width]
        else:
            rows[y] = before[y * width:(y + 1) * width]
    return b"".join(rows)


# --- anims ----------------------------------------------------------------------


class Delta:
    """One delta FORM: its ANHD and what it does. field: the rows an
    interlaced delta writes (0 even, 1 odd). raw: (DLTA bytes, the frame the
    reader makes of them) for deltas the encoders would not write; dlta_size
    replaces the DLTA chunk's size field."""

    def __init__(self, op=5, interleave=0, bits=0, reltime=0, cmap=None, field=None, raw=None, dlta_size=None):
        self.op, self.interleave, self.bits, self.reltime = op, interleave, bits, reltime
        self.cmap, self.field, self.raw, self.dlta_size = cmap, field, raw, dlta_size


class Anim:
    def __init__(self, width, height, planes, colours, frames, deltas, compression=1, masking=0, pen=0,
                 ehb=False, ham=False, dpan=True, first_reltime=None, loop_frames=False):
        self.width, self.height, self.planes = width, height, planes
        self.colours, self.frames, self.deltas = colours, list(frames), list(deltas)
        self.compression, self.masking, self.pen = compression, masking, pen
        self.ehb, self.ham, self.dpan, self.first_reltime = ehb, ham, dpan, first_reltime
        if loop_frames:
            # Two more deltas that lead back to frames 1 and 2, as players
            # of such anims expect.
            last = self.deltas[-1]
            self.frames += [self.frames[0], self.frames[1]]
            self.deltas += [Delta(last.op, last.interleave, last.bits, last.reltime) for _ in range(2)]
        self.ham_bits = 0 if not ham else (8 if planes > 6 else 6)

    def palette(self, colours):
        pal = full_palette(colours)
        return half_brite(pal) if self.ehb else pal

    def write(self):
        """The file and the frames a player shows: a dict of mode -> list of
        ARGB frames ('plain', and 'double', 'default' for interlaced streams;
        'keyed' with the transparent pen as alpha 0), the frame count and
        the delays in ms."""
        w, h, n = self.width, self.height, self.planes
        first = bytes(self.frames[0])
        ilbm = chunk(b"BMHD", be16(w) + be16(h) + be16(0) + be16(0) + bytes([n, self.masking, self.compression, 0]) +
                     be16(self.pen) + bytes([10, 11]) + be16(w) + be16(h))
        if self.first_reltime is not None:
            ilbm += anhd(Delta(reltime=self.first_reltime))
        ilbm += chunk(b"CMAP", b"".join(bytes(c) for c in self.colours))
        camg = (CAMG_EHB if self.ehb else 0) | (CAMG_HAM if self.ham else 0)
        if camg:
            ilbm += chunk(b"CAMG", be32(camg))
        count = len(self.frames)
        if self.dpan is not False:
            ilbm += chunk(b"DPAN", be16(3) + be16(count if self.dpan is True else self.dpan) + be32(0))
        ilbm += chunk(b"BODY", body(to_planes(first, w, h, n), w, h, n, self.compression, self.masking))
        forms = [form(b"ILBM", ilbm)]

        pal = self.palette(self.colours)
        buffers, current = [first, first], 0
        shown = [(first, pal, first)]  # (indices, palette, the frame before)
        changes = []  # (before, after) of each delta, for the interlace detection
        for k in range(1, count):
            d = self.deltas[k - 1]
            target = current
            if d.interleave == 0:
                current ^= 1
            old, before = buffers[target], buffers[current]
            interlaced = d.op in (100, 101) and d.bits & INTERLACED
            if d.raw is not None:
                data, new = d.raw
            else:
                new = expressible(old, bytes(self.frames[k]), w, h, d.op, d.bits, d.field if interlaced else None)
                data = dlta(d.op, d.bits, d.interleave, to_planes(old, w, h, n), to_planes(new, w, h, n), w, h, n,
                            d.field if interlaced else None)
            buffers[target] = new
            changes.append((old, new))
            if d.cmap is not None:
                pal = self.palette(d.cmap)
            shown.append((new, pal, before))
            body_chunks = anhd(d)
            if d.cmap is not None:
                body_chunks += chunk(b"CMAP", b"".join(bytes(c) for c in d.cmap))
            delta_chunk = chunk(b"DLTA", data)
            if d.dlta_size is not None:
                delta_chunk = b"DLTA" + be32(d.dlta_size) + data
            raw_form = b"ILBM" + body_chunks + delta_chunk
            forms.append(b"FORM" + be32(len(raw_form)) + raw_form)
        data = b"".join(forms)
        anim = b"FORM" + be32(len(data) + 4) + b"ANIM" + data

        if self.dpan is True:
            frames = count
        elif self.dpan is False:
            # Counted FORMs: streams of methods 100 and 101 end in two loop frames.
            frames = count - (2 if len(self.deltas) >= 2 and self.deltas[1].op in (100, 101) else 0)
        else:
            frames = self.dpan
        mode, parity = 0, 0
        if self.deltas and self.deltas[0].op in (100, 101) and self.deltas[0].bits & INTERLACED:
            for k, (old, new) in enumerate(changes[:frames - 1], start=1):
                rows = [y for y in range(h) if old[y * w:(y + 1) * w] != new[y * w:(y + 1) * w]]
                if rows:
                    mode = 1 if rows[0] % 2 else 2
                    parity = (mode == 1) ^ (k & 1)
                    break
        pen = self.pen & 0xFF if self.masking == 2 else None
        out = {"plain": [], "keyed": [], "double": [], "default": []}
        for k, (idx, p, before) in enumerate(shown[:frames]):
            if mode:
                out["double"].append(argb(deinterlaced(idx, before, w, h, k, parity, True), w, h, p, self.ham_bits,
                                          None))
                out["default"].append(argb(deinterlaced(idx, before, w, h, k, parity, False), w, h, p,
                                           self.ham_bits, None))
            out["plain"].append(argb(idx, w, h, p, self.ham_bits, None))
            if pen is not None:
                out["keyed"].append(argb(idx, w, h, p, self.ham_bits, pen))
        if mode:
            out["plain"] = out["default"]
        reltimes = [self.first_reltime or 0] + [d.reltime for d in self.deltas]
        delays = [min(int(r * 1000.0 / 60.0), 2 ** 31 - 1) for r in reltimes[:frames]]
        return anim, {m: f for m, f in out.items() if f}, frames, delays


def anhd(d):
    return chunk(b"ANHD", bytes([d.op, 0]) + be16(0) * 4 + be32(0) + be32(d.reltime) + bytes([d.interleave, 0]) +
                 be32(d.bits) + bytes(16))


# --- fixtures ------------------------------------------------------------------


def noise_frame(w, h, colours, rng):
    return bytes(rng.next(colours) for _ in range(w * h))


def scene(w, h, colours, count, seed, boxes=3):
    """A noisy first frame, then frames that change boxes of it: solid boxes
    (repeats), noisy ones (literals), and what stays (skips)."""
    rng = Lcg(seed)
    frame = bytearray(noise_frame(w, h, colours, rng))
    frames = [bytes(frame)]
    for _ in range(count - 1):
        for b in range(boxes):
            bw, bh = 1 + rng.next(max(1, w // 2)), 1 + rng.next(max(1, h // 2))
            x0, y0 = rng.next(w - bw + 1), rng.next(h - bh + 1)
            solid = rng.next(colours) if b % 2 == 0 else None
            for y in range(y0, y0 + bh):
                for x in range(x0, x0 + bw):
                    frame[y * w + x] = solid if solid is not None else rng.next(colours)
        frames.append(bytes(frame))
    return frames


def grey_ramp(n, seed=1):
    rng = Lcg(seed)
    return [(rng.next(256), rng.next(256), rng.next(256)) for _ in range(n)]


BASIC_COLOURS = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]


def basic_frames():
    """16 x 4, 2 planes: frame 1 has plane 0 set everywhere (indices 1 and 3)."""
    w, h = 16, 4
    f0 = bytes(3 if (x + y) % 5 == 0 else 1 for y in range(h) for x in range(w))
    f1 = bytes((x // 4 + y) % 4 for y in range(h) for x in range(w))
    f2 = bytes(2 if x < 8 else 0 for y in range(h) for x in range(w))
    f3 = bytes((x * y) % 4 for y in range(h) for x in range(w))
    return [f0, f1, f2, f3]


def basic(**kw):
    deltas = [Delta(5, reltime=r) for r in (2, 3, 2)]
    return Anim(16, 4, 2, BASIC_COLOURS, basic_frames(), deltas, first_reltime=0, **kw)


def long_delay():
    """Frame 3 waits 2^32 - 1 jiffies: past what milliseconds of 32 bits hold."""
    a = basic()
    a.deltas[1].reltime = 0xFFFFFFFF
    return a


def method(op, bits, width, interleave=0, count=8, planes=4, height=24, seed=7, **kw):
    frames = scene(width, height, 1 << planes, count, seed)
    deltas = [Delta(op, interleave, bits, reltime=1 + k % 4) for k in range(count - 1)]
    return Anim(width, height, planes, grey_ramp(1 << planes, seed), frames, deltas, **kw)


def interlaced(first_field, quiet_first=False, width=64, height=16, planes=3, count=8):
    """Method 100, interleave 0, each delta writing one field, the fields in
    turn; with quiet_first the first delta changes nothing."""
    frames = scene(width, height, 1 << planes, count, 11)
    if quiet_first:
        frames[1] = frames[0]
    deltas = [Delta(100, 0, INTERLACED, reltime=2, field=(first_field + k) % 2) for k in range(count - 1)]
    return Anim(width, height, planes, grey_ramp(1 << planes, 5), frames, deltas)


def ehb():
    # Index 33 is entry 1 halved: (255, 0, 0) gives 0x7F0000.
    colours = [(0, 0, 0), (255, 0, 0)] + grey_ramp(30, 3)
    frames = scene(32, 8, 64, 4, 13)
    frames[0] = bytes([33]) + frames[0][1:]
    return Anim(32, 8, 6, colours, frames, [Delta(5, reltime=4)] * 3, ehb=True, first_reltime=6)


def ham(planes, masking=0):
    colours = grey_ramp(1 << (planes - 2), 17)
    frames = scene(48, 6, 1 << planes, 4, 19)
    return Anim(48, 6, planes, colours, frames, [Delta(5, reltime=3)] * 3, ham=True, masking=masking, pen=0x0105)


def pen():
    frames = scene(32, 6, 8, 3, 23)
    return Anim(32, 6, 3, grey_ramp(8, 29), frames, [Delta(5, reltime=3)] * 2, masking=2, pen=0x0A05,
                compression=0)


def cmap_in_delta():
    frames = scene(16, 4, 4, 6, 31)
    deltas = [Delta(5, reltime=2) for _ in range(5)]
    deltas[2] = Delta(5, reltime=2, cmap=[(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)])
    return Anim(16, 4, 2, BASIC_COLOURS, frames, deltas)


def big(op=5, interleave=0, count=10, seed=41):
    frames = scene(320, 256, 256, count, seed, boxes=4)
    deltas = [Delta(op, interleave, reltime=1) for _ in range(count - 1)]
    return Anim(320, 256, 8, grey_ramp(256, seed), frames, deltas)


def with_frames(n):
    """Method 5 with n frames counted (no DPAN)."""
    frames = basic_frames()[:n]
    return Anim(16, 4, 2, BASIC_COLOURS, frames, [Delta(5, reltime=2)] * (n - 1), dpan=False)


# Damaged deltas on the 4-frame anim: (the DLTA of delta 1, the frame the
# reader makes of it). Frame 1 has plane 0 set everywhere.
def damaged(kind):
    a = basic()
    f0 = a.frames[0]
    all3 = bytes([3]) * 64
    if kind == "literals":
        # Plane 0's first op asks for 127 rows of 4: its delta ends there;
        # plane 1's full columns of 0xFF apply.
        plane0 = bytes([1, 0xFF]) + bytes([0x55]) * 127
        plane1 = bytes([1, 0x84, 0xFF, 0xFF, 0xFF, 0xFF]) * 2
        raw = (pack_dlta([plane0, plane1]), all3)
    elif kind == "skip":
        # A skip of 127 rows, then literals: none of them reach the plane.
        plane1 = bytes([2, 0x7F, 0x81, 0xFF, 1, 0x84, 0xFF, 0xFF, 0xFF, 0xFF])
        raw = (pack_dlta([None, plane1]), f0)
    elif kind == "past":
        # Plane offsets behind the DLTA's end change nothing.
        d = bytearray(pack_dlta([bytes([1, 0x84, 0, 0, 0, 0])]))
        d[0:8] = be32(len(d) + 2) + be32(0xFFFFFFF0)
        raw = (bytes(d), f0)
    elif kind == "short":
        # Plane 1: column 0 applies; column 1's repeat has no value byte
        # before the DLTA ends, which ends the plane.
        data = pack_dlta([None, bytes([1, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 4])])[:-1]
        raw = (data, bytes(v | 2 if i % 16 < 8 else v for i, v in enumerate(f0)))
    else:
        raise KeyError(kind)
    a.deltas[0] = Delta(5, reltime=2, raw=raw)
    return a


def offset_past_plane():
    """Method 100 on 64 x 4: plane 0's first entry at offset 0xFFFFFF (of
    0xFFFFFFFF) ends its delta before the second; plane 1's entry at 8 (of
    0x7F000008) sets row 1's first 32 pixels."""
    a = method(100, 0, 64, count=3, planes=2, height=4)
    entry = struct.pack(">i", 1)
    plane0 = be32(2) + entry + be32(0xFFFFFFFF) + b"\xFF" * 4 + entry + be32(0) + b"\xFF" * 4
    plane1 = be32(1) + struct.pack(">i", -1) + be32(0x7F000008) + b"\xFF" * 4
    new = bytes(v | 2 if 64 <= i < 96 else v for i, v in enumerate(a.frames[0]))
    a.deltas[0] = Delta(100, reltime=1, raw=(pack_dlta([plane0, plane1]), new))
    return a


def many_frames(n=5000):
    """n frames of 16 x 2 whose delays are (frame mod 50) jiffies."""
    frames = [bytes([k % 4]) * 32 for k in range(n)]
    deltas = [Delta(5, reltime=k % 50) for k in range(1, n)]
    return Anim(16, 2, 2, BASIC_COLOURS, frames, deltas, compression=0)


FIXTURES = {
    "basic": lambda: basic(),
    "long_delay": lambda: long_delay(),
    "big5": lambda: big(),
    "big5xor": lambda: big(5, 1, seed=43),
    "m7w40": lambda: method(7, 0, 40),
    "m7l40": lambda: method(7, LONG, 40),
    "m7w64": lambda: method(7, 0, 64),
    "m7l64": lambda: method(7, LONG, 64),
    "m8w40": lambda: method(8, 0, 40),
    "m8l40": lambda: method(8, LONG, 40),
    "m8w64": lambda: method(8, 0, 64),
    "m8l64": lambda: method(8, LONG, 64),
    "m100": lambda: method(100, 0, 64, dpan=False, loop_frames=True),
    "m101": lambda: method(101, 0, 48, planes=5),
    "m5one": lambda: method(5, 0, 32, interleave=2),
    "lace_odd": lambda: interlaced(1),
    "lace_even": lambda: interlaced(0),
    "lace_even_late": lambda: interlaced(1, quiet_first=True),
    "ehb": lambda: ehb(),
    "ham6": lambda: ham(6),
    "ham8": lambda: ham(8),
    "ham6pen": lambda: ham(6, masking=2),
    "pen": lambda: pen(),
    "cmap": lambda: cmap_in_delta(),
    "loop4": lambda: with_frames(4),
    "loop3": lambda: with_frames(3),
    "loop2": lambda: with_frames(2),
    "bad_literals": lambda: damaged("literals"),
    "bad_skip": lambda: damaged("skip"),
    "bad_past": lambda: damaged("past"),
    "bad_short": lambda: damaged("short"),
    "bad_offset": lambda: offset_past_plane(),
    "many": lambda: many_frames(),
}


def op74():
    a = basic()
    a.deltas[0] = Delta(74, reltime=2, raw=(pack_dlta([]), a.frames[0]))
    return a.write()[0]


def no_delta():
    a = basic()
    a.frames, a.deltas = a.frames[:1], []
    return a.write()[0]


def refused():
    """Files the reader does not open, by name."""
    return {
        "planes9": lambda: patch_bmhd(basic(), planes=9),
        "planes0": lambda: patch_bmhd(basic(), planes=0),
        "height_neg": lambda: patch_bmhd(basic(), height=0xFFFF),
        "width0": lambda: patch_bmhd(basic(), width=0),
        "op74": op74,
        "nodelta": no_delta,
        "dpan0": lambda: Anim(16, 4, 2, BASIC_COLOURS, basic_frames(), [Delta(5)] * 3, dpan=0).write()[0],
    }


def patch_bmhd(anim, width=None, height=None, planes=None):
    data = bytearray(anim.write()[0])
    at = data.index(b"BMHD") + 8
    if width is not None:
        data[at:at + 2] = be16(width)
    if height is not None:
        data[at + 2:at + 4] = be16(height)
    if planes is not None:
        data[at + 8] = planes
    return bytes(data)


def huge_delta():
    """The 4-frame anim with a DLTA size of 0xFFFFFFFF in delta 2."""
    a = basic()
    a.deltas[1] = Delta(5, reltime=3, dlta_size=0xFFFFFFFF, raw=(pack_dlta([]), a.frames[0]))
    return a.write()[0]


def save(folder, name, anim):
    data, modes, frames, delays = anim.write()
    with open(os.path.join(folder, name + ".anim"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, name + ".txt"), "w") as f:
        f.write("%d %d %d\n%s\n" % (anim.width, anim.height, frames, " ".join(map(str, delays))))
    for mode, words in modes.items():
        with open(os.path.join(folder, name + ("" if mode == "plain" else "." + mode) + ".argb"), "wb") as f:
            f.write(b"".join(words))


def main(argv):
    if len(argv) == 3 and argv[1] == "--bench":
        anim = big(count=500, seed=47)
        with open(argv[2], "wb") as f:
            f.write(anim.write()[0])
        return 0
    if len(argv) == 3 and argv[1] == "--seeds":
        os.makedirs(argv[2], exist_ok=True)
        files = {n: (lambda m=m: m().write()[0]) for n, m in FIXTURES.items() if n not in ("big5", "big5xor", "many")}
        files.update(refused(), huge_delta=huge_delta)
        for i, (name, make) in enumerate(sorted(files.items())):
            # The options byte: bit 0 load transparency, bit 1 deinterlace double.
            with open(os.path.join(argv[2], name), "wb") as f:
                f.write(bytes([i & 3]) + make())
        return 0
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    folder, wanted = argv[1], set(argv[2:])
    os.makedirs(folder, exist_ok=True)
    for name, make in FIXTURES.items():
        if not wanted or name in wanted:
            save(folder, name, make())
    files = dict(refused(), huge_delta=huge_delta)
    for name, make in files.items():
        if not wanted or name in wanted:
            with open(os.path.join(folder, name + ".anim"), "wb") as f:
                f.write(make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""RIFF AVI files for the anim tests, read and rewritten independently of the
player.

  avi_files.py chunks FILE                every chunk, depth first: "depth id offset size"
                                          (lists and RIFF parts add their type)
  avi_files.py payloads FILE ID PREFIX [jfif]
                                          writes each ID chunk's data to PREFIX-N.jpg
                                          (N from 0; with jfif an "AVI1" at byte 6 is made "JFIF")
  avi_files.py rewrite IN OUT MODE [ARG]  a changed copy; MODE is one of
      idx1-absolute   the legacy index with absolute offsets
      no-idx1         without the legacy index
      rec-lists       every movi chunk in a "rec " list of its own, no legacy index
      strip-dht       the DHT segments taken out of every video frame
      strf-width      the video format's width one more than the header's
      frame5 JPEG     the fifth video frame replaced by the JPEG file
      huge            avih and strf 65536 x 65536, avih 2^31 frames
Legacy indexes are rebuilt from the movi list (offsets from the movi type
unless asked otherwise).
"""
import struct
import sys


class Chunk:
    def __init__(self, cid, data):
        self.id, self.data = cid, bytearray(data)


class List:
    def __init__(self, cid, kind, children):
        self.id, self.kind, self.children = cid, kind, children


def parse(d, off, end):
    out = []
    while off + 8 <= end:
        cid = bytes(d[off:off + 4])
        size = struct.unpack_from('<I', d, off + 4)[0]
        if cid in (b'RIFF', b'LIST'):
            out.append(List(cid, bytes(d[off + 8:off + 12]), parse(d, off + 12, min(off + 8 + size, end))))
        else:
            out.append(Chunk(cid, d[off + 8:off + 8 + size]))
        off += 8 + size + (size & 1)
    return out


def serialize(nodes, base, where):
    out = bytearray()
    for n in nodes:
        where[id(n)] = base + len(out)
        if isinstance(n, List):
            body = n.kind + serialize(n.children, base + len(out) + 12, where)
            out += n.id + struct.pack('<I', len(body)) + body
        else:
            out += n.id + struct.pack('<I', len(n.data)) + n.data
            if len(n.data) & 1:
                out += b'\0'
    return out


def walk(nodes, depth=0):
    for n in nodes:
        yield depth, n
        if isinstance(n, List):
            yield from walk(n.children, depth + 1)


def is_data(cid):
    return cid[:2].isdigit() and cid[2:] in (b'db', b'dc', b'wb')


def movi_of(tree):
    return next(n for _, n in walk(tree) if isinstance(n, List) and n.kind == b'movi')


def data_chunks(movi):
    return [n for _, n in walk(movi.children) if isinstance(n, Chunk) and is_data(n.id)]


def video_chunks(tree):
    return [n for n in data_chunks(movi_of(tree)) if n.id[2:] in (b'dc', b'db')]


def riff_children(tree):
    return tree[0].children


def drop_idx1(tree):
    riff_children(tree)[:] = [n for n in riff_children(tree) if n.id != b'idx1']


def rebuild_idx1(tree, absolute=False):
    children = riff_children(tree)
    movi = movi_of(tree)
    chunks = data_chunks(movi)
    idx1 = next((n for n in children if n.id == b'idx1'), None)
    if idx1 is None:
        return
    idx1.data = bytearray(16 * len(chunks))
    where = {}
    serialize(tree, 0, where)
    base = 0 if absolute else where[id(movi)] + 8
    entries = bytearray()
    for c in chunks:
        entries += c.id + struct.pack('<III', 0x10, where[id(c)] - base, len(c.data))
    idx1.data = entries


def strip_dht(jpeg):
    out, i = bytearray(jpeg[:2]), 2
    while i + 4 <= len(jpeg) and jpeg[i] == 0xFF:
        marker, length = jpeg[i + 1], struct.unpack_from('>H', jpeg, i + 2)[0]
        if marker == 0xDA:
            break
        if marker != 0xC4:
            out += jpeg[i:i + 2 + length]
        i += 2 + length
    return out + jpeg[i:]


def headers(tree, cid):
    return [n for _, n in walk(tree) if isinstance(n, Chunk) and n.id == cid]


def video_strf(tree):
    strh = headers(tree, b'strh')
    strf = headers(tree, b'strf')
    return next(f for h, f in zip(strh, strf) if h.data[:4] == b'vids')


def rewrite(tree, mode, arg):
    if mode == 'idx1-absolute':
        rebuild_idx1(tree, absolute=True)
    elif mode == 'no-idx1':
        drop_idx1(tree)
    elif mode == 'rec-lists':
        movi = movi_of(tree)
        movi.children = [List(b'LIST', b'rec ', [n]) if isinstance(n, Chunk) and is_data(n.id) else n
                         for n in movi.children]
        drop_idx1(tree)
    elif mode == 'strip-dht':
        for c in video_chunks(tree):
            c.data = strip_dht(c.data)
        rebuild_idx1(tree)
    elif mode == 'strf-width':
        f = video_strf(tree)
        struct.pack_into('<I', f.data, 4, struct.unpack_from('<I', f.data, 4)[0] + 1)
    elif mode == 'frame5':
        video_chunks(tree)[4].data = bytearray(open(arg, 'rb').read())
        rebuild_idx1(tree)
    elif mode == 'huge':
        avih = headers(tree, b'avih')[0]
        struct.pack_into('<I', avih.data, 16, 1 << 31)
        struct.pack_into('<II', avih.data, 32, 65536, 65536)
        struct.pack_into('<II', video_strf(tree).data, 4, 65536, 65536)
    else:
        raise SystemExit('unknown mode ' + mode)


def print_chunks(f, off, end, depth):
    """The chunk headers as the file holds them, read without the data (files
    may be large)."""
    while off + 8 <= end:
        f.seek(off)
        head = f.read(12)
        if len(head) < 8:
            return
        cid, size = head[:4].decode('latin-1'), struct.unpack_from('<I', head, 4)[0]
        if cid in ('RIFF', 'LIST'):
            print('%d %s %d %d %s' % (depth, cid, off, size, head[8:12].decode('latin-1')))
            print_chunks(f, off + 12, min(off + 8 + size, end), depth + 1)
        else:
            print('%d %s %d %d' % (depth, cid, off, size))
        off += 8 + size + (size & 1)


def main():
    what, path = sys.argv[1], sys.argv[2]
    if what == 'chunks':
        with open(path, 'rb') as f:
            f.seek(0, 2)
            print_chunks(f, 0, f.tell(), 0)
        return
    data = open(path, 'rb').read()
    tree = parse(data, 0, len(data))
    if what == 'payloads':
        cid, prefix = sys.argv[3].encode(), sys.argv[4]
        jfif = len(sys.argv) > 5
        chunks = [n for _, n in walk(tree) if isinstance(n, Chunk) and n.id == cid]
        for k, c in enumerate(chunks):
            body = bytearray(c.data)
            if jfif and body[6:10] == b'AVI1':
                body[6:10] = b'JFIF'
            open('%s-%d.jpg' % (prefix, k), 'wb').write(body)
        print(len(chunks))
    elif what == 'rewrite':
        rewrite(tree, sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else None)
        open(sys.argv[3], 'wb').write(serialize(tree, 0, {}))
    else:
        raise SystemExit('unknown request ' + what)


main()

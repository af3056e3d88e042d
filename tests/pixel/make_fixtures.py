#!/usr/bin/python3
"""Makes the picture fixtures of tests/pixel/fixtures and their references.

Every fixture is written by an independent tool from Debian's packages
(netpbm, libjpeg-turbo-progs, ImageMagick, gifsicle, python3-pil) or, where no
tool writes the case, crafted here byte by byte. Every reference is what an
independent decoder (pngtopam, djpeg, bmptopnm, ilbmtoppm, giftopnm,
ImageMagick) makes of the fixture, except where the player's own formula
differs from what those decoders do (HAM, CMYK): there the reference is that
formula applied to samples an independent decoder read.

Run it by hand after changing it, and commit the folder:
    /usr/bin/python3 tests/pixel/make_fixtures.py
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'fixtures')
CONVERT = '/usr/bin/convert'  # Debian's ImageMagick, never a wrapper on PATH
TMP = tempfile.mkdtemp(prefix='pm_fixtures')


def run(args, data=None, warnings_ok=False):
    r = subprocess.run(args, input=data, capture_output=True)
    if r.returncode != 0 and not (warnings_ok and r.stdout):
        sys.exit('%s failed: %s' % (' '.join(args), r.stderr.decode(errors='replace')))
    return r.stdout


def tmp(name):
    return os.path.join(TMP, name)


def save(name, data):
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)


def load(path):
    with open(path, 'rb') as f:
        return f.read()


# ---- Sources -------------------------------------------------------------------

def ppm(w, h, pixel, maxval=255):
    body = bytearray()
    for y in range(h):
        for x in range(w):
            for c in pixel(x, y):
                body += struct.pack('>H', c) if maxval > 255 else bytes([c])
    return b'P6\n%d %d\n%d\n' % (w, h, maxval) + bytes(body)


def pgm(w, h, value, maxval=255):
    body = bytearray()
    for y in range(h):
        for x in range(w):
            v = value(x, y)
            body += struct.pack('>H', v) if maxval > 255 else bytes([v])
    return b'P5\n%d %d\n%d\n' % (w, h, maxval) + bytes(body)


def smooth(x, y):
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 41) % 256, (x * y * 7 + 90) % 256)


def palette_of(n):
    return [((i * 37 + 11) % 256, (i * 91 + 5) % 256, (i * 151 + 70) % 256) for i in range(n)]


def indexed(n, w):
    cols = palette_of(n)
    return lambda x, y: cols[(x * 3 + y * 5 + (x * y) // 2) % n]


# ---- PNG -------------------------------------------------------------------------

def png_header(data):
    w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', data[16:29])
    chunks = []
    p = 8
    while p < len(data):
        n = struct.unpack('>I', data[p:p + 4])[0]
        chunks.append(data[p + 4:p + 8])
        p += 12 + n
    return depth, colour, interlace, chunks


def pil_ref(path):
    """A PAM from PIL's decode, for what pngtopam gets wrong (it ignores an RGB tRNS)."""
    from PIL import Image
    im = Image.open(path).convert('RGBA')
    w, h = im.size
    return b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (w, h) + im.tobytes()


def png(name, source, options, expect, alpha=None, reference='pngtopam'):
    args = ['pnmtopng'] + options
    if alpha is not None:
        with open(tmp('alpha.pgm'), 'wb') as f:
            f.write(alpha)
        args.append('-alpha=' + tmp('alpha.pgm'))
    data = run(args, source)
    depth, colour, interlace, chunks = png_header(data)
    trns = b'tRNS' in chunks
    got = (depth, colour, interlace, trns)
    if got != expect:
        sys.exit('%s: pnmtopng wrote %s, wanted %s' % (name, got, expect))
    save(name + '.png', data)
    with open(tmp('in.png'), 'wb') as f:
        f.write(data)
    if reference == 'pngtopam':
        save(name + '.ref.pam', run(['pngtopam', '-alphapam', tmp('in.png')]))
    else:
        save(name + '.ref.pam', pil_ref(tmp('in.png')))


def make_png():
    W, H = 13, 7
    for depth, maxval in ((1, 1), (2, 3), (4, 15), (8, 255), (16, 65535)):
        grey = pgm(W, H, lambda x, y: ((x * 7 + y * 13) * 4099) % (maxval + 1), maxval)
        png('grey%d' % depth, grey, [], (depth, 0, 0, False))
    png('grey2_adam7', pgm(W, H, lambda x, y: (x + y) % 4, 3), ['-interlace'], (2, 0, 1, False))
    for depth, n in ((1, 2), (2, 4), (4, 16), (8, 60)):
        png('palette%d' % depth, ppm(W, H, indexed(n, W)), [], (depth, 3, 0, False))
    png('palette4_adam7', ppm(W, H, indexed(16, W)), ['-interlace'], (4, 3, 1, False))
    png('rgb8', ppm(W, H, smooth), ['-force'], (8, 2, 0, False))
    png('rgb16', ppm(W, H, lambda x, y: [c * 256 + x * 19 for c in smooth(x, y)], 65535), ['-force'], (16, 2, 0, False))
    png('rgb8_adam7', ppm(W, H, smooth), ['-force', '-interlace'], (8, 2, 1, False))
    a8 = pgm(W, H, lambda x, y: (x * 19 + y * 37) % 256)
    a16 = pgm(W, H, lambda x, y: (x * 4999 + y * 9001) % 65536, 65535)
    png('grey_alpha8', pgm(W, H, lambda x, y: (x * 20) % 256), ['-force'], (8, 4, 0, False), a8)
    png('grey_alpha16', pgm(W, H, lambda x, y: (x * 5000) % 65536, 65535), ['-force'], (16, 4, 0, False), a16)
    png('rgba8', ppm(W, H, smooth), ['-force'], (8, 6, 0, False), a8)
    png('rgba16', ppm(W, H, lambda x, y: [c * 257 for c in smooth(x, y)], 65535), ['-force'], (16, 6, 0, False), a16)
    png('rgba16_adam7', ppm(W, H, lambda x, y: [c * 257 for c in smooth(x, y)], 65535), ['-force', '-interlace'],
        (16, 6, 1, False), a16)
    png('grey8_trns', pgm(W, H, lambda x, y: (x * 30) % 256), ['-force', '-transparent=rgb:1e/1e/1e'], (8, 0, 0, True))
    png('grey16_trns', pgm(W, H, lambda x, y: ((x % 3) * 30000), 65535), ['-force', '-transparent=rgb:7530/7530/7530'],
        (16, 0, 0, True))
    png('rgb8_trns', ppm(W, H, lambda x, y: (x * 19 % 256, y * 40, 77)), ['-force', '-transparent=rgb:26/28/4d'],
        (8, 2, 0, True), reference='pil')
    pal = palette_of(16)
    png('palette4_trns', ppm(W, H, indexed(16, W)), ['-transparent=rgb:%02x/%02x/%02x' % pal[3]], (4, 3, 0, True))


# ---- JPEG ------------------------------------------------------------------------

def djpeg_ref(name, data):
    with open(tmp('in.jpg'), 'wb') as f:
        f.write(data)
    # djpeg warns (exit status 2) about a file cut short, and decodes it.
    save(name + '.ref.pnm', run(['djpeg', '-pnm', tmp('in.jpg')], warnings_ok=True))


def jpeg(name, options, source):
    data = run(['cjpeg'] + options, source)
    save(name + '.jpg', data)
    djpeg_ref(name, data)
    return data


def strip_app14(data):
    out = bytearray(data[:2])
    p = 2
    while p < len(data):
        marker = data[p + 1]
        if marker == 0xDA:
            out += data[p:]
            break
        n = struct.unpack('>H', data[p + 2:p + 4])[0]
        if marker != 0xEE:
            out += data[p:p + 2 + n]
        p += 2 + n
    return bytes(out)


def cmyk_ref(name, data, inverted):
    """The player's formula over the raw CMYK samples, read by PIL as stored."""
    from PIL import Image
    with open(tmp('cmyk.jpg'), 'wb') as f:
        f.write(data)
    im = Image.open(tmp('cmyk.jpg'))
    tile = im.tile[0]
    im.tile = [(tile[0], tile[1], tile[2], ('CMYK', tile[3][1]))]  # the samples, not inverted
    w, h = im.size
    body = bytearray()
    for c, m, y, k in im.getdata():
        if inverted:
            body += bytes([c * k // 255, m * k // 255, y * k // 255])
        else:
            body += bytes([(255 - c) * (255 - k) // 255, (255 - m) * (255 - k) // 255, (255 - y) * (255 - k) // 255])
    save(name + '.ref.pnm', b'P6\n%d %d\n255\n' % (w, h) + bytes(body))


def make_jpeg():
    W, H = 23, 17  # partial blocks on both axes
    src = ppm(W, H, smooth)
    base = jpeg('baseline', ['-quality', '85'], src)
    jpeg('progressive', ['-progressive', '-quality', '80'], src)
    jpeg('grey', ['-grayscale'], src)
    jpeg('sample1x1', ['-sample', '1x1', '-quality', '95'], src)
    jpeg('restart', ['-restart', '1'], src)
    # Cut inside the scan: decodes as far as the data goes, like djpeg.
    scan = base.index(b'\xff\xda')
    cut = base[:scan + (len(base) - scan) // 2]
    save('truncated.jpg', cut)
    djpeg_ref('truncated', cut)
    # A frame header behind a 3000-byte comment (beyond the probe's buffer).
    with open(tmp('c.jpg'), 'wb') as f:
        f.write(base)
    save('comment3000.jpg', run(['wrjpgcom', '-comment', 'x' * 3000, tmp('c.jpg')]))
    from PIL import Image
    im = Image.new('CMYK', (9, 6))
    im.putdata([(x * 28, y * 40, (x + y) * 17, 30 + x * 10) for y in range(6) for x in range(9)])
    im.save(tmp('cmyk_src.jpg'), quality=95)
    adobe = load(tmp('cmyk_src.jpg'))
    if b'Adobe' not in adobe:
        sys.exit('PIL wrote no Adobe marker')
    save('cmyk_adobe.jpg', adobe)
    cmyk_ref('cmyk_adobe', adobe, True)
    plain = strip_app14(adobe)
    save('cmyk_plain.jpg', plain)
    cmyk_ref('cmyk_plain', plain, False)


# ---- BMP -------------------------------------------------------------------------

def bmp_ref(name, data):
    with open(tmp('in.bmp'), 'wb') as f:
        f.write(data)
    save(name + '.ref.pnm', run(['bmptopnm', tmp('in.bmp')]))


def convert_bmp(name, source, options, fmt, expect_header, expect_bits, expect_compression):
    with open(tmp('src.ppm'), 'wb') as f:
        f.write(source)
    run([CONVERT, tmp('src.ppm')] + options + ['%s:%s' % (fmt, tmp('out.bmp'))])
    data = load(tmp('out.bmp'))
    header, bits, compression = struct.unpack('<I', data[14:18])[0], data[28], struct.unpack('<I', data[30:34])[0]
    if (header, bits, compression) != (expect_header, expect_bits, expect_compression):
        sys.exit('%s: ImageMagick wrote %s' % (name, (header, bits, compression)))
    save(name + '.bmp', data)
    return data


def make_bmp():
    W, H = 7, 5  # rows of 21, 7, 4 and 1 bytes: padding of 3, 1, 0 and 3
    for bits, n in ((1, 2), (4, 16), (8, 60)):
        data = run(['ppmtobmp', '-bpp=%d' % bits], ppm(W, H, indexed(n, W)))
        save('ppm%d.bmp' % bits, data)
        bmp_ref('ppm%d' % bits, data)
    data = run(['ppmtobmp', '-bpp=24'], ppm(W, H, smooth))
    save('ppm24.bmp', data)
    bmp_ref('ppm24', data)
    data = run(['ppmtobmp', '-bpp=24'], ppm(3, 4, smooth))
    save('ppm24_w3.bmp', data)
    bmp_ref('ppm24_w3', data)
    bmp_ref('bmp3_24', convert_bmp('bmp3_24', ppm(W, H, smooth), [], 'BMP3', 40, 24, 0))
    bmp_ref('bmp3_8', convert_bmp('bmp3_8', ppm(W, H, indexed(60, W)), ['-type', 'Palette', '-compress', 'None'], 'BMP3', 40, 8, 0))
    bmp_ref('v5_24', convert_bmp('v5_24', ppm(W, H, smooth), [], 'BMP', 124, 24, 0))
    # At a fixed offset of 54 this one would take its colours from the V5 header.
    bmp_ref('v5_8', convert_bmp('v5_8', ppm(W, H, indexed(60, W)), ['-type', 'Palette', '-compress', 'None'], 'BMP', 124, 8, 0))
    bmp_ref('v5_32', convert_bmp('v5_32', ppm(W, H, smooth), ['-alpha', 'on', '-channel', 'A', '-fx', '0.5'],
                                 'BMP', 124, 32, 3))
    # RLE8 against its source (bmptopnm refuses ImageMagick's runs at the row end).
    src = ppm(W, H, indexed(40, W))
    convert_bmp('rle8', src, ['-type', 'Palette', '-compress', 'RLE'], 'BMP3', 40, 8, 1)
    save('rle8.ref.pnm', src)
    make_crafted_bmp()


def bmp_file(w, h, bits, table, pixel_data, compression=0, colours_used=None, header_size=40):
    info = struct.pack('<IiiHHIIiiII', header_size, w, h, 1, bits, compression, len(pixel_data), 2835, 2835,
                       len(table) if colours_used is None else colours_used, 0)
    info += bytes(header_size - 40)
    pal = b''.join(bytes([b, g, r, 0]) for r, g, b in table)
    offset = 14 + len(info) + len(pal)
    return b'BM' + struct.pack('<IHHI', offset + len(pixel_data), 0, 0, offset) + info + pal + pixel_data


def make_crafted_bmp():
    table = [(10, 20, 30), (200, 100, 50), (0, 255, 0), (255, 255, 255)]
    # RLE8: a run, a delta, a literal with its pad byte, end of line, end of
    # bitmap in the middle: the rows above stay at entry 0.
    rle = bytes([3, 1, 0, 2, 1, 0, 0, 3, 2, 3, 1, 0, 0, 0, 6, 2, 0, 1])
    save('rle8_early_end.bmp', bmp_file(6, 4, 8, table, rle, compression=1))
    # 1 bit with colours-used 0: a table of 2 entries.
    rows = bytes([0b10110000, 0, 0, 0, 0b01010000, 0, 0, 0])
    save('bits1_table0.bmp', bmp_file(4, 2, 1, table[:2], rows, colours_used=0))
    # Stored top-down: measured with the positive height, never loaded.
    save('top_down.bmp', bmp_file(2, -2, 24, [], bytes(16)))


# ---- ILBM ------------------------------------------------------------------------

def chunk(cid, data):
    return cid + struct.pack('>I', len(data)) + data + (b'\0' if len(data) & 1 else b'')


def form(chunks):
    body = b'ILBM' + b''.join(chunks)
    return b'FORM' + struct.pack('>I', len(body)) + body


def bmhd(w, h, planes, masking=0, compression=0, key=0):
    return chunk(b'BMHD', struct.pack('>HHhhBBBBHBBhh', w, h, 0, 0, planes, masking, compression, 0, key, 1, 1, w, h))


def plane_rows(indices, w, h, planes, mask=None):
    """Interleaved body rows: each row of each plane, then the mask row."""
    rb = ((w + 15) >> 3) & ~1
    rows = []
    for y in range(h):
        for p in list(range(planes)) + (['mask'] if mask else []):
            row = bytearray(rb)
            for x in range(w):
                bit = mask(x, y) if p == 'mask' else (indices[y * w + x] >> p) & 1
                if bit:
                    row[x >> 3] |= 0x80 >> (x & 7)
            rows.append(bytes(row))
    return rows


def byterun1(row):
    """Literal groups only, and runs of 3 or more: a valid stream for any reader."""
    out = bytearray()
    i = 0
    while i < len(row):
        n = 1
        while i + n < len(row) and n < 128 and row[i + n] == row[i]:
            n += 1
        if n >= 3:
            out += bytes([257 - n, row[i]])
            i += n
        else:
            j = i
            while j < len(row) and j - i < 128 and not (j + 2 < len(row) and row[j] == row[j + 1] == row[j + 2]):
                j += 1
            out += bytes([j - i - 1]) + row[i:j]
            i = j
    return bytes(out)


def cmap(colours):
    return chunk(b'CMAP', b''.join(bytes(c) for c in colours))


def ilbm_ref(name, data, args=()):
    with open(tmp('in.iff'), 'wb') as f:
        f.write(data)
    save(name + '.ref.ppm', run(['ilbmtoppm'] + list(args) + [tmp('in.iff')]))


def ham_codes(data):
    """The HAM codes of a file, as ilbmtoppm reads them through an identity colour map."""
    p = 12
    chunks = []
    while p < len(data):
        cid, n = data[p:p + 4], struct.unpack('>I', data[p + 4:p + 8])[0]
        chunks.append((cid, data[p + 8:p + 8 + n]))
        p += 8 + n + (n & 1)
    planes = [c for cid, c in chunks if cid == b'BMHD'][0][8]
    grey = cmap([(i, i, i) for i in range(1 << planes)])
    body = [chunk(cid, c) for cid, c in chunks if cid not in (b'CMAP', b'CAMG')]
    body.insert(1, grey)
    with open(tmp('codes.iff'), 'wb') as f:
        f.write(form(body))
    pnm = run(['ilbmtoppm', '-isnotham', tmp('codes.iff')])
    lines = pnm.split(b'\n', 3)
    w, h = map(int, lines[1].split())
    return w, h, list(pnm[-w * h * 3::3]), [c for cid, c in chunks if cid == b'CMAP'][0]


def ham_ref(name, data, bits):
    w, h, codes, raw_cmap = ham_codes(data)
    pal = [tuple(raw_cmap[i * 3:i * 3 + 3]) for i in range(len(raw_cmap) // 3)]
    body = bytearray()
    for y in range(h):
        r = g = b = 0
        for x in range(w):
            code = codes[y * w + x]
            ctl, v = code >> bits, (code & ((1 << bits) - 1)) << (8 - bits)
            if ctl == 0:
                r, g, b = pal[code] if code < len(pal) else (0, 0, 0)
            elif ctl == 1:
                b = v
            elif ctl == 2:
                r = v
            else:
                g = v
            body += bytes([r, g, b])
    save(name + '.ref.ppm', b'P6\n%d %d\n255\n' % (w, h) + bytes(body))


def make_ilbm():
    W, H = 17, 5  # 4 bytes per plane row
    for planes, n in ((1, 2), (4, 16), (8, 200)):
        data = run(['ppmtoilbm', '-fixplanes', str(planes)], ppm(W, H, indexed(n, W)))
        save('planes%d.iff' % planes, data)
        ilbm_ref('planes%d' % planes, data)
    data = run(['ppmtoilbm', '-nocompress'], ppm(W, H, indexed(16, W)))
    save('planes4_plain.iff', data)
    ilbm_ref('planes4_plain', data)
    for options, name in ((['-24force'], 'deep24'), (['-24force', '-nocompress'], 'deep24_plain')):
        data = run(['ppmtoilbm'] + options, ppm(W, H, smooth))
        save(name + '.iff', data)
        ilbm_ref(name, data)
    for bits, name in ((4, 'ham6'), (6, 'ham8')):
        data = run(['ppmtoilbm', '-' + name], ppm(W, H, smooth))
        save(name + '.iff', data)
        ham_ref(name, data, bits)
    make_crafted_ilbm(W, H)


def make_crafted_ilbm(W, H):
    rnd = random.Random(7)
    # Extra-Half-Brite: 6 planes, 32 colours; CAMG stands after BODY.
    idx = [rnd.randrange(64) for _ in range(W * H)]
    body = b''.join(plane_rows(idx, W, H, 6))
    camg = chunk(b'CAMG', struct.pack('>I', 0x80))
    save('ehb_camg_after_body.iff', form([bmhd(W, H, 6), cmap(palette_of(32)), chunk(b'BODY', body), camg]))
    # ilbmtoppm takes CAMG into account only before BODY.
    ilbm_ref('ehb_camg_after_body', form([bmhd(W, H, 6), cmap(palette_of(32)), camg, chunk(b'BODY', body)]))
    # A mask plane behind each row, uncompressed and ByteRun1.
    idx = [rnd.randrange(8) for _ in range(W * H)]
    rows = plane_rows(idx, W, H, 3, mask=lambda x, y: (x + y) & 1)
    for compression, name in ((0, 'mask_plain'), (1, 'mask_byterun1')):
        body = b''.join(rows if compression == 0 else [byterun1(r) for r in rows])
        data = form([bmhd(W, H, 3, masking=1, compression=compression), cmap(palette_of(8)), chunk(b'BODY', body)])
        save(name + '.iff', data)
        ilbm_ref(name, data)
    # Masking 2 with a transparent index; the palette holds the first key.
    pal = palette_of(8)
    pal[5] = (0xA8, 0xA8, 0xA8)
    body = b''.join(plane_rows(idx, W, H, 3))
    save('key_colour.iff', form([bmhd(W, H, 3, masking=2, key=2), cmap(pal), chunk(b'BODY', body)]))
    # One plane, transparent index 0, for the pen colour.
    one = [(x + y) & 1 for y in range(H) for x in range(W)]
    save('one_plane.iff', form([bmhd(W, H, 1, masking=2, key=0), cmap([(1, 2, 3), (200, 201, 202)]),
                                chunk(b'BODY', b''.join(plane_rows(one, W, H, 1)))]))


# ---- GIF -------------------------------------------------------------------------

def gif_ref(name, data, alpha=False):
    with open(tmp('in.gif'), 'wb') as f:
        f.write(data)
    args = ['giftopnm']
    if alpha:
        args.append('-alphaout=' + tmp('alpha.pgm'))
    save(name + '.ref.pnm', run(args + [tmp('in.gif')]))
    if alpha:
        save(name + '.alpha.pgm', load(tmp('alpha.pgm')))


def pamtogif(source, options=()):
    return run(['pamtogif'] + list(options), source)


def coalesce_refs(name, data, frames):
    with open(tmp('anim.gif'), 'wb') as f:
        f.write(data)
    run([CONVERT, tmp('anim.gif'), '-coalesce', tmp('frame%d.pam')])
    for i in range(frames):
        save('%s.frame%d.pam' % (name, i), load(tmp('frame%d.pam' % i)))


def lzw_pack(codes):
    """codes: (code, width) pairs, packed least significant bit first into sub-blocks."""
    bits = n = 0
    out = bytearray()
    for code, width in codes:
        bits |= code << n
        n += width
        while n >= 8:
            out.append(bits & 255)
            bits >>= 8
            n -= 8
    if n:
        out.append(bits)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks) + b'\0'


def lzw_codes(indices, size, clear_when_full):
    """A plain LZW encoder; without clear_when_full the table fills and the
    codes go on at 12 bits without a clear code (a deferred clear)."""
    clear, end = 1 << size, (1 << size) + 1
    width, free = size + 1, clear + 2
    table = {}
    out = [(clear, width)]
    prefix = indices[0]
    for c in indices[1:]:
        if (prefix, c) in table:
            prefix = table[(prefix, c)]
            continue
        out.append((prefix, width))
        if free < 4096:
            table[(prefix, c)] = free
            free += 1
            if free > (1 << width) and width < 12:
                width += 1
        elif clear_when_full:
            out.append((clear, width))
            table, width, free = {}, size + 1, clear + 2
        prefix = c
    out.append((prefix, width))
    out.append((end, width))
    return out


def gif_file(w, h, palette, frames):
    head = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80 | 7, 0, 0)
    table = b''.join(bytes(c) for c in palette) + bytes(768 - 3 * len(palette))
    body = b''
    for data in frames:
        body += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) + b'\x08' + data
    return head + table + body + b'\x3b'


def make_gif():
    W, H = 9, 7
    still = pamtogif(ppm(W, H, indexed(60, W)))
    save('still.gif', still)
    gif_ref('still', still)
    inter = pamtogif(ppm(W, H, indexed(60, W)), ['-interlace'])
    save('still_interlaced.gif', inter)
    gif_ref('still_interlaced', inter)
    pal = palette_of(16)
    trans = pamtogif(ppm(W, H, indexed(16, W)), ['-transparent=rgb:%02x/%02x/%02x' % pal[4]])
    save('still_transparent.gif', trans)
    gif_ref('still_transparent', trans, alpha=True)
    with open(tmp('src.ppm'), 'wb') as f:
        f.write(ppm(W, H, indexed(200, W)))
    run([CONVERT, tmp('src.ppm'), 'GIF87:' + tmp('im.gif')])
    im = load(tmp('im.gif'))
    save('im87a.gif', im)
    gif_ref('im87a', im)
    make_animations()
    make_crafted_gif()


def frame_gif(name, w, h, pixel, options=()):
    path = tmp(name + '.gif')
    with open(path, 'wb') as f:
        f.write(pamtogif(ppm(w, h, pixel), options))
    return path


def make_animations():
    # Frames of their own sizes and palettes placed on an 12x8 screen, with
    # each disposal method.
    f0 = frame_gif('f0', 12, 8, indexed(30, 12))
    f1 = frame_gif('f1', 5, 4, lambda x, y: [(250, 0, 0), (0, 250, 0), (0, 0, 250)][(x + y) % 3])
    f2 = frame_gif('f2', 6, 3, lambda x, y: [(10, 10, 10), (255, 255, 0)][(x * y) % 2])
    f3 = frame_gif('f3', 4, 5, lambda x, y: [(90, 0, 90), (0, 90, 90), (255, 128, 0), (1, 2, 3)][(x + 2 * y) % 4])
    f4 = frame_gif('f4', 3, 3, lambda x, y: [(7, 7, 7), (222, 111, 0)][(x + y) % 2])
    data = run(['gifsicle', '--no-warnings', '--logical-screen', '12x8', '--loopcount=forever',
                '--delay', '10', '--disposal', 'none', f0,
                '--delay', '20', '--position', '2,1', '--disposal', 'background', f1,
                '--delay', '30', '--position', '5,4', '--disposal', 'previous', '--transparent', '#FFFF00', f2,
                '--delay', '40', '--position', '8,2', '--disposal', 'none', '-i', f3,
                '--delay', '50', '--position', '1,5', '--disposal', 'none', f4])
    save('anim.gif', data)
    coalesce_refs('anim', data, 5)
    # Every frame covers the screen: each one is a keyframe.
    frames = [frame_gif('k%d' % i, 8, 6, indexed(10 + i * 20, 8)) for i in range(4)]
    data = run(['gifsicle', '--no-warnings', '--delay', '5'] + frames)
    save('keyframes.gif', data)
    coalesce_refs('keyframes', data, 4)
    # The first frame has a transparent index and disposal 2: the canvas
    # starts as that index's colour.
    t0 = frame_gif('t0', 6, 4, lambda x, y: [(30, 60, 90), (240, 10, 10)][(x + y) % 2])
    t1 = frame_gif('t1', 6, 4, lambda x, y: [(30, 60, 90), (5, 200, 5)][x % 2])
    data = run(['gifsicle', '--no-warnings', '--disposal', 'background', '--transparent', '#1E3C5A', t0,
                '--disposal', 'none', '--transparent', '#1E3C5A', t1])
    save('first_transparent.gif', data)


def make_crafted_gif():
    pal = palette_of(256)
    rnd = random.Random(11)
    w, h = 80, 80
    noise = [rnd.randrange(256) for _ in range(w * h)]
    save('clear_when_full.gif', gif_file(w, h, pal, [lzw_pack(lzw_codes(noise, 8, True))]))
    gif_ref('clear_when_full', load(os.path.join(OUT, 'clear_when_full.gif')))
    save('deferred_clear.gif', gif_file(w, h, pal, [lzw_pack(lzw_codes(noise, 8, False))]))
    # The first code after the clear code names an entry that does not exist.
    save('first_code_not_literal.gif', gif_file(2, 1, pal, [lzw_pack([(256, 9), (258, 9), (1, 9), (257, 9)])]))
    # An end code before the last pixel.
    save('short_data.gif', gif_file(2, 2, pal, [lzw_pack([(256, 9), (1, 9), (2, 9), (257, 9)])]))
    # A frame reaching past the right and bottom edges of a 4x3 screen.
    inside = lzw_pack(lzw_codes([1] * 12, 8, True))
    outside = lzw_pack(lzw_codes([2 + (i % 3) for i in range(20)], 8, True))
    data = (b'GIF89a' + struct.pack('<HHBBB', 4, 3, 0x80 | 7, 0, 0) + b''.join(bytes(c) for c in pal) +
            b'\x2c' + struct.pack('<HHHHB', 0, 0, 4, 3, 0) + b'\x08' + inside +
            b'\x2c' + struct.pack('<HHHHB', 2, 1, 5, 4, 0) + b'\x08' + outside + b'\x3b')
    save('offscreen.gif', data)
    coalesce_refs('offscreen', data, 2)
    # A header and a global table, no frame.
    save('no_frames.gif', b'GIF89a' + struct.pack('<HHBBB', 3, 2, 0x80, 1, 0) + bytes([9, 8, 7, 60, 50, 40]) + b'\x3b')


# ---- TIFF (measured only) --------------------------------------------------------

def make_tiff():
    with open(tmp('t.ppm'), 'wb') as f:
        f.write(ppm(6, 4, smooth))
    run([CONVERT, tmp('t.ppm'), '-define', 'tiff:endian=lsb', 'TIFF:' + tmp('le.tif')])
    run([CONVERT, tmp('t.ppm'), '-define', 'tiff:endian=msb', '-alpha', 'on', 'TIFF:' + tmp('be.tif')])
    save('little.tif', load(tmp('le.tif')))
    save('big_alpha.tif', load(tmp('be.tif')))


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    os.makedirs(OUT)
    make_png()
    make_jpeg()
    make_bmp()
    make_ilbm()
    make_gif()
    make_tiff()
    shutil.rmtree(TMP)
    total = sum(os.path.getsize(os.path.join(OUT, n)) for n in os.listdir(OUT))
    print('%d files, %d bytes in %s' % (len(os.listdir(OUT)), total, OUT))


if __name__ == '__main__':
    main()

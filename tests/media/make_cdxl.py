"""Writes CDXL videos for the tests, with what they must decode to.

A CDXL file is a row of chunks of one size; each chunk is a 32-byte header
(big-endian: type, info, chunk size, previous size, frame number, width,
height, reserved byte, bit planes, palette bytes, sound bytes, 8 reserved
bytes), then the palette (0x0RGB words), the bit planes one after another
(rows of whole 16-bit words, most significant bit leftmost, plane n holding
bit n of each pixel's code) and signed 8-bit mono sound; the rest of the
chunk is padding.

  make_cdxl.py OUT [options]       writes OUT, and with --expect DIR the
                                   frames DIR/frameN.rgb (R, G, B bytes per
                                   pixel) and DIR/sound.pcm (16-bit
                                   little-endian: each sound byte times 256)

Colours: palette components widened by 17 (0xF -> 0xFF); HAM codes modify
one component with their value in its top bits (HAM6: 0xF -> 0xF0; HAM8:
0x3F -> 0xFC), or take a base colour from the palette.
"""
import argparse
import os
import random
import struct


def row_bytes(width):
    return (width + 15) // 16 * 2


def widen(word):
    return (((word >> 8) & 15) * 17, ((word >> 4) & 15) * 17, (word & 15) * 17)


def planes_of(codes, width, height, nplanes):
    rb = row_bytes(width)
    out = bytearray(nplanes * height * rb)
    for p in range(nplanes):
        for y in range(height):
            for x in range(width):
                if codes[y * width + x] >> p & 1:
                    out[(p * height + y) * rb + x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


def decode(codes, palette, width, height, ham_bits):
    """What the picture shows, as R, G, B bytes."""
    out = bytearray()
    colours = [widen(palette[i]) if i < len(palette) else (0, 0, 0) for i in range(256)]
    for y in range(height):
        r = g = b = 0
        for x in range(width):
            c = codes[y * width + x]
            if not ham_bits:
                r, g, b = colours[c]
            else:
                value = (c & ((1 << ham_bits) - 1)) << (8 - ham_bits)
                kind = c >> ham_bits
                if kind == 0:
                    r, g, b = colours[c]
                elif kind == 1:
                    b = value
                elif kind == 2:
                    r = value
                else:
                    g = value
            out += bytes((r, g, b))
    return bytes(out)


def main():
    a = argparse.ArgumentParser()
    a.add_argument('out')
    a.add_argument('--frames', type=int, default=25)
    a.add_argument('--width', type=int, default=64)
    a.add_argument('--height', type=int, default=48)
    a.add_argument('--planes', type=int, default=8)
    a.add_argument('--ham', action='store_true')
    a.add_argument('--chunk', type=int, default=0, help='chunk size (0: the parts alone)')
    a.add_argument('--sound', type=int, default=0, help='sound bytes a chunk')
    a.add_argument('--palette', type=int, default=0, help='palette bytes (0: two per colour the planes name)')
    a.add_argument('--still', action='store_true', help='every frame the same picture')
    a.add_argument('--palette-word', type=lambda s: int(s, 0), default=None, help='every colour this word')
    # Damage, chunks counted from 1.
    a.add_argument('--type', type=int, default=1, help="the first chunk's type")
    a.add_argument('--second-size', type=int, default=0, help="the second chunk's size field")
    a.add_argument('--palette-in', nargs=2, type=int, metavar=('CHUNK', 'BYTES'), help='one chunk of another palette size')
    a.add_argument('--sound-in', nargs=2, type=int, metavar=('CHUNK', 'BYTES'), help='one chunk of another sound size')
    a.add_argument('--size-field', type=int, default=None, help="the first chunk's size field (default: the chunk size)")
    a.add_argument('--header-width', type=int, default=None)
    a.add_argument('--header-planes', type=int, default=None)
    a.add_argument('--expect')
    o = a.parse_args()

    rnd = random.Random(o.width * 1009 + o.height * 31 + o.planes + o.frames)
    ham_bits = (6 if o.planes >= 7 else 4) if o.ham else 0
    colours = (1 << ham_bits) if o.ham else (1 << o.planes)
    palette_bytes = o.palette or 2 * colours
    picture = o.planes * o.height * row_bytes(o.width)
    need = 32 + palette_bytes + picture + o.sound
    for extra in (o.palette_in, o.sound_in):
        if extra:
            need = max(need, 32 + picture + (extra[1] if extra is o.palette_in else palette_bytes) +
                       (extra[1] if extra is o.sound_in else o.sound))
    chunk = o.chunk or need
    if o.expect:
        os.makedirs(o.expect, exist_ok=True)
    pcm = bytearray()
    data = bytearray()
    first_codes = None
    for k in range(o.frames):
        pal_bytes = o.palette_in[1] if o.palette_in and o.palette_in[0] == k + 1 else palette_bytes
        snd_bytes = o.sound_in[1] if o.sound_in and o.sound_in[0] == k + 1 else o.sound
        words = [o.palette_word if o.palette_word is not None else rnd.randrange(4096) for _ in range(pal_bytes // 2)]
        pal = b''.join(struct.pack('>H', w) for w in words)
        if pal_bytes % 2:
            pal += b'\0'
        if o.still and first_codes is not None:
            codes = first_codes
        else:
            codes = [rnd.randrange(1 << o.planes) for _ in range(o.width * o.height)]
            first_codes = codes
        sound = bytes(rnd.randrange(256) for _ in range(snd_bytes))
        size_field = chunk
        if k == 0 and o.size_field is not None:
            size_field = o.size_field
        if k == 1 and o.second_size:
            size_field = o.second_size
        header = struct.pack('>BBIIIHHBBHH8x', o.type if k == 0 else 1, 1 if o.ham else 0, size_field,
                             chunk if k else 0, k,
                             o.header_width if o.header_width is not None else o.width, o.height, 0,
                             o.header_planes if o.header_planes is not None else o.planes, pal_bytes, snd_bytes)
        body = header + pal + planes_of(codes, o.width, o.height, o.planes) + sound
        data += body + bytes(max(chunk - len(body), 0))
        if o.expect:
            with open(os.path.join(o.expect, 'frame%d.rgb' % k), 'wb') as f:
                f.write(decode(codes, words[:256], o.width, o.height, ham_bits))
            pcm += b''.join(struct.pack('<h', (b - 256 if b > 127 else b) * 256) for b in sound)
    with open(o.out, 'wb') as f:
        f.write(data)
    if o.expect:
        with open(os.path.join(o.expect, 'sound.pcm'), 'wb') as f:
            f.write(pcm)


if __name__ == '__main__':
    main()

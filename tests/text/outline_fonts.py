#!/usr/bin/python3
"""Outline-font fixtures for the font registry, made with fontTools from
Debian's Vera files:

    outline_fonts.py write FOLDER

foo.ttf      Vera renamed to family "Foo", style "Regular"
both.ttc     a collection of Vera and Vera Bold
mono.dfont   a resource file in the framing the registry reads: 256 bytes,
             then items of a big-endian u32 length and that many bytes (a
             junk item, then Vera Sans Mono Bold Oblique)
x.ttf        Vera Sans Mono Oblique (a name too short to be scanned)
ab.ttf       Vera Serif Bold
VeraBI.ttf   Vera Sans Bold Oblique
"""
import io
import os
import shutil
import struct
import sys

from fontTools.ttLib import TTCollection, TTFont

VERA = '/usr/share/fonts/truetype/ttf-bitstream-vera/'


def renamed(source, family, style):
    font = TTFont(source)
    for record in font['name'].names:
        if record.nameID == 1:
            record.string = family
        elif record.nameID == 2:
            record.string = style
        elif record.nameID == 4:
            record.string = family + ' ' + style
    return font


def write(folder):
    os.makedirs(folder, exist_ok=True)
    renamed(VERA + 'Vera.ttf', 'Foo', 'Regular').save(os.path.join(folder, 'foo.ttf'))
    collection = TTCollection()
    collection.fonts = [TTFont(VERA + 'Vera.ttf'), TTFont(VERA + 'VeraBd.ttf')]
    collection.save(os.path.join(folder, 'both.ttc'))
    face = open(VERA + 'VeraMoBI.ttf', 'rb').read()
    junk = b'not a face at all'
    with open(os.path.join(folder, 'mono.dfont'), 'wb') as out:
        out.write(bytes(256) + struct.pack('>I', len(junk)) + junk + struct.pack('>I', len(face)) + face)
    shutil.copy(VERA + 'VeraMoIt.ttf', os.path.join(folder, 'x.ttf'))
    shutil.copy(VERA + 'VeraSeBd.ttf', os.path.join(folder, 'ab.ttf'))
    shutil.copy(VERA + 'VeraBI.ttf', os.path.join(folder, 'VeraBI.ttf'))


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] != 'write':
        sys.exit(__doc__)
    write(sys.argv[2])

#!/usr/bin/python3
"""The display a text layer with an edge border below 8 shows, from the
text's own planes: the border's alpha is the text's coverage summed over
every offset of the (2b + 1) x (2b + 1) square, divided by 2b + 1 and
clamped to 255, in the border colour; the text is blended over it. A
colour s over a pixel d at opacity a is (d (256 - a) + s a) >> 8 per
channel, 255 meaning s itself.

  edge_model.py PLANES W H BACKGROUND COLOUR B
    PLANES: an RGBA picture of the text's planes at the display's origin;
    prints "W H" and the display's 0xAARRGGBB words (opaque), row by row.
"""
import sys

import numpy as np
from PIL import Image


def blend(d, s, a):
    a = a[..., None].astype(np.int64)
    out = (d.astype(np.int64) * (256 - a) + s.astype(np.int64) * a) >> 8
    return np.where(a == 255, s, out)


def main():
    planes = np.asarray(Image.open(sys.argv[1]).convert('RGBA')).astype(np.int64)
    w, h, background, colour, b = (int(v) for v in sys.argv[2:7])
    rgb = lambda c: np.array([(c >> 16) & 255, (c >> 8) & 255, c & 255], dtype=np.int64)
    shown = np.broadcast_to(rgb(background), (h, w, 3)).copy()
    ph, pw = planes.shape[:2]
    alpha = np.zeros((h + 2 * b, w + 2 * b), dtype=np.int64)
    alpha[b:b + ph, b:b + pw] = planes[..., 3]
    sums = np.zeros((h, w), dtype=np.int64)
    for dy in range(2 * b + 1):
        for dx in range(2 * b + 1):
            sums += alpha[dy:dy + h, dx:dx + w]
    edge = np.minimum(255, np.minimum(sums, 65535) // (2 * b + 1))
    shown = blend(shown, np.broadcast_to(rgb(colour), (h, w, 3)), edge)
    body = np.zeros((h, w), dtype=np.int64)
    body[:ph, :pw] = planes[..., 3]
    colours = np.zeros((h, w, 3), dtype=np.int64)
    colours[:ph, :pw] = planes[..., :3]
    shown = blend(shown, colours, body)
    words = (0xFF000000 | (shown[..., 0] << 16) | (shown[..., 1] << 8) | shown[..., 2]).ravel()
    print(w, h)
    print(' '.join(str(int(v)) for v in words))


main()

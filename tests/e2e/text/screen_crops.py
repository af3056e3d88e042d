"""Compares two rectangles of one screenshot through PIL.

  screen_crops.py FILE X Y W H X2 Y2 [SCALE]

prints "differ N colours M": N the pixels where the W x H rectangle at (X, Y)
differs from the one at (X2, Y2), M the colours of the first. With SCALE the
second rectangle is W/SCALE x H/SCALE, scaled up SCALE times by nearest
neighbour (a picture enlarged, not drawn again) before it is compared.
"""
import sys

from PIL import Image


def main():
    path = sys.argv[1]
    x, y, w, h, x2, y2 = (int(v) for v in sys.argv[2:8])
    scale = int(sys.argv[8]) if len(sys.argv) > 8 else 1
    im = Image.open(path).convert('RGB')
    first = im.crop((x, y, x + w, y + h))
    second = im.crop((x2, y2, x2 + w // scale, y2 + h // scale))
    if scale != 1:
        second = second.resize((w, h), Image.NEAREST)
    a, b = list(first.getdata()), list(second.getdata())
    differ = sum(1 for p, q in zip(a, b) if p != q)
    print('differ', differ, 'colours', len(set(a)))


main()

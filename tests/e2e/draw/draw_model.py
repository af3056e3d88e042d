#!/usr/bin/python3
"""A model of what the draw library's boxes, frames, plots, lines and
polygons leave in a picture, written from their description.

  draw_model.py FILE

FILE holds a picture line, then one operation per line (numbers decimal,
colours 0xRRGGBB, t a transparency 0..255); everything is cut to the
picture:
  picture W H RGB              the picture, filled with RGB
  fill X Y W H RGB             a filled box
  frame X Y W H RGB            a box's four one-pixel edges
  tint X Y W H RGB T           a box mixed in at 255 - T
  plot X Y RGB T               a pixel mixed in at 255 - T
  penline X1 Y1 X2 Y2 RGB      the one-pixel anti-aliased pen line (back buffers)
  thinline X1 Y1 X2 Y2 RGB     the one-pixel stepped line (selected brushes)
  polygon RGB X0 Y0 X1 Y1 ...  a filled polygon (PIL's fill, edges included)
Prints "W H", then the pixels as 0xFF000000 | RGB numbers, row after row.
"""
import math
import sys

from PIL import Image, ImageDraw


def mix(old, rgb, level):
    """Per channel old + floor(level (colour - old) / 256)."""
    out = 0
    for shift in (16, 8, 0):
        a, b = (old >> shift) & 255, (rgb >> shift) & 255
        out |= (a + (level * (b - a)) // 256) << shift
    return out


class Picture:
    def __init__(self, w, h, rgb):
        self.w, self.h = w, h
        self.px = [rgb] * (w * h)

    def put(self, x, y, rgb, level=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = y * self.w + x
            self.px[i] = rgb if level == 255 else mix(self.px[i], rgb, level)

    def rect(self, x, y, w, h, rgb, level=255):
        for j in range(max(y, 0), min(y + h, self.h)):
            for i in range(max(x, 0), min(x + w, self.w)):
                self.put(i, j, rgb, level)


def c_div(a, b):
    """C's integer division, truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def pen_line(p, x1, y1, x2, y2, rgb):
    if (x1, y1) == (x2, y2):
        p.put(x1, y1, rgb)
        return
    flat = abs(x2 - x1) > abs(y2 - y1)
    if not flat:  # the same with x and y exchanged
        x1, y1, x2, y2 = y1, x1, y2, x2
    if x1 > x2:
        x1, y1, x2, y2 = x2, y2, x1, y1
    slope = c_div((y2 - y1) << 16, x2 - x1)
    y = y1 << 16
    for x in range(x1, x2 + 1):
        f = (y >> 8) & 255
        for a, b, level in ((x, y >> 16, 255 - f), (x, (y >> 16) + 1, f)):
            if flat:
                p.put(a, b, rgb, level)
            else:
                p.put(b, a, rgb, level)
        y += slope


def thin_line(p, x1, y1, x2, y2, rgb):
    b, c = abs(x2 - x1), abs(y2 - y1)
    steep = b < c
    if steep:  # rows stepped in y, the run moving in x
        x1, y1, x2, y2, b, c = y1, x1, y2, x2, c, b
    if x1 > x2:
        x1, y1, x2, y2 = x2, y2, x1, y1
    step = 1 if y2 > y1 else -1
    y, e = y1, 2 * c - b
    for x in range(x1, x2 + 1):
        if x > x1:
            moved = e >= 0
            if moved:
                y += step
            e += 2 * c - (2 * b if moved else 0)
        if steep:
            p.put(y, x, rgb)
        else:
            p.put(x, y, rgb)


def polygon(p, rgb, points):
    im = Image.new('L', (p.w, p.h), 0)
    ImageDraw.Draw(im).polygon(points, fill=255, outline=255)
    data = im.load()
    for y in range(p.h):
        for x in range(p.w):
            if data[x, y]:
                p.put(x, y, rgb)


def main():
    p = None
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        op, v = f[0], [int(x, 0) for x in f[1:]]
        if op == 'picture':
            p = Picture(*v)
        elif op == 'fill':
            p.rect(*v)
        elif op == 'frame':
            x, y, w, h, rgb = v
            p.rect(x, y, w, 1, rgb)
            p.rect(x, y + h - 1, w, 1, rgb)
            p.rect(x, y, 1, h, rgb)
            p.rect(x + w - 1, y, 1, h, rgb)
        elif op == 'tint':
            x, y, w, h, rgb, t = v
            p.rect(x, y, w, h, rgb, 255 - t)
        elif op == 'plot':
            x, y, rgb, t = v
            p.put(x, y, rgb, 255 - t)
        elif op == 'penline':
            pen_line(p, *v)
        elif op == 'thinline':
            thin_line(p, *v)
        elif op == 'polygon':
            polygon(p, v[0], list(zip(v[1::2], v[2::2])))
        else:
            raise SystemExit('unknown operation ' + op)
    print(p.w, p.h)
    print(' '.join(str(0xFF000000 | c) for c in p.px))


main()

#!/usr/bin/python3
"""The width of a layer's border once a matrix applies, from its
description: a (w + 2s) x (h + 2s) box at the origin and a w x h box at
(s, s), each turned about its centre; the border is the left edge of the
inner box's bounds minus that of the outer box's. A box's bounds: its pixel
corners (0, 0), (w - 1, 0), (w - 1, h - 1), (0, h - 1) taken relative to the
anchor point (w ax, h ay), mapped by (x, y) -> (m0 x + m2 y, m1 x + m3 y),
moved back by the anchor, and the box's x plus the minimum truncated toward
zero.

  border_model.py FILE   one case per line: m0 m1 m2 m3 w h s
prints one width per line.
"""
import math
import sys


def left_edge(x, w, h, m):
    ox, oy = w * 0.5, h * 0.5
    corners = [(0 - ox, 0 - oy), (w - 1 - ox, 0 - oy), (w - 1 - ox, h - 1 - oy), (0 - ox, h - 1 - oy)]
    low = min(100000.0, min(m[0] * cx + m[2] * cy + ox for cx, cy in corners))
    return x + math.trunc(low)


def main():
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        m = [float(v) for v in f[:4]]
        w, h, s = int(f[4]), int(f[5]), int(f[6])
        print(left_edge(s, w, h, m) - left_edge(0, w + 2 * s, h + 2 * s, m))


main()

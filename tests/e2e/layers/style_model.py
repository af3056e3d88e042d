#!/usr/bin/python3
"""A layered display of plain rectangles, from the compositor's mix: a
colour s drawn with transparency t over a pixel d gives, per channel,
s + floor((255 - L) (d - s) / 256) with L = 255 - t (t = 0: s itself).

  style_model.py FILE   FILE holds one JSON object:
      {"w": W, "h": H, "background": RGB, "rects": [[x, y, w, h, RGB, t], ...]}
    drawn from the first (back-most) to the last; prints "W H" and then the
    picture's 0xAARRGGBB words (opaque), row after row.
"""
import json
import sys


def mix(d, s, t):
    level = 255 - t
    out = 0
    for shift in (16, 8, 0):
        dc, sc = (d >> shift) & 255, (s >> shift) & 255
        out |= (sc + ((255 - level) * (dc - sc)) // 256) << shift
    return out


def main():
    scene = json.load(open(sys.argv[1]))
    w, h = scene["w"], scene["h"]
    pixels = [scene["background"]] * (w * h)
    for x0, y0, rw, rh, colour, t in scene["rects"]:
        for y in range(max(y0, 0), min(y0 + rh, h)):
            for x in range(max(x0, 0), min(x0 + rw, w)):
                pixels[y * w + x] = mix(pixels[y * w + x], colour, t)
    print(w, h)
    print(" ".join(str(0xFF000000 | p) for p in pixels))


main()

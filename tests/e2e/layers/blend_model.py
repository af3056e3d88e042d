#!/usr/bin/python3
"""The pictures a layered display shows, from the blend of the pixel
engine's description: a colour s over a pixel d at opacity a (0..255) is
(d (256 - a) + s a) >> 8 per channel, 255 meaning s itself.

  blend_model.py FILE   FILE holds one JSON object:
      {"w": W, "h": H, "background": RGB,
       "ops": [["fill", x, y, w, h, RGB], ["blend", x, y, w, h, RGB, A], ...]}
    applied in order; prints "W H" and then the picture's 0xAARRGGBB words
    (opaque), row after row.
"""
import json
import sys


def blend(d, s, a):
    if a == 255:
        return s
    out = 0
    for shift in (16, 8, 0):
        dc, sc = (d >> shift) & 255, (s >> shift) & 255
        out |= ((dc * (256 - a) + sc * a) >> 8) << shift
    return out


def main():
    scene = json.load(open(sys.argv[1]))
    w, h = scene["w"], scene["h"]
    pixels = [scene["background"]] * (w * h)
    for op in scene["ops"]:
        x0, y0, ow, oh, colour = op[1:6]
        alpha = op[6] if op[0] == "blend" else 255
        for y in range(max(y0, 0), min(y0 + oh, h)):
            for x in range(max(x0, 0), min(x0 + ow, w)):
                pixels[y * w + x] = blend(pixels[y * w + x], colour, alpha)
    print(w, h)
    print(" ".join(str(0xFF000000 | p) for p in pixels))


main()

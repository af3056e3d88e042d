#!/usr/bin/python3
"""Makes the demo's media in the folder given: landscape.png, a 320 x 240
picture drawn here, and spinner.gif, an animated GIF of eight frames. Both
are drawn from fixed numbers, so every run makes the same bytes."""
import math
import sys

from PIL import Image, ImageDraw

out = sys.argv[1]

# A landscape: a sky fading to the horizon, a sun, two ranges of hills, a lake.
w, h = 320, 240
pic = Image.new('RGB', (w, h))
draw = ImageDraw.Draw(pic)
for y in range(h):
    t = y / (h - 1)
    draw.line([(0, y), (w, y)], fill=(int(40 + 200 * t), int(90 + 110 * t), int(200 - 40 * t)))
draw.ellipse([210, 40, 270, 100], fill=(255, 214, 90))
far = [(x, int(150 - 30 * math.sin(x / 37.0) - 12 * math.sin(x / 11.0))) for x in range(0, w + 1, 4)]
draw.polygon(far + [(w, h), (0, h)], fill=(70, 100, 140))
near = [(x, int(185 - 22 * math.sin(x / 23.0 + 1.3) - 6 * math.cos(x / 7.0))) for x in range(0, w + 1, 4)]
draw.polygon(near + [(w, h), (0, h)], fill=(40, 120, 60))
draw.ellipse([60, 200, 250, 236], fill=(60, 140, 200))
for i in range(6):
    draw.line([(90 + 25 * i, 212 + (i % 3) * 6), (104 + 25 * i, 212 + (i % 3) * 6)], fill=(200, 230, 250), width=2)
pic.save(out + '/landscape.png')

# A spinner: eight spokes, the bright one a step further round in each frame.
frames = []
size = 96
for f in range(8):
    im = Image.new('P', (size, size), 0)
    im.putpalette([16, 24, 48] + [int(60 + 195 * k / 7) for k in range(8) for _ in range(3)] + [0, 0, 0] * 247)
    d = ImageDraw.Draw(im)
    for s in range(8):
        a = 2 * math.pi * s / 8
        c = 1 + (s - f) % 8
        x0, y0 = size / 2 + 14 * math.cos(a), size / 2 + 14 * math.sin(a)
        x1, y1 = size / 2 + 40 * math.cos(a), size / 2 + 40 * math.sin(a)
        d.line([(x0, y0), (x1, y1)], fill=c, width=9)
    frames.append(im)
frames[0].save(out + '/spinner.gif', save_all=True, append_images=frames[1:], duration=80, loop=0)

"""The sprite tests' model of a display: a background of one colour with
sprite frames cut from picture files drawn over it in order, made with PIL
alone.

  sprite_model.py W H RRGGBB [FILE:SX,SY,SW,SH@X,Y]...

Each frame is the SW x SH part of FILE at (SX, SY), drawn at (X, Y)
through its alpha: 0 leaves the picture, 255 copies the frame, any other
level a mixes each channel as d + floor(a (s - d) / 256). Prints the width,
the height, then 0xFFRRGGBB words.
"""
import sys

from PIL import Image


def main():
    w, h, ground = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3], 16)
    out = Image.new('RGB', (w, h), (ground >> 16, ground >> 8 & 255, ground & 255))
    px = out.load()
    for spec in sys.argv[4:]:
        name, rest = spec.rsplit(':', 1)
        box, at = rest.split('@')
        sx, sy, sw, sh = (int(v) for v in box.split(','))
        x, y = (int(v) for v in at.split(','))
        frame = Image.open(name).convert('RGBA').crop((sx, sy, sx + sw, sy + sh)).load()
        for fy in range(sh):
            for fx in range(sw):
                tx, ty = x + fx, y + fy
                if not (0 <= tx < w and 0 <= ty < h):
                    continue
                r, g, b, a = frame[fx, fy]
                if a == 0:
                    continue
                if a == 255:
                    px[tx, ty] = (r, g, b)
                    continue
                d = px[tx, ty]
                px[tx, ty] = tuple(dc + ((a * (sc - dc)) >> 8) for sc, dc in zip((r, g, b), d))
    print(w, h)
    print(' '.join(str(0xFF000000 | r << 16 | g << 8 | b) for r, g, b in out.getdata()))


main()

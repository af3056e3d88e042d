"""Independent views of picture files for the brush tests, through PIL.

  pictures.py argb FILE [alpha|opaque]   width, height, then 0xAARRGGBB words
                                         (alpha: the file's alpha; opaque: 255)
  pictures.py key FILE RRGGBB            the same with alpha 0 where the colour is the key
"""
import sys

from PIL import Image


def words(im, mode, key=None):
    rgba = im.convert('RGBA')
    out = []
    for r, g, b, a in rgba.getdata():
        rgb = r << 16 | g << 8 | b
        if mode == 'opaque':
            a = 255
        elif mode == 'key':
            a = 0 if rgb == key else 255
        out.append(a << 24 | rgb)
    return out


def main():
    what, path = sys.argv[1], sys.argv[2]
    im = Image.open(path)
    if what == 'argb':
        data = words(im, sys.argv[3] if len(sys.argv) > 3 else 'alpha')
    elif what == 'key':
        data = words(im, 'key', int(sys.argv[3], 16))
    else:
        raise SystemExit('unknown request ' + what)
    print(im.size[0], im.size[1])
    print(' '.join(str(w) for w in data))


main()

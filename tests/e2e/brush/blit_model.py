"""A model of drawing one brush into another, for the brush tests.

It follows the rules of the documents, not the player's code: the target's
first drawing gives it the plane a mask or alpha selection needs, the
transparency option becomes a level plane, the rectangle is clipped to both
brushes, and each pixel is combined by the output kind, the select mode, the
mask mode and the alpha intensity. Integer sums as the kernels define them.

  blit_model.py CASES.json  for each case of the list, prints the target
                            afterwards as "w h" and 0xAARRGGBB words (255
                            where it has no plane), one line each

CASE.json: {"source": BRUSH, "target": BRUSH, "output": "brush"|"mask"|"alpha",
            "combo": 0|1, "combo_alpha": 0|1|2, "mask_mode": n, "intensity": n,
            "x": n, "y": n, "rect": [sx, sy, w, h] or null, "transparency": n}
BRUSH: {"w": n, "h": n, "rgb": [...], "mask": [0/1 ...] or null, "alpha": [...] or null}

A display with layers shows its picture with the layers on top, composed
from the back: a case {"compose": {"background": BRUSH, "layers": [LAYER]}}
with LAYER {"brush": BRUSH, "x": n, "y": n, "transparency": n, "hidden": 0|1}
in list order (back-most first) prints the composed picture the same way.
A layer's transparency t blends through its alpha plane scaled to 255 - t,
or else by the mix kernel: d = mix(s, d, t) where its mask is set.
"""
import json
import sys


def mix(d, s, w):
    """channel_mix per channel: (d (256 - w) + s w) >> 8."""
    out = 0
    for shift in (16, 8, 0):
        a, b = (d >> shift) & 255, (s >> shift) & 255
        out |= ((a * (256 - w) + b * w) >> 8) << shift
    return out


def blend(d, s, a):
    if a == 0:
        return d
    if a == 255:
        return s
    return mix(d, s, a)


def over(d, s, l, o):
    """The blend onto a target that has its own alpha o."""
    if l == 0:
        return d
    if l == 255:
        return s
    u = (255 - l) * o
    dw = (u + 127) // 255
    big_a = min(255, (u + 255 * l + 127) // 255)
    out = 0
    for shift in (16, 8, 0):
        dc, sc = (d >> shift) & 255, (s >> shift) & 255
        out |= min(255, (dw * dc + l * sc + 127) // big_a) << shift
    return out


def alpha_over(s, d):
    return min(255, ((255 - s) * d + 255 * s + 127) // 255)


def combine_bit(d, s, mode):
    """A source bit s (1 visible) into target bit d by MaskMode."""
    return {0: d | s, 1: d & (1 - s), 2: s, 3: d ^ s, 4: d & s, 5: d | s}.get(mode, d)


def alpha_bit(d, s, mode):
    """A source byte's opacity s (1 when 255) into target bit d by MaskMode."""
    return {0: s, 2: s, 1: 1 - s, 3: d ^ s, 4: d & s, 5: d | s}.get(mode, d)


def fill_bit(d, mode):
    return {0: 1, 2: 1, 5: 1, 1: 0, 3: 1 - d}.get(mode, d)


def run(case):
    src, dst = case['source'], case['target']
    out_kind = case['output']
    mask_mode, intensity = case['mask_mode'], case['intensity']
    combo, combo_alpha = case['combo'], case['combo_alpha']
    sw, sh = src['w'], src['h']
    tw, th = dst['w'], dst['h']
    t_rgb = list(dst['rgb'])
    t_mask = list(dst['mask']) if dst['mask'] is not None else None
    t_alpha = list(dst['alpha']) if dst['alpha'] is not None else None

    # The first drawing prepares the target: a mask selection makes a fully
    # visible mask where there is none (the alpha plane goes), and the same
    # for an alpha selection.
    if out_kind == 'mask' and t_mask is None:
        t_mask, t_alpha = [1] * (tw * th), None
    if out_kind == 'alpha' and t_alpha is None:
        t_alpha, t_mask = [255] * (tw * th), None

    sx, sy, w, h = case['rect'] or (0, 0, sw, sh)
    w, h = min(w, sw - sx), min(h, sh - sy)  # a part running past the source is cut
    s_mask, s_alpha = src['mask'], src['alpha']
    level = 255 - case['transparency']
    if case['transparency']:
        plane = [0] * (sw * sh)
        for j in range(sy, sy + h):
            for i in range(sx, sx + w):
                k = j * sw + i
                if s_alpha is not None:
                    plane[k] = level * s_alpha[k] // 255
                elif s_mask is not None:
                    plane[k] = level if s_mask[k] else 0
                else:
                    plane[k] = level
        s_mask, s_alpha = None, plane

    # The targets the output writes: the colour for a brush output, the mask
    # or alpha plane of a plane output, and in the combo mode the brush's own.
    colour = out_kind == 'brush'
    w_mask = t_mask if (out_kind == 'mask' or (colour and combo)) else None
    w_alpha = t_alpha if (out_kind == 'alpha' or (colour and combo)) else None

    x, y = case['x'], case['y']
    for j in range(h):
        for i in range(w):
            px, py, qx, qy = sx + i, sy + j, x + i, y + j
            if not (0 <= px < sw and 0 <= py < sh and 0 <= qx < tw and 0 <= qy < th):
                continue
            k, q = py * sw + px, qy * tw + qx
            s = src['rgb'][k]
            if s_mask is not None:
                bit = s_mask[k]
                if colour and bit:
                    t_rgb[q] = s
                if w_mask is not None:
                    w_mask[q] = bit if colour else combine_bit(w_mask[q], bit, mask_mode)
                if w_alpha is not None and bit:
                    w_alpha[q] = 255 if colour or intensity == -1 else intensity
            elif s_alpha is not None:
                a = s_alpha[k]
                if colour:
                    if w_alpha is not None and combo_alpha == 0:
                        t_rgb[q] = s
                    elif w_alpha is not None and combo_alpha == 1:
                        if a:
                            t_rgb[q] = s
                    elif w_alpha is not None and combo_alpha == 2:
                        t_rgb[q] = over(t_rgb[q], s, a, w_alpha[q])
                    else:
                        t_rgb[q] = blend(t_rgb[q], s, a)
                if w_mask is not None:
                    bit = 1 if a == 255 else 0
                    w_mask[q] = bit if colour else alpha_bit(w_mask[q], bit, mask_mode)
                if w_alpha is not None:
                    if not colour and intensity != -1:
                        if a:
                            w_alpha[q] = intensity
                    elif combo_alpha == 1:
                        if a:
                            w_alpha[q] = a
                    elif combo_alpha == 2:
                        w_alpha[q] = alpha_over(a, w_alpha[q])
                    else:
                        w_alpha[q] = a
            else:
                if colour:
                    t_rgb[q] = s
                if w_mask is not None:
                    w_mask[q] = 1 if colour else fill_bit(w_mask[q], mask_mode)
                if w_alpha is not None:
                    w_alpha[q] = 255 if colour or intensity == -1 else intensity

    words = []
    for q in range(tw * th):
        a = 255
        if t_mask is not None:
            a = 255 if t_mask[q] else 0
        elif t_alpha is not None:
            a = t_alpha[q]
        words.append(a << 24 | t_rgb[q])
    print(tw, th, ' '.join(str(v) for v in words))


def compose(case):
    bg = case['background']
    tw, th = bg['w'], bg['h']
    out = list(bg['rgb'])
    for layer in case['layers']:
        if layer.get('hidden'):
            continue
        src = layer['brush']
        sw, sh = src['w'], src['h']
        t = layer.get('transparency', 0)
        level = 255 - t
        for j in range(sh):
            for i in range(sw):
                qx, qy = layer['x'] + i, layer['y'] + j
                if not (0 <= qx < tw and 0 <= qy < th):
                    continue
                k, q = j * sw + i, qy * tw + qx
                s = src['rgb'][k]
                if src['alpha'] is not None:
                    a = src['alpha'][k] if t == 0 else level * src['alpha'][k] // 255
                    out[q] = blend(out[q], s, a)
                elif src['mask'] is not None and not src['mask'][k]:
                    continue
                else:
                    out[q] = s if t == 0 else mix(s, out[q], t)
    print(tw, th, ' '.join(str(0xFF000000 | v) for v in out))


for one in json.load(open(sys.argv[1])):
    if 'compose' in one:
        compose(one['compose'])
    else:
        run(one)

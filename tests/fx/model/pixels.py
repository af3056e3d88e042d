"""Per-pixel effects on numpy pictures of 0xRRGGBB words: the crossfade,
fade and blend (the mix and tint rules of the pixel engine, written out
independently), with the dissolve and the water and swirl frames beside
them.

Each model takes a harness case (model/fx_model.py: the pictures, the
speed, the parameter, the mode) and returns its frames: dicts of 'pixels',
and in real time the layer's 'alpha' and 'mask' (None where a plane is not
compared).
"""
import numpy as np


def channel_mix(a, b, w):
    """(a (256 - w) + b w) >> 8 per channel; w a number or an array."""
    a, b, w = (np.asarray(v, dtype=np.int64) for v in (a, b, w))
    out = np.zeros(np.broadcast(a, b, w).shape, dtype=np.int64)
    for s in (16, 8, 0):
        out |= ((((a >> s) & 255) * (256 - w) + ((b >> s) & 255) * w) >> 8) << s
    return out


def tint(p, colour, d):
    """A tint by level d: 255 fills with the colour, 0 leaves the picture."""
    if d == 0:
        return p.copy()
    if d == 255:
        return np.full_like(p, colour)
    return channel_mix(p, colour, d)


def blend(dst, src, alpha):
    """The alpha blit: 0 keeps, 255 takes the source, else channel_mix."""
    out = np.where(alpha == 255, src, channel_mix(dst, src, alpha))
    return np.where(alpha == 0, dst, out)


def over(dst, src, mask, alpha):
    """src over dst through a mask or an alpha plane (else all of it)."""
    if mask is not None:
        return np.where(mask, src, dst)
    if alpha is not None:
        return blend(dst, src, alpha)
    return src.copy()


def scale_plane(plane, level):
    return (plane.astype(np.int64) * level // 255).astype(np.int64)


def tint_level(c):
    """The c to d rule of fade and blend."""
    return c if c <= 255 else 255 - c % 256 if c <= 510 else 0


def crossfade(case):
    speed = 10 if case.speed < 1 else min(case.speed, 120)
    frames, level = [], 0
    base = case.opaque()
    while True:
        level = min(level + speed, 255)
        if case.mode == 'display':
            shown = case.new if level == 255 else channel_mix(case.old, case.new, level)
            frames.append({'pixels': shown})
        else:
            shown = 255 - level if case.mode == 'hiding' else level
            frames.append({'pixels': case.new, 'alpha': scale_plane(base, shown), 'mask': case.no_plane()})
        if level == 255:
            return frames


def fade_colour(case):
    if case.parameter == -1:
        return case.randoms()() % 0x1000000
    return case.parameter & 0xFFFFFF


def fade(case):
    """FADE (116) tints the old picture first, BLEND (117) the new one."""
    speed = 10 if case.speed < 1 else min(case.speed, 255)
    colour = fade_colour(case)
    is_fade = case.type == 116
    base = case.opaque()
    frames, c = [], speed
    bitmap = np.full_like(case.new, colour) if is_fade and case.mode == 'realtime' else case.new
    alpha = np.zeros_like(base) if is_fade and case.mode == 'realtime' else base
    while True:
        d = tint_level(c)
        old_tinted = is_fade and c < 256
        if case.mode == 'display':
            tinted = tint(case.old if old_tinted else case.new, colour, d)
            frames.append({'pixels': over(case.old, tinted, case.mask, case.alpha)})
        else:
            hiding = case.mode == 'hiding'
            if (old_tinted and not hiding) or (c > 256 and hiding):
                alpha = scale_plane(base, d)
            else:
                bitmap, alpha = tint(case.new, colour, d), base
            frames.append({'pixels': bitmap, 'alpha': alpha, 'mask': case.no_plane()})
        if c > 510:
            return frames
        c += speed


def dissolve(case):
    speed = {-3: 2, -2: 8, -1: 4}.get(case.speed, case.speed)
    speed = min(max(speed, 1), 8)
    rand = case.randoms()
    field = np.array([rand() % 255 for _ in range(case.w * case.h)], dtype=np.int64).reshape(case.h, case.w)
    frames, threshold = [], 0
    layer_plane = 'alpha' if case.alpha is not None else 'mask'
    while True:
        threshold += speed
        last = threshold >= 256
        shown = field < threshold
        if case.mode == 'display':
            frames.append({'pixels': case.new if last else np.where(shown, case.new, case.old)})
        else:
            if case.mode == 'hiding':
                shown = np.zeros_like(shown) if last else ~shown
            elif last:
                shown = np.ones_like(shown)
            if case.alpha is not None:
                plane = np.where(shown, case.alpha, 0)
            else:
                plane = shown if case.mask is None else shown & case.mask
            frame = {'pixels': case.new, 'alpha': case.no_plane(), 'mask': case.no_plane()}
            frame[layer_plane] = plane.astype(np.int64)
            frames.append(frame)
        if last:
            return frames


MODELS = {115: crossfade, 116: fade, 117: fade, 139: dissolve}


def to_words(image):
    return np.asarray(image.convert("RGB"), dtype=np.int64) @ np.array([1 << 16, 1 << 8, 1], dtype=np.int64)


def frames(old, new, x, y, speed, parameter, t, seed=0):
    """PIL frames of the display: the model's frames of new over the part of
    old at (x, y) (cut to the display)."""
    from PIL import Image
    import fx_model
    display = to_words(old)
    w, h = new.size
    box = fx_model.clip_rect(x, y, w, h, old.width, old.height)
    out = []
    case = fx_model.Case(old=display[y:y + h, x:x + w] if box else None, new=to_words(new), t=t, speed=speed,
                         parameter=parameter, seed=seed)
    for frame in fx_model.HARNESS[t](case):
        shown = display.copy()
        shown[y:y + h, x:x + w] = frame['pixels']
        rgb = np.stack([(shown >> 16) & 255, (shown >> 8) & 255, shown & 255], axis=-1).astype(np.uint8)
        out.append(Image.fromarray(rgb, "RGB"))
    return out

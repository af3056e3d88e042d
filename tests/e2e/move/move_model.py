"""The positions a move shows, step by step, worked out on their own.

  move_model.py X1 Y1 X2 Y2 SPEED FX [PICTURE_HEIGHT]

prints one "x,y" per step. SPEED is in pixels (presets resolved by the
caller), FX 0 straight, 1 bounce, 2 smooth-out, 3 damped, 4 sine, 5 big
sine, 6 lower curve, 7 upper curve.
"""
import math
import sys


def sign(v):
    return (v > 0) - (v < 0)


def line_point(x1, y1, x2, y2, t):
    """The point of the line at t pixels along its long axis (past the ends too)."""
    dx, dy = x2 - x1, y2 - y1
    if abs(dy) > abs(dx):
        k = (t - y1) * sign(dy)
        return x1 + sign(dx) * math.floor((2 * k * abs(dx) + abs(dy)) / (2 * abs(dy))), t
    k = (t - x1) * sign(dx)
    return t, y1 + sign(dy) * math.floor((2 * k * abs(dy) + abs(dx)) / (2 * abs(dx)))


def straight(x1, y1, x2, y2, speed, fx):
    y_major = abs(y2 - y1) > abs(x2 - x1)
    start, end = (y1, y2) if y_major else (x1, x2)
    v = speed * sign(end - start)
    pos = start
    if fx == 1:
        targets = [end + k * v for k in (16, -8, 4, -2, 1, 0)]
    elif fx == 3:
        targets = None
    else:
        targets = [end]
    out = []
    if fx == 3:
        s = v
        while sign(end - pos) == sign(v):
            pos += s
            out.append(pos)
        s = s - int(s / 4)
        while True:
            pos += s
            if sign(end + 8 * v - pos) != sign(v):
                pos = end + 8 * v
                out.append(pos)
                break
            out.append(pos)
        back = max(1, abs(v) // 2)
        while True:
            pos -= sign(v) * back
            if sign(end - pos) != -sign(v):
                out.append(end)
                break
            out.append(pos)
    else:
        mag = abs(v)
        for target in targets:
            while pos != target:
                if fx == 2 and abs(end - pos) <= 6 * speed:
                    mag = max(1, mag - max(1, (speed + 5) // 10))
                d = sign(target - pos)
                pos += d * mag
                if sign(target - pos) != d:
                    pos = target
                out.append(pos)
    pts = [line_point(x1, y1, x2, y2, p) if not y_major else line_point(x1, y1, x2, y2, p) for p in out]
    pts[-1] = (x2, y2)
    return pts


def curve(x1, y1, x2, y2, speed, fx, height):
    dist = abs(x2 - x1)
    d = sign(x2 - x1)
    out = []
    x = x1
    if fx in (4, 5):
        amp = 50.0 if fx == 4 else height / 2.0
        table = [math.sin((i + 1) * 0.08) * amp + y1 for i in range(79)]
        step = max(1, speed // 4)
        n = dist // speed + (1 if dist % speed else 0)
        index = (79 - (n * step) % 79) % 79
        while x != x2:
            x += d * speed
            if sign(x2 - x) != d:
                x = x2
            y = int(table[index])
            index = (index + step) % 79
            out.append((x, y2 if x == x2 else y))
        return out
    travelled = 0
    while x != x2:
        x += d * speed
        if sign(x2 - x) != d:
            x = x2
        travelled += speed
        dip = int(math.sin((travelled + 1) * math.pi / dist) * 150)
        y = y2 + dip if fx == 6 else y2 - dip
        out.append((x, y2 if x == x2 else y))
    return out


def main():
    x1, y1, x2, y2, speed, fx = (int(a) for a in sys.argv[1:7])
    height = int(sys.argv[7]) if len(sys.argv) > 7 else 480
    if y1 == y2 and 4 <= fx <= 7:
        pts = curve(x1, y1, x2, y2, speed, fx, height)
    else:
        pts = straight(x1, y1, x2, y2, speed, fx)
    print(' '.join('%d,%d' % p for p in pts))


main()

#!/usr/bin/python3
"""The band and tile effects (types 0-46, 70-83, 88-96) as the list of
copies each step makes, written from their geometry alone.

steps(type, w, h, speed, parameter, reverse, realtime, rand48, libc_rand)
returns (frame_count, steps); a step is a list of operations:

    ("N", sx, sy, w, h, dx, dy)  new picture's rectangle through its mask
                                 (cleared instead when a real-time run is
                                 reversed)
    ("F", ...)                   the same for a flow: copied even when reversed
    ("P", ...), ("O", ...)       new / old picture's rectangle, no mask
    ("WN", ...), ("WO", ...)     the same into the flows' work bitmap
    ("S", sx, sy, w, h)          work bitmap's rectangle to the display
    ("C",)                       the whole layer cleared

Rectangles are in picture coordinates and not yet cut to the picture.
frames(type, old, new, x, y, speed, parameter, ...) composes them on PIL
images for pictures without masks.
"""
import sys

from fx_model import speed as resolve, step_count

TYPES = list(range(0, 47)) + list(range(70, 84)) + list(range(88, 97))
SEEKS_ITSELF = set(range(70, 82))


def _n(sx, sy, w, h):
    return ("N", sx, sy, w, h, sx, sy)


def stripes(tp, W, H, sp, param, libc_rand):
    hor = tp <= 6
    E, A = (W, H) if hor else (H, W)
    s = max(min(resolve(sp, E, 70, 30, 200), E - 1), 1)
    idx = tp % 7
    if idx:
        t = 1 << idx
    else:
        t = param
        if param == -1:
            r1, r2 = libc_rand(), libc_rand()
            q = E // (r1 % 8 + 2)
            t = r2 % q if q else 1
        t = max(t, 1)
    fc = step_count(E - s, s, 0)
    out, p = [], 0
    while True:
        done = p >= E - s
        if done:
            p = E - s
        st = []
        k2t = 0
        while k2t < A:
            if hor:
                st += [_n(p, k2t, s, t), _n(W - p - s, k2t + t, s, t)]
            else:
                st += [_n(k2t, p, t, s), _n(k2t + t, H - p - s, t, s)]
            k2t += 2 * t
        out.append(st)
        p += s
        if done:
            return fc, out


def blinds(tp, W, H, sp):
    hor = tp <= 18
    b = 8 << (tp - (14 if hor else 19))
    n = (H if hor else W) // b
    s = min(resolve(sp, b, 8, 3, 20), b // 2)
    fc = step_count(b - s, s, 0)
    out, p = [], s
    while True:
        done = p >= b
        if done:
            p = b
        out.append([_n(0, i * b + p - s, W, s) if hor else _n(i * b + p - s, 0, s, H) for i in range(n + 1)])
        p += s
        if done:
            return fc, out


def curtain(tp, W, H, sp):
    rows = tp in (26, 27)
    E = H if rows else W

    def band(at, s):
        return _n(0, at, W, s + 1) if rows else _n(at, 0, s + 1, H)

    s = resolve(sp, E, 140, 60, 320)
    out = []
    if tp in (24, 26):
        s = min(s, E // 4)
        fc = step_count(E - (E // 2 - 1) - s - 1, s + 1, 0)
        u, d = E // 2, E // 2 - 1
        while True:
            done = d >= E - s - 1
            if done:
                d = E - s - 1
            if u - s < 0:
                u = s
            out.append([band(d, s), band(u - s, s)])
            u -= s + 1
            d += s + 1
            if done:
                return fc, out
    if s > E // 2:
        s = 1
    fc = step_count(E // 2, s + 1, 0)
    a, c = 0, E - 1
    while True:
        done = a >= E // 2
        if done:
            a = E // 2
        out.append([band(a, s), band(c - s, s)])
        a += s + 1
        c -= s + 1
        if done:
            return fc, out


def bars(W, H, sp):
    s = min(resolve(sp, 16, 16, 8, 40), 8)
    fc = step_count(23, s + 1, 0)
    out, c = [], 0
    while True:
        done = c >= 23
        if done:
            c = 23
        if c <= 8:
            st = [_n(16 * i, 0, c + 1, H) for i in range(W // 16)]
            if W % 16:
                st.append(_n(16 * (W // 16), 0, W % 16, H))
        else:
            st = [_n(0, 16 * i, W, c - 7) for i in range(H // 16)]
            if H % 16:
                st.append(_n(0, 16 * (H // 16), W, H % 16))
        out.append(st)
        c += s + 1
        if done:
            return fc, out


def quarters(W, H, sp):
    qw, qh = W // 2, H // 2
    s = min(resolve(sp, W, 70, 30, 200), H // 4)
    fc = step_count(H - H // 2 - s - 1, s + 1, 0)
    out, p = [], 0
    while True:
        g = H - qh - s - 1
        done = p >= g
        if done:
            p = g
        b = s + 1
        st = [_n(0, p, qw, b), _n(0, p + qh, qw, b), _n(qw, H - p - qh - s - 1, qw, b), _n(qw, H - p - s - 1, qw, b)]
        if W % 2:
            st += [_n(2 * qw, H - p - qh - s - 1, 1, b), _n(2 * qw, H - p - s - 1, 1, b)]
        out.append(st)
        p += s + 1
        if done:
            return fc, out


def reveal(tp, W, H, sp):
    rows = tp in (32, 33)
    E = H if rows else W
    s = resolve(sp, E, 70, 30, 200)
    if s > E // 2:
        s = E // 2 if rows else 1
    fc = step_count(E - s - 1, s + 1, 0)
    from_end = tp in (31, 33)
    p = E - 1 if from_end else 0
    out = []
    while True:
        if from_end:
            done = s >= p
            if done:
                p = s
            at = p - s
        else:
            done = p >= E - s - 1
            if done:
                p = E - s - 1
            at = p
        out.append([_n(0, at, W, s + 1) if rows else _n(at, 0, s + 1, H)])
        p += -(s + 1) if from_end else s + 1
        if done:
            return fc, out


def lines(tp, W, H):
    rows = tp in (35, 36)
    E = H if rows else W

    def line(c):
        return _n(0, c, W, 1) if rows else _n(c, 0, 1, H)

    out = []
    if tp in (36, 37):
        fc = step_count(2 * E, 2, 0)
        k = 0
        while True:
            done = k >= 2 * E
            c = k
            if k >= E:
                c = 2 * E - k
                if c % 2 == 0:
                    c += 1
                c = max(0, min(c, E - 1))
            out.append([line(c)])
            k += 2
            if done:
                return fc, out
    fc = step_count(E, 2, 0)
    a, b = (E - 2 if E % 2 else E - 1), 0
    while True:
        done = b >= E
        a, b = max(a, 0), min(b, E - 1)
        out.append([line(b), line(a)])
        b += 2
        a -= 2
        if done:
            return fc, out


def _size(W, H, v):
    M, m = max(W, H), min(W, H)
    other = int(v * (m / M) + 1)
    return (v, other) if W >= H else (other, v)


def _rect_speed(W, H, sp):
    M = max(W, H)
    s = resolve(sp, M, 70, 30, 200)
    if s < 1 or s > M // 4:
        s = 1
    return M, s, step_count(M - s, s, 0)


def rect(tp, W, H, sp):
    M, s, fc = _rect_speed(W, H, sp)
    d = tp - 38
    out, k = [], s
    while True:
        done = k >= M
        if done:
            rw, rh = W, H
            k -= s
        else:
            rw, rh = _size(W, H, k)
            rw, rh = max(rw, 1), max(rh, 1)
        pw, ph = _size(W, H, k - s)
        k += s
        cx, cy = d in (0, 1, 5), d in (0, 3, 7)
        L = (W - rw) // 2 if cx else (W - rw if d in (2, 3, 4) else 0)
        T = (H - rh) // 2 if cy else (H - rh if d in (4, 5, 6) else 0)
        if cx and (W - rw) % 2:
            rw += 1
        if cy and (H - rh) % 2:
            rh += 1
        dw, dh = rw - pw, rh - ph
        dw1, dh1 = int(dw / 2), int(dh / 2)  # C division truncates
        dw2, dh2 = dw - dw1, dh - dh1
        table = {
            0: [(L, T, dw1, rh), (L + dw1, T + ph + dh1, rw - dw1, dh2), (L + dw1, T, rw - dw1, dh1),
                (L + dw1 + pw, T + dh1, dw2, ph)],
            1: [(L, T, dw1, rh), (L + dw1 + pw, T, dw2, rh), (L + dw1, T + ph, pw, dh)],
            2: [(L, T, dw, rh), (L + dw, T + ph, pw, dh)],
            3: [(L, T, rw, dh1), (L, T + ph + dh1, rw, dh2), (L, T + dh1, dw, ph)],
            4: [(L, T, dw, rh), (L + dw, T, pw, dh)],
            5: [(L, T, dw1, rh), (L + dw1 + pw, T, dw2, rh), (L + dw1, T, pw, dh)],
            6: [(L, T, rw, dh), (L + pw, T + dh, dw, ph)],
            7: [(L, T, rw, dh1), (L, T + ph + dh1, rw, dh2), (L + pw, T + dh1, dw, ph)],
            8: [(L, T + ph, rw, dh), (L + pw, T, dw, ph)],
        }
        out.append([_n(*r) for r in table[d]])
        if done:
            return fc, out


def rectback(tp, W, H, sp):
    M, s, fc = _rect_speed(W, H, sp)
    d = tp - 88
    out, k, pl, pt = [], M - s, 0, 0
    while True:
        done = k < 1
        rw, rh = (0, 0) if done else _size(W, H, k)
        pw, ph = _size(W, H, k + s)
        L = (W - rw) // 2 if d in (0, 1, 5) else (W - rw if d in (6, 7, 8) else 0)
        T = (H - rh) // 2 if d in (0, 3, 7) else (H - rh if d in (1, 2, 8) else 0)
        table = {
            0: [(pl, pt, pw, T - pt + 1), (pl, T, L - pl + 1, rh), (pl, T + rh, pw, T - pt + 1),
                (L + rw, T, L - pl + 1, rh)],
            1: [(pl, pt, pw, ph - rh), (pl, T, L - pl + 1, rh), (L + rw, T, L - pl + 1, rh)],
            2: [(pl, pt, pw, T - pt + 1), (pl + rw, T, pw - rw, rh)],
            3: [(pl, pt, pw, T - pt + 1), (pl + rw, T, pw - rw, rh), (pl, T + rh, pw, T - pt + 1)],
            4: [(L, rh, pw, ph - rh), (L + rw, 0, pw - rw, ph)],
            5: [(pl, pt, L - pl + 1, ph), (L, pt + rh, rw, ph - rh), (L + rw, pt, L - pl + 1, ph)],
            6: [(pl, pt, L - pl + 1, ph), (L, pt + rh, rw, ph - rh)],
            7: [(pl, pt, pw, T - pt + 1), (pl, T, L - pl + 1, rh), (pl, T + rh, pw, T - pt + 1)],
            8: [(pl, pt, pw, ph - rh), (pl, pt, pw - rw, ph)],
        }
        out.append([_n(*r) for r in table[d]])
        pl, pt = L, T
        k -= s
        if done:
            return fc, out


def flow(tp, W, H, sp, reverse, realtime, masked):
    rows = tp in (70, 71)
    lead = tp in (70, 72)
    E = H if rows else W
    s = max(1, min(30, resolve(sp, E, 50, 20, 120) if rows else resolve(sp, E, 30, 10, 80)))
    forward = lead != bool(reverse)
    p = s if forward else E - s
    fc = step_count(E - 2 * s if reverse else E - s, s, 0)
    into = "F" if realtime else "WN"

    def lines_(kind, a, n, b):
        return (kind, 0, a, W, n, 0, b) if rows else (kind, a, 0, n, H, b, 0)

    def show(a, n):
        return ("S", 0, a, W, n) if rows else ("S", a, 0, n, H)

    out = []
    while True:
        clear = False
        if reverse:
            done = p <= s if lead else p >= E - s
            if done:
                p = s if lead else E - s
                clear = True
        else:
            done = p >= E if lead else p < 1
            if done:
                p = E if lead else 0
        st = []
        if clear:
            st.append(("C",))
        elif lead:
            if masked and not realtime:
                st.append(lines_("WO", max(p - s, 0), E, max(p - s, 0)))
            st.append(lines_(into, p - s, s, p - s))
            st += [lines_(into, p - 1, 1, i) for i in range(p, E)]
            if not realtime:
                st.append(show(p - s, E - (p - s)))
        else:
            if masked and not realtime:
                st.append(lines_("WO", 0, E, 0))
            st.append(lines_(into, p, s, p))
            if p >= 1:
                st += [lines_(into, p - 1, 1, i) for i in range(0, p)]
            if not realtime:
                st.append(show(0, p + s))
        out.append(st)
        p = p + s if forward else p - s
        if done:
            return fc, out


def _lines(rows, W, H, kind, a, n, b):
    return (kind, 0, a, W, n, 0, b) if rows else (kind, a, 0, n, H, b, 0)


def gate(tp, W, H, sp, realtime):
    rows = tp in (74, 75)
    E = H if rows else W
    s = resolve(sp, E, 80, 30, 200)
    out = []
    if tp in (74, 76):
        half, upper = E // 2, E - E // 2
        q, p = upper - s, half + s
        fc = step_count(q, s, 0)
        while True:
            done = p >= E or q <= 0
            if done:
                p, q = E, 0
            st = [_lines(rows, W, H, "O", 0, half, q - half), _lines(rows, W, H, "P", q, s, q),
                  _lines(rows, W, H, "P", p - s, s, p - s), _lines(rows, W, H, "O", half, E - half, p)]
            out.append(st)
            q -= s
            p += s
            if done:
                return fc, out
    c, d = E // 2, E - E // 2
    q, p = s, E - s
    fc = step_count(c - s, s, 0)
    first = [_lines(rows, W, H, "O", 0, E, 0)] if realtime else []
    while True:
        if d >= p or q >= c:
            p, q = d, c
        done = p == d and q == c
        if done:
            st = [_lines(rows, W, H, "P", 0, E, 0)]
        else:
            st = [_lines(rows, W, H, "P", 0, c, q - c), _lines(rows, W, H, "P", c, d, p)]
        out.append(first + st)
        first = []
        q += s
        p -= s
        if done:
            return fc, out


def push(tp, W, H, sp):
    E = W if tp <= 79 else H
    s = resolve(sp, E, 40, 10, 100)
    fc = step_count(E - s, s, 0)
    out, o = [], s
    while True:
        done = o >= E
        if done:
            o = E
        n, old = {78: ((o - W, 0), (o, 0)), 79: ((W - o, 0), (-o, 0)),
                  80: ((0, o - H), (0, o)), 81: ((0, H - o), (0, -o))}[tp]
        out.append([("P", 0, 0, W, H) + n, ("O", 0, 0, W, H) + old])
        o += s
        if done:
            return fc, out


def puzzle_order(count, rand48):
    taken = [False] * count
    order = []
    for _ in range(count):
        start = int(rand48() * count)
        j = start
        while j >= 0 and taken[j]:
            j -= 1
        if j < 0:
            j = start + 1
            while taken[j]:
                j += 1
        taken[j] = True
        order.append(j)
    return order


def puzzle(W, H, sp, rand48):
    t = max(resolve(sp, W, 20, 10, 30), 5)
    cols, rows = W // t + 1, H // t + 1
    count = cols * rows
    order = puzzle_order(count, rand48)
    fc = step_count(count - 1, 1, 0)
    return fc, [[_n(k % cols * t, k // cols * t, t, t)] for k in order]


def diagonal(W, H, sp):
    s = resolve(sp, W, 60, 20, 130)
    if s > W // 4:
        s = 1
    fc = step_count(W + H - s, s, 0)
    out, front, frame = [], s, 0
    while True:
        done = front >= W + H
        if done:
            front = W + H
        n = min(frame + 1, H // s + 1)
        out.append([_n(front - (i + 1) * s, i * s, s, s) for i in range(n)])
        front += s
        frame += 1
        if done:
            return fc, out


def steps(tp, W, H, sp, param, reverse=0, realtime=0, masked=0, rand48=None, libc_rand=None):
    if tp <= 13:
        return stripes(tp, W, H, sp, param, libc_rand)
    if tp <= 23:
        return blinds(tp, W, H, sp)
    if tp <= 27:
        return curtain(tp, W, H, sp)
    if tp == 28:
        return bars(W, H, sp)
    if tp == 29:
        return quarters(W, H, sp)
    if tp <= 33:
        return reveal(tp, W, H, sp)
    if tp <= 37:
        return lines(tp, W, H)
    if tp <= 46:
        return rect(tp, W, H, sp)
    if tp <= 73:
        return flow(tp, W, H, sp, reverse, realtime, masked)
    if tp <= 77:
        return gate(tp, W, H, sp, realtime)
    if tp <= 81:
        return push(tp, W, H, sp)
    if tp == 82:
        return puzzle(W, H, sp, rand48)
    if tp == 83:
        return diagonal(W, H, sp)
    return rectback(tp, W, H, sp)


def _paste(shown, src, op, x, y):
    _, sx, sy, w, h, dx, dy = op
    W, H = src.size
    # Cut to the picture, then to the area at (dx, dy).
    x0, y0, x1, y1 = max(sx, 0), max(sy, 0), min(sx + w, W), min(sy + h, H)
    dx, dy = dx + x0 - sx, dy + y0 - sy
    if dx < 0:
        x0, dx = x0 - dx, 0
    if dy < 0:
        y0, dy = y0 - dy, 0
    x1, y1 = min(x1, x0 + W - dx), min(y1, y0 + H - dy)
    if x1 > x0 and y1 > y0:
        shown.paste(src.crop((x0, y0, x1, y1)), (x + dx, y + dy))


def frames(tp, old_display, new, x, y, speed, parameter, old=None, rand48=None, libc_rand=None):
    """Each step's display: new (no mask) composed on old_display at (x, y);
    old is the old picture of the area (the display's part when None)."""
    W, H = new.size
    if old is None:
        old = old_display.crop((x, y, x + W, y + H))
    _, st = steps(tp, W, H, speed, parameter, rand48=rand48, libc_rand=libc_rand)
    shown = old_display.copy()
    work = old.copy()
    out = []
    for ops in st:
        for op in ops:
            kind = op[0]
            if kind in ("N", "P"):
                _paste(shown, new, op, x, y)
            elif kind == "O":
                _paste(shown, old, op, x, y)
            elif kind == "WN":
                _paste(work, new, op, 0, 0)
            elif kind == "WO":
                _paste(work, old, op, 0, 0)
            elif kind == "S":
                _, sx, sy, w, h = op
                _paste(shown, work, ("S", sx, sy, w, h, sx, sy), x, y)
        out.append(shown.copy())
    return out


FAMILY = {t: (lambda t: lambda *a, **k: frames(t, *a, **k))(t) for t in TYPES}


def main(argv):
    """ops: cases on stdin, "TYPE W H SPEED PARAMETER REVERSE REALTIME
    MASKED SEED" a line; out, per case, "case FRAME_COUNT STEPS", per step
    "step K" and its operations."""
    import fx_model
    lines_out = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        tp, W, H, sp, param, rev, rt, masked, seed = map(int, f)
        gen = fx_model.Rand48(seed=seed)
        fx_model.platform_seed(seed)
        fc, st = steps(tp, W, H, sp, param, rev, rt, masked, gen.next, fx_model.platform_random)
        lines_out.append("case %d %d" % (fc, len(st)))
        for ops in st:
            lines_out.append("step %d" % len(ops))
            lines_out.extend(" ".join(str(v) for v in op) for op in ops)
    sys.stdout.write("\n".join(lines_out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Writes four-channel tracker modules ("M.K.") byte by byte: a module per
effect of the row table for the player-against-model checks, the modules
the end-to-end tests play, damaged ones for the sanitizers, and a long
generated song for the benchmark.

    make_modules.py FOLDER            every fixture
    make_modules.py --long FILE MIN   a generated song of MIN minutes

As a library: module(...) builds the bytes of one module.
"""
import os
import struct
import sys

PERIOD_C2 = 428  # the note that plays a 32-byte loop at 261 Hz

# Row 0 of the period table, to pick notes by index.
NOTES = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def sample(data, volume=64, finetune=0, loop_start=0, loop_length=1, name=b"", words=None):
    """A sample: data are signed bytes (a list of ints or bytes); loop values
    in words; words overrides the length the header declares."""
    raw = bytes(v & 0xFF for v in data) if not isinstance(data, bytes) else data
    return {"data": raw, "volume": volume, "finetune": finetune, "loop_start": loop_start,
            "loop_length": loop_length, "name": name, "words": words}


def note(period=0, number=0, effect=0, param=0):
    return (period, number, effect, param)


def empty_pattern():
    return [[None] * 4 for _ in range(64)]


def module(samples, patterns, orders=None, song_length=None, title=b"test", order_fill=0, cut=None):
    """The bytes of a module. patterns is a list of 64 rows of four notes
    (None for an empty one); orders the order list (default: each pattern
    once), song_length the byte at 950 (default: the orders' count);
    order_fill the value of the unused order entries; cut the file's
    length (the module is cut there)."""
    if orders is None:
        orders = list(range(len(patterns)))
    if song_length is None:
        song_length = len(orders)
    out = bytearray(title[:20].ljust(20, b"\0"))
    for i in range(31):
        s = samples[i] if i < len(samples) and samples[i] else None
        if s is None:
            out += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
            continue
        words = s["words"] if s["words"] is not None else len(s["data"]) // 2
        out += s["name"][:22].ljust(22, b"\0")
        out += struct.pack(">HBBHH", words, s["finetune"] & 0x0F, s["volume"], s["loop_start"], s["loop_length"])
    out.append(song_length & 0xFF)
    out.append(127)
    table = list(orders) + [order_fill] * (128 - len(orders))
    out += bytes(table[:128])
    out += b"M.K."
    count = max(table) + 1
    for p in range(count):
        rows = patterns[p] if p < len(patterns) else empty_pattern()
        for r in range(64):
            for c in range(4):
                n = rows[r][c] if r < len(rows) else None
                period, number, effect, param = n if n else (0, 0, 0, 0)
                out.append((number & 0xF0) | ((period >> 8) & 0x0F))
                out.append(period & 0xFF)
                out.append(((number & 0x0F) << 4) | (effect & 0x0F))
                out.append(param & 0xFF)
    for s in samples:
        if s:
            out += s["data"]
    if cut is not None:
        out = out[:cut]
    return bytes(out)


# ---- Sample shapes -------------------------------------------------------------

def constant(value, count):
    return [value] * count


def square(count, high=100):
    return [high if i < count // 2 else -high for i in range(count)]


def ramp(count, seed=3):
    """Distinct values, every sign: a wrong byte shows."""
    return [((i * 37 + seed * 11) % 255) - 127 for i in range(count)]


def burst(count=64, value=90):
    """An unlooped click of count bytes that starts and ends on 0 (as a
    player that holds the last value or loops the first word after the end
    would otherwise sound on): each onset stands apart in silence."""
    return [0, 0] + [value if i % 2 == 0 else -value for i in range(count - 4)] + [0, 0]


def envelope_song():
    """Voices on both sides with notes, volumes (C), cuts (EC) and speed
    changes, over looped samples whose loops start and end on 0: the
    loudness per side is the same in any player of the format."""
    shapes = [[0, 0] + square(62, 70), [0, 0] + [int(60 * ((i % 16) - 8) / 8) for i in range(62)],
              [0, 0] + ramp(94, 4), [0, 0] + square(30, 110)]
    samples = [sample(d, volume=v, loop_start=1, loop_length=len(d) // 2 - 1) for d, v in zip(shapes, (64, 50, 40, 60))]
    p = empty_pattern()
    for r in range(0, 48):
        c = r % 4
        if r % 3 == 0:
            p[r][c] = note(NOTES[(r * 7) % 24 + 6], c + 1)
        elif r % 3 == 1:
            p[r][c] = note(0, 0, 0xC, (r * 5) % 64)
        else:
            p[r][(c + 1) % 4] = note(0, 0, 0xE, 0xC1 + r % 3)
    p[16][3] = note(0, 0, 0xF, 4)
    p[32][3] = note(0, 0, 0xF, 8)
    p[47][2] = note(0, 0, 0xD, 0)
    return module(samples, [p])


# ---- The effect modules ---------------------------------------------------------

def effect_song(cells, speed=6, rows=16, looped=True, extra_patterns=None, orders=None, song_length=None):
    """A module over two samples (a looped ramp and an unlooped one of
    another shape), whose pattern holds cells: {(row, voice): note}. A
    speed other than 6 goes into row 0, voice 3, unless that cell is set.
    rows: a D00 ends the pattern after that many rows."""
    samples = [
        sample(ramp(256), volume=48, loop_start=32, loop_length=64 if looped else 1),
        sample(square(200, 90) + ramp(56, 9), volume=64, finetune=3),
        sample(ramp(512, 5), volume=40, finetune=13, loop_start=16, loop_length=200),
    ]
    p = empty_pattern()
    for (r, c), n in cells.items():
        p[r][c] = n
    if speed != 6 and (0, 3) not in cells:
        p[0][3] = note(0, 0, 0xF, speed)
    if rows < 64 and p[rows - 1][3] is None:
        p[rows - 1][3] = note(0, 0, 0xD, 0)
    patterns = [p] + (extra_patterns or [])
    return module(samples, patterns, orders=orders, song_length=song_length)


def notes_on_all(row, effect, param, numbers=(1, 2, 3, 1), periods=(428, 320, 570, 214)):
    return {(row, c): note(periods[c], numbers[c], effect, param) for c in range(4)}


def effect_modules():
    """{name: bytes}: a module for every effect of the row table."""
    m = {}
    base = {(0, c): note(p, c % 3 + 1) for c, p in enumerate((428, 320, 570, 254))}

    def with_base(cells, **kw):
        d = dict(base)
        d.update(cells)
        return effect_song(d, **kw)

    m["fx_0"] = with_base({(2, 0): note(428, 1, 0, 0x37), (3, 1): note(0, 0, 0, 0x4C), (5, 2): note(0, 0, 0, 0xF0),
                           (6, 3): note(856, 2, 0, 0x0F)}, speed=5)
    m["fx_1"] = with_base({(1, 0): note(0, 0, 1, 3), (2, 1): note(0, 0, 1, 40), (3, 2): note(0, 0, 1, 0xFF),
                           (4, 3): note(113, 2, 1, 1)})
    m["fx_2"] = with_base({(1, 0): note(0, 0, 2, 3), (2, 1): note(0, 0, 2, 40), (3, 2): note(0, 0, 2, 0xFF),
                           (4, 3): note(856, 2, 2, 2)})
    m["fx_3"] = with_base({(2, 0): note(214, 0, 3, 8), (3, 0): note(0, 0, 3, 0), (4, 1): note(856, 2, 3, 0x30),
                           (6, 2): note(113, 3, 3, 0xFF), (7, 3): note(0, 0, 3, 0)})
    m["fx_4"] = with_base({(1, 0): note(0, 0, 4, 0x48), (2, 0): note(0, 0, 4, 0), (3, 1): note(320, 2, 4, 0xAF),
                           (4, 2): note(0, 0, 4, 0xF1), (5, 3): note(0, 0, 0xE, 0x41), (6, 3): note(0, 0, 4, 0x6C),
                           (8, 1): note(0, 0, 0xE, 0x42), (9, 1): note(0, 0, 4, 0x3F)})
    m["fx_5"] = with_base({(1, 0): note(0, 0, 3, 4), (2, 0): note(202, 0, 5, 0x20), (3, 0): note(0, 0, 5, 0x03),
                           (4, 1): note(856, 0, 5, 0x0F), (5, 2): note(0, 0, 5, 0xF0)})
    m["fx_6"] = with_base({(1, 0): note(0, 0, 4, 0x8A), (2, 0): note(0, 0, 6, 0x02), (3, 0): note(0, 0, 6, 0x30),
                           (4, 1): note(0, 0, 6, 0x0F), (5, 2): note(0, 0, 4, 0x34), (6, 2): note(0, 0, 6, 0x01)})
    m["fx_7"] = with_base({(1, 0): note(0, 0, 7, 0x48), (2, 0): note(0, 0, 7, 0), (3, 1): note(0, 0, 7, 0xFF),
                           (4, 2): note(0, 0, 0xE, 0x72), (5, 2): note(0, 0, 7, 0x86), (6, 3): note(0, 0, 0xE, 0x71),
                           (7, 3): note(0, 0, 7, 0x2C), (9, 0): note(0, 0, 0xA, 0x0F)})
    m["fx_8"] = with_base({(1, 0): note(0, 0, 8, 0x80), (2, 1): note(320, 2, 8, 0x00)})
    m["fx_9"] = with_base({(1, 0): note(428, 1, 9, 0x01), (2, 0): note(428, 1, 9, 0), (3, 1): note(320, 2, 9, 0x02),
                           (4, 2): note(0, 0, 9, 0x03), (5, 3): note(254, 3, 9, 0xFF), (6, 2): note(570, 3, 9, 0x01)})
    m["fx_A"] = with_base({(1, 0): note(0, 0, 0xA, 0x05), (3, 0): note(0, 0, 0xA, 0x30), (4, 1): note(0, 0, 0xA, 0xF0),
                           (5, 2): note(0, 0, 0xA, 0x0F), (6, 3): note(0, 0, 0xA, 0x11)})
    # B: back to position 0 of a two-pattern song, a jump past the song.
    second = empty_pattern()
    second[0][0] = note(320, 2)
    second[2][1] = note(0, 0, 0xB, 0)
    m["fx_B"] = effect_song({(0, 0): note(428, 1), (2, 1): note(0, 0, 0xB, 1), (1, 2): note(570, 3, 0xB, 0x7F)},
                            rows=64, extra_patterns=[second], orders=[0, 1, 0])
    third = empty_pattern()
    third[0][0] = note(254, 3)
    m["fx_C"] = with_base({(1, 0): note(0, 0, 0xC, 0x20), (2, 1): note(320, 2, 0xC, 0x40), (3, 2): note(0, 0, 0xC, 0xFF),
                           (4, 3): note(0, 0, 0xC, 0), (5, 3): note(428, 0, 0xC, 0x10)})
    third_break = empty_pattern()
    third_break[12][0] = note(214, 2)
    third_break[13][1] = note(0, 0, 0xD, 0x99)  # no row 99: the next position
    m["fx_D"] = effect_song({(0, 0): note(428, 1), (1, 1): note(0, 0, 0xD, 0x12)}, rows=64,
                            extra_patterns=[third_break, third], orders=[0, 1, 2])
    m["fx_E0"] = with_base({(1, 0): note(0, 0, 0xE, 0x00), (6, 0): note(0, 0, 0xE, 0x01), (8, 1): note(0, 0, 0xE, 0x00)})
    m["fx_E1"] = with_base({(1, 0): note(0, 0, 0xE, 0x14), (2, 0): note(0, 0, 0xE, 0x10), (3, 1): note(0, 0, 0xE, 0x1F),
                            (4, 2): note(113, 2, 0xE, 0x1F), (5, 2): note(0, 0, 0xE, 0x1F)})
    m["fx_E2"] = with_base({(1, 0): note(0, 0, 0xE, 0x24), (3, 1): note(856, 1, 0xE, 0x2F), (4, 2): note(0, 0, 0xE, 0x21)})
    m["fx_E3"] = with_base({(1, 0): note(0, 0, 0xE, 0x31), (2, 0): note(214, 0, 3, 0x10), (4, 1): note(0, 0, 0xE, 0x31),
                            (5, 1): note(0, 0, 1, 0x09), (7, 2): note(0, 0, 0xE, 0x30), (8, 2): note(0, 0, 2, 0x05)})
    m["fx_E4"] = with_base({(1, 0): note(0, 0, 0xE, 0x40), (2, 0): note(0, 0, 4, 0x8F), (3, 1): note(0, 0, 0xE, 0x41),
                            (4, 1): note(0, 0, 4, 0x8F), (5, 2): note(0, 0, 0xE, 0x42), (6, 2): note(0, 0, 4, 0x8F),
                            (7, 3): note(0, 0, 0xE, 0x43), (8, 3): note(0, 0, 4, 0xCF)})
    m["fx_E5"] = with_base({(1, 0): note(428, 1, 0xE, 0x58), (2, 1): note(320, 0, 0xE, 0x57), (3, 2): note(0, 0, 0xE, 0x51),
                            (4, 3): note(999, 2, 0xE, 0x5F)})
    m["fx_E6"] = effect_song({(0, 0): note(428, 1), (1, 1): note(320, 2, 0xE, 0x60), (2, 0): note(254, 3),
                              (3, 1): note(0, 0, 0xE, 0x62), (4, 2): note(214, 2, 0xE, 0x61), (5, 3): note(570, 1)},
                             rows=8)
    m["fx_E7"] = with_base({(1, 0): note(0, 0, 0xE, 0x70), (2, 0): note(0, 0, 7, 0x8F), (3, 1): note(0, 0, 0xE, 0x71),
                            (4, 1): note(0, 0, 7, 0x8F), (5, 2): note(0, 0, 0xE, 0x72), (6, 2): note(0, 0, 7, 0x8F),
                            (7, 3): note(0, 0, 0xE, 0x47), (8, 3): note(0, 0, 7, 0x4F)})
    m["fx_E8"] = with_base({(1, 0): note(0, 0, 0xE, 0x85)})
    m["fx_E9"] = with_base({(1, 0): note(0, 0, 0xE, 0x92), (3, 1): note(320, 2, 0xE, 0x90), (4, 2): note(0, 0, 0xE, 0x91),
                            (5, 3): note(0, 0, 0xE, 0x97)})
    m["fx_EA"] = with_base({(1, 0): note(0, 0, 0xC, 0x10), (2, 0): note(0, 0, 0xE, 0xA4), (3, 0): note(0, 0, 0xE, 0xAF),
                            (4, 0): note(0, 0, 0xE, 0xAF), (5, 0): note(0, 0, 0xE, 0xAF)})
    m["fx_EB"] = with_base({(1, 0): note(0, 0, 0xE, 0xB4), (2, 0): note(0, 0, 0xE, 0xBF), (3, 0): note(0, 0, 0xE, 0xBF),
                            (4, 0): note(0, 0, 0xE, 0xBF), (5, 1): note(0, 0, 0xE, 0xB0)})
    m["fx_EC"] = with_base({(1, 0): note(0, 0, 0xE, 0xC0), (2, 1): note(320, 2, 0xE, 0xC3), (3, 2): note(0, 0, 0xE, 0xC9),
                            (4, 3): note(254, 3, 0xE, 0xC5)})
    m["fx_ED"] = with_base({(1, 0): note(214, 2, 0xE, 0xD3), (2, 1): note(0, 0, 0xE, 0xD2), (3, 2): note(856, 1, 0xE, 0xD0),
                            (4, 3): note(320, 3, 0xE, 0xD9)})
    m["fx_EE"] = effect_song({(0, 0): note(428, 1), (1, 1): note(320, 2, 0xE, 0xE2), (2, 0): note(254, 3),
                              (3, 2): note(570, 3, 0xE, 0xE1), (4, 0): note(214, 2)}, rows=8)
    m["fx_EF"] = with_base({(1, 0): note(0, 0, 0xE, 0xF1), (2, 1): note(320, 1, 0xE, 0xFF), (3, 2): note(0, 0, 0xE, 0xF8),
                            (4, 3): note(254, 3, 0xE, 0xFF)}, speed=2)
    m["fx_F"] = effect_song({(0, 0): note(428, 1, 0xF, 3), (1, 0): note(320, 2), (2, 1): note(570, 3, 0xF, 0x40),
                             (3, 0): note(254, 1), (4, 2): note(214, 2, 0xF, 0xFF), (5, 0): note(428, 3),
                             (6, 3): note(0, 0, 0xF, 0), (7, 1): note(320, 1, 0xF, 0x20), (8, 0): note(570, 2)},
                            rows=10)
    return m


# ---- The end-to-end modules ----------------------------------------------------------

def single_note(voice, data, loop=True, effect=0, param=0, period=PERIOD_C2, volume=64, **kw):
    p = empty_pattern()
    p[0][voice] = note(period, 1, effect, param)
    return module([sample(data, volume=volume, loop_start=0, loop_length=len(data) // 2 if loop else 1)], [p], **kw)


def note_per_row(speed_cell=None, data=None):
    """A short unlooped burst on every row: each row's onset stands apart."""
    p = empty_pattern()
    for r in range(64):
        p[r][0] = note(PERIOD_C2, 1)
    if speed_cell:
        p[0][3] = speed_cell
    return module([sample(data or burst(64), loop_length=1)], [p])


def onset_song(cells, rows=64, extra=None, orders=None):
    """Notes only where cells (and extra patterns) say, bursts on voice 0.
    An E10 (a fine slide by 0: nothing) marks the song as one of the
    tracker whose D breaks to a row, for players that guess the tracker."""
    p = empty_pattern()
    p[0][3] = note(0, 0, 0xE, 0x10)
    for (r, c), n in cells.items():
        p[r][c] = n
    return module([sample(burst(64), loop_length=1)], [p] + (extra or []), orders=orders)


def onset_modules():
    """The modules whose row onsets are compared with other players."""
    n = note(PERIOD_C2, 1)
    m = {}
    # F: speed and tempo changes.
    m["onset_F"] = onset_song({(0, 0): n, (1, 0): n, (2, 0): note(PERIOD_C2, 1, 0xF, 3), (3, 0): n, (4, 0): n,
                               (5, 0): note(PERIOD_C2, 1, 0xF, 0x96), (6, 0): n, (7, 0): n,
                               (8, 0): note(PERIOD_C2, 1, 0xF, 0x50), (9, 0): n, (10, 0): n,
                               (11, 0): note(PERIOD_C2, 1, 0xF, 0x06), (12, 0): n, (13, 0): n})
    # B: rows 0-3 of position 0, then position 1 from its start, and back.
    b2 = empty_pattern()
    for r in range(0, 6):
        b2[r][0] = n
    b2[5][1] = note(0, 0, 0xB, 0)
    m["onset_B"] = onset_song({(0, 0): n, (1, 0): n, (2, 0): n, (3, 0): note(PERIOD_C2, 1, 0xB, 1)}, extra=[b2])
    # D: a break into row 4 of the next pattern.
    d2 = empty_pattern()
    for r in range(4, 12):
        d2[r][0] = n
    m["onset_D"] = onset_song({(0, 0): n, (2, 0): n, (3, 0): note(PERIOD_C2, 1, 0xD, 0x04)}, extra=[d2])
    # E6: rows 1-3 loop twice more.
    m["onset_E6"] = onset_song({(0, 0): n, (1, 0): note(PERIOD_C2, 1, 0xE, 0x60), (2, 0): n,
                                (3, 0): note(PERIOD_C2, 1, 0xE, 0x62), (5, 0): n, (8, 0): n})
    # EE: rows held for 3 and 1 more rows.
    m["onset_EE"] = onset_song({(0, 0): n, (1, 0): note(PERIOD_C2, 1, 0xE, 0xE3), (2, 0): n,
                                (3, 0): note(PERIOD_C2, 1, 0xE, 0xE1), (4, 0): n, (6, 0): n})
    return m


def e2e_modules():
    m = {}
    sixty_four = constant(64, 32)
    m["loop64_v1"] = single_note(1, sixty_four)
    m["loop64_v0"] = single_note(0, sixty_four)
    m["loop64_c20"] = single_note(1, sixty_four, effect=0xC, param=0x20)
    m["once64_v1"] = single_note(1, sixty_four, loop=False)
    m["square"] = single_note(1, square(32, 100))
    m["rows"] = note_per_row()
    m["rows_f03"] = note_per_row(note(0, 0, 0xF, 0x03))
    m["rows_f96"] = note_per_row(note(0, 0, 0xF, 0x96))
    # Two positions: position 1 plays another pattern.
    a, b = empty_pattern(), empty_pattern()
    a[0][1] = note(PERIOD_C2, 1)
    b[0][1] = note(214, 1)
    m["two_positions"] = module([sample(square(32, 100), loop_start=0, loop_length=16)], [a, b])
    # The invert loop rewrites its sample while it plays.
    inv = empty_pattern()
    for r in range(0, 64, 4):
        inv[r][1] = note(PERIOD_C2, 1, 0xE, 0xFF)
        inv[r + 2][2] = note(320, 1, 0xE, 0xF7)
    m["invert"] = module([sample(ramp(64), loop_start=4, loop_length=24)], [inv])
    # A sine for the frequency comparison with other players.
    import math
    sine = [int(round(100 * math.sin(2 * math.pi * i / 32))) for i in range(32)]
    m["sine"] = single_note(1, sine)
    m["envelope"] = envelope_song()
    return m


def damaged_modules():
    """Modules whose bounds the player must keep (run under the sanitizers)."""
    m = {}
    short = sample(ramp(20), loop_start=60000, loop_length=8)
    p = empty_pattern()
    p[0][0] = note(428, 200)
    p[1][1] = note(320, 1)
    p[2][1] = note(0, 200)
    m["sample200"] = module([sample(ramp(64), loop_start=0, loop_length=32)], [p])
    q = empty_pattern()
    q[0][0] = note(428, 1)
    m["loop60000"] = module([short], [q])
    r = empty_pattern()
    r[0][0] = note(113, 1, 9, 0xFF)
    r[1][1] = note(113, 1)
    r[2][1] = note(0, 0, 9, 0xFF)
    m["9ff_short_loop"] = module([sample(ramp(8), loop_start=1, loop_length=2)], [r])
    s = empty_pattern()
    s[0][0] = note(428, 1, 0xB, 0x7F)
    m["b7f_length3"] = module([sample(ramp(64), loop_start=0, loop_length=32)], [s, s, s], orders=[0, 1, 2])
    m["song_length0"] = module([sample(ramp(64), loop_start=0, loop_length=32)], [q], song_length=0)
    m["song_length200"] = module([sample(ramp(64), loop_start=0, loop_length=32)], [q, q], song_length=200,
                                 order_fill=1)
    m["cut1100"] = module([sample(ramp(64))], [q], cut=1100)
    m["cut_patterns"] = module([sample(ramp(64))], [q, q], cut=1084 + 1024 + 10)
    t = empty_pattern()
    for row in range(64):
        t[row][0] = note(113, 1, 0xE, 0xFF)
        t[row][1] = note(0, 0, 0xE, 0xFF) if row else note(428, 1, 0xE, 0xFF)
    m["eff_end"] = module([sample(ramp(40), loop_start=10, loop_length=10, words=200)], [t])
    return m


def long_song(minutes):
    """A four-voice song of minutes at speed 6: chords and arpeggios over
    four looped samples, every pattern another."""
    samples = [sample(ramp(2000, 1), loop_start=100, loop_length=900, volume=50),
               sample(square(64, 80), loop_start=0, loop_length=32, volume=40),
               sample(ramp(5000, 7), loop_start=0, loop_length=2500, volume=60),
               sample(ramp(300, 2), loop_length=1, volume=64)]
    rows_per_minute = 60 * 50 // 6
    patterns_needed = max(1, (minutes * rows_per_minute + 63) // 64)
    count = min(patterns_needed, 64)
    patterns = []
    for k in range(count):
        p = empty_pattern()
        for r in range(64):
            for c in range(4):
                if (r + c + k) % (c + 2) == 0:
                    effect, param = [(0, 0x37), (4, 0x46), (0xA, 0x02), (3, 0x08)][c]
                    p[r][c] = note(NOTES[(r * 5 + c * 7 + k) % 36], c + 1, effect, param)
        patterns.append(p)
    orders = [i % count for i in range(min(128, patterns_needed))]
    return module(samples, patterns, orders=orders)


def all_fixtures():
    m = {}
    for group in (effect_modules(), onset_modules(), e2e_modules(), damaged_modules()):
        m.update(group)
    return m


def main(argv):
    if len(argv) >= 3 and argv[1] == "--long":
        with open(argv[2], "wb") as f:
            f.write(long_song(int(argv[3]) if len(argv) > 3 else 5))
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in all_fixtures().items():
        with open(os.path.join(folder, name + ".mod"), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""A model of the module player's sums, written from the rules of the player
(not from its code): the rows and their effects, the ticks, the mixer at
twice the output rate with pair averaging, and the two-stage low-pass in
32-bit floats. It renders frames of 16-bit stereo.

    module_model.py FILE RATE FRAMES OUT.raw     frames of FILE at RATE Hz
    module_model.py --batch RATE FRAMES FILE...  each FILE into FILE.raw
"""
import math
import struct
import sys

PERIODS = [
    [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113],
    [850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113],
    [844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112],
    [838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111],
    [832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110],
    [826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109],
    [820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109],
    [814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108],
    [907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120],
    [900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119],
    [894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118],
    [887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118],
    [881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117],
    [875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116],
    [868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115],
    [862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114],
]
SINE = [0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
        255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97, 74, 49, 24]
INVERT = [0, 5, 6, 7, 8, 10, 11, 13, 16, 19, 22, 26, 32, 43, 64, 128]
CLOCK = 1172874197
ONE = 1 << 14


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def cdiv(a, b):
    """C's integer division (toward zero)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def cmod(a, b):
    return a - cdiv(a, b) * b


def be16(b, at):
    return (b[at] << 8) | b[at + 1]


def note_index(period):
    row = PERIODS[0]
    return row.index(period) if period in row else 35


def period_of(note_period, finetune, offset):
    return PERIODS[finetune & 15][min(note_index(note_period) + max(offset, 0), 35)]


def wave(kind, pos):
    kind &= 3
    if kind == 0:
        return SINE[pos & 31] if pos < 32 else -SINE[pos & 31]
    if kind == 2:
        return 255 if pos < 32 else -255
    return pos * 8 if pos < 32 else pos * 8 - 512


class Sample:
    def __init__(self):
        self.data = bytearray()
        self.length = self.loop_start = self.loop_length = self.loop_end = 0
        self.finetune = self.volume = 0


class Voice:
    def __init__(self, panning):
        self.sample = 0
        self.last_sample = 0
        self.position = -1
        self.period = 0
        self.step = 0
        self.offset = 0
        self.porta_step = 0
        self.volume = self.previous_volume = self.out_volume = 0
        self.volume_slide = 0
        self.finetune = 0
        self.skip = False
        self.tone_porta = False
        self.porta_speed = self.target = self.current = 0
        self.retrig_interval = self.cut = self.retrig = 0
        self.arpeggio = 0
        self.note_period = 0
        self.vib_speed = self.vib_depth = self.vib_running = self.vib_pos = 0
        self.trem_depth = self.trem_speed = self.trem_running = self.trem_pos = 0
        self.vib_wave = self.trem_wave = 0
        self.glissando = 0
        self.inv_acc = self.inv_pos = 0
        self.waiting = 0
        self.loop_row = self.loop_count = self.loop_state = 0
        self.panning = panning


class Player:
    def __init__(self, data, rate):
        if len(data) < 1084:
            raise ValueError("too short")
        orders = list(data[952:1080])
        self.patterns = max(orders) + 1
        if len(data) < 1084 + self.patterns * 1024:
            raise ValueError("patterns cut")
        self.song_length = clamp(data[950], 1, 128)
        self.orders = orders
        self.notes = []
        at = 1084
        for _ in range(self.patterns * 64 * 4):
            b = data[at:at + 4]
            at += 4
            self.notes.append(((b[0] & 0x0F) << 8 | b[1], (b[0] & 0xF0) | (b[2] >> 4), b[2] & 0x0F, b[3]))
        self.samples = [Sample() for _ in range(32)]
        at = 1084 + self.patterns * 1024
        for i in range(1, 32):
            h = 20 + (i - 1) * 30
            declared = be16(data, h + 22) * 2
            s = self.samples[i]
            s.data = bytearray(data[at:at + declared]) if at < len(data) else bytearray()
            at += declared
            s.finetune = data[h + 24] & 0x0F
            s.volume = data[h + 25]
            s.length = len(s.data) * ONE
            s.loop_start = be16(data, h + 26) * 2 * ONE
            s.loop_length = be16(data, h + 28) * 2 * ONE
            if s.loop_start >= s.length:
                s.loop_start = s.loop_length = 0
            if s.loop_start + s.loop_length > s.length:
                s.loop_length = s.length - s.loop_start
            s.loop_end = s.loop_start + s.loop_length
        self.flags = 4
        self.master = 256
        self.rate = clamp(rate, 1, 1 << 20)
        self.internal = 2 * self.rate
        self.voices = [Voice(255 if i in (1, 2) else 0) for i in range(4)]
        self.speed, self.tempo = 6, 125
        self.position = self.row = 0
        self.tick_counter = self.pattern_delay = self.break_row = 0
        self.spt = self.internal // 50
        self.tick_samples = 0
        self.filter_on = 0
        self.song_ends = 0
        x = math.atan(12566.370614359172 / self.rate)
        d = (1 - x) / (1 + x)
        self.fd = f32(d)
        self.fa = f32((1 - d) * 0.5)
        self.fx = [[0.0, 0.0], [0.0, 0.0]]
        self.fy = [[0.0, 0.0], [0.0, 0.0]]
        self.jump = None

    # ---- rows ----
    def step_of(self, period):
        if period <= 0:
            return 0
        div = period * self.internal // 50
        return CLOCK // div if div > 0 else 0

    def song_end(self):
        self.flags |= 8
        self.song_ends += 1

    def go(self, position, row):
        if position >= self.song_length:
            position = 0
            self.song_end()
        self.position, self.row = position, row

    def invert(self, v):
        if v.glissando < 16:
            return
        v.inv_acc += INVERT[(v.glissando >> 4) & 15]
        if v.inv_acc & 7:
            return
        v.inv_acc = 0
        s = self.samples[v.sample]
        v.inv_pos += 1
        if v.inv_pos >= s.loop_length >> 14:
            v.inv_pos = 0
        at = (s.loop_start >> 14) + v.inv_pos
        if s.loop_start != 0 and at < (s.length >> 14):
            s.data[at] = (~s.data[at]) & 0xFF
        if v.position >= 0:
            v.position += v.inv_pos << 14
            v.offset = v.position

    def effect(self, v, n, old_position, jumps):
        period, number, e, p = n
        x, y = p >> 4, p & 15
        if e == 0:
            if p:
                v.arpeggio = p
        elif e in (1, 2):
            v.porta_step = -p if e == 1 else p
            v.skip = True
        elif e in (3, 5):
            if e == 3:
                if p:
                    v.porta_speed = p
            else:
                v.volume_slide = x if p > 15 else -y
            if period:
                v.target = period_of(period, v.finetune, 0)
            if v.porta_speed:
                v.tone_porta = True
                v.skip = True
        elif e == 4:
            if y:
                v.vib_depth = y
            if x:
                v.vib_speed = x
            v.vib_running = v.vib_speed
            v.skip = True
        elif e == 6:
            v.volume_slide = x if p > 15 else -y
            v.vib_running = v.vib_speed
            v.skip = True
        elif e == 7:
            if y:
                v.trem_depth = 2 * y
            if x:
                v.trem_speed = x
            v.trem_running = v.trem_speed
        elif e == 9:
            if period:
                if p:
                    v.offset = p * 256 * ONE
                v.position = v.offset
        elif e == 0xA:
            v.volume_slide = x if p > 15 else -y
        elif e == 0xB:
            if self.position >= p:
                self.flags |= 8
                if self.flags & 1:
                    self.song_ends += 1
            jumps["position"] = p
        elif e == 0xC:
            v.volume = min(p, 63)
        elif e == 0xD:
            if p and x * 10 + y < 64:
                self.break_row = x * 10 + y
            else:
                jumps["next"] = True
        elif e == 0xE:
            if x == 0:
                if self.flags & 4:
                    self.filter_on = 1 - (y & 1)
            elif x in (1, 2):
                if y:
                    d = -y if x == 1 else y
                    v.period += d
                    v.target += d
                    v.step = self.step_of(v.period)
            elif x == 3:
                v.glissando = y
            elif x == 4:
                v.vib_wave = y
            elif x == 5:
                if period:
                    v.finetune = y
                    v.period = v.target = v.current = period_of(period, y, 0)
                    v.step = self.step_of(v.period)
                    v.position = 0
            elif x == 6:
                if y == 0:
                    if v.loop_state == 0:
                        v.loop_row = self.row
                        v.loop_state = 1
                else:
                    if v.loop_state != 2:
                        v.loop_count = y
                        v.loop_state = 2
                    if v.loop_count >= 1:
                        v.loop_count -= 1
                        jumps["loop"] = v.loop_row
                    else:
                        v.loop_state = 0
            elif x == 7:
                v.trem_wave = y
            elif x == 9:
                v.retrig_interval = y
                v.retrig = y + 1
                v.position = 0
            elif x == 0xA:
                v.volume = min(v.volume + y, 63)
            elif x == 0xB:
                v.volume = max(v.volume - y, 0)
            elif x == 0xC:
                v.cut = y + 1
            elif x == 0xD:
                if period:
                    v.retrig = y + 1
                    v.position = old_position
            elif x == 0xE:
                self.pattern_delay = y
            elif x == 0xF:
                v.glissando = y * 16
        elif e == 0xF:
            if p == 0:
                self.flags |= 8
                if self.flags & 1:
                    self.song_ends += 1
            elif p < 32:
                self.speed = p
            else:
                self.tempo = p
                self.spt = self.internal * 60 // (p * 24)

    def voice_row(self, v, n, jumps):
        period, number, e, p = n
        old_position = v.position
        number = number if 1 <= number <= 31 else 0
        keep = False
        v.previous_volume = v.volume
        if number:
            v.last_sample = number
        if period and not number and e in (0, 0xC, 0xF):
            number = v.last_sample
            keep = True
        if (e != 3) if period else (v.vib_running and e not in (4, 6)):
            v.current = v.period
        v.tone_porta = False
        v.vib_running = v.trem_running = 0
        v.volume_slide = v.porta_step = v.arpeggio = 0
        v.retrig = v.retrig_interval = 0
        if number:
            if period:
                v.sample = number
                v.waiting = 0
            else:
                v.waiting = number
            if not keep:
                v.volume = v.out_volume = min(self.samples[number].volume, 63)
            if period:
                v.finetune = self.samples[number].finetune
                v.position = 0
        if period:
            v.note_period = period
            v.vib_pos = v.trem_pos = 0
            if e not in (3, 5):
                v.position = 0
                v.period = v.target = v.current = period_of(period, v.finetune, 0)
                v.step = self.step_of(v.period)
        self.invert(v)
        self.effect(v, n, old_position, jumps)

    def process_row(self):
        if self.pattern_delay:
            self.pattern_delay -= 1
            self.tick_counter = self.speed
            return
        self.break_row = 0
        base = (self.orders[self.position] * 64 + self.row) * 4
        jumps = {"position": -1, "next": False, "loop": -1}
        for i in range(4):
            self.voice_row(self.voices[i], self.notes[base + i], jumps)
        if jumps["position"] >= 0:
            self.go(jumps["position"], self.break_row)
        elif self.break_row or jumps["next"] or (jumps["loop"] < 0 and self.row >= 63):
            self.go(self.position + 1, self.break_row)
        elif jumps["loop"] >= 0:
            self.row = jumps["loop"]
        else:
            self.row += 1
        self.tick_counter = self.speed

    # ---- ticks ----
    def tick_period(self, v):
        if v.porta_step or v.tone_porta:
            p = v.current
            if v.porta_step:
                p += v.porta_step
            elif p < v.target:
                p = min(p + v.porta_speed, v.target)
            elif p > v.target:
                p = max(p - v.porta_speed, v.target)
            p = clamp(p, 113, 856)
            v.period = v.current = p
            if v.glissando:
                for q in PERIODS[v.finetune & 15]:
                    if q <= p:
                        v.period = q
                        break
            return v.period
        if v.arpeggio:
            phase = self.tick_counter % 3
            if phase == 0:
                return v.period
            off = v.arpeggio >> 4 if phase == 1 else v.arpeggio & 15
            return period_of(v.note_period, v.finetune, off)
        if v.vib_running:
            p = v.period + ((wave(v.vib_wave, v.vib_pos) * v.vib_depth) >> 7)
            v.vib_pos = (v.vib_pos + v.vib_running) % 64
            return clamp(p, 113, 856)
        return v.period

    def tick_volume(self, v):
        if v.volume_slide:
            v.volume = clamp(v.volume + v.volume_slide, 0, 63)
        v.out_volume = v.volume
        if v.trem_running:
            v.out_volume = clamp(v.volume + ((wave(v.trem_wave, v.trem_pos) * v.trem_depth) >> 8), 0, 63)
            v.trem_pos = (v.trem_pos + v.trem_running) % 64
        if v.cut:
            if v.cut == 1:
                v.volume = v.out_volume = 0
            v.cut -= 1
        if v.retrig:
            if v.retrig == 1:
                v.position = 0
                v.retrig = v.retrig_interval
            else:
                v.retrig -= 1

    def tick(self):
        if self.tick_counter == 0:
            self.process_row()
        self.tick_counter -= 1
        for v in self.voices:
            if v.skip:
                v.skip = False
            else:
                v.step = self.step_of(self.tick_period(v))
            self.tick_volume(v)

    # ---- mixing ----
    def voice_byte(self, v):
        if v.position < 0 or v.sample == 0:
            return None
        for _ in range(2):
            s = self.samples[v.sample]
            if s.loop_length > 2 * ONE:
                if v.position < s.loop_end:
                    break
                v.position = s.loop_start + (v.position - s.loop_start) % s.loop_length
                if not v.waiting:
                    break
                v.sample, v.waiting = v.waiting, 0
            else:
                if v.position < s.length:
                    break
                v.position = -1
                return None
        b = self.samples[v.sample].data[v.position >> 14]
        return b - 256 if b > 127 else b

    def stage(self, x, side, k):
        y = f32(f32(f32(x + self.fx[side][k]) * self.fa) + f32(self.fy[side][k] * self.fd))
        self.fx[side][k] = x
        self.fy[side][k] = y
        return y

    def render(self, frames):
        if self.jump is not None:
            self.go(self.jump, 0)
            self.jump = None
        out = []
        lp = rp = 0
        for i in range(2 * frames):
            left = right = 0
            if not ((self.flags & 1) and self.song_ends):
                if self.tick_samples >= self.spt:
                    self.tick_samples -= self.spt
                    self.tick()
                self.tick_samples += 1
                for v in self.voices:
                    b = self.voice_byte(v)
                    if b is None:
                        continue
                    value = b * v.out_volume
                    left += value * v.panning
                    right += value * (255 - v.panning)
                    v.position += v.step
                left >>= 7
                right >>= 7
                if self.filter_on:
                    fl = self.stage(self.stage(f32(float(left)), 0, 0), 0, 1)
                    fr = self.stage(self.stage(f32(float(right)), 1, 0), 1, 1)
                    left = int(clamp(fl, -32768.0, 32767.0))
                    right = int(clamp(fr, -32768.0, 32767.0))
                left = clamp(left, -32768, 32767)
                right = clamp(right, -32768, 32767)
            lp += left
            rp += right
            if i & 1:
                out.append((self.master * lp) >> 9)
                out.append((self.master * rp) >> 9)
                lp = rp = 0
        return out


def render_file(path, rate, frames):
    with open(path, "rb") as f:
        data = f.read()
    values = Player(data, rate).render(frames)
    return struct.pack("<%dh" % len(values), *values)


def main(argv):
    if len(argv) >= 4 and argv[1] == "--batch":
        rate, frames = int(argv[2]), int(argv[3])
        for path in argv[4:]:
            with open(path + ".raw", "wb") as f:
                f.write(render_file(path, rate, frames))
        return 0
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[4], "wb") as f:
        f.write(render_file(argv[1], int(argv[2]), int(argv[3])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Reference mix for the mixer tests, written from the mixing rules alone.

Usage: mixer_reference.py DESCRIPTION.json OUT.raw
The description: {"rate": device rate, "frames": output frames, "voices": [
  {"file": raw PCM, "bits": 8|16, "channels": 1|2, "frequency": Hz,
   "volume": hundredths of dB, "pan": hundredths of dB, "looping": bool}]}
Writes frames of interleaved signed 16-bit little-endian stereo.
"""
import json
import struct
import sys


def gain(db):
    if db <= -10000:
        return 0
    if db >= 0:
        return 65536
    return int(10 ** (db / 2000.0) * 65536 + 0.5)


def samples(voice):
    data = open(voice["file"], "rb").read()
    if voice["bits"] == 16:
        values = list(struct.unpack("<%dh" % (len(data) // 2), data))
    else:
        values = [(b - 128) * 256 for b in data]
    ch = voice["channels"]
    return [values[i:i + ch] for i in range(0, len(values) - ch + 1, ch)]


def main():
    desc = json.load(open(sys.argv[1]))
    rate, frames = desc["rate"], desc["frames"]
    mix = [[0, 0] for _ in range(frames)]
    for v in desc["voices"]:
        pcm = samples(v)
        n = len(pcm)
        pan = v["pan"]
        gains = (gain(v["volume"] - max(pan, 0)), gain(v["volume"] + min(pan, 0)))
        step = (v["frequency"] << 32) // rate
        cursor = 0
        for o in range(frames):
            at = cursor >> 32
            if at >= n:
                if not v["looping"]:
                    break
                cursor -= n << 32
                at = cursor >> 32
            nxt = at + 1 if at + 1 < n else (0 if v["looping"] else at)
            frac = (cursor >> 17) & 0x7FFF
            for c in range(2):
                ch = c if v["channels"] == 2 else 0
                s0, s1 = pcm[at][ch], pcm[nxt][ch]
                s = s0 + (((s1 - s0) * frac) >> 15)
                mix[o][c] += (s * gains[c]) >> 16
            cursor += step
    out = bytearray()
    for l, r in mix:
        out += struct.pack("<hh", max(-32768, min(32767, l)), max(-32768, min(32767, r)))
    open(sys.argv[2], "wb").write(out)


main()

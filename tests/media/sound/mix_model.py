#!/usr/bin/env python3
"""A model of MixSample's sums: reads one case from a JSON file and
prints the values GetSampleData gives of the mixed sample, one line.

    {"length": n, "pitch": hz, "format": 0..3,
     "sources": [{"values": [...], "format": 0..3, "pitch": hz,
                  "options": {"pitch": .., "offset": .., "threshold": ..,
                              "length": .., "loop": .., "scale": ..}}]}

Formats are the script's constants: 0 MONO8, 1 MONO16, 2 STEREO8, 3 STEREO16.
"""
import json
import math
import sys

LIMIT = 2 ** 53


def clamp(v, low, high):
    return max(low, min(high, v))


def main():
    with open(sys.argv[1]) as f:
        case = json.load(f)
    target_stereo = case["format"] in (2, 3)
    target_wide = case["format"] in (1, 3)
    sources = []
    for s in case["sources"]:
        o = s.get("options", {})
        channels = 2 if s["format"] in (2, 3) else 1
        wide = s["format"] in (1, 3)
        factor = 256 if wide else 65536
        values = [v * factor for v in s["values"]]
        sources.append({
            "frames": [values[i:i + channels] for i in range(0, len(values), channels)],
            "pitch": float(o.get("pitch", s["pitch"])),
            "offset": int(o.get("offset", 0)),
            "threshold": int(o.get("threshold", 0)),
            "length": int(o["length"]) if "length" in o else -1,
            "loop": o.get("loop", 1),
            "scale": float(o.get("scale", 1)),
        })
    out = []
    for j in range(case["length"]):
        left = right = 0
        for m in sources:
            frames = len(m["frames"])
            if not frames or j < m["threshold"]:
                continue
            k = j - m["threshold"]
            if m["length"] >= 0 and k >= m["length"]:
                continue
            at = int(float(m["offset"]) + float(k) * (m["pitch"] / case["pitch"]))
            if at >= frames:
                if not m["loop"]:
                    continue
                at %= frames
            frame = m["frames"][at]
            if m["scale"] != 1:
                frame = [clamp(math.trunc(v * m["scale"]), -LIMIT, LIMIT) for v in frame]
            left += frame[0]
            right += frame[-1]
        left = clamp(left, -8388608, 8388607)
        right = clamp(right, -8388608, 8388607)
        if target_stereo:
            shift = 8 if target_wide else 16
            out += [left >> shift, right >> shift]
        else:
            out.append((left + right) >> (9 if target_wide else 17))
    print(" ".join(str(v) for v in out))


if __name__ == "__main__":
    main()

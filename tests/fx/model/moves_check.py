#!/usr/bin/python3
"""Checks runs the harness recorded against moves.py: one case a line of
CASES, "TYPE SPEED PARAMETER FOLDER", FOLDER holding old.png, new.png and
the frames 1.png .. k.png. Prints "ok N" or the first difference."""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import moves  # noqa: E402


def check(t, speed, parameter, folder):
    old = Image.open(os.path.join(folder, "old.png")).convert("RGB")
    new = Image.open(os.path.join(folder, "new.png")).convert("RGB")
    want = moves.frames(old, new, 0, 0, speed, parameter, t)
    got_count = len([f for f in os.listdir(folder) if f[0].isdigit()])
    if got_count != len(want):
        return "%s: %d frames, the model %d" % (folder, got_count, len(want))
    for k, frame in enumerate(want, 1):
        got = Image.open(os.path.join(folder, "%d.png" % k)).convert("RGB")
        if got.tobytes() != frame.tobytes():
            a, b = list(got.getdata()), list(frame.getdata())
            at = next(i for i in range(len(a)) if a[i] != b[i])
            return "%s: frame %d differs at (%d, %d): %s, the model %s" % (
                folder, k, at % got.width, at // got.width, a[at], b[at])
    return None


def main(cases):
    n = 0
    for line in open(cases):
        t, speed, parameter, folder = line.split()
        fault = check(int(t), int(speed), int(parameter), folder)
        if fault:
            print(fault)
            return 1
        n += 1
    print("ok %d" % n)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

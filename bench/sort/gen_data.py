#!/usr/bin/env python3
"""Writes the data of the sort benchmark into a folder: the same numbers and
words as a table file for the player (numbers.pmt, words.pmt: "PMT0", the
pairs, a zero byte) and as text lines for Lua (numbers.txt, words.txt).

    gen_data.py FOLDER COUNT"""
import os
import random
import struct
import sys


def table_file(path, items):
    with open(path, "wb") as f:
        f.write(b"PMT0")
        for i, v in enumerate(items):
            f.write(b"\x02" + struct.pack(">d", i))
            if isinstance(v, str):
                b = v.encode()
                f.write(b"\x03" + struct.pack(">I", len(b)) + b)
            else:
                f.write(b"\x02" + struct.pack(">d", v))
        f.write(b"\x00")


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    rnd = random.Random(20180210)
    numbers = [rnd.randrange(-10 ** 9, 10 ** 9) / 8 for _ in range(count)]
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = ["".join(rnd.choice(letters) for _ in range(rnd.randrange(3, 13))) for _ in range(count)]
    table_file(os.path.join(folder, "numbers.pmt"), numbers)
    table_file(os.path.join(folder, "words.pmt"), words)
    with open(os.path.join(folder, "numbers.txt"), "w") as f:
        f.write("\n".join(repr(n) for n in numbers) + "\n")
    with open(os.path.join(folder, "words.txt"), "w") as f:
        f.write("\n".join(words) + "\n")


if __name__ == "__main__":
    main()

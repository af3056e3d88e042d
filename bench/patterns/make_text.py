"""Writes the bench text: about SIZE bytes of words, numbers, key=value pairs,
quoted strings and a rare needle, the same on every run."""
import sys

size = int(sys.argv[2]) if len(sys.argv) > 2 else 3_000_000
state = 12345
def rnd(n):
    global state
    state = (state * 1103515245 + 12345) % 2147483648
    return (state >> 8) % n

letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
out = []
length = 0
while length < size:
    kind = rnd(10)
    if kind < 5:
        piece = "".join(letters[rnd(len(letters))] for _ in range(1 + rnd(9)))
    elif kind < 7:
        piece = str(rnd(100000))
    elif kind < 8:
        piece = "key%d=value%d" % (rnd(100), rnd(1000))
    elif kind < 9:
        piece = '"%s"' % " ".join("w%d" % rnd(50) for _ in range(rnd(4)))
    else:
        piece = "needle" if rnd(50) == 0 else "(%d)," % rnd(10)
    piece += "\n" if rnd(12) == 0 else " " * (1 + rnd(2))
    out.append(piece)
    length += len(piece)
with open(sys.argv[1], "w") as f:
    f.write("".join(out))

#!/usr/bin/env bash
# module_render of a generated four-voice module of five minutes at 48000 Hz
# (tests/media/sound/make_modules.py --long) against the CPU time xmp and
# openmpt123 take to render the same song into a file, one run each.
#   bench/module.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pmmodulebench
out="$build/bench-out/module"
mkdir -p "$out"
cd "$out"
/usr/bin/python3 "$root/tests/media/sound/make_modules.py" --long song.mod 5
/usr/bin/python3 - "$build" <<'PY'
import os, subprocess, sys
build = sys.argv[1]

def cpu(command):
    p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    if status:
        sys.exit("%s ended with %d" % (command[0], status))
    return usage.ru_utime + usage.ru_stime, out

_, text = cpu([build + "/bench/pmmodulebench", "song.mod", "300"])
ours = float(text.split()[0])
xmp, _ = cpu(["xmp", "--norc", "--nocmd", "-q", "-d", "file", "-f", "48000", "-i", "nearest", "-t", "300",
              "-o", "xmp.raw", "song.mod"])
mpt, _ = cpu(["openmpt123", "-q", "--render", "--force", "--samplerate", "48000", "--no-float", "song.mod"])
seconds = os.path.getsize("xmp.raw") / 4 / 48000
print("5 minutes of a four-voice module at 48000 Hz: module_render %.3f s CPU, xmp %.3f s (%.1f s of sound), "
      "openmpt123 %.3f s; ratios ours / xmp %.2f, ours / openmpt123 %.2f" % (ours, xmp, seconds, mpt, ours / xmp, ours / mpt))
PY

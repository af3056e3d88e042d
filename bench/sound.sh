#!/usr/bin/env bash
# 32 looping samples at 8 pitches for 60 s of output on SDL's disk driver
# (no delay: it mixes as fast as the CPU allows) through the player, against
# a plain SDL program that resamples each by SDL_AudioStream and mixes by
# SDL_MixAudioFormat: the CPU time of each and their ratio.
#   bench/sound.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pantomime pmtlc pmsoundref
out="$build/bench-out/sound"
mkdir -p "$out"
cd "$out"
sox -n -r 22050 -c 1 -b 16 noise.wav synth 1 whitenoise vol 0.5
"$build/tools/pmtlc" -o play.pma "$here/sound/play.tl"
/usr/bin/python3 - "$build" <<'PY'
import os, signal, subprocess, sys, time
build = sys.argv[1]
target = 48000 * 4 * 60  # bytes of 60 s of 16-bit stereo
env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIODELAY="0", SDL_VIDEODRIVER="dummy")

def cpu(command, out, stop_when_written):
    if os.path.exists(out):
        os.remove(out)
    p = subprocess.Popen(command, env=dict(env, SDL_DISKAUDIOFILE=out), stdout=subprocess.DEVNULL)
    while stop_when_written and p.poll() is None:
        if os.path.exists(out) and os.path.getsize(out) >= target:
            p.send_signal(signal.SIGINT)
            break
        time.sleep(0.005)
    _, status, usage = os.wait4(p.pid, 0)
    if status:
        sys.exit("%s ended with %d" % (command[0], status))
    return usage.ru_utime + usage.ru_stime, os.path.getsize(out) / 4 / 48000

ours, ours_s = cpu([build + "/pantomime", "-QUIET", "-NUMCHANNELS", "32", "play.pma"], "ours.raw", True)
ref, ref_s = cpu([build + "/bench/pmsoundref", "noise.wav"], "ref.raw", False)
print("32 samples at 8 pitches: player %.2f s CPU for %.1f s of sound, SDL_AudioStream + SDL_MixAudioFormat "
      "%.2f s for %.1f s; ratio (player / SDL, per second of sound) %.2f"
      % (ours, ours_s, ref, ref_s, (ours / ours_s) / (ref / ref_s)))
PY

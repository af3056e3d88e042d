#!/usr/bin/env bash
# Sound benchmarks, one run each: the mixer against SDL_MixAudioFormat, and
# decoding 60 s of MP3 and of FLAC against the ffmpeg program's CPU time.
#   bench/audio.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pmaudiobench
out="$build/bench-out"
mkdir -p "$out"
tone="-f lavfi -i sine=frequency=440:duration=60:sample_rate=44100 -f lavfi -i anoisesrc=d=60:a=0.1:r=44100"
[ -f "$out/a60.mp3" ] || ffmpeg -v quiet $tone -filter_complex amix=inputs=2 -ac 2 -c:a libmp3lame -q:a 2 "$out/a60.mp3"
[ -f "$out/a60.flac" ] || ffmpeg -v quiet $tone -filter_complex amix=inputs=2 -ac 2 -c:a flac "$out/a60.flac"
"$build/bench/pmaudiobench" mix
"$build/bench/pmaudiobench" decode "$out/a60.mp3" "$out/a60.flac"

#!/usr/bin/env bash
# The native video driver's decoding of 20 s of 1280x720 H.264 into BGRA
# pictures against the ffmpeg program's CPU time, one decoder thread each:
#   bench/video.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target pmvideobench >/dev/null
out="$build/bench-out"
mkdir -p "$out"
[ -f "$out/v720.mp4" ] || ffmpeg -v quiet -f lavfi -i testsrc2=s=1280x720:r=25:d=20 -c:v libx264 -pix_fmt yuv420p \
  "$out/v720.mp4"
"$build/bench/pmvideobench" "$out/v720.mp4"

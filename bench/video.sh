#!/usr/bin/env bash
# Two measures of the native video driver on 20 s of 1280x720 H.264:
#  1. its decoding into BGRA pictures against the ffmpeg program's CPU
#     time, one decoder thread each;
#  2. the player playing the file to OnVideoEnd at 640x360 with smooth
#     scaling (SDL's dummy sound driver, no window system), its CPU time
#     against `ffmpeg -threads 1 -s 640x360 -pix_fmt bgra -f null`;
#  3. DumpVideo without a base name of a 250-frame 320x256 8-plane CDXL
#     (the video engine's built-in decoder, dummy drivers) against
#     `ffmpeg -i F -pix_fmt bgra -f null -`.
#   bench/video.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pmvideobench pantomime pmtlc
out="$build/bench-out"
mkdir -p "$out"
[ -f "$out/v720.mp4" ] || ffmpeg -v quiet -f lavfi -i testsrc2=s=1280x720:r=25:d=20 -c:v libx264 -pix_fmt yuv420p \
  "$out/v720.mp4"
"$build/bench/pmvideobench" "$out/v720.mp4"

# The CPU seconds (user + system) of a command.
cpu() { /usr/bin/time -f '%U %S' -o "$out/time.txt" "$@" >/dev/null 2>&1; awk '{ print $1 + $2 }' "$out/time.txt"; }
cat > "$out/play.tl" <<'TL'
ends = 0
InstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})
OpenVideo(1, 'v720.mp4')
SetVideoSize(1, 640, 360, true)
PlayVideo(1)
while ends == 0 do WaitEvent() end
TL
(cd "$out" && "$build/tools/pmtlc" play.tl)
ours=$(cd "$out" && SDL_AUDIODRIVER=dummy cpu "$build/pantomime" -QUIET play.pma)
ref=$(cpu ffmpeg -v quiet -threads 1 -i "$out/v720.mp4" -s 640x360 -pix_fmt bgra -f null -)
awk -v o="$ours" -v r="$ref" 'BEGIN { printf "playing at 640x360: player %.2f s CPU, ffmpeg %.2f s CPU, speed ratio %.2f\n", o, r, r / o }'

# The engine's CDXL decoding, every picture through DumpVideo.
[ -f "$out/v.cdxl" ] || python3 "$root/tests/media/make_cdxl.py" "$out/v.cdxl" --frames 250 --width 320 --height 256 \
  --planes 8
cat > "$out/dump.tl" <<'TL'
OpenVideo(1, 'v.cdxl')
DumpVideo(1)
TL
(cd "$out" && "$build/tools/pmtlc" dump.tl)
ours=$(cd "$out" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy cpu "$build/pantomime" -QUIET dump.pma)
ref=$(cpu ffmpeg -v quiet -i "$out/v.cdxl" -pix_fmt bgra -f null -)
awk -v o="$ours" -v r="$ref" 'BEGIN { printf "dumping a CDXL: player %.2f s CPU, ffmpeg %.2f s CPU, speed ratio %.2f\n", o, r, r / o }'

#!/usr/bin/env bash
# Builds and runs the pixel-kernel benchmark in build-bench/ (RelWithDebInfo,
# tests off). Needs pixman: bash scripts/deps.sh --bench.
#   bench/pixel/run.sh [RUNS]      RUNS (median of) defaults to 15
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target pixel_bench >/dev/null
"$build/bench/pixel_bench" "${1:-15}"

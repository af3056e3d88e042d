#!/usr/bin/env bash
# Builds and runs a pixel benchmark in build-bench/ (RelWithDebInfo, tests
# off): pixel_bench (needs pixman), filter_bench or scale_bench (need OpenCV); both are
# bench-only packages: bash scripts/deps.sh --bench.
#   bench/pixel/run.sh [RUNS] [TARGET]   RUNS (median of) defaults to 15, TARGET to pixel_bench
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
target=${2:-pixel_bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "$target" >/dev/null
"$build/bench/$target" "${1:-15}"

#!/usr/bin/env bash
# Builds and runs the blur benchmark in build-bench/ (RelWithDebInfo, tests
# off). Needs OpenCV: bash scripts/deps.sh --bench.
#   bench/pixel/filter_run.sh [RUNS]      RUNS (median of) defaults to 9
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target filter_bench >/dev/null
"$build/bench/filter_bench" "${1:-9}"

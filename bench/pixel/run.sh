#!/usr/bin/env bash
# Builds and runs a pixel benchmark in build-bench/ (RelWithDebInfo, tests
# off): pixel_bench against pixman, or with BENCH=scale_bench the scaling
# against OpenCV. Needs them: bash scripts/deps.sh --bench.
#   [BENCH=scale_bench] bench/pixel/run.sh [RUNS]      RUNS (median of) defaults to 15
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
bench=${BENCH:-pixel_bench}
cmake --build "$build" --target "$bench" >/dev/null
"$build/bench/$bench" "${1:-15}"

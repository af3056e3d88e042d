#!/usr/bin/env bash
# Builds and runs the central-blit benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/blit/run.sh [RUNS]      RUNS (median of) defaults to 15
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target safe_blit_bench >/dev/null
"$build/bench/safe_blit_bench" "${1:-15}"

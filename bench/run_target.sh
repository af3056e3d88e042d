#!/usr/bin/env bash
# Builds one benchmark program in build-bench/ (RelWithDebInfo, tests off)
# and runs it: bench/run_target.sh TARGET [RUNS]   RUNS (median of) defaults to 15.
set -euo pipefail
target=${1:?usage: bench/run_target.sh TARGET [RUNS]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "$target" >/dev/null
"$build/bench/$target" "${2:-15}"

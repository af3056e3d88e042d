#!/usr/bin/env bash
# Builds one benchmark program in build-bench/ (RelWithDebInfo, tests off)
# and runs it: bench/run_target.sh TARGET [RUNS]   RUNS (median of) defaults to 15.
set -euo pipefail
target=${1:?usage: bench/run_target.sh TARGET [RUNS]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build "$target"
"$build/bench/$target" "${2:-15}"

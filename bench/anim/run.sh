#!/usr/bin/env bash
# Builds the IFF ANIM benchmark in build-bench/ (RelWithDebInfo, tests off),
# writes its 500-frame anim and runs it.
#   bench/anim/run.sh [RUNS]      RUNS (median of) defaults to 7
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build anim_bench
out="$build/bench-out/anim"
mkdir -p "$out"
[ -f "$out/bench.anim" ] || /usr/bin/python3 "$root/tests/media/make_iff_anim.py" --bench "$out/bench.anim"
"$build/bench/anim_bench" "$out/bench.anim" "${1:-7}"

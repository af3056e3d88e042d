#!/usr/bin/env bash
# 10^6 StrLen calls without a CommandHook, with one hooking another
# function, and with one hooking StrLen that passes the call on: medians of
# RUNS runs each, and the ratios against the run without a hook (target:
# "other" at least 0.95 as fast, printed as none / other).
#
#   bench/command_hooks.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${1:-5}
build=${BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target pantomime pmtlc >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The hooking plug-in, built as a plug-in author builds one.
cc -std=c11 -O2 -shared -fPIC -fexceptions -fvisibility=hidden -I "$root/include" \
  -o "$work/testhook.pmp" "$root/tests/plugins/testhook.c"
cd "$work"
for mode in none other passon; do
  { echo "local mode = '$mode'"; cat "$here/command_hooks/command_hooks_bench.tl"; } > "$mode.tl"
  "$build/tools/pmtlc" -o "$mode.pma" "$mode.tl"
  for i in $(seq "$runs"); do
    "$build/pantomime" -QUIET -DEBUGDEVICE "::file$work/$mode$i.txt" "$mode.pma"
  done
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
none=$(cat none*.txt | awk '$1 == "none" {print $2}' | median)
printf '%-8s %8s %14s\n' mode ms "none / mode"
for mode in none other passon; do
  ms=$(cat "$mode"*.txt | awk -v m="$mode" '$1 == m {print $2}' | median)
  awk -v m="$mode" -v a="$ms" -v b="$none" 'BEGIN {printf "%-8s %8s %14.3f\n", m, a, (a > 0 ? b / a : 0)}'
done

#!/usr/bin/env bash
# Sort of 10^6 numbers, 10^6 strings and 10^6 numbers with a comparison
# function: the player's Sort against lua5.1's table.sort on the same data in
# one run, as ratios ours / lua5.1 (medians of RUNS runs of each).
#
#   bench/sort.sh [COUNT] [RUNS]      (needs lua5.1: bash scripts/deps.sh --bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
count=${1:-1000000}
runs=${2:-3}
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pantomime pmtlc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/sort/gen_data.py" "$work" "$count"
"$build/tools/pmtlc" -o "$work/sort_bench.pma" "$here/sort/sort_bench.tl"
cp "$here/sort/sort_bench.lua" "$work/"
cd "$work"
for i in $(seq "$runs"); do
  "$build/pantomime" -QUIET -DEBUGDEVICE "::file$work/ours$i.txt" sort_bench.pma
  lua5.1 sort_bench.lua > "lua$i.txt"
done
# The sorted data must agree before the times mean anything.
ours_check=$(grep check ours1.txt | tr -s ' \t' ' ')
lua_check=$(grep check lua1.txt | tr -s ' \t' ' ')
echo "ours:   $ours_check"
echo "lua5.1: $lua_check"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-9s %9s %9s %7s\n' sort "ours ms" "lua ms" ratio
for kind in numbers strings function; do
  ours=$(cat ours*.txt | awk -v k="$kind" '$1 == k {print $2}' | median)
  lua=$(cat lua*.txt | awk -v k="$kind" '$1 == k {print $2}' | median)
  awk -v k="$kind" -v a="$ours" -v b="$lua" 'BEGIN {printf "%-9s %9s %9s %7.2f\n", k, a, b, a / b}'
done

#!/usr/bin/env bash
# The pattern commands against lua5.1 on the same text (about 3 MB) and the
# same patterns: PatternFindStr against string.gmatch, PatternFindStrDirect
# (called again from behind each match) against string.find, and
# PatternReplaceStr against string.gsub. Each case runs in its own process;
# a run that only loads the text is subtracted from both figures:
#   - ms: wall time, the median of RUNS runs;
#   - Minstr: instructions under valgrind --tool=callgrind (one run).
# Ratios are ours / lua5.1 (below 1.00 ours is faster).
#
#   bench/patterns.sh [RUNS]        RUNS defaults to 5
#   CALLGRIND=0 bench/patterns.sh   wall time only
#
# Needs: lua5.1, valgrind (bash scripts/deps.sh --bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${1:-5}
build=${BUILD:-$root/build-bench}
out=${OUT:-$build/bench-out}
callgrind=${CALLGRIND:-1}

# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pmtlc pmpatbench
mkdir -p "$out"
command -v lua5.1 >/dev/null || { echo "missing reference interpreter: lua5.1" >&2; exit 1; }
if [ "$callgrind" = 1 ] && ! command -v valgrind >/dev/null; then
  echo "valgrind not found: instruction counts skipped" >&2
  callgrind=0
fi

text="$out/pattern_text.txt"
/usr/bin/python3 "$here/patterns/make_text.py" "$text"
chunk="$out/patterns.pmc"
"$build/tools/pmtlc" --chunk -o "$chunk" "$here/patterns/patterns.tl"
ours=("$build/bench/pmpatbench" "$chunk" "$text")
lua=(lua5.1 "$here/patterns/patterns.lua" "$text")

# shellcheck source=bench/measure.sh
source "$here/measure.sh"
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a - b }'; }

patterns=("%a+" "%d+" "(%w+)=(%w+)" "%s+" "[aeiou]" "%f[%w]%w+" "needle" '"[^"]*"')
base_ours=$(wall_ms "${ours[@]}" none 0)
base_lua=$(wall_ms "${lua[@]}" none 0)
if [ "$callgrind" = 1 ]; then
  ibase_ours=$(instr_m "${ours[@]}" none 0)
  ibase_lua=$(instr_m "${lua[@]}" none 0)
fi
echo "text: $(wc -c <"$text") bytes; loading it: ours $base_ours ms, lua5.1 $base_lua ms (subtracted below)"
printf '%-6s %-14s %9s %9s %6s %11s %11s %6s\n' op pattern "ours ms" "lua ms" ratio "ours Minstr" "lua Minstr" ratio
for op in gmatch find gsub; do
  for i in "${!patterns[@]}"; do
    if [ "$("${ours[@]}" "$op" "$i")" != "$("${lua[@]}" "$op" "$i")" ]; then
      echo "warning: $op ${patterns[$i]} counts differently on our machine and on lua5.1" >&2
    fi
    t_ours=$(minus "$(wall_ms "${ours[@]}" "$op" "$i")" "$base_ours")
    t_lua=$(minus "$(wall_ms "${lua[@]}" "$op" "$i")" "$base_lua")
    line=$(printf '%-6s %-14s %9s %9s %6s' "$op" "${patterns[$i]}" "$t_ours" "$t_lua" "$(ratio "$t_ours" "$t_lua")")
    if [ "$callgrind" = 1 ]; then
      i_ours=$(minus "$(instr_m "${ours[@]}" "$op" "$i")" "$ibase_ours")
      i_lua=$(minus "$(instr_m "${lua[@]}" "$op" "$i")" "$ibase_lua")
      line+=$(printf ' %11s %11s %6s' "$i_ours" "$i_lua" "$(ratio "$i_ours" "$i_lua")")
    fi
    echo "$line"
  done
done
echo "ratios: ours / lua5.1; below 1.00 ours is faster"

#!/usr/bin/env bash
# Runs the bench programs on our script machine and on the reference
# interpreters (Debian's lua5.1, lua5.4, luajit -joff and luajit), and prints
# per program our figures and each reference's ratio (ours / reference, so
# below 1.00 means we are faster):
#   - wall time: the median of RUNS runs, in milliseconds;
#   - instructions: one run under valgrind --tool=callgrind, in millions, less
#     what the same interpreter spends on an empty program (start-up).
# Our machine runs twice: bare, and with a line hook installed as the player
# installs its own (column "hook").
#
#   bench/run.sh [RUNS]          RUNS defaults to 5
#   CALLGRIND=0 bench/run.sh     wall time only
#   PROGRAMS="fib nbody" bench/run.sh
#
# Needs: lua5.1 lua5.4 luajit valgrind (apt-get install lua5.1 lua5.4 luajit valgrind).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${1:-5}
build=${BUILD:-$root/build-bench}
out=${OUT:-$build/bench-out}
callgrind=${CALLGRIND:-1}
programs=${PROGRAMS:-"fib binary_trees nbody spectral_norm string_build table_heavy"}

# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pmtlc pmbench
mkdir -p "$out"
: > "$out/empty.tl"
"$build/tools/pmtlc" --chunk -o "$out/empty.pmc" "$out/empty.tl"

refs=("lua5.1" "lua5.4" "luajit -joff" "luajit")
for r in lua5.1 lua5.4 luajit; do
  command -v "$r" >/dev/null || { echo "missing reference interpreter: $r" >&2; exit 1; }
done
if [ "$callgrind" = 1 ] && ! command -v valgrind >/dev/null; then
  echo "valgrind not found: instruction counts skipped" >&2
  callgrind=0
fi

# shellcheck source=bench/measure.sh
source "$here/measure.sh"

printf '%-14s %-6s %10s %10s %8s %8s %12s %8s\n' program figure ours hook lua5.1 lua5.4 "luajit-joff" luajit
for p in $programs; do
  src="$here/programs/$p.tl"
  chunk="$out/$p.pmc"
  "$build/tools/pmtlc" --chunk -o "$chunk" "$src"
  ours=("$build/bench/pmbench" "$chunk")
  hooked=("$build/bench/pmbench" --hook "$chunk")

  # Same text, same answer: our output must match lua5.1's (both print numbers with %.14g).
  if ! diff <("${ours[@]}") <(lua5.1 "$src") >/dev/null; then
    echo "warning: $p prints differently on our machine and on lua5.1" >&2
  fi

  t_ours=$(wall_ms "${ours[@]}")
  t_hook=$(wall_ms "${hooked[@]}")
  line="$(printf '%-14s %-6s %10s %10s' "$p" "ms" "$t_ours" "$t_hook")"
  for r in "${refs[@]}"; do
    # shellcheck disable=SC2086
    t=$(wall_ms $r "$src")
    line+=" $(printf '%8s' "$(ratio "$t_ours" "$t")")"
  done
  printf '%s\n' "$line" | awk '{printf "%-14s %-6s %10s %10s %8s %8s %12s %8s\n", $1, $2, $3, $4, $5, $6, $7, $8}'

  if [ "$callgrind" = 1 ]; then
    i_ours=$(instr_net_m "$out/empty.pmc" "${ours[@]}")
    i_hook=$(instr_net_m "$out/empty.pmc" "${hooked[@]}")
    line="$(printf '%-14s %-6s %10s %10s' "" "Minstr" "$i_ours" "$i_hook")"
    for r in "${refs[@]}"; do
      # shellcheck disable=SC2086
      i=$(instr_net_m "$out/empty.tl" $r "$src")
      line+=" $(printf '%8s' "$(ratio "$i_ours" "$i")")"
    done
    printf '%s\n' "$line" | awk '{printf "%-14s %-6s %10s %10s %8s %8s %12s %8s\n", "", $1, $2, $3, $4, $5, $6, $7}'
  fi
done
echo "ratios: ours (bare) / reference; below 1.00 our machine is faster"

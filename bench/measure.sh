# The measures the bench scripts share (sourced; RUNS runs per wall time).

now_ns() { date +%s%N; }

# Median wall time of a command in milliseconds.
wall_ms() {
  local times=() i s e
  for ((i = 0; i < runs; i++)); do
    s=$(now_ns)
    "$@" >/dev/null
    e=$(now_ns)
    times+=($(( (e - s) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.1f", m / 1000}'
}

# Instructions executed, in millions, from callgrind's summary line.
instr_m() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ {printf "%.1f", $NF / 1e6}'
}

# The same less what the command costs on an empty program (start-up: the
# dynamic loader, the libraries' constructors), so that machines linked
# against more libraries compare by what their programs cost.
#   instr_net_m "EMPTY-ARGS" CMD... : EMPTY-ARGS replace CMD's last argument.
instr_net_m() {
  local empty=$1
  shift
  local all base
  all=$(instr_m "$@")
  # shellcheck disable=SC2086
  base=$(instr_m "${@:1:$#-1}" $empty)
  awk -v a="$all" -v b="$base" 'BEGIN { printf "%.1f", a - b }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

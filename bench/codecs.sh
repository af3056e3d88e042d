#!/usr/bin/env bash
# Base64 both ways and MD5 of one large buffer: our coders against OpenSSL
# (in-process, pmcodecbench) and against coreutils md5sum and base64 on the
# same bytes (whole programs, file in the page cache), as ratios ours /
# reference. Needs libssl-dev (bash scripts/deps.sh --bench).
#
#   bench/codecs.sh [MEGABYTES] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
mb=${1:-64}
runs=${2:-5}
build=${BUILD:-$root/build-bench}
# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pmcodecbench
"$build/bench/pmcodecbench" "$mb" "$runs"

# coreutils: the same work as whole programs; ours in the same shape is the
# in-process time plus reading the file, so these ratios are rough.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((mb << 20)) /dev/urandom > "$work/data"
base64 -w0 "$work/data" > "$work/text"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timed() {
  for _ in $(seq "$runs"); do
    local s e
    s=$(date +%s%N); "$@" > /dev/null; e=$(date +%s%N)
    echo $(((e - s) / 1000000))
  done | median
}
echo "coreutils (whole program, ms): md5sum $(timed md5sum "$work/data")" \
  "base64 $(timed base64 -w0 "$work/data") base64 -d $(timed base64 -d "$work/text")"

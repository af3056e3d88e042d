#!/usr/bin/env bash
# DownloadFile against curl: the same large file from the same loopback
# server (Python's http.server through tests/e2e/net/peer.py), each run
# written to a file; prints the median wall time of RUNS runs of each and
# the ratio ours / curl (below 1.00 we are faster). The player's time
# includes its start-up and shutdown.
#
#   bench/download.sh [RUNS] [MEGABYTES]     defaults: 5 runs of 256 MB
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${1:-5}
megabytes=${2:-256}
build=${BUILD:-$root/build-bench}
command -v curl >/dev/null || { echo "curl not found" >&2; exit 1; }

# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench_build pantomime pmtlc

work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/peer"
head -c $((megabytes * 1048576)) /dev/urandom > "$work/root/big.bin"
printf '{"root": "%s", "requests": %d, "limit": 600}' "$work/root" $((2 * runs)) > "$work/scenario.json"
/usr/bin/python3 "$root/tests/e2e/net/peer.py" httpserver "$work/peer" "$work/scenario.json" &
server=$!
for _ in $(seq 200); do [ -f "$work/peer/port" ] && break; sleep 0.02; done
url="http://127.0.0.1:$(cat "$work/peer/port")/big.bin"

cat > "$work/get.tl" <<EOF
SetNetworkTimeout(30000)
local d, n = DownloadFile("$url", {file = "$work/ours.bin"})
EOF
"$build/tools/pmtlc" -o "$work/get.pma" "$work/get.tl"

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
: > "$work/ours.ms"
: > "$work/curl.ms"
for _ in $(seq "$runs"); do
  t=$(now_ms); curl -s -o "$work/curl.bin" "$url"; echo $(( $(now_ms) - t )) >> "$work/curl.ms"
  t=$(now_ms); "$build/pantomime" -QUIET "$work/get.pma"; echo $(( $(now_ms) - t )) >> "$work/ours.ms"
  cmp -s "$work/root/big.bin" "$work/ours.bin" || { echo "download differs" >&2; exit 1; }
  cmp -s "$work/root/big.bin" "$work/curl.bin" || { echo "curl's download differs" >&2; exit 1; }
done
ours=$(median < "$work/ours.ms")
theirs=$(median < "$work/curl.ms")
printf '%d MB, %d runs: DownloadFile %d ms, curl %d ms, ratio %.2f\n' "$megabytes" "$runs" "$ours" "$theirs" \
  "$(echo "$ours / $theirs" | bc -l)"

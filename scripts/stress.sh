#!/usr/bin/env bash
# stress.sh [N]: runs the window, display, requester and snapshot tests N
# times (default 20) in the plain and the sanitizer build, each test until it
# fails, with every core kept busy beside them. Run it before a submission
# that touches windows or their tests; CI does not.
#   STRESS_LOAD  busy loops beside the tests (default: one per core)
#   STRESS_JOBS  tests run at once (default: one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-20}
cores=$(nproc)
load=${STRESS_LOAD:-$cores}
jobs=${STRESS_JOBS:-$cores}
tests='^(Window|LatePass|Display|Snapshots|Headless|Requester|ScriptedRequester|GuiRequest|MainLoop)[A-Za-z]*[./]'

bash scripts/deps.sh
bash scripts/build.sh build
bash scripts/build.sh build-asan -DPM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

busy=()
stop_load()
{
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
for _ in $(seq 1 "$load"); do
  bash -c 'while :; do :; done' &
  busy+=("$!")
done

start=$SECONDS
status=0
echo "stress: $repeat runs of every test, $load busy loops, $jobs tests at once"
(cd build && ctest -R "$tests" --repeat "until-fail:$repeat" --parallel "$jobs" --output-on-failure) || status=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
(cd build-asan && ctest -R "$tests" --repeat "until-fail:$repeat" --parallel "$jobs" --output-on-failure) || status=1
stop_load
echo "stress: $((SECONDS - start)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status

#!/bin/sh
# Builds and runs one fuzz target for a while: fuzz/run.sh NAME SECONDS
# (NAME as in fuzz/CMakeLists.txt, e.g. vm_load). The build goes to
# $PM_FUZZ_BUILD (default build-fuzz) with clang and the sanitizers; the
# corpus grows in $PM_FUZZ_BUILD/corpus/NAME, seeded from fuzz/seeds/NAME
# (*.pmasm listings are assembled with the test assembler first).
set -eu
name=${1:?usage: fuzz/run.sh NAME SECONDS}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PM_FUZZ_BUILD:-$root/build-fuzz}
case $build in /*) ;; *) build=$root/$build ;; esac

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPM_FUZZ=ON -DPM_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target "fuzz_$name" pmasm

corpus=$build/corpus/$name
mkdir -p "$corpus"
if [ -d "$root/fuzz/seeds/$name" ]; then
  for seed in "$root/fuzz/seeds/$name"/*; do
    [ -f "$seed" ] || continue
    base=$(basename "$seed")
    case $seed in
      *.pmasm) "$build/tools/pmasm" -o "$corpus/seed-${base%.pmasm}" "$seed" ;;
      *) cp "$seed" "$corpus/seed-$base" ;;
    esac
  done
fi

# Allocations the machine cannot get fail (ERR_MEM) instead of ending the run.
ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:detect_leaks=1}
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS UBSAN_OPTIONS
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=4096 -malloc_limit_mb=4096 \
  -timeout=20 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"

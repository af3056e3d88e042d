# Sourced by the bench scripts once they have set root and build: the bench
# build (RelWithDebInfo, tests off) is configured the first time, then
#   bench_build TARGET...
# builds what the script runs.
bench_build() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}

#!/usr/bin/env bash
# Builds and runs the benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/vector/run.sh [RUNS]   RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" vector_bench "${1:-15}"

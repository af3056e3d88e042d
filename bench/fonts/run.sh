#!/usr/bin/env bash
# Builds and runs the TrueType and native font benchmarks in build-bench/
# (RelWithDebInfo, tests off).
#   bench/fonts/run.sh [RUNS]      RUNS (median of) defaults to 15
set -e
bash "$(dirname "$0")/../run_target.sh" truetype_bench "$@"
bash "$(dirname "$0")/../run_target.sh" native_bench "$@"

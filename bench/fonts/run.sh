#!/usr/bin/env bash
# Builds and runs the TrueType benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/fonts/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" truetype_bench "$@"

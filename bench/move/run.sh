#!/usr/bin/env bash
# Builds and runs the move benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/move/run.sh [RUNS]     RUNS (median of) defaults to 15; the issue's figure is one run
exec bash "$(dirname "$0")/../run_target.sh" move_bench "$@"

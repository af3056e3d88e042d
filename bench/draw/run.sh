#!/usr/bin/env bash
# Builds and runs the draw benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/draw/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" draw_bench "$@"

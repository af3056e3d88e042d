#!/usr/bin/env bash
# Builds and runs a draw benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/draw/run.sh [RUNS] [TARGET]   RUNS (median of) defaults to 15, TARGET to draw_bench (or shape_bench)
exec bash "$(dirname "$0")/../run_target.sh" "${2:-draw_bench}" "${1:-15}"

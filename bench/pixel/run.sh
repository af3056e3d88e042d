#!/usr/bin/env bash
# Builds and runs a pixel benchmark in build-bench/ (RelWithDebInfo, tests
# off): pixel_bench (needs pixman, a bench-only package: bash scripts/deps.sh --bench),
# filter_bench or scale_bench (against OpenCV).
#   bench/pixel/run.sh [RUNS] [TARGET]   RUNS (median of) defaults to 15, TARGET to pixel_bench
exec bash "$(dirname "$0")/../run_target.sh" "${2:-pixel_bench}" "${1:-15}"

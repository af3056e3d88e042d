#!/usr/bin/env bash
# Builds and runs the brush benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/brush/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" brush_bench "$@"

#!/usr/bin/env bash
# Builds and runs the compositor benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/layers/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" layers_bench "$@"

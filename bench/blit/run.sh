#!/usr/bin/env bash
# Builds and runs the central-blit benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/blit/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" safe_blit_bench "$@"

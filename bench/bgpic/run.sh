#!/usr/bin/env bash
# Builds and runs the picture-part benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/bgpic/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" bgpic_bench "$@"

#!/usr/bin/env bash
# Builds and runs the sprite benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/sprites/run.sh [RUNS]     RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" sprites_bench "$@"

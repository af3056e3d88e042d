#!/usr/bin/env bash
# Builds and runs the text benchmark in build-bench/ (RelWithDebInfo, tests off).
#   bench/text/run.sh [RUNS]      RUNS (median of) defaults to 15
exec bash "$(dirname "$0")/../run_target.sh" text_bench "$@"

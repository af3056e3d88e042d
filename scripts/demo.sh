#!/usr/bin/env bash
# Builds the player and runs the bundled demo applet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
./build/pantomime "$@"

#!/usr/bin/env bash
# Builds the player and the demo (demo/demo.tl through the test-language
# compiler, its media drawn by demo/make_media.py) and runs it. Arguments go
# to the applet, e.g. "-snapshot FOLDER" to save a picture of each screen
# into FOLDER (a relative one is taken from where this script was started).
# The tests are scripts/test.sh's to build.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target pantomime demo
cd "$caller"
"$root/build/pantomime" "$root/build/demo/demo.pma" "$@"

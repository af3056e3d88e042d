#!/usr/bin/env bash
# Builds the player and the test tools that make the demo applet from its
# readable listing (demo/hello.pmasm), makes it and runs it. The tests are
# scripts/test.sh's to build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target pantomime pmasm pmapplet
mkdir -p build/demo
./build/tools/pmasm -o build/demo/hello.pmb demo/hello.pmasm
./build/tools/pmapplet --version 7.1 --encoding utf8 --title "Hello" \
  --source-map 1,3,1,hello.pmasm build/demo/hello.pmb -o build/demo/hello.pma
./build/pantomime build/demo/hello.pma "$@"

#!/usr/bin/env bash
# Builds Vermalto and starts it with the shipped data folder. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERMALTO_TESTS=OFF -DVERMALTO_BENCH=OFF
cmake --build build
exec build/bin/vermalto "$@"

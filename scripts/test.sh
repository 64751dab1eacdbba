#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DQUELVARIN_GUI=ON -DQUELVARIN_TESTS=ON >/dev/null
cmake --build build
(cd build && ctest --output-on-failure -j"$(nproc)")

#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh gui
cmake -S . -B build -G Ninja -DQUELVARIN_GUI=ON -DQUELVARIN_TESTS=OFF >/dev/null
cmake --build build --target quelvarin quelvarin-cli
exec build/bin/quelvarin "$@"

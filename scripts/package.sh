#!/usr/bin/env bash
# Installs what is missing, builds the calculator and its Debian package:
# build/quelvarin_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh gui package
cmake -S . -B build -G Ninja -DQUELVARIN_GUI=ON -DQUELVARIN_TESTS=OFF >/dev/null
cmake --build build
(cd build && cpack -G DEB -B "$PWD")
ls build/quelvarin_*.deb

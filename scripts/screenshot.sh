#!/usr/bin/env bash
# Renders the main window, the reference-table window, the Calibrated Sensors
# window and the Loop Check window offscreen into docs/ for the README.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh gui
cmake -S . -B build -G Ninja -DQUELVARIN_GUI=ON >/dev/null
cmake --build build --target quelvarin
mkdir -p docs
QT_QPA_PLATFORM=offscreen build/bin/quelvarin --screenshot docs/window.png
QT_QPA_PLATFORM=offscreen build/bin/quelvarin --screenshot-table docs/table.png
QT_QPA_PLATFORM=offscreen build/bin/quelvarin --screenshot-sensors docs/sensors.png
QT_QPA_PLATFORM=offscreen build/bin/quelvarin --screenshot-loop docs/loop.png
echo "wrote docs/window.png, docs/table.png, docs/sensors.png and docs/loop.png"

#!/usr/bin/env bash
# Renders the main window, the reference-table window, the Calibrated Sensors
# window and the Loop Check window offscreen into docs/ for the README.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh gui
cmake -S . -B build -G Ninja -DQUELVARIN_GUI=ON >/dev/null
cmake --build build --target quelvarin
mkdir -p docs
# A screen of 1600x1000 at 96 dpi: the windows fit the screen they open on,
# and the offscreen one is 800 pixels wide unless told otherwise.
screen=$(mktemp); trap 'rm -f "$screen"' EXIT
echo '{"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96}]}' >"$screen"
export QT_QPA_PLATFORM="offscreen:configfile=$screen"
build/bin/quelvarin --screenshot docs/window.png
build/bin/quelvarin --screenshot-table docs/table.png
build/bin/quelvarin --screenshot-sensors docs/sensors.png
build/bin/quelvarin --screenshot-loop docs/loop.png
echo "wrote docs/window.png, docs/table.png, docs/sensors.png and docs/loop.png"

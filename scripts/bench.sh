#!/usr/bin/env bash
# Measures Convert per mode and sensor, the worst cases, the command line's
# batch throughput, and the window's start-up time and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test bench
cmake --preset default >/dev/null
cmake --build build --target convert_bench quelvarin quelvarin-cli >/dev/null

csv="$(mktemp)"
shot="$(mktemp --suffix=.png)"
trap 'rm -f "$csv" "$shot"' EXIT
build/bin/convert_bench --benchmark_min_time="${MIN_TIME:-0.5}" --benchmark_out="$csv" \
  --benchmark_out_format=csv "$@"

# The 3x target: type A EMF to temperature against temperature to EMF,
# same-sized batches through the command line, measured in this one run.
awk -F, '/"CliBatch\/A\/mv-to-temp/ {a=$4} /"CliBatch\/A\/temp-to-mv/ {b=$4}
  END { if (a && b) printf "type A batch, EMF to temperature / temperature to EMF: %.2f (target at most 3)\n", a/b }' "$csv"

echo "window start-up to first frame (offscreen), and peak memory:"
for _ in 1 2 3 4 5; do
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f "  %e s, %M KiB" build/bin/quelvarin --screenshot "$shot" 2>&1 \
    | grep -v XDG_RUNTIME_DIR
done

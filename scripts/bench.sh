#!/usr/bin/env bash
# Measures Convert per mode and sensor, the worst cases, the command line's
# batch speed against the least possible work, its peak memory, the Python
# module against numpy, and the window's start-up time and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test bench
cmake --preset default >/dev/null
cmake --build build --target convert_bench batch_floor accuracy_report sensors_bench quelvarin quelvarin-cli >/dev/null
python_module=0
if grep -q '^QUELVARIN_PYTHON:BOOL=ON' build/CMakeCache.txt; then
  cmake --build build --target _quelvarin >/dev/null
  python_module=1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/bin/convert_bench --benchmark_min_time="${MIN_TIME:-0.5}" --benchmark_out="$work/bench.csv" \
  --benchmark_out_format=csv "$@"

# The 3x target: type A EMF to temperature against temperature to EMF,
# same-sized batches through the command line, measured in this one run.
awk -F, '/"CliBatch\/A\/mv-to-temp/ {a=$4} /"CliBatch\/A\/temp-to-mv/ {b=$4}
  END { if (a && b) printf "type A batch, EMF to temperature / temperature to EMF: %.2f (target at most 3)\n", a/b }' \
  "$work/bench.csv"

# The 3x target of the exact inverse: against temperature to EMF (or
# resistance) of the same sensor, in this one run.
echo
echo "exact inverse / temperature to EMF or resistance, same sensor (target at most 3):"
awk -F, '/"Exact\// { split($1, p, "/"); e[p[2]] = $4 }
         /"Convert\/[^/]*\/temp-to-/ { split($1, p, "/"); f[p[2]] = $4 }
         END { for (s in e) if (f[s]) printf "  %-7s %.2f\n", s, e[s] / f[s] }' "$work/bench.csv" | sort

echo
echo "accuracy of EMF to temperature against the reference functions:"
build/bin/accuracy_report

echo
echo "reading a sensors file of many profiles (linear: 100,000 well under a second):"
build/bin/sensors_bench --benchmark_min_time="${MIN_TIME:-0.5}"

# n values, one decimal, spread evenly at random over lo..hi.
values() { awk -v n="$1" -v lo="$2" -v hi="$3" -v seed="$4" \
  'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%.1f\n", lo + rand() * (hi - lo) }'; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }

echo
echo "quelvarin-cli convert, 1,000,000 values through a pipe, against the floor"
echo "(read, parse, one type K inverse polynomial, print); medians of 5 side-by-side runs:"
values 1000000 0 20600 1 > "$work/floor.txt"
printf '%-34s %8s %8s %7s\n' "mode and sensor" "floor s" "cli s" "ratio"
while read -r mode sensor lo hi; do
  values 1000000 "$lo" "$hi" 2 > "$work/in.txt"
  build/bin/quelvarin-cli convert --quiet "$mode" "$sensor" 1 >/dev/null 2>&1 || true  # warm the page cache
  : > "$work/floor.s"; : > "$work/cli.s"
  for _ in 1 2 3 4 5; do
    seconds build/bin/batch_floor < "$work/floor.txt" >> "$work/floor.s"
    seconds build/bin/quelvarin-cli convert --quiet "$mode" "$sensor" < "$work/in.txt" >> "$work/cli.s" || true
  done
  f="$(median < "$work/floor.s")"; c="$(median < "$work/cli.s")"
  printf '%-34s %8s %8s %7s\n' "$mode $sensor" "$f" "$c" "$(awk -v c="$c" -v f="$f" 'BEGIN { printf "%.2f", c / f }')"
done <<'MODES'
mv-to-temp K 0 20600
mv-to-temp S -236 18694
mv-to-temp C 0 37066
mv-to-temp D 0 39506
ohms-to-temp PT100 18.52 390.48
temp-to-mv K -270 1372
temp-to-ohms PT100 -200 850
MODES

# Instructions executed do not drift with the machine's load as seconds do.
instructions() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
  sed -n 's/.*refs: *//p' | tr -d ,; }
if command -v valgrind >/dev/null; then
  echo
  echo "the same, instructions executed for the first 100,000 lines (valgrind's callgrind):"
  head -n 100000 "$work/floor.txt" > "$work/floor100k.txt"
  floor="$(instructions build/bin/batch_floor < "$work/floor100k.txt")"
  printf '%-34s %12s\n' "floor" "$floor"
  while read -r mode sensor lo hi; do
    values 100000 "$lo" "$hi" 2 > "$work/in.txt"
    c="$(instructions build/bin/quelvarin-cli convert --quiet "$mode" "$sensor" < "$work/in.txt")"
    printf '%-34s %12s %7s\n' "$mode $sensor" "$c" "$(awk -v c="$c" -v f="$floor" 'BEGIN { printf "%.2f", c / f }')"
  done <<'MODES'
mv-to-temp K 0 20600
mv-to-temp S -236 18694
mv-to-temp C 0 37066
mv-to-temp D 0 39506
ohms-to-temp PT100 18.52 390.48
temp-to-mv K -270 1372
temp-to-ohms PT100 -200 850
MODES
else
  echo "(valgrind missing: no instruction counts)"
fi

echo
echo "peak memory of quelvarin-cli convert mv-to-temp K:"
for n in 100000 10000000; do
  printf '  %8d lines: %s KiB\n' "$n" \
    "$(values "$n" 0 20600 3 | /usr/bin/time -f %M build/bin/quelvarin-cli convert mv-to-temp K 2>&1 >/dev/null | tail -1)"
done

if [ "$python_module" = 1 ]; then
  echo
  echo "the Python module against numpy (bench/python_bench.py):"
  python="$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' build/CMakeCache.txt)"
  PYTHONPATH=build/python "$python" bench/python_bench.py
fi

echo
echo "window start-up to first frame (offscreen), and peak memory:"
for _ in 1 2 3 4 5; do
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f "  %e s, %M KiB" build/bin/quelvarin --screenshot "$work/shot.png" 2>&1 \
    | grep -v XDG_RUNTIME_DIR
done

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. each fuzz target for a fixed time (libFuzzer, clang),
#   2. the whole test suite under AddressSanitizer, LeakSanitizer and UBSan,
#   3. the whole test suite in the ordinary build.
# --quick runs only the last stage.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1
fuzz_seconds="${QUELVARIN_FUZZ_SECONDS:-60}"
jobs="$(nproc)"

if [ "$quick" = 0 ]; then
  bash scripts/install-deps.sh test fuzz

  echo "== fuzzing, ${fuzz_seconds} s per target"
  cmake --preset fuzz >/dev/null
  cmake --build build-fuzz --target text_number_fuzz window_model_fuzz cli_fuzz
  for target in text_number window_model cli; do
    work="build-fuzz/corpus/$target"
    mkdir -p "$work" build-fuzz/findings
    # New inputs go to the scratch corpus; the seeds in the repository stay as they are.
    # The regressions folder holds only inputs that once failed, so it may not exist yet.
    seeds=("fuzz/corpus/$target")
    [ -d "fuzz/regressions/$target" ] && seeds+=("fuzz/regressions/$target")
    build-fuzz/bin/${target}_fuzz -max_total_time="$fuzz_seconds" -max_len=512 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/${target}- "$work" "${seeds[@]}" \
      2>build-fuzz/${target}.log || {
        tail -40 build-fuzz/${target}.log
        echo "fuzz target $target found a failure; the input is in build-fuzz/findings/" >&2
        exit 1
      }
    grep -E 'stat::number_of_executed_units' build-fuzz/${target}.log | sed "s/^/$target: /"
  done

  echo "== tests under the sanitizers"
  cmake --preset sanitize >/dev/null
  cmake --build build-sanitize
  (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$jobs")
else
  bash scripts/install-deps.sh test
fi

echo "== tests"
cmake --preset default >/dev/null
cmake --build build
(cd build && ctest --output-on-failure -j"$jobs")

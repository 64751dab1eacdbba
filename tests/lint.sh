#!/usr/bin/env bash
# The sources meet the house style (.clang-format) and the checks of
# .clang-tidy, so neither file promises what the code does not keep.
set -u
source_dir="$1"
build_dir="$2"
for tool in clang-format clang-tidy; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
cd "$source_dir"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests fuzz bench -name '*.cpp' -o -name '*.h')
status=0
clang-format --dry-run --Werror "${files[@]}" || status=1
mapfile -t units < <(printf '%s\n' "${files[@]}" | grep '\.cpp$')
printf '%s\n' "${units[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$build_dir" --quiet 2>/dev/null | grep -E '(error|warning):' && status=1
exit $status

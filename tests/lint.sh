#!/usr/bin/env bash
# The sources meet the house style (.clang-format) and the checks of
# .clang-tidy, so neither file promises what the code does not keep.
# clang-tidy sees each unit as the build compiles it (compile_commands.json),
# so it lints only what this build compiles: without the window, not the
# window's files, whose toolkit headers it would not find.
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
database="$build_dir/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "no $database (a generator without it): clang-tidy not run"
  [ "$status" = 0 ] && exit 77
  exit "$status"
fi
# The units the build compiles, as paths relative to the sources.
mapfile -t compiled < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" | sed "s|^$PWD/||" | sort -u)
mapfile -t units < <(printf '%s\n' "${files[@]}" | grep '\.cpp$' | sort | comm -12 - <(printf '%s\n' "${compiled[@]}"))
echo "clang-tidy on ${#units[@]} of the build's units"
if [ "${#units[@]}" -gt 0 ]; then
  printf '%s\n' "${units[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$build_dir" --quiet 2>/dev/null |
    grep -E '(error|warning):' && status=1
fi
exit $status

#!/usr/bin/env bash
# cmake --install puts the program, a valid desktop entry and the icon in place.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quelvarin"
test -x "$prefix/bin/quelvarin-cli"
test -f "$prefix/share/icons/hicolor/scalable/apps/quelvarin.svg"
desktop="$prefix/share/applications/quelvarin.desktop"
test -f "$desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop"
else
  echo "desktop-file-validate missing"; exit 77
fi
echo "installed under $prefix"

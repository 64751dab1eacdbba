#!/usr/bin/env bash
# cmake --install puts the program, the certificate writer it loads, a valid
# desktop entry and the icon in place, and the Python package where python3 finds it under the prefix
# (given the interpreter, for a build with the module).
set -eu
build="$1"
python="${2:-}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quelvarin"
test -x "$prefix/bin/quelvarin-cli"
# The certificate writer the installed program loads for calibrate --report.
data="$(dirname "${BASH_SOURCE[0]}")/data/calibration"
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quelvarin-cli" calibrate --sensors "$data/sensors.toml" \
  "$data/example.toml" --report "$prefix/c.pdf" >/dev/null || test $? = 1
test "$(head -c 5 "$prefix/c.pdf")" = "%PDF-"
test -f "$prefix/share/icons/hicolor/scalable/apps/quelvarin.svg"
desktop="$prefix/share/applications/quelvarin.desktop"
test -f "$desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop"
else
  echo "desktop-file-validate missing"; exit 77
fi
if [ -n "$python" ]; then
  package="$prefix/lib/python3/dist-packages/quelvarin"
  test -f "$package/__init__.py"
  ls "$package"/_quelvarin.*.so >/dev/null
  test "$(PYTHONPATH="$prefix/lib/python3/dist-packages" "$python" -c \
    'import quelvarin; print(round(quelvarin.emf_to_temp("K", 1001, method="table"), 2))')" = "25.02"
  # The stub, the typed marker and the dist-info that importlib.metadata reads.
  test -f "$package/__init__.pyi" && test -f "$package/py.typed"
  test "$(PYTHONPATH="$prefix/lib/python3/dist-packages" "$python" -c \
    'import importlib.metadata, quelvarin; print(importlib.metadata.version("quelvarin") == quelvarin.__version__)')" = "True"
fi
echo "installed under $prefix"

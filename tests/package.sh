#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks what a
# technician's machine would get: the files, a valid desktop entry and
# metainfo, man pages without warnings, the completion, a working
# quelvarin-cli and its certificate writer, dependencies from dpkg-shlibdeps,
# and no lintian error.
set -eu
build="$1"
version="$2"
python="${3:-}"  # for a build with the Python module: the interpreter it is for
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian man; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb="$work/out/quelvarin_${version}_$(dpkg --print-architecture).deb"
test -f "$deb" || { echo "no package $deb"; ls "$work/out"; exit 1; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/quelvarin usr/bin/quelvarin-cli \
         usr/share/applications/quelvarin.desktop \
         usr/share/metainfo/io.github.quelvarin.Quelvarin.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/quelvarin.svg \
         usr/share/icons/hicolor/48x48/apps/quelvarin.png usr/share/icons/hicolor/64x64/apps/quelvarin.png \
         usr/share/icons/hicolor/128x128/apps/quelvarin.png usr/share/icons/hicolor/256x256/apps/quelvarin.png \
         usr/share/man/man1/quelvarin.1.gz usr/share/man/man1/quelvarin-cli.1.gz \
         usr/share/bash-completion/completions/quelvarin-cli \
         usr/share/doc/quelvarin/copyright usr/share/doc/quelvarin/changelog.gz; do
  test -e "$root/$f" || { echo "missing $f"; exit 1; }
done

desktop-file-validate "$root/usr/share/applications/quelvarin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.quelvarin.Quelvarin.metainfo.xml" >/dev/null
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.github.quelvarin.Quelvarin.metainfo.xml"
# One licence, MIT, wherever the package states it.
grep -q "<project_license>MIT</project_license>" "$root/usr/share/metainfo/io.github.quelvarin.Quelvarin.metainfo.xml" \
  || { echo "the metainfo does not name the MIT licence"; exit 1; }
grep -q "^License: MIT$" "$root/usr/share/doc/quelvarin/copyright" || { echo "the copyright file does not name MIT"; exit 1; }

for page in quelvarin quelvarin-cli; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || { echo "man $page: $warnings"; exit 1; }
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "Quelvarin $version" || { echo "man $page lacks the version"; exit 1; }
done

test "$("$root/usr/bin/quelvarin-cli" --version)" = "quelvarin-cli $version"
test "$("$root/usr/bin/quelvarin-cli" convert mv-to-temp K 1001)" = "25.02"
# calibrate --report loads the certificate writer from the package's libdir.
data="$(dirname "${BASH_SOURCE[0]}")/data/calibration"
test -f "$root/usr/lib/quelvarin/quelvarin-report.so" || { echo "missing usr/lib/quelvarin/quelvarin-report.so"; exit 1; }
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quelvarin-cli" calibrate --sensors "$data/sensors.toml" \
  "$data/example.toml" --report "$work/c.pdf" >/dev/null 2>"$work/report.err" || status=$?
[ "$status" = 1 ] && [ "$(head -c 5 "$work/c.pdf")" = "%PDF-" ] ||
  { echo "the packaged calibrate --report: status $status, $(cat "$work/report.err")"; exit 1; }

# The Python package where Debian's python3 looks, the same figure from it.
if [ -n "$python" ]; then
  package="$root/usr/lib/python3/dist-packages/quelvarin"
  test -f "$package/__init__.py" || { echo "missing the Python package in $package"; exit 1; }
  ls "$package"/_quelvarin.cpython-*.so >/dev/null || { echo "missing the Python module in $package"; exit 1; }
  figure="$(PYTHONPATH="$root/usr/lib/python3/dist-packages" "$python" -c \
    'import quelvarin; print(quelvarin.__version__, round(quelvarin.emf_to_temp("K", 1001, method="table"), 2))')"
  test "$figure" = "$version 25.02" || { echo "the packaged module gave '$figure'"; exit 1; }
fi

completion="$(bash -c 'source "$1"; COMP_WORDS=(quelvarin-cli convert mv-to-temp P); COMP_CWORD=3; _quelvarin_cli; echo "${COMPREPLY[*]}"' _ \
  "$root/usr/share/bash-completion/completions/quelvarin-cli")"
test "$completion" = "PT100 PT200 PT500 PT1000" || { echo "completion gave '$completion'"; exit 1; }

depends="$(dpkg-deb -f "$deb" Depends)"
case "$depends" in *libqt6widgets6*libstdc++6*|*libstdc++6*libqt6widgets6*) ;; *) echo "Depends: $depends"; exit 1 ;; esac

errors="$(lintian --no-tag-display-limit "$deb" 2>&1 | grep '^E:' || true)"
[ -z "$errors" ] || { echo "lintian: $errors"; exit 1; }
echo "package $deb checked"

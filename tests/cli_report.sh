#!/usr/bin/env bash
# calibrate --report as a shell sees it, with no display: the certificate is
# written beside the usual output and status, nothing of Qt's own notes
# reaches standard error, and a certificate that cannot be written (nor its
# writer loaded) leaves no file and gives status 3. The text checks skip (status 77 at the end) when
# pdftotext is missing.
set -u
cli="$1"
data="$2/calibration"
top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
cd "$top" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR "$cli" calibrate --sensors "$data/sensors.toml" "$data/example.toml" "$@"; }

# Qt is loaded with the certificate writer only: the program itself must not
# need it, or every command would map its libraries.
if command -v ldd >/dev/null; then
  ldd "$cli" | grep -i qt && fail "quelvarin-cli links Qt's libraries"
fi
run >"$top/plain.out" 2>"$top/plain.err"
plain=$?
run --report "$top/c.pdf" >"$top/report.out" 2>"$top/report.err"
status=$?
[ "$status" = 1 ] && [ "$plain" = 1 ] || fail "status $status (without --report $plain), not 1"
cmp -s "$top/plain.out" "$top/report.out" || fail "--report changed standard output"
cmp -s "$top/plain.err" "$top/report.err" || { fail "--report changed standard error:"; cat "$top/report.err"; }
[ "$(head -c 5 "$top/c.pdf" 2>/dev/null)" = "%PDF-" ] || fail "no PDF written"

# An existing certificate is replaced whole.
printf 'old' >"$top/old.pdf"
run --report "$top/old.pdf" >/dev/null 2>&1
[ "$(head -c 5 "$top/old.pdf")" = "%PDF-" ] || fail "an existing file was not replaced"

# A folder that does not exist: status 3, said, and nothing left.
run --report "$top/none/c.pdf" >/dev/null 2>"$top/none.err"
status=$?
[ "$status" = 3 ] || fail "unwritable certificate: status $status, not 3"
grep -q "the certificate was not written" "$top/none.err" || fail "unwritable certificate not said: $(cat "$top/none.err")"
[ ! -e "$top/none" ] || fail "a folder was made"
# A long name is said whole.
long="$top/none"
for _ in 1 2 3 4 5 6; do long="$long/$(printf '%0200d' 0)"; done
run --report "$long/end.pdf" >/dev/null 2>"$top/long.err"
grep -qF "$long/end.pdf" "$top/long.err" || fail "a long name was cut: $(tail -c 80 "$top/long.err")"

# The program without its certificate writer beside it: status 3, naming the
# file that could not be loaded, and no certificate.
mkdir "$top/alone"
cp "$cli" "$top/alone/quelvarin-cli"
env -u DISPLAY -u WAYLAND_DISPLAY "$top/alone/quelvarin-cli" calibrate --sensors "$data/sensors.toml" \
  "$data/example.toml" --report "$top/alone/c.pdf" >/dev/null 2>"$top/alone.err"
status=$?
[ "$status" = 3 ] || fail "no certificate writer: status $status, not 3"
grep -q "the certificate was not written: cannot load the certificate writer .*quelvarin-report\.so: " \
  "$top/alone.err" || fail "no certificate writer not said: $(cat "$top/alone.err")"
[ ! -e "$top/alone/c.pdf" ] || fail "a certificate was written without its writer"

# No name, standard output, or the file --output writes: usage errors, and
# nothing written.
for args in "--report=" "--report=-" "--report=$top/same --output=$top/same"; do
  # shellcheck disable=SC2086
  run $args >/dev/null 2>"$top/usage.err"
  status=$?
  [ "$status" = 2 ] || fail "$args: status $status, not 2"
  [ -s "$top/usage.err" ] || fail "$args: nothing said"
done
[ ! -e "$top/same" ] && [ ! -e "-" ] || fail "a refused --report wrote a file"

if command -v pdftotext >/dev/null; then
  text="$(pdftotext -layout "$top/c.pdf" -)"
  for want in "Calibration certificate" "Certificate 4711, 2026-03-02" "guard band w = U" "page 1 of 2" \
              "page 2 of 2" "Results of TT-102: fail" "Calibrated by"; do
    grep -qF -- "$want" <<<"$text" || fail "the certificate lacks \"$want\""
  done
else
  echo "pdftotext missing (Debian: poppler-utils): the certificate's text not checked"
  [ "$failures" = 0 ] && exit 77
fi
[ "$failures" = 0 ] || exit 1
echo "calibrate --report: all checks passed"

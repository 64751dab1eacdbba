#!/usr/bin/env bash
# The real executable with a sensors file: exit statuses and streams as a
# script sees them.
set -u
cli="$1"
data="$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvarin-cli-profiles.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # what, expected status, actual status, expected text, actual text
    if [ "$2" != "$3" ] || [ "$4" != "$5" ]; then
        echo "FAIL: $1: status $3 (want $2), text [$5] (want [$4])"
        failures=$((failures + 1))
    fi
}

out=$("$cli" convert --sensors "$data/published.toml" temp-to-ohms "IEC PT-100" 100 2>&1); status=$?
check "a profile converts" 0 $status "138.5055" "$out"

out=$("$cli" convert --sensors "$data/published.toml" temp-to-ohms "IEC PT-100" 900 2>/dev/null); status=$?
check "outside the range" 1 $status "Error" "$out"

printf '[[sensor]]\nname = "bath"\nkind = "cvd"\nr0 = -5\nA = 0\nB = 0\nC = 0\n' >"$work/bad.toml"
out=$("$cli" sensors --sensors "$work/bad.toml" 2>&1 >/dev/null); status=$?
check "a broken file" 2 $status "quelvarin-cli: $work/bad.toml:4:6: r0 must be above 0" "$out"

out=$(XDG_CONFIG_HOME="$work/none" "$cli" convert ohms-to-temp bath 100 2>&1); status=$?
check "no default file" 2 $status "quelvarin-cli: unknown sensor 'bath': it is no built-in sensor (K T J N E R S B C D A L PT100 PT200 PT500 PT1000), no curve (pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost cu10) and no sensor of $work/none/quelvarin/sensors.toml has that name (it holds none)
Try 'quelvarin-cli --help'." "$out"

exit $((failures > 0))

#!/usr/bin/env bash
# fit --save and calibrate --save as a shell sees them: another program writing the sensors file
# during the save (a preloaded fsync runs it exactly then), standard output
# that cannot be written, a folder that does not exist.
# Each row runs in a folder of its own holding sensors.toml:
#   row NAME STATUS STDERR COMMAND CHECK
# STDERR is a grep -E pattern ('' = must be empty); CHECK must succeed.
set -u
export CLI="$1"
export IN_FSYNC="${2:-off}"  # off: the rows that need the preloaded fsync are skipped
top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
cat >"$top/sensors.toml" <<'TOML'
# The lab's sensors.
[[sensor]]
name = "bath"
kind = "beta"
r0 = 1e4   # nominal
beta = 3950
TOML
cat >"$top/other.toml" <<'TOML'

[[sensor]]
name = "other"
kind = "beta"
r0 = 5000
beta = 3900
TOML
# A run whose UUT is fitted and saved; its reference is a profile the file
# gets only from another program (other.toml appended), or the built-in PT100.
run() {
  printf '[run]\ntitle = "Run 7"\n[reference]\nsensor = "%s"\nquantity = "ohms"\nU = 0\n[source]\n' "$1"
  printf '[[uut]]\nid = "TT-1"\nsensor = "PT100"\nquantity = "ohms"\nclass = "A"\n'
  printf '[[point]]\nsetpoint = %s\nreference = [%s, %s]\nTT-1 = [%s, %s]\n' \
    10 "$2" "$2" 103.9025 103.9025 50 "$3" "$3" 119.3971 119.3971 100 "$4" "$4" 138.5055 138.5055
}
run other 9998.1 1817.5 360.7 >"$top/run.toml"
run PT100 103.9025 119.3971 138.5055 >"$top/builtin-run.toml"
export ORIGINAL="$top/sensors.toml" OTHER="$top/other.toml" RUN="$top/run.toml" BUILTIN_RUN="$top/builtin-run.toml"
export FIT='"$CLI" fit beta --sensors sensors.toml --save NTC-9 25=10000.4 50=3602.1 85=1096.2'
export CALIBRATE='"$CLI" calibrate --fit cvd --sensors sensors.toml --save TT-1 "$RUN"'
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

failures=0
skipped=0
n=0
row() {
  local name="$1" want_status="$2" want_err="$3" command="$4" check="$5"
  n=$((n + 1))
  local dir="$top/$n" err="$top/$n.err"
  mkdir "$dir"
  cp "$ORIGINAL" "$dir/sensors.toml"
  (cd "$dir" && timeout 60 bash -c "$command" >/dev/null 2>"$err")
  local status=$? problem=""
  [ "$status" = "$want_status" ] || problem+=" status $status (want $want_status);"
  if [ -z "$want_err" ]; then
    [ -s "$err" ] && problem+=" stderr not empty: $(head -c 300 "$err");"
  elif ! grep -qE -- "$want_err" "$err"; then
    problem+=" stderr '$(head -c 300 "$err")' lacks /$want_err/;"
  fi
  (cd "$dir" && bash -c "$check") || problem+=" check failed: $check;"
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
skip() {
  echo "skip $1: $2"
  skipped=$((skipped + 1))
}

# Whether the file is exactly the original with other.toml appended.
kept_both='[ "$(cat sensors.toml)" = "$(cat "$ORIGINAL" "$OTHER")" ]'
unchanged='cmp -s sensors.toml "$ORIGINAL"'

row "a save" 0 '' "$FIT" '"$CLI" sensors --sensors sensors.toml | grep -q "^NTC-9"'
if [ "$IN_FSYNC" = off ]; then
  skip "the rows of another writer" "no preloaded fsync in this build"
else
  row "a writer that ignores the lock, mid-save: the save is refused, its profile kept" 3 \
    'nothing saved: sensors.toml changed since it was read' \
    "QUELVARIN_TEST_IN_FSYNC='cat \"\$OTHER\" >> sensors.toml' LD_PRELOAD=\"\$IN_FSYNC\" $FIT" "$kept_both"
  if command -v flock >/dev/null; then
    row "the file is locked while it is saved" 0 '' \
      "QUELVARIN_TEST_IN_FSYNC='flock -n sensors.toml true || touch was-locked' LD_PRELOAD=\"\$IN_FSYNC\" $FIT" \
      '[ -e was-locked ]'
    # The other writer starts mid-save and waits for the lock; then both
    # profiles are in the file.
    row "a writer that respects the lock waits for the save" 0 '' \
      "QUELVARIN_TEST_IN_FSYNC='flock -w 30 sensors.toml sh -c \"cat \\\"\$OTHER\\\" >> sensors.toml; touch appended\" &' LD_PRELOAD=\"\$IN_FSYNC\" $FIT" \
      'for i in $(seq 300); do [ -e appended ] && break; sleep 0.1; done
       "$CLI" sensors --sensors sensors.toml | cut -f1 | tr "\n" " " | grep -qx "bath NTC-9 other "'
    # A program holding the lock when the fit starts: the fit waits, reads
    # the file as that program left it, and saves into it.
    row "a save waits for a program holding the lock" 0 '' \
      "flock sensors.toml sh -c 'touch held; sleep 1; cat \"\$OTHER\" >> sensors.toml' &
       while [ ! -e held ]; do sleep 0.05; done; $FIT; status=\$?; wait; exit \$status" \
      '"$CLI" sensors --sensors sensors.toml | cut -f1 | tr "\n" " " | grep -qx "bath other NTC-9 "'
    # calibrate --save holds the lock from its first read of the file: it
    # waits, and the run finds the reference profile that program adds.
    row "calibrate --save waits for a program holding the lock from its first read" 0 '' \
      "flock sensors.toml sh -c 'touch held; sleep 1; cat \"\$OTHER\" >> sensors.toml' &
       while [ ! -e held ]; do sleep 0.05; done; $CALIBRATE; status=\$?; wait; exit \$status" \
      '"$CLI" sensors --sensors sensors.toml | cut -f1 | tr "\n" " " | grep -qx "bath other TT-1 "'
    row "calibrate --save: the file is locked while it is saved" 0 '' \
      "cat \"\$OTHER\" >> sensors.toml; QUELVARIN_TEST_IN_FSYNC='flock -n sensors.toml true || touch was-locked' LD_PRELOAD=\"\$IN_FSYNC\" $CALIBRATE" \
      '[ -e was-locked ]'
  else
    skip "the rows of a locking writer" "no flock(1) here"
  fi
fi
row "standard output closed: nothing saved" 3 'cannot write output: Bad file descriptor' "$FIT >&-" "$unchanged"
if [ -c /dev/full ]; then
  row "standard output full: nothing saved" 3 'cannot write output: No space left on device' \
    "$FIT > /dev/full" "$unchanged"
else
  skip "standard output full" "/dev/full is not a character device here"
fi
row "a folder that does not exist is refused as --output refuses it" 3 \
  'nothing saved: no/sensors.toml: No such file or directory$' \
  '"$CLI" fit beta --sensors no/sensors.toml --save NTC-9 25=10000.4 50=3602.1 85=1096.2' '[ ! -e no ]'

export CALIBRATE_BUILTIN='"$CLI" calibrate --fit cvd --sensors sensors.toml "$BUILTIN_RUN"'
row "calibrate --save: standard output closed, nothing saved" 3 'cannot write output: Bad file descriptor' \
  "$CALIBRATE_BUILTIN --save TT-1 >&-" "$unchanged"
row "calibrate --save over a profile of another kind is refused" 2 \
  "nothing saved: sensors.toml already has a profile named 'bath' of another kind \\(beta\\); --replace" \
  "$CALIBRATE_BUILTIN --save BATH" "$unchanged"
row "calibrate --save --replace replaces it, and says so" 0 '' \
  "$CALIBRATE_BUILTIN --save BATH --replace | grep -q \"^# saved as 'bath' in sensors.toml: replaced the beta profile of that name\$\"" \
  '"$CLI" sensors --sensors sensors.toml | cut -f1,2 | tr "\t\n" ": " | grep -qx "bath:cvd "'
row "calibrate --save into a folder that does not exist is refused" 3 \
  'nothing saved: no/sensors.toml: No such file or directory$' \
  '"$CLI" calibrate --fit cvd --sensors no/sensors.toml --save TT-1 "$BUILTIN_RUN"' '[ ! -e no ]'

echo "$skipped skipped"
if [ "$failures" -gt 0 ]; then echo "$failures failed"; exit 1; fi
echo "all passed"

#!/usr/bin/env bash
# The real quelvarin-cli as a shell sees it: every failure of input or output
# is a failure (status 3 with the reason), never a silent success.
# Each row: name | expected status | expected standard output ('*' = any) |
# a pattern standard error must match (grep -E; '' = must be empty) | command.
set -u
cli="$1"
memory_limit="${2:-on}"  # off under AddressSanitizer, which reserves huge address space
export CLI="$cli"
failures=0
# Every file a row makes lies in this folder, the rows' working folder too.
top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
cd "$top" || exit 1
export TMPDIR_ROW="$top"

check() {
  local name="$1" want_status="$2" want_out="$3" want_err="$4" command="$5"
  local out err status
  err="$top/stderr"
  out="$(timeout 60 bash -c "$command" 2>"$err")"
  status=$?
  local problem=""
  [ "$status" = "$want_status" ] || problem+=" status $status (want $want_status);"
  if [ "$want_out" != "*" ] && [ "$out" != "$want_out" ]; then problem+=" stdout '$out' (want '$want_out');"; fi
  if [ -z "$want_err" ]; then
    [ -s "$err" ] && problem+=" stderr not empty: $(head -c 300 "$err");"
  elif ! grep -qE -- "$want_err" "$err"; then
    problem+=" stderr '$(head -c 300 "$err")' lacks /$want_err/;"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -f "$err"
}

nospace='cannot write output: No space left on device'
# Where /dev/full is missing, "> /dev/full" would make a file of that name.
if [ -c /dev/full ]; then
  check "one value into a full disk" 3 '' "$nospace" '"$CLI" convert mv-to-temp K 1 > /dev/full'
  check "a batch into a full disk" 3 '' "$nospace" 'seq 1 100000 | "$CLI" convert mv-to-temp K > /dev/full'
  check "table into a full disk" 3 '' "$nospace" '"$CLI" table K > /dev/full'
  check "keys into a full disk" 3 '' "$nospace" '"$CLI" keys 1 Convert > /dev/full'
  check "help into a full disk" 3 '' "$nospace" '"$CLI" --help > /dev/full'
else
  echo "skip the full-disk cases: /dev/full is not a character device here"
fi
check "standard output closed" 3 '' 'cannot write output: Bad file descriptor' '"$CLI" convert mv-to-temp K 1 >&-'
check "standard input a directory" 3 '' 'cannot read input: Is a directory' '"$CLI" convert mv-to-temp K < /tmp'
check "standard input closed" 3 '' 'cannot read input: Bad file descriptor' '"$CLI" convert mv-to-temp K <&-'
check "a broken pipe with SIGPIPE ignored ends promptly" 3 '25.02' 'cannot write output: Broken pipe' \
  "trap '' PIPE; yes 1001 | \"\$CLI\" convert mv-to-temp K | head -1; exit \${PIPESTATUS[1]}"
check "a broken pipe with SIGPIPE as it comes" 141 '25.02' '' \
  'yes 1001 | "$CLI" convert mv-to-temp K | head -1; exit ${PIPESTATUS[1]}'
check "control bytes are escaped, not echoed" 1 'Error' "value 1: '\\\\x1b\\[2J' is not a number" \
  "\"\$CLI\" convert mv-to-temp K \$'\\e[2J' 2>&1 >/dev/null | grep -q \$'\\e' && exit 9; \"\$CLI\" convert mv-to-temp K \$'\\e[2J'"
check "a long line is quoted short" 1 $'Error\n25.02' "line 1: '7{32}\\.\\.\\.' is too long for the field \\(7 characters\\)$" \
  '{ head -c 10000000 /dev/zero | tr "\0" 7; printf "\n1001\n"; } | "$CLI" convert mv-to-temp K'
if [ "$memory_limit" = on ]; then
  check "a 300 MB line in 64 MiB of address space" 1 $'Error\n25.02' 'line 1: .* too long' \
    'ulimit -v 65536; { head -c 300000000 /dev/zero | tr "\0" 7; printf "\n1001\n"; } | "$CLI" convert mv-to-temp K'
fi
if [ "$memory_limit" = on ] && command -v prlimit >/dev/null; then
  # From too little address space to load the program (ICU's data alone maps
  # some 30 MB) up to enough for it
  # (prlimit sets the limit on the program alone): every run that starts
  # either finishes or says "out of memory" with status 3, never an abort; and
  # some run of the sweep does run out. It stops at the first run that finishes.
  seq -270 1372 >"$top/values"
  check "out of memory is reported, never an abort" 0 'ran out' '' '
    ran_out=no
    for kib in $(seq 3000 100 60000); do
      prlimit --as=$((kib * 1024)) "$CLI" convert temp-to-mv K < "$TMPDIR_ROW/values" > /dev/null 2> "$TMPDIR_ROW/err"
      status=$?
      case "$status" in
        0) break ;;
        127) ;;  # the loader found too little to start
        3) grep -qx "quelvarin-cli: out of memory" "$TMPDIR_ROW/err" || { echo "status 3 at $kib KiB: $(cat "$TMPDIR_ROW/err")"; exit 1; }
           ran_out=yes ;;
        *) echo "status $status at $kib KiB: $(head -c 200 "$TMPDIR_ROW/err")"; exit 1 ;;
      esac
    done
    [ "$ran_out" = yes ] && echo ran out'
else
  echo "skip out of memory: no prlimit, or a sanitizer build"
fi
# Messages lost on a closed standard error do not change what the results say.
check "standard error closed keeps status 1" 1 $'25.02\nError' '' '"$CLI" convert mv-to-temp K 1001 x 2>&-'
check "standard error closed keeps status 0" 0 '25.02' '' '"$CLI" convert mv-to-temp K 1001 2>&-'
check "both closed is status 3" 3 '' '' '"$CLI" convert mv-to-temp K 1001 >&- 2>&-'
# Past the file-size limit standard output fails as --output does: status 3.
check "table past ulimit -f on standard output" 3 '' 'cannot write output: File too large' \
  'ulimit -f 8; "$CLI" table K > "$TMPDIR_ROW/big"'
check "table past ulimit -f with --output" 3 '' 'File too large' \
  'ulimit -f 8; "$CLI" table K --output "$TMPDIR_ROW/big2"'
check "keys that end in Error" 1 $'9999999\nError' '' '"$CLI" keys 9 9 9 9 9 9 9 Convert'
check "a table with Error rows" 1 $'Centigrade\tMicrovolt\n100\tError\n101\tError\n102\tError' 'degree 100: .*junction -5' \
  '"$CLI" table --ref-junction -5 B --from 100 --to 102'
check "an option after MODE SENSOR" 0 '49.91' '' '"$CLI" convert mv-to-temp K --ref-junction 23 1100'
check "an option after the values" 2 '' "option '--ref-junction' after the values" \
  '"$CLI" convert mv-to-temp K 1 --ref-junction 20'
check "-- ends the options" 1 $'-196.62\nError' "value 2: '--5' is not a number" \
  '"$CLI" convert temp-to-mv K -- -5 --5'
check "the version CMake declares" 0 "quelvarin-cli ${3:-}" '' '"$CLI" --version'

if [ "$failures" -gt 0 ]; then echo "$failures failed"; exit 1; fi
echo "all passed"

#!/usr/bin/env bash
# quelvarin-cli --output writes the file a user names as the shell's ">"
# would: through links, into FIFOs and devices, with the file's own
# permission, keeping mode and owner, and all or nothing where it replaces a
# regular file, with no temporary file left behind on any failure.
# Each row runs in a folder of its own inside one mktemp -d folder:
#   row NAME WHO STATUS STDERR SETUP COMMAND CHECK
# WHO: any (whoever runs the test), user (an ordinary user: nobody when run as
# root), root (needs root to set up), root-user (an ordinary user in a test
# run as root). STDERR is a grep -E pattern ('' = must
# be empty). SETUP and CHECK run as the test's user, COMMAND as WHO; CHECK
# must succeed. $CLI is the program, $WANT what the table command prints, $U
# the ordinary user's uid.
set -u
cli="$1"
stop_in_fsync="${2:-off}"  # off: the signal rows are skipped
export CLI="$cli"

top="$(mktemp -d)"
trap 'chmod -R u+w "$top" 2>/dev/null; rm -rf "$top"' EXIT
chmod 755 "$top"  # the ordinary user's rows work below it
export WANT="$top/want"
"$CLI" table K --from 0 --to 1 >"$WANT" || { echo "the table itself failed"; exit 1; }
export STOP_IN_FSYNC="$stop_in_fsync"

# How to run a command as an ordinary user.
as_user=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    export U=65534
  elif command -v runuser >/dev/null && runuser -u nobody -- true 2>/dev/null; then
    as_user=(runuser -u nobody --)
    U="$(id -u nobody)"
    export U
  fi
  if [ ${#as_user[@]} -gt 0 ] && ! "${as_user[@]}" test -x "$CLI" -a -x "$top"; then
    echo "note: the ordinary user cannot reach $CLI or $top"
    as_user=()
  fi
else
  export U
  U="$(id -u)"
fi

# Whether this shell ignores signal $1 (then the program must ignore it too).
ignored() {
  local mask
  mask="$(awk '/^SigIgn:/ {print $2}' /proc/$$/status)"
  (((0x$mask >> ($1 - 1)) & 1))
}

failures=0
skipped=0
n=0
row() {
  local name="$1" who="$2" want_status="$3" want_err="$4" setup="$5" command="$6" check="$7"
  n=$((n + 1))
  local dir="$top/$n" err="$top/$n.err" runner=()
  mkdir "$dir"
  case "$who" in
    root)
      if [ "$(id -u)" != 0 ]; then
        echo "skip $name: needs root to set up"
        skipped=$((skipped + 1))
        return
      fi
      ;;
    user | root-user)
      if [ "$who" = root-user ] && [ "$(id -u)" != 0 ]; then
        echo "skip $name: needs root to set up"
        skipped=$((skipped + 1))
        return
      fi
      if [ "$(id -u)" = 0 ]; then
        if [ ${#as_user[@]} -eq 0 ]; then
          echo "skip $name: no ordinary user to run it as (setpriv or runuser and nobody)"
          skipped=$((skipped + 1))
          return
        fi
        chown "$U:$U" "$dir"
        runner=("${as_user[@]}")
      fi
      ;;
  esac
  if ! (cd "$dir" && bash -c "$setup"); then
    echo "FAIL $name: setup failed"
    failures=$((failures + 1))
    return
  fi
  # (the braces keep the shell's own "Terminated" for a signalled run quiet)
  { (cd "$dir" && timeout 60 "${runner[@]}" bash -c "$command") >"$top/$n.out" 2>"$err"; } 2>/dev/null
  local status=$?
  local problem=""
  [ "$status" = "$want_status" ] || problem+=" status $status (want $want_status);"
  if [ -z "$want_err" ]; then
    [ -s "$err" ] && problem+=" stderr not empty: $(head -c 300 "$err");"
  elif ! grep -qE -- "$want_err" "$err"; then
    problem+=" stderr '$(head -c 300 "$err")' lacks /$want_err/;"
  fi
  grep -q $'\e' "$err" && problem+=" a raw escape byte on stderr;"
  (cd "$dir" && OUT="$top/$n.out" bash -c "$check") || problem+=" check failed: $check;"
  local left
  left="$(find "$dir" -name '.qv-*' 2>/dev/null)"
  [ -z "$left" ] || problem+=" temporary file left: $left;"
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

table='"$CLI" table K --from 0 --to 1 --output'
long="$(printf 'n%.0s' {1..250})"  # a name as long as most file systems allow
old='echo old > f'
is_old='[ "$(cat f)" = old ]'
only_f='[ "$(ls -A)" = f ]'  # nothing beside it, under any name

row "a new file gets 0666 less the umask" any 0 '' '' "umask 027; $table t.tsv" \
  'cmp t.tsv "$WANT" && [ "$(stat -c %a t.tsv)" = 640 ]'
row "an existing file is replaced whole, keeping mode, owner and group" root 0 '' \
  "$old; chown $U:$U f; chmod 604 f; stat -c %i f > ../inode" "$table f" \
  'cmp f "$WANT" && [ "$(stat -c "%a %u %g" f)" = "604 $U $U" ] && [ "$(stat -c %i f)" != "$(cat ../inode)" ]'
row "a link is followed, its target replaced, the link kept" any 0 '' \
  "mkdir d; echo old > d/real; chmod 600 d/real; ln -s d/real link" "$table link" \
  '[ -L link ] && [ "$(readlink link)" = d/real ] && cmp d/real "$WANT" && [ "$(stat -c %a d/real)" = 600 ]'
row "a chain of relative links" any 0 '' \
  'mkdir d e; echo old > d/real; ln -s ../d/real e/second; ln -s e/second first' "$table first" \
  '[ -L first ] && [ -L e/second ] && cmp d/real "$WANT"'
row "a dangling link creates its target" any 0 '' 'mkdir d; ln -s d/made link' "$table link" \
  '[ -L link ] && cmp d/made "$WANT"'
row "a hard link is broken: the name written gets a new file" any 0 '' "$old; ln f other" "$table f" \
  'cmp f "$WANT" && [ "$(cat other)" = old ]'
row "a FIFO is written into, not replaced" any 0 '' 'mkfifo p' \
  "timeout 20 cat p > got & $table p; s=\$?; wait; exit \$s" '[ -p p ] && cmp got "$WANT"'
# The machine's own nodes are never named as root: a faulty build that
# replaced what it writes would replace /dev/full or /dev/stdout for everyone.
# Root gets a device node of its own in the row's folder; an ordinary user
# cannot replace anything in /dev.
if [ "$(id -u)" = 0 ]; then
  node="$top/full"
  if mknod "$node" c 1 7 2>/dev/null && ! (printf x >"$node") 2>/dev/null; then
    row "a full device: status 3, and it stays a device" any 3 \
      '^quelvarin-cli: cannot write output: \.\./full: No space left on device$' '' "$table ../full" '[ -c ../full ]'
  else
    echo "skip a full device: no working device node can be made in $top"
    skipped=$((skipped + 1))
  fi
elif [ -c /dev/full ]; then
  row "a full device: status 3, and it stays a device" any 3 \
    '^quelvarin-cli: cannot write output: /dev/full: No space left on device$' '' "$table /dev/full" '[ -c /dev/full ]'
else
  echo "skip a full device: /dev/full is not a character device here"
  skipped=$((skipped + 1))
fi
# /dev/stdout and /dev/fd/1 are links to /proc/self/fd/1; a link of the row's
# own takes the same path.
row "a link to /proc/self/fd/1 (as /dev/stdout) is standard output" any 0 '' 'ln -s /proc/self/fd/1 stdout' \
  "$table stdout" 'cmp "$OUT" "$WANT" && [ -L stdout ]'
row "standard output appended to keeps what came before" any 0 '' \
  'ln -s /proc/self/fd/1 stdout; echo first > got' "$table stdout >> got" '{ echo first; cat "$WANT"; } | cmp got -'
row "/dev/fd/1 is standard output" any 0 '' '' "$table /dev/fd/1" 'cmp "$OUT" "$WANT"'
row "- is standard output" any 0 '' '' "$table -" 'cmp "$OUT" "$WANT"'
row "a new file with a 250-byte name" any 0 '' '' "$table $long" "cmp $long \"\$WANT\""
row "an existing file with a 250-byte name" any 0 '' "echo old > $long" "$table $long" "cmp $long \"\$WANT\""
row "a folder is no file" any 3 '^quelvarin-cli: cannot write output: \.: Is a directory$' '' "$table ." 'true'
row "a missing folder" any 3 'cannot write output: no/f: No such file or directory$' '' "$table no/f" '[ ! -e no ]'
row "a name with control bytes is escaped in the message" any 3 \
  'cannot write output: no\\x0a\\x1b\[2Jx/f: No such file or directory$' '' "$table \$'no\\n\\e[2Jx/f'" 'true'
row "a read-only file of the user's own is refused and kept" user 3 \
  '^quelvarin-cli: cannot write output: f: Permission denied$' "$old; chown $U f; chmod 444 f" "$table f" \
  "$is_old && [ \"\$(stat -c %a f)\" = 444 ]"
row "a writable file in a read-only folder is written in place" user 0 '' \
  'mkdir d; echo old > d/f; chmod 666 d/f; chmod 555 d' "$table d/f" \
  'cmp d/f "$WANT" && [ "$(stat -c %a d/f)" = 666 ]'
row "no new file in a read-only folder" user 3 'cannot write output: d/f: Permission denied$' \
  'mkdir d; chmod 555 d' "$table d/f" '[ ! -e d/f ]'
row "another user's writable file is written in place, never given away" root-user 0 '' "$old; chmod 666 f" \
  "$table f" '[ "$(stat -c %u f)" = 0 ] && cmp f "$WANT"'
row "the file-size limit is a write error (EFBIG), the file kept" any 3 \
  'cannot write output: f: File too large$' "$old" 'ulimit -f 1; "$CLI" table K --output f' "$is_old && $only_f"
for signal in INT TERM HUP; do
  number="$(kill -l "$signal")"
  if [ "$stop_in_fsync" = off ]; then
    echo "skip SIG$signal mid-write: no preloaded fsync in this build"
    skipped=$((skipped + 1))
  elif ignored "$number"; then
    echo "skip SIG$signal mid-write: the test runs with SIG$signal ignored"
    skipped=$((skipped + 1))
  else
    row "SIG$signal mid-write ends the program, the file kept" any $((128 + number)) '' "$old" \
      "QUELVARIN_TEST_SIGNAL=$number LD_PRELOAD=\"\$STOP_IN_FSYNC\" $table f" "$is_old && $only_f"
    row "SIG$signal mid-write of a new file leaves nothing" any $((128 + number)) '' '' \
      "QUELVARIN_TEST_SIGNAL=$number LD_PRELOAD=\"\$STOP_IN_FSYNC\" $table f" '[ -z "$(ls -A)" ]'
  fi
done

echo "$skipped skipped"
if [ "$failures" -gt 0 ]; then echo "$failures failed"; exit 1; fi
echo "all passed"

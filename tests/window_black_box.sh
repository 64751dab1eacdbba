#!/usr/bin/env bash
# Drives the calculator as a technician does, from the keyboard and the
# clipboard, on an X server with a window manager, and compares what it copies
# with quelvarin-cli: a result goes as soon as the entry changes, "Error" is
# never copied, the unit keys, and a reference table that follows the main
# window's unit and junction and opens beside it.
# Usage: window_black_box.sh QUELVARIN QUELVARIN_CLI
set -u
app="$1"
cli="$2"
source "$(dirname "$0")/x_session.sh"
x_require Xvfb openbox xdotool xclip xprop
export APP="$app" CLI="$cli"
(
  x_start 1920x1080 || exit 1
  work="$X_WORK"
  "$APP" >"$work/app.log" 2>&1 & pid=$!
  X_PIDS+=("$pid")
  failures=0
  finish() { exit "$1"; }
  fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Quelvarin$" | head -1)
  [ -n "$window" ] || { echo "no window titled Quelvarin"; cat "$work/app.log"; finish 1; }
  activate() { x_activate "$1"; }
  activate "$window"
  keys() { xdotool key --clearmodifiers --delay 80 "$@"; sleep 0.3; }
  typed() { xdotool type --delay 80 -- "$1"; sleep 0.3; }
  # What Ctrl+C leaves on the clipboard, which held "sentinel" before.
  # (xclip stays to serve "sentinel" until another program takes the
  # clipboard: it must not hold the output of a command substitution.)
  copied() {
    printf sentinel | xclip -selection clipboard -i >/dev/null 2>&1
    sleep 0.2
    keys ctrl+c
    timeout 10 xclip -selection clipboard -o 2>/dev/null
  }
  expect() {  # what, got, wanted
    if [ "$2" != "$3" ]; then fail "$1: got \"$2\", wanted \"$3\""; else echo "ok: $1"; fi
  }

  # A result beside its own entry only.
  typed 1000; keys Return
  expect "1000 uV on type K" "$(copied)" "$("$CLI" convert mv-to-temp K 1000)"
  typed 2
  expect "a result after the entry changed" "$(copied)" sentinel
  keys Escape; typed 60000; keys Return
  expect "Copy on Error" "$(copied)" sentinel

  # The unit keys, temperature to EMF.
  keys ctrl+2
  for unit in F K C; do
    case $unit in F) t=212 ;; K) t=373.15 ;; C) t=100 ;; esac
    keys "ctrl+shift+$(echo $unit | tr FKC fkc)"
    typed "$t"; keys Return
    expect "$t in $unit" "$(copied)" "$("$CLI" convert --unit $unit temp-to-mv K "$t")"
  done

  # The reference table: opened in °C with the junction at 0 ...
  row() {  # the printed row labelled $1 of a table as tab-separated text
    awk -v label="$1" "\$1 == label { out = \$1; for (i = 2; i <= NF; ++i) out = out \"\t\" \$i; print out; exit }"
  }
  keys ctrl+t
  table=$(timeout 20 xdotool search --sync --onlyvisible --name "^Reference Table$" | head -1)
  [ -n "$table" ] || { fail "no table window"; finish 1; }
  activate "$table"
  keys ctrl+a; copied >"$work/first.tsv"
  expect "the table in degC" "$(grep -P "^100\t" "$work/first.tsv")" \
    "$("$CLI" table K --layout rows | row 100)"
  eval "$(xdotool getwindowgeometry --shell "$window" | sed s/^/MAIN_/)"
  eval "$(xdotool getwindowgeometry --shell "$table" | sed s/^/TABLE_/)"
  if [ $((TABLE_X + TABLE_WIDTH)) -le "$MAIN_X" ] || [ "$TABLE_X" -ge $((MAIN_X + MAIN_WIDTH)) ]; then
    echo "ok: the table opens beside the main window"
  else
    fail "the table at $TABLE_X+$TABLE_WIDTH covers the main window at $MAIN_X+$MAIN_WIDTH"
  fi

  # ... then the main window goes to °F with the junction at 68 °F.
  activate "$window"
  keys ctrl+shift+f
  keys alt+o; keys r
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Reference Junction$" | head -1)
  [ -n "$dialog" ] || { fail "no junction dialog"; finish 1; }
  typed 68; keys Return
  activate "$window"
  keys ctrl+t
  activate "$table"
  keys ctrl+a; copied >"$work/followed.tsv"
  expect "the table in degF, junction 68 degF" "$(grep -P "^100\t" "$work/followed.tsv")" \
    "$("$CLI" table K --unit F --ref-junction 68 --layout rows | row 100)"
  grep -qF "$(printf "\xc2\xb0F\t0\t1\t")" "$work/followed.tsv" || fail "no degF headings in the table"

  kill -0 "$pid" 2>/dev/null || { fail "the calculator ended"; cat "$work/app.log"; }
  finish $((failures > 0))
)

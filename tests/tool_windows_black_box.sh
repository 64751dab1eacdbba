#!/usr/bin/env bash
# The tool windows (Calibrated Sensors, Loop Check) under a real window
# manager: ordinary windows with no transient hint, opened beside the main
# window where the screen has room, each whole on the screen with its frame,
# at 1600x1000, at 144 dpi (a scale of 1.5) there, and at 1024x768; the main
# window, activated again, takes its own keys.
# Usage: tool_windows_black_box.sh QUELVARIN
set -u
app="$1"
for tool in xvfb-run Xvfb openbox xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
export APP="$app"
failures=0
run() {  # screen, scale
  SCREEN="$1" SCALE="$2" xvfb-run -a -s "-screen 0 ${1}x24" bash -c '
    set -u
    unset QT_QPA_PLATFORM
    [ "$SCALE" = 1 ] || export QT_SCALE_FACTOR="$SCALE"
    work=$(mktemp -d); trap "rm -rf \"$work\"" EXIT
    export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
    chmod 700 "$work"
    mkdir -p "$work/config/quelvarin"
    # Eight sub-ranges: the tallest form there is.
    {
      printf "[[sensor]]\nname = \"SPRT 8\"\nkind = \"its90\"\nrtpw = 25.5\n"
      for sub in "4 a b" "5 a b" "6 a b c d" "7 a b c" "8 a b" "9 a b" "10 a" "11 a"; do
        set -- $sub; printf "[[sensor.subrange]]\nnumber = %s\n" "$1"; shift
        for letter in "$@"; do printf "%s = 0\n" "$letter"; done
      done
    } >"$work/config/quelvarin/sensors.toml"
    openbox >/dev/null 2>&1 & wm=$!
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
    "$APP" >"$work/app.log" 2>&1 & pid=$!
    failures=0
    finish() { kill "$pid" "$wm" 2>/dev/null; wait "$pid" "$wm" 2>/dev/null; exit "$1"; }
    fail() { echo "FAIL [$SCREEN x$SCALE]: $*"; failures=$((failures + 1)); }
    ok() { echo "ok [$SCREEN x$SCALE]: $*"; }
    find_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1; }
    activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; sleep 0.4; }
    keys() { xdotool key --clearmodifiers --delay 80 "$@"; sleep 0.5; }
    main=$(find_window "^Quelvarin$")
    [ -n "$main" ] || { echo "no main window"; cat "$work/app.log"; finish 1; }
    screen_w=${SCREEN%x*}; screen_h=${SCREEN#*x}
    # The window with its frame: X Y W H. (xwininfo: xdotool adds the frame
    # to the position it reports once more.)
    outer() {
      eval "$(xwininfo -id "$1" | awk "/Absolute upper-left X/ { print \"X=\" \$4 } /Absolute upper-left Y/ { print \"Y=\" \$4 }
                                      /^ *Width:/ { print \"WIDTH=\" \$2 } /^ *Height:/ { print \"HEIGHT=\" \$2 }")"
      set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
      echo $((X - ${1:-0})) $((Y - ${3:-0})) $((WIDTH + ${1:-0} + ${2:-0})) $((HEIGHT + ${3:-0} + ${4:-0}))
    }
    check() {  # name, window id
      local name="$1" id="$2"
      if xprop -id "$id" WM_TRANSIENT_FOR | grep -q "window id"; then
        fail "$name carries a transient hint"
      else
        ok "$name is an ordinary window"
      fi
      read -r x y w h <<<"$(outer "$id")"
      if [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ]; then
        ok "$name ($w x $h at $x,$y) is whole on the screen"
      else
        fail "$name ($w x $h at $x,$y, frame counted) leaves the $SCREEN screen"
      fi
      read -r mx my mw mh <<<"$(outer "$main")"
      if [ $((x + w)) -le "$mx" ] || [ "$x" -ge $((mx + mw)) ]; then
        ok "$name opens beside the main window"
      elif [ $((mx - w)) -ge 0 ] || [ $((mx + mw + w)) -le "$screen_w" ]; then
        fail "$name at $x+$w covers the main window at $mx+$mw though the screen has room beside it"
      else
        ok "$name cannot lie beside the main window on this screen"
      fi
    }

    # On a loaded machine a key may come before the window takes keys: the
    # main window is made active again and the key given again.
    open_with() {  # window title, keys...
      local title="$1" id="" _
      shift
      for _ in 1 2 3; do
        activate "$main"
        for k in "$@"; do keys "$k"; done
        id=$(timeout 10 xdotool search --sync --onlyvisible --name "$title" | head -1)
        [ -n "$id" ] && break
      done
      echo "$id"
    }
    sensors=$(open_with "^Calibrated Sensors" ctrl+k)
    [ -n "$sensors" ] || { fail "no Calibrated Sensors window"; finish 1; }
    sleep 0.5  # the frame settles
    check "Calibrated Sensors" "$sensors"
    # Back in the main window, its menu keys are its own.
    loop=$(open_with "^Loop Check$" alt+t l)
    if [ -n "$loop" ]; then ok "Alt+T, L in the main window opens Loop Check"; else fail "Alt+T, L opened no Loop Check"; finish 1; fi
    sleep 0.5
    check "Loop Check" "$loop"
    if xdotool search --onlyvisible --name "^Reference Table - " >/dev/null 2>&1; then
      fail "the keys reached Calibrated Sensors (its table opened)"
    fi
    kill -0 "$pid" 2>/dev/null || { fail "the calculator ended"; cat "$work/app.log"; }
    finish $((failures > 0))
  ' || failures=$((failures + 1))
}
run 1600x1000 1
run 1600x1000 1.5
run 1024x768 1
exit $((failures > 0))

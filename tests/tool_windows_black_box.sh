#!/usr/bin/env bash
# The tool windows (Calibrated Sensors, its Fit from Points dialog, Loop
# Check) and the reference table under a real window manager: ordinary
# windows with no transient hint (the Fit dialog excepted), opened beside the
# main window where the screen has room, each whole on the screen with its
# frame and its buttons, and no text cut (the program's layout report) with
# figures in them: at 1600x1000, at a 14 pt desktop font, in a dark Fusion
# theme, at 144 dpi (a scale of 1.5) and at 1024x768. The main window,
# activated again, takes its own keys. Prints each window's geometry.
# Usage: tool_windows_black_box.sh QUELVARIN
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_require Xvfb openbox xdotool xprop xwininfo xclip
export APP="$1"
failures=0

# case: screen, scale, font points (0: the default font), theme (light or dark)
run() (
  SCREEN="$1" SCALE="$2" POINTS="$3" THEME="$4"
  label="$SCREEN x$SCALE"
  [ "$POINTS" = 0 ] || label="$label ${POINTS}pt"
  [ "$THEME" = dark ] && label="$label dark"
  failures=0
  fail() { echo "FAIL [$label]: $*"; failures=$((failures + 1)); }
  ok() { echo "ok [$label]: $*"; }
  x_start "$SCREEN" || exit 1
  [ "$SCALE" = 1 ] || export QT_SCALE_FACTOR="$SCALE"
  if [ "$POINTS" != 0 ] || [ "$THEME" = dark ]; then x_theme "${POINTS/#0/10}" "$THEME"; fi
  mkdir -p "$XDG_CONFIG_HOME/quelvarin"
  # Eight sub-ranges, the tallest form there is, and the widest figure of
  # the conversion panel (an NTC at -55 degC).
  {
    printf "[[sensor]]\nname = \"SPRT 8\"\nkind = \"its90\"\nrtpw = 25.5\n"
    for sub in "4 a b" "5 a b" "6 a b c d" "7 a b c" "8 a b" "9 a b" "10 a" "11 a"; do
      set -- $sub; printf "[[sensor.subrange]]\nnumber = %s\n" "$1"; shift
      for letter in "$@"; do printf "%s = 0\n" "$letter"; done
    done
    printf "[[sensor]]\nname = \"NTC 10k lot 3\"\nkind = \"steinhart-hart\"\n"
    printf "A = 1.129148e-3\nB = 2.34125e-4\nC = 8.76741e-8\n"
  } >"$XDG_CONFIG_HOME/quelvarin/sensors.toml"
  QUELVARIN_LAYOUT_REPORT=1 "$APP" >"$X_WORK/app.log" 2>&1 &
  pid=$!
  X_PIDS+=("$pid")
  main=$(x_find "^Quelvarin$")
  [ -n "$main" ] || { echo "no main window"; cat "$X_WORK/app.log"; exit 1; }
  screen_w=${SCREEN%x*}; screen_h=${SCREEN#*x}

  # What the window's latest layout report says.
  report() {  # object name
    sleep 1  # the report comes within a quarter of a second of a change
    grep "^layout: $1 " "$X_WORK/app.log" | tail -1
  }
  check() {  # name, window id, object name, transient allowed
    local name="$1" id="$2" object="$3" line x y w h mx my mw mh
    if [ -z "${4:-}" ] && xprop -id "$id" WM_TRANSIENT_FOR | grep -q "window id"; then
      fail "$name carries a transient hint"
    fi
    read -r x y w h <<<"$(x_outer "$id")"
    read -r mx my mw mh <<<"$(x_outer "$main")"
    echo "   [$label] $name: ${w}x${h} at $x,$y with its frame; main window ${mw}x${mh} at $mx,$my"
    if [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ]; then
      ok "$name is whole on the screen"
    else
      fail "$name (${w}x${h} at $x,$y, frame counted) leaves the $SCREEN screen"
    fi
    if [ -z "${4:-}" ]; then
      if [ $((x + w)) -le "$mx" ] || [ "$x" -ge $((mx + mw)) ]; then
        ok "$name opens beside the main window"
      elif [ $((mx - w)) -ge 0 ] || [ $((mx + mw + w)) -le "$screen_w" ]; then
        fail "$name at $x+$w covers the main window at $mx+$mw though the screen has room beside it"
      fi
    fi
    line=$(report "$object")
    case "$line" in
      "") fail "no layout report for $name" ;;
      *"cut: none") ok "$name shows every text whole, its buttons inside it" ;;
      *) fail "$name: ${line#*cut: }" ;;
    esac
    # The case is what it says: the font and the theme reached the window.
    [ "$POINTS" = 0 ] || [[ "$line" == *" font=$POINTS "* ]] || fail "$name is not at $POINTS pt: $line"
    if [ "$THEME" = dark ]; then
      [[ "$line" == *" style=fusion window=#353535 "* ]] || fail "$name is not in the dark Fusion theme: $line"
    fi
  }
  copied() {  # keys that copy
    printf sentinel | xclip -selection clipboard -i >/dev/null 2>&1
    sleep 0.2
    x_keys "$@"
    timeout 10 xclip -selection clipboard -o 2>/dev/null
  }
  # On a loaded machine a key may come before the window takes keys: the
  # window is made active again and the keys given again.
  open_with() {  # window title, window to activate, keys...
    local title="$1" from="$2" id="" _
    shift 2
    for _ in 1 2 3; do
      x_activate "$from"
      x_keys "$@"
      id=$(x_find "$title" 10)
      [ -n "$id" ] && break
    done
    echo "$id"
  }

  sensors=$(open_with "^Calibrated Sensors" "$main" ctrl+k)
  [ -n "$sensors" ] || { fail "no Calibrated Sensors window"; exit 1; }
  # The NTC profile converts -55 degC, its widest figure.
  for _ in 1 2 3; do  # a key a loaded machine missed: the whole entry again
    x_activate "$sensors"
    x_keys alt+p End
    x_keys alt+r Home Down
    x_keys alt+u ctrl+a
    x_type -55
    figure=$(copied Tab Tab ctrl+a ctrl+c)
    [ "$figure" = 962390.9754 ] && break
  done
  [ "$figure" = 962390.9754 ] || fail "the NTC at -55 degC converted to \"$figure\", wanted 962390.9754"
  check "Calibrated Sensors" "$sensors" frmSensors

  # Its Fit from Points dialog, with a cvd fit from pasted points.
  fit=$(open_with "^Fit from Points$" "$sensors" alt+f)
  if [ -z "$fit" ]; then
    fail "Alt+F opened no Fit from Points dialog"
  else
    printf "0\t100.0000\n100\t138.5055\n200\t175.8560\n-50\t80.3063\n300\t212.0515\n" |
      xclip -selection clipboard -i >/dev/null 2>&1
    sleep 0.2
    x_activate "$fit"
    x_keys alt+p
    x_keys alt+f
    check "Fit from Points" "$fit" frmFit transient
    x_keys Escape
  fi

  # Back in the main window, its menu keys are its own.
  loop=$(open_with "^Loop Check$" "$main" alt+t l)
  if [ -n "$loop" ]; then ok "Alt+T, L in the main window opens Loop Check"; else fail "Alt+T, L opened no Loop Check"; exit 1; fi
  xdotool search --onlyvisible --name "^Reference Table - " >/dev/null 2>&1 &&
    fail "the keys reached Calibrated Sensors (its table opened)"
  # Measured currents in the first two rows: Tab from Notes enters the
  # table, the arrows reach the Measured column.
  x_activate "$loop"
  x_keys alt+n Tab ctrl+Home Right Right Right Right
  x_type 4; x_keys Return Down
  x_type 8.1; x_keys Return Right
  error=$(copied ctrl+c)
  [[ "$error" =~ ^[0-9]+\.[0-9]+$ ]] || fail "the Error cell of 8.1 mA holds \"$error\""
  check "Loop Check" "$loop" frmLoopCheck

  # The reference table from the Help menu: a window of its own as well.
  table=$(open_with "^Reference Table$" "$main" ctrl+t)
  if [ -n "$table" ]; then check "Reference Table" "$table" frmTable; else fail "Ctrl+T opened no Reference Table"; fi

  kill -0 "$pid" 2>/dev/null || { fail "the calculator ended"; cat "$X_WORK/app.log"; }
  exit $((failures > 0))
)

run 1600x1000 1 0 light || failures=$((failures + 1))
run 1600x1000 1 14 light || failures=$((failures + 1))
run 1600x1000 1 0 dark || failures=$((failures + 1))
run 1600x1000 1.5 0 light || failures=$((failures + 1))
run 1024x768 1 0 light || failures=$((failures + 1))
exit $((failures > 0))

# Sourced by the scripts that run the program on a real X server: a fresh
# Xvfb of a given size, openbox managing it, an empty home, and the keys,
# window and geometry helpers the scripts share. Each run goes in a subshell,
# whose exit tears its server down.

# Ends the script as skipped (77) when a tool is missing.
x_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
}

# x_start SCREEN [bare]: Xvfb of SCREEN (e.g. 1600x1000) on a free display,
# with openbox unless "bare"; HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR in a
# fresh folder, $X_WORK. Returns 1 when the server does not come up.
x_start() {
  unset QT_QPA_PLATFORM
  X_WORK=$(mktemp -d)
  chmod 700 "$X_WORK"
  export HOME="$X_WORK" XDG_CONFIG_HOME="$X_WORK/config" XDG_RUNTIME_DIR="$X_WORK"
  mkdir -p "$X_WORK/config"
  X_PIDS=()
  trap x_stop EXIT
  # The server picks a free display and writes its number once it listens.
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$X_WORK/display" >"$X_WORK/xvfb.log" 2>&1 &
  X_PIDS+=($!)
  local _
  for _ in $(seq 100); do
    [ -s "$X_WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$X_WORK/display" ] || { echo "Xvfb did not start"; cat "$X_WORK/xvfb.log"; return 1; }
  export DISPLAY=":$(head -1 "$X_WORK/display")"
  [ "${2:-}" = bare ] && return 0
  openbox >/dev/null 2>&1 &
  X_PIDS+=($!)
  # A window mapped before the manager is up may never be managed: wait for
  # the manager to announce itself first.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  echo "openbox did not start"
  return 1
}

# Ends what x_start started (and any pid the caller added to X_PIDS).
x_stop() {
  local pid
  for ((i = ${#X_PIDS[@]} - 1; i >= 0; --i)); do
    pid=${X_PIDS[i]}
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  X_PIDS=()
  [ -n "${X_WORK:-}" ] && rm -rf "$X_WORK"
}

# x_theme POINTS [dark]: the desktop font at POINTS and, with "dark", a
# dark palette in the Fusion style, set as a desktop sets them: through the
# platform theme that reads the desktop's settings file.
x_theme() {
  export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5
  {
    printf "[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n" "$1"
    printf "[KDE]\nwidgetStyle=Fusion\n"
    if [ "${2:-}" = dark ]; then
      printf "[Colors:Window]\nBackgroundNormal=53,53,53\nForegroundNormal=239,240,241\n"
      printf "[Colors:View]\nBackgroundNormal=35,35,35\nForegroundNormal=239,240,241\n"
      printf "[Colors:Button]\nBackgroundNormal=60,60,60\nForegroundNormal=239,240,241\n"
      printf "[Colors:Selection]\nBackgroundNormal=42,130,218\nForegroundNormal=255,255,255\n"
    fi
  } >"$XDG_CONFIG_HOME/kdeglobals"
}

x_find() { timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
x_activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; sleep 0.4; }
x_keys() { xdotool key --clearmodifiers --delay 80 "$@"; sleep 0.4; }
x_type() { xdotool type --delay 80 -- "$1"; sleep 0.3; }

# The window with its frame: X Y W H. (xwininfo; xdotool adds the frame to
# the position it reports once more.)
x_outer() {
  local X Y WIDTH HEIGHT
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $4 } /Absolute upper-left Y/ { print "Y=" $4 }
                                   /^ *Width:/ { print "WIDTH=" $2 } /^ *Height:/ { print "HEIGHT=" $2 }')"
  set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | grep "=" | sed 's/.*= //; s/,//g')
  echo $((X - ${1:-0})) $((Y - ${3:-0})) $((WIDTH + ${1:-0} + ${2:-0})) $((HEIGHT + ${3:-0} + ${4:-0}))
}

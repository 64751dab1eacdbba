#!/usr/bin/env bash
# Starts the calculator on a fresh Xvfb server and checks that a top-level
# window titled "Quelvarin" appears and the program stays up.
set -u
app="$1"
if ! command -v xvfb-run >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "xvfb-run or xwininfo missing"; exit 77
fi
export APP="$app"
xvfb-run -a bash -c '
  unset QT_QPA_PLATFORM
  "$APP" & pid=$!
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Quelvarin\""; then
      sleep 1
      if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; echo "window up"; exit 0; fi
      echo "exited after showing its window"; exit 1
    fi
    kill -0 "$pid" 2>/dev/null || { echo "exited before showing a window"; exit 1; }
    sleep 0.1
  done
  kill "$pid"; echo "no window titled Quelvarin"; exit 1
'

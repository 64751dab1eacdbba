#!/usr/bin/env bash
# Starts the calculator on a fresh X server and checks that a top-level
# window titled "Quelvarin" appears and the program stays up.
set -u
source "$(dirname "$0")/x_session.sh"
x_require Xvfb xwininfo
(
  x_start 1024x768 bare || exit 1
  "$1" & pid=$!
  X_PIDS+=("$pid")
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Quelvarin\""; then
      sleep 1
      if kill -0 "$pid" 2>/dev/null; then echo "window up"; exit 0; fi
      echo "exited after showing its window"; exit 1
    fi
    kill -0 "$pid" 2>/dev/null || { echo "exited before showing a window"; exit 1; }
    sleep 0.1
  done
  echo "no window titled Quelvarin"; exit 1
)

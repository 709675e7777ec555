#!/usr/bin/env bash
# Runs the example program of a build folder: in a window on $DISPLAY, or for a
# few seconds on a private Xvfb display when none is attached, or on SDL's
# dummy video driver when Xvfb is missing too.
set -euo pipefail
dir=$(cd "${1:-build}" && pwd)
prog="$dir/examples/hello"
[ -x "$prog" ] || { echo "run-demo: $prog is not built" >&2; exit 1; }
cd "$dir/examples"

if [ -n "${DISPLAY:-}" ]; then
  echo "run-demo: running on $DISPLAY (Escape quits)"
  "$prog"
elif command -v Xvfb >/dev/null 2>&1; then
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "run-demo: no display attached, running 5 seconds on Xvfb :$n"
  Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  DISPLAY=":$n" SDL_VIDEODRIVER=x11 "$prog" --seconds 5
else
  echo "run-demo: no display and no Xvfb, running 5 seconds on the dummy video driver"
  SDL_VIDEODRIVER=dummy "$prog" --seconds 5
fi
echo "run-demo: log written to $dir/examples/hello.log"

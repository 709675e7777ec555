#!/usr/bin/env bash
# Headless run of the sprites example for `make examples`: four seconds in a
# window on a private Xvfb while xdotool moves the mouse, so the software
# cursor follows a real pointer; the last frame is saved as a screenshot.
# Without Xvfb it runs on SDL's dummy driver (the program warps the mouse).
set -euo pipefail
build=$1 out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$build/examples/sprites.run"
mkdir -p "$work"
cd "$work"
program="$build/examples/sprites"
# shellcheck source=../../scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
if xvfb_start 800x600x24; then
  trap xvfb_stop EXIT
  SDL_AUDIODRIVER=dummy "$program" --seconds 4 --screenshot "$out/sprites.png" &
  pid=$!
  sleep 1.5
  for x in 120 180 240 300 330; do
    xdotool mousemove "$x" $((x / 2)) || true
    sleep 0.2
  done
  wait "$pid"
else
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --seconds 3 --screenshot "$out/sprites.png"
fi

#!/usr/bin/env bash
# Headless run of the sprites example for `make examples`: three seconds on
# SDL's dummy video driver (which moves the mouse when the program warps it),
# the last frame saved as a screenshot.
set -euo pipefail
build=$1 out=$2
work="$build/examples/sprites.run"
mkdir -p "$work"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/examples/bin/sprites" --seconds 3 --screenshot "$out/sprites.png"

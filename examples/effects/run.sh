#!/usr/bin/env bash
# Headless run of the effects example for `make examples`: the software
# effects on SDL's dummy driver (effects.png), then the OpenGL scene on a
# private Xvfb display with Mesa's software rasteriser (effects-opengl.png).
set -euo pipefail
build=$1 out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
bin="$build/examples/effects"
work="$build/examples/effects.run"
mkdir -p "$work"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --mode software --screenshot "$out/effects.png"
# shellcheck source=../../scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
xvfb_start 800x600x24
trap xvfb_stop EXIT
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" --mode opengl --frames 90 --screenshot "$out/effects-opengl.png"

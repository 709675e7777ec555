#!/usr/bin/env bash
# Headless run of the hello example for `make examples`: two seconds on SDL's
# dummy video driver, the last frame saved as a screenshot.
set -euo pipefail
build=$1 out=$2
work="$build/examples/hello.run"
mkdir -p "$work"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/examples/hello" --seconds 2 --screenshot "$out/hello.png"

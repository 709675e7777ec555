#!/usr/bin/env bash
# Headless run of the media example for `make examples`: SDL's dummy video and
# audio drivers; a frame of the video saved as the screenshot, and what the
# mixer played saved beside it as media.wav.
set -euo pipefail
build=$1 out=$2
clip="$(pwd)/../../tests/data/audio/v96.mpg"
work="$build/examples/media.run"
mkdir -p "$work"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/examples/media" "$clip" \
    --screenshot "$out/media.png" --wav "$out/media.wav"

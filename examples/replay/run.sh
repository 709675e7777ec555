#!/usr/bin/env bash
# Headless run of the replay example for `make examples`: the committed
# session replayed unpaced on SDL's dummy video driver, its last frame saved.
# The picture is the same on every machine.
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
work="$build/examples/replay.run"
mkdir -p "$work"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/examples/replay" \
  --replay "$here/session.kvr" --unpaced --screenshot "$out/replay.png"

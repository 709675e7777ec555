#!/usr/bin/env bash
# Headless run of ImportDemo for `make examples`: its committed input session
# (Tools/TileEngine/examples/ImportDemo_session.kvr) replayed unpaced on SDL's
# dummy video driver in a copy of the demo folder, the last frame saved. The
# picture is the same on every machine. (scripts/run-demo.sh drives the demo
# with real X input instead.)
set -euo pipefail
build=$1 out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$build/examples/importdemo.run"
mkdir -p "$work"
cp "$build/demo/import_bg.bmp" "$build/demo/import_fg.png" "$work/"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/ImportDemo" \
  --replay "$root/Tools/TileEngine/examples/ImportDemo_session.kvr" --unpaced --screenshot "$out/importdemo.png"

#!/usr/bin/env bash
# Headless run of the README's minimal program for `make examples`: it runs
# in a window on a private Xvfb display until SDL turns a SIGTERM into
# SDL_QUIT, the window is saved as a picture first. The same file is the
# README's snippet (scripts/consumer-test.sh checks that and builds it against
# an installed SDK).
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
work="$build/examples/minimal.run"
mkdir -p "$work"
cd "$work"
source "$here/../../scripts/xvfb.sh"
xvfb_start 640x400x24
trap xvfb_stop EXIT
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$build/examples/minimal" &
prog=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "My game" 2>/dev/null | head -n1 || true)
  [ -n "$wid" ] && break
  kill -0 "$prog" 2>/dev/null || break
  sleep 0.1
done
[ -n "$wid" ] && import -window "$wid" "$out/minimal.png" || echo "minimal: no window to save" >&2
kill -TERM "$prog"
wait "$prog"
grep -q "Kelvaron successfully closed." game.log

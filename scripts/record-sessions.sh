#!/usr/bin/env bash
# Records the input sessions the examples and tests replay, with real X input
# (xdotool on a private Xvfb). Run it after changing what a session should
# show, then commit the recordings it writes:
#   Tools/TileEngine/examples/ImportDemo_session.kvr   (ImportDemo, 60/20 fps)
#   examples/replay/session.kvr                        (replay example, 60/30 fps)
# Usage: scripts/record-sessions.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
source "$root/scripts/xvfb.sh"
xvfb_start 800x600x24
prog=""
cleanup() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null || true
  xvfb_stop
}
trap cleanup EXIT

# start_program NAME-OF-WINDOW COMMAND...: runs it and focuses its window.
start_program() {
  local name=$1 wid=""
  shift
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" &
  prog=$!
  for _ in $(seq 100); do
    wid=$(xdotool search --name "$name" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "record-sessions: no window '$name'" >&2; exit 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  WID=$wid
  sleep 0.5
}

finish_program() {
  xdotool key Escape
  wait "$prog"
  prog=""
}

hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# ImportDemo: scroll, pause, smooth, mouse conversion.
(cd "$build/demo" && start_program "ZOVA - Example02: Import" "$build/ImportDemo" \
  --record "$root/Tools/TileEngine/examples/ImportDemo_session.kvr"
 hold Right 1.5
 xdotool key p; hold Left 0.4; xdotool key p
 xdotool key s
 hold Down 0.6
 hold Right 0.8
 xdotool mousemove --window "$WID" 320 200 key c
 sleep 0.3
 finish_program)

# The replay example: a walk of the box with the mouse marker clicking.
mkdir -p "$build/examples/replay.run"
(cd "$build/examples/replay.run" && start_program "Kelvaron replay" "$build/examples/replay" \
  --record "$root/examples/replay/session.kvr"
 hold Right 0.8
 hold Down 0.5
 xdotool mousemove --window "$WID" 60 50
 hold Left 0.4
 xdotool mousedown 1; xdotool mousemove --window "$WID" 200 150; sleep 0.2; xdotool mouseup 1
 hold Up 0.3
 hold Right 0.3
 sleep 0.2
 finish_program)
echo "record-sessions: done"

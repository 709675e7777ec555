#!/usr/bin/env bash
# Runs ImportDemo in the demo folder of a build (it holds the two input
# pictures): in a window on $DISPLAY, or, with no display attached, on a
# private Xvfb display where xdotool plays the keys (arrows, "p", "s", "c",
# Escape) and the window is saved as a PNG screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "${1:-build}" && pwd)
prog="$dir/ImportDemo"
work="$dir/demo"
[ -x "$prog" ] || { echo "run-demo: $prog is not built" >&2; exit 1; }
[ -f "$work/import_bg.bmp" ] && [ -f "$work/import_fg.png" ] || { echo "run-demo: pictures missing in $work" >&2; exit 1; }
cd "$work"

report() {
  echo "run-demo: working directory  $work"
  echo "run-demo: log                $work/Example02_Import.log"
  echo "run-demo: level              $work/mylevel.zvl"
  for f in "$work"/TS-ImportedImage-Layer*.png; do
    [ -e "$f" ] && echo "run-demo: tileset image      $f"
  done
  [ -n "${1:-}" ] && echo "run-demo: screenshot         $1"
  return 0
}

if [ -n "${DISPLAY:-}" ] && [ -z "${KELVARON_DEMO_HEADLESS:-}" ]; then
  echo "run-demo: running on $DISPLAY (arrows scroll, p pause, s smooth, c mouse cell, Escape saves and quits)"
  "$prog"
  report
  exit 0
fi

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "run-demo: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
# The private display is ready only once it answers a client (scripts/xvfb.sh).
source "$here/xvfb.sh"
demo=""
cleanup() {
  if [ -n "$demo" ]; then
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
  fi
  demo=""
  xvfb_stop
}
trap cleanup EXIT

# Starts the display and the demo and waits for its window (wid); 1 when the
# demo ended before its window appeared or none came.
start_demo() {
  xvfb_start 800x600x24 || return 1
  echo "run-demo: no display attached, driving the demo on Xvfb $DISPLAY"
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$prog" &
  demo=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "ZOVA - Example02: Import" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && return 0
    if ! kill -0 "$demo" 2>/dev/null; then
      wait "$demo" 2>/dev/null || true
      demo=""
      echo "run-demo: ImportDemo ended before its window appeared" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "run-demo: no ImportDemo window" >&2
  return 1
}

wid=""
if ! start_demo; then
  # One more try on a fresh display before giving up.
  cleanup
  echo "run-demo: starting again" >&2
  start_demo || { cleanup; report; exit 1; }
fi

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.5

hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
hold Right 2.0                 # both layers scroll, the far one at half speed
xdotool key p; hold Left 0.5; xdotool key p   # paused: the move is ignored
xdotool key s                  # smooth scrolling on
hold Down 0.5
hold Right 1.0
xdotool mousemove --window "$wid" 320 200 key c   # mouse cell and pixel into the log
sleep 0.5

shot="$work/screenshot.png"
import -window "$wid" "$shot"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$demo" 2>/dev/null; then
  echo "run-demo: ImportDemo did not quit on Escape" >&2
  exit 1
fi
wait "$demo" && rc=0 || rc=$?
demo=""
echo "run-demo: ImportDemo exited with $rc"
report "$shot"
exit "$rc"

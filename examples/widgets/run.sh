#!/usr/bin/env bash
# Runs the widgets example on a private Xvfb display and plays a user with
# xdotool: clicks the check button, drags the slider, types a name into the
# input box and presses Apply, then leaves the mouse over the box so the last
# frame, saved as the screenshot, shows the text being edited.
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
work="$build/examples/widgets.run"
mkdir -p "$work" "$out"
cd "$work"
. "$here/../../scripts/xvfb.sh"
xvfb_start 640x480x24
trap xvfb_stop EXIT
SDL_AUDIODRIVER=dummy "$build/examples/widgets" --seconds 9 --screenshot "$out/widgets.png" &
app=$!
wid=$(timeout 20 xdotool search --sync --name "Kelvaron widgets" | head -n1)
[ -n "$wid" ] || { echo "widgets: the window did not appear" >&2; kill "$app"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.8
at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.15; }
click() { at "$1" "$2"; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.2; }
# Fullscreen check button.
click 140 178
# Volume slider: press near its start, drag to about three quarters, release.
at 160 103
xdotool mousedown 1; sleep 0.1
for x in 180 210 240 270 300; do xdotool mousemove --window "$wid" "$x" 103; sleep 0.08; done
xdotool mouseup 1; sleep 0.2
# Name: keys are read while the mouse is over the box; each is held for a
# few frames, shorter than the box's 150 ms repeat.
at 200 63
for k in K e l v a r o n; do
  lower=$(echo "$k" | tr 'A-Z' 'a-z')
  case $k in
    [A-Z]) xdotool keydown shift keydown "$lower" sleep 0.05 keyup "$lower" keyup shift ;;
    *) xdotool keydown "$lower" sleep 0.05 keyup "$lower" ;;
  esac
  sleep 0.2
done
# Apply, then back over the name box for the picture.
click 170 224
at 200 63
wait "$app"
[ -s "$out/widgets.png" ] || { echo "widgets: no screenshot" >&2; exit 1; }
echo "widgets: screenshot $out/widgets.png, log $work/widgets.log"

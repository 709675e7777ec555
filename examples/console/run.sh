#!/usr/bin/env bash
# Headless run of the console example for `make examples`: on a private Xvfb
# display, xdotool opens the console with the back-quote key, types "help",
# "greet Ann" and "debug show" for real, and the program saves its last frame.
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program="$build/examples/console"
work="$build/examples/console.run"
mkdir -p "$work"
cd "$work"
# shellcheck source=../../scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
xvfb_start 640x400x24
trap xvfb_stop EXIT

SDL_AUDIODRIVER=dummy "$program" --seconds 12 --screenshot "$out/console.png" &
pid=$!
window=$(xdotool search --sync --name "Kelvaron console" | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5

# The console reads held keys once per logic frame, and a held key repeats
# after 120 ms: each key goes down for 40 ms and up for 150 ms, all in one
# xdotool run so that starting processes adds no delay while a key is down.
keys_of() {
  local text=$1 i c k args=()
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case "$c" in
      " ") k=space ;;
      *) k=$c ;;
    esac
    args+=(keydown "$k" sleep 0.04 keyup "$k" sleep 0.15)
  done
  echo "${args[@]}"
}
press() {
  # shellcheck disable=SC2046
  xdotool $(keys_of "$1")
}
type_line() {
  press "$1"
  xdotool keydown Return sleep 0.04 keyup Return sleep 0.15
}

xdotool keydown grave sleep 0.04 keyup grave
sleep 1.2   # the console fades in
type_line "help"
type_line "greet Ann"
type_line "debug show"
wait "$pid"

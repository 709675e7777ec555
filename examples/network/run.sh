#!/usr/bin/env bash
# Headless run of the chat example for `make examples`: one process hosts (a
# server and its own client), two more join over loopback; each follows its
# script and prints what it sees. The host's transcript becomes the picture.
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
work="$build/examples/chat.run"
mkdir -p "$work/host" "$work/alice" "$work/bob"
port=$((20000 + RANDOM % 20000))
font="$here/../../data/fonts/console_7x13.png"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
(cd "$work/host" && "$build/examples/chat" --host "$port" --name host --script "$here/host.script" \
   --font "$font" --screenshot "$out/network.png" > ../host.txt) &
hostpid=$!
(cd "$work/alice" && "$build/examples/chat" --join "$port" --name alice --script "$here/alice.script" > ../alice.txt) &
alicepid=$!
(cd "$work/bob" && "$build/examples/chat" --join "$port" --name bob --script "$here/bob.script" > ../bob.txt) &
bobpid=$!
status=0
for pid in $hostpid $alicepid $bobpid; do
  wait "$pid" || status=1
done
for who in host alice bob; do
  echo "--- $who"
  cat "$work/$who.txt"
done
exit "$status"

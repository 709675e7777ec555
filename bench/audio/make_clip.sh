#!/bin/sh
# Regenerates data/v320.mpg, the benchmark's clip: ffmpeg's synthetic test
# picture, 320 x 240, 100 frames at 25 fps, MPEG-1 system stream (smpeg 0.4.5
# needs the explicit mux rate). Free to use: no outside material.
set -e
cd "$(dirname "$0")"
mkdir -p data
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 100 \
       -c:v mpeg1video -q:v 4 -fflags +bitexact -flags:v +bitexact \
       -f mpeg -muxrate 1411200 -packetsize 2048 data/v320.mpg

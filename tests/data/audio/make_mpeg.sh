#!/bin/sh
# Regenerates the MPEG-1 clips of this folder (ffmpeg 5.1 from Debian 12, python3).
set -e
cd "$(dirname "$0")"
Q="-hide_banner -loglevel error -y"
BE="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact"
MUX="-f mpeg -muxrate 1411200 -packetsize 1024"
V="-c:v mpeg1video -q:v 4"
A="-c:a mp2 -b:a 32k -ac 1"
ffmpeg $Q -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 12 $V $BE $MUX v64.mpg
ffmpeg $Q -f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
       -frames:v 12 -t 0.48 $V $A $BE $MUX v64a.mpg
ffmpeg $Q -f lavfi -i testsrc=size=96x64:rate=25 -frames:v 12 $V $BE $MUX v96.mpg
ffmpeg $Q -f lavfi -i sine=frequency=440:sample_rate=44100 -t 0.48 $A $BE $MUX a.mpg
head -c 3584 v64a.mpg > v64a_trunc.mpg
head -c 2048 v64a.mpg > v64a_head.mpg
python3 - <<'PY'
d = bytearray(open('v64.mpg', 'rb').read())
x = 12345
for i in range(0x200, 0x280):
    x = (x * 1103515245 + 12345) & 0x7fffffff
    d[i] = (x >> 16) & 0xff
open('v64_corrupt.mpg', 'wb').write(bytes(d))
PY
sha256sum *.mpg

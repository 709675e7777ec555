#!/usr/bin/env bash
# Runs every benchmark program of a build folder, side by side with its peers.
set -euo pipefail
dir=${1:-build-bench}
for b in "$dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$b" --benchmark_min_time=0.2
done

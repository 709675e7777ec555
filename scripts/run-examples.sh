#!/usr/bin/env bash
# Runs every example program headless and prints where its screenshot is.
# Each example folder with a run.sh takes part: it is called as
#   run.sh BUILD_DIR OUT_DIR
# from its own folder, runs its program (dummy driver, or Xvfb + xdotool, or
# a recorded input session) and writes OUT_DIR/<example>.png (more pictures
# may follow as <example>-<what>.png).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
out="$build/examples/screenshots"
mkdir -p "$out"
failed=0
for script in "$root"/examples/*/run.sh; do
  [ -e "$script" ] || continue
  name=$(basename "$(dirname "$script")")
  echo "examples: $name"
  if ! (cd "$(dirname "$script")" && bash "$script" "$build" "$out"); then
    echo "examples: $name FAILED" >&2
    failed=1
  fi
done
echo "examples: screenshots in $out"
for f in "$out"/*.png; do
  [ -e "$f" ] && echo "  $f"
done
exit "$failed"

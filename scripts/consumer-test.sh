#!/usr/bin/env bash
# The SDK as an installed user sees it: install a build into a temporary
# prefix, move that prefix elsewhere (the package must not remember where it
# was installed), then build the README's minimal program twice, through
# `pkg-config --cflags --libs kelvaron` and through find_package(Kelvaron) in
# a separate CMake project, and run each headless to a clean Quit. The
# snippet is taken from the README itself and must equal
# examples/minimal/main.cpp, so the two cannot drift apart.
#   scripts/consumer-test.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
tmp=$(mktemp -d /tmp/kelvaron-consumer.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
say() { echo "consumer-test: $*"; }
fail() { echo "consumer-test: FAILED: $*" >&2; exit 1; }

snippet="$tmp/game.cpp"
awk '/^## A minimal program/{f=1} f&&/^```cpp/{c=1;next} c&&/^```/{exit} c' "$root/README.md" >"$snippet"
[ -s "$snippet" ] || fail "no C++ block under '## A minimal program' in README.md"
cmp -s "$snippet" "$root/examples/minimal/main.cpp" ||
  fail "README.md's minimal program differs from examples/minimal/main.cpp"

cmake --install "$build" --prefix "$tmp/installed" >/dev/null
mv "$tmp/installed" "$tmp/sdk"
sdk="$tmp/sdk"
pc=$(find "$sdk" -name kelvaron.pc | head -n1)
[ -n "$pc" ] || fail "kelvaron.pc was not installed"
say "SDK installed and moved to $sdk"

# Runs a built program in its own folder on SDL's dummy drivers; SDL turns
# SIGTERM into SDL_QUIT, which ends the README's loop and calls Quit.
run() {
  local prog=$1 work
  work=$(dirname "$prog")/run
  mkdir -p "$work"
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_LIBRARY_PATH="$libdir" exec "$prog") &
  local pid=$! rc=0
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$prog ended before it was asked to quit"
  kill -TERM "$pid"
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || fail "$prog exited with $rc"
  grep -q "Kelvaron successfully closed." "$work/game.log" || fail "$prog did not reach a clean Quit (see $work/game.log)"
  say "$prog ran and quit cleanly"
}

export PKG_CONFIG_PATH="$(dirname "$pc")"
libdir=$(pkg-config --variable=libdir kelvaron)
case "$(pkg-config --cflags kelvaron)" in
  *"$sdk"*) ;;
  *) fail "pkg-config points outside the installed SDK: $(pkg-config --cflags kelvaron)" ;;
esac
mkdir -p "$tmp/pc"
# shellcheck disable=SC2046
g++ -o "$tmp/pc/game" "$snippet" $(pkg-config --cflags --libs kelvaron) || fail "pkg-config build"
run "$tmp/pc/game"

mkdir -p "$tmp/cmake-src"
cp "$snippet" "$tmp/cmake-src/game.cpp"
cat >"$tmp/cmake-src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(game CXX)
find_package(Kelvaron REQUIRED)
add_executable(game game.cpp)
target_link_libraries(game Kelvaron::Kelvaron)
CMAKE
cmake -S "$tmp/cmake-src" -B "$tmp/cmake" -DCMAKE_PREFIX_PATH="$sdk" >/dev/null || fail "find_package(Kelvaron)"
cmake --build "$tmp/cmake" >/dev/null || fail "CMake build"
run "$tmp/cmake/game"
say "both builds of the README's program passed"

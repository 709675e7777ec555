#!/usr/bin/env bash
# Installs the Debian packages the SDK, its tests, demo and benchmarks need.
# Idempotent: when everything is present it only runs dpkg-query and exits.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  libsdl1.2-dev libsdl-mixer1.2-dev libsdl-net1.2-dev libsmpeg-dev
  libtinyxml-dev libpng-dev zlib1g-dev libucl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
  libgl-dev libgl1-mesa-dri x11-utils
  clang libclang-rt-14-dev
)
# Peers measured side by side in the benchmarks only.
if [ "${KELVARON_BENCH_PEERS:-0}" = 1 ]; then
  PACKAGES+=(libsdl-gfx1.2-dev libsdl-image1.2-dev libguichan-dev libenet-dev libsdl2-dev)
  PACKAGES+=(smpeg-plaympeg)   # smpeg's own player, beside IVideo
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

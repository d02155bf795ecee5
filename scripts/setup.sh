#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the package need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev libx11-dev libgl-dev fonts-dejavu-core
  libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgcrypt20-dev libengine-gost-openssl libcrypto++-dev libssl-dev
  age
  valgrind xvfb xauth xdotool x11-utils imagemagick
  libfuse3-dev fuse3
  clang libclang-rt-14-dev
  qt6-svg-dev dpkg-dev file lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

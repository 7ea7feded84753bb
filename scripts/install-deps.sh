#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libgles2 libegl1 mesa-utils
  libbullet-dev librecast-dev libimgui-dev
  libopenal-dev libopenal1 libsndfile1-dev
  libstb-dev nlohmann-json3-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libtinygltf-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth clang-format
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -y -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

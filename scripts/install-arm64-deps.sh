#!/usr/bin/env bash
# Installs what the aarch64 cross build and its emulated tests need: Debian's
# cross compilers and user-mode emulation on the host, and the arm64 variants
# of every library the game links, laid out as a sysroot (ARM64_SYSROOT,
# default /opt/arm64-sysroot). Safe to run again: what is there is kept.
#
# The machine is shared with native builds, so no host package may change.
# The arm64 libraries go into a sysroot rather than through multiarch because
# multiarch makes every shared library's amd64 copy follow the arm64 one's
# version: whenever the archive is ahead of the host, installing libc6:arm64
# upgrades the host's libc6. The host tools are installed only when apt's plan
# (simulated first) removes, upgrades or downgrades nothing already installed.
# crossbuild-essential-arm64 is left out on purpose: its dpkg-cross pulls a
# newer perl onto the host.
set -euo pipefail

SYSROOT="${ARM64_SYSROOT:-/opt/arm64-sysroot}"
STATE="$SYSROOT.apt"

HOST_PACKAGES=(gcc-aarch64-linux-gnu g++-aarch64-linux-gnu qemu-user)
ARM64_PACKAGES=(
  libc6-dev libstdc++6
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libgles2 libegl1
  libbullet-dev librecast-dev libimgui-dev
  libopenal-dev libopenal1 libsndfile1-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libstb-dev nlohmann-json3-dev libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${HOST_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -y -qq || true
  plan=$($SUDO apt-get install -s -y --no-install-recommends "${missing[@]}" 2>&1) || {
    echo "$plan" >&2
    echo "install-arm64-deps: apt cannot install ${missing[*]}" >&2
    exit 1
  }
  # "Remv" is a removal; "Inst name [installed] (candidate" replaces an installed package.
  if echo "$plan" | grep -qE '^(Remv |Inst [^ ]+ \[)'; then
    echo "$plan" | grep -E '^(Remv |Inst [^ ]+ \[)' >&2
    echo "install-arm64-deps: refusing: installing ${missing[*]} would change host packages" >&2
    exit 1
  fi
  echo "install-arm64-deps: installing ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

stamp="$SYSROOT/.packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${ARM64_PACKAGES[*]}" ]; then
  echo "install-arm64-deps: everything is installed (sysroot $SYSROOT)"
  exit 0
fi

# apt needs the arm64 package lists; adding the architecture installs nothing.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
  $SUDO apt-get update -y -qq || true
fi

# A private, empty package database: apt resolves the arm64 closure from
# scratch and only downloads; the host's database is never touched.
echo "install-arm64-deps: laying out the arm64 sysroot in $SYSROOT"
$SUDO mkdir -p "$STATE/archives/partial"
$SUDO touch "$STATE/status"
$SUDO apt-get -q -y --download-only --no-install-recommends \
  -o Dir::State::status="$STATE/status" -o Dir::Cache::archives="$STATE/archives" \
  -o APT::Architecture=arm64 -o 'APT::Architectures::=arm64' -o Debug::NoLocking=1 \
  install "${ARM64_PACKAGES[@]}" > "$STATE/download.log" 2>&1 || {
  cat "$STATE/download.log" >&2
  echo "install-arm64-deps: could not download the arm64 packages" >&2
  exit 1
}

tmp="$SYSROOT.new"
$SUDO rm -rf "$tmp"
$SUDO mkdir -p "$tmp"
for deb in "$STATE"/archives/*.deb; do
  $SUDO dpkg-deb -x "$deb" "$tmp"
done
# Absolute links (libfoo.so -> /lib/...) must point inside the sysroot, or the
# linker and the emulator would follow them onto the host.
find "$tmp" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  $SUDO ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$tmp$target")" "$link"
done
echo "${ARM64_PACKAGES[*]}" | $SUDO tee "$tmp/.packages" > /dev/null
$SUDO rm -f "$STATE"/archives/*.deb  # unpacked: the machine's disk is shared
$SUDO rm -rf "$SYSROOT"
$SUDO mv "$tmp" "$SYSROOT"
echo "install-arm64-deps: sysroot ready ($(du -sh "$SYSROOT" | cut -f1))"

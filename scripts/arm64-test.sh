#!/usr/bin/env bash
# Runs the aarch64 build's tests under user-mode emulation, plays a level
# headless on both machines and checks the two dumps agree.
#   scripts/arm64-test.sh ARM64_BUILD NATIVE_BUILD [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
ARM=${1:-build-arm64}
NATIVE=${2:-build}
JOBS=${3:-$(nproc)}
SYSROOT=$(sed -n 's/^GAME_ARM64_SYSROOT:PATH=//p' "$ARM/CMakeCache.txt" 2>/dev/null || true)
SYSROOT=${SYSROOT:-${ARM64_SYSROOT:-/opt/arm64-sysroot}}

if ! command -v qemu-aarch64 > /dev/null; then
  echo "arm64-test: skipped: qemu-aarch64 is not installed (user-mode emulation unavailable)"
  exit 0
fi
if ! qemu-aarch64 -L "$SYSROOT" "$ARM/bin/test_math" --gtest_list_tests > /dev/null 2>&1; then
  echo "arm64-test: skipped: $ARM/bin/test_math does not start under qemu-aarch64 -L $SYSROOT"
  exit 0
fi

start=$(date +%s)
# llvmpipe's generated code crashes under emulation when it draws soft shadows
# (the renderer's shadow tests, the graphics presets' quality list); softpipe
# interprets shaders instead. Everything else keeps llvmpipe, which is many
# times faster there (the windowed prefs test takes minutes under softpipe).
softpipe='^(test_render|test_settings)$'
(cd "$ARM" && ctest --output-on-failure -j "$JOBS" -E "$softpipe" &&
  GALLIUM_DRIVER=softpipe ctest --output-on-failure -j "$JOBS" -R "$softpipe")

# The same level, the same frames, on both machines.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frames=300
common=(--headless --assets assets --scene Level --frames "$frames" --seed 7)
"$NATIVE/bin/game" "${common[@]}" --dump "$out/native.json" 2> "$out/native.log"
qemu-aarch64 -L "$SYSROOT" "$ARM/bin/game" "${common[@]}" --dump "$out/arm64.json" 2> "$out/arm64.log"
GAME_DUMP_NATIVE="$out/native.json" GAME_DUMP_OTHER="$out/arm64.json" \
  "$NATIVE/bin/test_app" --gtest_filter='CrossMachineDump.*' --gtest_brief=1
echo "arm64-test: passed in $(($(date +%s) - start)) s"

#!/usr/bin/env bash
# Soak: every build-list scene played headless by a seeded random-input player
# in the sanitizer build, resident memory required flat after warm-up.
# SOAK_FRAMES frames per scene (default 20000; CI uses a short run), SOAK_SEED.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
if [ "${1:-}" != "--no-build" ]; then
  make --no-print-directory fuzz-build JOBS="$JOBS" >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target game >/dev/null
fi
exec python3 scripts/soak.py build-fuzz/bin/game --frames "${SOAK_FRAMES:-20000}" --seed "${SOAK_SEED:-1}"

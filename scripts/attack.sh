#!/usr/bin/env bash
# Whole-game damaged-file cases (pictures, video, scenes, prefs, input scripts,
# navigation cache) played through the game command, in the sanitizer build when
# it is there (make sanitize builds it). ATTACK_CASES cases from ATTACK_SEED.
set -euo pipefail
cd "$(dirname "$0")/.."
GAME="${GAME:-build-asan/bin/game}"
[ -x "$GAME" ] || GAME=build/bin/game
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec python3 scripts/attack.py "$GAME" --cases "${ATTACK_CASES:-48}" --seed "${ATTACK_SEED:-1}" --timeout 120

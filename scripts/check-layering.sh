#!/usr/bin/env bash
# Fails when the object model reaches above itself: a file under
# src/platform/core/ or src/platform/reflect/ (the platform_core library)
# may include headers of core/, reflect/ and math/ only. Input, prefs, scenes
# and every facility come to a World through platform/engine/, above it.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]platform/' src/platform/core src/platform/reflect |
  grep -vE '[<"]platform/(core|reflect|math)/' || true)
bad+=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\./' src/platform/core src/platform/reflect || true)
if [ -n "$bad" ]; then
  echo "check-layering: the object model includes a header from a layer above it:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "check-layering: core and reflect include only core, reflect and math"

#!/usr/bin/env bash
# The committed models are what the scripts build: rebuilds them into a
# scratch folder and compares byte for byte.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
python3 "$root/tools/art/creatures.py" "$scratch/enemies" >/dev/null
python3 "$root/tools/art/hands.py" "$scratch/player" >/dev/null
python3 "$root/tools/art/textures.py" "$scratch/textures" >/dev/null
python3 "$root/tools/art/props.py" "$scratch/props" >/dev/null
python3 "$root/tools/art/fixtures.py" "$scratch/fixtures" >/dev/null
python3 "$root/tools/art/spaces.py" "$scratch/spaces" >/dev/null
status=0
for f in "$scratch"/enemies/*; do
  cmp -s "$f" "$root/assets/enemies/models/$(basename "$f")" || { echo "stale: assets/enemies/models/$(basename "$f")"; status=1; }
done
for f in "$scratch"/textures/*; do
  cmp -s "$f" "$root/assets/textures/models/$(basename "$f")" || { echo "stale: assets/textures/models/$(basename "$f")"; status=1; }
done
for f in "$scratch"/props/*; do
  cmp -s "$f" "$root/assets/world/models/$(basename "$f")" || { echo "stale: assets/world/models/$(basename "$f")"; status=1; }
done
for f in "$scratch"/player/*; do
  cmp -s "$f" "$root/assets/player/models/$(basename "$f")" || { echo "stale: assets/player/models/$(basename "$f")"; status=1; }
done
for f in "$scratch"/fixtures/*; do
  cmp -s "$f" "$root/tests/fixtures/render/$(basename "$f")" || { echo "stale: tests/fixtures/render/$(basename "$f")"; status=1; }
done
for f in "$scratch"/spaces/*; do
  cmp -s "$f" "$root/assets/textures/spaces/$(basename "$f")" || { echo "stale: assets/textures/spaces/$(basename "$f")"; status=1; }
done
[ $status -eq 0 ] && echo "art: the committed models match their scripts"
exit $status

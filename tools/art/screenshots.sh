#!/usr/bin/env bash
# Screenshots of every monster in each of its clips, rendered off-screen by
# the game itself, into docs/screenshots/ (or the folder given).
#   bash tools/art/screenshots.sh [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/docs/screenshots}"
game="$root/build/bin/game"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"
cp -r "$root/assets" "$scratch/assets"
for clip in idle walk attack death; do
  python3 "$root/tools/art/gallery.py" "$scratch/assets" "$clip"
  # Frame 50 catches walks mid-stride, 33 attacks mid-swing; deaths have fallen by 100.
  case "$clip" in attack) frame=33 ;; death) frame=100 ;; *) frame=50 ;; esac
  SDL_VIDEODRIVER=offscreen "$game" --headless --assets "$scratch/assets" --scene scenes/art_gallery.scene.json \
    --frames $((frame + 1)) --size 1280x720 --screenshot "$out/monsters_$clip.png@$frame" >/dev/null
  echo "wrote $out/monsters_$clip.png"
done
for clip in idle grab fire reload; do
  python3 "$root/tools/art/gallery.py" "$scratch/assets" "$clip"
  SDL_VIDEODRIVER=offscreen "$game" --headless --assets "$scratch/assets" --scene scenes/art_held.scene.json \
    --frames 16 --size 1280x720 --screenshot "$out/hands_$clip.png@15" >/dev/null
  echo "wrote $out/hands_$clip.png"
done
SDL_VIDEODRIVER=offscreen "$game" --headless --assets "$scratch/assets" --scene scenes/art_props.scene.json \
  --frames 3 --size 1280x720 --screenshot "$out/props.png@2" >/dev/null
echo "wrote $out/props.png"

# Each monster where the levels put it, seen from a few steps away.
for shot in "Level Spindra" "Level Crawler" "Daycare Brute" "Daycare Stalker" "Daycare Sleeper" "Daycare Doll" \
  "Daycare Zombie" "Daycare Fleer" "Daycare Hunter" "chasis Enemy" "chasis Hunter"; do
  set -- $shot
  rm -rf "$scratch/level" && cp -r "$root/assets" "$scratch/level"
  python3 "$root/tools/art/ingame.py" "$scratch/level" "$1" "$2"
  SDL_VIDEODRIVER=offscreen "$game" --headless --assets "$scratch/level" --scene "$1" --frames 31 --size 1280x720 \
    --screenshot "$out/ingame_$1_$2.png@30" >/dev/null
  echo "wrote $out/ingame_$1_$2.png"
done

# The keypad's code scratched by its door, from a step and a half away.
rm -rf "$scratch/level" && cp -r "$root/assets" "$scratch/level"
python3 "$root/tools/art/ingame.py" "$scratch/level" DoorsTestbed KeypadCode 1.6
SDL_VIDEODRIVER=offscreen "$game" --headless --assets "$scratch/level" --scene DoorsTestbed --frames 31 --size 1280x720 \
  --screenshot "$out/decal_DoorsTestbed_keypad_code.png@30" >/dev/null
echo "wrote $out/decal_DoorsTestbed_keypad_code.png"

# Each campaign level from where the player starts, at a desktop's and a phone's size.
for level in $(python3 -c "import json; print(' '.join(json.load(open('$root/assets/project.json'))['campaign']))"); do
  for size in 1280x720 1170x540; do
    SDL_VIDEODRIVER=offscreen "$game" --headless --assets "$root/assets" --scene "$level" --frames 151 --size "$size" \
      --screenshot "$out/level_${level}_$size.png@150" >/dev/null
    echo "wrote $out/level_${level}_$size.png"
  done
done

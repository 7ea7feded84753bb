#!/bin/sh
# Renders the screenshots of docs/screenshots/: the title, every level of the
# project's campaign and the ending, each at 1280x720 and 1170x540, off-screen
# with fresh preferences and seed 1. A level is shot at the frame named below,
# played up to it by its keyboard playthrough, so its space, its monster (where
# it has one) and the HUD show; a level missing from the table is shot 150
# frames in. Files larger than 400 kB are shrunk (tools/screenshots/shrink_png.py).
#
#   tools/screenshots/make.sh            (uses build/bin/game; GAME=... to choose another)
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GAME=${GAME:-$ROOT/build/bin/game}
OUT=$ROOT/docs/screenshots
SIZES="1280x720 1170x540"

[ -x "$GAME" ] || { echo "make.sh: no game at $GAME (build it first: make build)" >&2; exit 1; }

# scene frame: the moment each shot shows.
frame_of() {
  case "$1" in
    Title) echo 90 ;;
    SampleScene) echo 150 ;;
    duct) echo 2600 ;;
    Level) echo 200 ;;
    chasis) echo 155 ;;
    Daycare) echo 250 ;;
    Ending) echo 200 ;;
    *) echo 150 ;;
  esac
}

LEVELS=$(python3 -c "import json,sys; print(' '.join(json.load(open(sys.argv[1]))['campaign']))" "$ROOT/assets/project.json")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
# Only this script's own shots go: the folder also keeps other galleries (tools/art/screenshots.sh).
rm -f "$OUT"/[0-9][0-9]_*_[0-9]*x[0-9]*.png

shoot() {  # scene number size
  scene=$1 number=$2 size=$3
  frame=$(frame_of "$scene")
  file="$OUT/${number}_${scene}_${size}.png"
  script="$ROOT/playthroughs/$scene.keyboard.input.json"
  set -- --headless --assets "$ROOT/assets" --scene "$scene" --size "$size" --seed 1 \
    --frames $((frame + 1)) --prefs-dir "$WORK/prefs_${scene}_$size" --screenshot "$file@$frame"
  [ -f "$script" ] && set -- "$@" --input "$script"
  if ! SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$GAME" "$@" >"$WORK/log" 2>&1; then
    cat "$WORK/log" >&2
    echo "make.sh: $scene at $size failed" >&2
    exit 1
  fi
}

for size in $SIZES; do
  shoot Title 00 "$size"
  n=1
  for level in $LEVELS; do
    shoot "$level" "$(printf %02d $n)" "$size"
    n=$((n + 1))
  done
  shoot Ending "$(printf %02d $n)" "$size"
done
python3 "$ROOT/tools/screenshots/shrink_png.py" "$OUT"/[0-9][0-9]_*_[0-9]*x[0-9]*.png

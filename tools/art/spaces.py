"""Procedural textures for the levels' spaces and their decals.

    python3 tools/art/spaces.py [OUT_DIR]   (default assets/textures/spaces)

Tiling surfaces (grimy concrete, rusted panels, stained tiles) as RGB with
their normal maps (from a height field of each: sunk seams and grout, proud
rivets, worn hollows), and
decals (a dark stain, claw scratches) as RGBA with the mark in the alpha, for
textured quads laid on floors and walls. Same noise as textures.py, so every
run writes the same bytes.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import textures  # noqa: E402
from textures import fbm, hash2, png  # noqa: E402

SIZE = textures.SIZE


def grime(x, y):  # concrete with water streaks running down and dark blotches
    streak = max(0.0, fbm(x * 4 % SIZE, y // 6, 21, (32, 16)) - 0.55) * 1.6
    blotch = max(0.0, fbm(x, y, 22, (64, 32, 16)) - 0.5) * 1.2
    v = 0.5 + 0.18 * fbm(x, y, 23, (8, 4, 2)) - streak * 0.35 - blotch * 0.4
    return (v * 0.96, v * 0.95, v * 0.9)


def rust_panel(x, y):  # riveted steel panels, rust bleeding from the seams
    sx, sy = x % 64, y % 64
    seam = sx in (0, 1) or sy in (0, 1)
    rivet = min((sx - 5) ** 2, (sx - 59) ** 2) + min((sy - 5) ** 2, (sy - 59) ** 2) < 5
    bleed = max(0.0, fbm(x, y, 24, (32, 16, 8)) - 0.48) * 2.2 * (1.2 - min(sy, 64 - sy) / 40.0)
    v = 0.42 + 0.12 * fbm(x, y, 25, (16, 8, 4)) - (0.2 if seam else 0.0) + (0.1 if rivet else 0.0)
    k = max(0.0, min(1.0, bleed))
    return (v + 0.22 * k, v + 0.02 * k, v - 0.12 * k)


def dirty_tiles(x, y):  # white tiles gone yellow-grey, dark grout, a few cracked
    grout = x % 32 in (0, 31) or y % 32 in (0, 31)
    cell = hash2(x // 32, y // 32, 26)
    crack = cell > 0.8 and abs(fbm(x, y, 27, (16, 8)) - 0.5) < 0.015
    dirt = max(0.0, fbm(x, y, 28, (64, 32)) - 0.45) * 1.4
    v = 0.22 if grout else 0.72 + 0.08 * cell - (0.35 if crack else 0.0)
    v -= dirt * 0.35
    return (v, v * 0.96, v * 0.86)


def stain(x, y):  # a dark, dried pool: ragged edge, darker rim
    dx, dy = (x - SIZE / 2) / (SIZE / 2), (y - SIZE / 2) / (SIZE / 2)
    r = math.hypot(dx, dy) + 0.35 * (fbm(x, y, 29, (32, 16, 8)) - 0.5)
    a = max(0.0, min(1.0, (0.78 - r) * 6))
    rim = max(0.0, 1 - abs(r - 0.7) * 12)
    return (0.16 - 0.06 * rim, 0.03, 0.02, min(1.0, a * (0.75 + 0.25 * rim)))


def scratches(x, y):  # four claw marks dragged across a wall
    a = 0.0
    for k in range(4):
        cx = SIZE * (0.28 + 0.14 * k) + 10 * math.sin(y * 0.03 + k)
        w = 1.6 + 0.8 * math.sin(y * 0.05 + k * 2)
        if SIZE * 0.1 < y < SIZE * (0.82 + 0.04 * k):
            a = max(a, max(0.0, 1 - abs(x - cx) / w))
    a *= 0.6 + 0.4 * fbm(x, y, 30, (8, 4))
    return (0.85, 0.82, 0.75, a)


# Heights of the surfaces' relief (0 deep .. 1 proud), for their normal maps.
def grime_height(x, y):  # worn and uneven; single-pixel pits would glitter at a distance
    return 0.6 * fbm(x, y, 23, (16, 8, 4))


def rust_panel_height(x, y):
    sx, sy = x % 64, y % 64
    if sx in (0, 1, 63) or sy in (0, 1, 63):
        return 0.0  # the seams are sunk
    rivet = min((sx - 5) ** 2, (sx - 59) ** 2) + min((sy - 5) ** 2, (sy - 59) ** 2)
    return 0.6 + (0.35 * max(0.0, 1 - rivet / 6.0)) + 0.08 * fbm(x, y, 24, (8, 4))


def dirty_tiles_height(x, y):
    gx, gy = min(x % 32, 31 - x % 32), min(y % 32, 31 - y % 32)
    return min(1.0, min(gx, gy) / 2.0) * (0.9 + 0.1 * fbm(x, y, 27, (8, 4)))


def normal_map(height, strength):
    """Tangent-space normals of a tiling height field, +v up the image."""
    def pixel(x, y):
        # Rows are written top first and loaded bottom first: v grows up the image.
        du = height((x + 1) % SIZE, y) - height((x - 1) % SIZE, y)
        dv = height(x, (y - 1) % SIZE) - height(x, (y + 1) % SIZE)
        nx, ny, nz = -du * strength, -dv * strength, 1.0
        k = 1.0 / math.sqrt(nx * nx + ny * ny + nz * nz)
        return (0.5 + 0.5 * nx * k, 0.5 + 0.5 * ny * k, 0.5 + 0.5 * nz * k)
    return pixel


# Digits three strokes wide and five high, as a knife would cut them.
DIGITS = {"0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
          "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", ".##", "..#", "###"],
          "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
          "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
          "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"]}


def scratched_code(code):
    """A code scratched into a wall: pale grooves, each stroke a little off true."""
    cell = SIZE // (len(code) * 4 + 1)  # a digit is three cells and a gap
    top = (SIZE - 5 * cell) // 2

    def pixel(x, y):
        i, cx = divmod(x - cell, cell * 4)
        row, cy = divmod(y - top + int(2 * math.sin(x * 0.21)), cell)
        col, fx = divmod(cx, cell)
        a = 0.0
        if 0 <= i < len(code) and 0 <= row < 5 and col < 3 and x >= cell:
            if DIGITS[code[i]][row][col] == "#":
                a = 0.55 + 0.45 * fbm(x, y, 32, (8, 4))
        return (0.82, 0.78, 0.7, a)
    return pixel


SURFACES = {"grime": grime, "rust_panel": rust_panel, "dirty_tiles": dirty_tiles,
            "grime_normal": normal_map(grime_height, 1.2),
            "rust_panel_normal": normal_map(rust_panel_height, 2.5),
            "dirty_tiles_normal": normal_map(dirty_tiles_height, 1.5)}
DECALS = {"stain": stain, "scratches": scratches, "keypad_code": scratched_code("508173")}


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in SURFACES.items():
        png(os.path.join(out_dir, name + ".png"), SIZE, fn, False)
    for name, fn in DECALS.items():
        png(os.path.join(out_dir, name + ".png"), SIZE, fn, True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/textures/spaces")

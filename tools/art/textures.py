"""Procedural surface textures for the models (small tiling PNGs).

    python3 tools/art/textures.py [OUT_DIR]   (default assets/textures/models)

Value noise from an integer hash, so every run writes the same bytes.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 128


def png(path, size, pixel, alpha=False):
    """An 8-bit RGB (or, with alpha, RGBA) PNG of pixel(x, y)."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows += bytes(max(0, min(255, int(round(c * 255)))) for c in pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6 if alpha else 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def noise(x, y, cell, seed):
    """Smooth value noise that tiles every SIZE pixels."""
    n = SIZE // cell
    gx, gy = x / cell, y / cell
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    v = [hash2((x0 + i) % n, (y0 + j) % n, seed) for j in (0, 1) for i in (0, 1)]
    return (v[0] * (1 - fx) + v[1] * fx) * (1 - fy) + (v[2] * (1 - fx) + v[3] * fx) * fy


def fbm(x, y, seed, cells=(32, 16, 8, 4)):
    total, weight, w = 0.0, 0.0, 1.0
    for c in cells:
        total += noise(x, y, c, seed) * w
        weight += w
        w *= 0.5
    return total / weight


def flesh(x, y):
    base = fbm(x, y, 1)
    vein = abs(fbm(x, y, 2, (32, 16)) - 0.5) < 0.025  # thin dark veins
    v = 0.75 + 0.35 * base - (0.35 if vein else 0.0)
    return (v, v * 0.92, v * 0.88)


def hide(x, y):  # wrinkled, blotched skin
    v = 0.7 + 0.3 * fbm(x, y, 3) + 0.12 * math.sin((y + 6 * fbm(x, y, 4, (16, 8))) * 0.6)
    return (v, v, v * 0.95)


def plate(x, y):  # worn metal plates: seams, rivets, rust in the grime
    seam = x % 64 in (0, 1) or y % 64 in (0, 1)
    rivet = (x % 64 - 6) ** 2 + (y % 64 - 6) ** 2 < 5
    grime = fbm(x, y, 5)
    rust = max(0.0, fbm(x, y, 6, (16, 8, 4)) - 0.62) * 2.5
    v = 0.8 + 0.2 * grime - (0.35 if seam else 0.0) + (0.15 if rivet else 0.0)
    return (v + rust * 0.3, v - rust * 0.15, v - rust * 0.4)


def porcelain(x, y):  # a doll's glaze with fine cracks
    crack = abs(fbm(x, y, 7, (32, 16, 8)) - 0.5) < 0.012
    v = 0.95 + 0.05 * fbm(x, y, 8) - (0.4 if crack else 0.0)
    return (v, v * 0.97, v * 0.94)


def wood(x, y):  # planks with grain and grime at the seams
    seam = y % 32 in (0, 1)
    grain = 0.5 + 0.5 * math.sin(x * 0.35 + 8 * fbm(x, y, 9, (32, 16)))
    v = 0.55 + 0.2 * grain + 0.15 * fbm(x, y, 10) - (0.3 if seam else 0.0)
    return (v * 0.75, v * 0.55, v * 0.35)


def concrete(x, y):  # stained, pitted concrete
    pit = hash2(x, y, 11) > 0.985
    stain = max(0.0, fbm(x, y, 12, (64, 32, 16)) - 0.55) * 1.5
    v = 0.62 + 0.2 * fbm(x, y, 13, (8, 4, 2)) - stain * 0.5 - (0.2 if pit else 0.0)
    return (v, v * 0.98, v * 0.95)


def tiles(x, y):  # small wall tiles, grout gone dark, some cracked
    grout = x % 16 in (0, 15) or y % 16 in (0, 15)
    tone = 0.75 + 0.1 * hash2(x // 16, y // 16, 14) + 0.05 * fbm(x, y, 15, (8, 4))
    dirt = max(0.0, fbm(x, y, 16, (64, 32)) - 0.5)
    v = (0.3 if grout else tone) - dirt * 0.6
    return (v * 0.92, v, v * 0.95)


def rust(x, y):  # painted steel eaten by rust
    r = fbm(x, y, 17, (32, 16, 8, 4))
    if r > 0.52:
        k = (r - 0.52) * 3
        return (0.45 + 0.2 * k, 0.22 + 0.05 * k, 0.1)
    v = 0.45 + 0.1 * fbm(x, y, 18, (8, 4))
    return (v * 0.8, v * 0.85, v * 0.8)


TEXTURES = {"flesh": flesh, "hide": hide, "plate": plate, "porcelain": porcelain, "wood": wood,
            "concrete": concrete, "tiles": tiles, "rust": rust}


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in TEXTURES.items():
        png(os.path.join(out_dir, name + ".png"), SIZE, fn)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/textures/models")

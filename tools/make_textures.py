#!/usr/bin/env python3
"""Writes the project's greybox textures (small PNGs) into assets/textures.

Run from anywhere: python3 tools/make_textures.py. The output is committed;
the script is kept so the pictures can be remade or changed in one place.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures")


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def checker(size, cell, a, b):
    return lambda x, y: a if ((x // cell) + (y // cell)) % 2 == 0 else b


def noise(seed):
    state = [seed]

    def next_value():
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return state[0] >> 16

    return next_value


def concrete(size):
    rnd = noise(7)
    values = [[90 + rnd() % 40 for _ in range(size)] for _ in range(size)]
    return lambda x, y: (values[y][x], values[y][x], values[y][x] + 4, 255)


def main():
    os.makedirs(ROOT, exist_ok=True)
    png(os.path.join(ROOT, "greybox_grid.png"), 64, 64,
        checker(64, 8, (150, 150, 150, 255), (110, 110, 110, 255)))
    png(os.path.join(ROOT, "floor_tiles.png"), 64, 64,
        lambda x, y: (60, 62, 66, 255) if x % 16 == 0 or y % 16 == 0 else (95, 97, 100, 255))
    png(os.path.join(ROOT, "concrete.png"), 64, 64, concrete(64))
    png(os.path.join(ROOT, "hazard_stripes.png"), 64, 64,
        lambda x, y: (230, 190, 20, 255) if ((x + y) // 8) % 2 == 0 else (25, 25, 25, 255))
    png(os.path.join(ROOT, "white.png"), 4, 4, lambda x, y: (255, 255, 255, 255))


if __name__ == "__main__":
    main()

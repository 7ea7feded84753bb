#!/usr/bin/env python3
"""Draws the small interface pictures of the doors testbed (key, card, pass, crosshair) and
the scratched door-panel texture into assets/world/doors/textures. Run it again after edits."""
import math
import os
import random
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "world", "doors", "textures")


def png(name, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def key(x, y):
    cx, cy = 20, 32
    d = math.hypot(x - cx, y - cy)
    ring = 7 < d < 14
    shaft = 30 <= x <= 58 and 29 <= y <= 35
    teeth = (44 <= x <= 48 or 52 <= x <= 56) and 35 < y <= 44
    return (222, 184, 80, 255) if ring or shaft or teeth else (0, 0, 0, 0)


def card(color):
    def pixel(x, y):
        inside = 4 <= x < 60 and 14 <= y < 50
        corner = min(abs(x - 4), abs(x - 59)) < 3 and min(abs(y - 14), abs(y - 49)) < 3
        if not inside or corner:
            return (0, 0, 0, 0)
        if 20 <= y < 26:
            return (20, 20, 24, 255)
        if 34 <= y < 38 and 10 <= x < 40:
            return (235, 235, 230, 255)
        return color + (255,)
    return pixel


def crosshair(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    return (255, 255, 255, 230) if d < 4 or (9 < d < 11) else (0, 0, 0, 0)


random.seed(7)
SCRATCH = [(random.randrange(128), random.randrange(128), random.randrange(6, 30)) for _ in range(70)]


def panel(x, y):
    base = 70 + ((x // 32 + y // 64) % 2) * 8 + random.randrange(-6, 7)
    for sx, sy, length in SCRATCH:
        if 0 <= x - sx < length and abs((x - sx) * 0.3 - (y - sy)) < 0.6:
            base += 40
    seam = x % 64 in (0, 1) or y % 128 in (0, 1)
    v = max(0, min(255, base - (40 if seam else 0)))
    return (v, int(v * 0.93), int(v * 0.85), 255)


os.makedirs(OUT, exist_ok=True)
png("key_icon.png", 64, 64, key)
png("card_icon.png", 64, 64, card((170, 40, 40)))
png("pass_icon.png", 64, 64, card((40, 150, 70)))
png("crosshair.png", 32, 32, crosshair)
png("door_panel.png", 128, 128, panel)
print("wrote icons to", os.path.normpath(OUT))

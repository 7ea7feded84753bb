#!/usr/bin/env python3
"""Writes the window menus' pictures (icons, lock, star, panel) into
assets/menus/textures as small PNGs.

Run from anywhere: python3 tools/make_menu_textures.py. The output is
committed; the script is kept so the pictures can be remade in one place.
Shapes are drawn as distance fields with a one-pixel soft edge, so they stay
clean when the interface scales them.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "menus", "textures")
SIZE = 64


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


def coverage(d):
    """Distance (negative inside) to coverage 0..1 with a soft pixel edge."""
    return max(0.0, min(1.0, 0.5 - d))


def box(px, py, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def ring(px, py, cx, cy, r, width):
    return abs(circle(px, py, cx, cy, r)) - width / 2


def star(px, py, cx, cy, outer, inner, points=5):
    # Inside test by the polygon's winding, distance by the nearest edge.
    verts = []
    for i in range(points * 2):
        a = -math.pi / 2 + i * math.pi / points
        r = outer if i % 2 == 0 else inner
        verts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = 1e9
    inside = False
    for i in range(len(verts)):
        (x1, y1), (x2, y2) = verts[i], verts[(i + 1) % len(verts)]
        ex, ey = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((px - x1) * ex + (py - y1) * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(px - x1 - t * ex, py - y1 - t * ey))
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * ex / ey:
            inside = not inside
    return -d if inside else d


def shade(layers):
    """Layers of (distance function, rgba) painted in order, over transparency."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        r = g = b = a = 0.0
        for dist, (cr, cg, cb, ca) in layers:
            c = coverage(dist(px, py)) * ca / 255.0
            r, g, b = r * (1 - c) + cr * c, g * (1 - c) + cg * c, b * (1 - c) + cb * c
            a = a * (1 - c) + c
        if a <= 0:
            return (0, 0, 0, 0)
        return (int(min(255, r)), int(min(255, g)), int(min(255, b)), int(a * 255))

    return pixel


def lock():
    steel, dark, key = (150, 150, 158, 255), (40, 38, 42, 255), (20, 18, 20, 255)
    return shade([
        (lambda x, y: circle(x, y, 32, 32, 30), (0, 0, 0, 150)),  # a shadow so it reads on any button
        (lambda x, y: max(ring(x, y, 32, 25, 11, 6), y - 30), steel),  # the shackle
        (lambda x, y: box(x, y, 32, 40, 17, 13, 3), steel),
        (lambda x, y: box(x, y, 32, 40, 14, 10, 2), (110, 110, 118, 255)),
        (lambda x, y: min(circle(x, y, 32, 37, 4), box(x, y, 32, 44, 1.6, 6)), key),
        (lambda x, y: box(x, y, 32, 52, 17, 1, 0), dark),
    ])


def star_picture():
    return shade([
        (lambda x, y: star(x, y, 32, 34, 30, 12), (120, 60, 10, 255)),
        (lambda x, y: star(x, y, 32, 34, 26, 10), (235, 180, 40, 255)),
        (lambda x, y: star(x, y, 29, 30, 12, 5), (255, 235, 150, 255)),
    ])


def pause():
    white = (235, 228, 228, 255)
    return shade([
        (lambda x, y: circle(x, y, 32, 32, 29), (25, 5, 5, 190)),
        (lambda x, y: ring(x, y, 32, 32, 27, 3), (150, 20, 20, 255)),
        (lambda x, y: box(x, y, 24, 32, 5, 14, 1.5), white),
        (lambda x, y: box(x, y, 40, 32, 5, 14, 1.5), white),
    ])


def gear():
    metal = (200, 195, 195, 255)

    def teeth(x, y):
        a = math.atan2(y - 32, x - 32)
        r = math.hypot(x - 32, y - 32)
        tooth = 0.5 + 0.5 * math.copysign(1, math.cos(a * 8))
        return r - (20 + 7 * tooth)

    return shade([
        (teeth, metal),
        (lambda x, y: circle(x, y, 32, 32, 9), (60, 15, 15, 255)),
    ])


def door():
    wood, frame = (120, 30, 25, 255), (210, 200, 200, 255)
    return shade([
        (lambda x, y: box(x, y, 32, 34, 18, 27, 2), frame),
        (lambda x, y: box(x, y, 32, 36, 14, 25, 1), wood),
        (lambda x, y: circle(x, y, 41, 38, 2.5), (230, 200, 80, 255)),
        (lambda x, y: box(x, y, 32, 61, 26, 2, 0), frame),
    ])


def back_arrow():
    white = (235, 228, 228, 255)

    def arrow(x, y):
        head = max(abs(y - 32) - (x - 12), x - 30)
        shaft = box(x, y, 38, 32, 14, 5)
        return min(head, shaft)

    return shade([
        (lambda x, y: circle(x, y, 32, 32, 29), (25, 5, 5, 190)),
        (arrow, white),
    ])


def eye():
    def almond(x, y):
        return max(circle(x, y, 32, 52, 34), circle(x, y, 32, 12, 34))

    return shade([
        (almond, (220, 210, 200, 255)),
        (lambda x, y: circle(x, y, 32, 32, 10), (140, 10, 10, 255)),
        (lambda x, y: circle(x, y, 32, 32, 4), (10, 0, 0, 255)),
        (lambda x, y: circle(x, y, 28, 28, 2), (255, 255, 255, 200)),
    ])


def panel():
    """A dark, stained backdrop for window bodies (tiles cleanly)."""
    state = [97]

    def rnd():
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return state[0] >> 16

    values = [[rnd() % 18 for _ in range(SIZE)] for _ in range(SIZE)]
    stains = [(rnd() % SIZE, rnd() % SIZE, 6 + rnd() % 14) for _ in range(5)]

    def pixel(x, y):
        v = 14 + values[y][x]
        red = 0
        for sx, sy, sr in stains:
            dx = min(abs(x - sx), SIZE - abs(x - sx))
            dy = min(abs(y - sy), SIZE - abs(y - sy))
            red = max(red, max(0.0, 1 - math.hypot(dx, dy) / sr))
        return (int(v + 28 * red), int(v * 0.8), int(v * 0.85), 240)

    return pixel


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, picture in [("lock", lock()), ("star", star_picture()), ("icon_pause", pause()),
                          ("icon_options", gear()), ("icon_levels", door()), ("icon_back", back_arrow()),
                          ("icon_eye", eye()), ("panel", panel())]:
        png(os.path.join(ROOT, name + ".png"), SIZE, SIZE, picture)


if __name__ == "__main__":
    main()

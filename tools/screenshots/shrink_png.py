#!/usr/bin/env python3
"""Makes a screenshot small enough to keep in the repository: an 8-bit RGB or RGBA
PNG larger than the limit has its colours rounded to fewer levels (which evens out
the film grain, the part that compresses worst) until it fits, and is written
back as RGB. Smaller files are left as they are.

    shrink_png.py FILE... [--limit BYTES]
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA PNGs without interlacing")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                row[i] = (row[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    rgb = []
    for row in rows:
        if channels == 4:
            del row[3::4]
        rgb.append(bytes(row))
    return width, height, rgb


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    # Each row "up"-filtered against the one above: rounded colours repeat from row to row.
    raw, prev = bytearray(), bytes(width * 3)
    for row in rows:
        raw.append(2)
        raw += bytes((a - b) & 255 for a, b in zip(row, prev))
        prev = row
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)
    return len(png)


def shrink(path, limit):
    size = len(open(path, "rb").read())
    if size <= limit:
        return size
    width, height, rows = read_png(path)
    for step in (4, 8, 12, 16, 24):
        table = bytes(min(255, (v + step // 2) // step * step) for v in range(256))
        size = write_png(path, width, height, [row.translate(table) for row in rows])
        if size <= limit:
            break
    return size


def main(args):
    limit = 400_000
    if "--limit" in args:
        at = args.index("--limit")
        limit = int(args[at + 1])
        del args[at:at + 2]
    for path in args:
        print(f"{path}: {shrink(path, limit) // 1000} kB")


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Writes app_icon.ico: the program's icon at 16, 32, 48, 64, 128 and 256 pixels, 32-bit."""
import struct
import zlib

SIZES = [16, 32, 48, 64, 128, 256]


def pixel(x, y, n):
    # A rounded brand-blue square with a white "T".
    r = n * 0.2
    cx = min(x, n - 1 - x)
    cy = min(y, n - 1 - y)
    if cx < r and cy < r and (r - cx) ** 2 + (r - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    bar = n * 0.18 <= y < n * 0.32 and n * 0.2 <= x < n * 0.8
    stem = n * 0.32 <= y < n * 0.82 and n * 0.42 <= x < n * 0.58
    return (255, 255, 255, 255) if bar or stem else (0, 141, 216, 255)


def png(n):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, n)) for x in range(n)) for y in range(n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


images = [png(n) for n in SIZES]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for n, data in zip(SIZES, images):
    out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b"".join(images)
with open(__file__.rsplit("/", 1)[0] + "/app_icon.ico", "wb") as f:
    f.write(out)

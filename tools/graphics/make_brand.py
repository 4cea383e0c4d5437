#!/usr/bin/env python3
"""Draws the engine's window icon and logo from the loading-screen letters and mark, and writes
Brand/Vorn/app-icon.png (64 x 64) and Brand/Vorn/logo.png (wordmark, transparent background).
Run from the repository root."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sticker_art import FONT5, MARK  # noqa: E402

DARK = (0x27, 0x39, 0x36, 255)
TEAL = (0x25, 0x68, 0x5E, 255)
CREAM = (0xFA, 0xF5, 0xE6, 255)
CLEAR = (0, 0, 0, 0)


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def stamp(img, x, y, pattern, colour, scale):
    for j, row in enumerate(pattern.split()):
        for i, c in enumerate(row):
            if c == '#':
                for dy in range(scale):
                    for dx in range(scale):
                        img[y + j * scale + dy][x + i * scale + dx] = colour


def icon():
    n = 64
    img = [[CLEAR] * n for _ in range(n)]
    r = 10  # rounded corners
    for y in range(n):
        for x in range(n):
            cx = min(max(x, r), n - 1 - r)
            cy = min(max(y, r), n - 1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = TEAL if 2 <= x < n - 2 and 2 <= y < n - 2 else DARK
    stamp(img, (n - 7 * 6) // 2, (n - 8 * 6) // 2, MARK, CREAM, 6)
    return img


def logo():
    scale = 6
    letters = "VORN"
    w = (7 + 3 + sum(len(FONT5[c].split()[0]) + 1 for c in letters) - 1) * scale + 2 * scale
    h = 8 * scale + 2 * scale
    img = [[CLEAR] * w for _ in range(h)]
    stamp(img, scale, scale, MARK, TEAL, scale)
    x = scale + 10 * scale
    for c in letters:
        stamp(img, x + scale // 2, scale + scale // 2 + scale // 2, FONT5[c], DARK, scale)  # shadow
        stamp(img, x, scale + scale // 2, FONT5[c], TEAL, scale)
        x += (len(FONT5[c].split()[0]) + 1) * scale
    return img


if __name__ == "__main__":
    write_png("Brand/Vorn/app-icon.png", icon())
    write_png("Brand/Vorn/logo.png", logo())

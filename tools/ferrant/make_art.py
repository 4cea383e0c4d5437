#!/usr/bin/env python3
"""Draws Ferrant's pixel-art pictures into Games/Ferrant/Art as RGBA PNG files.

    python3 tools/ferrant/make_art.py [output folder]

Everything is drawn in code from a small palette, so the pictures are ours and the same on
every run: the Newsstand backdrop (320x180), the town tiles, the courier on the cargo bike, the
parcel and the door marker, the logo, the pad prompts and the two interface pictures; the town's
buildings, paving, street furniture, the riding courier and the street view's pictures come from
town_art.py.
"""
import math
import os
import struct
import sys
import zlib

import town_art

PALETTE = {
    "sky0": (0x8c, 0xc8, 0xe8), "sky1": (0xa8, 0xd8, 0xf0), "sky2": (0xc8, 0xe8, 0xf4),
    "sea0": (0x2c, 0x6e, 0x9a), "sea1": (0x3a, 0x82, 0xb0), "foam": (0xd8, 0xf0, 0xf8),
    "quay": (0x8a, 0x84, 0x78), "quay1": (0x74, 0x6e, 0x64), "stone": (0x9a, 0x96, 0x8c),
    "brick": (0x7a, 0x4a, 0x3a), "brick1": (0x96, 0x5c, 0x48), "roof": (0x4a, 0x2c, 0x28),
    "wood": (0x8a, 0x6a, 0x44), "wood1": (0x6a, 0x50, 0x30), "green": (0x3a, 0x6e, 0x4a),
    "green1": (0x4f, 0x8f, 0x5a), "cream": (0xf2, 0xe2, 0xa8), "white": (0xf0, 0xf0, 0xe8),
    "red": (0xd0, 0x48, 0x3a), "dark": (0x14, 0x20, 0x3a), "ink": (0x20, 0x1c, 0x24),
    "yellow": (0xf2, 0xc9, 0x4c), "orange": (0xe8, 0xa3, 0x3c), "skin": (0xe8, 0xb8, 0x90),
    "blue": (0x3c, 0x6c, 0xc8), "window": (0xf8, 0xe0, 0x88), "hill": (0x6a, 0x9a, 0x78),
    "hill1": (0x5a, 0x86, 0x6a), "grey": (0x5a, 0x6a, 0x8a), "cardboard": (0xc9, 0x8a, 0x3a),
    "tape": (0x8a, 0x5a, 0x24),
}


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0, 0, 0, 0)] * (w * h)

    def set(self, x, y, colour, alpha=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            rgb = PALETTE[colour] if isinstance(colour, str) else colour
            self.px[y * self.w + x] = (rgb[0], rgb[1], rgb[2], alpha)

    def rect(self, x, y, w, h, colour, alpha=255):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, colour, alpha)

    def disc(self, cx, cy, r, colour):
        for yy in range(-r, r + 1):
            half = int(math.floor(math.sqrt(r * r - yy * yy) + 0.5))
            self.rect(cx - half, cy + yy, 2 * half + 1, 1, colour)

    def frame(self, x, y, w, h, colour):
        self.rect(x, y, w, 1, colour)
        self.rect(x, y + h - 1, w, 1, colour)
        self.rect(x, y, 1, h, colour)
        self.rect(x + w - 1, y, 1, h, colour)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3]:
                    self.set(ox + x, oy + y, p[:3], p[3])

    def save(self, path):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *self.px[y * self.w + x]) for x in range(self.w))
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def kiosk(p, x, y):
    """The Newsstand: a green kiosk with a striped awning and papers on the counter (48x56)."""
    p.rect(x + 2, y + 14, 44, 42, "green")
    p.rect(x + 2, y + 14, 2, 42, "green1")
    p.rect(x, y + 6, 48, 4, "roof")
    for i in range(8):
        p.rect(x + i * 6, y + 10, 6, 6, "white" if i % 2 == 0 else "red")
    p.rect(x + 8, y + 22, 32, 14, "cream")
    for i in range(5):
        p.rect(x + 10 + i * 6, y + 26, 4, 6, "white" if i % 2 else "blue")
    p.rect(x + 6, y + 36, 36, 3, "wood")
    p.rect(x + 14, y + 42, 20, 14, "wood1")
    p.rect(x + 18, y, 12, 6, "yellow")  # the sign
    p.rect(x + 20, y + 2, 8, 2, "ink")


def newsstand():
    p = Picture(320, 180)
    for y in range(100):
        colour = "sky2" if y < 30 else "sky1" if y < 64 else "sky0"
        p.rect(0, y, 320, 1, colour)
    # Far hills over the harbour.
    for x in range(320):
        top = 78 + int(8 * math.sin(x / 23.0) + 5 * math.sin(x / 9.0 + 1.3))
        p.rect(x, top, 1, 100 - top, "hill" if (x // 40) % 2 else "hill1")
    # Clouds.
    for cx, cy in ((40, 20), (150, 34), (262, 16)):
        for dx, dy, r in ((0, 0, 6), (8, -2, 8), (17, 0, 6)):
            p.disc(cx + dx, cy + dy, r, "white")
    # Water with foam lines.
    p.rect(0, 100, 320, 40, "sea0")
    for y in range(104, 140, 6):
        for x in range((y * 7) % 23, 320, 23):
            p.rect(x, y, 6, 1, "sea1")
            p.rect(x + 2, y - 1, 2, 1, "foam")
    # A pier into the water on the right.
    p.rect(214, 112, 106, 6, "wood")
    for x in range(218, 320, 14):
        p.rect(x, 118, 3, 18, "wood1")
    # The quay.
    p.rect(0, 140, 320, 40, "quay")
    for y in range(146, 180, 8):
        for x in range((y // 8 % 2) * 8, 320, 16):
            p.rect(x, y, 15, 1, "quay1")
            p.rect(x + 15, y - 7, 1, 8, "quay1")
    p.rect(0, 140, 320, 2, "stone")
    # Town houses behind the kiosk.
    for i, (hx, hw, hh) in enumerate(((96, 30, 44), (128, 24, 54), (154, 34, 40))):
        p.rect(hx, 140 - hh, hw, hh, "brick" if i % 2 == 0 else "brick1")
        p.rect(hx - 2, 140 - hh - 4, hw + 4, 4, "roof")
        for wy in range(140 - hh + 6, 132, 12):
            for wx in range(hx + 4, hx + hw - 6, 10):
                p.rect(wx, wy, 5, 6, "window")
    kiosk(p, 26, 84)
    # Parcels stacked by the kiosk and a bollard.
    for bx, by in ((78, 128), (84, 120), (90, 128)):
        p.rect(bx, by, 10, 8, "cardboard")
        p.rect(bx + 4, by, 2, 8, "tape")
    p.rect(200, 130, 6, 10, "ink")
    p.rect(199, 128, 8, 3, "ink")
    return p


TILES = ["street", "building", "water", "pier", "kiosk"]


def tiles():
    p = Picture(16 * len(TILES), 16)
    # street
    p.rect(0, 0, 16, 16, "stone")
    for y in (3, 11):
        p.rect(0, y, 16, 1, "quay1")
    p.rect(7, 7, 2, 2, "quay1")
    # building
    o = 16
    p.rect(o, 0, 16, 16, "brick")
    p.rect(o, 0, 16, 2, "roof")
    for wx in (o + 3, o + 9):
        p.rect(wx, 5, 4, 4, "window")
    p.rect(o + 6, 11, 4, 5, "wood1")
    # water
    o = 32
    p.rect(o, 0, 16, 16, "sea0")
    p.rect(o + 2, 4, 5, 1, "sea1")
    p.rect(o + 9, 10, 5, 1, "sea1")
    p.rect(o + 3, 3, 2, 1, "foam")
    # pier
    o = 48
    p.rect(o, 0, 16, 16, "wood")
    for y in range(0, 16, 4):
        p.rect(o, y, 16, 1, "wood1")
    # kiosk
    o = 64
    p.rect(o, 0, 16, 16, "stone")
    p.rect(o + 2, 5, 12, 11, "green")
    for i in range(4):
        p.rect(o + 1 + i * 4 - (1 if i == 0 else 0), 2, 4, 3, "white" if i % 2 == 0 else "red")
    p.rect(o + 4, 8, 8, 3, "cream")
    return p


def courier():
    """Four directions (down, up, left, right) of two frames each, 16x16."""
    p = Picture(16 * 8, 16)
    for d in range(4):
        for step in range(2):
            o = (d * 2 + step) * 16
            wheel = 1 if step else 0
            if d in (0, 1):  # seen from the front or the back
                p.rect(o + 4, 9, 8, 5, "cardboard")  # the cargo box
                p.rect(o + 7, 9, 2, 5, "tape")
                p.rect(o + 5, 3, 6, 6, "blue")
                p.rect(o + 6, 0, 4, 4, "skin" if d == 0 else "ink")
                p.rect(o + 6, 0, 4, 1, "red")
                p.rect(o + 7, 14, 2, 2, "ink")
                p.rect(o + 4 + wheel, 14, 1, 1, "ink")
            else:
                flip = d == 2
                def X(x):
                    return o + (15 - x if flip else x)
                for x in range(1, 7):
                    for y in range(7, 11):
                        p.set(X(x), y, "cardboard")
                p.set(X(3), 8, "tape")
                p.set(X(4), 8, "tape")
                for x in range(7, 11):
                    for y in range(3, 9):
                        p.set(X(x), y, "blue")
                for x in range(8, 11):
                    for y in range(0, 3):
                        p.set(X(x), y, "skin")
                p.set(X(8), 0, "red")
                p.set(X(9), 0, "red")
                p.set(X(10), 0, "red")
                for cx in (3, 12):
                    for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
                        p.set(X(cx + dx), 13 + dy, "ink")
                    p.set(X(cx), 13, "grey" if wheel else "white")
                for x in range(3, 13):
                    p.set(X(x), 11, "ink")
    return p


def parcel():
    p = Picture(12, 12)
    p.rect(1, 2, 10, 9, "cardboard")
    p.rect(5, 2, 2, 9, "tape")
    p.rect(1, 2, 10, 1, "orange")
    p.frame(1, 2, 10, 9, "tape")
    return p


def drop():
    p = Picture(16, 16)
    p.rect(4, 2, 8, 13, "yellow")
    p.frame(4, 2, 8, 13, "ink")
    p.rect(9, 8, 1, 2, "ink")
    p.rect(6, 0, 4, 2, "red")
    return p


# 5x7 capitals for the logo.
GLYPHS = {
    "F": ["11111", "10000", "11110", "10000", "10000", "10000", "10000"],
    "E": ["11111", "10000", "11110", "10000", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
}


def logo():
    word = "FERRANT"
    p = Picture(len(word) * 12 + 4, 20)
    for i, ch in enumerate(word):
        for y, row in enumerate(GLYPHS[ch]):
            for x, bit in enumerate(row):
                if bit == "1":
                    p.rect(2 + i * 12 + x * 2 + 1, 2 + y * 2 + 1, 2, 2, "ink")
                    p.rect(2 + i * 12 + x * 2, 2 + y * 2, 2, 2, "yellow")
    return p


def pad(kind):
    """Face-button prompts in a row: A, B, X, Y (Xbox letters) or cross, circle, square, triangle."""
    p = Picture(64, 16)
    colours = ["green1", "red", "blue", "yellow"] if kind == "xbox" else ["blue", "red", "orange", "green1"]
    for i in range(4):
        p.disc(i * 16 + 8, 8, 7, "dark")
        p.disc(i * 16 + 8, 8, 5, colours[i])
        cx = i * 16 + 8
        if kind == "ps":
            if i == 0:
                for k in range(-2, 3):
                    p.set(cx + k, 8 + k, "white")
                    p.set(cx + k, 8 - k, "white")
            elif i == 1:
                p.frame(cx - 2, 6, 5, 5, "white")
            elif i == 2:
                p.frame(cx - 2, 6, 5, 5, "white")
                p.rect(cx - 1, 7, 3, 3, colours[i])
            else:
                for k in range(3):
                    p.rect(cx - k, 6 + k, 2 * k + 1, 1, "white")
        else:
            p.rect(cx - 1, 6, 3, 5, "white")
    return p


def icon_parcel():
    p = Picture(24, 24)
    p.rect(3, 6, 18, 15, "cardboard")
    p.rect(3, 6, 18, 3, "orange")
    p.rect(10, 6, 4, 15, "tape")
    p.frame(3, 6, 18, 15, "tape")
    p.rect(8, 2, 8, 4, "tape")
    return p


def panel():
    p = Picture(64, 32)
    p.rect(2, 2, 60, 28, "dark", 230)
    p.frame(1, 1, 62, 30, "yellow")
    p.frame(2, 2, 60, 28, "wood1")
    for x in (3, 60):
        for y in (3, 28):
            p.set(x, y, "yellow")
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "Games", "Ferrant", "Art")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "newsstand": newsstand(), "tiles": tiles(), "courier": courier(), "parcel": parcel(), "drop": drop(),
        "logo": logo(), "pad_xbox": pad("xbox"), "pad_ps": pad("ps"), "icon_parcel": icon_parcel(), "panel": panel(),
        "town": town_art.town(Picture), "ground": town_art.ground(Picture), "props": town_art.props(Picture),
        "rider": town_art.rider(Picture), "facades": town_art.facades(Picture), "walkers": town_art.walkers(Picture),
    }
    for name, picture in pictures.items():
        picture.save(os.path.join(out, name + ".png"))
    print("wrote %d pictures to %s" % (len(pictures), os.path.normpath(out)))


if __name__ == "__main__":
    main()

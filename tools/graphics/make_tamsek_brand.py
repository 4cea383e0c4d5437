#!/usr/bin/env python3
"""Draws the kitchen game's brand pictures: a pot with steam as the logo mark (96 x 96), the mark
beside the words PIM & POSY as the lockup, and the 64 x 64 window icon. Writes
Games/Tamsek/Brand/logo-mark.png, logo-lockup.png and app-icon.png. Run from the repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_brand import write_png  # noqa: E402

INK = (58, 40, 28, 255)
WARM = (176, 76, 58, 255)
GOLD = (214, 158, 70, 255)
TEAL = (52, 138, 130, 255)
CREAM = (241, 230, 204, 255)
STEAM = (250, 245, 230, 255)
CLEAR = (0, 0, 0, 0)

# 5 x 7 letters of our own.
LETTERS = {
    'P': "####. #...# #...# ####. #.... #.... #....",
    'I': "##### ..#.. ..#.. ..#.. ..#.. ..#.. #####",
    'M': "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    '&': ".##.. #..#. .##.. .#..# #.##. #..#. .##.#",
    'O': ".###. #...# #...# #...# #...# #...# .###.",
    'S': ".#### #.... #.... .###. ....# ....# ####.",
    'Y': "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    ' ': "... ... ... ... ... ... ...",
}


def canvas(w, h, fill=CLEAR):
    return [[fill] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour


def disc(img, cx, cy, r, colour):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = colour


def pot(img, ox, oy, s):
    """A cooking pot with two handles, a lid knob and three wisps of steam, in a 16 x 16 grid of s pixels."""
    def cell(x, y, colour):
        rect(img, ox + x * s, oy + y * s, ox + (x + 1) * s, oy + (y + 1) * s, colour)
    steam = ["..#...#...#...", ".#...#...#....", "..#...#...#...", "...#...#...#.."]
    for j, row in enumerate(steam):
        for i, c in enumerate(row):
            if c == '#':
                cell(i + 1, j, STEAM if j % 2 == 0 else CREAM)
    for i in range(7, 9):
        cell(i, 5, INK)                      # knob
    for i in range(3, 13):
        cell(i, 6, INK)                      # lid
    for j in range(7, 14):
        for i in range(2, 14):
            edge = i in (2, 13) or j == 13
            cell(i, j, INK if edge else (GOLD if j == 9 else WARM))
    for j in (8, 9):
        cell(0, j, INK)
        cell(1, j, INK)
        cell(14, j, INK)
        cell(15, j, INK)
    for i in range(4, 12):
        cell(i, 14, INK)                     # base


def word(img, x, y, text, colour, shadow, s):
    for ch in text:
        rows = LETTERS[ch].split()
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == '#':
                    rect(img, x + i * s + s // 2, y + j * s + s // 2, x + (i + 1) * s + s // 2, y + (j + 1) * s + s // 2, shadow)
                    rect(img, x + i * s, y + j * s, x + (i + 1) * s, y + (j + 1) * s, colour)
        x += (len(rows[0]) + 1) * s
    return x


def mark():
    img = canvas(96, 96)
    disc(img, 48, 48, 47, TEAL)
    disc(img, 48, 48, 43, CREAM)
    disc(img, 48, 52, 40, TEAL)
    pot(img, 16, 14, 4)
    return img


def lockup():
    s = 6
    text = "PIM & POSY"
    width = sum((len(LETTERS[c].split()[0]) + 1) * s for c in text)
    img = canvas(96 + 24 + width + 12, 96)
    m = mark()
    for y in range(96):
        for x in range(96):
            img[y][x] = m[y][x]
    word(img, 96 + 24, (96 - 7 * s) // 2, text, WARM, INK, s)
    return img


def icon():
    n = 64
    img = canvas(n, n)
    r = 12
    for y in range(n):
        for x in range(n):
            cx = min(max(x, r), n - 1 - r)
            cy = min(max(y, r), n - 1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = TEAL
    pot(img, 8, 6, 3)
    return img


if __name__ == "__main__":
    write_png("Games/Tamsek/Brand/logo-mark.png", mark())
    write_png("Games/Tamsek/Brand/logo-lockup.png", lockup())
    write_png("Games/Tamsek/Brand/app-icon.png", icon())

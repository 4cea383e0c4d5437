#!/usr/bin/env python3
"""Draws the kitchen game's hands-on scenes: a cutting board with salad (salad.png), a pot of
beans (ful.png) and a pot of tomato sauce (sauce.png), each 480 x 270, a sprite sheet of six
sprites (knife, spoon, cucumber whole and cut, tomato whole and cut) with sprites.txt, and the
scenes.txt that gives each scene's work point and food extent. Run from the repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_brand import write_png  # noqa: E402

OUT = "Games/Tamsek/Art/HandsOn"
W, H = 480, 270
CLEAR = (0, 0, 0, 0)
INK = (58, 40, 28, 255)


def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        row = img[y]
        for x in range(max(0, x0), min(len(row), x1)):
            row[x] = colour


def ellipse(img, cx, cy, rx, ry, colour):
    for y in range(max(0, int(cy - ry)), min(len(img), int(cy + ry) + 1)):
        for x in range(max(0, int(cx - rx)), min(len(img[0]), int(cx + rx) + 1)):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                img[y][x] = colour


def counter_backdrop():
    img = canvas(W, H, (206, 186, 150, 255))
    # tiled wall above, counter top below
    for y in range(0, 120):
        for x in range(W):
            if x % 40 == 0 or y % 30 == 0:
                img[y][x] = (184, 164, 130, 255)
    rect(img, 0, 120, W, H, (150, 104, 70, 255))
    for y in range(120, H, 9):
        rect(img, 0, y, W, y + 1, (132, 90, 60, 255))
    return img


def salad():
    img = counter_backdrop()
    rect(img, 70, 110, 410, 220, INK)
    rect(img, 74, 114, 406, 216, (214, 168, 110, 255))
    for y in range(118, 214, 7):
        rect(img, 78, y, 402, y + 1, (196, 150, 96, 255))
    # a bowl of leaves at the left
    ellipse(img, 40, 200, 34, 22, INK)
    ellipse(img, 40, 198, 30, 18, (232, 226, 208, 255))
    for i in range(6):
        ellipse(img, 26 + i * 6, 190 + (i % 2) * 4, 7, 5, (92, 160, 70, 255))
    return img


def pot(liquid, dark, light):
    img = counter_backdrop()
    cx, cy = 240, 148
    ellipse(img, cx, cy + 18, 118, 70, (60, 60, 66, 255))
    ellipse(img, cx, cy, 112, 64, INK)
    ellipse(img, cx, cy, 106, 58, (150, 150, 160, 255))
    ellipse(img, cx, cy + 2, 96, 50, dark)
    ellipse(img, cx, cy + 2, 90, 45, liquid)
    for i in range(14):
        a = i * 2.4
        ellipse(img, cx + math.cos(a) * 60, cy + math.sin(a) * 28, 6, 4, light)
    # handles
    rect(img, cx - 140, cy - 6, cx - 110, cy + 6, INK)
    rect(img, cx + 110, cy - 6, cx + 140, cy + 6, INK)
    return img


def knife():
    n = 48
    img = canvas(n, n, CLEAR)
    for i in range(30):
        x, y = 10 + i, 34 - i
        rect(img, x - 2, y - 4, x + 3, y + 2, (210, 214, 220, 255))
        rect(img, x - 2, y + 2, x + 3, y + 3, INK)
    for i in range(10):
        rect(img, 2 + i, 40 - i, 7 + i, 44 - i, (110, 70, 44, 255))
    return img


def spoon():
    n = 48
    img = canvas(n, n, CLEAR)
    for i in range(34):
        rect(img, 12 + i, 12 + i, 15 + i, 15 + i, (150, 104, 62, 255))
    ellipse(img, 11, 11, 8, 6, INK)
    ellipse(img, 11, 11, 6, 4, (176, 124, 76, 255))
    return img


def cucumber(cut):
    w, h = 40, 20
    img = canvas(w, h, CLEAR)
    if cut:
        ellipse(img, 20, 10, 9, 9, (60, 120, 50, 255))
        ellipse(img, 20, 10, 7, 7, (200, 226, 160, 255))
        ellipse(img, 20, 10, 2, 2, (160, 196, 120, 255))
    else:
        ellipse(img, 20, 10, 19, 8, (50, 100, 44, 255))
        ellipse(img, 18, 8, 14, 4, (80, 140, 60, 255))
    return img


def tomato(cut):
    w, h = 32, 28
    img = canvas(w, h, CLEAR)
    ellipse(img, 16, 15, 14, 12, (170, 40, 30, 255))
    if cut:
        ellipse(img, 16, 15, 11, 9, (226, 90, 70, 255))
        for a in range(4):
            ellipse(img, 16 + math.cos(a * 1.57) * 5, 15 + math.sin(a * 1.57) * 4, 2, 2, (246, 210, 120, 255))
    else:
        ellipse(img, 12, 11, 5, 3, (222, 96, 80, 255))
        rect(img, 14, 1, 18, 5, (60, 120, 50, 255))
    return img


def main():
    write_png(os.path.join(OUT, "salad.png"), salad())
    write_png(os.path.join(OUT, "ful.png"), pot((140, 86, 44, 255), (104, 60, 28, 255), (206, 156, 84, 255)))
    write_png(os.path.join(OUT, "sauce.png"), pot((200, 64, 34, 255), (150, 44, 20, 255), (246, 136, 69, 255)))
    sprites = [knife(), spoon(), cucumber(False), cucumber(True), tomato(False), tomato(True)]
    sheet_w = sum(len(s[0]) for s in sprites) + 2 * len(sprites)
    sheet_h = max(len(s) for s in sprites)
    sheet = canvas(sheet_w, sheet_h, CLEAR)
    records = []
    x = 0
    for s in sprites:
        for yy, row in enumerate(s):
            for xx, px in enumerate(row):
                sheet[yy][x + xx] = px
        records.append((x, 0, len(s[0]), len(s)))
        x += len(s[0]) + 2
    write_png(os.path.join(OUT, "sprites.png"), sheet)
    with open(os.path.join(OUT, "sprites.txt"), "w") as f:
        for r in records:
            f.write("%d %d %d %d\n" % r)
    with open(os.path.join(OUT, "scenes.txt"), "w") as f:
        f.write("salad 0.50 0.56 0.30 0.22\n")
        f.write("ful 0.50 0.55 0.265 0.26\n")
        f.write("sauce 0.50 0.55 0.265 0.26\n")


if __name__ == "__main__":
    main()

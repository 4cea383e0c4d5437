#!/usr/bin/env python3
"""Draws the kitchen game's menu skin: ten small nine-slice sprites and six title-card icons in
the warm palette's colours, and the Games/Tamsek/Art/Menu/menu.txt that names them with their
borders. Run from the
repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_brand import write_png  # noqa: E402

INK = (58, 40, 28, 255)
WOOD = (86, 60, 44, 255)
WOOD_LIGHT = (120, 86, 60, 255)
PANEL = (241, 230, 204, 255)
FACE = (230, 207, 166, 255)
ACCENT = (52, 138, 130, 255)
ACCENT_DARK = (34, 96, 90, 255)
PALE = (196, 168, 130, 255)
GOLD = (214, 158, 70, 255)
PAPER = (244, 242, 236, 255)
WARM = (176, 76, 58, 255)
SHADOW = (44, 28, 20, 110)
CLEAR = (0, 0, 0, 0)

OUT = "Games/Tamsek/Art/Menu"


def framed(size, fill, edge, inner=None, shadow=False, cut=True):
    """A square with a 2-pixel edge, clipped corners, an optional inner line and a drop shadow."""
    img = [[CLEAR] * size for _ in range(size)]
    bottom = size - (2 if shadow else 0)
    for y in range(bottom):
        for x in range(size):
            corner = cut and (x in (0, size - 1)) and (y in (0, bottom - 1))
            if corner:
                continue
            edge_px = x < 2 or y < 2 or x >= size - 2 or y >= bottom - 2
            colour = edge if edge_px else fill
            if inner and not edge_px and (x in (3, size - 4) or y in (3, bottom - 4)):
                colour = inner
            img[y][x] = colour
    if shadow:
        for y in range(bottom, size):
            for x in range(1, size - 1):
                img[y][x] = SHADOW
    return img


def pin():
    n = 12
    img = [[CLEAR] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            d = (x - 5.5) ** 2 + (y - 5.5) ** 2
            if d <= 30:
                img[y][x] = INK
            if d <= 18:
                img[y][x] = WARM
            if (x - 4) ** 2 + (y - 4) ** 2 <= 2:
                img[y][x] = PAPER
    return img


def wall():
    n = 24
    img = [[PALE] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            if y % 12 == 0 or (x + (6 if (y // 12) % 2 else 0)) % 12 == 0:
                img[y][x] = WOOD_LIGHT
    return img


def note():
    img = framed(24, PAPER, PALE, cut=False)
    for i in range(6):  # a folded corner
        for j in range(6 - i):
            img[i][23 - j] = CLEAR if j < 5 - i else PALE
    return img


# The title cards' icons, 16 x 16: '#' ink, 'o' accent, 'g' gold, 'w' paper, 'r' warm.
ICON_ART = {
    1: [  # multiplayer: two chefs side by side
        "................",
        "..www......www..",
        ".wwwww....wwwww.",
        ".wwwww....wwwww.",
        "..###......###..",
        ".#ooo#....#rrr#.",
        ".#ooo#....#rrr#.",
        "..###......###..",
        ".ooooo....rrrrr.",
        "ooooooo..rrrrrrr",
        "ooooooo..rrrrrrr",
        "ooooooo..rrrrrrr",
        "ooooooo..rrrrrrr",
        "................",
        "................",
        "................",
    ],
    2: [  # trophies: a cup
        "................",
        "..gggggggggggg..",
        ".g.gggggggggg.g.",
        ".g.gggggggggg.g.",
        ".g.gggggggggg.g.",
        "..ggggggggggg...",
        "...gggggggggg...",
        "....gggggggg....",
        ".....gggggg.....",
        "......gggg......",
        ".......gg.......",
        ".......gg.......",
        ".....######.....",
        "....########....",
        "....########....",
        "................",
    ],
    3: [  # chef: a hat
        "................",
        "....ww..ww......",
        "..wwwwwwwwwww...",
        ".wwwwwwwwwwwww..",
        ".wwwwwwwwwwwww..",
        "..wwwwwwwwwww...",
        "...wwwwwwwww....",
        "...#########....",
        "...wwwwwwwww....",
        "...wwwwwwwww....",
        "...#########....",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
    4: [  # help: a question mark
        "................",
        ".....######.....",
        "....##....##....",
        "...##......##...",
        "...........##...",
        "..........##....",
        ".........##.....",
        "........##......",
        ".......##.......",
        ".......##.......",
        "................",
        ".......##.......",
        ".......##.......",
        "................",
        "................",
        "................",
    ],
    5: [  # settings: a cog
        "................",
        ".......##.......",
        "...##.####.##...",
        "...##########...",
        "....###..###....",
        "..####....####..",
        "..###......###..",
        "..###......###..",
        "..####....####..",
        "....###..###....",
        "...##########...",
        "...##.####.##...",
        ".......##.......",
        "................",
        "................",
        "................",
    ],
    6: [  # credits: a scroll
        "................",
        "..############..",
        ".#wwwwwwwwwwww#.",
        "..#wwwwwwwwww#..",
        "..#w######ww#...",
        "..#wwwwwwwww#...",
        "..#w#######w#...",
        "..#wwwwwwwww#...",
        "..#w#####www#...",
        "..#wwwwwwwww#...",
        "..#w#######w#...",
        "..#wwwwwwwwww#..",
        ".#wwwwwwwwwwww#.",
        "..############..",
        "................",
        "................",
    ],
}
ICON_COLOURS = {"#": INK, "o": ACCENT, "g": GOLD, "w": PAPER, "r": WARM, ".": CLEAR}


def icon(number):
    return [[ICON_COLOURS[c] for c in row] for row in ICON_ART[number]]


SPRITES = [
    ("panel", "panel.png", framed(24, PANEL, INK, inner=PALE), 8),
    ("button", "button.png", framed(24, FACE, INK, shadow=True), 6),
    ("button_primary", "button_primary.png", framed(24, ACCENT, ACCENT_DARK, shadow=True), 6),
    ("tab", "tab.png", framed(24, PALE, INK), 6),
    ("tab_active", "tab_active.png", framed(24, PANEL, INK, inner=GOLD), 6),
    ("sign", "sign.png", framed(24, WOOD, INK, inner=GOLD), 8),
    ("note", "note.png", note(), 7),
    ("board", "board.png", framed(24, WOOD_LIGHT, WOOD, inner=WOOD), 8),
    ("pin", "pin.png", pin(), 0),
    ("wall", "wall.png", wall(), 0),
] + [(f"icon{n}", f"icon{n}.png", icon(n), 0) for n in sorted(ICON_ART)]

if __name__ == "__main__":
    # The format has no comments: every word is a field.
    lines = []
    for name, file, img, border in SPRITES:
        write_png(os.path.join(OUT, file), img)
        lines.append(f"{name} {file} {border} {border} {border} {border}")
    with open(os.path.join(OUT, "menu.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")

#!/usr/bin/env python3
"""Draws the kitchen game's menu skin: ten small nine-slice sprites and six title-card icons in
the warm palette's colours, shaded and outlined like the kitchen's pixel art, and the
Games/Tamsek/Art/Menu/menu.txt that names them with their borders. Run from the repository
root; the same files come out on every run."""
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


def tone(colour, k):
    """The colour lightened (k > 1) or darkened (k < 1), alpha kept."""
    r, g, b, a = colour
    return (min(255, round(r * k)), min(255, round(g * k)), min(255, round(b * k)), a)


def hashed(x, y, seed):
    """A fixed pseudo-random number in [0, 1) for a pixel: the same picture on every run."""
    v = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((v ^ (v >> 16)) & 0xFFFF) / 65536.0


def framed(size, fill, edge, border, inner=None, shadow=False, cut=True, grain=None, nails=None, seed=1):
    """A square with a dark outline round a 2-pixel edge, clipped corners, a bevel (light on top and
    left, shade below and right), an optional inner line, wood grain in the edge band, nails in the
    corners and a soft drop shadow. Everything but flat fill stays inside the nine-slice border,
    so the stretched middle is one colour and the stretched edges keep their lines."""
    img = [[CLEAR] * size for _ in range(size)]
    bottom = size - (2 if shadow else 0)
    outline = tone(edge, 0.62)
    light, dark = tone(fill, 1.1), tone(fill, 0.84)
    for y in range(bottom):
        for x in range(size):
            if cut and (x in (0, size - 1)) and (y in (0, bottom - 1)):
                continue
            ring = min(x, y, size - 1 - x, bottom - 1 - y)
            if ring == 0:
                colour = outline
            elif ring == 1:
                # The edge catches the light on its top and left.
                colour = tone(edge, 1.18) if (y == 1 or x == 1) and x < size - 2 and y < bottom - 2 else edge
            else:
                colour = fill
                if grain and ring < border - 1 and ring >= 2:
                    # Grain runs along the board: streaks across the top and bottom, down the sides.
                    along = x if min(y, bottom - 1 - y) <= min(x, size - 1 - x) else y
                    across = y if along == x else x
                    n = hashed(across, along // 5, seed)
                    colour = tone(fill, 0.86) if n < 0.3 else (tone(fill, 1.12) if n > 0.8 else fill)
                if ring == 2:
                    colour = dark if (y == bottom - 3 or x == size - 3) else light
                if inner and ring == 3:
                    colour = inner if not (y == bottom - 4 or x == size - 4) else tone(inner, 0.8)
            img[y][x] = colour
    if grain:
        # A knot in one corner band, where it does not stretch.
        for dy in range(2):
            for dx in range(2):
                img[3 + dy][bottom - 6 + dx - (bottom - size)] = tone(fill, 0.78)
    if nails:
        for nx, ny in ((4, 4), (size - 5, 4), (4, bottom - 5), (size - 5, bottom - 5)):
            img[ny][nx] = nails
            img[ny][nx + 1] = tone(nails, 0.7)
            img[ny + 1][nx] = tone(nails, 0.7)
            img[ny + 1][nx + 1] = tone(nails, 0.5)
            img[ny][nx] = tone(nails, 1.25)
    if shadow:
        for y in range(bottom, size):
            alpha = 120 if y == bottom else 60
            for x in range(1 + (y - bottom), size - 1 - (y - bottom)):
                img[y][x] = SHADOW[:3] + (alpha,)
    return img


def pin():
    """A push pin: an outlined red head with light from the top left, a gleam and its shadow."""
    n = 12
    img = [[CLEAR] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            d = (x - 5.5) ** 2 + (y - 5.5) ** 2
            if (x - 6.5) ** 2 + (y - 6.8) ** 2 <= 28:
                img[y][x] = SHADOW
            if d <= 26:
                img[y][x] = INK
            if d <= 17:
                side = (x - 5.5) + (y - 5.5)  # negative towards the light
                img[y][x] = tone(WARM, 1.2) if side < -3 else (WARM if side < 2 else tone(WARM, 0.74))
            if (x - 4) ** 2 + (y - 4) ** 2 <= 2:
                img[y][x] = PAPER
    img[3][3] = tone(PAPER, 0.9)
    return img


def wall():
    """The backdrop tile: courses of bricks 12 wide and 6 high in mortar, each brick of its own
    shade with a lit top, a shaded foot and a few flecks. The tile repeats without a seam."""
    n = 24
    mortar, mortar_dark = WOOD_LIGHT, tone(WOOD_LIGHT, 0.86)
    img = [[mortar] * n for _ in range(n)]
    for y in range(n):
        course, row = y // 6, y % 6
        shift = 6 if course % 2 else 0
        for x in range(n):
            u = (x + shift) % n
            brick, col = u // 12, u % 12
            if row == 5 or col == 11:
                img[y][x] = mortar_dark if row == 5 and col > 0 else mortar
                continue
            base = tone(PALE, 0.94 + 0.1 * hashed(brick, course, 3))
            if row == 0:
                c = tone(base, 1.08)
            elif row == 4 or col == 10:
                c = tone(base, 0.88)
            else:
                c = base
                fleck = hashed(x, y, 7)
                if fleck < 0.07:
                    c = tone(base, 0.86)
                elif fleck > 0.95:
                    c = tone(base, 1.1)
            img[y][x] = c
    return img


def note():
    """An order slip: paper with a shaded foot and right edge, a ruled line under its head and a
    folded corner with its shadow."""
    n = 24
    img = [[PAPER] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            ring = min(x, y, n - 1 - x, n - 1 - y)
            if ring == 0:
                img[y][x] = tone(PALE, 0.9) if (y == n - 1 or x == n - 1) else PALE
            elif ring == 1 and (y == n - 2 or x == n - 2):
                img[y][x] = tone(PAPER, 0.92)
            elif y == 4 and 1 < x < n - 2:
                img[y][x] = tone(ACCENT, 1.6) if x % 2 == 0 else tone(PAPER, 0.94)
    for i in range(6):  # the folded corner
        for j in range(6 - i):
            img[i][n - 1 - j] = CLEAR if j < 5 - i else PALE
    for i in range(1, 6):  # its underside, shaded, and the crease
        for j in range(0, i):
            img[i][n - 6 + j] = tone(PAPER, 0.82) if j < i - 1 else tone(PALE, 0.85)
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
    """The icon in its colours, shaded like the kitchen's pixel art: light where a shape meets the
    air above or left, shade below or right, and a dark outline round the coloured shapes."""
    art = ICON_ART[number]
    n = len(art)
    filled = lambda x, y: 0 <= x < n and 0 <= y < n and art[y][x] != "."
    img = [[ICON_COLOURS[c] for c in row] for row in art]
    for y in range(n):
        for x in range(n):
            c = art[y][x]
            if c == ".":
                near = [art[y + dy][x + dx] for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)) if filled(x + dx, y + dy)]
                if any(k != "#" for k in near):
                    img[y][x] = tone(INK, 0.8)
                continue
            base = ICON_COLOURS[c]
            if not filled(x, y - 1) or not filled(x - 1, y):
                img[y][x] = tone(base, 1.22 if c == "#" else 1.14)
            elif not filled(x, y + 1) or not filled(x + 1, y):
                img[y][x] = tone(base, 0.78)
    return img


SPRITES = [
    ("panel", "panel.png", framed(24, PANEL, INK, 8, inner=PALE), 8),
    ("button", "button.png", framed(24, FACE, INK, 6, shadow=True), 6),
    ("button_primary", "button_primary.png", framed(24, ACCENT, ACCENT_DARK, 6, shadow=True), 6),
    ("tab", "tab.png", framed(24, PALE, INK, 6), 6),
    # Dark wood: the menus write a selected tab's label in the panel colour.
    ("tab_active", "tab_active.png", framed(24, WOOD, INK, 6, inner=GOLD, grain=True, seed=3), 6),
    ("sign", "sign.png", framed(24, WOOD, INK, 8, inner=GOLD, grain=True, seed=2), 8),
    ("note", "note.png", note(), 7),
    ("board", "board.png", framed(24, WOOD_LIGHT, WOOD, 8, inner=WOOD, grain=True, nails=GOLD, seed=5), 8),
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

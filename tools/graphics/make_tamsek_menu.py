#!/usr/bin/env python3
"""Draws the kitchen game's menu skin: ten nine-slice sprites at twice the skin's pixel grid and six
64 x 64 title-card icons in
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


def framed(size, fill, edge, border, inner=None, shadow=False, cut=True, grain=None, nails=None, seed=1, unit=1):
    """A square with a dark outline round a 2-pixel edge, clipped corners, a bevel (light on top and
    left, shade below and right), an optional inner line, wood grain in the edge band, nails in the
    corners and a soft drop shadow. Everything but flat fill stays inside the nine-slice border,
    so the stretched middle is one colour and the stretched edges keep their lines."""
    img = [[CLEAR] * size for _ in range(size)]
    u = unit
    bottom = size - (2 * u if shadow else 0)
    outline = tone(edge, 0.62)
    light, dark = tone(fill, 1.1), tone(fill, 0.84)
    for y in range(bottom):
        for x in range(size):
            # The corners are cut round, at the texture's own resolution.
            cx, cy = min(x, size - 1 - x), min(y, bottom - 1 - y)
            if cut and cx < u and cy < u and (u - cx - 0.5) ** 2 + (u - cy - 0.5) ** 2 > u * u:
                continue
            ring = min(x, y, size - 1 - x, bottom - 1 - y) // u
            last = size - 1 - x < u or bottom - 1 - y < u
            if ring == 0:
                colour = outline
            elif ring == 1:
                # The edge catches the light on its top and left.
                colour = tone(edge, 1.18) if (y // u == 1 or x // u == 1) and x < size - 2 * u and y < bottom - 2 * u else edge
            else:
                colour = fill
                if grain and ring < border // u - 1 and ring >= 2:
                    # Grain runs along the board: streaks across the top and bottom, down the sides.
                    along = x if min(y, bottom - 1 - y) <= min(x, size - 1 - x) else y
                    across = y if along == x else x
                    n = hashed(across, along // (5 * u), seed)
                    colour = tone(fill, 0.86) if n < 0.3 else (tone(fill, 1.12) if n > 0.8 else fill)
                    if n >= 0.3 and hashed(across, along // 3, seed + 9) > 0.93:
                        colour = tone(fill, 0.93)  # fine fibres between the streaks
                if ring == 2:
                    colour = dark if (bottom - 1 - y) // u == 2 or (size - 1 - x) // u == 2 else light
                if inner and ring == 3:
                    colour = inner if not ((bottom - 1 - y) // u == 3 or (size - 1 - x) // u == 3) else tone(inner, 0.8)
            img[y][x] = colour
    if grain:
        # A knot in one corner band, where it does not stretch: a small dark ellipse.
        kx, ky = bottom - 5 * u - (bottom - size), 3 * u
        for dy in range(2 * u):
            for dx in range(2 * u):
                if (dx - u + 0.5) ** 2 + (dy - u + 0.5) ** 2 <= u * u + 0.5:
                    img[ky + dy][kx + dx] = tone(fill, 0.78)
    if nails:
        for nx, ny in ((4 * u, 4 * u), (size - 6 * u, 4 * u), (4 * u, bottom - 6 * u), (size - 6 * u, bottom - 6 * u)):
            r = u
            for dy in range(2 * u):
                for dx in range(2 * u):
                    d = ((dx - r + 0.5) ** 2 + (dy - r + 0.5) ** 2) ** 0.5
                    if d > r + 0.2:
                        continue
                    side = (dx - r + 0.5) + (dy - r + 0.5)  # negative toward the light
                    img[ny + dy][nx + dx] = tone(nails, 1.25 if side < -0.5 * r else (0.7 if side < 0.6 * r else 0.5))
    if shadow:
        for y in range(bottom, size):
            alpha = 120 if y - bottom < u else 60
            k = (y - bottom) // u
            for x in range(u + k * u, size - u - k * u):
                img[y][x] = SHADOW[:3] + (alpha,)
    return img


def pin(u=2):
    """A push pin: an outlined red head with light from the top left, a gleam and its shadow."""
    n = 12 * u
    img = [[CLEAR] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            fx, fy = (x + 0.5) / u - 0.5, (y + 0.5) / u - 0.5
            d = (fx - 5.5) ** 2 + (fy - 5.5) ** 2
            if (fx - 6.5) ** 2 + (fy - 6.8) ** 2 <= 28:
                img[y][x] = SHADOW
            if d <= 26:
                img[y][x] = INK
            if d <= 17:
                side = (fx - 5.5) + (fy - 5.5)  # negative towards the light
                img[y][x] = tone(WARM, 1.2) if side < -3 else (WARM if side < 2 else tone(WARM, 0.74))
            if (fx - 4) ** 2 + (fy - 4) ** 2 <= 2:
                img[y][x] = PAPER if (fx - 3.6) ** 2 + (fy - 3.6) ** 2 > 0.5 else tone(PAPER, 0.9)
    return img


def wall(u=2):
    """The backdrop tile: courses of bricks 12 wide and 6 high in mortar (in skin pixels, drawn
    u texels to one), each brick of its own shade with a lit top, a shaded foot and a few flecks.
    The tile repeats without a seam."""
    n = 24 * u
    mortar, mortar_dark = WOOD_LIGHT, tone(WOOD_LIGHT, 0.86)
    img = [[mortar] * n for _ in range(n)]
    for y in range(n):
        course, row = y // (6 * u), (y % (6 * u)) // u
        shift = 6 * u if course % 2 else 0
        for x in range(n):
            w = (x + shift) % n
            brick, col = w // (12 * u), (w % (12 * u)) // u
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


def note(u=2):
    """An order slip: paper with a shaded foot and right edge, a ruled line under its head and a
    folded corner with its shadow (laid out in skin pixels, drawn u texels to one)."""
    n = 24 * u
    img = [[PAPER] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            ring = min(x, y, n - 1 - x, n - 1 - y) // u
            far = (n - 1 - y) // u == 0 or (n - 1 - x) // u == 0
            if ring == 0:
                img[y][x] = tone(PALE, 0.9) if far else PALE
            elif ring == 1 and ((n - 1 - y) // u == 1 or (n - 1 - x) // u == 1):
                img[y][x] = tone(PAPER, 0.92)
            elif y // u == 4 and 1 < x // u < 22:
                img[y][x] = tone(ACCENT, 1.6) if (x // u) % 2 == 0 else tone(PAPER, 0.94)
    for y in range(6 * u):  # the folded corner, cut on its diagonal at full resolution
        for x in range(n - 6 * u, n):
            i, j = y / u, (n - 1 - x) / u
            if j < 5 - i:
                img[y][x] = CLEAR
            elif j < 6 - i:
                img[y][x] = PALE
    for y in range(u, 6 * u):  # its underside, shaded, and the crease
        for x in range(n - 6 * u, n - 6 * u + y):
            i, j = y / u, (x - (n - 6 * u)) / u
            if j < i:
                img[y][x] = tone(PAPER, 0.82) if j < i - 1 else tone(PALE, 0.85)
    return img


# The title cards' icons as 16-cell sketches ('#' ink, 'o' accent, 'g' gold, 'w' paper, 'r' warm);
# icon() draws each at the size it is shown.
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


ICON_SIZE = 64  # the size the title cards show them at on a 1080p screen


def _smooth_field(art, key, size):
    """The 16-cell mask of the chars in key, sampled bilinearly at size x size with 4 x 4
    subsamples per pixel: (coverage, mean value) per pixel, so the cells' stairs come out as
    smooth, rounded contours drawn at the full size."""
    n = len(art)
    cell = [[1.0 if art[y][x] in key else 0.0 for x in range(n)] for y in range(n)]

    def value(fx, fy):
        fx, fy = fx - 0.5, fy - 0.5
        x0, y0 = int(fx // 1), int(fy // 1)
        tx, ty = fx - x0, fy - y0
        total = 0.0
        for dy, wy in ((0, 1 - ty), (1, ty)):
            for dx, wx in ((0, 1 - tx), (1, tx)):
                x, y = x0 + dx, y0 + dy
                if 0 <= x < n and 0 <= y < n:
                    total += wx * wy * cell[y][x]
        return total

    k = n / size
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            inside, level = 0, 0.0
            for sy in range(4):
                for sx in range(4):
                    v = value((x + (sx + 0.5) / 4) * k, (y + (sy + 0.5) / 4) * k)
                    level += v
                    inside += v > 0.5
            row.append((inside / 16.0, level / 16.0))
        out.append(row)
    return out


def icon(number, size=ICON_SIZE):
    """The icon drawn at its shown size: each colour's shape from the 16-cell art with smooth
    contours, lit where a shape meets the air above or left, shaded below or right, and a soft
    dark outline round the coloured shapes."""
    art = ICON_ART[number]
    keys = sorted(set("".join(art)) - {"."})
    fields = {c: _smooth_field(art, c, size) for c in keys}
    union = _smooth_field(art, "".join(keys), size)
    coloured = _smooth_field(art, "".join(k for k in keys if k != "#"), size)
    edge = max(2, size // 24)

    def inside(x, y):
        return 0 <= x < size and 0 <= y < size and union[y][x][0] > 0.5

    img = [[CLEAR] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            cover = union[y][x][0]
            if cover <= 0:
                # The outline: near a coloured shape, within the edge width.
                near = max((coloured[yy][xx][0] for yy in range(max(0, y - edge), min(size, y + edge + 1))
                            for xx in range(max(0, x - edge), min(size, x + edge + 1))
                            if (xx - x) ** 2 + (yy - y) ** 2 <= edge * edge), default=0)
                if near > 0:
                    r, g, b, _ = tone(INK, 0.8)
                    img[y][x] = (r, g, b, int(255 * min(1.0, near * 1.5)))
                continue
            c = max(keys, key=lambda key: fields[key][y][x][1])
            base = ICON_COLOURS[c]
            if not inside(x, y - edge) or not inside(x - edge, y):
                colour = tone(base, 1.22 if c == "#" else 1.14)
            elif not inside(x, y + edge) or not inside(x + edge, y):
                colour = tone(base, 0.78)
            else:
                colour = base
            # A faint grain inside so the flat shapes read as painted.
            colour = tone(colour, 0.97 + 0.05 * hashed(x, y, number))
            alpha = int(255 * min(1.0, cover)) if cover < 1 else 255
            if alpha < 255 and c != "#":
                # Edge pixels blend toward the outline colour under them.
                ink = tone(INK, 0.8)
                t = cover
                colour = tuple(int(ink[i] * (1 - t) + colour[i] * t) for i in range(3)) + (255,)
                alpha = 255
            img[y][x] = colour[:3] + (alpha,)
    return img


# Every sprite is drawn at twice the skin's pixel grid (D texels a skin pixel): one texel a screen
# pixel at 1080p, where the menus show a skin pixel two pixels wide. Margins are in texels.
D = 2
SPRITES = [
    ("panel", "panel.png", framed(24 * D, PANEL, INK, 8 * D, inner=PALE, unit=D), 8 * D),
    ("button", "button.png", framed(24 * D, FACE, INK, 6 * D, shadow=True, unit=D), 6 * D),
    ("button_primary", "button_primary.png", framed(24 * D, ACCENT, ACCENT_DARK, 6 * D, shadow=True, unit=D), 6 * D),
    ("tab", "tab.png", framed(24 * D, PALE, INK, 6 * D, unit=D), 6 * D),
    # Dark wood: the menus write a selected tab's label in the panel colour.
    ("tab_active", "tab_active.png", framed(24 * D, WOOD, INK, 6 * D, inner=GOLD, grain=True, seed=3, unit=D), 6 * D),
    ("sign", "sign.png", framed(24 * D, WOOD, INK, 8 * D, inner=GOLD, grain=True, seed=2, unit=D), 8 * D),
    ("note", "note.png", note(D), 7 * D),
    ("board", "board.png", framed(24 * D, WOOD_LIGHT, WOOD, 8 * D, inner=WOOD, grain=True, nails=GOLD, seed=5, unit=D),
     8 * D),
    ("pin", "pin.png", pin(D), 0),
    ("wall", "wall.png", wall(D), 0),
] + [(f"icon{n}", f"icon{n}.png", icon(n), 0) for n in sorted(ICON_ART)]

if __name__ == "__main__":
    # The format has no comments: every word is a field.
    lines = []
    for name, file, img, border in SPRITES:
        write_png(os.path.join(OUT, file), img)
        lines.append(f"{name} {file} {border} {border} {border} {border}")
    with open(os.path.join(OUT, "menu.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")

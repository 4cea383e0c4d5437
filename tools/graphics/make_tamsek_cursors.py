#!/usr/bin/env python3
"""Draws the kitchen game's two mouse cursors (32 x 32 RGBA): an arrow whose tip is at (4.5, 4.5)
and a pointing hand whose finger tip is at (25.5, 4.5), and writes Games/Tamsek/Art/Cursor/
cursor.txt with those hot spots. Run from the repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_brand import write_png  # noqa: E402

INK = (58, 40, 28)
PAPER = (250, 244, 230)
CUFF = (214, 158, 70)
OUT = "Games/Tamsek/Art/Cursor"
SIZE = 32
SAMPLES = 4


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def render(shape_fill, shape_outline, fill_colour):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            ink = paper = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if shape_fill(x, y):
                        paper += 1
                    elif shape_outline(x, y):
                        ink += 1
            n = SAMPLES * SAMPLES
            a = (ink + paper) / n
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            colour = fill_colour(px + 0.5, py + 0.5)
            mix = paper / (ink + paper)
            rgb = tuple(round(colour[k] * mix + INK[k] * (1 - mix)) for k in range(3))
            row.append(rgb + (round(255 * a),))
        rows.append(row)
    return rows


ARROW = [(4.5, 4.5), (4.5, 25), (9.5, 20.5), (13, 28.5), (16.5, 27), (13, 19.5), (20, 19.5)]


RING = [(1.4 * dx, 1.4 * dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7),
                                           (0.7, -0.7), (-0.7, -0.7))]


def arrow():
    def near(x, y):
        return any(inside_polygon(x + dx, y + dy, ARROW) for dx, dy in RING)
    return render(lambda x, y: inside_polygon(x, y, ARROW), near, lambda x, y: PAPER)


def hand_parts(d):
    return [
        (23.5 - d, 4.5 - d, 27.5 + d, 18 + d, 2 + d),   # the pointing finger, tip at (25.5, 4.5)
        (11 - d, 14 - d, 28.5 + d, 27 + d, 4 + d),      # palm with the folded fingers
        (6 - d, 16 - d, 14 + d, 21 + d, 2.5 + d),       # thumb
        (13 - d, 26 - d, 27 + d, 30.5 + d, 1.5 + d),    # cuff
    ]


def hand():
    inner = hand_parts(0)
    outer = hand_parts(1.4)
    return render(lambda x, y: any(inside_round_rect(x, y, *p) for p in inner),
                  lambda x, y: any(inside_round_rect(x, y, *p) for p in outer),
                  lambda x, y: CUFF if y > 26.5 else PAPER)


def main():
    write_png(os.path.join(OUT, "arrow.png"), arrow())
    write_png(os.path.join(OUT, "hand.png"), hand())
    with open(os.path.join(OUT, "cursor.txt"), "w") as f:
        f.write("arrow 4.5 4.5\nhand 25.5 4.5\n")


if __name__ == "__main__":
    main()

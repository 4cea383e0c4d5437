#!/usr/bin/env python3
"""Writes the kite's texture kite_plenx.png (4 x 4 cells of cloth, skin, face, hair, scarf and sole
detail that the material colours multiply) and the effects atlas tex_vfx_atlas.png: 4 x 2 white
cells whose alpha is the shape (0 flash, 1 puff, 2 spark streak, 3 ring, 4 star glow, 5 soft glow,
6 ribbon band, 7 puff).

The kite itself (kite_plenx.gltf) is shaped, skinned and posed by make_figures.py, which maps its
parts onto these cells.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corvane_art as art  # noqa: E402

# Texture cells of kite_plenx.png, 16 x 16 pixels each, four to a row.
JACKET, TROUSERS, SKIN, FACE, HAIR, SCARF, SOLE = range(7)


def cell(k):
    """A cell's rectangle in texture coordinates, a pixel inside its edges."""
    u0, v0 = (k % 4 * 16 + 1) / 64.0, (k // 4 * 16 + 1) / 64.0
    return (u0, v0, u0 + 14 / 64.0, v0 + 14 / 64.0)


def texture_pixel(x, y):
    k, cx, cy = x // 16 + 4 * (y // 16), x % 16, y % 16
    w = (255, 255, 255)
    if k == JACKET:
        if cx in (7, 8):
            return (150, 150, 160)                       # the zip
        return (215, 215, 225) if (cx + cy) % 5 == 0 else w  # quilting
    if k == TROUSERS:
        return (190, 190, 190) if cx == 8 or cy in (9, 10) and cx % 3 == 0 else w
    if k == FACE:
        if 4 <= cy <= 7 and 2 <= cx <= 13:
            lens = 3 <= cx <= 6 or 9 <= cx <= 12
            return (90, 200, 255) if lens and 5 <= cy <= 6 else (60, 60, 70)  # goggles
        if cy == 11 and 6 <= cx <= 9:
            return (170, 110, 110)                        # mouth
        if cy <= 2:
            return (110, 75, 55)                          # fringe
        return w
    if k == HAIR:
        return (120, 80, 58) if (cx * 3 + cy) % 7 else (95, 62, 45)
    if k == SCARF:
        return (200, 200, 200) if cy % 4 == 0 else w
    if k == SOLE:
        return (70, 70, 78)
    return w


def atlas_pixel(x, y):
    cell = (x // 64) + 4 * (y // 64)
    u, v = (x % 64) / 63.0 * 2 - 1, (y % 64) / 63.0 * 2 - 1
    r = math.hypot(u, v)
    if cell == 0:
        a = max(0.0, 1 - r) ** 1.5
    elif cell in (1, 7):
        wobble = 0.12 * math.sin(5 * math.atan2(v, u) + cell)
        a = max(0.0, 1 - r / (0.85 + wobble)) ** 0.8
    elif cell == 2:
        a = max(0.0, 1 - abs(u) * 1.6) * max(0.0, 1 - abs(v))
    elif cell == 3:
        a = max(0.0, 1 - abs(r - 0.78) / 0.14) if r < 1 else 0.0
    elif cell == 4:
        a = max(max(0.0, 1 - r) ** 2, max(0.0, 1 - abs(u * v) * 30) * max(0.0, 1 - r))
    elif cell == 5:
        a = max(0.0, 1 - r * r)
    else:
        a = max(0.0, 1 - abs(v)) ** 0.7
    return (255, 255, 255, 255 * min(1.0, a))


def main():
    art.write_png(os.path.join(art.GAME, "Models", "tex_vfx_atlas.png"), art.png(256, 128, atlas_pixel, alpha=True))
    art.write_png(os.path.join(art.GAME, "Models", "kite_plenx.png"), art.png(64, 64, texture_pixel))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the kite's texture kite_plenx.png (256 x 256, 4 x 4 cells of cloth, skin, face, hair, scarf and sole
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

# Texture cells of kite_plenx.png, a quarter of the picture across each, four to a row; the
# picture is 256 x 256, so a cell is 64 x 64 pixels.
JACKET, TROUSERS, SKIN, FACE, HAIR, SCARF, SOLE = range(7)
SIZE = 256
CELL = SIZE // 4


def cell(k):
    """A cell's rectangle in texture coordinates, a sixty-fourth inside its edges."""
    u0, v0 = (k % 4 * 16 + 1) / 64.0, (k // 4 * 16 + 1) / 64.0
    return (u0, v0, u0 + 14 / 64.0, v0 + 14 / 64.0)


def _grain(x, y, seed):
    """Deterministic per-pixel grain in [0, 1)."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) / 4294967296.0


def _grey(v):
    v = max(0, min(255, int(round(v))))
    return (v, v, v)


def _tint(c, k):
    return tuple(max(0, min(255, int(round(a * k)))) for a in c)


def texture_pixel(x, y):
    k, cx, cy = x // CELL + 4 * (y // CELL), x % CELL, y % CELL
    g = _grain(x, y, 7)
    if k == JACKET:
        # Quilted panels: diamond stitching with a soft puff between the seams, a zip down the middle.
        if 28 <= cx <= 35:
            tooth = (cy % 4 < 2) == (cx < 32)
            return (120, 122, 132) if cx in (28, 35) else ((175, 178, 190) if tooth else (138, 140, 152))
        d1, d2 = (cx + cy) % 16, (cx - cy) % 16
        seam = min(d1, 16 - d1, d2, 16 - d2)
        puff = 205 + 40 * min(1.0, seam / 5.0)
        if seam == 0:
            puff = 178 if cy % 3 else 205  # stitches
        return _grey(puff - 10 * g)
    if k == TROUSERS:
        # Twill: diagonal weave, a centre seam, knee creases and a pocket stitch.
        twill = 228 + (12 if (cx + 2 * cy) % 6 < 3 else -6)
        if cx in (31, 32):
            twill = 180
        if 36 <= cy <= 41 and cx % 11 < 7:
            twill -= 22 * (1 - abs(cy - 38.5) / 3)
        if 6 <= cy <= 16 and cx in (8, 55):
            twill = 190 if cy % 3 else twill
        return _grey(twill - 14 * g)
    if k == SKIN:
        warm = 238 + 12 * math.sin(cx * 0.21 + cy * 0.13) - 8 * g
        return (min(255, int(warm + 6)), int(warm - 4), int(warm - 10))
    if k == FACE:
        # Goggles with a strap, lenses with a highlight, brows, a nose shadow, a mouth, fringe.
        if 16 <= cy <= 31 and 6 <= cx <= 57:
            lens_l = (cx - 19.5) ** 2 / 110 + (cy - 23.5) ** 2 / 40 < 1
            lens_r = (cx - 44.5) ** 2 / 110 + (cy - 23.5) ** 2 / 40 < 1
            if lens_l or lens_r:
                lx = cx - (19.5 if lens_l else 44.5)
                glint = 255 if -7 < lx < -3 and 19 <= cy <= 21 else 0
                if glint:
                    return (235, 250, 255)
                t = (cy - 17) / 14.0
                return (int(70 + 40 * t), int(170 + 50 * t), 255)
            return (52, 54, 64) if 18 <= cy <= 29 else (80, 82, 92)
        if cy <= 10:
            strand = math.sin(cx * 0.9 + 3 * math.sin(cy * 0.4)) * 0.5 + 0.5
            return _tint((120, 82, 60), 0.8 + 0.3 * strand)
        if 33 <= cy <= 35 and (10 <= cx <= 24 or 39 <= cx <= 53):
            return (205, 180, 165)  # the goggles' shadow on the cheeks
        if 36 <= cy <= 41 and 29 <= cx <= 34:
            return (222, 198, 186) if cx in (29, 34) else (240, 225, 215)  # nose
        if 45 <= cy <= 47 and 22 <= cx <= 41:
            curve = abs(cx - 31.5) / 10.0
            if cy == 45 + int(curve * curve * 2):
                return (160, 96, 96)
            return (205, 150, 145) if cy == 47 and 25 <= cx <= 38 else _grey(250 - 6 * g)
        return (int(252 - 6 * g), int(246 - 6 * g), int(242 - 6 * g))
    if k == HAIR:
        strand = math.sin(cx * 0.55 + 2.5 * math.sin(cy * 0.15 + cx * 0.05)) * 0.5 + 0.5
        base = 0.72 + 0.28 * strand - 0.12 * g
        return _tint((120, 80, 58), base) if (cx * 3 + cy) % 23 else _tint((150, 105, 78), base)
    if k == SCARF:
        # Knitted rib with two pale stripes.
        rib = 0.86 + 0.14 * abs(math.sin(cx * math.pi / 4))
        stripe = cy % 32 in (10, 11, 12, 13)
        v = (255 if stripe else 222) * rib - 10 * g
        return _grey(v)
    if k == SOLE:
        # Tread: chevrons between a pale welt.
        if cx < 3 or cx > 60:
            return (170, 170, 176)
        chevron = (cy + abs(cx - 32) // 2) % 10 < 4
        return (58, 58, 66) if chevron else (92, 92, 100)
    return (255, 255, 255)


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
    art.write_png(os.path.join(art.GAME, "Models", "kite_plenx.png"), art.png(SIZE, SIZE, texture_pixel))


if __name__ == "__main__":
    main()

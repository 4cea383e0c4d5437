"""The rooftop game's pictures, 256 px and up with real detail:

sky_dusk.png          the painted cloud band (1024 x 256, alpha): layered cumulus lit from below
booster.png           pad and ring art: a glowing ring, chevrons, panel seams and bolts
paving_plaza.png      the plaza's stone flags: worn slabs, grout, moss and chewing-gum stains
paving_rooftop.png    a tar-paper roof: lapped felt strips, sealed seams, gravel ballast,
                      and a sheet-metal patch with rivets
mural_corvane.png, mural_veder_bay_xl.png   graffiti pieces: outlined letters with a fill fade,
                      highlights, a drop shadow, drips and overspray

Every material tiles seamlessly (the scenery textures repeat over the ground).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art"))
from texture_kit import FONT_3X5, clamp01, cracks, fbm, mix, picture, shade, stamp_text, white  # noqa: E402

S = 256


def sky_dusk():
    w, h = 1024, 256
    n = fbm(w, 8, 5, 301, height=h)
    detail = fbm(w, 64, 2, 302, height=h)

    def px(x, y):
        i = y * w + x
        t = y / (h - 1)
        # Clouds thicken in a band across the middle and thin out at the top and bottom edges.
        band = math.exp(-((t - 0.5) / 0.28) ** 2)
        d = clamp01((n[i] * band - 0.28) * 3.2)
        if d <= 0:
            return (255, 220, 200, 0)
        # Lit from the low sun: warm undersides, violet tops, bright rims where the cloud thins.
        lit = clamp01(0.35 + t * 0.8 - (n[i] - 0.5) * 0.8)
        c = mix((150, 110, 150), (255, 196, 150), lit)
        c = mix(c, (255, 236, 210), clamp01(1 - d * 2.2) * 0.7)
        c = shade(c, 0.9 + 0.2 * detail[i])
        return (c[0], c[1], c[2], 235 * d ** 0.7)
    return w, h, px


def booster():
    n = fbm(S, 8, 3, 311)

    def px(x, y):
        u, v = (x + 0.5) / S - 0.5, (y + 0.5) / S - 0.5
        r = math.hypot(u, v)
        a = math.atan2(v, u)
        base = mix((26, 60, 90), (40, 90, 130), n[y * S + x])
        # Panel seams and corner bolts of the pad plate.
        if x % 64 in (0, 1) or y % 64 in (0, 1):
            base = shade(base, 0.6)
        for bx in (14, S - 14):
            for by in (14, S - 14):
                if math.hypot(x - bx, y - by) < 5:
                    base = (150, 170, 190) if x - bx + y - by < 0 else (60, 70, 84)
        glow = 0.0
        ring = abs(r - 0.38)
        if ring < 0.05:
            glow = 1.0 - ring / 0.05 * 0.4
            if int((a / math.tau + 0.5) * 24) % 2:
                glow *= 0.75  # segmented light strips
        elif ring < 0.09:
            glow = (0.09 - ring) / 0.04 * 0.5
        # Three chevrons pointing up the pad.
        for k in range(3):
            cy = 0.14 - k * 0.11
            if abs(abs(u) * 0.9 - (cy - v)) < 0.022 and abs(u) < 0.17:
                glow = max(glow, 1.0)
        if 0.28 < r < 0.3:
            base = shade(base, 0.5)
        c = mix(base, (140, 240, 255), glow)
        if glow > 0.9:
            c = mix(c, (250, 255, 255), 0.5)
        return (c[0], c[1], c[2], 255)
    return px


def paving_plaza():
    rng = random.Random(321)
    # Rows of flags of varied length, each row 64 px deep.
    rows = []
    for _ in range(4):
        cuts, x = [], 0
        while x < S:
            wdt = rng.choice((48, 64, 80))
            cuts.append(x)
            x += wdt
        cuts[-1:] = [cuts[-1]] if S - cuts[-1] >= 32 else []
        rows.append((cuts, rng.randrange(S)))
    tone = {}
    mott = fbm(S, 4, 4, 322)
    fine = fbm(S, 64, 2, 323)
    grit = white(S, 324)
    moss = fbm(S, 16, 3, 325)
    lines = cracks(S, 326, 4, 50)
    gum = [(rng.random() * S, rng.random() * S, 1.5 + rng.random() * 2.5) for _ in range(10)]

    def px(x, y):
        i = y * S + x
        r = y // 64
        cuts, shift = rows[r]
        u = (x + shift) % S
        k = 0
        for j, c in enumerate(cuts):
            if u >= c:
                k = j
        left = u - cuts[k]
        right = (cuts[k + 1] if k + 1 < len(cuts) else S) - u
        ly = y % 64
        edge = min(left, right, ly, 63 - ly)
        key = (r, k)
        if key not in tone:
            tone[key] = (0.85 + rng.random() * 0.25, rng.random() * 0.06)
        t, warm = tone[key]
        if edge < 3:
            c = mix((70, 72, 60), (60, 90, 50), clamp01((moss[i] - 0.5) * 3))
            return c
        kk = t * (0.86 + 0.2 * mott[i] + (fine[i] - 0.5) * 0.14 + (grit[i] - 0.5) * 0.08)
        if edge < 5:
            kk *= 0.9  # the rounded, worn arris
        c = (168 * (kk + warm), 158 * kk, 142 * (kk - warm))
        if (x, y) in lines:
            c = shade(c, 0.55)
        for gx, gy, gr in gum:
            if math.hypot(x - gx, y - gy) < gr:
                c = shade(c, 0.62)
        return c
    return px


def paving_rooftop():
    """Tar paper laid in 64 px strips with lapped, sealed seams; gravel ballast in the low spots;
    a riveted sheet-metal patch."""
    felt = fbm(S, 8, 4, 331)
    fine = fbm(S, 64, 2, 332)
    pool = fbm(S, 4, 3, 333)
    grit = white(S, 334)
    stones = random.Random(335)
    gravel = {}
    for _ in range(1400):
        gx, gy = stones.randrange(S), stones.randrange(S)
        if pool[gy * S + gx] > 0.5:
            tone = stones.choice(((150, 146, 138), (120, 116, 110), (176, 168, 150), (98, 94, 90)))
            r = stones.choice((1, 1, 2, 2, 3))
            for dy in range(-r, r + 1):
                for dx in range(-r, r + 1):
                    if dx * dx + dy * dy <= r * r:
                        lit = 1.15 if dx + dy < 0 else 0.85
                        gravel[((gx + dx) % S, (gy + dy) % S)] = shade(tone, lit)
    patch = (160, 40, 224, 104)  # x0, y0, x1, y1 of the sheet-metal patch

    def px(x, y):
        i = y * S + x
        ly = y % 64
        px0, py0, px1, py1 = patch
        if px0 <= x < px1 and py0 <= y < py1:
            c = shade((128, 134, 138), 0.85 + 0.15 * fine[(y // 3 * 3) * S + x])
            if (x - px0) % 16 < 2:
                c = shade(c, 1.2)  # the corrugation ribs catch the sun
            edge = min(x - px0, px1 - 1 - x, y - py0, py1 - 1 - y)
            if edge < 2:
                c = shade(c, 0.6)
            elif edge == 5 and (x + y) % 12 < 3:
                c = (190, 194, 198)  # a rivet
            return c
        c = shade((112, 108, 104), 0.8 + 0.3 * felt[i] + (fine[i] - 0.5) * 0.18 + (grit[i] - 0.5) * 0.1)
        if ly < 4:
            c = shade((84, 80, 78), 0.9 + 0.2 * fine[i])  # the sealed lap
        elif ly < 7:
            c = shade(c, 1.18)  # the lap's raised lip
        if grit[i] > 0.97:
            c = shade((120, 116, 108), 0.8 + 0.4 * fine[i])  # mineral granules
        if pool[i] > 0.72:
            c = mix(c, (70, 72, 80), clamp01((pool[i] - 0.72) * 6))  # a dark wet dip
        if (x, y) in gravel:
            c = gravel[(x, y)]
        return c
    return px


def mural(text_top, text_bottom, fill_a, fill_b, outline, seed):
    """A graffiti piece: blocky letters outlined twice, a fade through the fill, white highlights,
    a drop shadow, drips and overspray, with alpha off the wall."""
    top = stamp_text(FONT_3X5, text_top, 11 if len(text_top) < 6 else 8, S, S, cy=S * (0.36 if text_bottom else 0.5))
    bottom = stamp_text(FONT_3X5, text_bottom, 12, S, S, cy=S * 0.72) if text_bottom else set()
    # Leaned forward and bounced: each letter column rides a wave.
    letters = {(int(x + (S / 2 - y) * 0.3), int(y + 6 * math.sin(x * 0.05))) for (x, y) in top | bottom}
    letters = {(x + dx, y + dy) for (x, y) in letters for dx in (0, 1) for dy in (0, 1)}  # close the shear's gaps

    def grow(cells, r):
        out = set()
        for (x, y) in cells:
            for dy in range(-r, r + 1):
                for dx in range(-r, r + 1):
                    if dx * dx + dy * dy <= r * r:
                        out.add((x + dx, y + dy))
        return out
    inner = grow(letters, 3)
    outer = grow(letters, 7)
    shadow = {(x + 6, y + 6) for (x, y) in outer}
    rng = random.Random(seed)
    drips = set()
    for (x, y) in sorted(outer):
        if (x, y + 1) not in outer and rng.random() < 0.03:
            for d in range(rng.randint(6, 26)):
                drips.add((x, y + d))
                drips.add((x + 1, y + d))
    spray = white(S, seed + 1)
    swirl = fbm(S, 4, 3, seed + 2)

    def px(x, y):
        i = y * S + x
        if (x, y) in letters:
            t = clamp01(y / S * 1.4 - 0.2 + (swirl[i] - 0.5) * 0.6)
            c = mix(fill_a, fill_b, t)
            if (x - 1, y - 1) not in letters:
                c = mix(c, (255, 255, 255), 0.6)  # the highlight on the top-left edge
            return (c[0], c[1], c[2], 245)
        if (x, y) in inner:
            return (250, 250, 246, 245)
        if (x, y) in outer or (x, y) in drips:
            return (outline[0], outline[1], outline[2], 240)
        if (x, y) in shadow:
            return (20, 18, 26, 170)
        # Overspray: a soft halo of dots around the piece.
        if spray[i] > 0.9 and swirl[i] > 0.45 and min(x, y, S - 1 - x, S - 1 - y) > 12:
            return (fill_a[0], fill_a[1], fill_a[2], 90 * (spray[i] - 0.9) * 10 * (swirl[i] - 0.45))
        return (0, 0, 0, 0)
    return px


def pictures():
    """Relative path under the game folder -> PNG bytes."""
    w, h, sky = sky_dusk()
    return {
        "Models/sky_dusk.png": picture(w, h, sky, alpha=True),
        "Models/booster.png": picture(S, S, booster(), alpha=True),
        "Models/paving_plaza.png": picture(S, S, paving_plaza()),
        "Models/paving_rooftop.png": picture(S, S, paving_rooftop()),
        "Textures/Graffiti/mural_corvane.png": picture(
            S, S, mural("CORVANE", "", (250, 200, 60), (240, 70, 40), (30, 40, 110), 341), alpha=True),
        "Textures/Graffiti/mural_veder_bay_xl.png": picture(
            S, S, mural("VEDER", "BAY", (60, 230, 170), (40, 80, 220), (160, 20, 100), 351), alpha=True),
    }

"""Veyl's pictures: the 33 table textures, the soundstage sky and the fracture mask, 256 x 256.

Materials tile seamlessly (every noise field and layout wraps); the clue pictures (tv_04xx,
tv_0419, code_19, the news) carry their digits in large bitmap glyphs.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art"))
from texture_kit import FONT_3X5, clamp01, cracks, fbm, mix, picture, shade, stamp_text, value_noise, white  # noqa: E402

S = 256

GLYPHS = FONT_3X5


def opaque(c):
    return (c[0], c[1], c[2], 255)


def masonry(base, mortar, seed, unit_w, unit_h, joint, offset=0.5, vary=0.12, pores=0.0, wear=0.25):
    """Running-bond units (brick, cinder block) with mortar joints, per-unit tone, chipped arrises,
    grime in the joints and pores."""
    rng = random.Random(seed)
    rows, cols = S // unit_h, S // unit_w
    tone = [[1 + (rng.random() - 0.5) * 2 * vary for _ in range(cols)] for _ in range(rows)]
    hue = [[(rng.random() - 0.5) * 0.08 for _ in range(cols)] for _ in range(rows)]
    big = fbm(S, 4, 4, seed + 1)
    fine = fbm(S, 32, 2, seed + 2)
    grit = white(S, seed + 3)
    chip = value_noise(S, 64, seed + 4)

    def px(x, y):
        row = y // unit_h
        shift = int(unit_w * offset) if row % 2 else 0
        u = (x + shift) % S
        col = u // unit_w
        lx, ly = u % unit_w, y % unit_h
        edge = min(lx, unit_w - 1 - lx, ly, unit_h - 1 - ly)
        i = y * S + x
        ragged = joint + (chip[i] - 0.5) * 2.2 * wear * joint
        if edge < ragged:
            m = shade(mortar, 0.8 + 0.35 * fine[i] - 0.25 * big[i] + (grit[i] - 0.5) * 0.12)
            return opaque(m)
        k = tone[row % rows][col % cols] * (0.82 + 0.3 * fine[i]) * (0.9 + 0.2 * big[i])
        if edge < ragged + 1.5:  # the worn edge darkens into the joint
            k *= 0.86
        c = (base[0] * (k + hue[row % rows][col % cols]), base[1] * k, base[2] * (k - hue[row % rows][col % cols]))
        if pores and grit[i] < pores:
            c = shade(c, 0.55)
        elif grit[i] > 0.985:
            c = shade(c, 1.15)
        return opaque(c)
    return px


def tiles(base, grout, seed, cell, grout_w=2, alt=None, grime=0.3, gloss=0.0):
    """Square tiles with grout lines that collect grime, per-tile tone, an optional checker colour."""
    rng = random.Random(seed)
    n = S // cell
    tone = [1 + (rng.random() - 0.5) * 0.08 for _ in range(n * n)]
    dirt = fbm(S, 4, 4, seed + 1)
    fine = fbm(S, 32, 2, seed + 2)
    speck = white(S, seed + 3)

    def px(x, y):
        lx, ly = x % cell, y % cell
        i = y * S + x
        g = dirt[i]
        if lx < grout_w or ly < grout_w:
            return opaque(shade(grout, 0.95 - grime * g * 0.9 + (fine[i] - 0.5) * 0.1))
        t = (y // cell) * n + x // cell
        c = alt if alt and ((x // cell) + (y // cell)) % 2 else base
        k = tone[t] * (0.95 + 0.1 * fine[i]) - grime * max(0.0, g - 0.45) * 0.8
        if gloss and lx + ly < cell * 0.5 and abs(lx - ly) < cell * 0.12:
            k += gloss * (1 - (lx + ly) / (cell * 0.5))
        if speck[i] > 0.993:
            k *= 0.7
        return opaque(shade(c, k))
    return px


def concrete(base, seed, stains=0.35, pits=0.01, ties=0, streaks=0.0, grain_amt=0.18):
    """Cast concrete: mottling, aggregate specks, pits, water streaks down and form-tie holes."""
    mott = fbm(S, 4, 5, seed)
    stain = fbm(S, 2, 3, seed + 1)
    fine = fbm(S, 64, 2, seed + 2)
    grit = white(S, seed + 3)
    streak_cols = value_noise(S, 32, seed + 4)
    holes = [((i + 0.5) * S / ties, (j + 0.5) * S / ties) for i in range(ties) for j in range(ties)] if ties else []

    def px(x, y):
        i = y * S + x
        k = 0.8 + 0.28 * mott[i] + (fine[i] - 0.5) * grain_amt
        k -= stains * max(0.0, stain[i] - 0.55) * 1.6
        if streaks:
            k -= streaks * max(0.0, streak_cols[x] - 0.6) * (0.6 + 0.4 * mott[(y * 7 % S) * S + x])
        c = shade(base, k)
        if grit[i] < pits:
            c = shade(c, 0.6)
        elif grit[i] > 0.99:
            c = shade(c, 1.12)
        for hx, hy in holes:
            d = math.hypot(x - hx, y - hy)
            if d < 5:
                c = shade(c, 0.35 + 0.1 * d)
            elif d < 9:
                c = shade(c, 0.9 + 0.01 * d)
        return opaque(c)
    return px


def wallpaper():
    fade = fbm(S, 2, 3, 21)
    fine = fbm(S, 64, 2, 22)
    stain = fbm(S, 4, 4, 23)
    paper, stripe, motif = (178, 156, 118), (150, 120, 92), (196, 176, 136)

    def px(x, y):
        i = y * S + x
        u = x % 64
        c = stripe if 26 <= u < 38 else paper
        if 30 <= u < 34 or u in (22, 23, 41, 42):
            c = shade(stripe, 0.9)
        # A small damask lozenge between the stripes.
        mx, my = (x + 32) % 64 - 32, (y + (32 if (x // 64) % 2 else 0)) % 64 - 32
        if abs(mx) * 1.6 + abs(my) < 18 and abs(abs(mx) * 1.6 + abs(my) - 14) < 2.5:
            c = motif
        if abs(mx) + abs(my) < 4:
            c = motif
        k = 0.88 + 0.14 * fade[i] + (fine[i] - 0.5) * 0.06 - 0.5 * max(0.0, stain[i] - 0.62)
        return opaque(shade(c, k))
    return px


def carpet():
    tuft = white(S, 31)
    pile = fbm(S, 32, 3, 32)
    wear = fbm(S, 2, 4, 33)

    def px(x, y):
        i = y * S + x
        k = 0.72 + 0.35 * pile[i] + (tuft[i] - 0.5) * 0.22 + 0.2 * max(0.0, wear[i] - 0.55)
        # A faint woven diagonal so the pile reads at a distance.
        k *= 0.95 + 0.05 * math.sin((x + y) * math.pi / 4)
        return opaque(shade((96, 60, 52), k))
    return px


def screen(text, ink, paper, scale, sub=None, ticker=None):
    """A CRT picture: phosphor scanlines, a vignette, glowing glyphs, an optional lower bar."""
    on = stamp_text(GLYPHS, text, scale, S, S, cy=S * (0.42 if sub or ticker else 0.5))
    halo = set()
    for (x, y) in on:
        for dx in (-3, 0, 3):
            for dy in (-3, 0, 3):
                halo.add((x + dx, y + dy))
    sub_on = stamp_text(GLYPHS, sub, 3, S, S, cy=S * 0.78) if sub else set()
    snow = white(S, 41)
    band = fbm(S, 2, 2, 42)

    def px(x, y):
        u, v = x / S * 2 - 1, y / S * 2 - 1
        vig = clamp01(1.15 - 0.45 * (u * u + v * v))
        if (x, y) in on:
            c = ink
        elif (x, y) in halo:
            c = mix(paper, ink, 0.35)
        elif ticker and 0.7 * S < y < 0.86 * S:
            c = ticker if (x, y) not in sub_on else (250, 250, 240)
        else:
            c = shade(paper, 0.85 + 0.3 * band[y * S + x])
        scan = 0.72 if y % 3 == 2 else 1.0
        k = scan * vig + (snow[y * S + x] - 0.5) * 0.12
        return opaque(shade(c, k))
    return px


def calendar():
    grid_x0, grid_y0, cw, ch = 20, 84, 31, 26
    rng = random.Random(51)
    marks = {(rng.randrange(7), rng.randrange(6)) for _ in range(3)}
    ring = fbm(S, 4, 3, 52)

    def px(x, y):
        if y < 70:  # the picture of the month: hills under a pale sky
            h = 40 + 12 * math.sin(x * 0.03) + 6 * math.sin(x * 0.11 + 1)
            c = (120, 150, 90) if y > h else (170, 196, 214)
            if 6 < y < 12 and x % 22 < 3:
                c = (60, 60, 60)  # the binding rings
            return opaque(shade(c, 0.9 + 0.1 * ring[y * S + x]))
        if 72 <= y < 82:
            return opaque((170, 40, 40))
        gx, gy = (x - grid_x0) // cw, (y - grid_y0) // ch
        c = (236, 232, 220)
        if 0 <= gx < 7 and 0 <= gy < 6:
            lx, ly = (x - grid_x0) % cw, (y - grid_y0) % ch
            if lx == 0 or ly == 0:
                c = (150, 146, 138)
            elif (gx, gy) in marks and abs(math.hypot(lx - cw / 2, ly - ch / 2) - 9) < 1.3:
                c = (190, 30, 30)  # a circled day
            elif 3 <= lx <= 8 and 3 <= ly <= 8 and (lx + ly + gx + gy) % 3:
                c = (70, 66, 60) if gx < 6 else (170, 40, 40)
        return opaque(shade(c, 0.94 + 0.06 * ring[y * S + x]))
    return px


def painting():
    sky_n = fbm(S, 4, 4, 61)
    brush = fbm(S, 64, 2, 62)

    def px(x, y):
        i = y * S + x
        hill = 150 + 30 * math.sin(x * 0.025 + 0.7) + 12 * math.sin(x * 0.07)
        sea = 190
        if y < hill:
            c = mix((74, 96, 150), (230, 170, 120), y / hill)
            c = mix(c, (240, 220, 200), max(0.0, sky_n[i] - 0.6) * 1.5)
            if math.hypot(x - 180, y - 92) < 18:
                c = (250, 226, 170)
        elif y < sea:
            c = mix((60, 80, 60), (40, 56, 44), (y - hill) / max(1, sea - hill))
        else:
            c = mix((40, 70, 100), (26, 40, 60), (y - sea) / (S - sea))
            if (x + y * 3) % 17 < 2:
                c = shade(c, 1.3)
        if min(x, y, S - 1 - x, S - 1 - y) < 12:  # the frame
            c = mix((96, 70, 36), (150, 116, 60), brush[i])
        return opaque(shade(c, 0.88 + 0.24 * brush[i]))
    return px


def sky(top, bottom, seed, cloud=(0, 0, 0), cover=0.0, stars=0.0):
    n = fbm(S, 4, 5, seed)
    dots = white(S, seed + 1)

    def px(x, y):
        i = y * S + x
        c = mix(top, bottom, y / (S - 1))
        if cover:
            c = mix(c, cloud, clamp01((n[i] - (1 - cover)) * 3))
        if stars and dots[i] > 1 - stars and n[i] < 0.55:
            c = mix(c, (235, 235, 245), 0.4 + dots[i * 7 % len(dots)] * 0.6)
        return opaque(c)
    return px


def glass(tint, alpha, seed):
    smudge = fbm(S, 4, 4, seed)
    streak = value_noise(S, 32, seed + 1)

    def px(x, y):
        i = y * S + x
        k = 0.92 + 0.12 * smudge[i]
        a = alpha + 50 * max(0.0, smudge[i] - 0.6) + 30 * max(0.0, streak[x] - 0.75)
        hi = 40 if (x + y) % S in range(40, 52) or (x + y) % S in range(60, 64) else 0
        return (tint[0] * k + hi, tint[1] * k + hi, tint[2] * k + hi, a)
    return px


def asphalt():
    agg = white(S, 71)
    mott = fbm(S, 4, 5, 72)
    fine = fbm(S, 64, 2, 73)
    lines = cracks(S, 74, 5, 120)
    wear = fbm(S, 8, 3, 75)

    def px(x, y):
        i = y * S + x
        k = 0.75 + 0.3 * mott[i] + (fine[i] - 0.5) * 0.2 + (agg[i] - 0.5) * 0.18
        c = shade((60, 60, 64), k)
        if agg[i] > 0.985:
            c = (110, 108, 104)
        # The road quad spans one texture across: a dashed centre line, worn.
        if 118 <= y < 138 and x < 150 and wear[i] > 0.3:
            c = mix(c, (214, 200, 120), 0.85 * clamp01((wear[i] - 0.3) * 4))
        if (x, y) in lines:
            c = shade(c, 0.35)
        return opaque(c)
    return px


def sidewalk():
    slab = 128
    mott = fbm(S, 4, 4, 81)
    fine = fbm(S, 64, 2, 82)
    grit = white(S, 83)
    lines = cracks(S, 84, 3, 70)
    gum = random.Random(85)
    spots = [(gum.random() * S, gum.random() * S, 2 + gum.random() * 3) for _ in range(9)]

    def px(x, y):
        i = y * S + x
        lx, ly = x % slab, y % slab
        k = 0.86 + 0.2 * mott[i] + (fine[i] - 0.5) * 0.16 + (grit[i] - 0.5) * 0.08
        c = shade((152, 150, 142), k)
        if lx < 3 or ly < 3:
            c = shade((96, 94, 90), 0.9 + 0.2 * mott[i])
        elif lx < 6 or ly < 6:
            c = shade(c, 0.92)  # the tooled edge beside the joint
        if (x, y) in lines:
            c = shade(c, 0.5)
        for sx, sy, r in spots:
            if math.hypot(x - sx, y - sy) < r:
                c = shade(c, 0.7)
        return opaque(c)
    return px


def ceiling_tiles():
    pin = white(S, 91)
    mott = fbm(S, 8, 3, 92)

    def px(x, y):
        lx, ly = x % 128, y % 128
        if lx < 4 or ly < 4:
            return opaque((200, 200, 196) if lx % 128 == 1 or ly % 128 == 1 else (168, 168, 164))
        i = y * S + x
        k = 0.92 + 0.08 * mott[i]
        if pin[i] > 0.95:
            k -= 0.18
        k -= 0.25 * max(0.0, mott[i] - 0.8)  # a water ring now and then
        return opaque(shade((232, 230, 224), k))
    return px


def plaster(base, seed, scuffs=0.3):
    mott = fbm(S, 4, 4, seed)
    fine = fbm(S, 64, 2, seed + 1)
    scuff = fbm(S, 16, 2, seed + 2)

    def px(x, y):
        i = y * S + x
        k = 0.9 + 0.12 * mott[i] + (fine[i] - 0.5) * 0.08
        k -= scuffs * max(0.0, scuff[i] - 0.7) * 1.5 * (1 if y > S * 0.6 else 0.4)
        return opaque(shade(base, k))
    return px


def sign_24():
    on = stamp_text(GLYPHS, "24", 14, S, S, cy=S * 0.42)
    under = stamp_text(GLYPHS, "HOURS", 5, S, S, cy=S * 0.8)
    glow = {(x + dx, y + dy) for (x, y) in on for dx in (-4, 0, 4) for dy in (-4, 0, 4)}
    dirt = fbm(S, 4, 4, 101)

    def px(x, y):
        i = y * S + x
        k = 0.88 + 0.15 * dirt[i]
        if min(x, y, S - 1 - x, S - 1 - y) < 10:
            c = (200, 200, 204) if min(x, y, S - 1 - x, S - 1 - y) < 4 else (110, 110, 116)
        elif (x, y) in on:
            c = (255, 236, 80)
        elif (x, y) in glow:
            c = (230, 120, 50)
        elif (x, y) in under:
            c = (250, 246, 230)
        else:
            c = mix((180, 30, 30), (130, 18, 22), y / S)
            if abs(y - S * 0.66) < 3:
                c = (250, 236, 80)
        return opaque(shade(c, k))
    return px


def sprite(colour, shape, seed):
    n = fbm(S, 8, 3, seed)
    rng = random.Random(seed)
    blades = [(rng.random() * 1.8 - 0.9, rng.random() * 0.5 + 0.5, rng.random() * 0.4 - 0.2) for _ in range(26)]

    def px(x, y):
        u, v = (x + 0.5) / S * 2 - 1, (y + 0.5) / S * 2 - 1
        if shape == "leaf":
            # Leaves: lobed clusters along a twig, veins a shade darker.
            inside = False
            best = 9.0
            for cx, cy in ((-0.4, -0.3), (0.35, -0.4), (0.0, 0.25), (-0.5, 0.45), (0.55, 0.35)):
                d = math.hypot(u - cx, v - cy)
                a = math.atan2(v - cy, u - cx)
                if d < 0.42 + 0.08 * math.sin(5 * a) + 0.06 * (n[y * S + x] - 0.5):
                    inside = True
                    best = min(best, d)
            twig = abs(v - 0.6 * u * u + 0.1) < 0.025 and abs(u) < 0.8
            if twig:
                return (70, 52, 34, 255)
            if not inside:
                return (0, 0, 0, 0)
            vein = abs(math.sin(best * 22)) < 0.08
            k = 0.8 + 0.4 * n[y * S + x] - (0.2 if vein else 0)
            return (colour[0] * k, colour[1] * k, colour[2] * k, 255)
        for bx, h, lean in blades:
            t = (1 - v) / 2  # 0 at the bottom, 1 at the top
            if t < h:
                cx = bx + lean * t * t * 2
                w = 0.06 * (1 - t / h)
                if abs(u - cx) < w:
                    k = 0.6 + 0.6 * t + 0.2 * (n[y * S + x] - 0.5)
                    return (colour[0] * k, colour[1] * k, colour[2] * k, 255)
        return (0, 0, 0, 0)
    return px


def poster():
    on = stamp_text(GLYPHS, "SALE", 9, S, S, cy=S * 0.2)
    price = stamp_text(GLYPHS, "99", 12, S, S, cy=S * 0.7)
    paper = fbm(S, 8, 3, 111)

    def px(x, y):
        i = y * S + x
        if (x, y) in on:
            c = (255, 244, 200)
        elif (x, y) in price:
            c = (255, 230, 60)
        elif math.hypot(x - 128, y - 178) < 60:
            c = (230, 50, 40)
        else:
            c = mix((240, 120, 40), (200, 40, 60), y / S)
            if (x // 16 + y // 16) % 2 and y > 100:
                c = shade(c, 0.92)
        fold = 0.9 if abs(x - 128) < 1 or abs(y - 128) < 1 else 1.0
        return opaque(shade(c, fold * (0.86 + 0.18 * paper[i])))
    return px


def storm_drain():
    rust = fbm(S, 8, 4, 121)

    def px(x, y):
        i = y * S + x
        frame = min(x % S, y % S, S - 1 - x, S - 1 - y) < 16
        bar = x % 32 < 14
        if frame or bar:
            c = mix((92, 92, 96), (120, 70, 40), clamp01((rust[i] - 0.5) * 2))
            if not frame and (x % 32 in (0, 13)):
                c = shade(c, 0.7)
            if frame and (x + y) % 8 < 2:
                c = shade(c, 0.85)  # the cast cross-hatch
        else:
            c = shade((18, 18, 20), 0.8 + 0.4 * rust[i])
        return opaque(c)
    return px


def chainlink():
    rust = fbm(S, 8, 3, 131)

    def px(x, y):
        # Diamond mesh: two families of wavy wires, 32 px apart.
        a = (x + y) % 32
        b = (x - y) % 32
        wave = 1.2 * math.sin(y * math.pi / 16)
        on = min(a, 32 - a) < 1.6 + 0.3 * wave or min(b, 32 - b) < 1.6 - 0.3 * wave
        if not on:
            return (0, 0, 0, 0)
        k = 0.75 + 0.35 * rust[y * S + x]
        return (150 * k, 154 * k, 150 * k, 255)
    return px


def cooler():
    rng = random.Random(141)
    colours = [(200, 40, 40), (40, 160, 60), (40, 80, 200), (230, 200, 50), (240, 240, 240), (140, 60, 160)]
    shelf = [[rng.choice(colours) for _ in range(16)] for _ in range(4)]
    frost = fbm(S, 4, 4, 142)

    def px(x, y):
        row, ly = y // 64, y % 64
        col, lx = x // 16, x % 16
        if ly > 56:
            c = (180, 184, 190) if ly < 60 else (90, 94, 100)  # the wire shelf
        elif ly > 8 and 2 < lx < 14:
            c = shelf[row][col]
            if ly < 16 and not 5 < lx < 11:
                c = (30, 34, 40)  # the shoulder of the bottle
            elif 26 < ly < 40:
                c = mix(c, (250, 250, 250), 0.5)  # the label
            if lx in (4, 5):
                c = mix(c, (255, 255, 255), 0.5)
        else:
            c = (36, 42, 50)
        return opaque(mix(c, (210, 225, 235), 0.25 * frost[y * S + x]))
    return px


def shop_shelves():
    rng = random.Random(151)
    boxes = [[(rng.randint(10, 28), rng.choice([(200, 60, 40), (220, 190, 70), (60, 110, 180), (220, 220, 210),
                                               (90, 150, 70), (180, 90, 150)]), rng.randint(30, 54))
              for _ in range(20)] for _ in range(4)]
    dirt = fbm(S, 4, 3, 152)

    def px(x, y):
        row, ly = y // 64, y % 64
        if ly > 56:
            c = (196, 194, 184) if ly < 61 else (110, 108, 100)
        else:
            c = (150, 146, 124)
            cx = 0
            for w, colour, h in boxes[row]:
                if cx <= x < cx + w - 2:
                    if ly > 56 - h:
                        c = colour
                        if abs(ly - (56 - h * 0.5)) < 3:
                            c = shade(colour, 0.6)
                    break
                cx += w
        return opaque(shade(c, 0.85 + 0.2 * dirt[y * S + x]))
    return px


def alley_ground():
    mott = fbm(S, 4, 5, 161)
    puddle = fbm(S, 2, 4, 162)
    grit = white(S, 163)
    lines = cracks(S, 164, 6, 90)

    def px(x, y):
        i = y * S + x
        k = 0.7 + 0.4 * mott[i] + (grit[i] - 0.5) * 0.25
        c = shade((72, 66, 60), k)
        if grit[i] > 0.992:
            c = (130, 120, 100)  # litter and gravel
        if puddle[i] > 0.66:
            c = mix(c, (40, 44, 52), clamp01((puddle[i] - 0.66) * 8))
        if (x, y) in lines:
            c = shade(c, 0.4)
        return opaque(c)
    return px


def steel_door():
    scratch = cracks(S, 171, 14, 40, wander=0.08)
    rust = fbm(S, 8, 4, 172)
    brushed = value_noise(S, 128, 173)

    def px(x, y):
        i = y * S + x
        c = shade((110, 116, 120), 0.9 + 0.12 * brushed[(y // 4 * 4) * S + x])
        for lo, hi in ((20, 118), (138, 236)):  # two raised panels
            if lo <= y < hi and 20 <= x < 236:
                if y in (lo, lo + 1) or x in (20, 21):
                    c = shade(c, 1.25)
                elif y in (hi - 1, hi - 2) or x in (234, 235):
                    c = shade(c, 0.6)
        for rx in (10, 246):
            for ry in range(16, S, 40):
                d = math.hypot(x - rx, y - ry)
                if d < 4:
                    c = (150, 154, 158) if x - rx + y - ry < 0 else (70, 72, 76)
        if (x, y) in scratch:
            c = shade(c, 1.35)
        r = clamp01((rust[i] - 0.62) * 4) + (0.5 * clamp01((220 - y) / -30) if y > 220 else 0)
        return opaque(mix(c, (120, 62, 32), clamp01(r)))
    return px


def clock_face(x, y):
    u, v = (x + 0.5) / S * 2 - 1, (y + 0.5) / S * 2 - 1
    r = math.hypot(u, v)
    if r > 0.96:
        return (40, 36, 30, 255)
    if r > 0.9:
        return (180, 170, 150, 255) if r < 0.93 else (90, 82, 70, 255)
    a = math.atan2(v, u)
    hour = r > 0.72 and r < 0.86 and abs(math.sin(a * 6)) < 0.06
    minute = r > 0.82 and r < 0.86 and abs(math.sin(a * 30)) < 0.05
    if hour or minute:
        return (30, 30, 30, 255)
    k = 1 - 0.08 * r * r
    return (236 * k, 230 * k, 212 * k, 255)


def soundstage():
    n = fbm(S, 8, 3, 181)

    def px(x, y):
        # Acoustic foam panels: a wedge relief in alternating directions per 64 px panel.
        px_, py_ = x % 64, y % 64
        flip = ((x // 64) + (y // 64)) % 2
        t = (px_ if flip else py_) % 16
        k = 0.6 + 0.4 * abs(t - 8) / 8
        if px_ < 2 or py_ < 2:
            k = 0.3
        return opaque(shade((58, 58, 60), k * (0.9 + 0.2 * n[y * S + x])))
    return px


def fracture_mask():
    rng = random.Random(191)
    path = []
    x = S / 2
    for y in range(S):
        x += (rng.random() - 0.5) * 6
        x = min(max(x, S * 0.3), S * 0.7)
        path.append(x)
    branches = []
    for _ in range(7):
        y0 = rng.randrange(S)
        bx, by, a = path[y0], y0, rng.choice((-1, 1)) * (0.4 + rng.random())
        for _ in range(rng.randint(20, 50)):
            a += (rng.random() - 0.5) * 0.5
            bx += math.cos(a) * (1 if a > -9 else 0)
            by += math.sin(a) * 0.6
            branches.append((int(bx), int(by)))
    twigs = set()
    for bx, by in branches:
        for d in (-1, 0, 1):
            twigs.add((bx + d, by))

    def px(x, y):
        d = abs(x - path[y])
        if d < 7 or (x, y) in twigs:
            return (255, 255, 255, 255 if d < 4 or (x, y) in twigs else int(255 * (7 - d) / 3))
        return (255, 255, 255, 0)
    return px


def textures():
    """File name -> PNG bytes."""
    t = {}

    def add(name, pixel, alpha=False):
        t[name] = picture(S, S, pixel, alpha)

    add("tex_wallpaper.png", wallpaper())
    add("tex_carpet.png", carpet())
    add("tex_tv_news.png", screen("NEWS", (240, 240, 240), (30, 60, 140), 12, sub="NEWS", ticker=(200, 30, 30)))
    add("tex_calendar.png", calendar())
    add("tex_painting.png", painting())
    add("tex_sky_day.png", sky((90, 140, 210), (190, 210, 230), 3, cloud=(244, 246, 250), cover=0.5))
    add("tex_apt_glass.png", glass((170, 200, 210), 110, 1), alpha=True)
    add("tex_mart_glass.png", glass((180, 210, 200), 100, 2), alpha=True)
    add("tex_asphalt.png", asphalt())
    add("tex_sidewalk.png", sidewalk())
    add("tex_brick_wall.png", masonry((150, 72, 52), (172, 164, 152), 6, 32, 16, 2, wear=0.5))
    add("tex_store_tile.png", tiles((222, 224, 218), (150, 152, 146), 7, 64, 3, alt=(200, 204, 200), gloss=0.12))
    add("tex_ceiling_mart.png", ceiling_tiles())
    add("tex_mart_wall.png", plaster((200, 206, 190), 9))
    add("tex_cinderblock.png", masonry((152, 152, 148), (118, 118, 114), 10, 64, 32, 3, vary=0.06, pores=0.06))
    add("tex_minimart_sign.png", sign_24())
    add("tex_sky_overcast.png", sky((140, 146, 152), (190, 192, 194), 11, cloud=(120, 124, 130), cover=0.6))
    add("tex_sky_night.png", sky((8, 10, 24), (30, 34, 60), 12, cloud=(24, 26, 40), cover=0.3, stars=0.004))
    add("tex_leaf_branch.png", sprite((50, 96, 40), "leaf", 13), alpha=True)
    add("tex_grass_tuft.png", sprite((80, 120, 50), "grass", 14), alpha=True)
    add("tex_mart_poster.png", poster())
    add("tex_storm_drain.png", storm_drain())
    add("tex_chainlink.png", chainlink(), alpha=True)
    add("tex_cooler_drinks.png", cooler())
    add("tex_minimart_interior.png", shop_shelves())
    add("tex_bunker_concrete.png", concrete((124, 122, 116), 14, ties=2, streaks=0.4))
    add("tex_alley_ground.png", alley_ground())
    add("tex_steel_door.png", steel_door())
    add("tex_tv_0419.png", screen("0419", (250, 250, 250), (20, 20, 20), 10))
    add("tex_tv_04xx.png", screen("04XX", (250, 250, 250), (20, 20, 20), 10))
    add("tex_tv_news_close.png", screen("NEWS", (250, 250, 250), (120, 20, 20), 14))
    add("tex_code_19.png", concrete_clue())
    add("tex_wall_clock.png", clock_face, alpha=True)
    add("tex_sky_soundstage.png", soundstage())
    add("tex_fracture_mask.png", fracture_mask(), alpha=True)
    return t


def concrete_clue():
    """The wall clue: "19" sprayed on a dirty wall, drips under the strokes."""
    wall = concrete((96, 90, 80), 201, stains=0.5)
    on = stamp_text(GLYPHS, "19", 22, S, S)
    rng = random.Random(202)
    drips = set()
    for (x, y) in sorted(on):
        if (x, y + 1) not in on and rng.random() < 0.08:
            for d in range(rng.randint(6, 30)):
                drips.add((x, y + d))
    spray = white(S, 203)

    def px(x, y):
        if (x, y) in on or (x, y) in drips:
            return (240, 240, 230, 255)
        c = wall(x, y)
        if spray[y * S + x] > 0.97 and any((x + dx, y + dy) in on for dx in (-5, 5) for dy in (-5, 5)):
            return (200, 200, 190, 255)  # overspray
        return c
    return px

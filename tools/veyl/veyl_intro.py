#!/usr/bin/env python3
"""Veyl's boot intro pictures: a street at the blue hour, drawn frame by frame.

The camera drifts along the near kerb and eases in toward a street lamp on the far side, where a
figure in a long coat and hat stands with a case. Behind him a row of buildings with lit windows
(and the minimart's shop front), a skyline further back, a wet road that mirrors the lamp and the
windows. The lamp stutters once, a window lights, the title fades in and the picture fades out.

Writes raw RGB24 frames (320 x 240, 25 per second, 4 s) to standard output for make-intro.sh to
encode. Standard library only, deterministic.
"""
import math
import sys

W, H, FPS, SECONDS = 320, 240, 25, 4
FRAMES = FPS * SECONDS
FOCAL = 250.0
HORIZON = 150.0  # screen row of the eye level: more of the buildings and sky above it
EYE = 1.45
FACADE_Z = 16.0
SKYLINE_Z = 46.0
ROAD = (4.0, 12.8)  # near and far kerbs
LAMP = (0.4, 4.7, 13.5)  # the lamp head
FIGURE = (1.05, 13.15)  # where the figure stands (x, z)
WARM = (1.0, 0.74, 0.42)

# Building blocks of the facade: x from, x to, height, wall colour, window columns' spacing.
BLOCKS = [(-24.0, -15.0, 12.0, (0.20, 0.17, 0.17), 1.6), (-15.0, -9.5, 8.0, (0.22, 0.20, 0.18), 1.4),
          (-9.5, -3.6, 14.5, (0.17, 0.17, 0.20), 1.5), (-3.6, 2.6, 10.0, (0.24, 0.19, 0.16), 1.7),
          (2.6, 7.2, 5.2, (0.19, 0.21, 0.22), 2.3), (7.2, 13.0, 13.0, (0.18, 0.16, 0.15), 1.5),
          (13.0, 24.0, 9.0, (0.21, 0.19, 0.20), 1.6)]
MART = BLOCKS[4]


def hash2(a, b, seed=0):
    h = (a * 374761393 + b * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def smooth(x):
    x = 0.0 if x < 0 else 1.0 if x > 1 else x
    return x * x * (3 - 2 * x)


def block_at(x):
    for b in BLOCKS:
        if b[0] <= x < b[1]:
            return b
    return None


def camera(t):
    """Camera x, z at time t: a slow, eased drift right and in."""
    e = smooth(t / SECONDS * 0.9 + 0.05)
    return -1.4 + 1.6 * e, 0.2 + 3.0 * e


def lamp_level(t):
    """The lamp's brightness: steady, with one stutter."""
    if 1.15 < t < 1.42:
        return 0.25 + 0.55 * (0.5 + 0.5 * math.sin(t * 90.0))
    return 1.0


def facade(x, y, t, lamp):
    """Colour of the facade at world (x, y) on the plane z = FACADE_Z; None above the roofs."""
    b = block_at(x)
    if b is None or y > b[2]:
        return None
    wall = b[3]
    # Lamp light on the wall falls off with distance.
    dx, dy, dz = x - LAMP[0], y - LAMP[1], FACADE_Z - LAMP[2]
    lit = lamp * 2.4 / (1.0 + (dx * dx + dy * dy + dz * dz) / 6.0)
    r = wall[0] * (0.55 + lit * WARM[0])
    g = wall[1] * (0.60 + lit * WARM[1])
    bl = wall[2] * (0.75 + lit * WARM[2])
    # A cornice under each roof and a darker seam between the blocks.
    if y > b[2] - 0.35:
        return (r * 0.7, g * 0.7, bl * 0.75)
    if x - b[0] < 0.18 or b[1] - x < 0.18:
        return (r * 0.6, g * 0.6, bl * 0.65)
    if b is MART and y < 3.2:
        return shop_front(x, y, t, (r, g, bl))
    storey = 3.0
    if y < 1.0:
        return (r * 0.8, g * 0.8, bl * 0.8)
    fy = (y - 1.0) / storey
    row = int(fy)
    vy = fy - row
    spacing = b[4]
    fx = (x - b[0]) / spacing
    col = int(fx)
    vx = fx - col
    if 0.22 < vx < 0.78 and 0.28 < vy < 0.78 and (x - b[0]) > 0.5 and (b[1] - x) > 0.5:
        seed = int(b[0] * 7)
        on = hash2(col, row, seed)
        key = hash2(col, row, seed + 5)
        if col == 2 and row == 1 and b is BLOCKS[3]:
            on = 0.9 if t > 1.9 else 0.0  # one window lights during the shot
        if on > 0.58:
            warm = key > 0.3
            inner = 0.8 + 0.2 * math.sin(vx * 9.0 + key * 6.0) * (vy - 0.28)
            # A blind pulled half down in some windows.
            if key > 0.75 and vy > 0.55:
                inner *= 0.45
            if warm:
                return (0.95 * inner, 0.70 * inner, 0.38 * inner)
            return (0.45 * inner, 0.62 * inner, 0.78 * inner)
        return (0.05 + lit * 0.05, 0.06 + lit * 0.04, 0.09 + lit * 0.03)
    # Sills under the windows.
    if 0.18 < vx < 0.82 and 0.22 < vy < 0.28:
        return (r * 1.2, g * 1.2, bl * 1.15)
    return (r, g, bl)


def shop_front(x, y, t, wall):
    """The minimart: a lit window band, a sign and a door."""
    if 2.55 < y < 3.05:  # the sign
        return (0.20, 0.85, 0.62) if 3.2 < x < 6.6 else wall
    if 0.35 < y < 2.35 and 3.0 < x < 6.8:
        if 4.6 < x < 5.3:  # the door
            return (0.62, 0.74, 0.70) if y < 2.2 else (0.1, 0.1, 0.1)
        shelf = 0.75 + 0.25 * (int(y * 5.0) % 2)
        return (0.70 * shelf, 0.86 * shelf, 0.80 * shelf)
    return wall


def skyline(x, y):
    """A far row of towers: a height and a few windows; None above them."""
    cell = int(math.floor(x / 7.0))
    height = 12.0 + 22.0 * hash2(cell, 3, 11)
    if y > height:
        return None
    if hash2(int(x * 1.2), int(y * 0.9), 17) > 0.93:
        return (0.55, 0.48, 0.34)
    return (0.08, 0.09, 0.14)


def sky(y_screen, x_screen):
    """Blue hour: indigo above to a pale haze at the horizon, a few stars."""
    u = max(0.0, min(1.0, (HORIZON - y_screen) / HORIZON))
    r = 0.30 - 0.22 * u
    g = 0.30 - 0.18 * u
    b = 0.44 - 0.12 * u
    if u > 0.45 and hash2(int(x_screen), int(y_screen), 29) > 0.9975:
        return (0.8, 0.8, 0.85)
    return (r, g, b)


def lamp_light(x, z, lamp):
    dx, dz = x - LAMP[0], z - LAMP[2]
    return lamp * 3.2 / (1.0 + (dx * dx + dz * dz) / 3.5)


def ground(x, z, t, lamp, reflect):
    """Sidewalks and the wet road; reflect() gives the mirrored colour for the road."""
    light = lamp_light(x, z, lamp)
    # The figure's shadow, cast away from the lamp.
    fx, fz = x - (FIGURE[0] + 0.35), z - (FIGURE[1] - 0.2)
    shade = 1.0 - 0.75 * max(0.0, 1.0 - (fx * fx / 0.30 + fz * fz / 0.08))
    light *= shade
    if ROAD[0] <= z <= ROAD[1]:
        base = 0.035 + 0.012 * hash2(int(x * 9), int(z * 9), 3)
        rr, rg, rb = reflect
        # A dashed centre line.
        mid = (ROAD[0] + ROAD[1]) / 2
        if abs(z - mid) < 0.07 and (x % 3.0) < 1.6:
            base = 0.16
        return (base + 0.55 * rr + light * 0.10 * WARM[0], base + 0.55 * rg + light * 0.10 * WARM[1],
                base * 1.2 + 0.6 * rb + light * 0.10 * WARM[2])
    # Sidewalk slabs with joints, and the kerb stone.
    if abs(z - ROAD[1]) < 0.16 or abs(z - ROAD[0]) < 0.16:
        v = 0.20
    else:
        joint = (x % 1.2) < 0.04 or (z % 1.2) < 0.04
        v = 0.11 if joint else 0.15 + 0.025 * hash2(int(x / 1.2), int(z / 1.2), 5)
    return (v * (0.55 + light * WARM[0]), v * (0.6 + light * WARM[1]), v * (0.8 + light * WARM[2]))


# The figure, in metres from its feet: ellipses (cx, cy, rx, ry) and quads (x0, y0, x1, y1, taper).
FIGURE_ELLIPSES = [(0.0, 1.64, 0.105, 0.125), (0.0, 1.745, 0.22, 0.028)]
FIGURE_BOXES = [(-0.11, 1.76, 0.11, 1.89), (-0.05, 1.48, 0.05, 1.58), (-0.15, 0.0, -0.03, 0.5), (0.03, 0.0, 0.15, 0.5),
                (-0.34, 0.50, -0.04, 0.80)]


def in_figure(px, py):
    for cx, cy, rx, ry in FIGURE_ELLIPSES:
        dx, dy = (px - cx) / rx, (py - cy) / ry
        if dx * dx + dy * dy < 1.0:
            return True
    for x0, y0, x1, y1 in FIGURE_BOXES:
        if x0 <= px <= x1 and y0 <= py <= y1:
            return True
    # The coat: from the shoulders (half width 0.25) flaring to the hem (0.29); arms at the sides.
    if 0.42 <= py <= 1.52:
        u = (1.52 - py) / 1.10
        half = 0.25 + 0.04 * u
        if py > 1.42:
            half *= 0.55 + 0.45 * (1.52 - py) / 0.10
        return -half <= px <= half
    return False


STROKES = {  # the title's letters as strokes in a 1 x 1.4 box
    "V": [((0.0, 1.4), (0.5, 0.0)), ((0.5, 0.0), (1.0, 1.4))],
    "E": [((0.0, 0.0), (0.0, 1.4)), ((0.0, 1.4), (0.9, 1.4)), ((0.0, 0.72), (0.7, 0.72)), ((0.0, 0.0), (0.9, 0.0))],
    "Y": [((0.0, 1.4), (0.5, 0.7)), ((1.0, 1.4), (0.5, 0.7)), ((0.5, 0.7), (0.5, 0.0))],
    "L": [((0.0, 1.4), (0.0, 0.0)), ((0.0, 0.0), (0.85, 0.0))],
}


def title_segments():
    size, gap = 26.0, 14.0
    text = "VEYL"
    width = len(text) * size + (len(text) - 1) * gap
    left = (W - width) / 2
    top = 24.0
    segs = []
    for i, ch in enumerate(text):
        ox = left + i * (size + gap)
        for (ax, ay), (bx, by) in STROKES[ch]:
            segs.append((ox + ax * size, top + (1.4 - ay) * size, ox + bx * size, top + (1.4 - by) * size))
    return segs, (left - 12, top - 12, left + width + 12, top + 1.4 * size + 22)


TITLE, TITLE_BOX = title_segments()


def title_cover(x, y):
    """Coverage (0..1) of the title's strokes and its underline at the pixel centre."""
    best = 9.0
    px, py = x + 0.5, y + 0.5
    for ax, ay, bx, by in TITLE:
        vx, vy = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        k = max(0.0, min(1.0, (wx * vx + wy * vy) / (vx * vx + vy * vy)))
        dx, dy = wx - vx * k, wy - vy * k
        d = math.sqrt(dx * dx + dy * dy)
        if d < best:
            best = d
    core = max(0.0, min(1.0, 2.4 - best))
    glow = 0.35 / (1.0 + best * best * 0.08)
    line_y = TITLE[0][1] + 1.4 * 26.0 + 12.0
    if abs(py - line_y) < 0.6 and TITLE_BOX[0] + 30 < px < TITLE_BOX[2] - 30:
        core = max(core, 0.7)
    return core, glow


def render(frame):
    t = frame / FPS
    cx, cz = camera(t)
    lamp = lamp_level(t)
    out = bytearray(W * H * 3)
    # Screen positions of the lamp head, its mirror in the road, the pole and the figure.
    depth = LAMP[2] - cz
    lx = W / 2 + FOCAL * (LAMP[0] - cx) / depth
    ly = HORIZON - FOCAL * (LAMP[1] - EYE) / depth
    mly = HORIZON - FOCAL * (-LAMP[1] - EYE) / depth
    base_y = HORIZON - FOCAL * (0.14 - EYE) / depth
    fdepth = FIGURE[1] - cz
    title_in = smooth((t - 2.2) / 0.8)
    fade = smooth((SECONDS - t) / 0.35)
    for y in range(H):
        dy = (HORIZON - y) / FOCAL
        t_fac = FACADE_Z - cz
        fac_y = EYE + dy * t_fac
        sky_row = sky(y, 0)
        tg = (EYE / -dy) if dy < 0 else None
        ref_y = -(EYE + dy * t_fac) if dy < 0 else None  # the mirrored ray's height on the facade
        fig_y = EYE + dy * fdepth
        for x in range(W):
            dx = (x - W / 2) / FOCAL
            colour = None
            if tg is not None and tg < t_fac:
                gx, gz = cx + dx * tg, cz + tg
                if gz < ROAD[0] or gz > ROAD[1]:
                    k = (EYE - 0.14) / -dy
                    gx, gz = cx + dx * k, cz + k
                reflect = (0.0, 0.0, 0.0)
                if ROAD[0] <= gz <= ROAD[1]:
                    ripple = 0.03 * math.sin(gz * 5.0 + t * 2.0) + 0.015 * math.sin(gx * 2.0 - gz * 9.0)
                    rx = cx + dx * t_fac + ripple * 2.0
                    ry = ref_y + ripple
                    reflect = facade(rx, ry, t, lamp) or sky_row
                    # The lamp's own streak on the wet road.
                    sx, sy = (x - lx) / (3.0 + 2.0 * abs(ripple) * 40.0), (y - mly) / 30.0
                    streak = lamp * 1.6 / (1.0 + sx * sx + sy * sy)
                    reflect = (reflect[0] * 0.6 + streak * WARM[0], reflect[1] * 0.6 + streak * WARM[1],
                               reflect[2] * 0.6 + streak * WARM[2])
                colour = ground(gx, gz, t, lamp, reflect)
            else:
                fx = cx + dx * t_fac
                colour = facade(fx, fac_y, t, lamp)
                if colour is None:
                    s = SKYLINE_Z - cz
                    colour = skyline(cx + dx * s, EYE + dy * s) or (sky_row if x % 7 else sky(y, x))
                    if colour is sky_row and hash2(x, y, 29) > 0.9975 and y < HORIZON * 0.5:
                        colour = (0.8, 0.8, 0.85)
            r, g, b = colour
            # The figure: a dark silhouette rimmed by the lamp above and behind him.
            px = cx + dx * fdepth - FIGURE[0]
            if -0.4 < px < 0.4 and -0.05 < fig_y < 1.95 and in_figure(px, fig_y):
                rim = 0.0 if in_figure(px - 0.035, fig_y + 0.05) else lamp * 0.55
                r, g, b = 0.025 + rim * WARM[0], 0.025 + rim * WARM[1], 0.035 + rim * WARM[2]
            # The lamp: pole, arm, head and glow.
            if abs(x - lx - 0.3 * FOCAL / depth) < max(0.8, 0.09 * FOCAL / depth) and ly < y < base_y:
                r, g, b = 0.05 + 0.1 * lamp, 0.05 + 0.08 * lamp, 0.06
            elif ly - 1.5 < y < ly + 0.5 and lx - 0.2 < x < lx + 0.3 * FOCAL / depth + 1:
                r, g, b = 0.06, 0.06, 0.07
            ddx, ddy = x - lx, (y - ly - 1.5) * 1.3
            d2 = ddx * ddx + ddy * ddy
            glow = lamp * (0.9 / (1.0 + d2 / 30.0) + 0.25 / (1.0 + d2 / 900.0))
            if d2 < 5.0:
                glow += lamp * 1.5
            r += glow * WARM[0]
            g += glow * WARM[1]
            b += glow * WARM[2]
            # Haze toward the horizon.
            haze = 0.10 * math.exp(-abs(y - HORIZON) / 18.0)
            r, g, b = r + haze * 0.5, g + haze * 0.55, b + haze * 0.8
            if title_in > 0 and TITLE_BOX[0] <= x <= TITLE_BOX[2] and TITLE_BOX[1] <= y <= TITLE_BOX[3]:
                core, halo = title_cover(x, y)
                a = core * title_in
                r = r * (1 - a) + 0.96 * a + halo * title_in * 0.30
                g = g * (1 - a) + 0.92 * a + halo * title_in * 0.24
                b = b * (1 - a) + 0.84 * a + halo * title_in * 0.16
            vx, vy = (x - W / 2) / W, (y - H / 2) / H
            vignette = 1.0 - 0.9 * (vx * vx + vy * vy)
            r, g, b = r * vignette, g * vignette, b * vignette
            # Gentle tone curve and the closing fade.
            i = (y * W + x) * 3
            for c, v in ((0, r), (1, g), (2, b)):
                v = v * fade
                v = v / (1.0 + v * 0.35) * 1.3
                out[i + c] = 0 if v <= 0 else 255 if v >= 1 else int(v * 255 + 0.5)
    return bytes(out)


def main():
    frames = range(FRAMES)
    if len(sys.argv) > 1:  # one frame as a PPM picture, for a look
        frame = int(sys.argv[1])
        sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (W, H) + render(frame))
        return
    for frame in frames:
        sys.stdout.buffer.write(render(frame))


if __name__ == "__main__":
    main()

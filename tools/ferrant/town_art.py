"""Ferrant's town in pixel art: the buildings of the route map, its paving and street furniture,
the courier riding the cargo bike, the street view's façades and the people walking by.

Used by make_art.py; every picture is drawn in code, the same on every run. The layouts here are
the ones the scripts read (Scripts/town.lua and Scripts/screens/street.lua):

- town:     buildings seen from above and in front, kind k (KINDS) and look v (0, 1) at
            y = (k * 2 + v) * 48; a block w cells wide (1..5) at x = 8 * w * (w - 1); one row
            high at y .. y + 16, two rows high at y + 16 .. y + 48.
- ground:   16 x 16 pieces in a row (GROUND): the road and the paving along its edges.
- props:    16 x 24 pieces of street furniture in a row (PROPS), standing on the bottom row.
- rider:    24 x 24 frames, a row per direction (down, up, left, right) of RIDE_FRAMES frames.
- facades:  16 x 16 cells, a row per look (FACADE_LOOKS) of FACADE_CELLS cells.
- walkers:  16 x 32 frames, a row per person (WALKERS) of 4 frames towards the eye, then 4 away.
"""
import math

KINDS = ["terrace", "shop", "flats", "warehouse", "chapel"]
GROUND = ["road", "pave_n", "pave_s", "pave_w", "pave_e", "quay", "zebra_h", "zebra_v", "corner"]
PROPS = ["lamp", "bench", "bin", "tree", "postbox", "hydrant", "bollard", "planter"]
RIDE_FRAMES = 4
FACADE_LOOKS = 6
FACADE_CELLS = ["door", "front", "upper", "upper_b", "top", "plain"]
WALKERS = 6

COLOURS = {
    "mortar": (0xb8, 0xa8, 0x94), "brickA0": (0x8e, 0x44, 0x34), "brickA1": (0xa4, 0x54, 0x40),
    "brickB0": (0x9c, 0x74, 0x4c), "brickB1": (0xb4, 0x88, 0x5a),
    "slate0": (0x3e, 0x46, 0x58), "slate1": (0x52, 0x5c, 0x72), "slate2": (0x2c, 0x32, 0x40),
    "tileR0": (0x8a, 0x3c, 0x2c), "tileR1": (0xa8, 0x4e, 0x38), "tileR2": (0x6a, 0x2c, 0x22),
    "glass": (0x6c, 0x9c, 0xc4), "glass1": (0xa8, 0xd0, 0xe8), "glassD": (0x34, 0x4c, 0x6a),
    "lit": (0xf6, 0xdc, 0x8c), "sill": (0xe4, 0xe0, 0xd4), "frameW": (0xf4, 0xf0, 0xe6),
    "plasterA": (0xe6, 0xc8, 0xa4), "plasterA1": (0xd0, 0xb0, 0x8c),
    "plasterB": (0xb8, 0xd4, 0xc0), "plasterB1": (0x9c, 0xbc, 0xa6),
    "awnA": (0xc8, 0x3c, 0x34), "awnB": (0x2e, 0x7a, 0x5a), "awnW": (0xf2, 0xee, 0xe2),
    "sign": (0x24, 0x2c, 0x3c), "signT": (0xe8, 0xd8, 0xb0),
    "conc0": (0x8c, 0x94, 0x9c), "conc1": (0xa2, 0xaa, 0xb0), "conc2": (0x6e, 0x76, 0x80),
    "concB0": (0xb4, 0x9c, 0x84), "concB1": (0xc6, 0xb0, 0x98), "concB2": (0x92, 0x7c, 0x68),
    "roofF": (0x6a, 0x6c, 0x70), "roofF1": (0x7c, 0x7e, 0x82), "vent": (0x9a, 0x9e, 0xa4),
    "metA0": (0x3c, 0x6c, 0x64), "metA1": (0x4e, 0x84, 0x7a), "metB0": (0x8a, 0x46, 0x30),
    "metB1": (0xa2, 0x5a, 0x3e), "zinc0": (0x8a, 0x90, 0x94), "zinc1": (0xa4, 0xaa, 0xac),
    "shutter": (0x70, 0x74, 0x78), "shutter1": (0x86, 0x8a, 0x8e),
    "stoneC0": (0xa8, 0xa0, 0x8e), "stoneC1": (0xbe, 0xb6, 0xa2), "stoneC2": (0x8a, 0x82, 0x72),
    "stoneD0": (0x9a, 0x9a, 0x94), "stoneD1": (0xb0, 0xb0, 0xaa), "stoneD2": (0x7c, 0x7c, 0x78),
    "rose": (0xb8, 0x5c, 0x8c), "rose1": (0x5c, 0x8c, 0xc8), "gold": (0xd8, 0xb0, 0x50),
    "road0": (0x6c, 0x6a, 0x68), "road1": (0x62, 0x60, 0x5e), "road2": (0x78, 0x76, 0x72),
    "pave0": (0xb4, 0xae, 0xa2), "pave1": (0xa0, 0x9a, 0x8e), "kerb": (0x56, 0x52, 0x4e),
    "quayS0": (0x94, 0x8c, 0x7c), "quayS1": (0x7a, 0x72, 0x64), "zebra": (0xe8, 0xe6, 0xde),
    "iron": (0x2a, 0x30, 0x38), "iron1": (0x44, 0x4c, 0x58), "lampL": (0xff, 0xf0, 0xb4),
    "benchW": (0x9a, 0x6a, 0x3a), "benchW1": (0x7a, 0x50, 0x2a), "binG": (0x3a, 0x5a, 0x44),
    "binG1": (0x4c, 0x70, 0x56), "leaf0": (0x2e, 0x6a, 0x3a), "leaf1": (0x44, 0x88, 0x4a),
    "leaf2": (0x62, 0xa4, 0x58), "trunk": (0x6a, 0x48, 0x2c), "postR": (0xc0, 0x2c, 0x26),
    "postR1": (0xe0, 0x48, 0x3a), "hydr": (0xd0, 0x44, 0x30), "hydr1": (0xf0, 0x70, 0x50),
    "pot": (0xa0, 0x5a, 0x36), "flowerP": (0xe0, 0x70, 0xb0), "flowerY": (0xf0, 0xd8, 0x60),
    "shadow": (0x20, 0x1c, 0x24), "outline": (0x1a, 0x16, 0x20),
    "jacket": (0x2c, 0x6c, 0xd8), "jacket1": (0x48, 0x8c, 0xf0), "jacketD": (0x1c, 0x48, 0x98),
    "helmet": (0xe8, 0x4c, 0x3c), "helmet1": (0xff, 0x78, 0x60), "skin": (0xe8, 0xb8, 0x90),
    "skinD": (0xc4, 0x8c, 0x6a), "trousers": (0x4e, 0x4a, 0x44), "trousers1": (0x74, 0x6e, 0x62),
    "shoe": (0x18, 0x14, 0x18), "box": (0xd0, 0x90, 0x40), "box1": (0xe8, 0xac, 0x58),
    "boxD": (0x9a, 0x66, 0x2a), "frameB": (0x24, 0x8a, 0x7a), "frameB1": (0x38, 0xaa, 0x96),
    "tyre": (0x1c, 0x1c, 0x20), "spoke": (0x9c, 0xa4, 0xac), "hair": (0x4a, 0x30, 0x22),
}


class Pen:
    """Draws on a Picture with this module's colours, offset to a cell."""

    def __init__(self, p, ox=0, oy=0, flip_w=0):
        self.p, self.ox, self.oy, self.flip_w = p, ox, oy, flip_w

    def _x(self, x):
        return self.ox + (self.flip_w - 1 - x if self.flip_w else x)

    def set(self, x, y, colour, alpha=255):
        rgb = COLOURS[colour] if isinstance(colour, str) else colour
        self.p.set(self._x(x), self.oy + y, rgb, alpha)

    def rect(self, x, y, w, h, colour, alpha=255):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, colour, alpha)

    def frame(self, x, y, w, h, colour):
        self.rect(x, y, w, 1, colour)
        self.rect(x, y + h - 1, w, 1, colour)
        self.rect(x, y, 1, h, colour)
        self.rect(x + w - 1, y, 1, h, colour)

    def disc(self, cx, cy, r, colour):
        for yy in range(-r, r + 1):
            half = int(math.floor(math.sqrt(max(0, r * r - yy * yy)) + 0.5))
            self.rect(cx - half, cy + yy, 2 * half + 1, 1, colour)

    def line(self, x0, y0, x1, y1, colour):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(int(round(x0 + (x1 - x0) * i / n)), int(round(y0 + (y1 - y0) * i / n)), colour)


def _hash(*values):
    h = 2166136261
    for v in values:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return h


# ---------------------------------------------------------------- buildings on the route map

def _window(d, x, y, w, h, lit=False, sill=True):
    d.rect(x, y, w, h, "glassD")
    d.rect(x, y, w, 1, "outline")
    if w > 2:
        d.rect(x + 1, y + 1, w - 2, 1, "lit" if lit else "glass1")
    else:
        d.set(x, y + 1, "lit" if lit else "glass")
    if sill:
        d.rect(x - (1 if w > 2 else 0), y + h, w + (2 if w > 2 else 0), 1, "sill")


def _brick_wall(d, x, y, w, h, c0, c1):
    d.rect(x, y, w, h, c0)
    for yy in range(h):
        if yy % 3 == 2:
            d.rect(x, y + yy, w, 1, "mortar")
        else:
            off = 0 if (yy // 3) % 2 == 0 else 2
            for xx in range(off, w, 4):
                d.set(x + xx, y + yy, c1)


def terrace(d, w, h, v):
    W, H = 16 * w, 16 * h
    R = 13 if h == 2 else 5
    t0, t1, t2 = ("tileR0", "tileR1", "tileR2") if v == 0 else ("slate0", "slate1", "slate2")
    # Pitched roof: the far slope lighter, the near one darker, tiles in rows.
    d.rect(0, 0, W, R, t1)
    d.rect(0, R // 2, W, R - R // 2, t0)
    for yy in range(1, R, 2):
        for xx in range((yy // 2) % 2 * 2, W, 4):
            d.set(xx, yy, t2)
    d.rect(0, R // 2 - 1, W, 1, t2)  # the ridge
    d.rect(0, R - 1, W, 1, "outline")
    for i in range(w):
        x = i * 16
        if i > 0:
            d.rect(x, 0, 1, R - 1, t2)  # party walls between the houses
        if h == 2:
            cx = x + (4 if (i + v) % 2 else 10)
            d.rect(cx, 1, 4, 5, "brickA0" if v == 0 else "brickB0")
            d.rect(cx, 1, 4, 1, "mortar")
            d.rect(cx, 6, 4, 1, "shadow", 120)
            d.set(cx + 1, 0, "pot")
            d.set(cx + 2, 0, "pot")
    b0, b1 = ("brickA0", "brickA1") if v == 0 else ("brickB0", "brickB1")
    _brick_wall(d, 0, R, W, H - R, b0, b1)
    doors = [(0x3c, 0x5c, 0x9c), (0x2e, 0x6a, 0x44), (0x8a, 0x2a, 0x30), (0x24, 0x24, 0x2c), (0x6c, 0x4a, 0x84)]
    for i in range(w):
        x = i * 16
        door_left = (i + v) % 2 == 0
        dx = x + (3 if door_left else 9)
        wx = x + (9 if door_left else 3)
        if h == 2:
            _window(d, x + 3, R + 2, 4, 4, lit=(i * 7 + v) % 3 == 0)
            _window(d, x + 9, R + 2, 4, 4, lit=(i * 5 + v) % 4 == 1)
        d.rect(dx, H - 7, 4, 7, doors[(i * 3 + v * 2) % len(doors)])
        d.rect(dx - 1, H - 8, 6, 1, "sill")
        d.set(dx + 3, H - 4, "gold")
        _window(d, wx, H - 7, 4, 4, lit=(i + v) % 2 == 1)
    d.rect(0, H - 1, W, 1, "kerb")


def shop(d, w, h, v):
    W, H = 16 * w, 16 * h
    R = 6 if h == 2 else 3
    p0, p1 = ("plasterA", "plasterA1") if v == 0 else ("plasterB", "plasterB1")
    awn = "awnA" if v == 0 else "awnB"
    # Flat roof behind a parapet.
    d.rect(0, 0, W, R, "roofF")
    for xx in range(2, W - 2, 5):
        d.set(xx, R // 2, "roofF1")
    d.rect(0, 0, W, 1, p1)
    d.rect(0, 0, 1, R, p1)
    d.rect(W - 1, 0, 1, R, p1)
    d.rect(0, R - 1, W, 1, "outline")
    if h == 2:
        d.rect(W - 7, 1, 4, 3, "vent")
        d.rect(W - 7, 4, 4, 1, "shadow", 140)
    d.rect(0, R, W, H - R, p0)
    d.rect(0, R, W, 1, p1)
    if h == 2:
        for x in range(3, W - 3, 6):
            _window(d, x, R + 2, 3, 5, lit=(x + v) % 4 == 0)
            d.rect(x - 1, R + 2, 1, 5, awn)  # shutters
            d.rect(x + 3, R + 2, 1, 5, awn)
    # The sign over the awning, the awning in stripes and the shop front under it.
    sy = H - 12
    d.rect(1, sy - 3, W - 2, 3, "sign")
    for x in range(3, W - 3, 2):
        if (x * 7 + v) % 5 != 0:
            d.set(x, sy - 2, "signT")
    for x in range(W):
        d.rect(x, sy, 1, 3, awn if (x // 2) % 2 == 0 else "awnW")
    d.rect(0, sy + 3, W, 1, "shadow", 150)
    d.rect(1, sy + 3, W - 2, H - sy - 4, "glassD")
    for x in range(2, W - 2, 3):
        d.set(x, sy + 5, ["flowerY", "box1", "postR1", "leaf2"][(x + v) % 4])
        d.set(x + 1, sy + 6, ["box", "glass1", "lit", "flowerP"][(x + v) % 4])
    for i in range(w):
        dx = i * 16 + (10 if i % 2 == 0 else 3)
        d.rect(dx, sy + 4, 3, H - sy - 5, "glass")
        d.rect(dx, sy + 4, 3, 1, "frameW")
    d.rect(0, H - 2, W, 1, p1)
    d.rect(0, H - 1, W, 1, "kerb")


def flats(d, w, h, v):
    W, H = 16 * w, 16 * h
    R = 5 if h == 2 else 3
    c0, c1, c2 = ("conc0", "conc1", "conc2") if v == 0 else ("concB0", "concB1", "concB2")
    d.rect(0, 0, W, R, "roofF1")
    d.frame(0, 0, W, R, c2)
    if h == 2:
        for x in range(3, W - 4, 9):
            d.rect(x, 1, 3, 2, "vent")
            d.set(x + 1, 1, "iron1")
        if W >= 32:
            d.rect(W - 9, 1, 5, 3, c1)  # the lift house
    d.rect(0, R - 1, W, 1, "outline")
    d.rect(0, R, W, H - R, c0)
    d.rect(0, R, W, 1, c1)
    # Storeys of small windows with a band under each.
    y = R + 2
    storey = 0
    while y + 4 < H - 6:
        for x in range(2, W - 2, 4):
            lit = _hash(x, y, v, w) % 5 == 0
            d.rect(x, y, 2, 3, "lit" if lit else "glassD")
            d.set(x, y, "glass1" if not lit else "lit")
        d.rect(0, y + 3, W, 1, c2 if storey % 2 else c1)
        y += 4
        storey += 1
    # The entrance: a glass door under a canopy.
    ex = (W // 2) - 3
    d.rect(0, H - 6, W, 5, c2)
    for x in range(2, W - 2, 4):
        if abs(x - ex) > 4:
            d.rect(x, H - 5, 2, 3, "glassD")
    d.rect(ex - 1, H - 7, 8, 1, "iron1")
    d.rect(ex, H - 6, 6, 5, "glass")
    d.rect(ex + 3, H - 6, 1, 5, "iron")
    d.rect(0, H - 1, W, 1, "kerb")


def warehouse(d, w, h, v):
    W, H = 16 * w, 16 * h
    R = 12 if h == 2 else 5
    m0, m1 = ("metA0", "metA1") if v == 0 else ("metB0", "metB1")
    # Corrugated zinc roof in ridges, a skylight strip along the middle.
    for x in range(W):
        d.rect(x, 0, 1, R, "zinc1" if x % 3 == 0 else "zinc0")
    if h == 2:
        d.rect(2, R // 2 - 1, W - 4, 2, "glass")
        for x in range(4, W - 4, 6):
            d.set(x, R // 2 - 1, "glass1")
    d.rect(0, R - 1, W, 1, "outline")
    for x in range(W):
        d.rect(x, R, 1, H - R, m1 if x % 2 == 0 else m0)
    d.rect(0, R, W, 1, "shadow", 160)
    # Roller doors, one per two cells, with an office door between.
    bays = max(1, W // 32)
    bay_w = W // bays
    for b in range(bays):
        x0 = b * bay_w
        dw = min(18, bay_w - 8)
        if W == 16:
            dw = 10
        dx = x0 + (bay_w - dw) // 2
        dh = min(H - R - 3, 12 if h == 2 else 8)
        for yy in range(dh):
            d.rect(dx, H - 1 - dh + yy, dw, 1, "shutter1" if yy % 2 else "shutter")
        d.frame(dx - 1, H - 2 - dh, dw + 2, dh + 1, "iron")
        if h == 2:
            d.rect(dx + dw // 2 - 2, R + 3, 4, 3, "sill")  # the painted bay number
            d.rect(dx + dw // 2 - 1, R + 4, 1, 1, "iron")
            d.rect(dx + dw // 2, R + 4, 1, 1, "iron")
    if W >= 32:
        d.rect(W - 5, H - 8, 3, 7, "iron1")
        d.rect(W - 6, H - 9, 5, 1, "lit")
    d.rect(0, H - 1, W, 1, "kerb")


def chapel(d, w, h, v):
    W, H = 16 * w, 16 * h
    R = 11 if h == 2 else 5
    s0, s1, s2 = ("stoneC0", "stoneC1", "stoneC2") if v == 0 else ("stoneD0", "stoneD1", "stoneD2")
    # A steep slate roof and a bell tower at one end, its spire pointing up the map.
    d.rect(0, 0, W, R, "slate1")
    d.rect(0, R // 2, W, R - R // 2, "slate0")
    for yy in range(1, R, 2):
        for xx in range((yy // 2) % 2 * 3, W, 6):
            d.set(xx, yy, "slate2")
    d.rect(0, R - 1, W, 1, "outline")
    tower = (W - 14) if v == 0 else 1
    # The bell tower seen from above: a stone square under a four-sided spire, lit from the
    # top left, a gold cross at its point.
    d.rect(tower, 0, 13, R, s1)
    d.frame(tower, 0, 13, R, s2)
    size = min(11, R - 1)
    cx0, cy0 = tower + 6, size // 2 + 1
    for yy in range(size):
        for xx in range(size):
            dx, dy = xx - size // 2, yy - size // 2
            if abs(dx) >= abs(dy):
                shade = "slate1" if dx < 0 else "slate2"
            else:
                shade = "slate1" if dy < 0 else "slate0"
            d.set(tower + 1 + xx, 1 + yy, shade)
    for k in range(-size // 2, size // 2 + 1):
        d.set(cx0 + k, cy0 + k - 1, "outline")
        d.set(cx0 + k, cy0 - k - 1, "outline")
    d.set(cx0, cy0 - 2, "gold")
    d.rect(cx0 - 1, cy0 - 1, 3, 1, "gold")
    d.set(cx0, cy0, "gold")
    # Stone walls in courses, tall arched windows, a rose window and an arched door.
    d.rect(0, R, W, H - R, s0)
    for yy in range(R + 2, H, 3):
        d.rect(0, yy, W, 1, s2)
        for xx in range((yy // 3) % 2 * 3, W, 6):
            d.set(xx, yy + 1, s1)
    cx = tower + 6
    d.rect(tower, R, 13, H - R - 1, s1)
    d.rect(tower, R, 1, H - R - 1, s2)
    d.rect(tower + 12, R, 1, H - R - 1, s2)
    if h == 2:
        d.disc(cx, R + 6, 3, "outline")
        d.disc(cx, R + 6, 2, "rose")
        d.set(cx, R + 6, "gold")
        d.set(cx - 1, R + 5, "rose1")
        d.set(cx + 1, R + 7, "rose1")
    for x in range(3, W - 3, 6):
        if abs(x + 1 - cx) < 5:
            continue
        top = R + 3
        d.rect(x, top + 1, 3, H - top - 4, "glassD")
        d.set(x + 1, top, "glassD")
        d.rect(x, top + 2, 3, 1, "rose1")
        d.set(x + 1, top + 4, "rose")
    d.rect(cx - 2, H - 7, 5, 6, "benchW1")
    d.rect(cx - 1, H - 8, 3, 1, "benchW1")
    d.rect(cx, H - 7, 1, 6, "outline")
    d.rect(cx - 3, H - 1, 7, 1, s1)
    d.rect(0, H - 1, W, 1, "kerb")


DRAW = {"terrace": terrace, "shop": shop, "flats": flats, "warehouse": warehouse, "chapel": chapel}


def town(Picture):
    p = Picture(240, 48 * len(KINDS) * 2)
    for k, kind in enumerate(KINDS):
        for v in range(2):
            y = (k * 2 + v) * 48
            for w in range(1, 6):
                x = 8 * w * (w - 1)
                DRAW[kind](Pen(p, x, y), w, 1, v)
                DRAW[kind](Pen(p, x, y + 16), w, 2, v)
    return p


# ---------------------------------------------------------------- ground and street furniture

def ground(Picture):
    p = Picture(16 * len(GROUND), 16)

    def road(d):
        d.rect(0, 0, 16, 16, "road0")
        for y in range(0, 16, 4):
            for x in range((y // 4) % 2 * 4, 16, 8):
                d.rect(x, y, 7, 3, "road1")
                d.set(x + 1, y, "road2")
    for i, name in enumerate(GROUND):
        d = Pen(p, i * 16, 0)
        if name == "road":
            road(d)
        elif name in ("pave_n", "pave_s"):
            y0, y1 = (0, 5) if name == "pave_n" else (13, 3)
            d.rect(0, y0, 16, y1, "pave0")
            for x in range(0, 16, 6):
                d.rect(x, y0, 1, y1, "pave1")
            d.rect(0, y0 + y1 if name == "pave_n" else y0 - 1, 16, 1, "kerb")
        elif name in ("pave_w", "pave_e"):
            x0 = 0 if name == "pave_w" else 13
            d.rect(x0, 0, 3, 16, "pave0")
            for y in range(0, 16, 6):
                d.rect(x0, y, 3, 1, "pave1")
            d.rect(3 if name == "pave_w" else 12, 0, 1, 16, "kerb")
        elif name == "quay":
            d.rect(0, 0, 16, 4, "quayS0")
            for x in range(0, 16, 8):
                d.rect(x, 0, 1, 4, "quayS1")
            d.rect(0, 4, 16, 1, "quayS1")
        elif name == "zebra_h":  # stripes across a road that runs left to right
            for x in range(1, 16, 4):
                d.rect(x, 2, 2, 12, "zebra")
        elif name == "zebra_v":
            for y in range(1, 16, 4):
                d.rect(2, y, 12, 2, "zebra")
        elif name == "corner":  # a manhole cover
            d.disc(8, 8, 3, "kerb")
            d.disc(8, 8, 2, "road2")
            d.rect(6, 8, 5, 1, "kerb")
    return p


def props(Picture):
    p = Picture(16 * len(PROPS), 24)
    for i, name in enumerate(PROPS):
        d = Pen(p, i * 16, 0)
        if name == "lamp":
            d.rect(7, 23, 3, 1, "shadow", 120)
            d.rect(7, 8, 2, 15, "iron")
            d.rect(6, 21, 4, 2, "iron1")
            d.rect(5, 3, 6, 1, "iron")
            d.rect(6, 4, 4, 4, "lampL")
            d.rect(6, 4, 1, 4, "sill")
            d.rect(5, 8, 6, 1, "iron")
            d.rect(7, 2, 2, 1, "iron")
        elif name == "bench":
            d.rect(1, 22, 14, 2, "shadow", 110)
            d.rect(1, 15, 14, 2, "benchW")
            d.rect(1, 18, 14, 2, "benchW")
            d.rect(1, 17, 14, 1, "benchW1")
            d.rect(2, 20, 1, 3, "iron")
            d.rect(13, 20, 1, 3, "iron")
        elif name == "bin":
            d.rect(5, 22, 7, 2, "shadow", 110)
            d.rect(5, 15, 6, 8, "binG")
            d.rect(5, 15, 2, 8, "binG1")
            d.rect(4, 14, 8, 2, "iron1")
            d.rect(7, 17, 2, 1, "iron")
        elif name == "tree":
            d.rect(3, 21, 11, 3, "shadow", 110)
            d.rect(7, 14, 2, 9, "trunk")
            d.disc(8, 8, 6, "leaf0")
            d.disc(7, 7, 5, "leaf1")
            d.disc(6, 5, 2, "leaf2")
            d.set(10, 9, "leaf2")
            d.set(4, 10, "leaf0")
            d.frame(5, 22, 6, 2, "kerb")
        elif name == "postbox":
            d.rect(5, 22, 7, 2, "shadow", 110)
            d.rect(5, 12, 6, 11, "postR")
            d.rect(5, 12, 2, 11, "postR1")
            d.rect(4, 11, 8, 2, "postR")
            d.rect(6, 10, 4, 1, "postR")
            d.rect(6, 15, 4, 1, "outline")
            d.rect(6, 21, 4, 1, "iron")
        elif name == "hydrant":
            d.rect(5, 22, 6, 2, "shadow", 110)
            d.rect(6, 16, 4, 7, "hydr")
            d.rect(6, 16, 1, 7, "hydr1")
            d.rect(5, 18, 6, 2, "hydr")
            d.rect(6, 15, 4, 1, "iron1")
            d.rect(7, 14, 2, 1, "hydr")
        elif name == "bollard":
            d.rect(5, 22, 6, 2, "shadow", 110)
            d.rect(6, 16, 4, 7, "iron")
            d.rect(6, 16, 1, 7, "iron1")
            d.rect(5, 15, 6, 2, "iron1")
            d.rect(6, 19, 4, 1, "zebra")
        elif name == "planter":
            d.rect(2, 22, 12, 2, "shadow", 110)
            d.rect(2, 17, 12, 6, "pot")
            d.rect(2, 17, 12, 1, "benchW")
            for x in range(3, 13, 2):
                d.rect(x, 14, 2, 3, "leaf1")
                d.set(x, 13, "flowerP" if x % 4 == 1 else "flowerY")
    return p


# ---------------------------------------------------------------- the courier on the cargo bike

def _wheel(d, cx, cy, r, turn):
    d.disc(cx, cy, r - 1, "spoke")
    for yy in range(-r, r + 1):
        for xx in range(-r, r + 1):
            if xx * xx + yy * yy <= (r - 1) * (r - 1):
                d.set(cx + xx, cy + yy, "spoke", 50)
    for a in range(0, 360, 8):
        t = math.radians(a)
        d.set(int(round(cx + math.cos(t) * r)), int(round(cy + math.sin(t) * r)), "tyre")
    for k in range(2):  # two spokes that turn with the wheel
        t = turn + k * math.pi / 2
        for s in (-1, 1):
            for q in range(1, r):
                d.set(int(round(cx + math.cos(t) * q * s)), int(round(cy + math.sin(t) * q * s)), "spoke")
    d.set(cx, cy, "iron1")


def _side(d, f):
    """The courier riding to the right, pedals at a quarter turn per frame."""
    crank = f * math.pi / 2
    bob = 1 if f % 2 else 0
    turn = f * math.pi / 4
    _wheel(d, 5, 18, 4, turn)    # rear wheel
    _wheel(d, 19, 19, 3, turn)   # small front wheel under the box
    d.rect(2, 23, 21, 1, "shadow", 110)
    # Frame: rear hub to the crank, the long front boom to the box.
    d.line(5, 18, 10, 18, "frameB")
    d.line(10, 18, 8, 12, "frameB")
    d.line(5, 18, 8, 12, "frameB1")
    d.line(10, 18, 19, 19, "frameB")
    d.line(13, 11, 14, 18, "frameB1")  # the steerer
    # The cargo box in front.
    d.rect(14, 10, 8, 6, "box")
    d.rect(14, 10, 8, 1, "box1")
    d.rect(17, 10, 2, 6, "boxD")
    d.frame(14, 10, 8, 6, "boxD")
    # Legs: the far one darker, pedalling half a turn behind the near one.
    cx, cy = 10, 18
    hip = (8, 10 + bob)
    for side, colour in ((1, "trousers"), (0, "trousers1")):
        a = crank + (math.pi if side else 0)
        px, py = cx + int(round(math.cos(a) * 3)), cy + int(round(math.sin(a) * 3))
        kx = (hip[0] + px) // 2 + 2
        ky = (hip[1] + py) // 2 - 1
        d.line(hip[0], hip[1], kx, ky, colour)
        d.line(kx, ky, px, py, colour)
        d.rect(px, py, 2, 1, "shoe")
    d.set(8, 11, "iron")  # saddle
    d.rect(7, 11, 3, 1, "iron")
    # Body leaning to the bars, a bag on the back, the helmet.
    d.rect(6, 5 + bob, 5, 6, "jacket")
    d.rect(6, 5 + bob, 2, 6, "jacketD")
    d.rect(10, 6 + bob, 1, 4, "jacket1")
    d.rect(4, 5 + bob, 3, 5, "box")  # the courier's bag
    d.rect(4, 5 + bob, 3, 1, "box1")
    d.line(10, 7 + bob, 13, 9 + bob, "jacket1")  # arm to the bars
    d.set(13, 10, "skin")
    d.rect(12, 10, 2, 1, "iron")
    d.rect(8, 1 + bob, 4, 4, "skin")
    d.set(11, 3 + bob, "skinD")
    d.rect(7, 0 + bob, 5, 2, "helmet")
    d.rect(8, 0 + bob, 3, 1, "helmet1")
    d.set(11, 2 + bob, "helmet")


def _front(d, f, back):
    """Seen from the front (riding down the map) or the back (riding up)."""
    bob = 1 if f % 2 else 0
    sway = [0, 1, 0, -1][f % 4]
    crank = f * math.pi / 2
    d.rect(6, 22, 12, 2, "shadow", 110)
    if back:
        d.rect(7, 0, 10, 5, "box")  # the cargo box ahead, beyond the rider
        d.rect(7, 0, 10, 1, "box1")
        d.frame(7, 0, 10, 5, "boxD")
        d.rect(4, 7, 16, 1, "iron")  # the handlebar
        # Legs below the body, one stretched while the other bends, the wheel between them.
        d.rect(11, 16, 2, 8, "tyre")
        d.set(11, 17 + (f * 2) % 6, "spoke")
        for side, x in ((0, 8), (1, 14)):
            a = crank + (math.pi if side else 0)
            reach = int(round((math.sin(a) + 1) * 2))
            d.rect(x, 14, 2, 4 + reach, "trousers1" if side else "trousers")
            d.rect(x, 18 + reach, 2, 1, "shoe")
        d.rect(7 + sway, 5 + bob, 10, 10, "jacket")
        d.rect(7 + sway, 5 + bob, 10, 1, "jacket1")
        d.rect(8 + sway, 7 + bob, 8, 6, "box")  # the bag on the back
        d.rect(8 + sway, 7 + bob, 8, 1, "box1")
        d.rect(11 + sway, 7 + bob, 2, 6, "boxD")
        d.rect(5 + sway, 6 + bob, 2, 3, "jacket")
        d.rect(17 + sway, 6 + bob, 2, 3, "jacket")
        d.rect(9 + sway, 1 + bob, 6, 5, "helmet")
        d.rect(10 + sway, 1 + bob, 4, 1, "helmet1")
        d.rect(9 + sway, 5 + bob, 6, 1, "hair")
    else:
        # Legs beside the box, pumping: one foot low while the other rises.
        for side, x in ((0, 5), (1, 17)):
            a = crank + (math.pi if side else 0)
            lift = int(round((math.sin(a) + 1) * 2))
            d.rect(x, 11, 2, 8 - lift, "trousers1" if side else "trousers")
            d.rect(x, 19 - lift, 2, 1, "shoe")
        d.rect(7 + sway, 3 + bob, 10, 9, "jacket")
        d.rect(7 + sway, 3 + bob, 2, 9, "jacketD")
        d.rect(11 + sway, 4 + bob, 1, 7, "jacket1")
        d.rect(9 + sway, 0 + bob, 6, 5, "skin")
        d.rect(9 + sway, 0 + bob, 6, 2, "helmet")
        d.rect(10 + sway, 0 + bob, 4, 1, "helmet1")
        d.set(10 + sway, 3 + bob, "outline")
        d.set(13 + sway, 3 + bob, "outline")
        d.rect(4, 11, 16, 1, "iron")  # the handlebar
        d.rect(5 + sway, 8 + bob, 2, 3, "jacket")
        d.rect(17 + sway, 8 + bob, 2, 3, "jacket")
        d.set(5, 10, "skin")
        d.set(18, 10, "skin")
        d.rect(7, 13, 10, 8, "box")  # the cargo box in front, nearest the eye
        d.rect(7, 13, 10, 1, "box1")
        d.frame(7, 13, 10, 8, "boxD")
        d.rect(11, 13, 2, 8, "boxD")
        d.rect(8, 16, 3, 2, "sill")  # a label
        d.rect(10, 21, 4, 2, "tyre")
        d.set(10 + f % 4, 21, "spoke")


def _outline(p, ox, oy, w, h):
    """A dark rim round the sprite so it reads on any ground."""
    inside = set()
    for y in range(h):
        for x in range(w):
            if p.px[(oy + y) * p.w + ox + x][3] == 255:
                inside.add((x, y))
    for y in range(h):
        for x in range(w):
            if (x, y) in inside:
                continue
            if any((x + dx, y + dy) in inside for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                cur = p.px[(oy + y) * p.w + ox + x]
                if cur[3] == 0:
                    p.set(ox + x, oy + y, COLOURS["outline"], 255)


def rider(Picture):
    p = Picture(24 * RIDE_FRAMES, 24 * 4)
    for direction in range(4):  # down, up, left, right
        for f in range(RIDE_FRAMES):
            ox, oy = f * 24, direction * 24
            if direction == 0:
                _front(Pen(p, ox, oy), f, False)
            elif direction == 1:
                _front(Pen(p, ox, oy), f, True)
            else:
                _side(Pen(p, ox, oy, flip_w=24 if direction == 2 else 0), f)
            _outline(p, ox, oy, 24, 24)
    return p


# ---------------------------------------------------------------- the street view

FACADE_STYLE = [
    # wall, wall shade, trim, door, window style
    ("brickA0", "brickA1", "sill", (0x2e, 0x6a, 0x44), "sash"),
    ("plasterA", "plasterA1", "frameW", (0x8a, 0x2a, 0x30), "shop"),
    ("conc0", "conc2", "conc1", (0x24, 0x24, 0x2c), "grid"),
    ("plasterB", "plasterB1", "frameW", (0x3c, 0x5c, 0x9c), "shutter"),
    ("brickB0", "brickB1", "sill", (0x6c, 0x4a, 0x84), "sash"),
    ("metA0", "metA1", "zinc1", (0x70, 0x74, 0x78), "shed"),
]


def facades(Picture):
    p = Picture(16 * len(FACADE_CELLS), 16 * FACADE_LOOKS)
    for look, (wall, shade, trim, door, style) in enumerate(FACADE_STYLE):
        for i, cell in enumerate(FACADE_CELLS):
            d = Pen(p, i * 16, look * 16)
            if style in ("sash",):
                _brick_wall(d, 0, 0, 16, 16, wall, shade)
            elif style == "shed":
                for x in range(16):
                    d.rect(x, 0, 1, 16, shade if x % 2 == 0 else wall)
            else:
                d.rect(0, 0, 16, 16, wall)
                for y in (5, 11):
                    for x in range(0, 16, 5):
                        d.set(x + (y % 3), y, shade)
            if cell == "door":
                if style == "shed":
                    for y in range(2, 16):
                        d.rect(1, y, 14, 1, "shutter1" if y % 2 else "shutter")
                else:
                    d.rect(4, 3, 8, 13, door)
                    d.frame(3, 2, 10, 14, trim)
                    d.rect(5, 4, 6, 3, "glass1")
                    d.set(10, 10, "gold")
            elif cell == "front":
                if style in ("shop", "shutter"):
                    d.rect(0, 0, 16, 3, "awnA" if style == "shop" else "awnB")
                    for x in range(0, 16, 4):
                        d.rect(x, 0, 2, 3, "awnW")
                    d.rect(1, 4, 14, 11, "glassD")
                    d.rect(1, 4, 14, 1, "glass1")
                    for x in range(2, 14, 3):
                        d.rect(x, 11, 2, 3, ["box", "flowerY", "leaf1", "postR1"][x % 4])
                    d.rect(0, 15, 16, 1, trim)
                elif style == "shed":
                    d.rect(3, 4, 10, 5, "glassD")
                    d.frame(3, 4, 10, 5, "iron")
                else:
                    d.rect(3, 4, 10, 9, "glassD")
                    d.frame(2, 3, 12, 11, trim)
                    d.rect(3, 4, 10, 2, "lit" if look % 2 else "glass1")
                    d.rect(8, 4, 1, 9, trim)
            elif cell in ("upper", "upper_b"):
                lit = (cell == "upper_b")
                if style == "grid":
                    for x in (1, 6, 11):
                        d.rect(x, 3, 4, 8, "lit" if lit and x == 6 else "glassD")
                        d.rect(x, 3, 4, 1, "glass1")
                    d.rect(0, 13, 16, 2, shade)
                elif style == "shed":
                    if lit:
                        d.rect(2, 5, 12, 3, "glass")
                else:
                    d.rect(4, 3, 8, 9, "lit" if lit else "glassD")
                    d.rect(4, 3, 8, 1, "glass1" if not lit else "frameW")
                    d.rect(4, 7, 8, 1, trim)
                    d.rect(3, 12, 10, 1, trim)
                    if style == "shutter":
                        d.rect(1, 3, 2, 9, "awnB")
                        d.rect(13, 3, 2, 9, "awnB")
                    if style == "sash":
                        d.rect(7, 3, 2, 9, trim)
            elif cell == "top":  # cornice and parapet
                d.rect(0, 0, 16, 4, trim)
                d.rect(0, 4, 16, 1, "outline")
                for x in range(0, 16, 4):
                    d.rect(x + 1, 5, 2, 2, trim)
    return p


WALKER_STYLE = [
    # coat, coat shade, trousers, hair, hat or None
    ((0xc8, 0x3c, 0x8c), (0x96, 0x28, 0x68), (0x30, 0x30, 0x40), (0x3a, 0x26, 0x1a), None),
    ((0x2a, 0xa0, 0x96), (0x1c, 0x76, 0x70), (0x4a, 0x3c, 0x30), (0xd8, 0xc0, 0x70), None),
    ((0xe0, 0x8c, 0x24), (0xb0, 0x66, 0x14), (0x2c, 0x3c, 0x5c), (0x22, 0x1a, 0x18), (0x2c, 0x2c, 0x34)),
    ((0x7c, 0x4c, 0xc0), (0x5a, 0x34, 0x94), (0x24, 0x24, 0x28), (0x8a, 0x5a, 0x34), None),
    ((0x5c, 0x9c, 0x2c), (0x42, 0x76, 0x1c), (0x3a, 0x34, 0x30), (0xb0, 0xb0, 0xac), (0x8a, 0x2a, 0x30)),
    ((0xd0, 0xc4, 0x2c), (0xa4, 0x98, 0x1c), (0x28, 0x30, 0x4c), (0x5a, 0x34, 0x20), None),
]


def walkers(Picture):
    p = Picture(16 * 8, 32 * WALKERS)
    for person, (coat, shade, legs, hair, hat) in enumerate(WALKER_STYLE):
        for f in range(8):
            away = f >= 4
            step = f % 4
            d = Pen(p, f * 16, person * 32)
            swing = [0, 2, 0, -2][step]
            bob = 1 if step in (1, 3) else 0
            # Legs in stride: one forward (lower on the picture), one back.
            for side, x in ((0, 5), (1, 9)):
                reach = swing if side == 0 else -swing
                length = 10 - max(0, -reach) // 2
                d.rect(x, 20 + bob, 2, length - bob, legs)
                d.rect(x, 20 + length - 1 + (1 if reach > 0 else 0), 2 if away else 3, 1, "shoe")
            d.rect(4, 10 + bob, 8, 11, coat)
            d.rect(4, 10 + bob, 2, 11, shade)
            d.rect(4, 20 + bob, 8, 1, shade)
            # Arms swinging against the legs.
            d.rect(2, 11 + bob + (1 if swing > 0 else 0), 2, 7, shade)
            d.rect(12, 11 + bob + (1 if swing < 0 else 0), 2, 7, coat)
            d.set(2, 18 + bob + (1 if swing > 0 else 0), "skin")
            d.set(13, 18 + bob + (1 if swing < 0 else 0), "skin")
            d.rect(5, 3 + bob, 6, 7, "skin")
            d.rect(5, 2 + bob, 6, 2, hair)
            if away:
                d.rect(5, 2 + bob, 6, 6, hair)
            else:
                d.set(6, 5 + bob, "outline")
                d.set(9, 5 + bob, "outline")
                d.rect(5, 3 + bob, 1, 3, hair)
                d.rect(10, 3 + bob, 1, 3, hair)
            if hat:
                d.rect(4, 1 + bob, 8, 2, hat)
                d.rect(5, 0 + bob, 6, 1, hat)
            _outline(p, f * 16, person * 32, 16, 32)
    return p

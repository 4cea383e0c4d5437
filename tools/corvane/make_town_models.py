#!/usr/bin/env python3
"""Writes the harbour town's street furniture and buildings (Games/Corvane/Models), all textured
from one small picture, town_atlas.png (8 x 4 cells of 32 px):

prop_lamp.gltf          a cast-iron street lamp with a glowing lantern
prop_stall.gltf         a market stall: counter, posts, striped awning, crates of fruit
prop_palm.gltf          a date palm: ringed, leaning trunk and a crown of drooping fronds
prop_boat.gltf          a harbour fishing boat: painted hull, wheelhouse, mast (waterline at z 0)
prop_fountain.gltf      a stone fountain: basin of water, a pedestal and an upper bowl
prop_belltower.gltf     a brick campanile with an open belfry, its bell and a pyramid roof
bldg_villa_red.gltf     a two-storey villa in red plaster with a tiled hip roof and a balcony
bldg_villa_blue.gltf    the same villa in blue plaster with a gable roof
bldg_lighthouse.gltf    a striped lighthouse with its gallery and lantern room (lamp at z 25)
prop_island_cliff.gltf  a rock islet with a grassy crown and two pines (its foot below z 0)
bldg_harbor_house.gltf  a tall gabled harbour house with a hoist beam and a loading door
bldg_clock_crown.gltf   a clock tower: four clock faces under an arcaded crown and a dome
prop_beacon.gltf        a relay mast with a glowing head
prop_crate.gltf         a crate
prop_can.gltf           a spray can

Authored in metres, z up, the front along +y, feet at z 0; written turned half a turn about z as
make_corvane_art.py does, so the game's yaw + 90 turn brings the front round to the yaw.

Run from anywhere; the output is committed, so only rerun it after changing this script.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "Games", "Corvane")
sys.path.insert(0, os.path.join(HERE, "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, Buffer  # noqa: E402
sys.path.insert(0, HERE)
from make_corvane_art import finish, png, turned  # noqa: E402

UINT = 5125
ATLAS = "town_atlas.png"
CELL, COLS, ROWS = 32, 8, 4

# Cell names, row by row.
CELLS = ["plaster", "tiles", "wood", "stone", "window", "door", "iron", "glow",
         "bark", "frond", "awning", "water", "hull", "clock", "rock", "grass",
         "brick", "shutter", "fruit", "copper", "stripes", "slate", "canvas", "pine",
         "deck", "bell", "gold", "rope", "arch", "plank_red", "plank_blue", "sand"]


def hash2(x, y, seed=0):
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def scale(c, k):
    return tuple(v * k for v in c)


def paint(name, x, y):
    """One pixel of a cell, 0..255 a channel; x, y in 0..31 with y = 0 the top row."""
    n = hash2(x, y, CELLS.index(name))
    if name == "plaster":
        return scale((236, 232, 224), 0.9 + 0.1 * n)
    if name == "tiles":
        row = y // 6
        off = 4 if row % 2 else 0
        edge = y % 6 == 5 or (x + off) % 8 == 0
        return scale((190, 84, 58), (0.7 if edge else 0.92 + 0.08 * n) * (0.9 + 0.1 * hash2((x + off) // 8, row, 9)))
    if name == "wood":
        return scale((150, 104, 64), (0.75 if x % 8 == 0 else 0.9 + 0.1 * math.sin(y * 0.7 + x)) * (0.92 + 0.08 * n))
    if name == "stone":
        row = y // 8
        off = 6 if row % 2 else 0
        joint = y % 8 == 0 or (x + off) % 12 == 0
        return scale((196, 188, 172), 0.66 if joint else (0.86 + 0.14 * hash2((x + off) // 12, row, 3)) * (0.94 + 0.06 * n))
    if name == "window":
        frame = x < 3 or x > 28 or y < 3 or y > 28 or abs(x - 15.5) < 1.2 or abs(y - 12) < 1
        glass = mix((30, 44, 64), (110, 140, 170), max(0.0, (x - y + 10) / 40.0))
        return (226, 222, 210) if frame else glass
    if name == "door":
        frame = x < 3 or x > 28 or y < 2
        panel = (6 < x < 14 or 17 < x < 25) and (5 < y < 14 or 17 < y < 29)
        return (226, 222, 210) if frame else scale((92, 54, 34), 1.12 if panel else 0.9 + 0.1 * n)
    if name == "iron":
        return scale((46, 50, 54), 0.85 + 0.3 * n * (1 if (x + y) % 7 else 1.6))
    if name == "glow":
        return mix((255, 226, 150), (255, 248, 220), 1 - abs(x - 15.5) / 16.0)
    if name == "bark":
        ring = (y % 5) < 1
        return scale((128, 96, 64), (0.62 if ring else 0.88 + 0.12 * hash2(x // 3, y // 5, 2)) * (0.94 + 0.06 * n))
    if name == "frond":
        rib = abs(x - 15.5) < 1.5
        leaf = (x + y // 2) % 4 == 0
        return (150, 140, 70) if rib else scale((58, 128, 54), 0.72 if leaf else 0.92 + 0.08 * n)
    if name == "awning":
        return (222, 60, 52) if (x // 4) % 2 else (244, 238, 226)
    if name == "water":
        w = math.sin(x * 0.6 + math.sin(y * 0.5) * 2.0) * 0.5 + 0.5
        return mix((40, 110, 150), (150, 214, 230), w * w * 0.8)
    if name == "hull":
        if y < 4:
            return (238, 236, 230)
        if y < 7:
            return (210, 70, 52)
        if y > 26:
            return scale((150, 48, 40), 0.9 + 0.1 * n)
        return scale((36, 92, 150), (0.8 if x % 10 == 0 else 0.94 + 0.06 * n))
    if name == "clock":
        dx, dy = x - 15.5, y - 15.5
        r = math.hypot(dx, dy)
        if r > 15:
            return (120, 96, 50)
        if r > 13:
            return (212, 176, 80)
        a = math.atan2(dy, dx)
        tick = r > 10 and abs(((a / (2 * math.pi) * 12) % 1) - 0.5) > 0.42
        hand = (abs(dx) < 1 and -9 < dy < 0) or (abs(dy) < 1 and 0 < dx < 7)
        return (30, 30, 36) if tick or hand else (246, 240, 222)
    if name == "rock":
        return scale((128, 118, 104), 0.7 + 0.3 * hash2(x // 4, y // 3, 5) * (0.9 + 0.1 * n))
    if name == "grass":
        return scale((84, 136, 60), 0.8 + 0.2 * n)
    if name == "brick":
        row = y // 4
        off = 4 if row % 2 else 0
        joint = y % 4 == 3 or (x + off) % 8 == 7
        return (200, 190, 170) if joint else scale((170, 88, 62), 0.86 + 0.14 * hash2((x + off) // 8, row, 7))
    if name == "shutter":
        return scale((52, 104, 86), 0.7 if y % 4 == 0 or x < 2 or x > 29 else 0.95 + 0.05 * n)
    if name == "fruit":
        kinds = [(232, 140, 36), (204, 40, 40), (240, 210, 60), (110, 170, 50)]
        c = kinds[(x // 8 + 2 * (y // 8)) % 4]
        d = math.hypot(x % 8 - 3.5, y % 8 - 3.5)
        return scale(c, 1.1 - d * 0.08) if d < 3.8 else (90, 60, 36)
    if name == "copper":
        return mix((78, 150, 126), (120, 190, 160), n * 0.6)
    if name == "stripes":
        return (236, 234, 228) if (y // 8) % 2 else (200, 46, 40)
    if name == "slate":
        row = y // 5
        return scale((70, 80, 96), 0.7 if y % 5 == 4 or (x + 3 * row) % 7 == 0 else 0.9 + 0.1 * n)
    if name == "canvas":
        return scale((232, 222, 196), 0.92 + 0.08 * n)
    if name == "pine":
        return scale((36, 84, 48), 0.75 + 0.25 * hash2(x // 2, y // 3, 4))
    if name == "deck":
        return scale((186, 150, 102), 0.72 if y % 6 == 0 else 0.92 + 0.08 * n)
    if name == "bell":
        return mix((150, 110, 40), (236, 196, 100), 0.5 + 0.5 * math.sin(x * 0.3))
    if name == "gold":
        return mix((200, 150, 50), (255, 224, 120), n)
    if name == "rope":
        return scale((196, 170, 120), 0.8 if (x + y) % 4 == 0 else 1.0)
    if name == "arch":
        inside = y > 10 and 6 < x < 25 or math.hypot(x - 15.5, y - 11) < 9.5
        return (26, 22, 24) if inside and y > 3 else scale((196, 188, 172), 0.9 + 0.1 * n)
    if name == "plank_red":
        return scale((176, 58, 46), 0.74 if y % 6 == 0 else 0.92 + 0.08 * n)
    if name == "plank_blue":
        return scale((58, 104, 160), 0.74 if y % 6 == 0 else 0.92 + 0.08 * n)
    if name == "sand":
        return scale((214, 196, 150), 0.9 + 0.1 * n)
    raise KeyError(name)


def atlas():
    w, h = CELL * COLS, CELL * ROWS

    def pixel(x, y):
        name = CELLS[(y // CELL) * COLS + x // CELL]
        return paint(name, x % CELL, y % CELL)
    return png(w, h, pixel)


def cell_rect(name):
    """The cell's rectangle in texture space, pulled in two texels so mipmaps bleed less."""
    i = CELLS.index(name)
    cx, cy = i % COLS, i // COLS
    W, H = CELL * COLS, CELL * ROWS
    return ((cx * CELL + 2) / W, (cy * CELL + 2) / H, ((cx + 1) * CELL - 2) / W, ((cy + 1) * CELL - 2) / H)


# Shapes: lists of (position, normal, uv in 0..1) triangles, built in their own frame.

def quad(a, b, c, d, n, uv=((0, 1), (1, 1), (1, 0), (0, 0))):
    return [(a, n, uv[0]), (b, n, uv[1]), (c, n, uv[2]), (a, n, uv[0]), (c, n, uv[2]), (d, n, uv[3])]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(v):
    ln = math.sqrt(sum(c * c for c in v)) or 1.0
    return (v[0] / ln, v[1] / ln, v[2] / ln)


def face(a, b, c, d, uv=((0, 1), (1, 1), (1, 0), (0, 0))):
    """A flat quad, counter-clockwise seen from outside."""
    return quad(a, b, c, d, norm(cross(sub(b, a), sub(c, a))), uv)


def tri(a, b, c, uv=((0, 1), (1, 1), (0.5, 0))):
    n = norm(cross(sub(b, a), sub(c, a)))
    return [(a, n, uv[0]), (b, n, uv[1]), (c, n, uv[2])]


def box(cx, cy, cz, sx, sy, sz, top=True, bottom=False):
    """An axis-aligned box standing on cz (its centre at cz + sz / 2)."""
    x0, x1, y0, y1, z0, z1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz, cz + sz
    out = []
    out += face((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1))  # -y
    out += face((x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1))  # +y
    out += face((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1))  # +x
    out += face((x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1))  # -x
    if top:
        out += face((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1))
    if bottom:
        out += face((x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0))
    return out


def cyl(cx, cy, cz, r, h, seg=12, r_top=None, caps=True, wrap=1.0):
    """An upright frustum from cz to cz + h with smooth sides; u wraps `wrap` times round it."""
    rt = r if r_top is None else r_top
    out = []
    slope = (r - rt) / h if h else 0.0
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        p = []
        for a in (a0, a1):
            c, s = math.cos(a), math.sin(a)
            p.append(((cx + c * r, cy + s * r, cz), (cx + c * rt, cy + s * rt, cz + h), norm((c, s, slope))))
        u0, u1 = (i / seg * wrap) % 1.0, (i / seg * wrap) % 1.0 + wrap / seg
        u1 = min(u1, 1.0)
        (b0, t0, n0), (b1, t1, n1) = p
        out += [(b0, n0, (u0, 1)), (b1, n1, (u1, 1)), (t1, n1, (u1, 0)), (b0, n0, (u0, 1)), (t1, n1, (u1, 0)),
                (t0, n0, (u0, 0))]
        if caps:
            for z, rad, up in ((cz + h, rt, 1.0), (cz, r, -1.0)):
                if rad <= 0:
                    continue
                q0 = (cx + math.cos(a0) * rad, cy + math.sin(a0) * rad, z)
                q1 = (cx + math.cos(a1) * rad, cy + math.sin(a1) * rad, z)
                uv = lambda a: (0.5 + 0.5 * math.cos(a), 0.5 + 0.5 * math.sin(a))  # noqa: E731
                tri_ = [((cx, cy, z), (0, 0, up), (0.5, 0.5)), (q0, (0, 0, up), uv(a0)), (q1, (0, 0, up), uv(a1))]
                out += tri_ if up > 0 else [tri_[0], tri_[2], tri_[1]]
    return out


def gable(cx, cy, cz, length, width, rise, overhang=0.3):
    """A gable roof along x from cz, its ridge rise above the eaves; the gable ends are walls."""
    x0, x1 = cx - length / 2 - overhang, cx + length / 2 + overhang
    y0, y1 = cy - width / 2 - overhang, cy + width / 2 + overhang
    top = cz + rise
    out = face((x0, y0, cz), (x1, y0, cz), (x1, cy, top), (x0, cy, top))
    out += face((x1, y1, cz), (x0, y1, cz), (x0, cy, top), (x1, cy, top))
    return out


def gable_ends(cx, cy, cz, length, width, rise):
    """The two triangles that close a gable roof, in the wall's plane."""
    xa, xb = cx - length / 2, cx + length / 2
    ya, yb = cy - width / 2, cy + width / 2
    return (tri((xb, ya, cz), (xb, yb, cz), (xb, cy, cz + rise)) +
            tri((xa, yb, cz), (xa, ya, cz), (xa, cy, cz + rise)))


def pyramid(cx, cy, cz, sx, sy, h):
    x0, x1, y0, y1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2
    apex = (cx, cy, cz + h)
    return (tri((x0, y0, cz), (x1, y0, cz), apex) + tri((x1, y0, cz), (x1, y1, cz), apex) +
            tri((x1, y1, cz), (x0, y1, cz), apex) + tri((x0, y1, cz), (x0, y0, cz), apex))


def hip(cx, cy, cz, sx, sy, h, overhang=0.35):
    """A hip roof with a short ridge along the longer side."""
    x0, x1 = cx - sx / 2 - overhang, cx + sx / 2 + overhang
    y0, y1 = cy - sy / 2 - overhang, cy + sy / 2 + overhang
    half = max(0.0, (x1 - x0) - (y1 - y0)) / 2
    ra, rb = (cx - half, cy, cz + h), (cx + half, cy, cz + h)
    return (face((x0, y0, cz), (x1, y0, cz), rb, ra) + face((x1, y1, cz), (x0, y1, cz), ra, rb) +
            tri((x1, y0, cz), (x1, y1, cz), rb) + tri((x0, y1, cz), (x0, y0, cz), ra))


def transform(tris, rot_z=0.0, rot_x=0.0, rot_y=0.0, at=(0, 0, 0)):
    """Turn a shape about x, then y, then z (degrees), then move it."""
    def rot(v):
        x, y, z = v
        a = math.radians(rot_x)
        y, z = y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a)
        a = math.radians(rot_y)
        x, z = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
        a = math.radians(rot_z)
        x, y = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
        return (x, y, z)
    return [(tuple(p + o for p, o in zip(rot(p), at)), rot(n), uv) for p, n, uv in tris]


def lump(cx, cy, z0, z1, radii, seg=14, seed=1):
    """A rough rock: rings of noisy radius from z0 to z1 (radii from foot to top), closed on top."""
    rings = len(radii)
    pts = []
    for k in range(rings):
        z = z0 + (z1 - z0) * k / (rings - 1)
        row = []
        for i in range(seg):
            a = 2 * math.pi * i / seg
            r = radii[k] * (0.82 + 0.3 * hash2(i, k, seed))
            row.append((cx + math.cos(a) * r, cy + math.sin(a) * r, z))
        pts.append(row)
    out = []
    for k in range(rings - 1):
        for i in range(seg):
            j = (i + 1) % seg
            out += face(pts[k][i], pts[k][j], pts[k + 1][j], pts[k + 1][i],
                        ((i / seg, 1 - k / rings), ((i + 1) / seg, 1 - k / rings), ((i + 1) / seg, 1 - (k + 1) / rings),
                         (i / seg, 1 - (k + 1) / rings)))
    return out, pts[-1]


def cap(ring, centre):
    out = []
    n = len(ring)
    for i in range(n):
        a, b = ring[i], ring[(i + 1) % n]
        out += tri(a, b, centre, ((0.5 + 0.5 * math.cos(2 * math.pi * i / n), 0.5 + 0.5 * math.sin(2 * math.pi * i / n)),
                                  (0.5 + 0.5 * math.cos(2 * math.pi * (i + 1) / n), 0.5 + 0.5 * math.sin(2 * math.pi * (i + 1) / n)),
                                  (0.5, 0.5)))
    return out


def hull(length, beam, depth, stations=9):
    """A boat hull along y (bow at +y): a rounded V section tapering to a stem, deck open at z 0.6."""
    out = []
    sheer = 0.6
    secs = []
    for k in range(stations):
        t = k / (stations - 1)
        y = -length / 2 + length * t
        w = beam / 2 * (1 - max(0.0, (t - 0.55) / 0.45) ** 1.6) * (0.86 + 0.14 * math.sin(math.pi * min(t, 0.55) / 1.1))
        w = max(w, 0.02)
        d = depth * (1 - 0.35 * max(0.0, (t - 0.6) / 0.4))
        top = sheer + 0.35 * max(0.0, t - 0.7) / 0.3
        secs.append([(-w, y, top), (-w * 0.92, y, -d * 0.45), (-w * 0.45, y, -d * 0.9), (0, y, -d),
                     (w * 0.45, y, -d * 0.9), (w * 0.92, y, -d * 0.45), (w, y, top)])
    m = len(secs[0])
    for k in range(stations - 1):
        for i in range(m - 1):
            a, b, c, d = secs[k][i], secs[k][i + 1], secs[k + 1][i + 1], secs[k + 1][i]
            v0, v1 = i / (m - 1), (i + 1) / (m - 1)
            # The paint's sheer stripe at the top of the cell: map both sides from the rail down.
            va, vb = abs(v0 - 0.5) * 2, abs(v1 - 0.5) * 2
            uv = ((k / stations, 1 - va), (k / stations, 1 - vb), ((k + 1) / stations, 1 - vb), ((k + 1) / stations, 1 - va))
            out += face(d, c, b, a, (uv[3], uv[2], uv[1], uv[0]))
    # Transom at the stern.
    s = secs[0]
    for i in range(1, m - 2):
        out += tri(s[0], s[i], s[i + 1], ((0, 0), (0.5, 1), (1, 0)))
    return out


class Model:
    def __init__(self):
        self.parts = []

    def add(self, name, cell, tris, colour=(1.0, 1.0, 1.0)):
        self.parts.append((name, cell, colour, tris))
        return self

    def doc(self):
        buf = Buffer()
        meshes, materials = [], []
        for name, cell, colour, tris in self.parts:
            r = cell_rect(cell)
            pos = [turned(p) for p, _, _ in tris]
            nor = [turned(n) for _, n, _ in tris]
            uvs = [(r[0] + u * (r[2] - r[0]), r[1] + v * (r[3] - r[1])) for _, _, (u, v) in tris]
            # Weld equal vertices so the index list does the sharing.
            keys, idx, verts = {}, [], []
            for v in zip(pos, nor, uvs):
                k = tuple(round(c, 4) for t in v for c in t)
                if k not in keys:
                    keys[k] = len(verts)
                    verts.append(v)
                idx.append(keys[k])
            attributes = {
                "POSITION": buf.accessor("f", FLOAT, "VEC3", [v[0] for v in verts], ARRAY_BUFFER, bounds=True),
                "NORMAL": buf.accessor("f", FLOAT, "VEC3", [v[1] for v in verts], ARRAY_BUFFER),
                "TEXCOORD_0": buf.accessor("f", FLOAT, "VEC2", [v[2] for v in verts], ARRAY_BUFFER)}
            indices = buf.accessor("I", UINT, "SCALAR", idx, ELEMENT_ARRAY_BUFFER)
            materials.append({"name": name + "Paint", "pbrMetallicRoughness": {
                "baseColorFactor": list(colour) + [1.0], "baseColorTexture": {"index": 0},
                "metallicFactor": 0.0, "roughnessFactor": 0.85}})
            meshes.append({"name": name, "primitives": [{"attributes": attributes, "indices": indices,
                                                         "material": len(materials) - 1}]})
        doc = {"asset": {"version": "2.0", "generator": "make_town_models.py"}, "scene": 0, "materials": materials,
               "meshes": meshes, "images": [{"uri": ATLAS}],
               "samplers": [{"magFilter": 9729, "minFilter": 9987, "wrapS": 33071, "wrapT": 33071}],
               "textures": [{"source": 0, "sampler": 0}]}
        nodes = [{"name": m["name"], "mesh": i} for i, m in enumerate(meshes)]
        doc["scenes"] = [{"nodes": list(range(len(nodes)))}]
        return finish(doc, nodes, buf)


def cat(*shapes):
    return [t for s in shapes for t in s]


def lamp():
    m = Model()
    m.add("Foot", "iron", cat(cyl(0, 0, 0, 0.22, 0.35, 10, 0.14), cyl(0, 0, 0.35, 0.1, 0.25, 8, 0.07)))
    m.add("Pole", "iron", cyl(0, 0, 0.6, 0.065, 3.4, 8, 0.05, caps=False))
    m.add("Arm", "iron", cat(box(0, 0.3, 3.85, 0.06, 0.7, 0.06), cyl(0, 0, 3.95, 0.09, 0.12, 8)))
    m.add("Lantern", "glow", cyl(0, 0.62, 3.45, 0.12, 0.34, 6, 0.17))
    m.add("Hood", "iron", cat(cyl(0, 0.62, 3.79, 0.2, 0.14, 6, 0.04), cyl(0, 0.62, 3.38, 0.1, 0.07, 6)))
    return m


def stall():
    m = Model()
    m.add("Counter", "wood", box(0, 0.2, 0, 2.6, 1.0, 0.95))
    m.add("Front", "plank_blue", box(0, 0.72, 0.05, 2.62, 0.04, 0.8, top=False))
    m.add("Posts", "wood", cat(*[box(x, y, 0, 0.1, 0.1, 2.4) for x in (-1.25, 1.25) for y in (-0.3, 0.75)]))
    m.add("Awning", "awning", cat(transform(box(0, 0, 0, 2.9, 1.6, 0.04, bottom=True), rot_x=-14, at=(0, 0.3, 2.45)),
                                  box(0, 1.08, 2.1, 2.9, 0.03, 0.2, top=False)))
    m.add("Crates", "wood", cat(box(-0.75, 0.4, 0.95, 0.8, 0.55, 0.25), box(0.0, 0.4, 0.95, 0.7, 0.55, 0.25),
                                box(0.75, 0.4, 0.95, 0.8, 0.55, 0.25)))
    m.add("Fruit", "fruit", cat(box(-0.75, 0.4, 1.2, 0.72, 0.48, 0.06), box(0.0, 0.4, 1.2, 0.62, 0.48, 0.06),
                                box(0.75, 0.4, 1.2, 0.72, 0.48, 0.06)))
    m.add("Sign", "canvas", box(0, 1.1, 1.9, 1.2, 0.02, 0.26, top=False))
    return m


def palm():
    m = Model()
    trunk, z, x = [], 0.0, 0.0
    for k in range(6):
        h = 0.95
        trunk += cyl(x, 0, z, 0.26 - 0.02 * k, h, 8, 0.24 - 0.02 * k, caps=False)
        z += h * 0.99
        x += 0.06 + 0.025 * k
    m.add("Trunk", "bark", trunk)
    top = (x, 0, z)
    fronds = []
    for k in range(8):
        leaf = box(1.35, 0, 0, 2.7, 0.55, 0.03, bottom=True)
        fronds += transform(leaf, rot_y=18 + 10 * (k % 2), rot_z=k * 45 + 10, at=top)
        tip = box(1.0, 0, 0, 2.0, 0.4, 0.03, bottom=True)
        tip_at = transform([((2.55, 0, 0), (0, 0, 1), (0, 0))], rot_y=18 + 10 * (k % 2), rot_z=k * 45 + 10, at=top)[0][0]
        fronds += transform(tip, rot_y=48 + 8 * (k % 2), rot_z=k * 45 + 10, at=tip_at)
    m.add("Fronds", "frond", fronds)
    m.add("Dates", "fruit", cyl(top[0], 0, top[2] - 0.45, 0.32, 0.45, 8, 0.2))
    return m


def boat():
    m = Model()
    m.add("Hull", "hull", hull(6.4, 2.3, 0.9))
    m.add("Deck", "deck", box(0, -0.3, 0.45, 2.0, 4.6, 0.08))
    m.add("Wheelhouse", "plaster", box(0, -1.2, 0.53, 1.4, 1.5, 1.3), (0.96, 0.96, 0.94))
    m.add("Windows", "window", cat(box(0, -0.44, 1.25, 1.1, 0.02, 0.42, top=False),
                                   box(0.71, -1.2, 1.25, 0.02, 1.1, 0.42, top=False),
                                   box(-0.71, -1.2, 1.25, 0.02, 1.1, 0.42, top=False)))
    m.add("Roof", "plank_red", box(0, -1.2, 1.83, 1.6, 1.7, 0.08, bottom=True))
    m.add("Mast", "wood", cat(cyl(0, 0.9, 0.5, 0.07, 4.2, 8, 0.05), box(0, 0.9, 3.4, 0.05, 1.8, 0.05)))
    m.add("Rigging", "rope", cat(transform(box(0, 0, 0, 0.02, 0.02, 4.0), rot_x=-36, at=(0, 0.95, 0.6)),
                                 transform(box(0, 0, 0, 0.02, 0.02, 3.4), rot_x=28, at=(0, 0.85, 0.8))))
    m.add("Nets", "rope", box(0, 1.7, 0.53, 1.2, 0.8, 0.3))
    return m


def fountain():
    m = Model()
    m.add("Basin", "stone", cat(cyl(0, 0, 0, 1.62, 0.95, 20, caps=False), cyl(0, 0, 0.95, 1.7, 0.12, 20, caps=False, wrap=3),
                                cyl(0, 0, 0, 1.46, 0.98, 20, caps=False)))
    # The inner wall faces inwards: flip the last cylinder's triangles.
    name, cell, colour, tris = m.parts[-1]
    inner = tris[-20 * 6:]
    flipped = []
    for i in range(0, len(inner), 3):
        a, b, c = inner[i:i + 3]
        flipped += [(a[0], tuple(-v for v in a[1]), a[2]), (c[0], tuple(-v for v in c[1]), c[2]),
                    (b[0], tuple(-v for v in b[1]), b[2])]
    m.parts[-1] = (name, cell, colour, tris[:-20 * 6] + flipped)
    m.add("Rim", "stone", cyl(0, 0, 1.07, 1.7, 0.001, 20, r_top=1.46, caps=False))
    m.add("Water", "water", cyl(0, 0, 0.75, 1.47, 0.01, 20, caps=True))
    m.add("Pedestal", "stone", cat(cyl(0, 0, 0.75, 0.42, 0.4, 10, 0.3), cyl(0, 0, 1.15, 0.22, 1.5, 10, 0.18),
                                   cyl(0, 0, 2.65, 0.2, 0.2, 10, 0.3)))
    m.add("Bowl", "stone", cyl(0, 0, 2.7, 0.32, 0.3, 14, 0.68))
    m.add("BowlWater", "water", cyl(0, 0, 2.98, 0.62, 0.01, 14))
    m.add("Spout", "copper", cat(cyl(0, 0, 2.98, 0.12, 0.7, 8, 0.08), cyl(0, 0, 3.68, 0.14, 0.24, 8, 0.05)))
    return m


def belltower():
    m = Model()
    m.add("Shaft", "brick", box(0, 0, 0, 3.2, 3.2, 13.0))
    m.add("Plinth", "stone", box(0, 0, 0, 3.6, 3.6, 1.2))
    m.add("Door", "door", box(0, 1.61, 0.0, 1.1, 0.02, 2.2, top=False))
    m.add("Slits", "window", cat(*[box(0, 1.61, z, 0.4, 0.02, 1.0, top=False) for z in (4.5, 8.0)],
                                 *[box(1.61, 0, z, 0.02, 0.4, 1.0, top=False) for z in (6.2, 9.6)],
                                 *[box(-1.61, 0, z, 0.02, 0.4, 1.0, top=False) for z in (6.2, 9.6)]))
    m.add("Cornice", "stone", cat(box(0, 0, 12.8, 3.6, 3.6, 0.3), box(0, 0, 16.3, 3.7, 3.7, 0.35)))
    m.add("Piers", "stone", cat(*[box(x * 1.35, y * 1.35, 13.1, 0.5, 0.5, 3.2) for x in (-1, 1) for y in (-1, 1)]))
    m.add("Floor", "wood", box(0, 0, 13.05, 3.0, 3.0, 0.06))
    m.add("Bell", "bell", cat(cyl(0, 0, 14.1, 0.62, 0.9, 12, 0.34), cyl(0, 0, 15.0, 0.34, 0.18, 12, 0.12)))
    m.add("Yoke", "wood", box(0, 0, 15.15, 2.8, 0.2, 0.22))
    m.add("Roof", "tiles", pyramid(0, 0, 16.65, 3.8, 3.8, 3.2))
    m.add("Finial", "gold", cat(cyl(0, 0, 19.7, 0.05, 1.1, 6), box(0, 0, 20.4, 0.5, 0.05, 0.05)))
    return m


def villa(wall, roof_kind, shutter_cell):
    m = Model()
    W, D, H = 9.0, 7.0, 6.6
    m.add("Walls", "plaster", box(0, 0, 0, W, D, H, top=False), wall)
    m.add("Base", "stone", box(0, 0, 0, W + 0.12, D + 0.12, 0.6, top=False))
    m.add("Cornice", "plaster", box(0, 0, H - 0.3, W + 0.3, D + 0.3, 0.3, top=False), (0.96, 0.94, 0.88))
    wins, shut = [], []
    for x in (-3.0, 0.0, 3.0):
        for z in (3.9,) + ((0.9,) if x != 0 else ()):
            wins += box(x, D / 2 + 0.01, z, 1.0, 0.02, 1.5, top=False)
            shut += box(x - 0.8, D / 2 + 0.02, z, 0.5, 0.02, 1.5, top=False) + box(x + 0.8, D / 2 + 0.02, z, 0.5, 0.02,
                                                                                 1.5, top=False)
            wins += box(x, -D / 2 - 0.01, z, 1.0, 0.02, 1.5, top=False)
    for y in (-1.6, 1.6):
        for z in (0.9, 3.9):
            wins += box(W / 2 + 0.01, y, z, 0.02, 1.0, 1.5, top=False) + box(-W / 2 - 0.01, y, z, 0.02, 1.0, 1.5, top=False)
    m.add("Windows", "window", wins)
    m.add("Shutters", shutter_cell, shut)
    m.add("Door", "door", box(0, D / 2 + 0.02, 0.6, 1.3, 0.02, 2.3, top=False))
    m.add("Balcony", "iron", cat(box(0, D / 2 + 0.55, 3.5, 2.6, 1.1, 0.12, bottom=True),
                                 box(0, D / 2 + 1.08, 3.62, 2.6, 0.04, 0.9, top=True),
                                 box(1.28, D / 2 + 0.55, 3.62, 0.04, 1.1, 0.9), box(-1.28, D / 2 + 0.55, 3.62, 0.04, 1.1, 0.9)))
    if roof_kind == "hip":
        m.add("Roof", "tiles", hip(0, 0, H, W, D, 2.4))
    else:
        m.add("Roof", "tiles", gable(0, 0, H, W, D, 2.6, 0.35))
        m.add("Gables", "plaster", gable_ends(0, 0, H, W, D, 2.6), wall)
    m.add("Chimney", "brick", box(2.6, -1.2, H + 0.8, 0.7, 0.7, 2.4))
    return m


def lighthouse():
    m = Model()
    bands = []
    r0, r1, top = 1.7, 1.15, 21.5
    for k in range(7):
        z0, z1 = top * k / 7, top * (k + 1) / 7
        ra, rb = r0 + (r1 - r0) * k / 7, r0 + (r1 - r0) * (k + 1) / 7
        bands.append((k, cyl(0, 0, z0, ra, z1 - z0, 18, rb, caps=False)))
    m.add("TowerRed", "plank_red", cat(*[t for k, t in bands if k % 2 == 0]))
    m.add("TowerWhite", "plaster", cat(*[t for k, t in bands if k % 2 == 1]), (0.98, 0.97, 0.95))
    m.add("Plinth", "stone", cyl(0, 0, 0, 2.3, 1.2, 18, 2.0))
    m.add("Door", "door", box(0, 1.72, 1.2, 0.9, 0.3, 2.0, top=False))
    m.add("Windows", "window", cat(*[transform(box(0, 0, 0, 0.5, 0.1, 0.8, top=False), rot_z=a,
                                               at=(-math.sin(math.radians(a)) * (1.62 - 0.02 * z),
                                                   math.cos(math.radians(a)) * (1.62 - 0.02 * z), z))
                                     for a, z in ((0, 6.5), (120, 10.5), (240, 14.5), (60, 17.5))]))
    m.add("Gallery", "iron", cat(cyl(0, 0, 21.5, 1.9, 0.25, 18), cyl(0, 0, 21.75, 1.9, 0.9, 18, caps=False),
                                 cyl(0, 0, 21.75, 1.86, 0.9, 18, caps=False)))
    m.add("Lantern", "glow", cyl(0, 0, 22.6, 0.95, 2.3, 12, caps=False))
    m.add("Astragals", "iron", cat(*[transform(box(0, 0, 0, 0.08, 0.08, 2.3), at=(math.cos(a) * 0.97, math.sin(a) * 0.97, 22.6))
                                     for a in [k * math.pi / 3 for k in range(6)]]))
    m.add("Cap", "copper", cat(cyl(0, 0, 24.9, 1.15, 0.3, 12, 1.0), cyl(0, 0, 25.2, 1.0, 1.2, 12, 0.08),
                               cyl(0, 0, 26.4, 0.12, 0.3, 6)))
    return m


def island():
    m = Model()
    rock, rim = lump(0, 0, -3.0, 4.2, [9.0, 8.6, 7.4, 6.6, 5.2, 4.6], 16, seed=4)
    m.add("Rock", "rock", rock)
    top, crest = lump(0, 0, 4.2, 5.2, [4.6, 3.4], 16, seed=5)
    m.add("Grass", "grass", top + cap(crest, (0, 0, 5.4)))
    m.add("Beach", "sand", cyl(2.5, -6.5, -0.6, 2.6, 0.75, 10, 2.0))
    for x, y, h in ((-1.2, 0.8, 4.0), (1.4, -0.6, 3.2)):
        m.add("Pine", "pine", cat(cyl(x, y, 5.0 + h * 0.3, 1.1, h * 0.5, 8, 0.4), cyl(x, y, 5.0 + h * 0.65, 0.8, h * 0.5, 8, 0.0)))
        m.add("PineTrunk", "bark", cyl(x, y, 4.8, 0.14, h * 0.35 + 0.3, 6))
    return m


def harbor_house():
    m = Model()
    W, D, H = 6.0, 8.0, 9.0
    m.add("Walls", "brick", box(0, 0, 0, W, D, H, top=False))
    m.add("Gables", "brick", transform(gable_ends(0, 0, H, D, W, 3.6), rot_z=90))
    m.add("Roof", "slate", transform(gable(0, 0, H, D, W, 3.6, 0.3), rot_z=90))
    wins = []
    for z in (3.6, 6.4):
        for x in (-1.7, 1.7):
            wins += box(x, D / 2 + 0.01, z, 1.0, 0.02, 1.6, top=False) + box(x, -D / 2 - 0.01, z, 1.0, 0.02, 1.6, top=False)
        for y in (-2.4, 0.0, 2.4):
            wins += box(W / 2 + 0.01, y, z, 0.02, 1.0, 1.6, top=False) + box(-W / 2 - 0.01, y, z, 0.02, 1.0, 1.6, top=False)
    wins += box(0, D / 2 + 0.01, 9.5, 0.9, 0.02, 1.2, top=False)
    m.add("Windows", "window", wins)
    m.add("Doors", "door", cat(box(0, D / 2 + 0.02, 0, 2.2, 0.02, 2.8, top=False),
                               box(0, D / 2 + 0.02, 6.2, 1.1, 0.02, 1.9, top=False)))
    m.add("Trim", "plaster", cat(box(0, 0, 2.95, W + 0.1, D + 0.1, 0.2, top=False),
                                 box(0, 0, 0, W + 0.14, D + 0.14, 0.5, top=False)), (0.95, 0.92, 0.86))
    m.add("Hoist", "wood", cat(box(0, D / 2 + 0.7, 11.2, 0.25, 1.6, 0.25), box(0, D / 2 + 1.35, 10.2, 0.06, 0.06, 1.0)))
    m.add("Sign", "plank_blue", box(0, D / 2 + 0.05, 3.1, 3.0, 0.05, 0.5, top=False))
    return m


def clock_crown():
    m = Model()
    m.add("Shaft", "stone", box(0, 0, 0, 4.4, 4.4, 15.0))
    m.add("Quoins", "plaster", cat(*[box(x * 2.1, y * 2.1, 0, 0.36, 0.36, 15.2) for x in (-1, 1) for y in (-1, 1)]),
          (0.96, 0.94, 0.88))
    m.add("Door", "door", box(0, 2.21, 0, 1.4, 0.02, 2.8, top=False))
    m.add("Windows", "window", cat(*[box(0, 2.21, z, 0.7, 0.02, 1.4, top=False) for z in (5.0, 9.5)],
                                   *[box(0, -2.21, z, 0.7, 0.02, 1.4, top=False) for z in (5.0, 9.5)],
                                   *[box(2.21, 0, z, 0.02, 0.7, 1.4, top=False) for z in (5.0, 9.5)],
                                   *[box(-2.21, 0, z, 0.02, 0.7, 1.4, top=False) for z in (5.0, 9.5)]))
    m.add("ClockStage", "plaster", box(0, 0, 15.0, 4.8, 4.8, 3.6), (0.95, 0.9, 0.8))
    m.add("Faces", "clock", cat(box(0, 2.42, 15.3, 3.0, 0.04, 3.0, top=False), box(0, -2.42, 15.3, 3.0, 0.04, 3.0, top=False),
                                box(2.42, 0, 15.3, 0.04, 3.0, 3.0, top=False), box(-2.42, 0, 15.3, 0.04, 3.0, 3.0, top=False)))
    m.add("Cornice", "stone", cat(box(0, 0, 18.6, 5.2, 5.2, 0.35), box(0, 0, 14.8, 4.9, 4.9, 0.25)))
    # The crown: an arcaded drum, eight pinnacles, a dome and its spike.
    m.add("Drum", "arch", cyl(0, 0, 18.95, 1.9, 2.4, 8, caps=False, wrap=8))
    m.add("DrumRing", "stone", cat(cyl(0, 0, 21.35, 2.15, 0.3, 16), cyl(0, 0, 18.95, 2.0, 0.2, 16)))
    pins = []
    for k in range(8):
        a = k * math.pi / 4 + math.pi / 8
        x, y = math.cos(a) * 2.35, math.sin(a) * 2.35
        pins += cyl(x, y, 18.95, 0.2, 2.1, 6, 0.16) + cyl(x, y, 21.05, 0.18, 1.0, 6, 0.0)
    m.add("Pinnacles", "stone", pins)
    dome = []
    steps = 6
    for k in range(steps):
        a0, a1 = math.pi / 2 * k / steps, math.pi / 2 * (k + 1) / steps
        dome += cyl(0, 0, 21.65 + 2.2 * math.sin(a0), 1.9 * math.cos(a0), 2.2 * (math.sin(a1) - math.sin(a0)), 16,
                    max(1.9 * math.cos(a1), 0.0), caps=False)
    m.add("Dome", "copper", dome)
    m.add("Spike", "gold", cat(cyl(0, 0, 23.8, 0.2, 0.5, 8, 0.12), cyl(0, 0, 24.3, 0.12, 1.6, 6, 0.0),
                               cyl(0, 0, 24.5, 0.25, 0.25, 8, 0.0)))
    return m


def beacon():
    """The relay mast, drawn 2.85 times its size."""
    m = Model()
    m.add("Foot", "iron", box(0, 0, 0, 0.4, 0.4, 0.08))
    m.add("Mast", "iron", cat(box(0, 0, 0.08, 0.16, 0.16, 0.72), box(0, 0, 0.5, 0.22, 0.22, 0.04)), (0.7, 0.76, 0.86))
    m.add("Head", "glow", cat(box(0, 0, 0.78, 0.3, 0.3, 0.2), box(0, 0, 0.98, 0.12, 0.12, 0.05)), (0.2, 0.9, 1.0))
    return m


def crate():
    """A breakable crate, its foot at z 0 (drawn 2.1 times its radius)."""
    m = Model()
    m.add("Crate", "wood", box(0, 0, 0, 0.5, 0.5, 0.5, bottom=True), (0.95, 0.8, 0.62))
    m.add("Battens", "plank_red", cat(*[box(0, 0, z, 0.52, 0.52, 0.05, top=False) for z in (0.03, 0.42)]),
          (0.62, 0.5, 0.42))
    return m


def can():
    """A spray can (drawn 2.3 times its radius)."""
    m = Model()
    m.add("Can", "stripes", cyl(0, 0, 0, 0.1, 0.4, 12), (0.95, 0.5, 0.5))
    m.add("Cap", "plaster", cat(cyl(0, 0, 0.4, 0.07, 0.06, 10), cyl(0, 0, 0.46, 0.03, 0.03, 6)))
    return m


MODELS = {
    "prop_beacon.gltf": beacon,
    "prop_crate.gltf": crate,
    "prop_can.gltf": can,
    "prop_lamp.gltf": lamp,
    "prop_stall.gltf": stall,
    "prop_palm.gltf": palm,
    "prop_boat.gltf": boat,
    "prop_fountain.gltf": fountain,
    "prop_belltower.gltf": belltower,
    "bldg_villa_red.gltf": lambda: villa((0.86, 0.46, 0.38), "hip", "shutter"),
    "bldg_villa_blue.gltf": lambda: villa((0.5, 0.64, 0.84), "gable", "stripes"),
    "bldg_lighthouse.gltf": lighthouse,
    "prop_island_cliff.gltf": island,
    "bldg_harbor_house.gltf": harbor_house,
    "bldg_clock_crown.gltf": clock_crown,
}


def main():
    models = os.path.join(GAME, "Models")
    os.makedirs(models, exist_ok=True)
    with open(os.path.join(models, ATLAS), "wb") as f:
        f.write(atlas())
    for name, build in MODELS.items():
        with open(os.path.join(models, name), "w") as f:
            json.dump(build().doc(), f, separators=(",", ":"))
            f.write("\n")


if __name__ == "__main__":
    main()

"""Shapes and pictures of the Ossel island, for make_ossel_assets.py: the standing bone (a shaft
with knobbed ends), its broken shard, a faceted stone, the island with its cliffs, the hand and
forearm, and their generated textures. numpy only; every random draw is seeded.

Meshes are built in glTF axes (+y up). A Mesh keeps per-vertex positions, uvs and up to two bone
weights; smooth meshes get their normals from the faces around each position, faceted ones one
normal per face.
"""
import math
import struct
import zlib

import numpy as np


# ---------------------------------------------------------------------------------------------
# Pictures

def encode_png(pixels):
    """PNG bytes of an H x W x 3 (RGB) or H x W x 4 (RGBA) array; every row uses the Paeth filter."""
    a = np.clip(np.asarray(pixels, dtype=np.float64) + 0.5, 0, 255).astype(np.int16)
    h, w, channels = a.shape
    left = np.zeros_like(a)
    left[:, 1:] = a[:, :-1]
    up = np.zeros_like(a)
    up[1:] = a[:-1]
    ul = np.zeros_like(a)
    ul[1:, 1:] = a[:-1, :-1]
    p = left + up - ul
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - ul)
    pred = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, ul))
    rows = ((a - pred) & 255).astype(np.uint8).reshape(h, w * channels)
    raw = np.concatenate([np.full((h, 1), 4, np.uint8), rows], axis=1).tobytes()

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6 if channels == 4 else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def noise(h, w, cells_y, cells_x, seed):
    """Tileable value noise in [0, 1]: a wrapped lattice smoothly interpolated."""
    rng = np.random.default_rng(seed)
    lattice = rng.random((cells_y, cells_x))
    fy = np.arange(h) * cells_y / h
    fx = np.arange(w) * cells_x / w
    iy, ix = fy.astype(int), fx.astype(int)
    ty, tx = fy - iy, fx - ix
    ty, tx = ty * ty * (3 - 2 * ty), tx * tx * (3 - 2 * tx)
    y0, y1 = iy % cells_y, (iy + 1) % cells_y
    x0, x1 = ix % cells_x, (ix + 1) % cells_x
    top = lattice[y0][:, x0] * (1 - tx) + lattice[y0][:, x1] * tx
    bottom = lattice[y1][:, x0] * (1 - tx) + lattice[y1][:, x1] * tx
    return top * (1 - ty[:, None]) + bottom * ty[:, None]


def fbm(h, w, cells_y, cells_x, octaves, seed, gain=0.5):
    total, amp, norm = np.zeros((h, w)), 1.0, 0.0
    for o in range(octaves):
        total += amp * noise(h, w, cells_y << o, cells_x << o, seed + 17 * o)
        norm += amp
        amp *= gain
    return total / norm


def cells(h, w, count, seed):
    """Tileable Worley cells: distance to the nearest and second nearest seed point (in pixels)
    and the index of the nearest."""
    rng = np.random.default_rng(seed)
    pts = rng.random((count, 2)) * (h, w)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    d1 = np.full((h, w), 1e9)
    d2 = np.full((h, w), 1e9)
    owner = np.zeros((h, w), int)
    for i, (py, px) in enumerate(pts):
        dy = np.abs(yy - py)
        dx = np.abs(xx - px)
        d = np.hypot(np.minimum(dy, h - dy), np.minimum(dx, w - dx))
        nearer = d < d1
        d2 = np.where(nearer, d1, np.minimum(d2, d))
        owner = np.where(nearer, i, owner)
        d1 = np.where(nearer, d, d1)
    return d1, d2, owner


def colour(*rgb):
    return np.array(rgb, dtype=np.float64)


def blend(a, b, t):
    t = np.asarray(t)[..., None]
    return a * (1 - t) + b * t


def bone_texture(size=256, seed=11):
    """Weathered ivory: long fibres down the shaft, pits, a few hairline cracks, soil at the foot.
    u runs around the bone, v along it (v = 0 the foot)."""
    h = w = size
    fibre = fbm(h, w, 4, 48, 3, seed)          # few cells down, many across: streaks along the bone
    mottle = fbm(h, w, 6, 6, 4, seed + 5)
    pits = fbm(h, w, 40, 40, 2, seed + 9)
    c = blend(colour(222, 210, 182), colour(244, 236, 214), mottle)
    c *= (0.9 + 0.16 * fibre)[..., None]
    c = blend(c, colour(150, 128, 96), np.clip((pits - 0.72) * 5, 0, 1) * 0.7)
    d1, d2, _ = cells(h, w, 22, seed + 3)
    crack = np.clip(1 - (d2 - d1) / 1.6, 0, 1) * (fbm(h, w, 5, 5, 2, seed + 7) > 0.62)
    c = blend(c, colour(120, 100, 78), crack * 0.75)
    v = 1 - (np.arange(h) + 0.5) / h            # image rows top first: row 0 is v = 1
    soil = np.clip((0.16 - v) / 0.16, 0, 1) ** 1.5
    c = blend(c, colour(118, 98, 72), soil[:, None] * (0.55 + 0.45 * mottle))
    top = np.clip((v - 0.9) / 0.1, 0, 1)
    c = blend(c, colour(206, 188, 150), top[:, None] * 0.5)
    return c


def shard_texture(size=128, seed=21):
    """The broken bone's pieces: ivory outside, the porous marrow on the broken face (v above 0.6)."""
    c = bone_texture(size, seed)
    h = w = size
    v = 1 - (np.arange(h) + 0.5) / h
    sponge = fbm(h, w, 24, 24, 2, seed + 1)
    marrow = blend(colour(196, 150, 112), colour(236, 214, 176), sponge)
    return blend(c, marrow, np.clip((v - 0.6) * 12, 0, 1)[:, None] * np.ones((1, w)))


def stone_texture(size=256, seed=31):
    """Weathered grey-brown stone: grain, dark speckles, pale and ochre lichen, a few veins."""
    h = w = size
    grain = fbm(h, w, 8, 8, 5, seed)
    fine = noise(h, w, 128, 128, seed + 1)
    c = blend(colour(96, 92, 90), colour(150, 140, 126), grain)
    c *= (0.88 + 0.2 * fine)[..., None]
    lichen = fbm(h, w, 6, 6, 4, seed + 2)
    c = blend(c, colour(176, 160, 104), np.clip((lichen - 0.62) * 6, 0, 1) * 0.8)
    pale = fbm(h, w, 10, 10, 3, seed + 3)
    c = blend(c, colour(190, 186, 170), np.clip((pale - 0.7) * 7, 0, 1) * 0.6)
    speck = noise(h, w, 96, 96, seed + 4)
    c = blend(c, colour(50, 46, 46), np.clip((speck - 0.8) * 8, 0, 1) * 0.7)
    d1, d2, _ = cells(h, w, 9, seed + 5)
    vein = np.clip(1 - (d2 - d1) / 2.2, 0, 1)
    return blend(c, colour(62, 56, 54), vein * 0.55)


def ground_texture(size=512, seed=41):
    """The island's top, tiling: flat stones bedded in sand, pebbles and dry tufts between them."""
    h = w = size
    d1, d2, owner = cells(h, w, 34, seed)
    edge = d2 - d1
    rng = np.random.default_rng(seed + 1)
    tone = rng.random(34)[owner]
    paved = rng.random(34)[owner] < 0.62
    grain = fbm(h, w, 16, 16, 4, seed + 2)
    fine = noise(h, w, 256, 256, seed + 3)
    sand = blend(colour(172, 152, 118), colour(204, 184, 146), grain) * (0.9 + 0.18 * fine)[..., None]
    slab = blend(colour(128, 124, 116), colour(168, 158, 140), tone) * (0.86 + 0.22 * grain)[..., None]
    slab *= (0.93 + 0.12 * noise(h, w, 64, 64, seed + 4))[..., None]
    gap = np.clip((edge - 3.0) / 4.0, 0, 1)              # a stone's worn rim fades into the sand
    inside = paved & (edge > 3.0)
    c = np.where(inside[..., None], blend(sand, slab, gap), sand)
    rim = paved & (edge > 3.0) & (edge < 5.0)
    c = np.where(rim[..., None], c * 0.82, c)
    pebble = noise(h, w, 90, 90, seed + 5)
    c = blend(c, colour(112, 104, 96), np.clip((pebble - 0.78) * 9, 0, 1) * (~inside) * 0.8)
    tuft = fbm(h, w, 12, 12, 3, seed + 6) * noise(h, w, 160, 160, seed + 7)
    c = blend(c, colour(128, 126, 76), np.clip((tuft - 0.52) * 8, 0, 1) * (~inside) * 0.75)
    return c


def sky_and_sea(width=256, height=1024):
    """The "sea" page: the upper half the sky by elevation (the horizon shader reads
    v = 0.5 + 0.49 sqrt(h)), the lower half the water. Smooth in every row, no noise: the shader
    dithers the result."""
    v = 1 - (np.arange(height) + 0.5) / height
    out = np.zeros((height, width, 3))
    sky = v >= 0.5
    e = np.clip((v - 0.5) / 0.49, 0, 1) ** 2                 # elevation 0..1 (sin of the angle)
    stops = [(0.0, (246, 178, 128)), (0.05, (226, 146, 124)), (0.14, (176, 112, 128)),
             (0.3, (104, 86, 132)), (0.55, (56, 60, 116)), (1.0, (30, 38, 84))]
    row = np.zeros((height, 3))
    for i in range(len(stops) - 1):
        (a, ca), (b, cb) = stops[i], stops[i + 1]
        t = np.clip((e - a) / (b - a), 0, 1)
        t = t * t * (3 - 2 * t)
        inside = (e >= a) & (e <= b)
        row[inside] = (colour(*ca) * (1 - t[:, None]) + colour(*cb) * t[:, None])[inside]
    out[sky] = row[sky][:, None, :]
    depth = np.clip((0.5 - v) / 0.49, 0, 1) ** 2              # depression below the horizon
    u = (np.arange(width) + 0.5) / width
    swell = np.sin(u[None, :] * 2 * math.pi * 6 + depth[:, None] * 260) * 0.5 + 0.5
    near = blend(colour(34, 52, 76), colour(20, 30, 52), np.clip(depth, 0, 1)[:, None] * np.ones((1, width)))
    glint = blend(colour(150, 110, 112), colour(60, 70, 92), np.clip(depth * 14, 0, 1)[:, None] * np.ones((1, width)))
    water = blend(glint, near, np.clip(depth * 4, 0, 1)[:, None] * np.ones((1, width)))
    water *= (0.94 + 0.08 * swell * (1 - np.clip(depth * 3, 0, 1))[:, None])[..., None]
    out[~sky] = water[~sky]
    return out


def hand_texture(size=256, seed=61):
    """The figure's pale glazed clay: mottled, a shade warmer toward the elbow, creases at the
    knuckles and nails on the finger tips. Bands of v: forearm 0..0.4, palm 0.4..0.6, the
    fingers' first segments 0.6..0.8, their tips 0.8..1; u around each part, u = 0.25 faces the
    viewer (the back of the hand)."""
    h = w = size
    v = 1 - (np.arange(h) + 0.5) / h
    u = (np.arange(w) + 0.5) / w
    vv = v[:, None] * np.ones((1, w))
    uu = np.ones((h, 1)) * u[None, :]
    mottle = fbm(h, w, 8, 8, 4, seed)
    c = blend(colour(226, 200, 176), colour(244, 224, 204), mottle)
    c = blend(c, colour(212, 172, 150), np.clip((0.4 - vv) / 0.4, 0, 1) * 0.45)
    facing = np.clip(1 - np.abs(uu - 0.25) / 0.25, 0, 1)
    for band in (0.6, 0.8):                           # a soft crease over each knuckle
        c = blend(c, colour(196, 156, 138), np.exp(-((vv - band - 0.035) / 0.014) ** 2) * facing * 0.3)
    tip = (vv > 0.8)
    nail = tip & (np.abs(uu - 0.25) < 0.075) & (vv > 0.86) & (vv < 0.97)
    c = np.where(nail[..., None], blend(c, colour(250, 236, 226), 0.7), c)
    nail_rim = tip & (np.abs(np.abs(uu - 0.25) - 0.075) < 0.01) & (vv > 0.86) & (vv < 0.97)
    c = np.where(nail_rim[..., None], c * 0.82, c)
    return c


# ---------------------------------------------------------------------------------------------
# Meshes

class Mesh:
    def __init__(self):
        self.pos, self.uv, self.joints, self.weights, self.idx = [], [], [], [], []
        self.flat = False

    def vertex(self, p, uv, bones=(0, 0), weights=(1.0, 0.0)):
        self.pos.append(tuple(float(c) for c in p))
        self.uv.append((float(uv[0]), float(uv[1])))
        self.joints.append((bones[0], bones[1], 0, 0))
        self.weights.append((float(weights[0]), float(weights[1]), 0.0, 0.0))
        return len(self.pos) - 1

    def triangle(self, a, b, c):
        self.idx += [a, b, c]

    def grid(self, points, uvs, bones=None, wrap=True):
        """A quad strip surface over rows x columns of points (each row a loop when wrap); the
        seam column is repeated so the uvs can run to 1. Rows go up the surface, columns around
        it counter-clockwise seen from the row's end, so faces point outward."""
        rows, cols = len(points), len(points[0])
        base = len(self.pos)
        span = cols + 1 if wrap else cols
        for r in range(rows):
            for k in range(span):
                kk = k % cols
                b = bones[r][kk] if bones else ((0, 0), (1.0, 0.0))
                self.vertex(points[r][kk], uvs[r][k] if k < len(uvs[r]) else uvs[r][kk], *b)
        for r in range(rows - 1):
            for k in range(span - 1):
                a = base + r * span + k
                self.idx += [a, a + 1, a + span + 1, a, a + span + 1, a + span]

    def normals(self):
        pos = np.array(self.pos)
        idx = np.array(self.idx).reshape(-1, 3)
        face = np.cross(pos[idx[:, 1]] - pos[idx[:, 0]], pos[idx[:, 2]] - pos[idx[:, 0]])
        if self.flat:
            n = np.zeros_like(pos)
            for k in range(3):
                n[idx[:, k]] = face
        else:
            # Positions shared by several vertices (uv seams, caps) share one normal.
            keys = {}
            group = np.array([keys.setdefault(tuple(np.round(p, 5)), len(keys)) for p in pos])
            acc = np.zeros((len(keys), 3))
            for k in range(3):
                np.add.at(acc, group[idx[:, k]], face)
            n = acc[group]
        length = np.linalg.norm(n, axis=1, keepdims=True)
        return n / np.maximum(length, 1e-12)

    def faceted(self):
        """The same surface with every triangle's own corners (for one normal per face)."""
        m = Mesh()
        m.flat = True
        for t in range(0, len(self.idx), 3):
            corners = self.idx[t:t + 3]
            ids = [m.vertex(self.pos[i], self.uv[i]) for i in corners]
            m.idx += ids
        return m

    def triangles(self):
        return len(self.idx) // 3

    def orient(self, first_triangle, outward):
        """Turns every triangle from first_triangle on so that its normal points along
        outward(centroid)."""
        pos = np.array(self.pos)
        for t in range(first_triangle, self.triangles()):
            a, b, c = self.idx[3 * t:3 * t + 3]
            n = np.cross(pos[b] - pos[a], pos[c] - pos[a])
            if np.dot(n, outward((pos[a] + pos[b] + pos[c]) / 3)) < 0:
                self.idx[3 * t + 1], self.idx[3 * t + 2] = c, b


def away_from_line(points):
    """outward() for a tube about a polyline: from the nearest point of the line."""
    pts = [np.array(p, float) for p in points]

    def outward(q):
        best, far = None, 1e9
        for p0, p1 in zip(pts, pts[1:]):
            d = p1 - p0
            t = min(1.0, max(0.0, float(np.dot(q - p0, d) / max(np.dot(d, d), 1e-12))))
            near = p0 + d * t
            dist = float(np.linalg.norm(q - near))
            if dist < far:
                best, far = q - near, dist
        return best
    return outward


def lathe(mesh, rings, segments, radius, height, u_scale=1.0, v_range=(0.0, 1.0), centre=None, caps=True):
    """A closed surface of revolution about +y: radius(t, a) and height(t, a) give each ring point
    (t from 0 at the foot to 1 at the top, a the angle); centre(t) an optional (x, z) offset."""
    pts, uvs = [], []
    for r in range(rings + 1):
        t = r / rings
        row, urow = [], []
        cx, cz = centre(t) if centre else (0.0, 0.0)
        for k in range(segments + 1):
            a = 2 * math.pi * k / segments
            rad = radius(t, a)
            row.append((cx + rad * math.cos(a), height(t, a), cz - rad * math.sin(a)))
            urow.append((u_scale * k / segments, v_range[0] + (v_range[1] - v_range[0]) * t))
        pts.append(row[:-1])
        uvs.append(urow)
    first = len(mesh.pos)
    mesh.grid(pts, uvs)
    if caps:
        span = segments + 1
        for end, r in ((0, 0), (1, rings)):
            t = r / rings
            cx, cz = centre(t) if centre else (0.0, 0.0)
            ys = [p[1] for p in pts[r]]
            tip = mesh.vertex((cx, sum(ys) / len(ys), cz), (0.5 * u_scale, v_range[end]))
            for k in range(segments):
                a = first + r * span + k
                mesh.triangle(tip, a, a + 1)
    axis = []
    for r in range(rings + 1):
        cx, cz = centre(r / rings) if centre else (0.0, 0.0)
        axis.append((cx, sum(p[1] for p in pts[r]) / len(pts[r]), cz))
    mesh.orient(0, away_from_line(axis))
    return mesh


def smoothstep(a, b, x):
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def standing_bone(height=2.3, knob=0.35, seed=5):
    """A long bone standing on its foot: a slightly bent shaft that swells into two knobbed ends,
    the foot's knobs across x and the head's across z (so both ends reach the same width)."""
    rng = np.random.default_rng(seed)
    wob = rng.uniform(-1, 1, (6, 3))

    def end_weight(t):
        return max(smoothstep(0.24, 0.0, t), smoothstep(0.76, 1.0, t))

    def radius(t, a):
        phase = 0.0 if t < 0.5 else math.pi / 2
        e = end_weight(t)
        shaft = 0.13 + 0.012 * math.sin(t * math.pi * 3 + wob[0, 0])
        lobes = abs(math.cos(a - phase)) ** 0.8
        r = shaft * (1 - e) + e * knob * (0.55 + 0.45 * lobes)
        for i in range(3):                                  # a few broad bumps keep it organic
            r *= 1 + 0.025 * math.sin(a * (i + 2) + wob[i + 1, 0] * 3 + t * wob[i + 1, 1] * 5)
        # Round the two ends over: the last 6 % of the length closes the surface.
        s = min(t, 1 - t)
        cap = math.sqrt(max(0.0, 1 - ((0.06 - s) / 0.06) ** 2)) if s < 0.06 else 1.0
        return r * max(cap, 0.0)

    def y(t, a):
        # A notch between the two knobs of each end; the end's own pole stays put.
        phase = 0.0 if t < 0.5 else math.pi / 2
        s = min(t, 1 - t)
        groove = (1 - abs(math.cos(a - phase))) * 0.07 * (math.sin(math.pi * s / 0.06) if s < 0.06 else 0.0)
        return t * height + (groove if t < 0.5 else -groove)

    def centre(t):
        return 0.035 * math.sin(math.pi * t), 0.015 * math.sin(2 * math.pi * t)

    m = Mesh()
    return lathe(m, 56, 28, radius, y, centre=centre)


def broken_shard(seed=8):
    """A stub of broken shaft: a short tube whose top is a jagged break (the broken face uses the
    texture's marrow band)."""
    rng = np.random.default_rng(seed)
    segments = 14
    jag = rng.uniform(0.55, 1.0, segments)

    def top(a):
        k = a / (2 * math.pi) * segments
        i = int(k) % segments
        f = k - int(k)
        return jag[i] * (1 - f) + jag[(i + 1) % segments] * f

    m = Mesh()
    pts, uvs = [], []
    for r in range(7):
        t = r / 6
        row, urow = [], []
        for k in range(segments + 1):
            a = 2 * math.pi * k / segments
            rad = (0.3 + 0.06 * (1 - t)) * (1 + 0.06 * math.sin(a * 3 + seed))
            row.append((rad * math.cos(a), t * top(a), -rad * math.sin(a)))
            urow.append((k / segments, 0.55 * t))
        pts.append(row[:-1])
        uvs.append(urow)
    # The break: rings closing inward, dipping to a hollow at the middle.
    for r, (inner, drop) in enumerate(((0.7, 0.08), (0.35, 0.2))):
        row, urow = [], []
        for k in range(segments + 1):
            a = 2 * math.pi * k / segments
            rad = 0.3 * inner
            row.append((rad * math.cos(a), top(a) - drop, -rad * math.sin(a)))
            urow.append((k / segments, 0.7 + 0.12 * r))
        pts.append(row[:-1])
        uvs.append(urow)
    first = len(m.pos)
    m.grid(pts, uvs)
    span = segments + 1
    rows = len(pts)
    hollow = m.vertex((0, 0.3, 0), (0.5, 0.98))
    foot = m.vertex((0, 0, 0), (0.5, 0.0))
    sides = 6 * 2 * segments                      # the six bands of the tube's wall
    m.orient(0, lambda q: np.array([q[0], 0.0, q[2]]))
    m.orient(sides, lambda q: np.array([0.0, 1.0, 0.0]))
    for k in range(segments):
        a = first + (rows - 1) * span + k
        m.triangle(hollow, a, a + 1)
    m.orient(sides, lambda q: np.array([0.0, 1.0, 0.0]))
    below = m.triangles()
    for k in range(segments):
        m.triangle(foot, first + k, first + k + 1)
    m.orient(below, lambda q: np.array([0.0, -1.0, 0.0]))
    return m


def faceted_stone(seed=9, subdivisions=2):
    """An irregular stone: an icosphere pushed about by low noise, squashed, its foot cut flat,
    then faceted (one normal per face). uvs are a box projection of each face."""
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [np.array(v, float) / np.linalg.norm(v) for v in verts]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(subdivisions):
        cache, new = {}, []

        def mid(i, j):
            key = (min(i, j), max(i, j))
            if key not in cache:
                p = verts[i] + verts[j]
                verts.append(p / np.linalg.norm(p))
                cache[key] = len(verts) - 1
            return cache[key]
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            new += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = new
    rng = np.random.default_rng(seed)
    bumps = rng.normal(size=(8, 3))
    phases = rng.uniform(0, 2 * math.pi, 8)
    pts = []
    for v in verts:
        r = 1.0
        for k in range(8):
            r += 0.07 * math.sin(2.2 * float(np.dot(bumps[k], v)) + phases[k]) / (1 + 0.3 * k)
        r *= 1 + rng.uniform(-0.05, 0.05)                  # chipped facets
        p = v * r * np.array([1.0, 0.72, 0.86])
        p[1] = max(p[1], -0.42)                             # the foot sits flat on the ground
        pts.append(p)
    m = Mesh()
    m.flat = True
    for a, b, c in faces:
        pa, pb, pc = pts[a], pts[b], pts[c]
        n = np.cross(pb - pa, pc - pa)
        axis = int(np.argmax(np.abs(n)))
        keep = [i for i in range(3) if i != axis]
        ids = [m.vertex(p, (p[keep[0]] * 0.9 + 0.5, p[keep[1]] * 0.9 + 0.5)) for p in (pa, pb, pc)]
        m.idx += ids
    m.orient(0, lambda q: q - np.array([0.0, -0.1, 0.0]))
    return m


def island(radius=15.0, depth=1.2, seed=12):
    """The island: a flat top with a ragged shore (never nearer the middle than 13.6 m) and rocky
    cliffs that step out and down to the water. The top tiles its ground texture every 6 m; the
    cliffs stretch it along the shore into strata."""
    rng = np.random.default_rng(seed)
    segments = 96
    harm = [(k, rng.uniform(0, 2 * math.pi), 0.55 / k ** 0.7) for k in range(2, 9)]

    def shore(a):
        return radius - 0.7 + sum(amp * math.sin(k * a + ph) for k, ph, amp in harm) * 0.6

    angles = [2 * math.pi * k / segments for k in range(segments)]
    edge = [shore(a) for a in angles]
    tile = 6.0
    m = Mesh()
    # Top: rings from the middle out to the shore, all at y = 0.
    fractions = [0.0, 0.18, 0.36, 0.54, 0.72, 0.86, 0.95, 1.0]
    pts, uvs = [], []
    for f in fractions[1:]:
        row = [(edge[k] * f * math.cos(a), 0.0, -edge[k] * f * math.sin(a)) for k, a in enumerate(angles)]
        pts.append(row)
        uvs.append([(p[0] / tile, -p[2] / tile) for p in row] + [(row[0][0] / tile, -row[0][2] / tile)])
    # Outward normals need rows ordered from the rim inward for an up-facing top.
    base = len(m.pos)
    pts_rev, uvs_rev = pts[::-1], uvs[::-1]
    m.grid(pts_rev, uvs_rev)
    centre = m.vertex((0, 0, 0), (0, 0))
    span = segments + 1
    inner = base + (len(pts_rev) - 1) * span
    for k in range(segments):
        m.triangle(centre, inner + k + 1, inner + k)
    # Cliffs: from the shore down and out, ragged in and out per step.
    steps = [(0.0, 0.0), (0.12, 0.18), (0.35, 0.25), (0.55, 0.6), (0.8, 0.7), (1.0, 1.25)]
    cpts, cuvs = [], []
    circumference = 0.0
    arc = [0.0]
    for k in range(segments):
        a0, a1 = angles[k], angles[(k + 1) % segments]
        p0 = np.array([edge[k] * math.cos(a0), edge[k] * math.sin(a0)])
        p1 = np.array([edge[(k + 1) % segments] * math.cos(a1), edge[(k + 1) % segments] * math.sin(a1)])
        circumference += float(np.linalg.norm(p1 - p0))
        arc.append(circumference)
    jitter = rng.uniform(-0.18, 0.18, (len(steps), segments))
    for s, (down, out) in enumerate(steps[::-1]):
        row = []
        si = len(steps) - 1 - s
        for k, a in enumerate(angles):
            r = edge[k] + out + (jitter[si, k] if 0 < si < len(steps) - 1 else 0.0)
            row.append((r * math.cos(a), -down * depth, -r * math.sin(a)))
        cpts.append(row)
        cuvs.append([(arc[k] / 9.0, 0.37 + down * depth / 2.2) for k in range(segments + 1)])
    top_triangles = m.triangles()
    m.orient(0, lambda q: np.array([0.0, 1.0, 0.0]))
    m.grid(cpts, cuvs)
    m.orient(top_triangles, lambda q: np.array([q[0], 0.0, q[2]]))
    return m


def tube(mesh, stations, segments, bone, v_range, exponent=2.0, cap_start=True, cap_end=True, weights=None):
    """A tube along a line of stations (centre, half-width along x, half-depth along z); its
    cross-sections are superellipses (exponent 2 an ellipse, higher a rounded box). Rounded
    caps close both ends. u = 0.25 faces +z."""
    centres = [np.array(s[0], float) for s in stations]
    rings = []
    for i, (c, rx, rz) in enumerate(stations):
        nxt = centres[min(i + 1, len(centres) - 1)]
        prv = centres[max(i - 1, 0)]
        d = nxt - prv
        d /= np.linalg.norm(d)
        side = np.cross(d, [0.0, 0.0, 1.0])
        side /= np.linalg.norm(side)
        front = np.cross(side, d)
        rings.append((centres[i], side, front, rx, rz, d))

    def section(ring, scale):
        c, side, front, rx, rz, _ = ring
        out = []
        for k in range(segments):
            a = 2 * math.pi * k / segments
            ca, sa = math.cos(a), math.sin(a)
            x = math.copysign(abs(ca) ** (2 / exponent), ca) * rx * scale
            z = math.copysign(abs(sa) ** (2 / exponent), sa) * rz * scale
            out.append(c + side * x + front * z)
        return out

    rows, vs = [], []
    n = len(rings)
    # Hemispherical caps: extra rings stepping in toward each end.
    cap = [(math.cos(q), math.sin(q)) for q in (1.2, 0.8, 0.4)]
    if cap_start:
        c, side, front, rx, rz, d = rings[0]
        for cs, sn in cap:
            rows.append(section((c - d * min(rx, rz) * cs, side, front, rx, rz, d), sn))
            vs.append(0.0)
    for i, ring in enumerate(rings):
        rows.append(section(ring, 1.0))
        vs.append(i / (n - 1))
    if cap_end:
        c, side, front, rx, rz, d = rings[-1]
        for cs, sn in cap[::-1]:
            rows.append(section((c + d * min(rx, rz) * cs, side, front, rx, rz, d), sn))
            vs.append(1.0)
    v0, v1 = v_range
    uvs = [[(k / segments, v0 + (v1 - v0) * v) for k in range(segments + 1)] for v in vs]
    bones = None
    if weights:
        bones = []
        for r, row in enumerate(rows):
            bones.append([weights(p) for p in row])
    else:
        bones = [[((bone, 0), (1.0, 0.0))] * segments for _ in rows]
    first = len(mesh.pos)
    first_triangle = mesh.triangles()
    mesh.grid(rows, uvs, bones)
    span = segments + 1
    for end, r in ((0, 0), (1, len(rows) - 1)):
        if (end == 0 and not cap_start) or (end == 1 and not cap_end):
            continue
        c, side, front, rx, rz, d = rings[0] if end == 0 else rings[-1]
        tip_p = c - d * min(rx, rz) if end == 0 else c + d * min(rx, rz)
        tip = mesh.vertex(tip_p, (0.25, v0 if end == 0 else v1), *bones[r][0])
        for k in range(segments):
            a = first + r * span + k
            mesh.triangle(tip, a, a + 1)
    ends = [centres[0] - rings[0][5] * 0.001] if cap_start else []
    ends += centres + ([centres[-1] + rings[-1][5] * 0.001] if cap_end else [])
    mesh.orient(first_triangle, away_from_line(ends))


# The hand's joints: name, parent, global position (+y up the arm, +z toward the viewer, the
# thumb on the -x side: a right hand seen from its back).
HAND_JOINTS = [
    ("Forearm", None, (0.0, -0.62, 0.0)),
    ("Hand", "Forearm", (0.0, 0.0, 0.0)),
    ("Thumb", "Hand", (-0.066, 0.04, -0.014)),
    ("Thumb2", "Thumb", (-0.096, 0.102, -0.008)),
    ("Index", "Hand", (-0.062, 0.19, 0.0)),
    ("Index2", "Index", (-0.064, 0.262, 0.0)),
    ("Middle", "Hand", (-0.021, 0.2, 0.0)),
    ("Middle2", "Middle", (-0.021, 0.283, 0.0)),
    ("Ring", "Hand", (0.021, 0.194, 0.0)),
    ("Ring2", "Ring", (0.022, 0.272, 0.0)),
    ("Little", "Hand", (0.06, 0.178, 0.0)),
    ("Little2", "Little", (0.063, 0.236, 0.0)),
]


def hand():
    """The hand and forearm on the twelve joints above; returns (mesh, joints) with joints as
    (name, parent index or -1, local translation)."""
    names = [j[0] for j in HAND_JOINTS]
    where = {j[0]: np.array(j[2]) for j in HAND_JOINTS}
    b = {n: i for i, n in enumerate(names)}
    m = Mesh()
    seg = 20

    # Forearm: thicker toward the elbow, flattening into the wrist; its top blends into the hand.
    def arm_weights(p):
        w = smoothstep(-0.07, 0.02, p[1]) * 0.6
        return ((b["Forearm"], b["Hand"]), (1 - w, w))
    stations = []
    for i in range(9):
        t = i / 8
        y = -0.64 + t * 0.66
        bulge = math.exp(-((t - 0.25) / 0.22) ** 2)
        wrist = smoothstep(0.7, 1.0, t)                 # flattens toward the palm's section
        stations.append(((0.0, y, -0.004), 0.05 + 0.022 * bulge + 0.006 * (1 - t) + 0.008 * wrist,
                         0.042 + 0.018 * bulge - 0.008 * wrist))
    tube(m, stations, seg, b["Forearm"], (0.0, 0.4), weights=arm_weights, cap_end=False)

    # Palm: a rounded slab, wider at the knuckles, thin at its edges.
    palm = []
    for i in range(7):
        t = i / 6
        y = -0.01 + t * 0.205
        half = 0.058 + 0.03 * smoothstep(0.0, 0.6, t)
        depth = 0.03 + 0.004 * math.sin(math.pi * t)
        palm.append(((0.002 * t, y, -0.004), half, depth))
    tube(m, palm, 24, b["Hand"], (0.4, 0.6), exponent=3.2)
    # The thumb's mound on the palm side.
    mound = [((-0.05, 0.015, -0.02), 0.022, 0.018), ((-0.066, 0.05, -0.022), 0.03, 0.022),
             ((-0.074, 0.08, -0.016), 0.02, 0.016)]
    tube(m, mound, 14, b["Hand"], (0.4, 0.6))

    def finger(base, mid, length_tip, radius, bone1, bone2):
        p0, p1 = where[base], where[mid]
        d = p1 - p0
        d /= np.linalg.norm(d)
        tip = p1 + d * length_tip
        knuckle = p0 - d * 0.012
        first = [(knuckle, radius * 1.12, radius * 1.04), ((p0 + p1) / 2, radius * 0.98, radius * 0.92),
                 (p1 + d * 0.004, radius * 0.98, radius * 0.9)]
        tube(m, first, 12, bone1, (0.6, 0.8))
        second = [(p1 - d * 0.006, radius * 0.97, radius * 0.9), ((p1 + tip) / 2, radius * 0.9, radius * 0.82),
                  (tip, radius * 0.82, radius * 0.74)]
        tube(m, second, 12, bone2, (0.8, 1.0))

    finger("Index", "Index2", 0.07, 0.0175, b["Index"], b["Index2"])
    finger("Middle", "Middle2", 0.075, 0.0182, b["Middle"], b["Middle2"])
    finger("Ring", "Ring2", 0.07, 0.0172, b["Ring"], b["Ring2"])
    finger("Little", "Little2", 0.055, 0.015, b["Little"], b["Little2"])
    finger("Thumb", "Thumb2", 0.055, 0.021, b["Thumb"], b["Thumb2"])

    joints = []
    for name, parent, p in HAND_JOINTS:
        parent_pos = where[parent] if parent else np.zeros(3)
        joints.append((name, b[parent] if parent else -1, tuple(float(c) for c in np.array(p) - parent_pos)))
    return m, joints

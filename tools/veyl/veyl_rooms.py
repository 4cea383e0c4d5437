"""Veyl's modelled maps and static props: rooms, streets and the things in them.

Maps keep their collision meshes (floor_, wall_, glass_solid_, layer2020_, voidsolid_) on the
boxes the game walks and aims against: a wall mesh may gain openings, reveals and recesses, but
its bounds (the collision box) stay put. Trims, frames, fixtures and facades are plain meshes
(no collision), one per material, so a map stays a couple of dozen draws.

Props keep their pivots and footprints (the collision box of a model prop is its scale, not its
mesh) and the mesh names the game looks for (tv_screen).

maps() and props() return {name: (gltf text, bin bytes)}; make_veyl_assets.py writes them.

Sections, in order: vector and box helpers; glTF writing (weld, meshes, materials); the room
kit (walls with openings, trims, frames, doors, windows, lamps); the apartment; the street
(lamps, awnings, the alley, fronts, the entrance); the minimart; the facade kit (storeys of
windows, cars, bags, bollards, shop bays); the edge, maintenance and tape 01 maps with the
street's far side and skyline; then the props.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, USHORT, Buffer  # noqa: E402

UINT = 5125


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) or 1.0
    return (v[0] / n, v[1] / n, v[2] / n)


def _r(v):
    return round(v, 5)


class Geo:
    """Triangles with normals and texture coordinates; world-scaled UVs unless given."""

    def __init__(self, uv_scale=0.5):
        self.pos, self.nor, self.uv, self.idx = [], [], [], []
        self.uv_scale = uv_scale
        self.xform = None  # a function of a point, for parts built in a frame of their own

    def _place(self, p):
        return self.xform(p) if self.xform else p

    def merge(self, other):
        base = len(self.pos)
        self.pos += other.pos
        self.nor += other.nor
        self.uv += other.uv
        self.idx += [i + base for i in other.idx]

    def quad(self, a, b, c, d, uvs=None, facing=None, away=None):
        """Four corners counter-clockwise seen from the front; facing (a direction) or away (a point
        behind the face) turns the winding so the normal points that way."""
        if away is not None:
            mid = [(a[i] + b[i] + c[i] + d[i]) / 4 for i in range(3)]
            facing = _sub(mid, away)
        if facing is not None:
            n0 = _cross(_sub(b, a), _sub(d, a))
            if sum(n0[i] * facing[i] for i in range(3)) < 0:
                a, b, c, d = b, a, d, c
                if uvs is not None:
                    uvs = [uvs[1], uvs[0], uvs[3], uvs[2]]
        pts = [self._place(p) for p in (a, b, c, d)]
        n = _norm(_cross(_sub(pts[1], pts[0]), _sub(pts[3], pts[0])))
        if uvs is None:
            ax = max(range(3), key=lambda i: abs(n[i]))
            u_axis, v_axis = {0: (2, 1), 1: (0, 2), 2: (0, 1)}[ax]
            s = self.uv_scale
            uvs = [(p[u_axis] * s, p[v_axis] * s) for p in pts]
        base = len(self.pos)
        for p, t in zip(pts, uvs):
            self.pos.append(tuple(_r(x) for x in p))
            self.nor.append(tuple(_r(x) for x in n))
            self.uv.append((_r(t[0]), _r(t[1])))
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]

    def tri(self, a, b, c, away=None):
        if away is not None:
            mid = [(a[i] + b[i] + c[i]) / 3 for i in range(3)]
            n0 = _cross(_sub(b, a), _sub(c, a))
            if sum(n0[i] * (mid[i] - away[i]) for i in range(3)) < 0:
                b, c = c, b
        pts = [self._place(p) for p in (a, b, c)]
        n = _norm(_cross(_sub(pts[1], pts[0]), _sub(pts[2], pts[0])))
        base = len(self.pos)
        for p in pts:
            self.pos.append(tuple(_r(x) for x in p))
            self.nor.append(tuple(_r(x) for x in n))
            self.uv.append((_r(p[0] * self.uv_scale), _r(p[2] * self.uv_scale)))
        self.idx += [base, base + 1, base + 2]

    def box(self, lo, hi, skip=""):
        """An axis-aligned box; skip names faces left out (x, X, y, Y, z, Z = -x, +x, ...)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        if "Z" not in skip:
            self.quad((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1))
        if "z" not in skip:
            self.quad((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0))
        if "x" not in skip:
            self.quad((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0))
        if "X" not in skip:
            self.quad((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1))
        if "Y" not in skip:
            self.quad((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0))
        if "y" not in skip:
            self.quad((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1))

    def cbox(self, c, size, skip=""):
        h = [s / 2 for s in size]
        self.box((c[0] - h[0], c[1] - h[1], c[2] - h[2]), (c[0] + h[0], c[1] + h[1], c[2] + h[2]), skip)

    def cylinder(self, c, r, h, seg=8, caps=True, axis="y", r_top=None):
        """Upright (or along x/z) tube from c; r_top tapers it."""
        rt = r if r_top is None else r_top

        def at(a, rad, t):
            u, v = math.cos(a) * rad, math.sin(a) * rad
            if axis == "y":
                return (c[0] + u, c[1] + t, c[2] + v)
            if axis == "x":
                return (c[0] + t, c[1] + u, c[2] + v)
            return (c[0] + u, c[1] + v, c[2] + t)

        # Smooth sides: one ring of shared vertices at each end.
        base = len(self.pos)
        for i in range(seg + 1):
            a = 2 * math.pi * i / seg
            for rad, t in ((r, 0), (rt, h)):
                p = self._place(at(a, rad, t))
                axis_p = self._place(at(0, 0, t))
                n = _norm(_sub(p, axis_p))
                self.pos.append(tuple(_r(x) for x in p))
                self.nor.append(tuple(_r(x) for x in n))
                self.uv.append((_r(i / seg), _r(t)))
        probe = _cross(_sub(self.pos[base + 2], self.pos[base]), _sub(self.pos[base + 1], self.pos[base]))
        outward = sum(probe[k] * self.nor[base][k] for k in range(3)) >= 0
        for i in range(seg):
            a, b, e, d = base + 2 * i, base + 2 * i + 2, base + 2 * i + 3, base + 2 * i + 1
            self.idx += [a, b, e, a, e, d] if outward else [a, e, b, a, d, e]
        if caps:
            for i in range(seg):
                a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
                top, bot = at(0, 0, h), at(0, 0, 0)
                self.tri(top, at(a1, rt, h), at(a0, rt, h), away=bot)
                self.tri(bot, at(a0, r, 0), at(a1, r, 0), away=top)

    def lump(self, c, rx, ry, rz, seg=7, rings=4, squash=0.0):
        """A rounded blob (a bush lump, a cushion); the bottom is cut flat by squash."""
        def p(i, j):
            th = math.pi * j / rings
            ph = 2 * math.pi * i / seg + j * 0.37
            y = math.cos(th)
            if y < -1 + squash:
                y = -1 + squash
            wob = 1.0 + 0.08 * math.sin(3 * ph + j)
            return (c[0] + rx * math.sin(th) * math.cos(ph) * wob, c[1] + ry * y, c[2] + rz * math.sin(th) * math.sin(ph) * wob)

        # Shared vertices with normals from the centre: a soft lump.
        grid = {}
        for j in range(rings + 1):
            for i in range(seg + 1):
                if (j == 0 or j == rings) and i > 0:
                    grid[(i, j)] = grid[(0, j)]
                    continue
                q = p(i % seg, j)
                grid[(i, j)] = len(self.pos)
                n = _norm(((q[0] - c[0]) / rx, (q[1] - c[1]) / ry, (q[2] - c[2]) / rz))
                w = self._place(q)
                self.pos.append(tuple(_r(x) for x in w))
                self.nor.append(tuple(_r(x) for x in n))
                self.uv.append((_r(i / seg * 2), _r(j / rings * 2)))
        for j in range(rings):
            for i in range(seg):
                a, b, cc, d = grid[(i, j)], grid[(i + 1, j)], grid[(i + 1, j + 1)], grid[(i, j + 1)]
                pa, pb, pd = self.pos[a], self.pos[b], self.pos[d]
                tri = [(a, d, cc), (a, cc, b)] if j > 0 else [(a, cc, d)]
                if j == rings - 1 and j > 0:
                    tri = [(a, d, b)]
                for t in tri:
                    x0, x1, x2 = (self.pos[k] for k in t)
                    nn = _cross(_sub(x1, x0), _sub(x2, x0))
                    out = _sub(x0, self._place(c))
                    if sum(nn[k] * out[k] for k in range(3)) < 0:
                        t = (t[0], t[2], t[1])
                    self.idx += list(t)

    def wall(self, lo, hi, normal_axis, holes=(), depth=None, back=None, with_rear=True):
        """A wall box whose front (the face toward +normal_axis side named by normal_axis, 'x', 'X',
        'z' or 'Z') has rectangular openings (u0, u1, y0, y1) along the wall. depth: the openings
        pass through the whole wall when None, else they are recesses that deep, closed by a back
        panel (added to back, a Geo, when given). The bounds stay those of the box."""
        along = 0 if normal_axis in "zZ" else 2
        thin = 2 - along
        sign = 1 if normal_axis in "XZ" else -1
        a0, a1 = lo[along], hi[along]
        y0, y1 = lo[1], hi[1]
        front = hi[thin] if sign > 0 else lo[thin]
        rear = lo[thin] if sign > 0 else hi[thin]
        us = sorted({a0, a1} | {h[0] for h in holes} | {h[1] for h in holes})
        vs = sorted({y0, y1} | {h[2] for h in holes} | {h[3] for h in holes})

        def pt(u, y, t):
            p = [0, y, 0]
            p[along], p[thin] = u, t
            return tuple(p)

        def face(u0, u1, v0, v1, t, facing):
            # facing +1: seen from +thin side
            n = [0, 0, 0]
            n[thin] = facing
            self.quad(pt(u0, v0, t), pt(u1, v0, t), pt(u1, v1, t), pt(u0, v1, t), facing=n)

        def in_hole(u, v):
            return any(h[0] <= u < h[1] and h[2] <= v < h[3] for h in holes)

        # Runs of whole cells along each band, so a wall is a few long quads round its openings.
        for j in range(len(vs) - 1):
            v = (vs[j] + vs[j + 1]) / 2
            runs = []
            for i in range(len(us) - 1):
                hole = in_hole((us[i] + us[i + 1]) / 2, v)
                if runs and runs[-1][2] == hole:
                    runs[-1][1] = us[i + 1]
                else:
                    runs.append([us[i], us[i + 1], hole])
            for u0, u1, hole in runs:
                if not hole:
                    face(u0, u1, vs[j], vs[j + 1], front, sign)
                if with_rear and not (hole and depth is None):
                    face(u0, u1, vs[j], vs[j + 1], rear, -sign)
        d_end = rear if depth is None else front - sign * depth
        for (u0, u1, v0, v1) in holes:
            # reveals: sides, head, sill
            lo_t, hi_t = min(front, d_end), max(front, d_end)
            ua, ub = [0, 0, 0], [0, 0, 0]
            ua[along], ub[along] = 1, -1
            self.quad(pt(u0, v0, lo_t), pt(u0, v0, hi_t), pt(u0, v1, hi_t), pt(u0, v1, lo_t), facing=ua)
            self.quad(pt(u1, v0, lo_t), pt(u1, v0, hi_t), pt(u1, v1, hi_t), pt(u1, v1, lo_t), facing=ub)
            self.quad(pt(u0, v1, lo_t), pt(u0, v1, hi_t), pt(u1, v1, hi_t), pt(u1, v1, lo_t), facing=(0, -1, 0))
            if v0 > y0:
                self.quad(pt(u0, v0, lo_t), pt(u0, v0, hi_t), pt(u1, v0, hi_t), pt(u1, v0, lo_t), facing=(0, 1, 0))
            if depth is not None and back is not None:
                n = [0, 0, 0]
                n[thin] = sign
                back.quad(pt(u0, v0, d_end), pt(u1, v0, d_end), pt(u1, v1, d_end), pt(u0, v1, d_end),
                          uvs=[(0, 1), (1, 1), (1, 0), (0, 0)], facing=n)
        # ends, top and bottom of the box
        self.box(lo, hi, skip="zZ" if along == 0 else "xX")


# ---------------------------------------------------------------------------------------- glTF
def _weld(geo):
    """Shares vertices equal in position, normal and uv."""
    seen, pos, nor, uv, remap = {}, [], [], [], []
    for v in zip(geo.pos, geo.nor, geo.uv):
        if v not in seen:
            seen[v] = len(pos)
            pos.append(v[0])
            nor.append(v[1])
            uv.append(v[2])
        remap.append(seen[v])
    geo.pos, geo.nor, geo.uv = pos, nor, uv
    geo.idx = [remap[i] for i in geo.idx]


# The map textures the game loads; other material keys draw plain white under their colour.
TEXTURE_KEYS = {"wallpaper", "carpet", "tv_news", "calendar", "painting", "sky_day", "apt_glass", "mart_glass",
                "asphalt", "sidewalk", "brick_wall", "store_tile", "ceiling_mart", "mart_wall", "cinderblock",
                "minimart_sign", "sky_overcast", "sky_night", "leaf_branch", "grass_tuft", "mart_poster",
                "storm_drain", "chainlink", "cooler_drinks", "mart_interior", "bunker_concrete", "alley_ground",
                "steel_door", "tv_0419", "tv_04xx", "tv_news_close", "code_19", "wall_clock"}


def _mesh(doc, buf, name, geo, material_index, with_uv=True):
    if not with_uv:
        geo.uv = [(0.0, 0.0)] * len(geo.uv)
    _weld(geo)
    pos = buf.accessor("f", FLOAT, "VEC3", geo.pos, ARRAY_BUFFER, bounds=True)
    nor = buf.accessor("f", FLOAT, "VEC3", geo.nor, ARRAY_BUFFER)
    # Short indices while they fit: half the index bytes of the checked-in files.
    if len(geo.pos) < 65536:
        idx = buf.accessor("H", USHORT, "SCALAR", geo.idx, ELEMENT_ARRAY_BUFFER)
    else:
        idx = buf.accessor("I", UINT, "SCALAR", geo.idx, ELEMENT_ARRAY_BUFFER)
    attributes = {"POSITION": pos, "NORMAL": nor}
    if with_uv:
        attributes["TEXCOORD_0"] = buf.accessor("f", FLOAT, "VEC2", geo.uv, ARRAY_BUFFER)
    doc["meshes"].append({"name": name, "primitives": [{"attributes": attributes, "indices": idx,
                                                         "material": material_index}]})
    doc["nodes"].append({"name": name, "mesh": len(doc["meshes"]) - 1})
    doc["scenes"][0]["nodes"].append(len(doc["nodes"]) - 1)


def _doc():
    return {"asset": {"version": "2.0", "generator": "veyl_rooms.py"}, "scene": 0, "scenes": [{"nodes": []}],
            "nodes": [], "meshes": [], "materials": []}


def _material(doc, name, colour, rough=0.9):
    for i, m in enumerate(doc["materials"]):
        if m["name"] == name:
            return i
    doc["materials"].append({"name": name, "pbrMetallicRoughness": {
        "baseColorFactor": [_r(c) for c in colour] + [1.0], "metallicFactor": 0.0, "roughnessFactor": rough}})
    return len(doc["materials"]) - 1


def _finish(doc, buf, bin_name):
    doc["accessors"] = buf.accessors
    doc["bufferViews"] = buf.views
    doc["buffers"] = [{"byteLength": len(buf.data), "uri": bin_name}]
    return json.dumps(doc, separators=(",", ":")) + "\n", bytes(buf.data)


class Map:
    """Collision meshes in the order given, then one plain mesh per decoration material."""

    def __init__(self):
        self.doc, self.buf = _doc(), Buffer()
        self.decos = {}  # material -> (colour, Geo)

    def solid(self, name, mat, geo, colour=(1, 1, 1)):
        _mesh(self.doc, self.buf, name, geo, _material(self.doc, mat, colour))

    def floor(self, name, mat, x0, z0, x1, z1, y=0.0, uv=0.5):
        g = Geo(uv)
        g.quad((x0, y, z1), (x1, y, z1), (x1, y, z0), (x0, y, z0))
        self.solid("floor_" + name, mat, g)

    def box(self, name, mat, lo, hi, uv=0.5, colour=(1, 1, 1)):
        g = Geo(uv)
        g.box(lo, hi)
        self.solid(name, mat, g, colour)

    def deco(self, mat, colour=(1, 1, 1), uv=0.5):
        if mat not in self.decos:
            self.decos[mat] = (colour, Geo(uv))
        return self.decos[mat][1]

    def write(self, key):
        for mat, (colour, geo) in self.decos.items():
            if geo.idx:
                name = "deco_" + mat[2:].replace("__", "_")
                textured = mat[2:].split("__")[0] in TEXTURE_KEYS
                _mesh(self.doc, self.buf, name, geo, _material(self.doc, mat, colour), with_uv=textured)
        return _finish(self.doc, self.buf, key + ".bin")


# ---------------------------------------------------------------------------------------- room kit
WHITE_TRIM = (0.86, 0.84, 0.78)
WOOD = (0.42, 0.27, 0.16)
DARK_WOOD = (0.26, 0.16, 0.1)
METAL = (0.45, 0.47, 0.5)
DARK_METAL = (0.16, 0.17, 0.19)


def room_walls(m, mat, x0, z0, x1, z1, height, door, windows=None, uv=0.5):
    """Four walls 0.1 thick around the rectangle, as today's collision boxes; door = (side,
    centre, width) leaves a gap; windows: side -> [(u0, u1, y0, y1)] openings through the wall."""
    t = 0.1
    windows = windows or {}
    walls = {"n": ((x0 - t, 0, z0 - t), (x1 + t, height, z0), "Z"),
             "s": ((x0 - t, 0, z1), (x1 + t, height, z1 + t), "z"),
             "w": ((x0 - t, 0, z0), (x0, height, z1), "X"),
             "e": ((x1, 0, z0), (x1 + t, height, z1), "x")}
    for side, (lo, hi, face) in walls.items():
        parts = [(side, lo, hi)]
        if door and door[0] == side:
            c, w = door[1], door[2]
            if side in "ns":
                parts = [(side + "_a", lo, (c - w / 2, hi[1], hi[2])), (side + "_b", (c + w / 2, lo[1], lo[2]), hi)]
            else:
                parts = [(side + "_a", lo, (hi[0], hi[1], c - w / 2)), (side + "_b", (lo[0], lo[1], c + w / 2), hi)]
        for name, a, b in parts:
            g = Geo(uv)
            g.wall(a, b, face, windows.get(side, ()))
            m.solid("wall_" + name, mat, g)


def skirting(g, x0, z0, x1, z1, h=0.12, d=0.02, gaps=()):
    """A board round the room's inside; gaps: (side, u0, u1) left open for doors."""
    rail(g, x0, z0, x1, z1, 0.0, h, d, gaps, bottom=False)


def cornice(g, x0, z0, x1, z1, top, drop=0.1, reach=0.1):
    """A sloped ceiling trim round the room."""
    y = top - drop
    g.quad((x0 + reach, top, z0 + reach), (x1 - reach, top, z0 + reach), (x1, y, z0), (x0, y, z0), facing=(0, -1, 1))
    g.quad((x1 - reach, top, z1 - reach), (x0 + reach, top, z1 - reach), (x0, y, z1), (x1, y, z1), facing=(0, -1, -1))
    g.quad((x0 + reach, top, z1 - reach), (x0 + reach, top, z0 + reach), (x0, y, z0), (x0, y, z1), facing=(1, -1, 0))
    g.quad((x1 - reach, top, z0 + reach), (x1 - reach, top, z1 - reach), (x1, y, z1), (x1, y, z0), facing=(-1, -1, 0))


def rail(g, x0, z0, x1, z1, y, h=0.04, d=0.025, gaps=(), bottom=True):
    """A dado or picture rail round the room; bottom=False leaves out the underside (on the floor)."""
    def spans(side, u0, u1):
        cuts = sorted([(a, b) for s, a, b in gaps if s == side])
        out, at = [], u0
        for a, b in cuts:
            out.append((at, a))
            at = b
        out.append((at, u1))
        return [(a, b) for a, b in out if b - a > 0.01]

    under = "" if bottom else "y"
    for a, b in spans("n", x0, x1):
        g.box((a, y, z0), (b, y + h, z0 + d), skip="z" + under)
    for a, b in spans("s", x0, x1):
        g.box((a, y, z1 - d), (b, y + h, z1), skip="Z" + under)
    for a, b in spans("w", z0, z1):
        g.box((x0, y, a), (x0 + d, y + h, b), skip="x" + under)
    for a, b in spans("e", z0, z1):
        g.box((x1 - d, y, a), (x1, y + h, b), skip="X" + under)


def casing_z(g, xa, xb, y0, y1, z, out, w=0.07, d=0.025):
    """A frame round an opening in a wall facing along z (out = +1 toward +z, -1 toward -z)."""
    za, zb = (z, z + d) if out > 0 else (z - d, z)
    g.box((xa - w, y0, za), (xa, y1 + w, zb))
    g.box((xb, y0, za), (xb + w, y1 + w, zb))
    g.box((xa, y1, za), (xb, y1 + w, zb))


def casing_x(g, za, zb, y0, y1, x, out, w=0.07, d=0.025):
    xa, xb = (x, x + d) if out > 0 else (x - d, x)
    g.box((xa, y0, za - w), (xb, y1 + w, za))
    g.box((xa, y0, zb), (xb, y1 + w, zb + w))
    g.box((xa, y1, za), (xb, y1 + w, zb))


def picture_frame(g, x0, y0, x1, y1, z, w=0.04, d=0.03):
    g.box((x0 - w, y0 - w, z), (x1 + w, y0, z + d))
    g.box((x0 - w, y1, z), (x1 + w, y1 + w, z + d))
    g.box((x0 - w, y0, z), (x0, y1, z + d))
    g.box((x1, y0, z), (x1 + w, y1, z + d))


def door_leaf_z(leaf, metal, xa, xb, y1, z, t=0.04, handle_side=1, panels=True):
    """A closed door filling xa..xb, 0..y1 at z (its faces at z +- t/2), with panel mouldings and a handle."""
    leaf.box((xa, 0, z - t / 2), (xb, y1, z + t / 2))
    if panels:
        for (py0, py1) in ((0.15, y1 * 0.45), (y1 * 0.52, y1 - 0.15)):
            for sgn in (-1, 1):
                zz = z + sgn * t / 2
                za, zb = (zz, zz + 0.01) if sgn > 0 else (zz - 0.01, zz)
                inset = 0.12
                picture_frame(leaf, xa + inset, py0, xb - inset, py1, za, w=0.025, d=zb - za)
    hx = xb - 0.1 if handle_side > 0 else xa + 0.1
    for sgn in (-1, 1):
        zz = z + sgn * (t / 2 + 0.035)
        metal.box((hx - 0.06, 1.0, zz - 0.01), (hx + 0.02, 1.03, zz + 0.01))
        metal.cbox((hx, 1.0, z + sgn * (t / 2 + 0.04)), (0.05, 0.12, 0.015))


def window_frame_x(frame, sill, x, za, zb, y0, y1, inward, bars=(1, 1)):
    """A window frame in an opening of a wall facing along x (inward: -1 for the room on -x)."""
    w, d = 0.05, 0.06
    xa, xb = (x - d, x) if inward < 0 else (x, x + d)
    back = "X" if inward < 0 else "x"
    frame.box((xa, y0, za), (xb, y0 + w, zb), skip=back + "y")
    frame.box((xa, y1 - w, za), (xb, y1, zb), skip=back + "Y")
    frame.box((xa, y0 + w, za), (xb, y1 - w, za + w), skip=back + "yYz")
    frame.box((xa, y0 + w, zb - w), (xb, y1 - w, zb), skip=back + "yYZ")
    nz, ny = bars
    for i in range(1, nz + 1):
        zc = za + (zb - za) * i / (nz + 1)
        frame.box((xa + 0.01, y0 + w, zc - 0.02), (xb - 0.01, y1 - w, zc + 0.02), skip=back + "yY")
    for i in range(1, ny + 1):
        yc = y0 + (y1 - y0) * i / (ny + 1)
        frame.box((xa + 0.01, yc - 0.02, za + w), (xb - 0.01, yc + 0.02, zb - w), skip=back + "zZ")
    sx0, sx1 = (x - 0.16, x) if inward < 0 else (x, x + 0.16)
    sill.box((sx0, y0 - 0.05, za - 0.08), (sx1, y0, zb + 0.08), skip=("X" if inward < 0 else "x") + "y")


def window_frame_z(frame, sill, z, xa, xb, y0, y1, out, bars=(1, 1), sill_reach=0.14):
    """A window frame in an opening of a wall facing along z (out: +1 toward +z)."""
    w, d = 0.05, 0.06
    za, zb = (z - d, z) if out < 0 else (z, z + d)
    back = "Z" if out < 0 else "z"
    frame.box((xa, y0, za), (xb, y0 + w, zb), skip=back + "y")
    frame.box((xa, y1 - w, za), (xb, y1, zb), skip=back + "Y")
    frame.box((xa, y0 + w, za), (xa + w, y1 - w, zb), skip=back + "yYx")
    frame.box((xb - w, y0 + w, za), (xb, y1 - w, zb), skip=back + "yYX")
    nx, ny = bars
    for i in range(1, nx + 1):
        xc = xa + (xb - xa) * i / (nx + 1)
        frame.box((xc - 0.02, y0 + w, za + 0.01), (xc + 0.02, y1 - w, zb - 0.01), skip=back + "yY")
    for i in range(1, ny + 1):
        yc = y0 + (y1 - y0) * i / (ny + 1)
        frame.box((xa + w, yc - 0.02, za + 0.01), (xb - w, yc + 0.02, zb - 0.01), skip=back + "xX")
    if sill is not None:
        s0, s1 = (z - sill_reach, z) if out < 0 else (z, z + sill_reach)
        sill.box((xa - 0.06, y0 - 0.06, s0), (xb + 0.06, y0, s1), skip=("Z" if out < 0 else "z") + "y")


def ceiling_lamp(g, shade, x, y, z):
    g.cylinder((x, y - 0.03, z), 0.09, 0.03, seg=10)
    g.cylinder((x, y - 0.42, z), 0.008, 0.39, seg=4, caps=False)
    shade.cylinder((x, y - 0.62, z), 0.22, 0.2, seg=12, caps=False, r_top=0.08)


# ---------------------------------------------------------------------------------------- apartment
def map_apartment():
    m = Map()
    x0, z0, x1, z1, top = -4.4, -2.4, 4.4, 3.0, 3.0
    m.floor("carpet", "m_carpet__ao80", x0, z0, x1, z1)
    win = (-2.2, -0.8, 1.0, 2.2)  # the window opening in the east wall: z along, y
    room_walls(m, "m_wallpaper", x0, z0, x1, z1, top, door=("s", 0.0, 1.2), windows={"e": [win]})
    m.box("ceiling", "m_wallpaper__nc", (x0, top, z0), (x1, top + 0.05, z1))
    m.box("glass_window", "m_apt_glass__a40", (4.38, 1.0, -2.2), (4.4, 2.2, -0.8))
    m.box("calendar", "m_calendar__nc", (-3.5, 1.4, -2.39), (-3.0, 1.9, -2.38))
    m.box("painting", "m_painting__nc", (2.4, 1.5, -2.39), (3.4, 2.1, -2.38))

    trim = m.deco("m_trim_white", WHITE_TRIM)
    dado = m.deco("m_dado_panel", (0.55, 0.46, 0.36), uv=1.0)
    wood = m.deco("m_wood_dark", DARK_WOOD)
    metal = m.deco("m_brass__nc_s40", (0.7, 0.58, 0.3))
    door_gap = ("s", -0.6, 0.6)
    # The lower wall is painted panelling under a dado rail; wallpaper above.
    ins = 0.006
    dh = 0.9
    dado.quad((x0, 0, z0 + ins), (x1, 0, z0 + ins), (x1, dh, z0 + ins), (x0, dh, z0 + ins))
    dado.quad((x1, 0, z1 - ins), (0.6, 0, z1 - ins), (0.6, dh, z1 - ins), (x1, dh, z1 - ins))
    dado.quad((-0.6, 0, z1 - ins), (x0, 0, z1 - ins), (x0, dh, z1 - ins), (-0.6, dh, z1 - ins))
    dado.quad((x0 + ins, 0, z1), (x0 + ins, 0, z0), (x0 + ins, dh, z0), (x0 + ins, dh, z1))
    dado.quad((x1 - ins, 0, z0), (x1 - ins, 0, z1), (x1 - ins, dh, z1), (x1 - ins, dh, z0))
    skirting(trim, x0, z0, x1, z1, h=0.14, d=0.022, gaps=[door_gap])
    rail(trim, x0, z0, x1, z1, dh, gaps=[door_gap])
    rail(trim, x0, z0, x1, z1, 2.55, h=0.03, d=0.015, gaps=[door_gap])
    cornice(trim, x0, z0, x1, z1, top, drop=0.12, reach=0.1)
    # Street door: the wall's thickness shows in the reveal; a lintel, a casing and the closed door.
    m.deco("m_wallpaper").box((-0.6, 2.15, z1), (0.6, top, z1 + 0.1), skip="")
    trim.box((-0.6, 2.1, z1), (0.6, 2.15, z1 + 0.1))
    trim.box((-0.6, 0, z1), (-0.56, 2.1, z1 + 0.1))
    trim.box((0.56, 0, z1), (0.6, 2.1, z1 + 0.1))
    casing_z(trim, -0.6, 0.6, 0.0, 2.1, z1, -1, w=0.08)
    wood.box((-0.6, 0.0, z1 - 0.04), (0.6, 0.012, z1 + 0.1))  # threshold
    # The door stands open against the landing's wall, where the camera backs into when it
    # follows the player out through the gap.
    leaf = Geo(0.5)
    leaf.xform = frame_of((-0.56, 0.0, z1 + 0.1), yaw=-90)
    door_leaf_z(leaf, leaf, 0.0, 1.1, 2.1, 0.03, t=0.04, handle_side=1)
    wood.merge(leaf)
    lx0, lx1, lz1 = -1.4, 1.4, z1 + 1.8
    landing_floor = m.deco("m_carpet__nc", (0.7, 0.66, 0.6), uv=0.5)
    landing_floor.quad((lx0, 0.0, lz1), (lx1, 0.0, lz1), (lx1, 0.0, z1 + 0.1), (lx0, 0.0, z1 + 0.1))
    hall = m.deco("m_mart_wall__nc", (0.78, 0.74, 0.64), uv=0.6)
    hall.quad((lx0, 0.0, z1 + 0.1), (lx0, 0.0, lz1), (lx0, 2.6, lz1), (lx0, 2.6, z1 + 0.1), facing=(1, 0, 0))
    hall.quad((lx1, 0.0, z1 + 0.1), (lx1, 0.0, lz1), (lx1, 2.6, lz1), (lx1, 2.6, z1 + 0.1), facing=(-1, 0, 0))
    hall.quad((lx0, 0.0, lz1), (lx1, 0.0, lz1), (lx1, 2.6, lz1), (lx0, 2.6, lz1), facing=(0, 0, -1))
    hall.quad((lx0, 2.6, z1 + 0.1), (lx1, 2.6, z1 + 0.1), (lx1, 2.6, lz1), (lx0, 2.6, lz1), facing=(0, -1, 0))
    for (a, b, y0, y1) in ((lx0, -0.6, 0.0, 2.6), (0.6, lx1, 0.0, 2.6), (-0.6, 0.6, 2.15, 2.6)):
        hall.quad((a, y0, z1 + 0.1), (b, y0, z1 + 0.1), (b, y1, z1 + 0.1), (a, y1, z1 + 0.1), facing=(0, 0, 1))
    skirting(trim, lx0, z1 + 0.1, lx1, lz1, h=0.12, d=0.02, gaps=[("n", -0.6, 0.6)])
    m.deco("m_bulkhead__u_nc_em80", (1.0, 0.85, 0.55)).box((-0.2, 2.55, lz1 - 0.8), (0.2, 2.6, lz1 - 0.5))
    # Window: reveal, frame, bars and sill; a view of the block across the street behind it.
    window_frame_x(m.deco("m_frame_painted", (0.9, 0.9, 0.86)), trim, 4.4, win[0], win[1], win[2], win[3], -1)
    casing_x(trim, win[0], win[1], win[2], win[3], x1, -1, w=0.07)
    view = m.deco("m_brick_wall__u_nc", (0.62, 0.6, 0.62), uv=0.6)
    view.quad((9.0, -2.0, 3.0), (9.0, -2.0, -6.0), (9.0, 6.0, -6.0), (9.0, 6.0, 3.0), facing=(-1, 0, 0))
    dark = m.deco("m_window_dark__u_nc", (0.12, 0.13, 0.16))
    for wz in (-4.6, -2.6, -0.6, 1.4):
        for wy in (0.2, 2.6, 4.8):
            dark.quad((8.98, wy, wz + 1.1), (8.98, wy, wz), (8.98, wy + 1.4, wz), (8.98, wy + 1.4, wz + 1.1), facing=(-1, 0, 0))
    m.deco("m_sky_overcast__u_nc").quad((12.0, 4.0, 6.0), (12.0, 4.0, -9.0), (12.0, 12.0, -9.0), (12.0, 12.0, 6.0), facing=(-1, 0, 0))
    # Radiator under the window, a ceiling rose and lamp, frames on the pictures.
    rad = m.deco("m_radiator", (0.85, 0.85, 0.82))
    for i in range(12):
        zc = -2.05 + i * 0.1
        rad.box((4.3, 0.2, zc), (4.38, 0.78, zc + 0.06), skip="Xy")
    rad.box((4.32, 0.16, -2.05), (4.36, 0.2, -0.95))
    ceiling_lamp(trim, m.deco("m_lamp_shade__nc_em60", (0.95, 0.85, 0.62)), 0.0, top, 0.0)
    picture_frame(wood, 2.4, 1.5, 3.4, 2.1, -2.4, w=0.06, d=0.04)
    m.deco("m_string__nc", (0.1, 0.1, 0.1)).box((-3.27, 1.9, -2.395), (-3.23, 2.0, -2.385))
    # A telephone table under the phone.
    table = m.deco("m_wood_mid", WOOD)
    table.box((1.95, 0.76, -1.2), (2.45, 0.8, -0.8))
    for lx, lz in ((1.98, -1.17), (2.39, -1.17), (1.98, -0.86), (2.39, -0.86)):
        table.box((lx, 0.0, lz), (lx + 0.03, 0.76, lz + 0.03), skip="y")
    table.box((1.98, 0.3, -1.17), (2.42, 0.32, -0.83))
    # Entry mat by the door: the floor's material split.
    mat = m.deco("m_doormat__nc", (0.32, 0.24, 0.16), uv=2.0)
    mat.box((-0.5, 0.0, 2.35), (0.5, 0.012, 2.95), skip="y")
    # A low bookshelf against the west wall, a wooden floor strip along the walls.
    shelf = m.deco("m_wood_mid", WOOD)
    sx = x0 + 0.022
    shelf.box((sx, 0.0, -1.2), (sx + 0.32, 0.9, -1.18))
    shelf.box((sx, 0.0, 0.18), (sx + 0.32, 0.9, 0.2))
    for sy in (0.05, 0.45, 0.88):
        shelf.box((sx, sy - 0.02, -1.18), (sx + 0.32, sy + 0.02, 0.18))
    books = m.deco("m_books__nc", (0.45, 0.2, 0.16), uv=3.0)
    for i, (bz, bh) in enumerate(zip([-1.15 + 0.065 * k for k in range(18)], [0.3, 0.34, 0.28, 0.32, 0.36, 0.3] * 3)):
        shelf_y = 0.07 if i < 9 else 0.47
        bz = bz if i < 9 else bz - 0.58 + 0.05
        books.box((sx + 0.03, shelf_y, bz), (sx + 0.27, shelf_y + bh, bz + 0.055), skip="xy")
    return m


# ---------------------------------------------------------------------------------------- street
def lamp_post(pole, head, glow, x, z, y=0.14, height=4.2, arm=(0.0, 0.0)):
    pole.cylinder((x, y, z), 0.12, 0.3, seg=8)
    pole.cylinder((x, y + 0.3, z), 0.07, height - 0.5, seg=8, r_top=0.05)
    hx, hz = x + arm[0], z + arm[1]
    top = y + height - 0.2
    pole.box((min(x, hx) - 0.03, top, min(z, hz) - 0.03), (max(x, hx) + 0.03, top + 0.06, max(z, hz) + 0.03))
    head.box((hx - 0.22, top - 0.04, hz - 0.14), (hx + 0.22, top + 0.1, hz + 0.14))
    glow.box((hx - 0.18, top - 0.08, hz - 0.1), (hx + 0.18, top - 0.04, hz + 0.1), skip="Y")


def awning_z(cloth, frame, xa, xb, y, z, reach, out=1, drop=0.45, scallops=8):
    """A sloped canvas awning on a wall facing along z, with a scalloped valance."""
    zf = z + out * reach
    q = [(xa, y, z), (xb, y, z), (xb, y - drop, zf), (xa, y - drop, zf)]
    if out < 0:
        q = [q[1], q[0], q[3], q[2]]
    cloth.quad(*q)
    cloth.quad(*[q[0], q[3], q[2], q[1]])  # underside
    w = (xb - xa) / scallops
    for i in range(scallops):
        a, b = xa + i * w, xa + (i + 1) * w
        yb = y - drop
        pts = [(a, yb, zf), (b, yb, zf), (b, yb - 0.18, zf), ((a + b) / 2, yb - 0.26, zf), (a, yb - 0.18, zf)]
        if out > 0:
            cloth.quad(pts[0], pts[4], pts[2], pts[1])
            cloth.tri(pts[4], pts[3], pts[2])
            cloth.quad(pts[1], pts[2], pts[4], pts[0])
            cloth.tri(pts[2], pts[3], pts[4])
        else:
            cloth.quad(pts[1], pts[2], pts[4], pts[0])
            cloth.tri(pts[2], pts[3], pts[4])
            cloth.quad(pts[0], pts[4], pts[2], pts[1])
            cloth.tri(pts[4], pts[3], pts[2])
    for xx in (xa, xb):
        frame.box((xx - 0.02, y - drop - 0.02, min(z, zf)), (xx + 0.02, y - drop + 0.02, max(z, zf)))


def alley(m, with_door=True):
    """The alley's cinderblock walls, its ground and, in the street, the maintenance door."""
    for name, lo, hi, face in (("wall_alley_left", (5.3, 0, -14), (5.5, 4, -7.0), "X"),
                               ("wall_alley_right", (9.5, 0, -14), (9.7, 4, -7.0), "x")):
        g = Geo(0.6)
        g.wall(lo, hi, face)
        m.solid(name, "m_cinderblock", g)
    ground = m.deco("m_alley_ground__nc", uv=0.45)
    ground.quad((5.5, 0.142, -7.0), (9.5, 0.142, -7.0), (9.5, 0.142, -14.0), (5.5, 0.142, -14.0))
    cap = m.deco("m_coping", (0.55, 0.55, 0.53))
    for xa, xb in ((5.27, 5.53), (9.47, 9.73)):
        cap.box((xa, 4.0, -14.0), (xb, 4.08, -6.97))
    pipe = m.deco("m_pipe__s30", (0.3, 0.32, 0.3))
    pipe.cylinder((5.58, 0.14, -10.8), 0.05, 3.9, seg=6)
    for y in (1.0, 2.2, 3.4):
        pipe.box((5.5, y, -10.84), (5.6, y + 0.04, -10.76))
    # Drain channel down the middle and a bin by the wall.
    m.deco("m_storm_drain__nc").quad((7.35, 0.145, -7.2), (7.65, 0.145, -7.2), (7.65, 0.145, -13.8),
                                     (7.35, 0.145, -13.8), uvs=[(0, 0), (1, 0), (1, 12), (0, 12)])
    bracket = m.deco("m_lamp_pole__s30", (0.14, 0.16, 0.15))
    bracket.box((5.5, 3.78, -7.04), (6.6, 3.84, -6.96))
    bracket.box((5.5, 3.5, -7.03), (5.54, 3.84, -6.97))
    m.deco("m_lamp_head__s30", (0.2, 0.22, 0.2)).box((6.45, 3.64, -7.12), (6.85, 3.8, -6.88))
    m.deco("m_lamp_glass__u_nc_em90", (1.0, 0.86, 0.62)).box((6.49, 3.6, -7.08), (6.81, 3.64, -6.92), skip="Y")
    bin_body = m.deco("m_bin_green", (0.18, 0.3, 0.2))
    bin_body.box((8.7, 0.14, -8.4), (9.45, 1.05, -7.6))
    bin_body.box((8.66, 1.05, -8.44), (9.49, 1.12, -7.56))
    wheel = m.deco("m_rubber__nc", (0.05, 0.05, 0.05))
    for wz in (-8.3, -7.7):
        wheel.cylinder((8.66, 0.22, wz), 0.08, 0.05, seg=8, axis="x")
    if not with_door:
        return
    door = Geo(1.0)
    lo, hi = (7.6, 0.14, -12.6), (9.3, 2.3, -12.5)
    door.box(lo, hi, skip="Z")
    door.quad((lo[0], lo[1], hi[2]), (hi[0], lo[1], hi[2]), (hi[0], hi[1], hi[2]), (lo[0], hi[1], hi[2]),
              uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    m.solid("wall_maint_door", "m_steel_door", door)
    frame = m.deco("m_door_frame_steel__s40", (0.32, 0.34, 0.36))
    frame.box((7.5, 0.14, -12.6), (7.6, 2.4, -12.46))
    frame.box((9.3, 0.14, -12.6), (9.4, 2.4, -12.46))
    frame.box((7.5, 2.3, -12.6), (9.4, 2.4, -12.46))
    frame.box((7.45, 0.14, -12.5), (9.45, 0.2, -12.2))  # step
    hood = m.deco("m_bulkhead__u_nc_em80", (1.0, 0.85, 0.55))
    hood.box((8.3, 2.52, -12.5), (8.6, 2.66, -12.4))
    frame.box((8.27, 2.66, -12.5), (8.63, 2.7, -12.36))


def facade_north(m, x0, x1, height, windows_y=(1.3, 3.6), exclude=()):
    """The building row behind the street: recessed windows with frames and sills in wall_north."""
    holes, glass = [], m.deco("m_window_dark__s60", (0.16, 0.19, 0.24))
    for wy in windows_y:
        x = x0 + 1.0
        while x + 1.1 < x1 - 0.5:
            if not any(a - 0.3 < x + 1.1 and x < b + 0.3 for a, b in exclude):
                holes.append((x, x + 1.1, wy, wy + 1.5))
            x += 3.6
    g = Geo(0.55)
    g.wall((x0, 0, -14.2), (x1, height, -14.0), "Z", holes, depth=0.14, back=glass, with_rear=False)
    m.solid("wall_north", "m_brick_wall", g)
    frame = m.deco("m_frame_painted", (0.86, 0.86, 0.82))
    sill = m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0)
    for (a, b, y0, y1) in holes:
        window_frame_z(frame, sill, -14.1, a, b, y0, y1, 1, bars=(1, 0), sill_reach=0.18)
        sill.box((a - 0.08, y1, -14.0), (b + 0.08, y1 + 0.12, -13.96), skip="z")  # lintel
    # String course and parapet coping along the front; a plinth at the foot.
    sill.box((x0, 2.98, -14.0), (x1, 3.1, -13.93))
    sill.box((x0, height - 0.1, -14.0), (x1, height, -13.9))
    m.deco("m_plinth", (0.36, 0.34, 0.33), uv=0.8).box((x0, 0.14, -14.0), (x1, 0.5, -13.95), skip="z")


def shop_front(m):
    """The minimart's front: its door recess, shop windows, fascia and awning on wall_mart_front."""
    lo, hi = (2.0, 0, 0.8), (5.0, 3.5, 1.0)
    door = (2.8, 3.6, 0.0, 2.3)
    windows = [(2.15, 2.65, 0.75, 2.3), (3.75, 4.85, 0.75, 2.3)]
    interior = m.deco("m_mart_interior__u_nc", (0.85, 0.85, 0.85))
    g = Geo(0.6)
    g.wall(lo, hi, "Z", windows + [door], depth=0.16, back=interior)
    m.solid("wall_mart_front", "m_mart_wall", g)
    glass = m.deco("m_mart_glass__a50_s80", (0.8, 0.9, 0.9))
    for a, b, y0, y1 in windows:
        glass.quad((a, y0, 0.97), (b, y0, 0.97), (b, y1, 0.97), (a, y1, 0.97), uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    frame = m.deco("m_shopfront_frame__s40", (0.12, 0.32, 0.22))
    for a, b, y0, y1 in windows:
        window_frame_z(frame, frame, 0.94, a, b, y0, y1, 1, bars=(0, 0), sill_reach=0.08)
    # Door: a glazed door in a frame, a step, a push bar.
    frame.box((2.8, 0.0, 0.84), (2.86, 2.3, 0.9))
    frame.box((3.54, 0.0, 0.84), (3.6, 2.3, 0.9))
    frame.box((2.8, 2.24, 0.84), (3.6, 2.3, 0.9))
    frame.box((2.86, 0.0, 0.84), (3.54, 0.25, 0.9))
    frame.box((2.86, 1.02, 0.91), (3.54, 1.06, 0.95))
    glass.quad((2.86, 0.25, 0.87), (3.54, 0.25, 0.87), (3.54, 2.24, 0.87), (2.86, 2.24, 0.87),
               uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    step = m.deco("m_sidewalk__nc", uv=0.5)
    step.box((2.7, 0.14, 1.0), (3.7, 0.17, 1.35), skip="y")
    # Fascia band under the sign and the striped awning.
    m.deco("m_fascia", (0.12, 0.3, 0.2)).box((2.0, 2.45, 1.0), (5.0, 2.75, 1.06))
    awning_z(m.deco("m_awning_red__nc", (0.62, 0.14, 0.12)), frame, 2.0, 5.0, 2.45, 1.06, 0.9, 1, drop=0.4,
             scallops=10)
    # Pilasters at the ends.
    m.deco("m_mart_wall").box((1.92, 0, 0.8), (2.0, 3.5, 1.08), skip="X")
    m.deco("m_mart_wall").box((5.0, 0, 0.8), (5.08, 3.5, 1.08), skip="x")


def apartment_entrance(m):
    """The apartment block's street door by the trigger at x -12.55: steps, frame, canopy."""
    block = Geo(0.55)
    holes = [(-15.6, -14.6, 1.2, 2.6), (-15.6, -14.6, 3.6, 5.0), (-14.4, -13.7, 3.6, 5.0), (-15.6, -14.6, 6.0, 7.4)]
    glass = m.deco("m_window_dark__s60", (0.16, 0.19, 0.24))
    block.wall((-16, 0, 7.0), (-13.5, 8, 7.2), "z", holes, depth=0.14, back=glass, with_rear=False)
    m.solid("wall_apartment_block", "m_brick_wall", block)
    frame = m.deco("m_frame_painted", (0.86, 0.86, 0.82))
    sill = m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0)
    for (a, b, y0, y1) in holes:
        window_frame_z(frame, sill, 7.1, a, b, y0, y1, -1, bars=(1, 0), sill_reach=0.16)
    # The door itself stands in the block's return beyond its end, facing the pavement.
    wall = m.deco("m_brick_wall", uv=0.55)
    wall.box((-13.5, 0, 7.0), (-13.2, 3.2, 7.4))
    wall.box((-11.9, 0, 7.0), (-11.6, 3.2, 7.4))
    wall.box((-13.5, 2.5, 7.0), (-11.6, 3.2, 7.4))
    wood = m.deco("m_door_green", (0.1, 0.24, 0.18))
    door_leaf_z(wood, m.deco("m_brass__nc_s40", (0.7, 0.58, 0.3)), -13.2, -11.9, 2.45, 7.25, t=0.05, handle_side=-1,
                panels=False)
    sill.box((-13.25, 2.45, 7.0), (-11.85, 2.5, 7.2))
    step = m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0)
    step.box((-13.4, 0.14, 6.7), (-11.7, 0.19, 7.2), skip="y")
    canopy = m.deco("m_canopy_metal__s30", (0.2, 0.22, 0.24))
    canopy.box((-13.6, 2.9, 6.55), (-11.5, 2.98, 7.0))
    for xx in (-13.5, -11.6):
        canopy.box((xx - 0.02, 2.6, 6.98), (xx + 0.02, 2.9, 7.0))
    m.deco("m_bulkhead__u_nc_em80", (1.0, 0.85, 0.55)).box((-12.7, 2.82, 6.8), (-12.4, 2.9, 6.95))
    m.deco("m_plaque__s50", (0.7, 0.6, 0.3)).box((-11.85, 1.3, 6.97), (-11.7, 1.5, 7.0))


def map_street():
    m = Map()
    m.floor("sidewalk", "m_sidewalk", -16, -14, 16, 8, 0.14)
    m.floor("road", "m_asphalt__wet", -16, 8, 16, 10, 0.14)
    m.floor("alley", "m_alley_ground", 5.5, -14, 9.5, -14 + 0.01, 0.14)
    facade_north(m, -16, 16, 6, exclude=[(5.3, 9.7)])
    for name, lo, hi, face in (("wall_west", (-16.2, 0, -14), (-16, 6, 10), "X"),
                               ("wall_east", (16, 0, -14), (16.2, 6, 10), "x")):
        g = Geo(0.55)
        glass = m.deco("m_window_dark__s60", (0.16, 0.19, 0.24))
        holes = [(z, z + 1.1, y, y + 1.5) for z in (-4.0,) for y in (1.3, 3.6)]
        g.wall(lo, hi, face, holes, depth=0.14, back=glass, with_rear=False)
        m.solid(name, "m_brick_wall", g)
        frame = m.deco("m_frame_painted", (0.86, 0.86, 0.82))
        sill = m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0)
        xf = hi[0] if face == "X" else lo[0]
        for (a, b, y0, y1) in holes:
            window_frame_x(frame, sill, xf + (-0.1 if face == "X" else 0.1), a, b, y0, y1, 1 if face == "X" else -1,
                           bars=(1, 0))
        sill.box((min(xf, xf + (0.07 if face == "X" else -0.07)), 5.9, -14.0),
                 (max(xf, xf + (0.07 if face == "X" else -0.07)), 6.0, 10.0))
    # Upper storeys over the side walls, the far side of the road and the blocks behind the north front.
    storeys(m, (-16.2, 6, -14), (-16, 11.6, 7.0), "X", storey=2.8, bay=3.6, lit=0.1, seed=3)
    storeys(m, (16, 6, -14), (16.2, 11.6, 10), "x", storey=2.8, bay=3.6, lit=0.1, seed=4)
    far_side(m, 10.0, -16, 16, y=0.14, lit=0.12, seed=0)
    skyline(m, -17.5, -16, 16, 5.0, seed=0, lit=0.08)
    apartment_entrance(m)
    shop_front(m)
    alley(m)
    m.box("layer2020_hoarding", "m_mart_poster", (-9, 0.14, -3.2), (-5, 2.6, -3.0))
    m.box("storm_drain", "m_storm_drain__nc", (-2, 0.14, 7.5), (-1, 0.15, 7.9))
    m.box("minimart_sign", "m_minimart_sign__u", (2.4, 2.8, 1.0), (4.6, 3.3, 1.05))
    m.box("sky_dome", "m_sky_day__u_sky", (-40, 25, -40), (40, 26, 40))
    # Kerb between pavement and road, a gutter, road markings, and the road beyond the wall line.
    kerb = m.deco("m_kerb", (0.66, 0.65, 0.62), uv=1.2)
    kerb.box((-16, 0.14, 7.78), (16, 0.175, 8.0), skip="y")
    gutter = m.deco("m_asphalt__wet_nc", (0.55, 0.55, 0.58), uv=0.5)
    gutter.quad((-16, 0.1415, 8.3), (16, 0.1415, 8.3), (16, 0.1415, 8.0), (-16, 0.1415, 8.0))
    paint = m.deco("m_road_paint__nc", (0.85, 0.82, 0.6))
    for x in range(-15, 16, 3):
        paint.quad((x, 0.1425, 9.85), (x + 1.5, 0.1425, 9.85), (x + 1.5, 0.1425, 9.75), (x, 0.1425, 9.75))
    # Paving joints: a line of edging slabs along the building foot.
    m.deco("m_kerb").box((-16, 0.14, -14.0), (16, 0.155, -13.7), skip="y")
    # Street lamps at the two dusk lights, arms reaching over the pavement.
    pole = m.deco("m_lamp_pole__s30", (0.14, 0.16, 0.15))
    head = m.deco("m_lamp_head__s30", (0.2, 0.22, 0.2))
    glow = m.deco("m_lamp_glass__u_nc_em90", (1.0, 0.86, 0.62))
    lamp_post(pole, head, glow, -6.0, 2.9, height=4.4, arm=(0.0, -0.9))
    lamp_post(pole, head, glow, 6.0, 2.9, height=4.4, arm=(0.0, -0.9))
    # Bollards at the kerb and a bench.
    for x in (-10.0, -8.0, 10.0, 12.0):
        pole.cylinder((x, 0.14, 7.55), 0.08, 0.85, seg=8)
        head.cylinder((x, 0.99, 7.55), 0.09, 0.05, seg=8)
    bench = m.deco("m_wood_mid", WOOD)
    for dz in (0.0, 0.14, 0.28):
        bench.box((-10.4, 0.58, -13.5 + dz), (-8.6, 0.62, -13.4 + dz))
    for dy in (0.75, 0.9):
        bench.box((-10.4, dy, -13.66), (-8.6, dy + 0.08, -13.62))
    for x in (-10.3, -8.7):
        pole.box((x - 0.03, 0.14, -13.66), (x + 0.03, 1.0, -13.1))
    # Tree pit round the street tree.
    kerb.box((-5.6, 0.14, 5.4), (-4.4, 0.18, 5.48), skip="y")
    kerb.box((-5.6, 0.14, 6.52), (-4.4, 0.18, 6.6), skip="y")
    kerb.box((-5.6, 0.14, 5.48), (-5.52, 0.18, 6.52), skip="y")
    kerb.box((-4.48, 0.14, 5.48), (-4.4, 0.18, 6.52), skip="y")
    m.deco("m_soil__nc", (0.22, 0.16, 0.1)).quad((-5.52, 0.145, 6.52), (-4.48, 0.145, 6.52), (-4.48, 0.145, 5.48),
                                                 (-5.52, 0.145, 5.48))
    return m


# ---------------------------------------------------------------------------------------- minimart
def map_minimart():
    m = Map()
    x0, z0, x1, z1, top = -4.2, -6.2, 4.2, 3.4, 3.2
    m.floor("tile", "m_store_tile__s30", x0, z0, x1, z1, uv=0.8)
    room_walls(m, "m_mart_wall", x0, z0, x1, z1, top, door=("s", 0.18, 1.2))
    m.box("ceiling", "m_ceiling_mart__nc", (x0, top, z0), (x1, top + 0.05, z1), uv=0.6)
    m.box("glass_solid_cooler", "m_cooler_drinks__a70", (-4.1, 0, -6.0), (-1.5, 2.2, -5.6))
    m.box("interior_back", "m_mart_interior", (-1.0, 0, -6.19), (4.0, 2.0, -6.18))

    gap = ("s", -0.42, 0.78)
    base = m.deco("m_skirting_vinyl", (0.2, 0.22, 0.22))
    skirting(base, x0, z0, x1, z1, h=0.1, d=0.015, gaps=[gap])
    stripe = m.deco("m_brand_stripe__nc", (0.1, 0.42, 0.28))
    rail(stripe, x0, z0, x1, z1, 2.3, h=0.18, d=0.008, gaps=[gap])
    lower = m.deco("m_store_tile__nc_s30", (0.86, 0.9, 0.88), uv=2.4)
    ins = 0.005
    for (a, b) in ((x0, -0.42), (0.78, x1)):
        lower.quad((b, 0.1, z1 - ins), (a, 0.1, z1 - ins), (a, 1.2, z1 - ins), (b, 1.2, z1 - ins))
    lower.quad((x0 + ins, 0.1, z1), (x0 + ins, 0.1, z0), (x0 + ins, 1.2, z0), (x0 + ins, 1.2, z1))
    lower.quad((x1 - ins, 0.1, z0), (x1 - ins, 0.1, z1), (x1 - ins, 1.2, z1), (x1 - ins, 1.2, z0))
    trim = m.deco("m_trim_steel__s40", (0.6, 0.62, 0.64))
    rail(trim, x0, z0, x1, z1, 1.2, h=0.03, d=0.012, gaps=[gap])
    cornice(trim, x0, z0, x1, z1, top, drop=0.06, reach=0.06)
    # Door: frame, lintel, glazed leaves standing open against the wall, a mat.
    m.deco("m_mart_wall").box((-0.42, 2.3, z1), (0.78, top, z1 + 0.1))
    door = m.deco("m_shopfront_frame__s40", (0.12, 0.32, 0.22))
    door.box((-0.42, 0, z1 - 0.02), (-0.36, 2.3, z1 + 0.12))
    door.box((0.72, 0, z1 - 0.02), (0.78, 2.3, z1 + 0.12))
    door.box((-0.42, 2.24, z1 - 0.02), (0.78, 2.3, z1 + 0.12))
    m.deco("m_doormat__nc", (0.16, 0.16, 0.18), uv=2.0).box((-0.35, 0, 2.6), (0.71, 0.01, 3.38), skip="y")
    # Strip lights in the ceiling over the aisles.
    tube = m.deco("m_tube_light__u_nc", (1.0, 1.0, 0.96))
    housing = m.deco("m_trim_steel__s40", (0.6, 0.62, 0.64))
    for lx in (-2.2, 0.2, 2.6):
        for lz in (-4.2, -1.2, 1.6):
            housing.box((lx - 0.18, top - 0.06, lz - 0.65), (lx + 0.18, top, lz + 0.65), skip="Y")
            tube.box((lx - 0.13, top - 0.075, lz - 0.6), (lx + 0.13, top - 0.06, lz + 0.6), skip="Y")
    # Shelf uprights and lips round the back wall's picture; a display stand under the camcorder.
    shelf = m.deco("m_shelf_metal__s30", (0.75, 0.76, 0.78))
    for sx in (-1.0, 0.25, 1.5, 2.75, 4.0):
        shelf.box((sx - 0.03, 0, -6.18), (sx + 0.03, 2.05, -5.78))
    for sy in (0.12, 0.62, 1.12, 1.62):
        shelf.box((-1.0, sy, -6.18), (4.0, sy + 0.03, -5.8))
        m.deco("m_price_strip__nc", (0.95, 0.85, 0.2)).box((-1.0, sy - 0.03, -5.8), (4.0, sy + 0.03, -5.78))
    stand = m.deco("m_display_wood", (0.5, 0.36, 0.22))
    stand.box((-2.7, 0.0, -3.3), (-2.1, 1.05, -2.7), skip="y")
    trim.box((-2.74, 1.05, -3.34), (-2.06, 1.08, -2.66), skip="y")
    base.box((-2.72, 0.0, -3.32), (-2.08, 0.08, -2.68), skip="y")
    # Cooler trim: a top header and a kick plate.
    m.deco("m_cooler_frame__s50", (0.85, 0.86, 0.86)).box((-4.12, 2.2, -6.02), (-1.48, 2.45, -5.58))
    m.deco("m_cooler_frame__s50", (0.85, 0.86, 0.86)).box((-4.12, 0.0, -5.62), (-1.48, 0.12, -5.56), skip="y")
    m.deco("m_cooler_glow__u_nc", (0.85, 0.95, 1.0)).box((-4.0, 2.26, -5.575), (-1.6, 2.4, -5.565))
    # Posters on the side walls.
    poster = m.deco("m_mart_poster__nc", (1, 1, 1))
    poster.quad((x1 - 0.01, 1.4, -3.0), (x1 - 0.01, 1.4, -1.8), (x1 - 0.01, 2.2, -1.8), (x1 - 0.01, 2.2, -3.0),
                uvs=[(0, 1), (1, 1), (1, 0), (0, 0)])
    return m


# ---------------------------------------------------------------------------------------- facade kit
def _frame_on(face, front, frame, sill, a, b, y0, y1, bars=(1, 0), reach=0.16):
    """A window frame and sill in a recess of a front facing along face (x, X, z or Z)."""
    inset = 0.1 if face in "xz" else -0.1
    if face in "zZ":
        window_frame_z(frame, sill, front + inset, a, b, y0, y1, 1 if face == "Z" else -1, bars=bars, sill_reach=reach)
    else:
        window_frame_x(frame, sill, front + inset, a, b, y0, y1, 1 if face == "X" else -1, bars=bars)


def _band(g, face, front, u0, u1, y0, y1, out):
    """A slab standing out of a front by out: a string course, a cornice, a fascia."""
    if face == "Z":
        g.box((u0, y0, front), (u1, y1, front + out), skip="z")
    elif face == "z":
        g.box((u0, y0, front - out), (u1, y1, front), skip="Z")
    elif face == "X":
        g.box((front, y0, u0), (front + out, y1, u1), skip="x")
    else:
        g.box((front - out, y0, u0), (front, y1, u1), skip="X")


def _face_quad(g, face, front, u0, u1, y0, y1, colour_off=0.0):
    """A flat panel on a front's plane, nudged toward the street by colour_off."""
    n = {"Z": (0, 0, 1), "z": (0, 0, -1), "X": (1, 0, 0), "x": (-1, 0, 0)}[face]
    t = front + colour_off * (1 if face in "XZ" else -1)
    if face in "zZ":
        g.quad((u0, y0, t), (u1, y0, t), (u1, y1, t), (u0, y1, t), facing=n, uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    else:
        g.quad((t, y0, u0), (t, y0, u1), (t, y1, u1), (t, y1, u0), facing=n, uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])


def storeys(m, lo, hi, face, storey=2.8, bay=3.0, win=(1.1, 1.5), sill_y=0.8, mat="m_brick_wall", uv=0.55,
            name=None, first=0, lit=0.0, seed=0, extra=(), top_course=True, bars=(1, 0)):
    """A building front of storeys with a recessed window in every bay, frames, sills, lintels, a string
    course at each floor line and a cornice. name makes it a collision wall (its box stays lo..hi);
    first skips the lower storeys (left to the caller); lit is the share of windows lit from inside;
    extra adds openings (u0, u1, y0, y1) of the caller's own (doors, shop windows)."""
    along = 0 if face in "zZ" else 2
    front = hi[2 - along] if face in "XZ" else lo[2 - along]
    u0, u1, y0, y1 = lo[along], hi[along], lo[1], hi[1]
    count = max(1, int((u1 - u0) // bay))
    pitch = (u1 - u0) / count
    holes, windows = list(extra), []
    k = 0
    while y0 + (k + 1) * storey <= y1 + 0.01:
        if k >= first:
            for i in range(count):
                c = u0 + (i + 0.5) * pitch
                wy = y0 + k * storey + sill_y
                win_hole = (c - win[0] / 2, c + win[0] / 2, wy, min(wy + win[1], y0 + (k + 1) * storey - 0.3))
                holes.append(win_hole)
                windows.append((win_hole, (i * 7 + k * 13 + seed * 5) % 100 < lit * 100))
        k += 1
    g = Geo(uv)
    glass = m.deco("m_window_dark__s60", (0.16, 0.19, 0.24))
    g.wall(lo, hi, face, holes, depth=0.14, back=glass, with_rear=False)
    if name:
        m.solid(name, mat, g)
    else:
        m.deco(mat + "__nc" if "__" not in mat else mat, uv=uv).merge(g)
    frame = m.deco("m_frame_painted", (0.86, 0.86, 0.82))
    sill = m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0)
    glow = m.deco("m_window_lit__u_nc", (0.92, 0.76, 0.48))
    curtain = m.deco("m_curtain__nc", (0.55, 0.42, 0.3))
    back = front - (0.14 if face in "XZ" else -0.14)
    for (a, b, wy0, wy1), on in windows:
        _frame_on(face, front, frame, sill, a, b, wy0, wy1, bars=bars)
        _band(sill, face, front, a - 0.08, b + 0.08, wy1, wy1 + 0.12, 0.04)
        if on:
            _face_quad(glow, face, back, a, b, wy0, wy1, 0.004)
        elif (int(a * 10) + int(wy0 * 10) + seed) % 3 == 0:
            # A drawn curtain on one side of the pane.
            _face_quad(curtain, face, back, a, a + (b - a) * 0.35, wy0, wy1, 0.006)
    for j in range(1, k):
        if j > first or (j == first and first > 0):
            _band(sill, face, front, u0, u1, y0 + j * storey - 0.05, y0 + j * storey + 0.07, 0.05)
    if top_course:
        _band(sill, face, front, u0, u1, y1 - 0.18, y1, 0.12)
        _band(sill, face, front, u0, u1, y1 - 0.3, y1 - 0.18, 0.06)
    return holes


def car(m, x, z, colour, length=4.1, width=1.7, y=0.0, heading=1, solid=None):
    """A parked saloon along z: body, cabin with glazing, wheels, lamps; solid names the body a
    collision wall."""
    body = m.deco("m_car_paint__s60", colour)
    glass = m.deco("m_car_glass__s80", (0.1, 0.12, 0.15))
    dark = m.deco("m_rubber__nc", (0.05, 0.05, 0.05))
    chrome = m.deco("m_chrome__s80", (0.7, 0.72, 0.74))
    x0, x1, z0, z1 = x - width / 2, x + width / 2, z - length / 2, z + length / 2
    if solid:
        hull = Geo(0.5)
        hull.box((x0, y + 0.28, z0), (x1, y + 0.78, z1))
        m.solid(solid, "m_car_paint__s60", hull, colour)
    else:
        body.box((x0, y + 0.28, z0), (x1, y + 0.78, z1))
    body.box((x0 + 0.02, y + 0.22, z0 + 0.12), (x1 - 0.02, y + 0.28, z1 - 0.12), skip="Y")
    # Cabin: a box with its windscreens sloped.
    c0, c1 = z0 + length * 0.3, z0 + length * 0.72
    top = y + 1.3
    ix0, ix1 = x0 + 0.12, x1 - 0.12
    body.box((ix0, top - 0.04, c0 + 0.35), (ix1, top, c1 - 0.3))
    glass.quad((ix0, y + 0.78, c0), (ix1, y + 0.78, c0), (ix1, top - 0.04, c0 + 0.35), (ix0, top - 0.04, c0 + 0.35),
               facing=(0, 0.5, -1))
    glass.quad((ix0, y + 0.78, c1), (ix1, y + 0.78, c1), (ix1, top - 0.04, c1 - 0.3), (ix0, top - 0.04, c1 - 0.3),
               facing=(0, 0.5, 1))
    for xx, f in ((ix0, -1), (ix1, 1)):
        glass.quad((xx, y + 0.78, c0), (xx, y + 0.78, c1), (xx, top - 0.04, c1 - 0.3), (xx, top - 0.04, c0 + 0.35),
                   facing=(f, 0, 0))
        body.box((xx - 0.02, y + 0.78, (c0 + c1) / 2 - 0.04), (xx + 0.02, top - 0.04, (c0 + c1) / 2 + 0.04))
    for wz in (z0 + 0.75, z1 - 0.75):
        for wx in (x0 - 0.01, x1 - 0.21):
            dark.cylinder((wx, y + 0.32, wz), 0.32, 0.22, seg=12, axis="x")
            chrome.cylinder((wx - 0.005 if wx < x else wx + 0.005, y + 0.32, wz), 0.16, 0.23, seg=8, axis="x")
    chrome.box((x0, y + 0.3, z0 - 0.06), (x1, y + 0.4, z0))
    chrome.box((x0, y + 0.3, z1), (x1, y + 0.4, z1 + 0.06))
    front_z, rear_z = (z1, z0) if heading > 0 else (z0, z1)
    lamp = m.deco("m_car_lamp__u_nc", (0.95, 0.92, 0.8))
    tail = m.deco("m_car_tail__u_nc", (0.6, 0.05, 0.04))
    for lx in (x0 + 0.2, x1 - 0.45):
        lamp.box((lx, y + 0.55, min(front_z, front_z + 0.01 * heading)), (lx + 0.25, y + 0.68, max(front_z, front_z + 0.01 * heading)))
        tail.box((lx, y + 0.58, min(rear_z, rear_z - 0.01 * heading)), (lx + 0.25, y + 0.7, max(rear_z, rear_z - 0.01 * heading)))


def bin_bags(m, x, z, y=0.0, n=3):
    bag = m.deco("m_bin_bag__s50", (0.06, 0.06, 0.07))
    for i in range(n):
        a = i * 2.1
        bag.lump((x + 0.32 * math.cos(a) * (i > 0), y + 0.22, z + 0.3 * math.sin(a) * (i > 0)), 0.3, 0.28, 0.26,
                 seg=8, rings=4, squash=0.3)


def bollard_row(m, xs, zs, y=0.0):
    pole = m.deco("m_lamp_pole__s30", (0.14, 0.16, 0.15))
    head = m.deco("m_lamp_head__s30", (0.2, 0.22, 0.2))
    for x in xs:
        for z in zs:
            pole.cylinder((x, y, z), 0.08, 0.85, seg=8)
            head.cylinder((x, y + 0.85, z), 0.09, 0.05, seg=8)


def shop_bay_z(m, face, front, a, b, y0, y1, sign_colour, shutter=False):
    """A shop window in a ground-floor opening: glass or a roller shutter, a fascia above."""
    if shutter:
        slats = m.deco("m_shutter__s40", (0.5, 0.52, 0.5))
        back = front - (0.14 if face in "XZ" else -0.14)
        y = y0
        while y < y1 - 0.01:
            _band(slats, face, back, a, b, y, min(y + 0.08, y1), 0.03)
            y += 0.1
    else:
        glass = m.deco("m_mart_glass__a50_s80", (0.8, 0.9, 0.9))
        _face_quad(glass, face, front, a, b, y0, y1, -0.03)
    frame = m.deco("m_shopfront_frame__s40", (0.12, 0.32, 0.22))
    _band(frame, face, front, a - 0.06, a, y0, y1, 0.05)
    _band(frame, face, front, b, b + 0.06, y0, y1, 0.05)
    _band(m.deco("m_fascia_" + "%02d%02d%02d" % tuple(int(c * 99) for c in sign_colour), sign_colour),
          face, front, a - 0.15, b + 0.15, y1 + 0.1, y1 + 0.55, 0.12)


# ---------------------------------------------------------------------------------------- edge, maint, tape01
EDGE_LAMPS = ((-3.8, -1.0, 0.9), (3.8, -8.0, -0.9), (-3.8, -13.5, 0.9))  # x, z, arm; scene_edge.lua lights them


def map_edge():
    """Tape 2's street at dawn: a dead end between shop fronts and flats that runs out into nothing."""
    m = Map()
    # The road runs along z: across it the picture spans only the band clear of its painted dash.
    road = Geo(0.5)
    road.quad((-3.2, 0, 2), (3.2, 0, 2), (3.2, 0, -20), (-3.2, 0, -20),
              uvs=[(-0.27, 0.55), (-0.27, 1.4), (2.67, 1.4), (2.67, 0.55)], facing=(0, 1, 0))
    m.solid("floor_ground", "m_asphalt__wet", road)
    m.floor("pavement_left", "m_sidewalk", -8, -20, -3.2, 2, 0.12)
    m.floor("pavement_right", "m_sidewalk", 3.2, -20, 8, 2, 0.12)
    # The concrete ground storeys are the walls the player meets; flats rise above them.
    doors = {"left": [(-12.4, -11.3, 0.12, 2.3), (-1.2, -0.1, 0.12, 2.3)],
             "right": [(-9.0, -7.9, 0.12, 2.3), (-2.9, -1.8, 0.12, 2.3)]}
    shops = {"left": [(-18.6, -13.4, 0.6, 2.3), (-9.8, -2.6, 0.6, 2.3)],
             "right": [(-18.8, -10.2, 0.6, 2.3), (-6.8, -3.6, 0.6, 2.3), (-0.8, 1.6, 0.6, 2.3)]}
    for side, lo, hi, face, front in (("left", (-8.2, 0, -20), (-8, 3, 2), "X", -8.0),
                                      ("right", (8, 0, -20), (8.2, 3, 2), "x", 8.0)):
        g = Geo(0.5)
        holes = doors[side] + shops[side]
        glass = m.deco("m_window_dark__s60", (0.16, 0.19, 0.24))
        g.wall(lo, hi, face, holes, depth=0.14, back=glass, with_rear=False)
        m.solid("wall_" + side, "m_bunker_concrete", g)
        leaf = m.deco("m_steel_door")
        for (a, b, y0, y1) in doors[side]:
            _face_quad(leaf, face, front - (0.1 if face == "X" else -0.1), a, b, y0, y1)
            _band(m.deco("m_door_frame_steel__s40", (0.32, 0.34, 0.36)), face, front, a - 0.08, b + 0.08, y1, y1 + 0.08, 0.04)
        colours = [(0.55, 0.12, 0.1), (0.1, 0.22, 0.4), (0.2, 0.36, 0.18)]
        for i, (a, b, y0, y1) in enumerate(shops[side]):
            shop_bay_z(m, face, front, a, b, y0, y1, colours[i % 3], shutter=(i + (side == "right")) % 2 == 0)
        # Flats above: brick on one block, render on the next, with a party-wall pilaster between.
        blocks = [(-20, -9.0, "m_brick_wall", 4), (-9.0, 2, "m_mart_wall", 3)] if side == "left" else \
                 [(-20, -12.0, "m_mart_wall", 3), (-12.0, 2, "m_brick_wall", 4)]
        for n, (z0, z1, mat, count) in enumerate(blocks):
            top = 3 + count * 2.7 + 0.4
            if face == "X":
                blo, bhi = (-8.5, 3, z0), (-8.0, top, z1)
            else:
                blo, bhi = (8.0, 3, z0), (8.5, top, z1)
            storeys(m, blo, bhi, face, storey=2.7, bay=2.9, sill_y=0.75, mat=mat, uv=0.55 if "brick" in mat else 0.4,
                    lit=0.22, seed=n + (side == "right") * 3)
            pil = m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0)
            _band(pil, face, front, z0 - 0.15, z0 + 0.15, 0, top, 0.12)
        # A concrete band between the shops and the flats.
        _band(m.deco("m_bunker_concrete__nc", uv=0.5), face, front, -20, 2, 2.85, 3.1, 0.18)
    # Across the back, the cross street's terrace closes the view behind the player.
    back = Geo(0.55)
    back.box((-8.2, 0, 2.0), (8.2, 3, 2.2))
    m.solid("wall_back", "m_brick_wall", back)
    storeys(m, (-8.2, 0, 2.0), (8.2, 11.2, 2.3), "z", storey=2.7, bay=3.2, mat="m_brick_wall", lit=0.2, seed=9)
    m.box("voidsolid_edge", "m_bunker_concrete__vm", (-8, 0, -16.2), (8, 3, -16))
    m.box("voidclimax_rift", "m_sky_overcast__u_vi", (-3, 0, -19), (3, 4, -18.9))
    m.box("sky_dome", "m_sky_overcast__u_sky", (-40, 25, -40), (40, 26, 40))
    # Kerbs, gutters with drains, a centre line that runs on into the void.
    kerb = m.deco("m_kerb", (0.62, 0.61, 0.58), uv=1.2)
    for xa, xb in ((-3.4, -3.2), (3.2, 3.4)):
        kerb.box((xa, 0, -20), (xb, 0.125, 2.0), skip="y")
    paint = m.deco("m_road_paint__nc", (0.85, 0.84, 0.78))
    for z in range(-20, 2, 3):
        paint.quad((-0.06, 0.004, z + 1.6), (0.06, 0.004, z + 1.6), (0.06, 0.004, z), (-0.06, 0.004, z))
    for xa, xb in ((-3.2, -3.05), (3.05, 3.2)):
        paint.quad((xa, 0.004, 2.0), (xb, 0.004, 2.0), (xb, 0.004, -20), (xa, 0.004, -20))
    drain = m.deco("m_storm_drain__nc")
    for x, z in ((-2.9, -4.0), (2.9, -11.0)):
        drain.quad((x - 0.25, 0.006, z + 0.45), (x + 0.25, 0.006, z + 0.45), (x + 0.25, 0.006, z - 0.45),
                   (x - 0.25, 0.006, z - 0.45), uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    m.deco("m_manhole__s40", (0.22, 0.22, 0.22)).cylinder((1.1, 0.0, -7.5), 0.34, 0.012, seg=14)
    # Street lamps, bollards, a bench, a bin and bags by the shops; a car left at the kerb.
    pole = m.deco("m_lamp_pole__s30", (0.14, 0.16, 0.15))
    head = m.deco("m_lamp_head__s30", (0.2, 0.22, 0.2))
    glow = m.deco("m_lamp_glass__u_nc_em90", (1.0, 0.86, 0.62))
    for x, z, arm in EDGE_LAMPS:
        lamp_post(pole, head, glow, x, z, y=0.12, height=4.6, arm=(arm, 0.0))
    bollard_row(m, (3.75,), (-1.5, -3.0, -13.5, -15.0), y=0.12)
    bench = m.deco("m_wood_mid", WOOD)
    for dx in (0.0, 0.14, 0.28):
        bench.box((7.2 - dx, 0.58, -6.6), (7.3 - dx, 0.62, -4.8))
    bench.box((7.6, 0.75, -6.6), (7.65, 0.95, -4.8))
    for z in (-6.5, -4.9):
        pole.box((6.9, 0.12, z - 0.03), (7.66, 0.58, z + 0.03))
    bin_body = m.deco("m_bin_green", (0.18, 0.3, 0.2))
    bin_body.cylinder((4.2, 0.12, -4.2), 0.24, 0.85, seg=10)
    head.cylinder((4.2, 0.97, -4.2), 0.26, 0.06, seg=10)
    bin_bags(m, -7.3, -13.0, y=0.12)
    bin_bags(m, 7.3, -9.6, y=0.12, n=2)
    car(m, -2.25, -9.6, (0.45, 0.5, 0.56), heading=-1, solid="wall_car")
    # A phone cable strung across the street between the flats.
    m.deco("m_lamp_pole__s30").box((-8.0, 7.6, -5.03), (8.0, 7.63, -5.0))
    return m


def map_maint():
    m = Map()
    x0, z0, x1, z1, top = -2.0, -1.5, 2.0, 3.0, 2.6
    m.floor("concrete", "m_bunker_concrete", x0, z0, x1, z1)
    room_walls(m, "m_cinderblock", x0, z0, x1, z1, top, door=("s", 0.0, 1.0), uv=0.6)
    m.box("ceiling", "m_bunker_concrete__nc", (x0, top, z0), (x1, top + 0.05, z1))
    paint = m.deco("m_floor_paint__nc", (0.7, 0.6, 0.16))
    for (a, b) in ((-0.5, -0.44), (0.44, 0.5)):
        paint.quad((a, 0.004, 3.0), (b, 0.004, 3.0), (b, 0.004, 1.9), (a, 0.004, 1.9))
    skirting(m.deco("m_skirting_vinyl", (0.18, 0.18, 0.18)), x0, z0, x1, z1, h=0.1, d=0.015, gaps=[("s", -0.5, 0.5)])
    frame = m.deco("m_door_frame_steel__s40", (0.32, 0.34, 0.36))
    casing_z(frame, -0.5, 0.5, 0.0, 2.1, z1, -1, w=0.06)
    m.deco("m_cinderblock", uv=0.6).box((-0.5, 2.1, z1), (0.5, top, z1 + 0.1))
    pipe = m.deco("m_pipe__s30", (0.36, 0.4, 0.36))
    pipe.cylinder((x0, 2.35, -1.4), 0.06, 4.0, seg=8, axis="x", caps=False)
    pipe.cylinder((x0, 2.15, -1.38), 0.035, 4.0, seg=6, axis="x", caps=False)
    pipe.cylinder((1.85, 0, -1.4), 0.05, 2.35, seg=8, caps=False)
    for x in (-1.5, -0.5, 0.5, 1.5):
        pipe.box((x - 0.02, 2.1, -1.5), (x + 0.02, 2.45, -1.44))
    box = m.deco("m_fuse_box__s30", (0.46, 0.48, 0.44))
    box.box((x1 - 0.12, 1.2, 0.4), (x1, 1.8, 0.9), skip="X")
    m.deco("m_warning_label__nc", (0.85, 0.7, 0.1)).box((x1 - 0.125, 1.62, 0.55), (x1 - 0.12, 1.72, 0.75), skip="X")
    cage = m.deco("m_bulb_cage", (0.12, 0.12, 0.12))
    cage.cylinder((0, 2.35, 0), 0.012, 0.25, seg=4, caps=False)
    cage.cylinder((0, 2.2, 0), 0.07, 0.15, seg=6, caps=False)
    m.deco("m_bulb__u_nc_em99", (1.0, 0.78, 0.5)).lump((0, 2.25, 0), 0.05, 0.06, 0.05, seg=6, rings=3)
    drain = m.deco("m_storm_drain__nc")
    drain.quad((-0.2, 0.003, 0.7), (0.2, 0.003, 0.7), (0.2, 0.003, 0.3), (-0.2, 0.003, 0.3),
               uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    return m


def far_side(m, z, x0, x1, y=0.14, lit=0.3, seed=0):
    """The road's far side: a kerb and pavement, then a terrace of four buildings of different heights
    and fronts, shops on the ground floor (decoration only, beyond the walkable bounds)."""
    m.deco("m_sidewalk__nc", uv=0.5).quad((x0, y, z + 1.6), (x1, y, z + 1.6), (x1, y, z), (x0, y, z))
    m.deco("m_kerb", (0.66, 0.65, 0.62), uv=1.2).box((x0, y - 0.14, z), (x1, y + 0.005, z + 0.2), skip="y")
    front = z + 1.6
    looks = [("m_brick_wall", 0.55, 3), ("m_mart_wall", 0.4, 4), ("m_cinderblock", 0.6, 3), ("m_brick_wall", 0.5, 5)]
    width = (x1 - x0) / 4
    colours = [(0.55, 0.12, 0.1), (0.1, 0.22, 0.4), (0.2, 0.36, 0.18), (0.5, 0.4, 0.1)]
    for i, (mat, uv, count) in enumerate(looks):
        a, b = x0 + i * width, x0 + (i + 1) * width
        top = y + 3.2 + count * 2.8 + 0.4
        storeys(m, (a, 3.2 + y, front), (b, top, front + 0.4), "z", storey=2.8, bay=3.0, mat=mat, uv=uv, lit=lit,
                seed=seed + i)
        g = Geo(0.5)
        shop = (a + 0.8, b - 2.4, y + 0.5, y + 2.4)
        door = (b - 1.9, b - 0.9, y, y + 2.3)
        g.wall((a, y - 0.14, front), (b, y + 3.2, front + 0.4), "z", [shop, door], depth=0.14,
               back=m.deco("m_window_dark__s60", (0.16, 0.19, 0.24)), with_rear=False)
        m.deco("m_bunker_concrete__nc", uv=0.5).merge(g)
        shop_bay_z(m, "z", front, shop[0], shop[1], shop[2], shop[3], colours[i], shutter=(i + seed) % 2 == 1)
        _face_quad(m.deco("m_steel_door"), "z", front + 0.1, door[0], door[1], door[2], door[3])
        if (i + seed) % 2 == 0:
            # The shop is open late: its window glows.
            _face_quad(m.deco("m_window_lit__u_nc", (0.92, 0.76, 0.48)), "z", front + 0.14, shop[0], shop[1],
                       shop[2], shop[3], 0.004)
        _band(m.deco("m_stone_trim", (0.7, 0.68, 0.62), uv=1.0), "z", front, a - 0.1, a + 0.1, y, top, 0.1)


def skyline(m, z, x0, x1, base, seed=0, lit=0.25):
    """Taller blocks set back behind a street front: only their upper storeys show over it."""
    x = x0
    i = 0
    heights = [14.0, 11.0, 17.0, 12.5, 15.5]
    while x < x1 - 0.1:
        w = min(7.0 + 2 * ((i + seed) % 3), x1 - x)
        mat, uv = (("m_brick_wall", 0.5), ("m_mart_wall", 0.35), ("m_bunker_concrete", 0.4))[(i + seed) % 3]
        top = heights[(i + seed) % len(heights)]
        storeys(m, (x, base, z - 0.4), (x + w, top, z), "Z", storey=2.8, bay=2.6, win=(1.0, 1.4), mat=mat, uv=uv,
                lit=lit, seed=seed + i * 3, bars=(0, 0))
        x += w
        i += 1


def map_tape01():
    """The night of tape 1: the street's north side and its alley, with the road and the far side."""
    m = Map()
    m.floor("sidewalk", "m_sidewalk", -6, -14, 12, 6, 0.14)
    alley(m, with_door=False)
    facade_north(m, -6, 12, 6, exclude=[(5.3, 9.7)])
    m.box("sky_dome", "m_sky_night__u_sky", (-40, 25, -40), (40, 26, 40))
    # Upper storeys over the north front, a lit window or two, and blocks behind it.
    storeys(m, (-6, 6, -14.2), (5.3, 9.1, -14.0), "Z", storey=2.9, bay=3.6, win=(1.1, 1.5), sill_y=0.8, lit=0.4,
            seed=2, top_course=True)
    storeys(m, (9.7, 6, -14.2), (12, 8.8, -14.0), "Z", storey=2.8, bay=2.3, lit=0.5, seed=5)
    skyline(m, -18.0, -6, 12, 5.5, seed=1, lit=0.3)
    glow = m.deco("m_window_lit__u_nc", (0.92, 0.76, 0.48))
    for a, y0 in ((1.0 - 6 + 3.6 * 1, 1.3), (1.0 - 6 + 3.6 * 3, 3.6)):
        glow.quad((a, y0, -14.135), (a + 1.1, y0, -14.135), (a + 1.1, y0 + 1.5, -14.135), (a, y0 + 1.5, -14.135))
    # The side streets' corner buildings.
    for name, lo, hi, face in (("wall_west", (-6.2, 0, -14), (-6, 8.4, 6), "X"), ("wall_east", (12, 0, -14), (12.2, 8.4, 6), "x")):
        storeys(m, lo, hi, face, storey=2.8, bay=3.4, mat="m_brick_wall", name=name, lit=0.3, seed=len(name))
    # Kerb, the road and the far side.
    m.deco("m_kerb", (0.66, 0.65, 0.62), uv=1.2).box((-6, 0.0, 5.8), (12, 0.175, 6.0), skip="y")
    m.deco("m_asphalt__wet_nc", uv=0.5).quad((-6, 0.0, 10.0), (12, 0.0, 10.0), (12, 0.0, 6.0), (-6, 0.0, 6.0))
    paint = m.deco("m_road_paint__nc", (0.85, 0.82, 0.6))
    for x in range(-6, 12, 3):
        paint.quad((x, 0.003, 8.05), (x + 1.5, 0.003, 8.05), (x + 1.5, 0.003, 7.95), (x, 0.003, 7.95))
    far_side(m, 10.0, -6, 12, y=0.14, lit=0.45, seed=1)
    car(m, -1.0, 7.0, (0.5, 0.1, 0.08), heading=1)
    # Street lamps (scene_tape01.lua lights them), bollards, a post box, bags by the alley.
    pole = m.deco("m_lamp_pole__s30", (0.14, 0.16, 0.15))
    head = m.deco("m_lamp_head__s30", (0.2, 0.22, 0.2))
    lamp_glow = m.deco("m_lamp_glass__u_nc_em90", (1.0, 0.86, 0.62))
    for x, z in TAPE01_LAMPS:
        lamp_post(pole, head, lamp_glow, x, z, height=4.4, arm=(0.0, 0.9))
    bollard_row(m, (-2.0, 10.5), (5.55,), y=0.14)
    post = m.deco("m_post_box__s40", (0.6, 0.06, 0.05))
    post.cylinder((-4.6, 0.14, 4.9), 0.26, 1.25, seg=12)
    post.lump((-4.6, 1.39, 4.9), 0.26, 0.12, 0.26, seg=12, rings=3, squash=0.95)
    m.deco("m_rubber__nc", (0.05, 0.05, 0.05)).box((-4.72, 1.05, 4.62), (-4.48, 1.09, 4.66))
    bin_bags(m, 4.8, -7.6, y=0.14)
    bin_bags(m, 10.4, -13.3, y=0.14, n=2)
    crate = m.deco("m_crate_wood", (0.45, 0.32, 0.2), uv=2.0)
    crate.box((-5.5, 0.14, -13.5), (-4.8, 0.74, -12.8))
    crate.box((-5.45, 0.74, -13.45), (-4.95, 1.2, -12.95))
    return m


TAPE01_LAMPS = ((-3.0, 5.2), (10.0, 5.2))  # x, z of the posts; the heads hang 0.9 toward the road


def maps():
    out = {}
    for key, build in (("apartment", map_apartment), ("street", map_street), ("minimart", map_minimart),
                       ("edge", map_edge), ("maint", map_maint), ("tape01", map_tape01)):
        out[key] = build().write(key)
    return out


# ---------------------------------------------------------------------------------------- props
def frame_of(origin=(0, 0, 0), yaw=0.0, pitch=0.0, roll=0.0):
    """A point transform: roll about z, pitch about x, yaw about y (degrees), then origin."""
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    cr, sr = math.cos(math.radians(roll)), math.sin(math.radians(roll))

    def f(p):
        x, y, z = p
        x, y = x * cr - y * sr, x * sr + y * cr
        y, z = y * cp - z * sp, y * sp + z * cp
        x, z = x * cy + z * sy, -x * sy + z * cy
        return (x + origin[0], y + origin[1], z + origin[2])
    return f


class Prop:
    """A static model: named meshes of one colour each."""

    def __init__(self):
        self.parts = []  # (mesh name, colour, Geo)

    def part(self, name, colour, uv=4.0):
        for n, c, g in self.parts:
            if n == name:
                return g
        g = Geo(uv)
        self.parts.append((name, colour, g))
        return g

    def write(self, name):
        doc, buf = _doc(), Buffer()
        for mesh_name, colour, geo in self.parts:
            if geo.idx:
                _mesh(doc, buf, mesh_name, geo, _material(doc, mesh_name + "_mat", colour))
        return _finish(doc, buf, name + ".bin")


def prop_watch():
    p = Prop()
    strap = p.part("watch_strap", (0.2, 0.15, 0.1))
    case = p.part("watch_case", (0.62, 0.6, 0.56))
    dial = p.part("watch_dial", (0.85, 0.82, 0.7))
    case.cylinder((0, 0.0, 0), 0.02, 0.011, seg=14)
    case.cylinder((0, 0.011, 0), 0.02, 0.002, seg=14, r_top=0.017, caps=False)
    dial.cylinder((0, 0.0125, 0), 0.0165, 0.0005, seg=14, caps=True)
    case.cylinder((0.02, 0.0055, 0), 0.003, 0.004, seg=6, axis="x")
    for sgn in (-1, 1):
        for dx in (-0.011, 0.008):
            case.box((dx, 0.003, sgn * 0.017 if sgn > 0 else -0.023), (dx + 0.003, 0.009, 0.023 if sgn > 0 else -0.017))
        # links of the strap curving down and under
        for k in range(5):
            a0, a1 = k * 0.32, (k + 1) * 0.32
            z0, z1 = 0.021 + 0.022 * math.sin(a0), 0.021 + 0.022 * math.sin(a1)
            y0, y1 = 0.022 * math.cos(a0) - 0.016, 0.022 * math.cos(a1) - 0.016
            strap.quad((-0.014, y0, sgn * z0), (0.014, y0, sgn * z0), (0.014, y1, sgn * z1), (-0.014, y1, sgn * z1),
                       facing=(0, 1, 0) if k == 0 else (0, y0 + y1 + 0.032, sgn * (z0 + z1 - 0.042)))
            strap.quad((-0.014, y0 - 0.003, sgn * z0), (0.014, y0 - 0.003, sgn * z0), (0.014, y1 - 0.003, sgn * z1),
                       (-0.014, y1 - 0.003, sgn * z1), facing=(0, -(y0 + y1 + 0.032), -sgn * (z0 + z1 - 0.042)))
    case.box((-0.008, -0.03, -0.012), (0.008, -0.026, 0.012))  # buckle under the wrist
    return p


def prop_camcorder():
    p = Prop()
    body = p.part("camcorder_body", (0.15, 0.15, 0.17))
    trim = p.part("camcorder_trim", (0.3, 0.3, 0.32))
    lens = p.part("camcorder_lens", (0.05, 0.05, 0.06))
    glass = p.part("camcorder_glass", (0.12, 0.16, 0.24))
    red = p.part("camcorder_record", (0.8, 0.08, 0.06))
    body.box((-0.05, -0.06, -0.11), (0.05, 0.04, 0.11))
    body.box((-0.045, 0.04, -0.1), (0.045, 0.06, 0.08))
    lens.cylinder((0, 0.0, -0.11), 0.034, -0.07, seg=12, axis="z", caps=False)
    lens.cylinder((0, 0.0, -0.18), 0.038, -0.012, seg=12, axis="z")
    glass.cylinder((0, 0.0, -0.192), 0.03, -0.002, seg=12, axis="z")
    trim.box((-0.03, 0.06, -0.02), (-0.005, 0.075, 0.12))
    trim.cylinder((-0.018, 0.068, 0.12), 0.014, 0.04, seg=8, axis="z")
    glass.cylinder((-0.018, 0.068, 0.16), 0.01, 0.002, seg=8, axis="z")
    trim.box((0.05, -0.03, -0.07), (0.065, 0.03, 0.06))  # hand strap
    trim.box((-0.056, -0.04, -0.05), (-0.05, 0.02, 0.06))  # tape door
    red.box((0.01, 0.06, 0.05), (0.022, 0.066, 0.062))
    for k in range(3):
        trim.box((-0.03 + k * 0.02, 0.04, 0.085), (-0.018 + k * 0.02, 0.046, 0.1))
    return p


def prop_tape():
    p = Prop()
    shell = p.part("tape_shell", (0.1, 0.1, 0.1))
    label = p.part("tape_label", (0.9, 0.9, 0.85))
    window = p.part("tape_window", (0.03, 0.03, 0.035))
    reel = p.part("tape_reel", (0.6, 0.6, 0.6))
    shell.box((-0.046, -0.0115, -0.03), (0.046, 0.0115, 0.03), skip="Y")
    # the top with two reel windows
    top = 0.0115
    shell.quad((-0.046, top, 0.03), (0.046, top, 0.03), (0.046, top, 0.012), (-0.046, top, 0.012))
    shell.quad((-0.046, top, -0.012), (0.046, top, -0.012), (0.046, top, -0.03), (-0.046, top, -0.03))
    shell.quad((-0.046, top, 0.012), (-0.032, top, 0.012), (-0.032, top, -0.012), (-0.046, top, -0.012))
    shell.quad((-0.008, top, 0.012), (0.008, top, 0.012), (0.008, top, -0.012), (-0.008, top, -0.012))
    shell.quad((0.032, top, 0.012), (0.046, top, 0.012), (0.046, top, -0.012), (0.032, top, -0.012))
    for cx in (-0.02, 0.02):
        window.box((cx - 0.012, 0.004, -0.012), (cx + 0.012, top - 0.0005, 0.012), skip="y")
        reel.cylinder((cx, 0.004, 0), 0.006, 0.006, seg=8)
    label.box((-0.03, -0.0115, 0.0301), (0.03, 0.006, 0.0311))
    label.box((-0.04, top, 0.014), (0.04, top + 0.0008, 0.028))
    shell.box((-0.044, -0.0115, -0.034), (0.044, 0.009, -0.03))  # tape door lip
    return p


def prop_briefcase():
    p = Prop()
    body = p.part("case_body", (0.22, 0.14, 0.08))
    handle = p.part("case_handle", (0.1, 0.07, 0.04))
    brass = p.part("case_latches", (0.7, 0.58, 0.3))
    body.box((-0.225, -0.36, -0.05), (0.225, -0.04, 0.05))
    handle.box((-0.075, -0.03, -0.014), (0.075, -0.005, 0.014))
    for x in (-0.075, 0.06):
        handle.box((x, -0.04, -0.014), (x + 0.015, -0.005, 0.014))
    for x in (-0.16, 0.13):
        brass.box((x, -0.075, -0.056), (x + 0.03, -0.05, 0.056))
    for x in (-0.225, 0.205):
        for y in (-0.36, -0.06):
            brass.box((x - 0.004, y - 0.004, -0.054), (x + 0.024, y + 0.024, 0.054))
    body.box((-0.227, -0.2, -0.052), (0.227, -0.19, 0.052))  # lid seam
    return p


def prop_keypad():
    p = Prop()
    body = p.part("keypad_body", (0.3, 0.3, 0.32))
    keys = p.part("keypad_keys", (0.7, 0.7, 0.66))
    screen = p.part("keypad_display", (0.1, 0.28, 0.12))
    body.box((-0.06, -0.09, -0.015), (0.06, 0.09, 0.012))
    body.box((-0.052, -0.082, 0.012), (0.052, 0.082, 0.016))
    for r in range(4):
        for c in range(3):
            x, y = -0.03 + c * 0.03, 0.0 - r * 0.022
            keys.box((x - 0.011, y - 0.008, 0.016), (x + 0.011, y + 0.008, 0.022))
    screen.box((-0.04, 0.035, 0.016), (0.04, 0.065, 0.019))
    for x, y in ((-0.05, -0.075), (0.05, -0.075), (-0.05, 0.075), (0.05, 0.075)):
        keys.cylinder((x, y, 0.016), 0.003, 0.002, seg=6, axis="z")
    return p


def prop_tv():
    p = Prop()
    cab = p.part("tv_cabinet", (0.12, 0.11, 0.1))
    bezel = p.part("tv_bezel", (0.2, 0.19, 0.18))
    screen = p.part("tv_screen", (0.2, 0.22, 0.25))
    grille = p.part("tv_grille", (0.05, 0.05, 0.05))
    knob = p.part("tv_knobs", (0.55, 0.55, 0.5))
    stand = p.part("tv_stand", (0.3, 0.2, 0.12))
    # Front bezel round the screen, the cabinet tapering back to the tube's neck.
    bezel.wall((-0.4, 0.0, 0.13), (0.4, 0.6, 0.26), "Z", [(-0.34, 0.26, 0.08, 0.52)], depth=0.012)
    cab.box((-0.4, 0.0, -0.02), (0.4, 0.6, 0.13), skip="Z")
    cab.quad((-0.4, 0.0, -0.02), (-0.4, 0.6, -0.02), (-0.26, 0.5, -0.25), (-0.26, 0.06, -0.25), facing=(-1, 0, -0.5))
    cab.quad((0.4, 0.0, -0.02), (0.26, 0.06, -0.25), (0.26, 0.5, -0.25), (0.4, 0.6, -0.02), facing=(1, 0, -0.5))
    cab.quad((-0.4, 0.6, -0.02), (0.4, 0.6, -0.02), (0.26, 0.5, -0.25), (-0.26, 0.5, -0.25), facing=(0, 1, -0.3))
    cab.quad((-0.4, 0.0, -0.02), (-0.26, 0.06, -0.25), (0.26, 0.06, -0.25), (0.4, 0.0, -0.02), facing=(0, -1, -0.3))
    cab.quad((-0.26, 0.06, -0.25), (-0.26, 0.5, -0.25), (0.26, 0.5, -0.25), (0.26, 0.06, -0.25), facing=(0, 0, -1))
    # The screen: a slightly bulged tube face in the recess, UVs over the whole picture.
    g = screen
    cols, rows = 6, 4
    for i in range(cols):
        for j in range(rows):
            def v(a, b):
                u, t = a / cols, b / rows
                x, y = -0.3 + 0.6 * u, 0.09 + 0.42 * t
                z = 0.251 + 0.006 * math.cos((u - 0.5) * math.pi) * math.cos((t - 0.5) * math.pi)
                return (x, y, z), (u, 1 - t)
            (a, ua), (b, ub), (c, uc), (d, ud) = v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)
            g.quad(a, b, c, d, uvs=[ua, ub, uc, ud], facing=(0, 0, 1))
    for k in range(6):
        grille.box((0.27, 0.12 + k * 0.05, 0.255), (0.37, 0.135 + k * 0.05, 0.262))
    for y in (0.44, 0.36):
        knob.cylinder((0.32, y, 0.26), 0.022, 0.02, seg=10, axis="z")
    knob.box((0.29, 0.06, 0.26), (0.35, 0.085, 0.268))
    # Rabbit-ear aerial on top.
    knob.cylinder((0.0, 0.6, -0.05), 0.05, 0.03, seg=10)
    for yaw in (-28, 28):
        stick = Geo(4.0)
        stick.xform = frame_of((0.0, 0.63, -0.05), roll=yaw)
        stick.cylinder((0, 0, 0), 0.005, 0.42, seg=4)
        knob.merge(stick)
    # A low stand under it reaching the floor (the set rests 0.8 up).
    stand.box((-0.48, -0.06, -0.26), (0.48, 0.0, 0.28))
    stand.box((-0.48, -0.8, -0.26), (0.48, -0.74, 0.28))
    stand.box((-0.48, -0.74, -0.26), (-0.44, -0.06, 0.28))
    stand.box((0.44, -0.74, -0.26), (0.48, -0.06, 0.28))
    stand.box((-0.44, -0.74, -0.26), (0.44, -0.06, -0.23))
    stand.box((-0.44, -0.42, -0.23), (0.44, -0.39, 0.26))
    grille.box((-0.3, -0.36, -0.1), (0.1, -0.28, 0.2))  # a video recorder on the shelf
    knob.box((-0.25, -0.33, 0.2), (-0.05, -0.315, 0.203))
    return p


def prop_booth():
    p = Prop()
    frame = p.part("booth_frame", (0.55, 0.1, 0.08))
    panel = p.part("booth_panels", (0.6, 0.66, 0.68))
    sign = p.part("booth_sign", (0.9, 0.88, 0.8))
    for x in (-0.45, 0.45):
        for z in (-0.45, 0.42):
            frame.box((x - 0.04, 0.0, z - 0.03), (x + 0.04, 2.2, z + 0.03))
    frame.box((-0.5, 2.16, -0.5), (0.5, 2.3, 0.48))
    frame.box((-0.47, 0.0, -0.47), (0.47, 0.06, 0.45))
    sign.box((-0.4, 2.18, 0.48), (0.4, 2.28, 0.49))
    for x in (-0.45, 0.45):
        frame.box((x - 0.02, 0.06, -0.42), (x + 0.02, 0.9, 0.39))
        for y in (0.9, 1.6, 2.1):
            frame.box((x - 0.025, y, -0.42), (x + 0.025, y + 0.04, 0.39))
        panel.box((x - 0.008, 0.94, -0.42), (x + 0.008, 2.1, 0.39))
    frame.box((-0.41, 0.0, -0.47), (0.41, 2.16, -0.43))
    panel.box((-0.41, 1.0, -0.43), (0.41, 1.6, -0.42))
    frame.box((-0.3, 0.95, -0.43), (0.3, 0.98, -0.2))  # directory shelf
    return p


def prop_cradle():
    p = Prop()
    body = p.part("cradle", (0.12, 0.12, 0.12))
    keys = p.part("cradle_keys", (0.6, 0.6, 0.58))
    body.box((-0.1, -0.15, -0.04), (0.1, 0.15, 0.03))
    body.box((-0.085, -0.13, 0.03), (0.085, 0.13, 0.04))
    body.box((-0.11, 0.02, -0.04), (-0.07, 0.1, 0.07))  # hook
    for r in range(4):
        for c in range(3):
            keys.box((-0.035 + c * 0.028 - 0.009, -0.02 - r * 0.025 - 0.008, 0.04),
                     (-0.035 + c * 0.028 + 0.009, -0.02 - r * 0.025 + 0.008, 0.046))
    keys.box((0.02, 0.08, 0.04), (0.07, 0.088, 0.043))  # coin slot
    body.cylinder((0.06, -0.15, 0.0), 0.008, -0.06, seg=6)
    return p


def prop_handset():
    p = Prop()
    g = p.part("handset", (0.08, 0.08, 0.08))
    g.box((-0.018, -0.08, -0.015), (0.018, 0.08, 0.015))
    for y, sgn in ((0.09, 1), (-0.09, -1)):
        g.box((-0.026, y - 0.025, -0.018), (0.026, y + 0.025, 0.03))
        g.cylinder((0, y, 0.03), 0.024, 0.006, seg=10, axis="z")
    return p


def prop_box():
    p = Prop()
    card = p.part("box", (0.62, 0.46, 0.3))
    inside = p.part("box_inside", (0.42, 0.3, 0.19))
    tape = p.part("box_tape", (0.72, 0.62, 0.42))
    w, h, d = 0.3, 0.5, 0.225
    card.box((-w, 0, -d), (w, h, d), skip="Y")
    inside.box((-w + 0.005, 0.005, -d + 0.005), (w - 0.005, h, d - 0.005), skip="Y")
    # the inside faces the other way
    inside.idx = [inside.idx[k + o] for k in range(0, len(inside.idx), 3) for o in (0, 2, 1)]
    inside.nor = [tuple(-v for v in n) for n in inside.nor]
    # four flaps folded out at different angles
    for side, tilt in (("z", 120), ("Z", 105), ("x", 135), ("X", 95)):
        f = Geo(4.0)
        if side in "zZ":
            sgn = 1 if side == "Z" else -1
            f.xform = frame_of((0, h, sgn * d), yaw=0 if sgn > 0 else 180, pitch=tilt)
            f.box((-w, -0.003, 0), (w, 0.003, d * 0.95))
        else:
            sgn = 1 if side == "X" else -1
            f.xform = frame_of((sgn * w, h, 0), yaw=90 if sgn > 0 else -90, pitch=tilt)
            f.box((-d, -0.003, 0), (d, 0.003, w * 0.7))
        card.merge(f)
    tape.box((-0.04, 0.15, d), (0.04, h, d + 0.002))
    tape.box((-0.04, 0.15, -d - 0.002), (0.04, h, -d))
    return p


def prop_curtain():
    p = Prop()
    cloth = p.part("curtain", (0.5, 0.2, 0.22), uv=1.0)
    rod = p.part("curtain_rod", (0.62, 0.54, 0.32))
    folds, y0, y1 = 16, 0.1, 2.5
    for side, (xa, xb) in (("l", (-0.8, -0.1)), ("r", (0.1, 0.8))):
        for i in range(folds):
            for j in range(2):
                def pt(k, t):
                    u = k / folds
                    x = xa + (xb - xa) * u
                    # pleats deepest at the top where the rings gather the cloth
                    z = 0.04 * (1 if k % 2 else -1) * (0.6 + 0.4 * t)
                    return (x, y0 + (y1 - y0) * t, z), (u * 2, t * 2.4)
                (a, ua), (b, ub), (c, uc), (d, ud) = pt(i, j / 2), pt(i + 1, j / 2), pt(i + 1, (j + 1) / 2), pt(i, (j + 1) / 2)
                cloth.quad(a, b, c, d, uvs=[ua, ub, uc, ud])
    rod.cylinder((-0.95, 2.56, 0.0), 0.015, 1.9, seg=6, axis="x")
    for x in (-0.95, 0.95):
        rod.lump((x, 2.56, 0.0), 0.03, 0.03, 0.03, seg=6, rings=3)
    for k in range(12):
        x = -0.75 + k * (1.5 / 11)
        rod.cylinder((x, 2.53, -0.02), 0.02, 0.04, seg=4, axis="z", caps=False)
    return p


def prop_bush():
    p = Prop()
    leaf = p.part("bush", (0.2, 0.36, 0.16))
    dark = p.part("bush_shade", (0.13, 0.25, 0.1))
    for (x, y, z, rx, ry, rz, g) in ((0, 0.42, 0, 0.42, 0.44, 0.4, leaf), (-0.36, 0.3, 0.18, 0.28, 0.3, 0.28, dark),
                                     (0.35, 0.32, -0.12, 0.3, 0.32, 0.32, leaf), (0.12, 0.62, 0.2, 0.26, 0.26, 0.24, leaf),
                                     (-0.22, 0.55, -0.22, 0.26, 0.3, 0.25, dark), (0.38, 0.22, 0.3, 0.2, 0.2, 0.18, dark)):
        g.lump((x, y, z), rx, ry, rz, seg=7, rings=4, squash=0.35)
    return p


def prop_fence():
    p = Prop()
    post = p.part("fence_posts", (0.5, 0.52, 0.5))
    mesh = p.part("fence", (0.6, 0.62, 0.6))
    for x in (-2.0, 0.0, 2.0):
        post.cylinder((x, 0.0, 0.0), 0.04, 2.05, seg=8)
        post.cylinder((x, 2.05, 0.0), 0.05, 0.03, seg=8)
    post.cylinder((-2.0, 1.95, 0.0), 0.025, 4.0, seg=6, axis="x", caps=False)
    post.cylinder((-2.0, 0.08, 0.0), 0.015, 4.0, seg=6, axis="x", caps=False)
    # Diamond wire: two families of diagonal strands clipped to the panel.
    step, w, y0, y1 = 0.16, 0.008, 0.08, 1.95
    for sgn in (1, -1):
        c = -2.0 - (y1 - y0)
        while c < 2.0 + (y1 - y0):
            # strand x = c + sgn * (y - y0) clipped to -2..2
            t0, t1 = 0.0, y1 - y0
            xa, xb = c, c + sgn * (y1 - y0)
            if sgn > 0:
                t0 = max(t0, -2.0 - c)
                t1 = min(t1, 2.0 - c)
            else:
                t0 = max(t0, c - 2.0)
                t1 = min(t1, c + 2.0)
            if t1 > t0:
                a = (c + sgn * t0, y0 + t0)
                b = (c + sgn * t1, y0 + t1)
                mesh.quad((a[0] - w, a[1], 0.0), (a[0] + w, a[1], 0.0), (b[0] + w, b[1], 0.0), (b[0] - w, b[1], 0.0),
                          facing=(0, 0, 1))
            c += step
    return p


def prop_rack():
    p = Prop()
    frame = p.part("rack", (0.4, 0.4, 0.42))
    mags = [p.part("rack_mags_%d" % i, c) for i, c in enumerate(((0.75, 0.2, 0.18), (0.2, 0.35, 0.65),
                                                                    (0.85, 0.75, 0.25), (0.9, 0.9, 0.88)))]
    for x in (-0.6, 0.58):
        frame.box((x, 0.0, -0.175), (x + 0.02, 1.4, 0.175))
    frame.box((-0.6, 0.0, -0.175), (0.6, 1.4, -0.155))
    frame.box((-0.6, 0.0, -0.175), (0.6, 0.08, 0.175))
    for k in range(4):
        y = 0.18 + k * 0.32
        f = Geo(4.0)
        f.xform = frame_of((0, y, 0.0), pitch=-18)
        f.box((-0.58, 0.0, -0.15), (0.58, 0.015, 0.15))
        f.box((-0.58, 0.0, 0.14), (0.58, 0.07, 0.155))
        frame.merge(f)
        for slot in range(5):
            g = mags[(slot + k) % 4]
            mg = Geo(4.0)
            mg.xform = frame_of((-0.46 + slot * 0.23, y + 0.02, 0.12), pitch=-18 - 62)
            mg.box((-0.095, 0.0, 0.0), (0.095, 0.01, 0.27))
            g.merge(mg)
    return p


def prop_tree():
    p = Prop()
    trunk = p.part("trunk", (0.3, 0.22, 0.15), uv=2.0)
    crown = p.part("crown", (0.18, 0.34, 0.15))
    crown2 = p.part("crown_shade", (0.12, 0.24, 0.1))
    trunk.cylinder((0, 0, 0), 0.16, 2.7, seg=8, r_top=0.1)
    for yaw, pitch, length in ((0, 40, 1.0), (120, 45, 0.9), (240, 38, 1.1)):
        b = Geo(2.0)
        b.xform = frame_of((0, 2.5, 0), yaw=yaw, pitch=pitch)
        b.cylinder((0, 0, 0), 0.07, length, seg=6, r_top=0.03)
        trunk.merge(b)
    for (x, y, z, r, g) in ((0, 3.7, 0, 0.95, crown), (0.6, 3.3, 0.3, 0.65, crown2), (-0.55, 3.4, -0.3, 0.7, crown),
                            (0.2, 4.2, -0.4, 0.6, crown2), (-0.3, 3.9, 0.55, 0.6, crown)):
        g.lump((x, y, z), r, r * 0.8, r, seg=7, rings=4)
    return p


def props():
    builders = {"item_watch": prop_watch, "item_camcorder": prop_camcorder, "item_vhsc_tape": prop_tape,
                "prop_briefcase": prop_briefcase, "item_keypad": prop_keypad, "apt_tv": prop_tv,
                "street_phonebooth": prop_booth, "street_phone_cradle": prop_cradle,
                "street_phone_handset": prop_handset, "apt_cardboard_box": prop_box, "apt_curtain": prop_curtain,
                "edge_bush": prop_bush, "edge_fence_chainlink": prop_fence, "mart_mag_rack": prop_rack,
                "street_tree": prop_tree}
    return {name: build().write(name) for name, build in builders.items()}

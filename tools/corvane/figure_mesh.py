"""Shaped, skinned figure parts for the rooftop game's models: tapered tubes along joint chains,
ellipsoids and rounded boxes, each vertex weighted to up to four joints, written as one glTF
document with a skin, materials and keyed clips (make_figures.py builds the figures).

All geometry is authored z up with the front along +y and written turned half a turn about z,
like every model of make_corvane_art.py. Deterministic: no randomness, fixed rounding.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, Buffer  # noqa: E402
sys.path.insert(0, HERE)
from make_corvane_art import add_part, add_texture, finish, turned, turned_quat  # noqa: E402
from gltf_writer import qmul, quat_axis  # noqa: E402  (make_corvane_art puts tools/models on the path)

UINT = 5125


# --- small vector and quaternion helpers -------------------------------------------------------

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return mul(a, 1.0 / n) if n > 1e-12 else (0.0, 0.0, 1.0)


def euler(x=0.0, y=0.0, z=0.0):
    """Rz(z) Ry(y) Rx(x), degrees: x applied first."""
    return qmul(quat_axis((0, 0, 1), z), qmul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)))


def qrot(q, v):
    x, y, z, w = q
    u = (x, y, z)
    t = mul(cross(u, v), 2.0)
    return add(add(v, mul(t, w)), cross(u, t))


def qnorm(q):
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


# --- weights ---------------------------------------------------------------------------------

def chain_weights(chain, blend=0.3):
    """A weight function for points near a chain of (joint, position) pairs: the segment from
    each joint to the next belongs to that joint, shading half-and-half into its neighbour at each
    joint over `blend` of the segment. The last entry is an end point (its joint is unused)."""
    def weights(p):
        best = None
        for s in range(len(chain) - 1):
            a, b = chain[s][1], chain[s + 1][1]
            d = sub(b, a)
            L2 = max(dot(d, d), 1e-12)
            t = dot(sub(p, a), d) / L2
            tc = min(max(t, 0.0), 1.0)
            q = add(a, mul(d, tc))
            dist = dot(sub(p, q), sub(p, q))
            if best is None or dist < best[0] - 1e-12:
                best = (dist, s, t)
        _, s, t = best
        own = chain[s][0]
        out = {own: 1.0}
        if t > 1 - blend and s + 2 < len(chain):
            k = 0.5 * min(1.0, (t - (1 - blend)) / blend)
            out = {own: 1 - k, chain[s + 1][0]: k}
        elif t < blend and s > 0:
            k = 0.5 * min(1.0, (blend - t) / blend)
            out = {own: 1 - k, chain[s - 1][0]: k}
        return out
    return weights


def rigid(joint):
    return lambda p: {joint: 1.0}


# --- shapes ----------------------------------------------------------------------------------

class Shape:
    """Positions, texture coordinates, weights and triangles of one part (normals come later)."""

    def __init__(self):
        self.pos, self.uv, self.wt, self.tri = [], [], [], []

    def vertex(self, p, uv, w):
        self.pos.append(p)
        self.uv.append(uv)
        self.wt.append(w)
        return len(self.pos) - 1

    def extend(self, other):
        base = len(self.pos)
        self.pos += other.pos
        self.uv += other.uv
        self.wt += other.wt
        self.tri += [(a + base, b + base, c + base) for a, b, c in other.tri]
        return self


def cell_uv(cell, u, v):
    u0, v0, u1, v1 = cell
    return (u0 + (u1 - u0) * min(max(u, 0.0), 1.0), v0 + (v1 - v0) * min(max(v, 0.0), 1.0))


def superellipse(c, s, power):
    """A point of the superellipse |x|^p + |y|^p = 1 at angle (c, s) = (cos, sin)."""
    e = 2.0 / power
    return (math.copysign(abs(c) ** e, c), math.copysign(abs(s) ** e, s))


def tube(rings, weights, cell, sides=8, side_axis=(1, 0, 0), power=2.0, caps=(True, True), twist=0.0):
    """A tube through rings of (centre, half-width a along side_axis, half-depth b); the
    cross-section is a superellipse of the given power (2 an ellipse, higher squarer)."""
    sh = Shape()
    centres = [r[0] for r in rings]
    lengths = [0.0]
    for i in range(1, len(centres)):
        lengths.append(lengths[-1] + math.sqrt(dot(sub(centres[i], centres[i - 1]), sub(centres[i], centres[i - 1]))))
    total = max(lengths[-1], 1e-9)
    rows = []
    for i, (c, a, b) in enumerate(rings):
        t = norm(sub(centres[min(i + 1, len(centres) - 1)], centres[max(i - 1, 0)]))
        u = sub(side_axis, mul(t, dot(side_axis, t)))
        u = norm(u)
        v = cross(t, u)
        row = []
        for k in range(sides + 1):
            ang = 2 * math.pi * k / sides + twist
            x, y = superellipse(math.cos(ang), math.sin(ang), power)
            p = add(c, add(mul(u, a * x), mul(v, b * y)))
            row.append(sh.vertex(p, cell_uv(cell, k / sides, lengths[i] / total), weights(p)))
        rows.append(row)
    refs = []
    for i in range(len(rows) - 1):
        mid = mul(add(centres[i], centres[i + 1]), 0.5)
        for k in range(sides):
            a, b, c, d = rows[i][k], rows[i][k + 1], rows[i + 1][k + 1], rows[i + 1][k]
            sh.tri += [(a, b, c), (a, c, d)]
            refs += [mid, mid]
    for end, cap in ((0, caps[0]), (len(rings) - 1, caps[1])):
        if not cap:
            continue
        c, a, b = rings[end]
        nxt = centres[1] if end == 0 else centres[-2]
        out = norm(sub(c, nxt))
        tip = add(c, mul(out, 0.35 * min(a, b)))
        centre = sh.vertex(tip, cell_uv(cell, 0.5, 0.0 if end == 0 else 1.0), weights(c))
        row = rows[end]
        for k in range(sides):
            sh.tri.append((centre, row[k], row[k + 1]))
            refs.append(sub(c, mul(out, 0.5 * min(a, b))))
    fixed = []
    for (a, b, c), ref in zip(sh.tri, refs):
        n = cross(sub(sh.pos[b], sh.pos[a]), sub(sh.pos[c], sh.pos[a]))
        m = mul(add(add(sh.pos[a], sh.pos[b]), sh.pos[c]), 1.0 / 3)
        fixed.append((a, b, c) if dot(n, sub(m, ref)) >= 0 else (a, c, b))
    sh.tri = fixed
    return sh


def blob(centre, radii, weights, cell, rings=8, sides=10, power=2.0, keep=None, uv=None):
    """An ellipsoid (power 2) or rounded box (higher power) about z; keep(p) drops the faces
    whose centre it refuses; uv(p) overrides the wrap-around mapping."""
    sh = Shape()
    rows = []
    for i in range(rings + 1):
        phi = math.pi * i / rings - math.pi / 2
        cz, sz = superellipse(math.cos(phi), math.sin(phi), power)
        row = []
        for k in range(sides + 1):
            th = 2 * math.pi * k / sides
            cx, sy = superellipse(math.cos(th), math.sin(th), power)
            p = (centre[0] + radii[0] * cz * cx, centre[1] + radii[1] * cz * sy, centre[2] + radii[2] * sz)
            t = uv(p) if uv else cell_uv(cell, k / sides, 1.0 - i / rings)
            row.append(sh.vertex(p, t, weights(p)))
        rows.append(row)
    for i in range(rings):
        for k in range(sides):
            a, b, c, d = rows[i][k], rows[i][k + 1], rows[i + 1][k + 1], rows[i + 1][k]
            mid = mul(add(add(sh.pos[a], sh.pos[b]), add(sh.pos[c], sh.pos[d])), 0.25)
            if keep and not keep(mid):
                continue
            if i > 0:
                sh.tri.append((a, b, c))
            if i < rings - 1:
                sh.tri.append((a, c, d))
    return outward(sh, centre)


def compact(sh, keep_uv):
    """Merges vertices that agree in position, weights and (when kept) texture coordinates, and
    drops the ones no triangle uses."""
    out = Shape()
    seen, remap = {}, {}
    used = sorted({i for t in sh.tri for i in t})
    for i in used:
        key = (tuple(round(c, 5) for c in sh.pos[i]), tuple(sorted((j, round(w, 4)) for j, w in sh.wt[i].items())),
               tuple(round(c, 5) for c in sh.uv[i]) if keep_uv else None)
        if key not in seen:
            seen[key] = out.vertex(sh.pos[i], sh.uv[i], sh.wt[i])
        remap[i] = seen[key]
    out.tri = [(remap[a], remap[b], remap[c]) for a, b, c in sh.tri if len({remap[a], remap[b], remap[c]}) == 3]
    return out


def normals(sh):
    """Smooth normals: face normals summed at each vertex and over vertices sharing a position."""
    acc = [(0.0, 0.0, 0.0)] * len(sh.pos)
    for a, b, c in sh.tri:
        n = cross(sub(sh.pos[b], sh.pos[a]), sub(sh.pos[c], sh.pos[a]))
        for i in (a, b, c):
            acc[i] = add(acc[i], n)
    shared = {}
    for i, p in enumerate(sh.pos):
        key = tuple(round(x, 5) for x in p)
        shared.setdefault(key, []).append(i)
    out = [None] * len(sh.pos)
    for group in shared.values():
        total = (0.0, 0.0, 0.0)
        for i in group:
            total = add(total, acc[i])
        n = norm(total)
        for i in group:
            out[i] = n
    return out


def outward(sh, centre):
    """Flips triangles whose normal points towards the centre (shapes wound either way)."""
    fixed = []
    for a, b, c in sh.tri:
        n = cross(sub(sh.pos[b], sh.pos[a]), sub(sh.pos[c], sh.pos[a]))
        mid = mul(add(add(sh.pos[a], sh.pos[b]), sh.pos[c]), 1.0 / 3)
        fixed.append((a, b, c) if dot(n, sub(mid, centre)) >= 0 else (a, c, b))
    sh.tri = fixed
    return sh


# --- the document -------------------------------------------------------------------------------

def r6(x):
    return round(x, 5) + 0.0


def top4(w):
    items = sorted(w.items(), key=lambda kv: (-kv[1], kv[0]))[:4]
    s = sum(v for _, v in items)
    items = [(j, v / s) for j, v in items]
    while len(items) < 4:
        items.append((0, 0.0))
    return [j for j, _ in items], [r6(v) for _, v in items]


def document(parts, joints, parents, animations, texture=None, extra_nodes=None, generator="make_figures.py"):
    """parts: (name, colour, Shape, textured) tuples; joints: (name, local translation) with
    identity rest rotations, bound where they stand; animations: (name, [(joint, path, times,
    values)]); extra_nodes: (name, translation, parent joint) empty nodes riding a joint."""
    buf = Buffer()
    meshes, materials, nodes = [], [], []
    for name, colour, sh, textured in parts:
        sh = compact(sh, textured and texture)
        nor = normals(sh)
        attributes = {
            "POSITION": buf.accessor("f", FLOAT, "VEC3", [tuple(r6(c) for c in turned(p)) for p in sh.pos], ARRAY_BUFFER,
                                     bounds=True),
            "NORMAL": buf.accessor("f", FLOAT, "VEC3", [tuple(r6(c) for c in turned(n)) for n in nor], ARRAY_BUFFER)}
        if textured and texture:
            attributes["TEXCOORD_0"] = buf.accessor("f", FLOAT, "VEC2", [tuple(r6(c) for c in t) for t in sh.uv],
                                                    ARRAY_BUFFER)
        packed = [top4(w) for w in sh.wt]
        attributes["JOINTS_0"] = buf.accessor("B", UBYTE, "VEC4", [tuple(j) for j, _ in packed], ARRAY_BUFFER)
        attributes["WEIGHTS_0"] = buf.accessor("f", FLOAT, "VEC4", [tuple(w) for _, w in packed], ARRAY_BUFFER)
        idx = [i for t in sh.tri for i in t]
        indices = buf.accessor("H" if len(sh.pos) < 65536 else "I", 5123 if len(sh.pos) < 65536 else UINT, "SCALAR",
                               idx, ELEMENT_ARRAY_BUFFER)
        add_part(materials, meshes, name, colour, attributes, indices, bool(textured and texture))
    doc = {"asset": {"version": "2.0", "generator": generator}, "scene": 0, "materials": materials, "meshes": meshes}
    add_texture(doc, texture)
    local = [(jname, turned(t)) for jname, t in joints]
    nodes.append({"name": "Armature", "children": [1]})
    for j, (jname, translation) in enumerate(local):
        node = {"name": jname, "translation": [r6(c) for c in translation]}
        kids = [k + 1 for k, parent in enumerate(parents) if parent == j]
        if kids:
            node["children"] = kids
        nodes.append(node)
    first_mesh = len(nodes)
    for m in range(len(meshes)):
        nodes.append({"name": meshes[m]["name"], "mesh": m, "skin": 0})

    def global_t(j):
        t = (0.0, 0.0, 0.0)
        while j >= 0:
            t = add(t, local[j][1])
            j = parents[j]
        return t
    ibm = []
    for j in range(len(joints)):
        g = global_t(j)
        ibm.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, r6(-g[0]), r6(-g[1]), r6(-g[2]), 1])
    doc["skins"] = [{"joints": list(range(1, len(joints) + 1)),
                     "inverseBindMatrices": buf.accessor("f", FLOAT, "MAT4", ibm), "skeleton": 1}]
    doc["scenes"] = [{"nodes": [0] + list(range(first_mesh, len(nodes)))}]
    # Keys share one buffer view; equal key times share one accessor; a channel that never leaves
    # the rest pose (identity rotation) is left out, which samples the same.
    import struct
    blob_data = bytearray()
    anim_accessors = {}

    def keyed(fmt_kind, flat, count, bounds=None):
        key = (fmt_kind, tuple(flat))
        if key in anim_accessors:
            return anim_accessors[key]
        acc = {"bufferView": None, "byteOffset": len(blob_data), "componentType": FLOAT, "count": count,
               "type": fmt_kind}
        if bounds:
            acc["min"], acc["max"] = bounds
        blob_data.extend(struct.pack("<" + "f" * len(flat), *flat))
        buf.accessors.append(acc)
        anim_accessors[key] = len(buf.accessors) - 1
        return anim_accessors[key]

    anims = []
    for aname, channels in animations:
        samplers, chans = [], []
        for joint, path, times, values in channels:
            if path == "rotation" and all(abs(v[0]) + abs(v[1]) + abs(v[2]) < 1e-6 for v in values):
                continue
            values = [tuple(r6(c) for c in (turned_quat(qnorm(v)) if path == "rotation" else turned(v))) for v in values]
            times = [r6(x) for x in times]
            t = keyed("SCALAR", times, len(times), ([min(times)], [max(times)]))
            v = keyed("VEC4" if path == "rotation" else "VEC3", [c for x in values for c in x], len(values))
            samplers.append({"input": t, "output": v})  # LINEAR is the default
            chans.append({"sampler": len(samplers) - 1, "target": {"node": joint + 1, "path": path}})
        anims.append({"name": aname, "samplers": samplers, "channels": chans})
    view = buf.view(bytes(blob_data))
    for acc in buf.accessors:
        if "bufferView" in acc and acc["bufferView"] is None:
            acc["bufferView"] = view
    doc["animations"] = anims
    for name, translation, parent in extra_nodes or []:
        nodes.append({"name": name, "translation": [r6(c) for c in turned(translation)]})
        nodes[parent + 1].setdefault("children", []).append(len(nodes) - 1)
    return finish(doc, nodes, buf)


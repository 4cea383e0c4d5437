#!/usr/bin/env python3
"""Writes the rooftop game's models and pictures (Games/Corvane/Models, Textures/Graffiti).

Models are built from coloured boxes, authored z up with the front along +y and written turned
half a turn about z, so the front lies along -y: the game turns a model by yaw + 90 degrees, which
brings -y round to the yaw, and loads it without an up-axis change.

Plaza and roof dressing, placed by the levels' scenery lists (drawn only, nothing collides):

prop_vent.gltf      a rooftop air-handling unit: housing, fan cowl, louvres, a duct
prop_tank.gltf      a water tank on a braced stand with a ladder
prop_antenna.gltf   a mast with cross-arms, a dish and a base plate
prop_planter.gltf   a concrete planter with two clipped cypresses
prop_crates.gltf    crates stacked on a pallet beside a drum

The figures (the kite, the boss and the enemies) are shaped and skinned by make_figures.py; the
relay mast, the crate, the spray can and the town's models are textured by make_town_models.py.

Pictures (corvane_textures.py): sky_dusk.png (the painted cloud band, with alpha), booster.png
(pad and ring art), the ground textures paving_plaza.png and paving_rooftop.png, and the graffiti
murals mural_corvane.png and mural_veder_bay_xl.png.

Run from anywhere; the output is committed, so only rerun it after changing this script.
"""
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "Games", "Corvane")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, Buffer  # noqa: E402
sys.path.insert(0, HERE)
from corvane_textures import pictures  # noqa: E402

UINT = 5125


def png(width, height, pixel, alpha=False):
    """An 8-bit PNG; pixel(x, y) gives (r, g, b[, a]) with y = 0 the top row."""
    channels = 4 if alpha else 3
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(max(0, min(255, int(c))) for c in pixel(x, y)[:channels])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


FACES = {(0, -1): "-x", (0, 1): "+x", (1, -1): "-y", (1, 1): "+y", (2, -1): "-z", (2, 1): "+z"}


def box(cx, cy, cz, sx, sy, sz, cells=None):
    """24 vertices and 36 indices of an axis-aligned box, outward normals; with cells (a map from
    "+x" .. "-z", or "*" for the rest, to a (u0, v0, u1, v1) rectangle) also texture coordinates."""
    pos, nor, idx, uvs = [], [], [], []
    for axis in range(3):
        for sign in (-1, 1):
            b, c = (axis + 1) % 3, (axis + 2) % 3
            base = len(pos)
            rect = (cells or {}).get(FACES[(axis, sign)], (cells or {}).get("*", (0, 0, 1, 1)))
            for u, v in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign * 0.5
                p[b] = u * 0.5
                p[c] = v * 0.5
                pos.append((cx + p[0] * sx, cy + p[1] * sy, cz + p[2] * sz))
                n = [0.0, 0.0, 0.0]
                n[axis] = float(sign)
                nor.append(tuple(n))
                # The face's "up" (the larger of b and c that is z when it is z) reads down the cell.
                fu, fv = (u, v) if c == 2 or axis == 2 else (v, u)
                uvs.append((rect[0] + (fu + 1) / 2 * (rect[2] - rect[0]), rect[3] - (fv + 1) / 2 * (rect[3] - rect[1])))
            quad = [0, 1, 2, 0, 2, 3] if sign > 0 else [0, 2, 1, 0, 3, 2]
            idx += [base + k for k in quad]
    return pos, nor, idx, uvs


def cyl(cx, cy, cz, r, h, seg=12, r_top=None):
    """An upright cylinder (a cone frustum with r_top) from cz to cz + h, with caps; smooth sides."""
    rt = r if r_top is None else r_top
    pos, nor, idx, uvs = [], [], [], []
    slope = (r - rt) / h if h else 0.0
    for i in range(seg + 1):
        a = 2 * math.pi * i / seg
        c, s_ = math.cos(a), math.sin(a)
        n = (c, s_, slope)
        ln = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2)
        for rad, z in ((r, cz), (rt, cz + h)):
            pos.append((cx + c * rad, cy + s_ * rad, z))
            nor.append((n[0] / ln, n[1] / ln, n[2] / ln))
            uvs.append((i / seg, z - cz))
    for i in range(seg):
        a, b, c2, d = 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1
        idx += [a, b, c2, a, c2, d]
    for z, rad, up in ((cz + h, rt, 1.0), (cz, r, -1.0)):
        centre = len(pos)
        pos.append((cx, cy, z))
        nor.append((0.0, 0.0, up))
        uvs.append((0.5, 0.5))
        for i in range(seg):
            a = 2 * math.pi * i / seg
            pos.append((cx + math.cos(a) * rad, cy + math.sin(a) * rad, z))
            nor.append((0.0, 0.0, up))
            uvs.append((0.5, 0.5))
        for i in range(seg):
            j, k = centre + 1 + i, centre + 1 + (i + 1) % seg
            idx += [centre, j, k] if up > 0 else [centre, k, j]
    return pos, nor, idx, uvs


def turned(v):
    """A point or direction turned half a turn about z."""
    return (-v[0], -v[1], v[2])


def turned_quat(q):
    """A rotation seen from the frame turned half a turn about z."""
    return (-q[0], -q[1], q[2], q[3])


def add_part(materials, meshes, name, colour, attributes, indices, textured):
    """One mesh of one primitive with its own material (the colour, times the texture if textured)."""
    paint = {"baseColorFactor": list(colour) + [1.0], "metallicFactor": 0.0, "roughnessFactor": 0.8}
    if textured:
        paint["baseColorTexture"] = {"index": 0}
    materials.append({"name": name + "Paint", "pbrMetallicRoughness": paint})
    meshes.append({"name": name, "primitives": [{"attributes": attributes, "indices": indices,
                                                 "material": len(materials) - 1}]})


def add_texture(doc, texture):
    """The one picture beside the model that textured parts sample, clamped."""
    if texture:
        doc["images"] = [{"uri": texture}]
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 33071, "wrapT": 33071}]
        doc["textures"] = [{"source": 0, "sampler": 0}]


def model(parts, texture=None):
    """parts: (name, colour, boxes, joint[, cells]) tuples (the joint is unused: these models are
    static); a part with cells is textured with the picture file `texture` beside the model."""
    buf = Buffer()
    meshes, materials, nodes = [], [], []
    for part in parts:
        name, colour, boxes = part[:3]
        cells = part[4] if len(part) > 4 else None
        pos, nor, idx, uv = [], [], [], []
        for b in boxes:
            # A shape is a box (cx, cy, cz, sx, sy, sz) or ("cyl", cx, cy, cz, r, h[, seg[, r_top]]).
            p, n, i, t = cyl(*b[1:]) if b[0] == "cyl" else box(*b, cells=cells)
            idx += [len(pos) + k for k in i]
            pos += [turned(v) for v in p]
            nor += [turned(v) for v in n]
            uv += t
        attributes = {"POSITION": buf.accessor("f", FLOAT, "VEC3", pos, ARRAY_BUFFER, bounds=True),
                      "NORMAL": buf.accessor("f", FLOAT, "VEC3", nor, ARRAY_BUFFER)}
        if cells and texture:
            attributes["TEXCOORD_0"] = buf.accessor("f", FLOAT, "VEC2", uv, ARRAY_BUFFER)
        indices = buf.accessor("I", UINT, "SCALAR", idx, ELEMENT_ARRAY_BUFFER)
        add_part(materials, meshes, name, colour, attributes, indices, bool(cells and texture))
    doc = {"asset": {"version": "2.0", "generator": "make_corvane_art.py"}, "scene": 0, "materials": materials,
           "meshes": meshes}
    add_texture(doc, texture)
    for m in range(len(meshes)):
        nodes.append({"name": meshes[m]["name"], "mesh": m})
    doc["scenes"] = [{"nodes": list(range(len(nodes)))}]
    return finish(doc, nodes, buf)


def finish(doc, nodes, buf):
    """The node table and the buffer, embedded as base64, put into the document."""
    import base64
    doc["nodes"] = nodes
    doc["accessors"] = buf.accessors
    doc["bufferViews"] = buf.views
    doc["buffers"] = [{"byteLength": len(buf.data),
                       "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(buf.data)).decode()}]
    return doc


def write_png(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


STEEL = (0.56, 0.58, 0.6)
DARK_STEEL = (0.2, 0.21, 0.23)
CONCRETE = (0.66, 0.64, 0.6)


def dressing():
    """The plaza and roof props, in metres, their feet at z 0."""
    vent = model([
        ("Housing", STEEL, [(0, 0, 0.55, 1.8, 1.1, 0.9)], 0),
        ("Rails", DARK_STEEL, [(0, -0.42, 0.05, 2.0, 0.12, 0.1), (0, 0.42, 0.05, 2.0, 0.12, 0.1)], 0),
        ("Cowl", DARK_STEEL, [("cyl", 0.35, 0, 1.0, 0.38, 0.16, 16), ("cyl", -0.5, 0, 1.0, 0.22, 0.1, 12)], 0),
        ("Fan", (0.08, 0.08, 0.09), [("cyl", 0.35, 0, 1.16, 0.32, 0.01, 16)], 0),
        ("Louvres", (0.36, 0.38, 0.4), [(-0.55 + 0.12 * i, -0.56, 0.55, 0.06, 0.02, 0.6) for i in range(9)], 0),
        ("Duct", (0.7, 0.72, 0.74), [(-1.15, 0, 0.7, 0.5, 0.5, 0.45), (-1.3, 0, 0.25, 0.2, 0.46, 0.5)], 0),
        ("Warning", (0.95, 0.72, 0.1), [(0.7, -0.56, 0.85, 0.22, 0.02, 0.14)], 0),
    ])
    legs = [(x, y, 1.1, 0.14, 0.14, 2.2) for x in (-0.8, 0.8) for y in (-0.8, 0.8)]
    braces = [(0, y, 1.1, 1.6, 0.06, 0.06) for y in (-0.8, 0.8)] + [(x, 0, 1.1, 0.06, 1.6, 0.06) for x in (-0.8, 0.8)]
    tank = model([
        ("Stand", DARK_STEEL, legs + braces + [(0, 0, 2.2, 2.0, 2.0, 0.1)], 0),
        ("Staves", (0.48, 0.32, 0.2), [("cyl", 0, 0, 2.25, 1.1, 1.9, 20)], 0),
        ("Hoops", (0.25, 0.25, 0.27), [("cyl", 0, 0, 2.5 + 0.55 * k, 1.13, 0.06, 20) for k in range(3)], 0),
        ("Roof", (0.3, 0.2, 0.14), [("cyl", 0, 0, 4.15, 1.18, 0.6, 20, 0.12)], 0),
        ("Ladder", STEEL, [(1.18, y, 2.4, 0.05, 0.05, 3.6) for y in (-0.2, 0.2)] +
         [(1.18, 0, 0.9 + 0.35 * k, 0.05, 0.4, 0.04) for k in range(10)], 0),
    ])
    antenna = model([
        ("Base", CONCRETE, [(0, 0, 0.1, 0.8, 0.8, 0.2)], 0),
        ("Mast", STEEL, [("cyl", 0, 0, 0.2, 0.06, 4.6, 8, 0.035)], 0),
        ("Arms", STEEL, [(0, 0, 2.6, 1.4, 0.05, 0.05), (0, 0, 3.4, 1.0, 0.05, 0.05), (0, 0, 4.1, 0.6, 0.05, 0.05)] +
         [(x, 0, 2.45, 0.03, 0.03, 0.35) for x in (-0.65, -0.3, 0.3, 0.65)], 0),
        ("Dish", (0.88, 0.88, 0.86), [("cyl", 0, -0.32, 1.5, 0.42, 0.08, 16, 0.3)], 0),
        ("Beacon", (0.95, 0.15, 0.12), [("cyl", 0, 0, 4.8, 0.06, 0.1, 8)], 0),
        ("Stays", DARK_STEEL, [(x * 0.3, y * 0.3, 0.7, 0.03, 0.03, 1.0) for x, y in ((1, 0), (-1, 0), (0, 1), (0, -1))], 0),
    ])
    planter = model([
        ("Trough", CONCRETE, [(0, 0, 0.3, 2.0, 0.8, 0.6)], 0),
        ("Lip", (0.74, 0.72, 0.68), [(0, 0, 0.62, 2.1, 0.9, 0.06)], 0),
        ("Soil", (0.24, 0.16, 0.1), [(0, 0, 0.64, 1.86, 0.66, 0.02)], 0),
        ("Cypress", (0.16, 0.34, 0.16), [("cyl", x, 0, 0.64, 0.34, 0.7, 10, 0.3) for x in (-0.5, 0.5)] +
         [("cyl", x, 0, 1.34, 0.3, 0.9, 10, 0.02) for x in (-0.5, 0.5)], 0),
        ("Box", (0.26, 0.46, 0.2), [(0, 0, 0.82, 0.46, 0.5, 0.34)], 0),
    ])
    crates = model([
        ("Pallet", (0.58, 0.46, 0.3), [(0, y, 0.11, 1.6, 0.16, 0.03) for y in (-0.5, -0.17, 0.17, 0.5)] +
         [(x, 0, 0.05, 0.12, 1.2, 0.1) for x in (-0.7, 0, 0.7)], 0),
        ("Crates", (0.62, 0.42, 0.22), [(-0.4, 0, 0.5, 0.75, 0.75, 0.75), (0.42, 0.1, 0.44, 0.66, 0.66, 0.62),
                                        (-0.3, -0.05, 1.2, 0.6, 0.6, 0.6)], 0),
        ("Slats", (0.44, 0.28, 0.14), [(-0.4, -0.38, 0.5, 0.78, 0.02, 0.1), (0.42, -0.24, 0.44, 0.68, 0.02, 0.1),
                                       (-0.3, -0.36, 1.2, 0.62, 0.02, 0.1)], 0),
        ("Drum", (0.16, 0.34, 0.55), [("cyl", 1.25, 0.3, 0, 0.3, 0.9, 14)], 0),
        ("DrumBands", (0.1, 0.2, 0.34), [("cyl", 1.25, 0.3, z, 0.31, 0.04, 14) for z in (0.25, 0.62)], 0),
    ])
    return {"prop_vent.gltf": vent, "prop_tank.gltf": tank, "prop_antenna.gltf": antenna,
            "prop_planter.gltf": planter, "prop_crates.gltf": crates}


def main():
    models = os.path.join(GAME, "Models")
    os.makedirs(models, exist_ok=True)
    docs = dressing()
    for name, doc in docs.items():
        with open(os.path.join(models, name), "w") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")

    for rel, data in pictures().items():
        write_png(os.path.join(GAME, rel), data)

if __name__ == "__main__":
    main()

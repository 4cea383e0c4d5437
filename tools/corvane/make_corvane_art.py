#!/usr/bin/env python3
"""Writes the rooftop game's models and pictures (Games/Corvane/Models, Textures/Graffiti).

Models are built from coloured boxes, authored z up with the front along +y and written turned
half a turn about z, so the front lies along -y: the game turns a model by yaw + 90 degrees, which
brings -y round to the yaw, and loads it without an up-axis change:

prop_beacon.gltf    a relay mast with a glowing head
prop_crate.gltf     a crate
prop_can.gltf       a spray can

The figures (the kite, the boss and the enemies) are shaped and skinned by make_figures.py.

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
            p, n, i, t = box(*b, cells=cells)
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


def main():
    models = os.path.join(GAME, "Models")
    os.makedirs(models, exist_ok=True)
    docs = {
        "prop_beacon.gltf": model([
            ("Mast", (0.3, 0.32, 0.36), [(0, 0, 0.4, 0.16, 0.16, 0.8)], 0),
            ("Head", (0.2, 0.9, 1.0), [(0, 0, 0.88, 0.3, 0.3, 0.2)], 0),
            ("Foot", (0.2, 0.2, 0.24), [(0, 0, 0.04, 0.4, 0.4, 0.08)], 0)]),
        "prop_crate.gltf": model([("Crate", (0.62, 0.42, 0.22), [(0, 0, 0.25, 0.5, 0.5, 0.5)], 0)]),
        "prop_can.gltf": model([
            ("Can", (0.85, 0.2, 0.24), [(0, 0, 0.2, 0.2, 0.2, 0.4)], 0),
            ("Cap", (0.9, 0.9, 0.92), [(0, 0, 0.44, 0.12, 0.12, 0.08)], 0)]),
    }
    for name, doc in docs.items():
        with open(os.path.join(models, name), "w") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")

    for rel, data in pictures().items():
        write_png(os.path.join(GAME, rel), data)

if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds Ferrant's models (Games/Ferrant/Models) and the model fixtures of its renderer tests
(Tests/fixtures/ferrant/Models) as glTF 2 files.

    kiosk.gltf/.bin/.png        the Newsstand kiosk: a counter, posts and an awning, y up,
                                textured from one small palette picture
    courier_rig.gltf/.bin/.png  the courier: 15 bones ("Hips" first), each body part a box bound
                                wholly to its bone, clips "Idle", "Ride" and "Wave"

Fixtures: lit (five faces with known normals, base colour), glossy (a base colour and a
specular-glossiness diffuse colour), textured (a loose texture), embedded
(a texture inside the buffer), escape (a texture path leaving the game folder), missing_tex,
broken (cut-off JSON), bones48 and bones49 (chains of that many bones, "rig:" prefixed names).

The output is committed; rerun only after changing this script.
"""
import base64
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "Games", "Ferrant", "Models")
FIXTURES = os.path.join(HERE, "..", "..", "Tests", "fixtures", "ferrant", "Models")

sys.path.insert(0, os.path.join(HERE, "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, USHORT, Buffer, png  # noqa: E402


def box(lo, hi, uv):
    """Six faces of an axis box, outward normals, four corners each; uv one texel for all."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    faces = [
        ((1, 0, 0), [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)]),
        ((-1, 0, 0), [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)]),
        ((0, 1, 0), [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)]),
        ((0, -1, 0), [(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)]),
        ((0, 0, 1), [(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)]),
        ((0, 0, -1), [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)]),
    ]
    out = []
    for normal, corners in faces:
        out.append((normal, corners, uv))
    return out


def mesh_arrays(quads):
    positions, normals, uvs, indices = [], [], [], []
    for normal, corners, uv in quads:
        base = len(positions)
        for c in corners:
            positions.append(c)
            normals.append(normal)
            uvs.append(uv)
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return positions, normals, uvs, indices


PALETTE = [(0xd0, 0x48, 0x3a), (0xf2, 0xe2, 0xa8), (0x8a, 0x6a, 0x44), (0x3a, 0x6e, 0x4a),
           (0x3c, 0x6c, 0xc8), (0xe8, 0xb8, 0x90), (0x20, 0x1c, 0x24), (0xf2, 0xc9, 0x4c)]
RED, CREAM, WOOD, GREEN, BLUE, SKIN, INK, YELLOW = range(8)


def texel(i):
    """Centre of palette entry i in the 8 x 1 picture (glTF uv, v down)."""
    return ((i + 0.5) / 8.0, 0.5)


def palette_png():
    return png(8, 1, [PALETTE])


def static_doc(name, quads, material, buffer_uri):
    buf = Buffer()
    positions, normals, uvs, indices = mesh_arrays(quads)
    pos = buf.accessor("f", FLOAT, "VEC3", positions, ARRAY_BUFFER, bounds=True)
    nor = buf.accessor("f", FLOAT, "VEC3", normals, ARRAY_BUFFER)
    uv = buf.accessor("f", FLOAT, "VEC2", uvs, ARRAY_BUFFER)
    idx = buf.accessor("H", USHORT, "SCALAR", indices, ELEMENT_ARRAY_BUFFER)
    doc = {
        "asset": {"version": "2.0", "generator": "make_models.py"},
        "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv},
                                                   "indices": idx, "material": 0}]}],
        "materials": [material],
        "accessors": buf.accessors, "bufferViews": buf.views,
        "buffers": [{"byteLength": len(buf.data)}],
    }
    if buffer_uri:
        doc["buffers"][0]["uri"] = buffer_uri
    else:
        doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(bytes(buf.data)).decode()
    return doc, buf


def textured_material(uri):
    return {"name": "paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                      "baseColorTexture": {"index": 0}, "metallicFactor": 0}}


def with_texture(doc, uri):
    doc["textures"] = [{"source": 0, "sampler": 0}]
    doc["samplers"] = [{"magFilter": 9728, "minFilter": 9728}]
    doc["images"] = [{"uri": uri}]


def kiosk():
    quads = []
    # Counter with a striped front, posts, awning and a sign: a few hundred triangles in all.
    for i in range(6):
        x0 = -1.5 + i * 0.5
        quads += box((x0, 0, -0.8), (x0 + 0.5, 1.0, 0.8), texel(RED if i % 2 == 0 else CREAM))
    quads += box((-1.6, 1.0, -0.9), (1.6, 1.1, 0.9), texel(WOOD))
    for x in (-1.5, 1.4):
        for z in (-0.8, 0.7):
            quads += box((x, 1.1, z), (x + 0.1, 2.2, z + 0.1), texel(WOOD))
    for i in range(8):
        x0 = -1.8 + i * 0.45
        quads += box((x0, 2.2, -1.1), (x0 + 0.45, 2.35, 1.1), texel(GREEN if i % 2 == 0 else CREAM))
    quads += box((-1.0, 2.35, -0.1), (1.0, 2.9, 0.1), texel(YELLOW))
    for i in range(5):
        quads += box((-1.2 + i * 0.5, 1.1, -0.3), (-0.9 + i * 0.5, 1.4, 0.3), texel(BLUE if i % 2 else INK))
    doc, buf = static_doc("kiosk", quads, textured_material("kiosk.png"), "kiosk.bin")
    with_texture(doc, "kiosk.png")
    return doc, bytes(buf.data)


# The courier's bones: name, parent, head position (rest, model space), and its box (lo, hi
# relative to the head) with its palette colour.
BONES = [
    ("Hips", None, (0, 0.95, 0), ((-0.16, -0.1, -0.1), (0.16, 0.12, 0.1)), BLUE),
    ("Spine", "Hips", (0, 1.07, 0), ((-0.15, 0, -0.09), (0.15, 0.22, 0.09)), BLUE),
    ("Chest", "Spine", (0, 1.29, 0), ((-0.18, 0, -0.1), (0.18, 0.22, 0.1)), BLUE),
    ("Head", "Chest", (0, 1.53, 0), ((-0.11, 0, -0.11), (0.11, 0.24, 0.11)), SKIN),
    ("UpperArm.L", "Chest", (0.22, 1.48, 0), ((-0.05, -0.28, -0.05), (0.05, 0.02, 0.05)), BLUE),
    ("LowerArm.L", "UpperArm.L", (0.22, 1.2, 0), ((-0.045, -0.26, -0.045), (0.045, 0, 0.045)), SKIN),
    ("Hand.L", "LowerArm.L", (0.22, 0.94, 0), ((-0.04, -0.08, -0.04), (0.04, 0, 0.04)), SKIN),
    ("UpperArm.R", "Chest", (-0.22, 1.48, 0), ((-0.05, -0.28, -0.05), (0.05, 0.02, 0.05)), BLUE),
    ("LowerArm.R", "UpperArm.R", (-0.22, 1.2, 0), ((-0.045, -0.26, -0.045), (0.045, 0, 0.045)), SKIN),
    ("Hand.R", "LowerArm.R", (-0.22, 0.94, 0), ((-0.04, -0.08, -0.04), (0.04, 0, 0.04)), SKIN),
    ("UpperLeg.L", "Hips", (0.09, 0.88, 0), ((-0.065, -0.42, -0.065), (0.065, 0, 0.065)), INK),
    ("LowerLeg.L", "UpperLeg.L", (0.09, 0.46, 0), ((-0.055, -0.4, -0.055), (0.055, 0, 0.055)), INK),
    ("UpperLeg.R", "Hips", (-0.09, 0.88, 0), ((-0.065, -0.42, -0.065), (0.065, 0, 0.065)), INK),
    ("LowerLeg.R", "UpperLeg.R", (-0.09, 0.46, 0), ((-0.055, -0.4, -0.055), (0.055, 0, 0.055)), INK),
    ("Cap", "Head", (0, 1.77, 0), ((-0.12, 0, -0.14), (0.12, 0.06, 0.12)), RED),
]


def quat(axis, degrees):
    s = math.sin(math.radians(degrees) / 2)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(math.radians(degrees) / 2))


def skinned(bones, clips, buffer_uri, texture_uri, prefix=""):
    """A figure whose part i is a box wholly bound to bone i; clips: name -> {bone: keys}."""
    buf = Buffer()
    index = {b[0]: i for i, b in enumerate(bones)}
    positions, normals, uvs, joints, weights, indices = [], [], [], [], [], []
    for i, (name, parent, head, (lo, hi), colour) in enumerate(bones):
        quads = box(tuple(head[k] + lo[k] for k in range(3)), tuple(head[k] + hi[k] for k in range(3)), texel(colour))
        p, n, u, idx = mesh_arrays(quads)
        base = len(positions)
        positions += p
        normals += n
        uvs += u
        joints += [(i, 0, 0, 0)] * len(p)
        weights += [(1.0, 0, 0, 0)] * len(p)
        indices += [base + k for k in idx]
    pos = buf.accessor("f", FLOAT, "VEC3", positions, ARRAY_BUFFER, bounds=True)
    nor = buf.accessor("f", FLOAT, "VEC3", normals, ARRAY_BUFFER)
    uv = buf.accessor("f", FLOAT, "VEC2", uvs, ARRAY_BUFFER)
    jnt = buf.accessor("B" if len(bones) < 256 else "H", UBYTE if len(bones) < 256 else USHORT, "VEC4", joints, ARRAY_BUFFER)
    wgt = buf.accessor("f", FLOAT, "VEC4", weights, ARRAY_BUFFER)
    idx = buf.accessor("H", USHORT, "SCALAR", indices, ELEMENT_ARRAY_BUFFER)
    inverse = []
    for name, parent, head, box_, colour in bones:
        inverse.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -head[0], -head[1], -head[2], 1])
    ibm = buf.accessor("f", FLOAT, "MAT4", inverse)
    nodes = [{"name": prefix + "Figure", "children": [1, len(bones) + 1]}]
    for i, (name, parent, head, box_, colour) in enumerate(bones):
        ph = bones[index[parent]][2] if parent else (0, 0, 0)
        node = {"name": prefix + name, "translation": [head[k] - ph[k] for k in range(3)]}
        kids = [j + 1 for j, b in enumerate(bones) if b[1] == name]
        if kids:
            node["children"] = kids
        nodes.append(node)
    nodes.append({"name": prefix + "Body", "mesh": 0, "skin": 0})
    animations = []
    for clip, tracks in clips.items():
        samplers, channels = [], []
        for bone, keys in tracks.items():
            times = buf.accessor("f", FLOAT, "SCALAR", [k[0] for k in keys], bounds=True)
            values = buf.accessor("f", FLOAT, "VEC4", [k[1] for k in keys])
            samplers.append({"input": times, "output": values, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": index[bone] + 1, "path": "rotation"}})
        animations.append({"name": clip, "samplers": samplers, "channels": channels})
    doc = {
        "asset": {"version": "2.0", "generator": "make_models.py"},
        "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "skins": [{"joints": list(range(1, len(bones) + 1)), "inverseBindMatrices": ibm, "skeleton": 1}],
        "meshes": [{"name": "Body", "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv, "JOINTS_0": jnt, "WEIGHTS_0": wgt},
            "indices": idx, "material": 0}]}],
        "materials": [textured_material(texture_uri)],
        "accessors": buf.accessors, "bufferViews": buf.views,
        "buffers": [{"byteLength": len(buf.data)}],
    }
    if animations:
        doc["animations"] = animations
    with_texture(doc, texture_uri)
    if buffer_uri:
        doc["buffers"][0]["uri"] = buffer_uri
    else:
        doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(bytes(buf.data)).decode()
    return doc, bytes(buf.data)


def courier():
    X, Z = (1, 0, 0), (0, 0, 1)
    clips = {
        "Idle": {"Chest": [(0, quat(X, 0)), (1, quat(X, 4)), (2, quat(X, 0))],
                 "Head": [(0, quat(Z, 0)), (1, quat(Z, -5)), (2, quat(Z, 0))]},
        "Ride": {"UpperLeg.L": [(0, quat(X, -60)), (0.5, quat(X, -20)), (1, quat(X, -60))],
                 "UpperLeg.R": [(0, quat(X, -20)), (0.5, quat(X, -60)), (1, quat(X, -20))],
                 "LowerLeg.L": [(0, quat(X, 70)), (0.5, quat(X, 30)), (1, quat(X, 70))],
                 "LowerLeg.R": [(0, quat(X, 30)), (0.5, quat(X, 70)), (1, quat(X, 30))],
                 "Spine": [(0, quat(X, 20)), (1, quat(X, 20))],
                 "UpperArm.L": [(0, quat(X, -50)), (1, quat(X, -50))],
                 "UpperArm.R": [(0, quat(X, -50)), (1, quat(X, -50))]},
        "Wave": {"UpperArm.L": [(0, quat(Z, 150)), (1.5, quat(Z, 150))],
                 "LowerArm.L": [(0, quat(Z, -30)), (0.375, quat(Z, 20)), (0.75, quat(Z, -30)),
                                (1.125, quat(Z, 20)), (1.5, quat(Z, -30))]},
    }
    return skinned(BONES, clips, "courier_rig.bin", "courier_rig.png")


def chain(count):
    """count bones in one upward chain: rig:Hips, rig:Spine, then rig:Bone2 ..."""
    bones = []
    for i in range(count):
        name = "Hips" if i == 0 else "Spine" if i == 1 else "Bone%d" % i
        parent = None if i == 0 else bones[i - 1][0]
        bones.append((name, parent, (0, 0.1 * i, 0), ((-0.05, 0, -0.05), (0.05, 0.1, 0.05)), i % 8))
    clips = {"Stand": {"Hips": [(0, quat((1, 0, 0), 0)), (2, quat((1, 0, 0), 0))]},
             "Standing_long": {"Hips": [(0, quat((1, 0, 0), 0)), (3, quat((1, 0, 0), 0))]}}
    return skinned(bones, clips, None, "chain.png", prefix="rig:")


def main():
    def write(folder, name, data):
        os.makedirs(folder, exist_ok=True)
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(folder, name), mode) as f:
            f.write(data)

    write(GAME, "kiosk.png", palette_png())
    doc, binary = kiosk()
    write(GAME, "kiosk.gltf", json.dumps(doc, indent=1) + "\n")
    write(GAME, "kiosk.bin", binary)
    write(GAME, "courier_rig.png", palette_png())
    doc, binary = courier()
    write(GAME, "courier_rig.gltf", json.dumps(doc, indent=1) + "\n")
    write(GAME, "courier_rig.bin", binary)

    # Fixtures. lit: five unit quads facing +y, -y, +x, -x and -z in a base colour of (1, 0.5, 0.25).
    faces = [((0, 1, 0), [(0, 0, 0), (0, 0, 1), (1, 0, 1), (1, 0, 0)]),
             ((0, -1, 0), [(0, -1, 1), (0, -1, 0), (1, -1, 0), (1, -1, 1)]),
             ((1, 0, 0), [(2, 0, 0), (2, 1, 0), (2, 1, 1), (2, 0, 1)]),
             ((-1, 0, 0), [(3, 0, 1), (3, 1, 1), (3, 1, 0), (3, 0, 0)]),
             ((0, 0, -1), [(4, 0, 0), (4, 1, 0), (5, 1, 0), (5, 0, 0)])]
    lit = [(n, c, (0, 0)) for n, c in faces]
    plain = {"name": "plain", "pbrMetallicRoughness": {"baseColorFactor": [1.0, 0.5, 0.25, 1.0], "metallicFactor": 0}}
    doc, _ = static_doc("lit", lit, plain, None)
    write(FIXTURES, "lit.gltf", json.dumps(doc, indent=1) + "\n")

    # glossy: a blue base colour and a green specular-glossiness diffuse on one up-facing quad.
    glossy = {"name": "glossy", "pbrMetallicRoughness": {"baseColorFactor": [0.0, 0.0, 1.0, 1.0]},
              "extensions": {"KHR_materials_pbrSpecularGlossiness": {"diffuseFactor": [0.0, 1.0, 0.0, 1.0]}}}
    doc, _ = static_doc("glossy", lit[:1], glossy, None)
    doc["extensionsUsed"] = ["KHR_materials_pbrSpecularGlossiness"]
    write(FIXTURES, "glossy.gltf", json.dumps(doc, indent=1) + "\n")

    square = [((0, 1, 0), [(0, 0, 0), (0, 0, 1), (1, 0, 1), (1, 0, 0)], (0.5, 0.5))]
    for name, uri in (("textured", "chain.png"), ("escape", "../../../../Games/Ferrant/Models/kiosk.png"),
                      ("missing_tex", "nothing_here.png")):
        doc, _ = static_doc(name, square, textured_material(uri), None)
        with_texture(doc, uri)
        write(FIXTURES, name + ".gltf", json.dumps(doc, indent=1) + "\n")
    # embedded: the picture inside the buffer, so Assimp names it "*0".
    doc, buf = static_doc("embedded", square, textured_material(""), None)
    image_view = buf.view(png(1, 1, [[(255, 0, 0)]]))
    doc["bufferViews"] = buf.views
    doc["buffers"] = [{"byteLength": len(buf.data), "uri": "data:application/octet-stream;base64," +
                       base64.b64encode(bytes(buf.data)).decode()}]
    doc["textures"] = [{"source": 0}]
    doc["images"] = [{"bufferView": image_view, "mimeType": "image/png"}]
    write(FIXTURES, "embedded.gltf", json.dumps(doc, indent=1) + "\n")
    write(FIXTURES, "chain.png", png(2, 1, [[(0, 255, 0), (0, 0, 255)]]))
    text = json.dumps(static_doc("lit", lit, plain, None)[0], indent=1)
    write(FIXTURES, "broken.gltf", text[: len(text) // 2])
    for count in (48, 49):
        doc, _ = chain(count)
        write(FIXTURES, "bones%d.gltf" % count, json.dumps(doc) + "\n")


if __name__ == "__main__":
    main()

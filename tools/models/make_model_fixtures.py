#!/usr/bin/env python3
"""Writes the small model files the model tests load (Tests/fixtures/models).

rig.gltf/.bin   a skinned strip of three vertex rows on a two-bone chain (Hips, Arm), a
                textured material and two clips ("Idle" moves Hips up and back, "Wave" turns
                Arm a quarter turn about Z over 2 s)
rig.glb         the same rig as one binary glTF (texture still the loose rig.png)
embedded.gltf   one triangle whose texture is embedded in the buffer (Assimp names it "*0")
crate.obj/.mtl  a static quad with a diffuse colour and texture
rig.png         a 2 x 2 texture: red, green / blue, white
broken.gltf     a glTF whose JSON is cut off
points.obj      vertices without faces (imports, but holds no drawable mesh)

Run from anywhere; the output is committed, so only rerun it after changing this script.
"""
import base64
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "Tests", "fixtures", "models")

from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, USHORT, Buffer, png  # noqa: E402


def rig(buffer_uri):
    buf = Buffer()
    # Rows at y = 0 (Hips only), y = 1 (half and half) and y = 2 (Arm only).
    positions = [(-0.5, 0, 0), (0.5, 0, 0), (-0.5, 1, 0), (0.5, 1, 0), (-0.5, 2, 0), (0.5, 2, 0)]
    normals = [(0, 0, 1)] * 6
    uvs = [(0, 0), (1, 0), (0, 0.5), (1, 0.5), (0, 1), (1, 1)]
    joints = [(0, 0, 0, 0)] * 2 + [(0, 1, 0, 0)] * 2 + [(1, 0, 0, 0)] * 2
    weights = [(1, 0, 0, 0)] * 2 + [(0.5, 0.5, 0, 0)] * 2 + [(1, 0, 0, 0)] * 2
    indices = [0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4]
    pos = buf.accessor("f", FLOAT, "VEC3", positions, ARRAY_BUFFER, bounds=True)
    nor = buf.accessor("f", FLOAT, "VEC3", normals, ARRAY_BUFFER)
    uv = buf.accessor("f", FLOAT, "VEC2", uvs, ARRAY_BUFFER)
    jnt = buf.accessor("B", UBYTE, "VEC4", joints, ARRAY_BUFFER)
    wgt = buf.accessor("f", FLOAT, "VEC4", weights, ARRAY_BUFFER)
    idx = buf.accessor("H", USHORT, "SCALAR", indices, ELEMENT_ARRAY_BUFFER)
    # Inverse bind matrices (column-major): Hips at the origin, Arm one unit up.
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    arm_inverse = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]
    ibm = buf.accessor("f", FLOAT, "MAT4", [identity, arm_inverse])
    # Idle: Hips translation 0 -> 0.5 -> 0 over 2 s. Wave: Arm 0 -> 90 degrees about Z over 2 s.
    idle_t = buf.accessor("f", FLOAT, "SCALAR", [0.0, 1.0, 2.0], bounds=False)
    buf.accessors[idle_t]["min"], buf.accessors[idle_t]["max"] = [0.0], [2.0]
    idle_v = buf.accessor("f", FLOAT, "VEC3", [(0, 0, 0), (0, 0.5, 0), (0, 0, 0)])
    wave_t = buf.accessor("f", FLOAT, "SCALAR", [0.0, 2.0])
    buf.accessors[wave_t]["min"], buf.accessors[wave_t]["max"] = [0.0], [2.0]
    half = 0.5 ** 0.5
    wave_v = buf.accessor("f", FLOAT, "VEC4", [(0, 0, 0, 1), (0, 0, half, half)])
    doc = {
        "asset": {"version": "2.0", "generator": "make_model_fixtures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [
            {"name": "Rig", "children": [1, 3]},
            {"name": "Hips", "children": [2]},
            {"name": "Arm", "translation": [0, 1, 0]},
            {"name": "Body", "mesh": 0, "skin": 0},
        ],
        "skins": [{"joints": [1, 2], "inverseBindMatrices": ibm, "skeleton": 1}],
        "meshes": [{"name": "BodyMesh", "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv, "JOINTS_0": jnt, "WEIGHTS_0": wgt},
            "indices": idx, "material": 0}]}],
        "materials": [{"name": "Skin", "pbrMetallicRoughness": {
            "baseColorFactor": [0.8, 0.6, 0.4, 1.0], "baseColorTexture": {"index": 0},
            "metallicFactor": 0.0}}],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9728, "minFilter": 9728}],
        "images": [{"uri": "rig.png"}],
        "animations": [
            {"name": "Idle", "samplers": [{"input": idle_t, "output": idle_v, "interpolation": "LINEAR"}],
             "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]},
            {"name": "Wave", "samplers": [{"input": wave_t, "output": wave_v, "interpolation": "LINEAR"}],
             "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]},
        ],
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"byteLength": len(buf.data)}],
    }
    if buffer_uri:
        doc["buffers"][0]["uri"] = buffer_uri
    return doc, bytes(buf.data)


def glb(doc, binary):
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


def embedded(texture_png):
    buf = Buffer()
    pos = buf.accessor("f", FLOAT, "VEC3", [(0, 0, 0), (1, 0, 0), (0, 1, 0)], ARRAY_BUFFER, bounds=True)
    uv = buf.accessor("f", FLOAT, "VEC2", [(0, 0), (1, 0), (0, 1)], ARRAY_BUFFER)
    image_view = buf.view(texture_png)
    data = bytes(buf.data)
    return {
        "asset": {"version": "2.0", "generator": "make_model_fixtures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Sheet", "mesh": 0}],
        "meshes": [{"name": "SheetMesh", "primitives": [{"attributes": {"POSITION": pos, "TEXCOORD_0": uv},
                                                         "material": 0}]}],
        "materials": [{"name": "Painted", "pbrMetallicRoughness": {
            "baseColorFactor": [0.2, 0.4, 0.6, 1.0], "baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}],
        "images": [{"bufferView": image_view, "mimeType": "image/png"}],
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    }


CRATE_OBJ = """# a static quad on the XY plane
mtllib crate.mtl
o Crate
v 0 0 0
v 2 0 0
v 2 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl Wood
f 1/1/1 2/2/1 3/3/1 4/4/1
"""

CRATE_MTL = """newmtl Wood
Kd 0.5 0.25 1.0
map_Kd rig.png
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    texture = png(2, 2, [[(255, 0, 0), (0, 255, 0)], [(0, 0, 255), (255, 255, 255)]])

    def write(name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(OUT, name), mode) as f:
            f.write(data)

    write("rig.png", texture)
    doc, binary = rig("rig.bin")
    write("rig.gltf", json.dumps(doc, indent=1) + "\n")
    write("rig.bin", binary)
    doc, binary = rig(None)
    write("rig.glb", glb(doc, binary))
    write("embedded.gltf", json.dumps(embedded(texture), indent=1) + "\n")
    write("crate.obj", CRATE_OBJ)
    write("crate.mtl", CRATE_MTL)
    write("points.obj", "# vertices only\nv 0 0 0\nv 1 0 0\nv 0 1 0\n")
    broken = json.dumps(rig("rig.bin")[0], indent=1)
    write("broken.gltf", broken[: len(broken) // 2])


if __name__ == "__main__":
    main()

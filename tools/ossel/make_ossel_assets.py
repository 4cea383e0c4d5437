#!/usr/bin/env python3
"""Writes the Ossel game's generated assets (Games/Ossel) and the figure fixtures of its tests.

Games/Ossel/Models/eclipse.gltf/.bin/.png   the jointed figure: a forearm and a hand with palm,
                                            thumb and four two-jointed fingers on twelve bones
                                            (Forearm, Hand, Thumb, Thumb2, Index, Index2, Middle,
                                            Middle2, Ring, Ring2, Little, Little2), read with its
                                            own axes: +y up the arm, +z toward the viewer
Games/Ossel/Models/<prop>.glb               isle (flat top, ragged cliffs), rock (a faceted
                                            stone), bone (a shaft with knobbed ends), shard (a
                                            broken stub): one mesh each with an embedded PNG
                                            (glTF is y-up; the game turns it z-up)
Games/Ossel/Art/<page>.png                  sea (sky by elevation over the sea), enamel (the
                                            figure's glaze), hud (a 4 x 2 icon sheet)
(Games/Ossel/Audio is written by tools/ossel/make_ossel_sounds.py)
Tests/fixtures/ossel/chain<N>.gltf/.bin     a textured strip on a chain of N bones (0, 24, 25)

The shapes and textures are tools/ossel/ossel_art.py's (numpy: run with a Python that has it).
Run from anywhere; the output is committed, so only rerun it after changing this script.
"""
import json
import math
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
GAME = os.path.join(ROOT, "Games", "Ossel")
FIXTURES = os.path.join(ROOT, "Tests", "fixtures", "ossel")

sys.path.insert(0, os.path.join(HERE, "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, Buffer  # noqa: E402
import ossel_art as art  # noqa: E402

UINT = 5125


def png(width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) with y = 0 at the top."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(max(0, min(255, int(c))) for c in pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def glb(doc, binary):
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary = bytes(binary) + b"\0" * (-len(binary) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


class Mesh:
    """Flat-shaded triangles with uvs and, for skinned meshes, one bone per vertex."""

    def __init__(self):
        self.pos, self.nor, self.uv, self.bone, self.idx = [], [], [], [], []

    def quad(self, a, b, c, d, uvs=((0, 0), (1, 0), (1, 1), (0, 1)), bone=0):
        """Corners counter-clockwise seen from outside."""
        u = [b[i] - a[i] for i in range(3)]
        v = [d[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        n = [x / length for x in n]
        base = len(self.pos)
        for p, t in zip((a, b, c, d), uvs):
            self.pos.append(tuple(p))
            self.nor.append(tuple(n))
            self.uv.append(tuple(t))
            self.bone.append(bone)
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]

    def tri(self, a, b, c, uvs=((0, 0), (1, 0), (0.5, 1))):
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        base = len(self.pos)
        for p, t in zip((a, b, c), uvs):
            self.pos.append(tuple(p))
            self.nor.append(tuple(x / length for x in n))
            self.uv.append(tuple(t))
            self.bone.append(0)
        self.idx += [base, base + 1, base + 2]

    def box(self, lo, hi, bone=0, v0=0.0, v1=1.0):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        uv = ((0, v0), (1, v0), (1, v1), (0, v1))
        self.quad((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), uv, bone)  # +z
        self.quad((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), uv, bone)  # -z
        self.quad((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1), uv, bone)  # +x
        self.quad((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0), uv, bone)  # -x
        self.quad((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0), uv, bone)  # +y
        self.quad((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), uv, bone)  # -y

    def prism(self, sides, radius_bottom, radius_top, height, wobble=0.0, seed=1):
        rnd = random.Random(seed)
        ring = []
        for i in range(sides):
            a = 2 * math.pi * i / sides
            r = 1.0 + rnd.uniform(-wobble, wobble)
            ring.append((math.cos(a) * r, math.sin(a) * r))
        for i in range(sides):
            c0, c1 = ring[i], ring[(i + 1) % sides]
            b0 = (c0[0] * radius_bottom, 0, -c0[1] * radius_bottom)
            b1 = (c1[0] * radius_bottom, 0, -c1[1] * radius_bottom)
            t0 = (c0[0] * radius_top, height, -c0[1] * radius_top)
            t1 = (c1[0] * radius_top, height, -c1[1] * radius_top)
            u0, u1 = i / sides, (i + 1) / sides
            self.quad(b0, b1, t1, t0, ((u0, 0), (u1, 0), (u1, 0.8), (u0, 0.8)))
            self.tri((0, height, 0), t0, t1, ((0.5, 1.0), (u0, 0.85), (u1, 0.85)))
            self.tri((0, 0, 0), b1, b0, ((0.5, 0.0), (u1, 0.1), (u0, 0.1)))


def prop_glb(mesh, texture):
    buf = Buffer()
    pos = buf.accessor("f", FLOAT, "VEC3", mesh.pos, ARRAY_BUFFER, bounds=True)
    normals = [tuple(float(c) for c in n) for n in mesh.normals()] if hasattr(mesh, "normals") else mesh.nor
    nor = buf.accessor("f", FLOAT, "VEC3", normals, ARRAY_BUFFER)
    uv = buf.accessor("f", FLOAT, "VEC2", mesh.uv, ARRAY_BUFFER)
    idx = buf.accessor("I", UINT, "SCALAR", mesh.idx, ELEMENT_ARRAY_BUFFER)
    image = buf.view(texture)
    doc = {
        "asset": {"version": "2.0", "generator": "make_ossel_assets.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Prop", "mesh": 0}],
        "meshes": [{"name": "PropMesh", "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv}, "indices": idx, "material": 0}]}],
        "materials": [{"name": "Albedo", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
                                                                  "metallicFactor": 0.0}}],
        "textures": [{"source": 0}],
        "images": [{"bufferView": image, "mimeType": "image/png"}],
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"byteLength": len(buf.data)}],
    }
    return glb(doc, buf.data)


def skinned_gltf(mesh, joints, bin_name, image_name, root_name="Eclipse"):
    """joints: list of (name, parent index or -1, local translation). One skin over all of them."""
    buf = Buffer()
    pos = buf.accessor("f", FLOAT, "VEC3", mesh.pos, ARRAY_BUFFER, bounds=True)
    if hasattr(mesh, "normals"):
        normals, bones, weights = [tuple(float(c) for c in n) for n in mesh.normals()], mesh.joints, mesh.weights
    else:
        normals, bones, weights = mesh.nor, [(b, 0, 0, 0) for b in mesh.bone], [(1.0, 0, 0, 0)] * len(mesh.bone)
    nor = buf.accessor("f", FLOAT, "VEC3", normals, ARRAY_BUFFER)
    uv = buf.accessor("f", FLOAT, "VEC2", mesh.uv, ARRAY_BUFFER)
    jnt = buf.accessor("B", UBYTE, "VEC4", bones, ARRAY_BUFFER)
    wgt = buf.accessor("f", FLOAT, "VEC4", weights, ARRAY_BUFFER)
    idx = buf.accessor("I", UINT, "SCALAR", mesh.idx, ELEMENT_ARRAY_BUFFER)
    nodes = [{"name": root_name, "children": []}]
    globals_ = []
    for i, (name, parent, t) in enumerate(joints):
        g = list(t) if parent < 0 else [globals_[parent][k] + t[k] for k in range(3)]
        globals_.append(g)
        nodes.append({"name": name, "translation": list(t), "children": []})
    for i, (name, parent, t) in enumerate(joints):
        (nodes[0] if parent < 0 else nodes[parent + 1])["children"].append(i + 1)
    skin_node = len(nodes)
    nodes.append({"name": "Skin", "mesh": 0, "skin": 0})
    nodes[0]["children"].append(skin_node)
    for n in nodes:
        if "children" in n and not n["children"]:
            n.pop("children")
    doc = {
        "asset": {"version": "2.0", "generator": "make_ossel_assets.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "meshes": [{"name": "SkinMesh", "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv, "JOINTS_0": jnt, "WEIGHTS_0": wgt},
            "indices": idx, "material": 0}]}],
        "materials": [{"name": "Glaze", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
                                                                 "metallicFactor": 0.0}}],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9729, "minFilter": 9987}],
        "images": [{"uri": image_name}],
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"byteLength": 0, "uri": bin_name}],
    }
    if joints:
        ibm = buf.accessor("f", FLOAT, "MAT4", [
            [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -g[0], -g[1], -g[2], 1] for g in globals_])
        doc["skins"] = [{"joints": list(range(1, len(joints) + 1)), "inverseBindMatrices": ibm, "skeleton": 1}]
    else:
        doc["nodes"][skin_node].pop("skin")
        prim = doc["meshes"][0]["primitives"][0]["attributes"]
        prim.pop("JOINTS_0")
        prim.pop("WEIGHTS_0")
    doc["buffers"][0]["byteLength"] = len(buf.data)
    return json.dumps(doc, indent=1) + "\n", bytes(buf.data)


def chain(count):
    m = Mesh()
    joints = []
    for i in range(max(count, 1)):
        m.box((-0.05, i * 0.04, -0.02), (0.05, i * 0.04 + 0.04, 0.02), bone=i if count else 0)
        if count:
            joints.append(("J%d" % i, i - 1, (0.0, 0.04 if i else 0.0, 0.0)))
    return m, joints


def main():
    os.makedirs(os.path.join(GAME, "Models"), exist_ok=True)
    os.makedirs(os.path.join(GAME, "Art"), exist_ok=True)
    os.makedirs(os.path.join(GAME, "Audio"), exist_ok=True)
    os.makedirs(FIXTURES, exist_ok=True)

    def write(path, data):
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    # The figure: glazed clay on a shaped hand.
    write(os.path.join(GAME, "Models", "eclipse.png"), art.encode_png(art.hand_texture()))
    m, joints = art.hand()
    text, binary = skinned_gltf(m, joints, "eclipse.bin", "eclipse.png")
    write(os.path.join(GAME, "Models", "eclipse.gltf"), text)
    write(os.path.join(GAME, "Models", "eclipse.bin"), binary)

    props = [("isle", art.island(), art.ground_texture()),
             ("rock", art.faceted_stone(), art.stone_texture()),
             ("bone", art.standing_bone(), art.bone_texture()),
             ("shard", art.broken_shard(), art.shard_texture())]
    for name, mesh, texture in props:
        write(os.path.join(GAME, "Models", name + ".glb"), prop_glb(mesh, art.encode_png(texture)))
        print("%s: %d triangles, texture %dx%d" % (name, mesh.triangles(), texture.shape[1], texture.shape[0]))

    write(os.path.join(GAME, "Art", "sea.png"), art.encode_png(art.sky_and_sea()))
    write(os.path.join(GAME, "Art", "enamel.png"),
          png(32, 32, lambda x, y: (200 + 30 * math.sin(x * 0.6), 210 + 20 * math.sin(y * 0.5), 220, 255)))

    # hud: 4 x 2 cells of 32 x 32: bone, broken bone, clock, heart / star, ring, dot, cross.
    def hud(x, y):
        cell, cx, cy = (y // 32) * 4 + (x // 32), x % 32 - 15.5, y % 32 - 15.5
        r = math.hypot(cx, cy)
        on = {
            0: abs(cx) < 4 and abs(cy) < 13,
            1: abs(cx) < 4 and abs(cy) < 13 and abs(cy - cx * 0.5) > 2,
            2: 10 < r < 14 or (abs(cx) < 1.5 and -10 < cy < 0),
            3: r < 12 and cy > -6 or math.hypot(cx - 5, cy + 5) < 6 or math.hypot(cx + 5, cy + 5) < 6,
            4: abs(cx) + abs(cy) < 13,
            5: 9 < r < 13,
            6: r < 6,
            7: abs(cx - cy) < 3 or abs(cx + cy) < 3,
        }[cell] and r < 15
        return (250, 244, 230, 255) if on else (0, 0, 0, 0)
    write(os.path.join(GAME, "Art", "hud.png"), png(128, 64, hud))

    # The sounds are tools/ossel/make_ossel_sounds.py's (numpy).

    write(os.path.join(FIXTURES, "chain.png"), png(2, 2, lambda x, y: (200, 180, 160, 255)))
    for count in (0, 24, 25):
        m, joints = chain(count)
        text, binary = skinned_gltf(m, joints, "chain%d.bin" % count, "chain.png")
        write(os.path.join(FIXTURES, "chain%d.gltf" % count), text)
        write(os.path.join(FIXTURES, "chain%d.bin" % count), binary)


if __name__ == "__main__":
    main()

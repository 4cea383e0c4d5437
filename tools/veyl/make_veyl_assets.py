#!/usr/bin/env python3
"""Writes Veyl's textures, maps, models and sound clips (Games/Veyl/Textures, Maps, Models, Audio).

Textures  the 33 table textures, the soundstage sky and the fracture mask: 256 x 256 procedural
          materials from veyl_textures.py; the clue pictures (tv_04xx, tv_0419, code_19, the news)
          carry their digits.
Maps      six glTF scenes modelled by veyl_rooms.py. Mesh names give collision (floor_, wall_,
          glass_, layer2020_, voidsolid_, voidclimax_); material names give texture and tags
          (m_<texture>__<tags>).
Models    the rigged protagonist (Idle, Walk, Jog, CrouchIdle, CrouchWalk and six sole markers),
          the walking NPCs (Idle, Walk, a RightHand bone), the cashier, the first-person arm; the
          static props come from veyl_rooms.py.
Audio     the door latch and the four booth hints, mono 16-bit 44100 Hz.

Fixtures for the tests go to Tests/fixtures/veyl: still_jog.gltf, a protagonist whose Jog
clip has one key (it lasts 0 s).

Run from anywhere; the output is committed, so only rerun it after changing this script.
"""
import base64
import json
import math
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "Games", "Veyl")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, Buffer, quat_axis  # noqa: E402

UINT = 5125


# ---------------------------------------------------------------------------------------- pictures
from veyl_textures import textures  # noqa: E402
import veyl_rooms  # noqa: E402  (the modelled maps and props)


# ---------------------------------------------------------------------------------------- glTF
FACES = [  # normal, four corners of a unit cube (0..1), counter-clockwise seen from outside
    ((0, 0, 1), [(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]),
    ((0, 0, -1), [(1, 0, 0), (0, 0, 0), (0, 1, 0), (1, 1, 0)]),
    ((-1, 0, 0), [(0, 0, 0), (0, 0, 1), (0, 1, 1), (0, 1, 0)]),
    ((1, 0, 0), [(1, 0, 1), (1, 0, 0), (1, 1, 0), (1, 1, 1)]),
    ((0, 1, 0), [(0, 1, 1), (1, 1, 1), (1, 1, 0), (0, 1, 0)]),
    ((0, -1, 0), [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)]),
]


class Geometry:
    def __init__(self):
        self.pos, self.nor, self.uv, self.idx, self.bone = [], [], [], [], []

    def box(self, lo, hi, uv_scale=1.0, bone=0, faces=range(6)):
        size = [hi[i] - lo[i] for i in range(3)]
        for f in faces:
            n, corners = FACES[f]
            base = len(self.pos)
            for c in corners:
                p = [lo[i] + c[i] * size[i] for i in range(3)]
                self.pos.append(p)
                self.nor.append(n)
                # World-scaled texture coordinates on the two axes the face spans.
                axes = [i for i in range(3) if n[i] == 0]
                self.uv.append((p[axes[0]] * uv_scale, p[axes[1]] * uv_scale))
                self.bone.append(bone)
            self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]

    def floor(self, x0, z0, x1, z1, y, uv_scale=0.5):
        base = len(self.pos)
        for p in [(x0, y, z1), (x1, y, z1), (x1, y, z0), (x0, y, z0)]:
            self.pos.append(p)
            self.nor.append((0, 1, 0))
            self.uv.append((p[0] * uv_scale, p[2] * uv_scale))
            self.bone.append(0)
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]


def add_mesh(doc, buf, name, geo, material, skinned=False):
    pos = buf.accessor("f", FLOAT, "VEC3", geo.pos, ARRAY_BUFFER, bounds=True)
    nor = buf.accessor("f", FLOAT, "VEC3", geo.nor, ARRAY_BUFFER)
    uv = buf.accessor("f", FLOAT, "VEC2", geo.uv, ARRAY_BUFFER)
    idx = buf.accessor("I", UINT, "SCALAR", geo.idx, ELEMENT_ARRAY_BUFFER)
    attrs = {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv}
    if skinned:
        attrs["JOINTS_0"] = buf.accessor("B", UBYTE, "VEC4", [(b, 0, 0, 0) for b in geo.bone], ARRAY_BUFFER)
        attrs["WEIGHTS_0"] = buf.accessor("f", FLOAT, "VEC4", [(1, 0, 0, 0)] * len(geo.bone), ARRAY_BUFFER)
    doc["meshes"].append({"name": name, "primitives": [{"attributes": attrs, "indices": idx, "material": material}]})
    return len(doc["meshes"]) - 1


def new_doc():
    return {"asset": {"version": "2.0", "generator": "make_veyl_assets.py"}, "scene": 0, "scenes": [{"nodes": []}],
            "nodes": [], "meshes": [], "materials": []}


def material(doc, name, colour):
    for i, m in enumerate(doc["materials"]):
        if m["name"] == name:
            return i
    doc["materials"].append({"name": name, "pbrMetallicRoughness": {
        "baseColorFactor": list(colour) + [1.0], "metallicFactor": 0.0, "roughnessFactor": 0.9}})
    return len(doc["materials"]) - 1


def finish(doc, buf, bin_name):
    doc["accessors"] = buf.accessors
    doc["bufferViews"] = buf.views
    doc["buffers"] = [{"byteLength": len(buf.data), "uri": bin_name}]
    return json.dumps(doc, indent=1) + "\n", bytes(buf.data)


# ---------------------------------------------------------------------------------------- models
class Rig:
    """A skinned figure of boxes: each joint owns one box of the mesh."""

    def __init__(self, name, colour):
        self.doc = new_doc()
        self.buf = Buffer()
        self.name = name
        self.colour = colour
        self.joints = []  # (name, parent joint or -1, translation, world position)
        self.geo = Geometry()
        self.markers = []  # (name, parent joint, translation)
        self.clips = []

    def joint(self, name, parent, offset, box=None):
        world = offset if parent < 0 else tuple(self.joints[parent][3][i] + offset[i] for i in range(3))
        self.joints.append((name, parent, offset, world))
        j = len(self.joints) - 1
        if box:
            lo, hi = box
            self.geo.box(tuple(world[i] + lo[i] for i in range(3)), tuple(world[i] + hi[i] for i in range(3)),
                         bone=j)
        return j

    def marker(self, name, parent, offset):
        self.markers.append((name, parent, offset))

    def clip(self, name, duration, tracks):
        """tracks: joint name -> ('rotation' or 'translation', [(time, value)])."""
        self.clips.append((name, duration, tracks))

    def write(self):
        doc, buf = self.doc, self.buf
        mat = material(doc, self.name + "_skin", self.colour)
        mesh = add_mesh(doc, buf, self.name + "_body", self.geo, mat, skinned=True)
        first = len(doc["nodes"])
        for name, parent, offset, _ in self.joints:
            doc["nodes"].append({"name": name, "translation": list(offset)})
        for j, (name, parent, offset, _) in enumerate(self.joints):
            if parent >= 0:
                doc["nodes"][first + parent].setdefault("children", []).append(first + j)
        for name, parent, offset in self.markers:
            doc["nodes"].append({"name": name, "translation": list(offset)})
            doc["nodes"][first + parent].setdefault("children", []).append(len(doc["nodes"]) - 1)
        inverse = []
        for _, _, _, world in self.joints:
            inverse.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -world[0], -world[1], -world[2], 1])
        ibm = buf.accessor("f", FLOAT, "MAT4", inverse)
        doc["skins"] = [{"joints": [first + j for j in range(len(self.joints))], "inverseBindMatrices": ibm,
                         "skeleton": first}]
        doc["nodes"].append({"name": self.name + "_mesh", "mesh": mesh, "skin": 0})
        doc["scenes"][0]["nodes"] = [first, len(doc["nodes"]) - 1]
        names = {j[0]: i for i, j in enumerate(self.joints)}
        animations = []
        for clip_name, duration, tracks in self.clips:
            samplers, channels = [], []
            for joint, (path, keys) in tracks.items():
                times = buf.accessor("f", FLOAT, "SCALAR", [k[0] for k in keys], bounds=True)
                kind = "VEC4" if path == "rotation" else "VEC3"
                values = buf.accessor("f", FLOAT, kind, [k[1] for k in keys])
                samplers.append({"input": times, "output": values, "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1,
                                 "target": {"node": first + names[joint], "path": path}})
            animations.append({"name": clip_name, "samplers": samplers, "channels": channels})
        if animations:
            doc["animations"] = animations
        return finish(doc, buf, self.name + ".bin")


def swing(duration, degrees, axis=(1, 0, 0), phase=0.0, steps=4):
    keys = []
    for i in range(steps + 1):
        t = duration * i / steps
        keys.append((t, quat_axis(axis, degrees * math.sin(2 * math.pi * (i / steps + phase)))))
    return ("rotation", keys)


def bob(duration, base, lift, steps=4):
    return ("translation", [(duration * i / steps, (base[0], base[1] + lift * abs(math.sin(math.pi * 2 * i / steps)),
                                                   base[2])) for i in range(steps + 1)])


def humanoid(name, colour, hips_y=0.95):
    r = Rig(name, colour)
    hips = r.joint("Hips", -1, (0, hips_y, 0), ((-0.16, -0.08, -0.1), (0.16, 0.1, 0.1)))
    spine = r.joint("Spine", hips, (0, 0.15, 0), ((-0.18, 0, -0.11), (0.18, 0.4, 0.11)))
    neck = r.joint("Neck", spine, (0, 0.42, 0), ((-0.05, 0, -0.05), (0.05, 0.08, 0.05)))
    r.joint("Head", neck, (0, 0.08, 0), ((-0.1, 0, -0.11), (0.1, 0.22, 0.11)))
    for side, sx in (("Left", 1), ("Right", -1)):
        arm = r.joint(side + "Arm", spine, (0.22 * sx, 0.38, 0), ((-0.05, -0.28, -0.05), (0.05, 0, 0.05)))
        fore = r.joint(side + "ForeArm", arm, (0, -0.28, 0), ((-0.045, -0.25, -0.045), (0.045, 0, 0.045)))
        r.joint(side + "Hand", fore, (0, -0.25, 0), ((-0.04, -0.09, -0.03), (0.04, 0, 0.03)))
        leg = r.joint(side + "UpLeg", hips, (0.1 * sx, -0.05, 0), ((-0.07, -0.42, -0.07), (0.07, 0, 0.07)))
        shin = r.joint(side + "Leg", leg, (0, -0.42, 0), ((-0.06, -0.4, -0.06), (0.06, 0, 0.06)))
        r.joint(side + "Foot", shin, (0, -0.43, 0), ((-0.05, -0.05, -0.04), (0.05, 0.03, 0.2)))
    return r


def walking(r, hips_y, walk_sec=1.0):
    r.clip("Idle", 2.0, {"Spine": swing(2.0, 2.0, (1, 0, 0))})
    r.clip("Walk", walk_sec, {"LeftUpLeg": swing(walk_sec, 25), "RightUpLeg": swing(walk_sec, 25, phase=0.5),
                              "LeftArm": swing(walk_sec, 18, phase=0.5), "RightArm": swing(walk_sec, 18),
                              "Hips": bob(walk_sec, (0, hips_y, 0), 0.03)})


def protagonist(name="protagonist", jog_sec=0.7):
    r = humanoid(name, (0.35, 0.38, 0.45))
    names = {j[0]: i for i, j in enumerate(r.joints)}
    for side in ("Left", "Right"):
        foot = names[side + "Foot"]
        r.marker(side + "HeelContact", foot, (0, -0.05, -0.03))
        r.marker(side + "BallContact", foot, (0, -0.05, 0.12))
        r.marker(side + "ToeContact", foot, (0, -0.05, 0.2))
    walking(r, 0.95, 1.0)
    if jog_sec > 0:
        r.clip("Jog", jog_sec, {"LeftUpLeg": swing(jog_sec, 40), "RightUpLeg": swing(jog_sec, 40, phase=0.5),
                                "LeftArm": swing(jog_sec, 30, phase=0.5), "RightArm": swing(jog_sec, 30),
                                "Hips": bob(jog_sec, (0, 0.95, 0), 0.06)})
    else:  # one key: the clip lasts 0 s
        r.clip("Jog", 0, {"Hips": ("translation", [(0, (0, 0.95, 0))])})
    crouch = (0, 0.62, 0)
    r.clip("CrouchIdle", 2.0, {"Hips": ("translation", [(0, crouch), (2.0, crouch)]),
                               "LeftUpLeg": ("rotation", [(0, quat_axis((1, 0, 0), -60)), (2.0, quat_axis((1, 0, 0), -60))]),
                               "RightUpLeg": ("rotation", [(0, quat_axis((1, 0, 0), -60)), (2.0, quat_axis((1, 0, 0), -60))])})
    r.clip("CrouchWalk", 1.2, {"Hips": bob(1.2, crouch, 0.02), "LeftUpLeg": swing(1.2, 20, phase=0.0),
                               "RightUpLeg": swing(1.2, 20, phase=0.5)})
    return r


def npc(name, colour, clips=True):
    r = humanoid(name, colour)
    if clips:
        walking(r, 0.95, 1.1)
    else:
        r.clip("Idle", 3.0, {"Head": swing(3.0, 6, (0, 1, 0))})
    return r


def static_model(name, parts):
    """parts: list of (mesh name, colour, [(lo, hi), ...])."""
    doc = new_doc()
    buf = Buffer()
    for mesh_name, colour, boxes in parts:
        geo = Geometry()
        for lo, hi in boxes:
            geo.box(lo, hi, 4.0)
        mat = material(doc, mesh_name + "_mat", colour)
        m = add_mesh(doc, buf, mesh_name, geo, mat)
        doc["nodes"].append({"name": mesh_name, "mesh": m})
        doc["scenes"][0]["nodes"].append(len(doc["nodes"]) - 1)
    return finish(doc, buf, name + ".bin")


def cube(cx, cy, cz, sx, sy, sz):
    return ((cx - sx / 2, cy - sy / 2, cz - sz / 2), (cx + sx / 2, cy + sy / 2, cz + sz / 2))


STATIC_MODELS = {
    "viewmodel_right_arm": [("right_sleeve", (0.25, 0.27, 0.32), [cube(0, 0, 0.2, 0.09, 0.09, 0.4)]),
                            ("right_hand", (0.8, 0.62, 0.5), [cube(0, 0, -0.03, 0.08, 0.04, 0.1)])],
}


# ---------------------------------------------------------------------------------------- sound
def wav(samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, 44100, 88200, 2, 16) + b"data" + struct.pack("<I", len(data))
    return header + data


def latch():
    out = []
    for i in range(int(44100 * 0.16)):
        t = i / 44100
        click = 0.0
        for start in (0.0, 0.07):
            if t >= start:
                d = t - start
                click += math.exp(-d * 180) * math.sin(2 * math.pi * 1800 * d) * 0.7
        out.append(click)
    return out


def murmur(seed, seconds=1.2):
    rng = random.Random(seed)
    out = []
    f = 140 + seed * 17
    for i in range(int(44100 * seconds)):
        t = i / 44100
        envelope = min(1.0, t * 8) * min(1.0, (seconds - t) * 8)
        syllable = 0.5 + 0.5 * math.sin(2 * math.pi * 3.3 * t + seed)
        voice = math.sin(2 * math.pi * f * t) + 0.4 * math.sin(2 * math.pi * f * 2.01 * t)
        out.append(envelope * syllable * (0.25 * voice + 0.03 * (rng.random() - 0.5)))
    return out


# ---------------------------------------------------------------------------------------- main
def main():
    def write(rel, data):
        path = os.path.join(GAME, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    for name, data in textures().items():
        write("Textures/" + name, data)
    for key, (text, binary) in veyl_rooms.maps().items():
        write("Maps/%s.gltf" % key, text)
        write("Maps/%s.bin" % key, binary)
    from veyl_people import people  # noqa: E402  (the shaped, skinned figures)
    for name, (text, binary) in people().items():
        write("Models/%s.gltf" % name, text)
        write("Models/%s.bin" % name, binary)
    for name, parts in STATIC_MODELS.items():
        text, binary = static_model(name, parts)
        write("Models/%s.gltf" % name, text)
        write("Models/%s.bin" % name, binary)
    for name, (text, binary) in veyl_rooms.props().items():
        write("Models/%s.gltf" % name, text)
        write("Models/%s.bin" % name, binary)
    write("Audio/door_latch_0.wav", wav(latch()))
    fixtures = os.path.join(HERE, "..", "..", "Tests", "fixtures", "veyl")
    os.makedirs(fixtures, exist_ok=True)
    text, binary = protagonist("still_jog", 0).write()
    with open(os.path.join(fixtures, "still_jog.gltf"), "w") as f:
        f.write(text)
    with open(os.path.join(fixtures, "still_jog.bin"), "wb") as f:
        f.write(binary)
    for i, clip in enumerate(("hint_camera", "hint_tv", "hint_wall", "hint_maintenance")):
        write("Audio/%s_0.wav" % clip, wav(murmur(i + 1)))


if __name__ == "__main__":
    main()

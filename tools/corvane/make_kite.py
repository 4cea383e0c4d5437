#!/usr/bin/env python3
"""Writes the kite, the rooftop game's hero (Games/Corvane/Models/kite_plenx.gltf) with its
texture kite_plenx.png (4 x 4 cells of cloth, skin, face, hair, scarf and sole detail that the
material colours multiply), and the effects atlas tex_vfx_atlas.png: 4 x 2 white cells whose alpha is the shape (0 flash, 1 puff,
2 spark streak, 3 ring, 4 star glow, 5 soft glow, 6 ribbon band, 7 puff).

A box figure authored z up with the front along +y (written turned to face -y, like every model
of make_corvane_art.py), skinned to the "mixamorig:" skeleton plus a
"Scarf" / "ScarfTip" chain, with a back thruster part ("Kite_Thruster") and the 28 Kite_* clips
as simple keyed poses. Each box follows one joint. Reuses the helpers of make_corvane_art.py.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corvane_art as art  # noqa: E402

JOINTS = [
    ("mixamorig:Hips", (0, 0, 0.95), -1),
    ("mixamorig:Spine", (0, 0, 0.12), 0),
    ("mixamorig:Spine1", (0, 0, 0.14), 1),
    ("mixamorig:Spine2", (0, 0, 0.14), 2),
    ("mixamorig:Neck", (0, 0, 0.18), 3),
    ("mixamorig:Head", (0, 0, 0.1), 4),
    ("mixamorig:LeftArm", (-0.2, 0, 0.12), 3),
    ("mixamorig:LeftForeArm", (-0.26, 0, 0), 6),
    ("mixamorig:RightArm", (0.2, 0, 0.12), 3),
    ("mixamorig:RightForeArm", (0.26, 0, 0), 8),
    ("mixamorig:RightHand", (0.24, 0, 0), 9),
    ("mixamorig:LeftUpLeg", (-0.1, 0, -0.05), 0),
    ("mixamorig:LeftLeg", (0, 0, -0.42), 11),
    ("mixamorig:LeftFoot", (0, 0, -0.4), 12),
    ("mixamorig:RightUpLeg", (0.1, 0, -0.05), 0),
    ("mixamorig:RightLeg", (0, 0, -0.42), 14),
    ("mixamorig:RightFoot", (0, 0, -0.4), 15),
    ("Scarf", (0, -0.1, 0.16), 3),
    ("ScarfTip", (0, -0.12, -0.12), 17),
]
J = {name.split(":")[-1]: i for i, (name, _, _) in enumerate(JOINTS)}

CLIPS = ["Idle", "IdleFidget", "Walk", "Run", "Dash", "Skid", "StrafeL", "StrafeR", "Backpedal", "WallPlant",
         "WallCatch", "WallLaunch", "WallClimb", "WallLateralL", "RoofSideVault", "WallKick", "MidWallPopOff",
         "DashJump", "Fall", "Land", "Kick", "DiveKick", "DodgeRoll", "Melee1", "Melee2", "Hurt", "Victory",
         "WallLateralR"]


def gait(swing, duration):
    """A leg and arm swing cycle."""
    t = [0, duration / 2, duration]
    a, b = art.quat_x(swing), art.quat_x(-swing)
    return [(J["LeftUpLeg"], "rotation", t, [a, b, a]), (J["RightUpLeg"], "rotation", t, [b, a, b]),
            (J["LeftArm"], "rotation", t, [b, a, b]), (J["RightArm"], "rotation", t, [a, b, a])]


def pose(joint, degrees, duration):
    return [(J[joint], "rotation", [0, duration], [art.quat_x(0), art.quat_x(degrees)])]


def clip(name, i):
    if name == "Walk":
        return gait(22, 1.0)
    if name == "Run":
        return gait(40, 0.7)
    if name in ("Dash", "StrafeL", "StrafeR", "Backpedal", "WallClimb", "WallLateralL", "WallLateralR"):
        return gait(32, 0.6)
    if name in ("Melee1", "Melee2"):
        return pose("RightArm", 80, 0.4)  # the hanging arm punches forward
    if name == "Kick":
        return pose("RightUpLeg", 70, 0.4)
    if name == "Idle":
        return [(J["Spine1"], "rotation", [0, 1, 2], [art.quat_x(0), art.quat_x(3), art.quat_x(0)])]
    # Everything else: one joint leaning to a held pose, each clip a little different.
    joints = ["Spine", "Spine1", "Head", "LeftArm", "RightArm", "LeftUpLeg", "RightUpLeg"]
    return pose(joints[i % len(joints)], 20 + 3 * (i % 7), 0.5 + 0.05 * (i % 5))


# Texture cells of kite_plenx.png, 16 x 16 pixels each, four to a row.
JACKET, TROUSERS, SKIN, FACE, HAIR, SCARF, SOLE = range(7)


def cell(k):
    """A cell's rectangle in texture coordinates, a pixel inside its edges."""
    u0, v0 = (k % 4 * 16 + 1) / 64.0, (k // 4 * 16 + 1) / 64.0
    return (u0, v0, u0 + 14 / 64.0, v0 + 14 / 64.0)


def texture_pixel(x, y):
    k, cx, cy = x // 16 + 4 * (y // 16), x % 16, y % 16
    w = (255, 255, 255)
    if k == JACKET:
        if cx in (7, 8):
            return (150, 150, 160)                       # the zip
        return (215, 215, 225) if (cx + cy) % 5 == 0 else w  # quilting
    if k == TROUSERS:
        return (190, 190, 190) if cx == 8 or cy in (9, 10) and cx % 3 == 0 else w
    if k == FACE:
        if 4 <= cy <= 7 and 2 <= cx <= 13:
            lens = 3 <= cx <= 6 or 9 <= cx <= 12
            return (90, 200, 255) if lens and 5 <= cy <= 6 else (60, 60, 70)  # goggles
        if cy == 11 and 6 <= cx <= 9:
            return (170, 110, 110)                        # mouth
        if cy <= 2:
            return (110, 75, 55)                          # fringe
        return w
    if k == HAIR:
        return (120, 80, 58) if (cx * 3 + cy) % 7 else (95, 62, 45)
    if k == SCARF:
        return (200, 200, 200) if cy % 4 == 0 else w
    if k == SOLE:
        return (70, 70, 78)
    return w


def quat_y(deg):
    h = math.radians(deg) / 2
    return (0.0, math.sin(h), 0.0, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


# The rig binds in a T-pose; every clip lets the arms hang 70 degrees down from it, under whatever
# swing the clip gives them.
LOWERED = {J["LeftArm"]: quat_y(-70), J["RightArm"]: quat_y(70)}


def with_arms_down(channels):
    out, seen = [], set()
    end = max((t[-1] for _, _, t, _ in channels), default=1.0)
    for joint, path, times, values in channels:
        if path == "rotation" and joint in LOWERED:
            values = [quat_mul(v, LOWERED[joint]) for v in values]
            seen.add(joint)
        out.append((joint, path, times, values))
    for joint, q in LOWERED.items():
        if joint not in seen:
            out.append((joint, "rotation", [0, end], [q, q]))
    return out


def kite():
    jacket, skin, trousers, scarf, cyan = (0.2, 0.45, 0.7), (0.92, 0.74, 0.6), (0.18, 0.2, 0.26), (0.8, 0.16, 0.2), \
        (0.2, 0.9, 1.0)
    cloth, legs, bare = {"*": cell(JACKET)}, {"*": cell(TROUSERS)}, {"*": cell(SKIN)}
    head = {"+y": cell(FACE), "-y": cell(HAIR), "+z": cell(HAIR), "*": cell(SKIN)}
    feet = {"-z": cell(SOLE), "*": cell(TROUSERS)}
    band = {"*": cell(SCARF)}
    parts = [
        ("Jacket", jacket, [(0, 0, 1.25, 0.38, 0.22, 0.44)], J["Spine1"], cloth),
        ("Pelvis", trousers, [(0, 0, 0.96, 0.32, 0.2, 0.16)], J["Hips"], legs),
        ("Head", skin, [(0, 0.01, 1.62, 0.22, 0.24, 0.26)], J["Head"], head),
        ("ArmL", jacket, [(-0.33, 0, 1.47, 0.26, 0.1, 0.1)], J["LeftArm"], cloth),
        ("ForeArmL", skin, [(-0.58, 0, 1.47, 0.24, 0.08, 0.08)], J["LeftForeArm"], bare),
        ("ArmR", jacket, [(0.33, 0, 1.47, 0.26, 0.1, 0.1)], J["RightArm"], cloth),
        ("ForeArmR", skin, [(0.58, 0, 1.47, 0.24, 0.08, 0.08)], J["RightForeArm"], bare),
        ("ThighL", trousers, [(-0.1, 0, 0.69, 0.13, 0.13, 0.42)], J["LeftUpLeg"], legs),
        ("ShinL", trousers, [(-0.1, 0, 0.28, 0.11, 0.11, 0.4)], J["LeftLeg"], legs),
        ("FootL", trousers, [(-0.1, 0.05, 0.05, 0.12, 0.24, 0.08)], J["LeftFoot"], feet),
        ("ThighR", trousers, [(0.1, 0, 0.69, 0.13, 0.13, 0.42)], J["RightUpLeg"], legs),
        ("ShinR", trousers, [(0.1, 0, 0.28, 0.11, 0.11, 0.4)], J["RightLeg"], legs),
        ("FootR", trousers, [(0.1, 0.05, 0.05, 0.12, 0.24, 0.08)], J["RightFoot"], feet),
        ("ScarfBand", scarf, [(0, -0.08, 1.38, 0.26, 0.1, 0.06)], J["Scarf"], band),
        ("ScarfTail", scarf, [(0, -0.2, 1.28, 0.1, 0.04, 0.2)], J["ScarfTip"], band),
        ("Kite_Thruster", cyan, [(0, -0.14, 1.2, 0.18, 0.06, 0.26)], J["Spine2"]),  # glows untextured
    ]
    joints = [(name, t) for name, t, _ in JOINTS]
    parents = [p for _, _, p in JOINTS]
    animations = [("Kite_" + name, with_arms_down(clip(name, i))) for i, name in enumerate(CLIPS)]
    return art.model(parts, skin=(joints, parents), animations=animations, texture="kite_plenx.png")


def atlas_pixel(x, y):
    cell = (x // 64) + 4 * (y // 64)
    u, v = (x % 64) / 63.0 * 2 - 1, (y % 64) / 63.0 * 2 - 1
    r = math.hypot(u, v)
    if cell == 0:
        a = max(0.0, 1 - r) ** 1.5
    elif cell in (1, 7):
        wobble = 0.12 * math.sin(5 * math.atan2(v, u) + cell)
        a = max(0.0, 1 - r / (0.85 + wobble)) ** 0.8
    elif cell == 2:
        a = max(0.0, 1 - abs(u) * 1.6) * max(0.0, 1 - abs(v))
    elif cell == 3:
        a = max(0.0, 1 - abs(r - 0.78) / 0.14) if r < 1 else 0.0
    elif cell == 4:
        a = max(max(0.0, 1 - r) ** 2, max(0.0, 1 - abs(u * v) * 30) * max(0.0, 1 - r))
    elif cell == 5:
        a = max(0.0, 1 - r * r)
    else:
        a = max(0.0, 1 - abs(v)) ** 0.7
    return (255, 255, 255, 255 * min(1.0, a))


def main():
    art.write_png(os.path.join(art.GAME, "Models", "tex_vfx_atlas.png"), art.png(256, 128, atlas_pixel, alpha=True))
    art.write_png(os.path.join(art.GAME, "Models", "kite_plenx.png"), art.png(64, 64, texture_pixel))
    doc = kite()
    doc["asset"]["generator"] = "make_kite.py"
    path = os.path.join(art.GAME, "Models", "kite_plenx.gltf")
    with open(path, "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()

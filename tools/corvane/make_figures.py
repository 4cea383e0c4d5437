#!/usr/bin/env python3
"""Writes the rooftop game's figures (Games/Corvane/Models): the kite (kite_plenx.gltf), the
riot mech (boss_sentinel.gltf) and the two enemies (enemy_scout.gltf, enemy_turret.gltf).

Each is a shaped, skinned figure built by figure_mesh.py: tapered tubes and rounded shapes whose
vertices blend between neighbouring joints, coloured by material and (the kite) the cells of
kite_plenx.png, which make_kite.py paints. Authored z up with the front along +y, written turned
to face -y (the game turns a model by yaw + 90 degrees).

kite_plenx.gltf     the "mixamorig:" skeleton plus "Scarf" / "ScarfTip", bound in a T-pose; the
                    28 Kite_* clips lower the arms 70 degrees and pose the body; a back thruster
                    mesh "Kite_Thruster" (drawn glowing, untextured)
boss_sentinel.gltf  the mech at 1/3.35 of its world size: Root and Core joints (the "BackCore" node
                    rides Core) plus chest, head, arms and legs; the six Boss_* clips
enemy_scout.gltf    a rotor drone; its first clip hovers and spins the rotors
enemy_turret.gltf   a squat turret; its first clip sweeps the head
mech_plates.png     the armour the boss and the enemies wear, tinted by each part's colour

Run from anywhere; the output is committed, so only rerun it after changing this script.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import figure_mesh as fm  # noqa: E402
from make_kite import FACE, HAIR, JACKET, SCARF, SKIN, SOLE, TROUSERS, cell  # noqa: E402
from figure_mesh import blob, chain_weights, euler, qmul, qrot, rigid, tube  # noqa: E402
from gltf_writer import png as gltf_png  # noqa: E402  (figure_mesh puts tools/models on the path)

GAME = os.path.join(HERE, "..", "..", "Games", "Corvane")

# ------------------------------------------------------------------------------------------------
# The kite
# ------------------------------------------------------------------------------------------------

# Local translations are the ones the game's attachment points and ride pose were tuned on.
KITE_JOINTS = [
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
J = {name.split(":")[-1]: i for i, (name, _, _) in enumerate(KITE_JOINTS)}
PARENTS = [p for _, _, p in KITE_JOINTS]


def global_pos(j, joints=KITE_JOINTS):
    t = (0.0, 0.0, 0.0)
    while j >= 0:
        t = fm.add(t, joints[j][1])
        j = joints[j][2]
    return t


G = {name: global_pos(i) for name, i in J.items()}

CLIPS = ["Idle", "IdleFidget", "Walk", "Run", "Dash", "Skid", "StrafeL", "StrafeR", "Backpedal", "WallPlant",
         "WallCatch", "WallLaunch", "WallClimb", "WallLateralL", "RoofSideVault", "WallKick", "MidWallPopOff",
         "DashJump", "Fall", "Land", "Kick", "DiveKick", "DodgeRoll", "Melee1", "Melee2", "Hurt", "Victory",
         "WallLateralR"]

def side_x(side, x):
    return -x if side == "L" else x


def kite_parts():
    torso_chain = [(J[n], G[n]) for n in ("Hips", "Spine", "Spine1", "Spine2", "Neck", "Head")] + \
        [(J["Head"], (0, 0, 1.85))]
    torso_w = chain_weights(torso_chain, 0.45)
    jacket = tube([((0, 0.0, 0.88), 0.165, 0.112), ((0, 0.0, 0.97), 0.16, 0.108), ((0, 0.0, 1.08), 0.152, 0.102),
                   ((0, 0.005, 1.2), 0.162, 0.108), ((0, 0.01, 1.32), 0.178, 0.114), ((0, 0.005, 1.42), 0.172, 0.108),
                   ((0, 0.0, 1.485), 0.12, 0.085), ((0, 0.0, 1.52), 0.06, 0.055)],
                  torso_w, cell(JACKET), sides=10, power=2.8, caps=(True, False))
    # Sleeves to the elbow-and-a-bit, then bare forearms and hands.
    for side in ("L", "R"):
        arm, fore = side + "Arm", side + "ForeArm"
        names = ("Left" if side == "L" else "Right")
        chain = [(J["Spine2"], (side_x(side, 0.06), 0, 1.42)), (J[names + "Arm"], G[names + "Arm"]),
                 (J[names + "ForeArm"], G[names + "ForeArm"])]
        if side == "R":
            chain += [(J["RightHand"], G["RightHand"]), (J["RightHand"], (0.84, 0, 1.47))]
        else:
            chain += [(J["LeftForeArm"], (-0.84, 0, 1.47))]
        w = chain_weights(chain, 0.35)
        x = lambda v: side_x(side, v)  # noqa: E731
        sleeve = tube([((x(0.1), 0, 1.45), 0.075, 0.07), ((x(0.2), 0, 1.46), 0.07, 0.068),
                       ((x(0.3), 0, 1.465), 0.06, 0.058), ((x(0.42), 0, 1.47), 0.052, 0.05),
                       ((x(0.5), 0, 1.47), 0.05, 0.049), ((x(0.57), 0, 1.47), 0.054, 0.053)],
                      w, cell(JACKET), sides=8, side_axis=(0, 0, 1), caps=(False, False))
        jacket.extend(sleeve)
    skin_parts = None
    for side in ("L", "R"):
        names = ("Left" if side == "L" else "Right")
        x = lambda v: side_x(side, v)  # noqa: E731
        chain = [(J[names + "Arm"], G[names + "Arm"]), (J[names + "ForeArm"], G[names + "ForeArm"])]
        chain += [(J["RightHand"], G["RightHand"]), (J["RightHand"], (0.84, 0, 1.47))] if side == "R" else \
            [(J["LeftForeArm"], (-0.84, 0, 1.47))]
        w = chain_weights(chain, 0.3)
        fore = tube([((x(0.55), 0, 1.47), 0.045, 0.043), ((x(0.63), 0, 1.47), 0.04, 0.036),
                     ((x(0.69), 0, 1.47), 0.033, 0.028)], w, cell(SKIN), sides=8, side_axis=(0, 0, 1),
                    caps=(False, False))
        hand_joint = J["RightHand"] if side == "R" else J["LeftForeArm"]
        hand = blob((x(0.75), 0.01, 1.465), (0.055, 0.032, 0.045), rigid(hand_joint), cell(SKIN), rings=4, sides=6,
                    power=2.4)
        fore.extend(hand)
        skin_parts = fore if skin_parts is None else skin_parts.extend(fore)
    neck = tube([((0, 0.0, 1.46), 0.05, 0.048), ((0, 0.005, 1.53), 0.046, 0.045), ((0, 0.01, 1.57), 0.048, 0.048)],
                chain_weights([(J["Spine2"], G["Spine2"]), (J["Neck"], G["Neck"]), (J["Head"], G["Head"]),
                               (J["Head"], (0, 0, 1.8))], 0.4), cell(SKIN), sides=8, caps=(False, False))
    skin_parts.extend(neck)

    # The head: the face cell projected from the front (fringe, goggles and mouth read from the
    # camera behind as skin and hair).
    face_cell = cell(FACE)
    head_c, head_r = (0, 0.012, 1.63), (0.098, 0.112, 0.124)
    head = blob(head_c, head_r, rigid(J["Head"]), face_cell, rings=7, sides=10,
                uv=lambda p: fm.cell_uv(face_cell, (p[0] - head_c[0]) / (2 * head_r[0]) + 0.5,
                                        (head_c[2] + head_r[2] - p[2]) / (2 * head_r[2])))
    nose = blob((0, 0.12, 1.615), (0.016, 0.02, 0.026), rigid(J["Head"]), cell(SKIN), rings=3, sides=6)
    ears = blob((-0.098, 0.0, 1.62), (0.014, 0.024, 0.032), rigid(J["Head"]), cell(SKIN), rings=3, sides=6)
    ears.extend(blob((0.098, 0.0, 1.62), (0.014, 0.024, 0.032), rigid(J["Head"]), cell(SKIN), rings=3, sides=6))
    head.extend(nose).extend(ears)
    # Hair: a cap over the top and back, a swept fringe and a short tail at the nape.
    hair_c = (0, -0.004, 1.645)
    hair = blob(hair_c, (0.108, 0.122, 0.134), rigid(J["Head"]), cell(HAIR), rings=7, sides=10,
                keep=lambda p: p[2] > 1.695 or (p[1] < 0.03 and p[2] > 1.55) or (p[1] < -0.04))
    for k, (hx, hz, lean) in enumerate(((-0.06, 1.74, -1), (0.0, 1.765, 0), (0.06, 1.745, 1), (0.03, 1.70, 1))):
        tuft = tube([((hx, -0.02 - 0.03 * k, hz), 0.035, 0.03), ((hx + 0.03 * lean, -0.09 - 0.02 * k, hz + 0.025), 0.02, 0.016),
                     ((hx + 0.05 * lean, -0.15 - 0.02 * k, hz - 0.01), 0.004, 0.004)],
                    rigid(J["Head"]), cell(HAIR), sides=4, side_axis=(1, 0, 0), caps=(False, True))
        hair.extend(tuft)
    fringe = tube([((-0.085, 0.09, 1.72), 0.02, 0.012), ((-0.02, 0.125, 1.715), 0.03, 0.014),
                   ((0.05, 0.115, 1.695), 0.025, 0.012), ((0.09, 0.07, 1.67), 0.012, 0.008)],
                  rigid(J["Head"]), cell(HAIR), sides=5, side_axis=(0, 0, 1), caps=(True, True))
    hair.extend(fringe)
    # Goggles pushed up on the hair band.
    goggles = tube([((-0.105, -0.02, 1.69), 0.012, 0.012), ((-0.08, 0.08, 1.715), 0.014, 0.012),
                    ((0.0, 0.125, 1.725), 0.016, 0.012), ((0.08, 0.08, 1.715), 0.014, 0.012),
                    ((0.105, -0.02, 1.69), 0.012, 0.012)], rigid(J["Head"]), cell(SOLE), sides=5,
                   side_axis=(0, 0, 1))
    for gx in (-0.035, 0.035):
        goggles.extend(blob((gx, 0.128, 1.728), (0.026, 0.012, 0.02), rigid(J["Head"]), cell(SOLE), rings=3, sides=6))

    # Trousers: the pelvis and both legs, knees blended between thigh and shin.
    trousers = blob((0, 0.0, 0.93), (0.15, 0.1, 0.1), chain_weights(
        [(J["Hips"], (0, 0, 0.8)), (J["Hips"], G["Hips"]), (J["Spine"], G["Spine"]), (J["Spine"], (0, 0, 1.2))], 0.4),
        cell(TROUSERS), rings=5, sides=10, power=2.4)
    shoes, soles = None, None
    for side in ("L", "R"):
        names = "Left" if side == "L" else "Right"
        x = side_x(side, 0.1)
        chain = [(J["Hips"], (x * 0.5, 0, 1.0)), (J[names + "UpLeg"], G[names + "UpLeg"]),
                 (J[names + "Leg"], G[names + "Leg"]), (J[names + "Foot"], G[names + "Foot"]),
                 (J[names + "Foot"], (x, 0.2, 0.0))]
        leg = tube([((x, 0, 0.96), 0.088, 0.09), ((x, 0.006, 0.74), 0.076, 0.082),
                    ((x, 0.008, 0.56), 0.06, 0.066), ((x, 0.01, 0.48), 0.056, 0.06), ((x, 0.0, 0.4), 0.058, 0.066),
                    ((x, 0.0, 0.2), 0.048, 0.05), ((x, 0.0, 0.12), 0.05, 0.052)],
                   chain_weights(chain, 0.3), cell(TROUSERS), sides=8, caps=(False, False))
        trousers.extend(leg)
        foot = J[names + "Foot"]
        shoe = blob((x, 0.045, 0.065), (0.058, 0.13, 0.052), rigid(foot), cell(TROUSERS), rings=4, sides=8, power=2.6)
        tongue = tube([((x, 0.0, 0.08), 0.05, 0.052), ((x, 0.0, 0.16), 0.052, 0.055)], rigid(foot), cell(TROUSERS),
                      sides=8, caps=(False, True))
        shoe.extend(tongue)
        sole = blob((x, 0.045, 0.018), (0.062, 0.138, 0.02), rigid(foot), cell(SOLE), rings=3, sides=8, power=3.0)
        shoes = shoe if shoes is None else shoes.extend(shoe)
        soles = sole if soles is None else soles.extend(sole)

    # The scarf: a loop round the neck and a ribbon streaming back from the Scarf joint.
    loop_w = chain_weights([(J["Spine2"], (0, 0, 1.38)), (J["Neck"], G["Neck"]), (J["Neck"], (0, 0, 1.7))], 0.5)
    band = None
    pts = []
    for k in range(11):
        a = 2 * math.pi * k / 10
        pts.append(((0.085 * math.cos(a), 0.005 + 0.078 * math.sin(a), 1.5 + 0.012 * math.sin(a)), 0.032, 0.026))
    band = tube(pts, loop_w, cell(SCARF), sides=5, side_axis=(0, 0, 1), caps=(False, False))
    tail_w = chain_weights([(J["Scarf"], G["Scarf"]), (J["ScarfTip"], G["ScarfTip"]), (J["ScarfTip"], (0, -0.34, 1.16))],
                           0.4)
    tail = tube([((0.0, -0.07, 1.5), 0.05, 0.014), ((0.01, -0.13, 1.47), 0.052, 0.013),
                 ((0.02, -0.2, 1.41), 0.05, 0.012), ((0.035, -0.27, 1.33), 0.046, 0.011),
                 ((0.05, -0.33, 1.24), 0.04, 0.01), ((0.06, -0.37, 1.17), 0.03, 0.008)],
                tail_w, cell(SCARF), sides=6, side_axis=(1, 0, 0), caps=(True, True))
    band.extend(tail)

    # The back thruster: a rounded pack with two nozzles, glowing.
    pack_w = chain_weights([(J["Spine1"], G["Spine1"]), (J["Spine2"], G["Spine2"]), (J["Spine2"], (0, 0, 1.6))], 0.4)
    thruster = blob((0, -0.14, 1.24), (0.085, 0.045, 0.13), pack_w, cell(SOLE), rings=4, sides=8, power=2.6)
    for nx in (-0.045, 0.045):
        thruster.extend(tube([((nx, -0.15, 1.12), 0.022, 0.022), ((nx, -0.15, 1.06), 0.03, 0.03)], pack_w,
                             cell(SOLE), sides=8, caps=(False, True)))

    jacket_c, skin_c, trousers_c = (0.2, 0.45, 0.7), (0.92, 0.74, 0.6), (0.18, 0.2, 0.26)
    return [
        ("Jacket", jacket_c, jacket, True),
        ("Skin", skin_c, skin_parts, True),
        ("Head", skin_c, head, True),
        ("Hair", (0.95, 0.95, 0.95), hair, True),
        ("Goggles", (0.5, 0.85, 1.0), goggles, True),
        ("Trousers", trousers_c, trousers, True),
        ("Shoes", (0.92, 0.32, 0.24), shoes, True),
        ("Soles", (1.0, 1.0, 1.0), soles, True),
        ("ScarfBand", (0.8, 0.16, 0.2), band, True),
        ("Kite_Thruster", (0.2, 0.9, 1.0), thruster, False),
    ]


# --- poses ----------------------------------------------------------------------------------------
# A pose is a dict: "hips" (pitch forward, roll right, twist left) degrees, "lift" (extra height of
# the hips over the ground-contact height; None keeps the feet planted, a number is added to the
# rest height for airborne poses), "fwd" (hips moved along +y), "side" (hips moved along +x);
# "spine", "spine1", "spine2", "neck", "head" as (pitch forward, roll right, twist left);
# "armL"/"armR" (forward, out, twist) from hanging down; "elbowL"/"elbowR" flex; "thighL"/"thighR"
# (forward, out); "kneeL"/"kneeR" flex; "footL"/"footR" toes up.

LOWERED = {"L": euler(y=-70), "R": euler(y=70)}


def spine_q(v):
    p, r, t = (tuple(v) + (0, 0, 0))[:3]
    return euler(-p, r, t)


def limb_q(kind, side, v):
    s = 1 if side == "L" else -1
    if kind == "arm":
        f, o, t = (tuple(v) + (0, 0, 0))[:3]
        return qmul(euler(f, s * o, s * t), LOWERED[side])
    if kind == "elbow":
        return euler(z=-s * v)
    if kind == "thigh":
        f, o = (tuple(v) + (0, 0))[:2]
        return euler(f, s * o)
    if kind == "knee":
        return euler(-v)
    if kind == "foot":
        return euler(v)
    raise ValueError(kind)


def joint_rotations(pose):
    rot = {}
    rot[J["Hips"]] = spine_q(pose.get("hips", (0, 0, 0)))
    for key, joint in (("spine", "Spine"), ("spine1", "Spine1"), ("spine2", "Spine2"), ("neck", "Neck"),
                       ("head", "Head")):
        rot[J[joint]] = spine_q(pose.get(key, (0, 0, 0)))
    for side, name in (("L", "Left"), ("R", "Right")):
        rot[J[name + "Arm"]] = limb_q("arm", side, pose.get("arm" + side, (0, 0, 0)))
        rot[J[name + "ForeArm"]] = limb_q("elbow", side, pose.get("elbow" + side, 0))
        rot[J[name + "UpLeg"]] = limb_q("thigh", side, pose.get("thigh" + side, (0, 0)))
        rot[J[name + "Leg"]] = limb_q("knee", side, pose.get("knee" + side, 0))
        rot[J[name + "Foot"]] = limb_q("foot", side, pose.get("foot" + side, 0))
    if "hand" in pose:
        rot[J["RightHand"]] = euler(*pose["hand"])
    return rot


def lowest_point(rot, hips_height):
    """The lowest heel, toe or knee of the posed legs with the hips at that height."""
    low = 1e9
    for name in ("Left", "Right"):
        chain = [J["Hips"], J[name + "UpLeg"], J[name + "Leg"], J[name + "Foot"]]
        q = rot[chain[0]]
        p = (0.0, 0.0, hips_height)
        for j in chain[1:]:
            p = fm.add(p, qrot(q, KITE_JOINTS[j][1]))
            q = qmul(q, rot[j])
            low = min(low, p[2] - 0.06 if j == J[name + "Leg"] else low)
        for off in ((0, -0.075, -0.08), (0, 0.17, -0.08)):
            low = min(low, fm.add(p, qrot(q, off))[2])
    return low


def hips_translation(pose, rot):
    rest = 0.95
    if pose.get("lift") is None:
        z = rest - lowest_point(rot, rest)
    else:
        z = rest + pose["lift"]
    return (pose.get("side", 0.0), pose.get("fwd", 0.0), z)


def mirror(pose):
    out = {}
    for k, v in pose.items():
        if k.endswith("L") or k.endswith("R"):
            k = k[:-1] + ("R" if k.endswith("L") else "L")
        if k in ("hips", "spine", "spine1", "spine2", "neck", "head"):
            v = (v[0], -v[1], -v[2]) if len(v) == 3 else v
        if k == "side":
            v = -v
        out[k] = v
    return out


def kite_clip(keys, loop=False):
    """keys: (time, pose) pairs; every joint the rig animates gets a channel."""
    times = [t for t, _ in keys]
    rots = [joint_rotations(p) for _, p in keys]
    trans = [hips_translation(p, r) for (_, p), r in zip(keys, rots)]
    if loop:
        rots[-1], trans[-1] = rots[0], trans[0]
    channels = [(J["Hips"], "translation", times, trans)]
    joints = sorted(rots[0].keys())
    for j in joints:
        values = [r[j] for r in rots]
        # Keep neighbouring keys on the same side of the quaternion sphere.
        for i in range(1, len(values)):
            if sum(a * b for a, b in zip(values[i - 1], values[i])) < 0:
                values[i] = tuple(-c for c in values[i])
        channels.append((j, "rotation", times, values))
    return channels


def gait(duration, stride, knee, arm, elbow, lean, bob, push=0.0, back=False, extra=None):
    """A walking or running cycle: left leg forward at 0, right at half; the arms swing against
    the legs; the hips dip at the passing poses."""
    keys = []
    for k in range(9):
        ph = k / 8.0
        c = math.cos(2 * math.pi * ph)
        s = math.sin(2 * math.pi * ph)
        sign = -1 if back else 1
        pose = {
            "thighL": (sign * stride * c, 0), "thighR": (-sign * stride * c, 0),
            # The knee folds while the leg swings through (the leg moving forward).
            "kneeL": knee * max(0.0, -s * sign) + 0.25 * knee * max(0.0, c) + 6,
            "kneeR": knee * max(0.0, s * sign) + 0.25 * knee * max(0.0, -c) + 6,
            "footL": -0.4 * stride * max(0.0, -c) + push * max(0.0, s), "footR": -0.4 * stride * max(0.0, c) + push * max(0.0, -s),
            "armL": (-sign * arm * c, 8), "armR": (sign * arm * c, 8),
            "elbowL": elbow + 0.3 * elbow * max(0.0, -c), "elbowR": elbow + 0.3 * elbow * max(0.0, c),
            "spine": (lean, 0, 4 * c * sign), "spine2": (lean * 0.4, 0, -7 * c * sign), "head": (-lean * 0.8, 0, 3 * c * sign),
            "hips": (0, 0, -6 * c * sign),
        }
        if extra:
            pose.update(extra(ph))
        keys.append((ph * duration, pose))
    channels = kite_clip(keys, loop=True)
    # The bob: lower at the passing poses (a quarter and three quarters).
    hips = channels[0]
    times, values = hips[2], list(hips[3])
    for i, t in enumerate(times):
        ph = t / duration
        values[i] = (values[i][0], values[i][1], values[i][2] + bob * abs(math.cos(2 * math.pi * ph)))
    channels[0] = (hips[0], hips[1], times, values)
    return channels


def kite_clips():
    idle0 = {}
    idle1 = {"spine1": (-2, 0, 0), "spine2": (-1.5, 0, 0), "elbowL": 8, "elbowR": 8, "armL": (2, 2), "armR": (2, 2),
             "head": (2, 0, 0)}
    clips = {}
    clips["Idle"] = kite_clip([(0, idle0), (1.0, idle1), (2.0, idle0)])
    stance = {"thighL": (4, 6), "thighR": (-3, 4), "kneeL": 6, "kneeR": 4, "elbowL": 14, "elbowR": 14}
    clips["IdleFidget"] = kite_clip([
        (0, {}), (0.3, dict(stance, head=(-6, 0, 35), neck=(0, 0, 12))),
        (0.7, dict(stance, head=(8, 0, -30), neck=(0, 0, -10), armR=(60, -10, 20), elbowR=120, spine2=(4, 0, -6))),
        (1.1, dict(stance, head=(4, 0, -10), armR=(70, -14, 25), elbowR=128, armL=(-8, 20), spine2=(3, -4, -4))),
        (1.6, {})])
    clips["Walk"] = gait(1.0, 24, 48, 20, 18, 3, 0.02)
    clips["Run"] = gait(0.7, 42, 95, 44, 88, 14, 0.05, push=25)
    clips["Dash"] = gait(0.6, 50, 105, 0, 30, 28, 0.04, push=30,
                         extra=lambda ph: {"armL": (-55, 22), "armR": (-55, 22), "elbowL": 20, "elbowR": 20,
                                           "head": (-18, 0, 0)})
    skid = {"hips": (-12, 0, 0), "spine": (-10, 0, 0), "thighL": (48, 8), "kneeL": 20, "footL": 26,
            "thighR": (-12, 4), "kneeR": 70, "footR": -10, "armL": (60, 40), "armR": (40, 55), "elbowL": 30,
            "elbowR": 20, "head": (8, 0, 0), "fwd": -0.08}
    clips["Skid"] = kite_clip([(0, dict(skid, hips=(-4, 0, 0))), (0.18, skid), (0.5, skid)])
    strafe_keys = []
    for k in range(5):
        ph = k / 4.0
        c = math.cos(2 * math.pi * ph)
        strafe_keys.append((ph * 0.6, {
            "thighL": (10, 12 + 14 * c), "thighR": (10, 4 - 14 * c), "kneeL": 22 + 16 * max(0.0, -c),
            "kneeR": 22 + 16 * max(0.0, c), "spine": (8, -8, 0), "armL": (40, 6), "armR": (44, 2), "elbowL": 95,
            "elbowR": 100, "head": (-6, 8, -6), "side": -0.03 * c}))
    clips["StrafeL"] = kite_clip(strafe_keys, loop=True)
    clips["StrafeR"] = kite_clip([(t, mirror(p)) for t, p in strafe_keys], loop=True)
    clips["Backpedal"] = gait(0.6, 26, 50, 26, 40, -6, 0.025, back=True,
                              extra=lambda ph: {"armL": (30, 14), "armR": (34, 14), "elbowL": 80, "elbowR": 80})
    plant = {"hips": (-20, 0, 0), "spine": (-12, 0, 0), "spine2": (-8, 0, 0), "thighL": (95, 4), "kneeL": 110,
             "footL": 30, "thighR": (10, 4), "kneeR": 60, "footR": -30, "armL": (150, 12), "armR": (140, 12),
             "elbowL": 25, "elbowR": 30, "head": (-20, 0, 0), "lift": 0.1}
    clips["WallPlant"] = kite_clip([(0, dict(plant, lift=0.05, kneeL=80)), (0.35, plant), (0.7, plant)])
    catch = {"hips": (-6, 0, 0), "armL": (170, 14), "armR": (170, 14), "elbowL": 22, "elbowR": 22,
             "thighL": (40, 6), "kneeL": 70, "thighR": (20, 6), "kneeR": 50, "footL": -30, "footR": -30,
             "head": (-25, 0, 0), "spine2": (6, 0, 0), "lift": 0.1}
    clips["WallCatch"] = kite_clip([(0, dict(catch, armL=(130, 20), armR=(130, 20))), (0.2, catch), (0.5, catch)])
    launch = {"hips": (18, 0, 0), "spine": (10, 0, 0), "spine2": (12, 0, 0), "head": (-20, 0, 0),
              "armL": (100, 60), "armR": (100, 60), "elbowL": 10, "elbowR": 10,
              "thighL": (-20, 6), "kneeL": 20, "thighR": (30, 6), "kneeR": 80, "footL": -40, "footR": -20, "lift": 0.15}
    clips["WallLaunch"] = kite_clip([(0, dict(plant, lift=0.1)), (0.2, launch), (0.55, launch)])
    climb_keys = []
    for k in range(5):
        ph = k / 4.0
        c = math.cos(2 * math.pi * ph)
        climb_keys.append((ph * 0.6, {
            "hips": (-8, 0, 0), "spine": (-6, 0, 0), "head": (-30, 0, 0),
            "thighL": (70 + 30 * c, 4), "kneeL": 90 + 20 * c, "thighR": (70 - 30 * c, 4), "kneeR": 90 - 20 * c,
            "footL": 20, "footR": 20,
            "armL": (140 - 40 * c, 10), "armR": (140 + 40 * c, 10), "elbowL": 40 + 30 * c, "elbowR": 40 - 30 * c,
            "lift": 0.05}))
    clips["WallClimb"] = kite_clip(climb_keys, loop=True)
    # The lateral wall run: the wall on the left, the body tipped away from it over a running gait.
    lat = gait(0.6, 26, 55, 30, 70, 10, 0.03, push=10,
               extra=lambda ph: {"hips": (0, 24, 0), "spine": (8, 6, 0), "armL": (20, 55), "elbowL": 30,
                                 "armR": (60 + 20 * math.cos(2 * math.pi * ph), 40), "elbowR": 60, "head": (0, -20, 0),
                                 "side": -0.08})
    clips["WallLateralL"] = lat
    clips["WallLateralR"] = gait(0.6, 26, 55, 30, 70, 10, 0.03, push=10,
                                 extra=lambda ph: mirror({"hips": (0, 24, 0), "spine": (8, 6, 0), "armL": (20, 55),
                                                          "elbowL": 30, "armR": (60 + 20 * math.cos(2 * math.pi * ph), 40),
                                                          "elbowR": 60, "head": (0, -20, 0), "side": -0.08}))
    vault = {"hips": (10, -50, 0), "spine": (8, 10, 0), "head": (-10, 20, 0), "armL": (30, 100), "elbowL": 5,
             "armR": (60, 70), "elbowR": 40, "thighL": (85, 10), "kneeL": 100, "thighR": (80, 0), "kneeR": 95,
             "footL": -20, "footR": -20, "lift": 0.35}
    clips["RoofSideVault"] = kite_clip([(0, dict(plant, lift=0.05)), (0.25, vault), (0.5, dict(vault, hips=(4, -20, 0))),
                                        (0.7, dict(stance, lift=0.1))])
    kick = {"hips": (-10, 0, 30), "spine": (-6, 0, -18), "thighL": (-40, 6), "kneeL": 10, "footL": -30,
            "thighR": (60, 6), "kneeR": 90, "armL": (110, 30), "elbowL": 20, "armR": (100, 30), "elbowR": 20,
            "head": (-10, 0, -20), "lift": 0.2}
    clips["WallKick"] = kite_clip([(0, dict(plant, lift=0.1)), (0.18, kick), (0.5, dict(kick, kneeL=40, thighL=(-10, 6)))])
    pop = {"hips": (14, 0, -30), "spine": (10, 0, 20), "spine2": (8, 0, 10), "armL": (60, 90), "armR": (60, 90),
           "elbowL": 15, "elbowR": 15, "thighL": (30, 14), "kneeL": 70, "thighR": (50, 10), "kneeR": 90,
           "head": (-14, 0, 15), "lift": 0.2}
    clips["MidWallPopOff"] = kite_clip([(0, dict(catch)), (0.2, pop), (0.55, pop)])
    crouch = {"hips": (-20, 0, 0), "spine": (-14, 0, 0), "spine2": (-6, 0, 0), "head": (-12, 0, 0),
              "thighL": (70, 8), "kneeL": 115, "footL": 40, "thighR": (70, 8), "kneeR": 115, "footR": 40,
              "armL": (-45, 18), "armR": (-45, 18), "elbowL": 25, "elbowR": 25}
    spring = {"hips": (4, 0, 0), "spine": (6, 0, 0), "spine2": (4, 0, 0), "head": (-10, 0, 0),
              "thighL": (-8, 4), "kneeL": 10, "footL": -45, "thighR": (30, 4), "kneeR": 60, "footR": -30,
              "armL": (165, 20), "armR": (150, 24), "elbowL": 10, "elbowR": 14, "lift": 0.25}
    tuck = {"hips": (-10, 0, 0), "spine": (-14, 0, 0), "head": (-6, 0, 0), "thighL": (85, 6), "kneeL": 120,
            "thighR": (70, 6), "kneeR": 110, "footL": -10, "footR": -10, "armL": (70, 40), "armR": (70, 40),
            "elbowL": 70, "elbowR": 70, "lift": 0.35}
    clips["DashJump"] = kite_clip([(0, crouch), (0.12, crouch), (0.28, spring), (0.6, tuck)])
    fall = {"hips": (6, 0, 0), "spine": (4, 0, 0), "head": (18, 0, 0), "armL": (100, 70), "armR": (110, 62),
            "elbowL": 30, "elbowR": 40, "thighL": (30, 10), "kneeL": 50, "thighR": (5, 12), "kneeR": 20,
            "footL": -20, "footR": -25, "lift": 0.3}
    clips["Fall"] = kite_clip([(0, dict(tuck, lift=0.3)), (0.3, fall),
                               (0.65, dict(fall, armL=(110, 80), armR=(100, 70), thighL=(20, 10), thighR=(15, 12)))])
    land = dict(crouch, armL=(30, 40), armR=(30, 40), elbowL=40, elbowR=40, head=(5, 0, 0))
    clips["Land"] = kite_clip([(0, dict(spring, lift=0.05, thighR=(20, 4))), (0.12, land), (0.4, dict(land, kneeL=70, kneeR=70, thighL=(40, 8), thighR=(40, 8), footL=25, footR=25)),
                               (0.7, stance)])
    guard = {"armL": (70, 14, 10), "elbowL": 110, "armR": (60, 14, 10), "elbowR": 120, "spine": (6, 0, 0),
             "thighL": (14, 6), "kneeL": 18, "thighR": (-12, 6), "kneeR": 22, "head": (-6, 0, 0)}
    chamber = dict(guard, thighR=(85, 4), kneeR=110, hips=(6, 0, 0), spine=(-4, 0, 0))
    kicked = dict(guard, thighR=(100, 4), kneeR=6, footR=-20, hips=(22, 0, 0), spine=(-14, 0, 0), head=(-8, 0, 0),
                  armL=(30, 50, 0), elbowL=60, armR=(-30, 40), elbowR=20)
    clips["Kick"] = kite_clip([(0, guard), (0.12, chamber), (0.22, kicked), (0.4, kicked)])
    dive = {"hips": (45, 0, 0), "spine": (-10, 0, 0), "spine2": (-6, 0, 0), "head": (-30, 0, 0),
            "thighR": (24, 2), "kneeR": 4, "footR": -30, "thighL": (34, 2), "kneeL": 45, "footL": -20,
            "armL": (-50, 40), "armR": (-60, 40), "elbowL": 30, "elbowR": 30, "lift": 0.3}
    clips["DiveKick"] = kite_clip([(0, dict(tuck)), (0.15, dive), (0.55, dive)])
    roll_keys = []
    ball = {"spine": (-30, 0, 0), "spine2": (-20, 0, 0), "head": (-20, 0, 0), "thighL": (110, 8), "kneeL": 130,
            "thighR": (110, 8), "kneeR": 130, "armL": (60, 20), "armR": (60, 20), "elbowL": 110, "elbowR": 110,
            "footL": -20, "footR": -20}
    for k, angle in enumerate((0, 90, 180, 270, 360)):
        p = dict(ball, hips=(angle, 0, 0))
        # The tucked ball rolls on the ground: the hips ride at the ball's radius plus a little.
        p["lift"] = -0.55 + 0.12 * math.sin(math.radians(angle)) ** 2
        roll_keys.append((0.1 + 0.12 * k, p))
    clips["DodgeRoll"] = kite_clip([(0, dict(crouch))] + roll_keys + [(0.6, dict(crouch))])
    jab_wind = dict(guard, spine2=(0, 0, 25), armR=(40, 20, 0), elbowR=130, hips=(0, 0, 10))
    jab = dict(guard, spine2=(4, 0, -30), spine=(6, 0, -10), armR=(88, 4, 0), elbowR=4, hips=(0, 0, -15),
               head=(-4, 0, 18), thighL=(24, 6), kneeL=24)
    clips["Melee1"] = kite_clip([(0, guard), (0.1, jab_wind), (0.2, jab), (0.4, dict(jab, elbowR=40))])
    hook_wind = dict(guard, spine2=(0, 0, -30), armL=(60, 50, 0), elbowL=100, hips=(0, 0, -12))
    hook = dict(guard, spine2=(6, 0, 38), spine=(6, 0, 14), armL=(85, -10, 0), elbowL=80, hips=(0, 0, 20),
                head=(-4, 0, -20), thighR=(20, 6), kneeR=26)
    clips["Melee2"] = kite_clip([(0, guard), (0.1, hook_wind), (0.2, hook), (0.4, dict(hook, elbowL=100))])
    hit = {"hips": (-14, 0, 8), "spine": (-16, 0, -6), "spine2": (-14, 0, 0), "neck": (-14, 0, 0),
           "head": (-24, 6, 10), "armL": (60, 50), "armR": (50, 60), "elbowL": 30, "elbowR": 40,
           "thighL": (30, 8), "kneeL": 30, "thighR": (-22, 6), "kneeR": 30, "fwd": -0.08}
    clips["Hurt"] = kite_clip([(0, {}), (0.12, hit), (0.3, dict(hit, spine=(-12, 0, -4))), (0.5, dict(stance, spine=(6, 0, 0)))])
    pump = {"armR": (170, -14, 0), "elbowR": 20, "armL": (20, 30, 0), "elbowL": 110, "spine": (-8, 0, 0),
            "spine2": (-8, 0, 0), "head": (-18, 0, 0), "thighL": (6, 8), "thighR": (-4, 8), "kneeL": 6, "kneeR": 6}
    low = dict(pump, armR=(100, 10, 0), elbowR=130)
    clips["Victory"] = kite_clip([(0, {}), (0.2, dict(low, lift=None)), (0.4, dict(pump, lift=0.12)),
                                  (0.6, dict(low)), (0.8, pump), (1.0, pump)])
    durations = {}
    return [("Kite_" + name, clips[name]) for name in CLIPS], durations


def kite():
    parts = kite_parts()
    joints = [(name, t) for name, t, _ in KITE_JOINTS]
    animations, _ = kite_clips()
    return fm.document(parts, joints, PARENTS, animations, texture="kite_plenx.png"), parts


# ------------------------------------------------------------------------------------------------
# The riot mech (authored at 1/3.35 of its world size)
# ------------------------------------------------------------------------------------------------

WAIST = 0.33
BOSS_JOINTS = [
    ("Root", (0, 0, 0), -1),
    ("Core", (0, 0, WAIST), 0),        # the "BackCore" node rides this joint
    ("Chest", (0, 0, 0.27), 1),
    ("Head", (0, 0.04, 0.3), 2),
    ("ArmL", (-0.42, 0, 0.16), 2),
    ("ForeArmL", (-0.03, 0.0, -0.24), 4),
    ("ArmR", (0.42, 0, 0.16), 2),
    ("ForeArmR", (0.03, 0.0, -0.24), 6),
    ("ThighL", (-0.19, 0, -0.03), 1),
    ("ShinL", (0, 0.02, -0.15), 8),
    ("FootL", (0, -0.02, -0.13), 9),
    ("ThighR", (0.19, 0, -0.03), 1),
    ("ShinR", (0, 0.02, -0.15), 11),
    ("FootR", (0, -0.02, -0.13), 12),
]
B = {name: i for i, (name, _, _) in enumerate(BOSS_JOINTS)}
BG = {name: global_pos(i, BOSS_JOINTS) for name, i in B.items()}
BOSS_CELL = (0.0, 0.0, 1.0, 1.0)


def boss_parts():
    bw = lambda *names: chain_weights([(B[n], BG[n]) for n in names] + [(B[names[-1]], fm.add(BG[names[-1]], (0, 0, 0.3)))], 0.4)  # noqa: E731
    hull = blob((0, 0.0, 0.64), (0.33, 0.27, 0.2), bw("Core", "Chest", "Head"), BOSS_CELL, rings=5, sides=10, power=3.2)
    hull.extend(blob((0, 0.0, 0.4), (0.23, 0.19, 0.11), bw("Core", "Chest"), BOSS_CELL, rings=5, sides=10, power=2.8))
    hull.extend(blob((0, 0.02, 0.87), (0.12, 0.11, 0.06), rigid(B["Chest"]), BOSS_CELL, rings=4, sides=10, power=2.6))
    plates = None
    for side, sx in (("L", -1), ("R", 1)):
        pad = blob((sx * 0.43, 0.0, 0.8), (0.14, 0.16, 0.1), rigid(B["Arm" + side]), BOSS_CELL, rings=5, sides=10,
                   power=2.8)
        knee = blob((sx * 0.19, 0.1, 0.17), (0.075, 0.05, 0.06), rigid(B["Shin" + side]), BOSS_CELL, rings=4,
                    sides=8, power=2.6)
        pad.extend(knee)
        plates = pad if plates is None else plates.extend(pad)
    # The chest's stencilled plates.
    plates.extend(blob((0, 0.25, 0.66), (0.2, 0.04, 0.12), bw("Core", "Chest", "Head"), BOSS_CELL, rings=4, sides=8,
                       power=3.0))
    limbs = None
    for side, sx in (("L", -1), ("R", 1)):
        arm = tube([((sx * 0.42, 0, 0.76), 0.075, 0.075), ((sx * 0.44, 0, 0.6), 0.07, 0.07),
                    ((sx * 0.45, 0, 0.5), 0.075, 0.075), ((sx * 0.45, 0, 0.36), 0.09, 0.09)],
                   bw("Arm" + side, "ForeArm" + side), BOSS_CELL, sides=8, caps=(False, True))
        fist = blob((sx * 0.45, 0.0, 0.3), (0.085, 0.09, 0.07), rigid(B["ForeArm" + side]), BOSS_CELL, rings=4,
                    sides=8, power=2.8)
        leg = tube([((sx * 0.19, 0, 0.34), 0.1, 0.1), ((sx * 0.19, 0.01, 0.22), 0.085, 0.09),
                    ((sx * 0.19, 0.02, 0.15), 0.07, 0.075), ((sx * 0.19, 0.0, 0.06), 0.085, 0.085)],
                   bw("Thigh" + side, "Shin" + side, "Foot" + side), BOSS_CELL, sides=8, caps=(False, False))
        foot = blob((sx * 0.19, 0.04, 0.03), (0.1, 0.15, 0.04), rigid(B["Foot" + side]), BOSS_CELL, rings=4,
                    sides=8, power=3.0)
        arm.extend(fist).extend(leg).extend(foot)
        limbs = arm if limbs is None else limbs.extend(arm)
    helmet = blob((0, 0.05, 0.95), (0.12, 0.12, 0.085), rigid(B["Head"]), BOSS_CELL, rings=5, sides=10, power=2.6)
    helmet.extend(tube([((0.09, -0.02, 1.01), 0.008, 0.008), ((0.1, -0.04, 1.11), 0.004, 0.004)], rigid(B["Head"]),
                       BOSS_CELL, sides=4))
    visor = blob((0, 0.16, 0.945), (0.09, 0.02, 0.026), rigid(B["Head"]), BOSS_CELL, rings=3, sides=8, power=3.0)
    # The riot shield on the left forearm, the volley cannon on the right.
    shield = blob((-0.46, 0.14, 0.42), (0.17, 0.022, 0.23), rigid(B["ForeArmL"]), BOSS_CELL, rings=4, sides=10,
                  power=3.4)
    cannon = tube([((0.45, 0.0, 0.27), 0.05, 0.05), ((0.45, 0.0, 0.14), 0.045, 0.045), ((0.45, 0.0, 0.12), 0.055, 0.055),
                   ((0.45, 0.0, 0.1), 0.055, 0.055)], rigid(B["ForeArmR"]), BOSS_CELL, sides=8)
    glow = blob((0, -0.29, 0.5), (0.085, 0.03, 0.085), bw("Core", "Chest"), BOSS_CELL, rings=4, sides=10)
    glow.extend(blob((0.45, 0.0, 0.11), (0.035, 0.035, 0.012), rigid(B["ForeArmR"]), BOSS_CELL, rings=3, sides=8))
    housing = blob((0, -0.25, 0.52), (0.14, 0.06, 0.14), bw("Core", "Chest"), BOSS_CELL, rings=4, sides=10, power=2.8)
    steel, dark, amber, cyan, navy = (0.46, 0.5, 0.58), (0.2, 0.22, 0.27), (0.95, 0.55, 0.12), (0.2, 0.9, 1.0), \
        (0.16, 0.2, 0.34)
    return [
        ("Hull", steel, hull, True),
        ("Plates", navy, plates, True),
        ("Limbs", dark, limbs, True),
        ("Helmet", steel, helmet, True),
        ("Visor", amber, visor, False),
        ("Shield", (0.62, 0.66, 0.72), shield, True),
        ("Cannon", dark, cannon, True),
        ("Housing", dark, housing, True),
        ("CoreGlow", cyan, glow, False),  # not "Core": that name is the joint's
    ]


def boss_clip(keys, loop=False):
    """keys: (time, {joint: (x, y, z) degrees, "lift": core height change, "drop": root height})."""
    times = [t for t, _ in keys]
    channels = []
    for j, (name, rest, _) in enumerate(BOSS_JOINTS):
        values = [euler(*p.get(name, (0, 0, 0))) for _, p in keys]
        if loop:
            values[-1] = values[0]
        for i in range(1, len(values)):
            if sum(a * b for a, b in zip(values[i - 1], values[i])) < 0:
                values[i] = tuple(-c for c in values[i])
        channels.append((j, "rotation", times, values))
    channels.append((B["Core"], "translation", times, [(0, p.get("fwd", 0.0), WAIST + p.get("lift", 0.0)) for _, p in keys]))
    channels.append((B["Root"], "translation", times, [(0, 0, p.get("drop", 0.0)) for _, p in keys]))
    return channels


def boss_clips():
    rest = {}
    breathe = {"Chest": (-3, 0, 0), "Head": (4, 0, 6), "ArmL": (4, 0, -3), "ArmR": (4, 0, 3), "ForeArmL": (8, 0, 0),
               "ForeArmR": (8, 0, 0), "lift": 0.006}
    walk = []
    for k in range(5):
        ph = k / 4.0
        c, s = math.cos(2 * math.pi * ph), math.sin(2 * math.pi * ph)
        walk.append((ph, {"ThighL": (24 * c, 0, 0), "ThighR": (-24 * c, 0, 0),
                          "ShinL": (-34 * max(0.0, -s) - 6, 0, 0), "ShinR": (-34 * max(0.0, s) - 6, 0, 0),
                          "ArmL": (-16 * c, 0, 0), "ArmR": (16 * c, 0, 0), "ForeArmL": (20, 0, 0), "ForeArmR": (20, 0, 0),
                          "Core": (-6, 5 * c, 0), "Chest": (0, -3 * c, 6 * c), "lift": -0.02 * abs(s)}))
    aim = {"ArmR": (88, 0, -6), "ForeArmR": (4, 0, 0), "ArmL": (55, 0, 14), "ForeArmL": (50, 0, 0),
           "Chest": (4, 0, 12), "Core": (-4, 0, 0), "Head": (-4, 0, 8), "ThighL": (14, 0, 0), "ShinL": (-12, 0, 0),
           "ThighR": (-10, 0, 0), "ShinR": (-8, 0, 0), "lift": -0.02}
    recoil = dict(aim, ArmR=(104, 0, -6), Chest=(12, 0, 16), Core=(4, 0, 0), Head=(6, 0, 8))
    raise_ = {"Core": (10, 0, 0), "Chest": (8, 0, 0), "ArmL": (150, 10, 0), "ArmR": (150, -10, 0), "ForeArmL": (40, 0, 0),
              "ForeArmR": (40, 0, 0), "ThighR": (70, 0, 0), "ShinR": (-80, 0, 0), "FootR": (10, 0, 0),
              "ThighL": (-6, 0, 0), "Head": (-10, 0, 0), "lift": 0.04}
    slam = {"Core": (-22, 0, 0), "Chest": (-18, 0, 0), "ArmL": (40, 20, 0), "ArmR": (40, -20, 0), "ForeArmL": (10, 0, 0),
            "ForeArmR": (10, 0, 0), "ThighR": (48, 0, 0), "ShinR": (-40, 0, 0), "FootR": (-8, 0, 0),
            "ThighL": (30, 0, 0), "ShinL": (-60, 0, 0), "FootL": (8, 0, 0), "Head": (14, 0, 0), "lift": -0.07}
    hit = {"Core": (20, 0, -8), "Chest": (14, 6, 10), "Head": (24, 0, -12), "ArmL": (50, -40, 0), "ArmR": (36, 44, 0),
           "ForeArmL": (30, 0, 0), "ForeArmR": (46, 0, 0), "ThighL": (-22, 0, 0), "ShinL": (-26, 0, 0),
           "ThighR": (26, 0, 0), "ShinR": (-10, 0, 0), "lift": -0.02, "fwd": -0.03}
    buckle = {"Core": (-20, 0, 6), "Chest": (-10, 0, 0), "Head": (20, 0, 0), "ArmL": (20, -10, 0), "ArmR": (30, 20, 0),
              "ForeArmL": (20, 0, 0), "ForeArmR": (30, 0, 0), "ThighL": (80, 0, 0), "ShinL": (-110, 0, 0),
              "FootL": (30, 0, 0), "ThighR": (70, 0, 0), "ShinR": (-100, 0, 0), "FootR": (30, 0, 0), "lift": -0.14}
    down = {"Core": (-78, 0, 10), "Chest": (-8, 0, 4), "Head": (-30, 0, -20), "ArmL": (150, -40, 0),
            "ArmR": (110, 50, 0), "ForeArmL": (10, 0, 0), "ForeArmR": (40, 0, 0), "ThighL": (100, 0, 0),
            "ShinL": (-102, 0, 0), "FootL": (-10, 0, 0), "ThighR": (92, 8, 0), "ShinR": (-96, 0, 0), "FootR": (-10, 0, 0),
            "lift": -0.2, "fwd": 0.08}
    clips = [
        ("Boss_Idle", boss_clip([(0, rest), (1.0, breathe), (2.0, rest)])),
        ("Boss_Walk", boss_clip(walk, loop=True)),
        ("Boss_Volley", boss_clip([(0, rest), (0.25, aim), (0.4, recoil), (0.55, aim), (0.8, aim)])),
        ("Boss_Stomp", boss_clip([(0, rest), (0.35, raise_), (0.45, raise_), (0.6, slam), (0.85, slam), (1.0, rest)])),
        ("Boss_Stagger", boss_clip([(0, rest), (0.15, hit), (0.35, dict(hit, Core=(24, 0, -10))), (0.6, dict(hit, Core=(8, 0, 0)))])),
        ("Boss_Defeat", boss_clip([(0, rest), (0.25, hit), (0.5, buckle), (1.2, down)])),
    ]
    return clips


def boss():
    parts = boss_parts()
    joints = [(name, t) for name, t, _ in BOSS_JOINTS]
    back = (0, -0.15, 0.358 - WAIST)
    doc = fm.document(parts, joints, [p for _, _, p in BOSS_JOINTS], boss_clips(), texture=MECH_PLATES,
                      extra_nodes=[("BackCore", back, B["Core"])])
    return doc, parts


# ------------------------------------------------------------------------------------------------
# The enemies
# ------------------------------------------------------------------------------------------------

def scout():
    # Joint names differ from the mesh names: a bone is found by its node's name.
    joints = [("ScoutFrame", (0, 0, 0), -1), ("RotorL", (-0.42, 0, 0.1), 0), ("RotorR", (0.42, 0, 0.1), 0),
              ("ScoutEye", (0, 0.2, 0.0), 0)]
    c = BOSS_CELL
    body = blob((0, 0, 0), (0.25, 0.24, 0.14), rigid(0), c, rings=5, sides=10, power=2.4)
    body.extend(blob((0, -0.02, 0.12), (0.12, 0.12, 0.05), rigid(0), c, rings=3, sides=8))
    trim = blob((0, 0, -0.02), (0.27, 0.26, 0.035), rigid(0), c, rings=3, sides=12, power=2.4)
    trim.extend(tube([((0.05, -0.1, 0.14), 0.006, 0.006), ((0.07, -0.16, 0.3), 0.004, 0.004)], rigid(0), c, sides=4))
    arms, ducts, blades = None, None, None
    for j, sx in ((1, -1), (2, 1)):
        arm = tube([((sx * 0.2, 0, 0.03), 0.03, 0.025), ((sx * 0.42, 0, 0.08), 0.02, 0.02)], rigid(0), c, sides=6)
        ring = []
        for k in range(9):
            a = 2 * math.pi * k / 8
            ring.append(((sx * 0.42 + 0.17 * math.cos(a), 0.17 * math.sin(a), 0.1), 0.022, 0.035))
        duct = tube(ring, rigid(0), c, sides=5, side_axis=(0, 0, 1), caps=(False, False))
        hub = blob((sx * 0.42, 0, 0.1), (0.035, 0.035, 0.03), rigid(j), c, rings=3, sides=6)
        for ang in (0, 90):
            ca, sa = math.cos(math.radians(ang)), math.sin(math.radians(ang))
            hub.extend(tube([((sx * 0.42 - 0.15 * ca, -0.15 * sa, 0.11), 0.02, 0.004),
                             ((sx * 0.42 + 0.15 * ca, 0.15 * sa, 0.11), 0.02, 0.004)], rigid(j), c, sides=4,
                            side_axis=(-sa, ca, 0)))
        arm.extend(duct)
        arms = arm if arms is None else arms.extend(arm)
        blades = hub if blades is None else blades.extend(hub)
    lens = blob((0, 0.21, 0.0), (0.07, 0.04, 0.06), rigid(3), c, rings=4, sides=8)
    keys = [k * 0.1 for k in range(13)]
    spin = lambda sgn: [euler(z=sgn * 60.0 * k) for k in range(13)]  # noqa: E731
    hover = [
        (0, "translation", keys, [(0, 0, 0.035 * math.sin(2 * math.pi * t / 1.2)) for t in keys]),
        (0, "rotation", keys, [euler(x=4 * math.sin(2 * math.pi * t / 1.2), y=3 * math.cos(2 * math.pi * t / 1.2)) for t in keys]),
        (1, "rotation", keys, spin(1)), (2, "rotation", keys, spin(-1)),
        (3, "rotation", [0, 0.3, 0.6, 0.9, 1.2], [euler(z=a) for a in (0, 22, 0, -22, 0)]),
    ]
    for ch in hover[2:4]:
        vals = ch[3]
        for i in range(1, len(vals)):
            if sum(a * b for a, b in zip(vals[i - 1], vals[i])) < 0:
                vals[i] = tuple(-x for x in vals[i])
    parts = [("Body", (0.3, 0.34, 0.4), body, True), ("Trim", (0.95, 0.55, 0.12), trim, True),
             ("Rotors", (0.15, 0.16, 0.2), arms, True), ("Blades", (0.7, 0.74, 0.8), blades, True),
             ("Lens", (1.0, 0.3, 0.2), lens, False)]
    return fm.document(parts, [(n, t) for n, t, _ in joints], [p for _, _, p in joints], [("Scout_Hover", hover)],
                       texture=MECH_PLATES), parts


def turret():
    joints = [("TurretBase", (0, 0, 0), -1), ("TurretHead", (0, 0, 0.42), 0), ("TurretBarrel", (0, 0.14, 0.12), 1)]
    c = BOSS_CELL
    ring = lambda z, r: ((0, 0, z), r, r)  # noqa: E731
    base = tube([ring(0.0, 0.42), ring(0.06, 0.42), ring(0.1, 0.34), ring(0.3, 0.3), ring(0.36, 0.33), ring(0.42, 0.26)],
                rigid(0), c, sides=8, caps=(True, True), twist=math.pi / 8)
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        base.extend(blob((0.42 * math.cos(a), 0.42 * math.sin(a), 0.04), (0.09, 0.09, 0.05), rigid(0), c, rings=3,
                         sides=6, power=3.0))
    head = blob((0, 0, 0.55), (0.26, 0.25, 0.15), rigid(1), c, rings=6, sides=12, power=2.6)
    stripe = blob((0, 0, 0.55), (0.265, 0.255, 0.03), rigid(1), c, rings=3, sides=12, power=2.6)
    barrel = None
    for bx in (-0.07, 0.07):
        b = tube([((bx, 0.12, 0.55), 0.045, 0.045), ((bx, 0.42, 0.55), 0.035, 0.035), ((bx, 0.44, 0.55), 0.045, 0.045),
                  ((bx, 0.5, 0.55), 0.045, 0.045)], rigid(2), c, sides=8, side_axis=(1, 0, 0))
        barrel = b if barrel is None else barrel.extend(b)
    eye = blob((0, 0.22, 0.64), (0.06, 0.03, 0.035), rigid(1), c, rings=3, sides=8)
    keys = [0, 0.75, 1.5, 2.25, 3.0]
    scan = [
        (1, "rotation", keys, [euler(z=a) for a in (0, 12, 0, -12, 0)]),
        (2, "translation", [0, 0.1, 0.25, 1.5, 1.6, 1.75, 3.0],
         [(0, 0.14 + d, 0.12) for d in (0, -0.05, 0, 0, -0.05, 0, 0)]),
    ]
    parts = [("Base", (0.35, 0.37, 0.42), base, True), ("Head", (0.55, 0.2, 0.18), head, True),
             ("Stripe", (0.95, 0.55, 0.12), stripe, True), ("Barrel", (0.12, 0.12, 0.14), barrel, True),
             ("Eye", (1.0, 0.3, 0.2), eye, False)]
    return fm.document(parts, [(n, t) for n, t, _ in joints], [p for _, _, p in joints], [("Turret_Scan", scan)],
                       texture=MECH_PLATES), parts


MECH_PLATES = "mech_plates.png"


def mech_plates():
    """The mech's and the enemies' armour, grey to be tinted by each part's colour: plates with
    dark seams, a rivet at each plate's corners, scuffs, and a band of hazard chevrons."""
    size = 64
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            n = ((x * 73856093) ^ (y * 19349663)) % 97 / 97.0
            v = 222 + 26 * n
            if y >= 52:
                v = 250 if ((x + y) // 5) % 2 else 96
            elif x % 16 in (0, 15) or y % 13 in (0, 12):
                v = 128
            elif x % 16 in (3, 12) and y % 13 in (3, 9):
                v = 168
            elif (x // 16 + y // 13) % 2:
                v -= 14
            row.append((int(v),) * 3)
        rows.append(row)
    return gltf_png(size, size, rows)


def write(name, doc):
    with open(os.path.join(GAME, "Models", name), "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def main():
    with open(os.path.join(GAME, "Models", MECH_PLATES), "wb") as f:
        f.write(mech_plates())
    for name, make in (("kite_plenx.gltf", kite), ("boss_sentinel.gltf", boss), ("enemy_scout.gltf", scout),
                       ("enemy_turret.gltf", turret)):
        doc, parts = make()
        write(name, doc)
        print(name, sum(len(fm.compact(sh, True).tri) for _, _, sh, _ in parts), "triangles")


if __name__ == "__main__":
    main()

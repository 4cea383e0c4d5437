"""Veyl's people: shaped, skinned figures for the protagonist, the guard in the trench coat, the
observer and the cashier (Games/Veyl/Models/protagonist, npc_trenchcoat, npc_observer, npc_cashier).

Every figure shares one 16-bone skeleton (Hips, Spine, Neck, Head and per side Arm, ForeArm,
Hand, UpLeg, Leg, Foot; the rest pose faces +z with the left side at +x). The body is lofted from
elliptic rings (tapered limbs, a waist, a chest, a head with nose, eyes, brows, mouth and ears),
each ring weighted across the joints it spans so elbows, knees and the waist bend smoothly. One
primitive per colour: skin, hair, top, trousers, shoes and each character's own garments (the
guard's belted trench coat, the observer's long coat, hat and tie, the cashier's apron).

Clips: the protagonist's Idle, Walk, Jog, CrouchIdle and CrouchWalk; Idle and Walk for the
walking NPCs; an Idle for the cashier. Legs are posed by a two-bone solve from foot paths that
roll heel to toe, so a walk cycle covers the stride the game moves the figure by per cycle.

Deterministic; called by make_veyl_assets.py.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))
from gltf_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, USHORT, Buffer, qmul, quat_axis  # noqa: E402

TAU = 2 * math.pi


# ---------------------------------------------------------------------------------------- skeleton
def skeleton():
    """(name, parent, world position at rest); parents first."""
    joints = [("Hips", None, (0.0, 0.96, 0.0)), ("Spine", "Hips", (0.0, 1.08, 0.0)),
              ("Neck", "Spine", (0.0, 1.49, -0.005)), ("Head", "Neck", (0.0, 1.575, 0.005))]
    for side, s in (("Left", 1), ("Right", -1)):
        joints += [(side + "Arm", "Spine", (0.185 * s, 1.43, -0.01)),
                   (side + "ForeArm", side + "Arm", (0.205 * s, 1.14, -0.01)),
                   (side + "Hand", side + "ForeArm", (0.22 * s, 0.89, 0.0)),
                   (side + "UpLeg", "Hips", (0.095 * s, 0.91, 0.0)),
                   (side + "Leg", side + "UpLeg", (0.1 * s, 0.5, 0.0)),
                   (side + "Foot", side + "Leg", (0.105 * s, 0.085, 0.0))]
    return joints


JOINTS = skeleton()
INDEX = {j[0]: i for i, j in enumerate(JOINTS)}
WORLD = {j[0]: j[2] for j in JOINTS}
THIGH = WORLD["LeftUpLeg"][1] - WORLD["LeftLeg"][1]
SHIN = WORLD["LeftLeg"][1] - WORLD["LeftFoot"][1]
ANKLE = WORLD["LeftFoot"][1]


def smooth(x):
    x = min(1.0, max(0.0, x))
    return x * x * (3 - 2 * x)


def blend(y, top, bottom, upper, lower):
    """Weights from `upper` (at and above top) to `lower` (at and below bottom)."""
    t = smooth((top - y) / (top - bottom))
    return [(upper, 1 - t), (lower, t)]


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


# ---------------------------------------------------------------------------------------- geometry
def se(t, n):
    """Superellipse profile: n = 2 is an ellipse, larger is squarer."""
    return math.copysign(abs(t) ** (2.0 / n), t)


class Body:
    """Skinned triangles grouped by material."""

    def __init__(self):
        self.parts = {}  # material -> dict(pos, idx, weights, normals accumulate)

    def part(self, mat):
        return self.parts.setdefault(mat, {"pos": [], "idx": [], "w": [], "nrm": []})

    def vertex(self, mat, p, weights):
        part = self.part(mat)
        part["pos"].append(tuple(p))
        part["w"].append(weights)
        part["nrm"].append([0.0, 0.0, 0.0])
        return len(part["pos"]) - 1

    def tri(self, mat, a, b, c, inside):
        """A triangle facing away from `inside` (a point within the surface)."""
        part = self.part(mat)
        pa, pb, pc = (part["pos"][i] for i in (a, b, c))
        u = [pb[i] - pa[i] for i in range(3)]
        v = [pc[i] - pa[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        centre = [(pa[i] + pb[i] + pc[i]) / 3 - inside[i] for i in range(3)]
        if sum(n[i] * centre[i] for i in range(3)) < 0:
            b, c = c, b
            n = [-x for x in n]
        part["idx"] += [a, b, c]
        for i in (a, b, c):
            for k in range(3):
                part["nrm"][i][k] += n[k]

    def loft(self, mat, rings, sides=8, n=2.0, caps=(True, True), arc=None, keep=None):
        """rings: dicts c (centre), u and v (unit axes of the ring plane), ru, rv (radius toward
        +v) and rvb (toward -v, default rv), w (weights, or a function of the point).
        arc = (a0, a1) in radians opens the ring; keep(point) drops quads whose centre fails."""
        grid = []
        for r in rings:
            row = []
            count = sides + 1 if arc else sides
            for k in range(count):
                a = (arc[0] + (arc[1] - arc[0]) * k / sides) if arc else TAU * k / sides
                ca, sa = se(math.cos(a), r.get("n", n)), se(math.sin(a), r.get("n", n))
                rv = r["rv"] if sa >= 0 else r.get("rvb", r["rv"])
                p = [r["c"][i] + r["u"][i] * r["ru"] * ca + r["v"][i] * rv * sa for i in range(3)]
                w = r["w"](p) if callable(r["w"]) else r["w"]
                row.append(self.vertex(mat, p, w))
            grid.append(row)
        part = self.part(mat)
        pos = part["pos"]
        for i in range(len(rings) - 1):
            inside = lerp(rings[i]["c"], rings[i + 1]["c"], 0.5)
            row0, row1 = grid[i], grid[i + 1]
            count = len(row0) - 1 if arc else len(row0)
            for k in range(count):
                k1 = k + 1 if arc else (k + 1) % len(row0)
                quad = (row0[k], row0[k1], row1[k1], row1[k])
                if keep and not keep(lerp(lerp(pos[quad[0]], pos[quad[1]], 0.5), lerp(pos[quad[2]], pos[quad[3]], 0.5), 0.5)):
                    continue
                self.tri(mat, quad[0], quad[1], quad[2], inside)
                self.tri(mat, quad[0], quad[2], quad[3], inside)
        if arc:
            return
        for end, (row, ring, other) in enumerate(((grid[0], rings[0], rings[1]), (grid[-1], rings[-1], rings[-2]))):
            if not caps[end]:
                continue
            axis = [ring["c"][i] - other["c"][i] for i in range(3)]
            length = math.sqrt(sum(x * x for x in axis)) or 1.0
            tip = [ring["c"][i] + axis[i] / length * 0.35 * min(ring["ru"], ring["rv"]) for i in range(3)]
            w = ring["w"](tip) if callable(ring["w"]) else ring["w"]
            centre = self.vertex(mat, tip, w)
            for k in range(len(row)):
                self.tri(mat, row[k], row[(k + 1) % len(row)], centre, other["c"])

    def patch(self, mat, centre, normal, half_u, half_v, weights, sides=8, up=(0, 1, 0)):
        """A flat elliptic disc facing `normal` (a face feature)."""
        nlen = math.sqrt(sum(x * x for x in normal))
        nz = [x / nlen for x in normal]
        u = [up[1] * nz[2] - up[2] * nz[1], up[2] * nz[0] - up[0] * nz[2], up[0] * nz[1] - up[1] * nz[0]]
        ulen = math.sqrt(sum(x * x for x in u)) or 1.0
        u = [x / ulen for x in u]
        v = [nz[1] * u[2] - nz[2] * u[1], nz[2] * u[0] - nz[0] * u[2], nz[0] * u[1] - nz[1] * u[0]]
        inside = [centre[i] - nz[i] for i in range(3)]
        c = self.vertex(mat, centre, weights)
        ring = []
        for k in range(sides):
            a = TAU * k / sides
            ring.append(self.vertex(mat, [centre[i] + u[i] * half_u * math.cos(a) + v[i] * half_v * math.sin(a)
                                          for i in range(3)], weights))
        for k in range(sides):
            self.tri(mat, ring[k], ring[(k + 1) % sides], c, inside)

    def triangles(self):
        return sum(len(p["idx"]) // 3 for p in self.parts.values())


X, Y, Z = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)


def ring(c, ru, rv, w, rvb=None, u=X, v=Z, n=None):
    r = {"c": c, "u": u, "v": v, "ru": ru, "rv": rv, "w": w}
    if rvb is not None:
        r["rvb"] = rvb
    if n is not None:
        r["n"] = n
    return r


# ---------------------------------------------------------------------------------------- the body
HEAD_RINGS = [tuple([r[0]] + [c * 1.07 for c in r[1:4]] + [r[4]]) for r in [  # y, half width, front, back, centre z
    (1.582, 0.030, 0.030, 0.030, 0.045), (1.600, 0.056, 0.062, 0.052, 0.020), (1.632, 0.071, 0.082, 0.078, 0.005),
    (1.668, 0.080, 0.092, 0.092, -0.002), (1.705, 0.084, 0.094, 0.100, -0.008), (1.742, 0.083, 0.088, 0.104, -0.014),
    (1.776, 0.074, 0.074, 0.096, -0.018), (1.802, 0.056, 0.052, 0.074, -0.020), (1.818, 0.030, 0.028, 0.040, -0.020)]]


def head_shape(y):
    """The head ring at height y (interpolated)."""
    rows = HEAD_RINGS
    y = min(max(y, rows[0][0]), rows[-1][0])
    for a, b in zip(rows, rows[1:]):
        if a[0] <= y <= b[0]:
            return lerp(a, b, (y - a[0]) / (b[0] - a[0]))
    return rows[-1]


def face_point(x, y, lift=0.0):
    """Point and normal on the front of the head at (x, y)."""
    def z_at(px, py):
        _, rx, rf, _, cz = head_shape(py)
        t = min(abs(px) / rx, 0.999)
        return cz + rf * (1 - t ** 2.2) ** (1 / 2.2)
    z = z_at(x, y)
    dzdx = (z_at(x + 0.002, y) - z_at(x - 0.002, y)) / 0.004
    dzdy = (z_at(x, y + 0.002) - z_at(x, y - 0.002)) / 0.004
    n = (-dzdx, -dzdy, 1.0)
    ln = math.sqrt(sum(c * c for c in n))
    n = tuple(c / ln for c in n)
    return tuple((x, y, z)[i] + n[i] * lift for i in range(3)), n


def build_legs(b, look):
    for side, s in (("Left", 1), ("Right", -1)):
        up, knee, foot = INDEX[side + "UpLeg"], INDEX[side + "Leg"], INDEX[side + "Foot"]
        hips = INDEX["Hips"]
        rows = [(0.99, 0.082), (0.90, 0.086), (0.74, 0.072), (0.52, 0.056), (0.42, 0.058),
                (0.30, 0.051), (0.18, 0.044), (0.105, 0.042 + look.get("flare", 0.0))]
        rings = []
        for y, r in rows:
            if y > 0.88:
                w = blend(y, 0.99, 0.88, hips, up)
            elif y > 0.3:
                w = blend(y, 0.57, 0.45, up, knee)
            else:
                w = blend(y, 0.14, 0.09, knee, foot)
            x = s * (0.095 + (0.91 - y) / 0.825 * 0.01)
            r *= look.get("legs", 1.18)
            rings.append(ring((x, y, 0.0), r, r * 1.02, w, rvb=r * 1.05))
        b.loft("trousers", rings, sides=8, n=2.1, caps=(True, True))
        # The shoe, lofted heel to toe; the sole lies at y 0.
        x = s * 0.105
        shoe = []
        for z, cy, rx, up_r, down in ((-0.068, 0.040, 0.030, 0.030, 0.040), (-0.045, 0.052, 0.044, 0.046, 0.052),
                                      (0.020, 0.055, 0.048, 0.048, 0.055), (0.090, 0.042, 0.050, 0.032, 0.042),
                                      (0.150, 0.033, 0.046, 0.026, 0.033), (0.195, 0.028, 0.034, 0.018, 0.028)):
            shoe.append(ring((x, cy, z), rx, up_r, [(foot, 1.0)], rvb=down, u=X, v=Y, n=2.6))
        b.loft("shoes", shoe, sides=8, caps=(True, True))
        if look.get("soles"):
            b.loft("soles", [ring((x, 0.009, z), rx * 1.03, 0.010, [(foot, 1.0)], u=X, v=Y, n=3.0)
                             for z, rx in ((-0.07, 0.034), (0.0, 0.05), (0.12, 0.05), (0.2, 0.036))],
                   sides=8, caps=(True, True))


def build_torso(b, look, mat="top"):
    hips, spine, neck = INDEX["Hips"], INDEX["Spine"], INDEX["Neck"]
    sw, hw = look.get("shoulders", 1.0), look.get("hips", 1.0)
    bust = look.get("bust", 0.0)
    rows = [  # y, half width, front, back, weights
        (0.84, 0.10 * hw, 0.075, 0.085, [(hips, 1.0)]),
        (0.92, 0.165 * hw, 0.100, 0.112, [(hips, 1.0)]),
        (1.00, 0.160 * hw, 0.096, 0.104, [(hips, 1.0)]),
        (1.08, 0.142, 0.090, 0.088, [(hips, 0.5), (spine, 0.5)]),
        (1.18, 0.148 * sw, 0.100 + bust * 0.4, 0.090, [(hips, 0.1), (spine, 0.9)]),
        (1.29, 0.166 * sw, 0.112 + bust, 0.094, [(spine, 1.0)]),
        (1.39, 0.176 * sw, 0.102 + bust * 0.5, 0.092, [(spine, 1.0)]),
        (1.45, 0.172 * sw, 0.086, 0.084, [(spine, 1.0)]),
        (1.495, 0.085, 0.058, 0.060, [(spine, 0.6), (neck, 0.4)]),
    ]
    rings = [ring((0, y, 0.0), rx * 1.06, rf * 1.1, w, rvb=rb * 1.1) for y, rx, rf, rb, w in rows]
    if mat == "coat":
        b.loft(mat, rings, sides=10, n=2.5)
    else:  # trousers up to the waist, the top over them with a hem
        b.loft("trousers", rings[:3], sides=10, n=2.5, caps=(True, False))
        b.loft(mat, rings[2:], sides=10, n=2.5, caps=(False, True))
        hem = [dict(r, ru=r["ru"] + 0.008, rv=r["rv"] + 0.008, rvb=r["rvb"] + 0.008, c=(0, y, 0.0))
               for r, y in ((rings[2], 0.955), (rings[2], 1.03))]
        b.loft(mat, hem, sides=10, n=2.5, caps=(False, False))
    b.loft("skin", [ring((0, 1.47, -0.004), 0.050, 0.050, [(spine, 0.7), (neck, 0.3)]),
                    ring((0, 1.54, -0.002), 0.047, 0.049, [(neck, 1.0)]),
                    ring((0, 1.60, 0.0), 0.046, 0.050, [(INDEX["Head"], 1.0)])], sides=8, caps=(False, False))


def build_arms(b, look, sleeve="top"):
    thick = look.get("sleeve", 0.0)
    for side, s in (("Left", 1), ("Right", -1)):
        spine, arm, fore, hand = INDEX["Spine"], INDEX[side + "Arm"], INDEX[side + "ForeArm"], INDEX[side + "Hand"]
        rows = [(1.45, 0.042, [(spine, 0.5), (arm, 0.5)]), (1.40, 0.060, [(arm, 1.0)]), (1.32, 0.060, [(arm, 1.0)]),
                (1.22, 0.053, None), (1.15, 0.049, None), (1.08, 0.050, None), (0.99, 0.044, None),
                (0.925, 0.035 + look.get("cuff", 0.0), [(fore, 1.0)])]
        rings = []
        for y, r, w in rows:
            if w is None:
                w = blend(y, 1.21, 1.09, arm, fore)
            if y >= 1.14:
                c = lerp(WORLD[side + "Arm"], WORLD[side + "ForeArm"], (1.43 - y) / 0.29)
            else:
                c = lerp(WORLD[side + "ForeArm"], WORLD[side + "Hand"], (1.14 - y) / 0.25)
            r += thick
            rings.append(ring((c[0], y, c[2]), r * 0.94, r, w))
        b.loft(sleeve, rings, sides=8, caps=(True, True))
        # The hand: a flattened palm and fingers with the palm toward the thigh, and a thumb.
        cx = 0.222 * s
        hand_rows = [(0.935, 0.016, 0.020, [(fore, 0.4), (hand, 0.6)]), (0.895, 0.017, 0.028, [(hand, 1.0)]),
                     (0.845, 0.016, 0.037, [(hand, 1.0)]), (0.800, 0.013, 0.035, [(hand, 1.0)]),
                     (0.765, 0.010, 0.030, [(hand, 1.0)]), (0.742, 0.007, 0.020, [(hand, 1.0)])]
        b.loft("skin", [ring((cx - s * (0.935 - y) * 0.05, y, 0.004 + (0.935 - y) * 0.06), rx, rz, w)
                        for y, rx, rz, w in hand_rows], sides=6, n=2.3)
        b.loft("skin", [ring((cx - 0.006 * s, 0.885, 0.026), 0.010, 0.011, [(hand, 1.0)]),
                        ring((cx - 0.012 * s, 0.845, 0.040), 0.009, 0.009, [(hand, 1.0)]),
                        ring((cx - 0.016 * s, 0.812, 0.046), 0.007, 0.007, [(hand, 1.0)])], sides=6)


def build_head(b, look):
    head = INDEX["Head"]
    w = [(head, 1.0)]
    rows = [ring((0, y, cz), rx, rf, w, rvb=rb) for y, rx, rf, rb, cz in HEAD_RINGS]
    b.loft("skin", rows, sides=12, n=2.2)
    # Face: nose, eyes, brows, mouth and ears.
    tip, _ = face_point(0.0, 1.675, 0.024)
    base = [face_point(-0.014, 1.668)[0], face_point(0.014, 1.668)[0], face_point(0.0, 1.712)[0]]
    inside = (0, 1.68, 0)
    ids = [b.vertex("skin", p, w) for p in base + [tip]]
    b.tri("skin", ids[0], ids[1], ids[3], inside)
    b.tri("skin", ids[1], ids[2], ids[3], inside)
    b.tri("skin", ids[2], ids[0], ids[3], inside)
    for s in (1, -1):
        p, n = face_point(0.034 * s, 1.706, 0.002)
        b.patch("eye_white", p, n, 0.013, 0.0075, w)
        p, n = face_point(0.034 * s, 1.706, 0.004)
        b.patch("eye", p, n, 0.0065, 0.0065, w, sides=6)
        p, n = face_point(0.036 * s, 1.726, 0.004)
        b.patch("hair", p, n, 0.018, 0.0045, w, sides=6)
        ear = (0.089 * s, 1.692, -0.012)
        b.patch("skin", ear, (s, 0, -0.25), 0.014, 0.024, w, sides=6, up=(0, 0, 1))
    p, n = face_point(0.0, 1.637, 0.002)
    b.patch("lips", p, n, 0.022, 0.005, w, sides=8)
    build_hair(b, look)


def build_hair(b, look):
    head = INDEX["Head"]
    w = [(head, 1.0)]
    style = look.get("hair", "short")
    thick = 0.011

    def hairline(p):
        a = math.atan2(p[2] + 0.015, p[0])  # +z front
        front = max(0.0, math.sin(a))  # 1 at the forehead, 0 at the sides and back
        back = max(0.0, -math.sin(a))
        low = look.get("nape", 1.625)
        edge = 1.692 + (1.752 - 1.692) * front ** 0.7 - (1.692 - low) * back
        return p[1] >= edge

    ys = [1.60 + k * 0.0265 for k in range(9)] + [1.818]
    rows = []
    for y in ys:
        _, rx, rf, rb, cz = head_shape(y)
        top = 1.0 + 0.45 * smooth((y - 1.74) / 0.08)
        rows.append(ring((0, y + (0.004 if y > 1.81 else 0.0), cz), rx + thick * top, rf + thick * top, w,
                         rvb=rb + thick * 1.4 * top))
    b.loft("hair", rows, sides=12, n=2.2, keep=hairline, arc=(0.0, TAU))
    b.loft("hair", [rows[-2], rows[-1]], sides=12, n=2.2, caps=(False, True))
    if style == "bun":
        b.loft("hair", [ring((0, y, -0.118), r, r * 0.9, w) for y, r in ((1.71, 0.02), (1.73, 0.042), (1.765, 0.046),
                                                                       (1.80, 0.03))], sides=10)
    if style == "hat":
        band = look["band"]
        b.loft("hat", [ring((0, 1.745, -0.012), 0.18, 0.195, w, n=2.0), ring((0, 1.752, -0.012), 0.18, 0.195, w),
                       ring((0, 1.762, -0.012), 0.104, 0.118, w)], sides=12, caps=(True, False))
        b.loft(band, [ring((0, 1.762, -0.012), 0.103, 0.117, w), ring((0, 1.785, -0.012), 0.101, 0.114, w)],
               sides=12, caps=(False, False))
        b.loft("hat", [ring((0, 1.785, -0.012), 0.101, 0.114, w), ring((0, 1.84, -0.014), 0.094, 0.106, w),
                       ring((0, 1.862, -0.016), 0.075, 0.085, w, n=2.4)], sides=12, caps=(False, True))


def coat_weights(y_top, hem):
    hips, left, right = INDEX["Hips"], INDEX["LeftUpLeg"], INDEX["RightUpLeg"]

    def weights(p):
        t = smooth((y_top - p[1]) / (y_top - hem))
        side = max(-1.0, min(1.0, p[0] / 0.15))
        wl, wr = 0.7 * t * max(0.0, side), 0.7 * t * max(0.0, -side)
        return [(hips, 1 - wl - wr), (left, wl), (right, wr)]
    return weights


def build_coat(b, look):
    """A coat over the torso: skirt to `hem`, a collar, optionally a belt."""
    hem = look["hem"]
    w = coat_weights(1.0, hem)
    rows = []
    steps = 6
    for k in range(steps + 1):
        t = k / steps
        y = 1.02 + (hem - 1.02) * t
        rows.append(ring((0, y, -0.004), 0.19 + 0.05 * t, 0.125 + 0.035 * t, w, rvb=0.132 + 0.04 * t))
    b.loft("coat", rows, sides=12, n=2.3, caps=(False, False))
    # The hem's thickness: an inner ring so the open bottom reads as cloth.
    last = rows[-1]
    inner = dict(last, c=(0, hem + 0.015, -0.004), ru=last["ru"] - 0.012, rv=last["rv"] - 0.012, rvb=last["rvb"] - 0.012)
    b.loft("coat", [last, inner], sides=12, n=2.3, caps=(False, False))
    spine, neck = INDEX["Spine"], INDEX["Neck"]
    if look.get("belt"):
        b.loft(look["belt"], [ring((0, 1.045, -0.002), 0.182, 0.118, [(INDEX["Hips"], 0.5), (spine, 0.5)], rvb=0.123),
                              ring((0, 1.09, -0.002), 0.176, 0.116, [(spine, 1.0)], rvb=0.118)], sides=12, n=2.4,
               caps=(False, False))
    # The collar stands up behind the neck and opens at the front.
    collar = [ring((0, 1.44, -0.01), 0.15, 0.10, [(spine, 1.0)], rvb=0.095),
              ring((0, 1.52, -0.02), 0.092, 0.075, [(spine, 0.6), (neck, 0.4)], rvb=0.075)]
    b.loft("coat", collar, sides=12, n=2.2, caps=(False, False), keep=lambda p: p[2] < 0.035)
    if look.get("tie"):
        # Shirt front and tie in the opening of the collar.
        def front(x, y, lift):
            return (x, y, torso_front(y) + lift)
        sw = [(spine, 1.0)]

        def strip(mat, top, bottom, half_top, half_bottom, lift, tip=0.0, steps=5):
            rows = []
            for k in range(steps + 1):
                t = k / steps
                y = top + (bottom - top) * t
                hw = half_top + (half_bottom - half_top) * t
                rows.append((b.vertex(mat, front(-hw, y, lift), sw), b.vertex(mat, front(hw, y, lift), sw)))
            for (l0, r0), (l1, r1) in zip(rows, rows[1:]):
                b.tri(mat, l0, r0, r1, (0, 1.36, 0))
                b.tri(mat, l0, r1, l1, (0, 1.36, 0))
            if tip:
                end = b.vertex(mat, front(0.0, bottom - tip, lift), sw)
                b.tri(mat, rows[-1][0], rows[-1][1], end, (0, 1.36, 0))
        strip("shirt", 1.47, 1.31, 0.05, 0.004, 0.004)
        strip(look["tie"], 1.455, 1.27, 0.011, 0.017, 0.008, tip=0.025)


def torso_front(y):
    rows = [(1.18, 0.100), (1.29, 0.112), (1.39, 0.102), (1.45, 0.086), (1.495, 0.058)]
    y = min(max(y, rows[0][0]), rows[-1][0])
    for a, c in zip(rows, rows[1:]):
        if a[0] <= y <= c[0]:
            return (a[1] + (c[1] - a[1]) * (y - a[0]) / (c[0] - a[0])) * 1.1 + 0.012
    return rows[-1][1]


def build_apron(b, look):
    spine = INDEX["Spine"]
    hips = INDEX["Hips"]
    rows = []
    for y, rx, rf in ((1.37, 0.16, 0.128), (1.26, 0.166, 0.142), (1.12, 0.16, 0.118), (1.02, 0.182, 0.124),
                      (0.90, 0.20, 0.13), (0.76, 0.21, 0.132), (0.62, 0.21, 0.132)):
        if y >= 1.1:
            w = [(spine, 1.0)]
        elif y >= 0.95:
            w = [(hips, 0.5), (spine, 0.5)] if y > 1.05 else [(hips, 1.0)]
        else:
            w = coat_weights(0.95, 0.6)
        rows.append(ring((0, y, 0.0), rx, rf, w))
    b.loft("apron", rows, sides=8, n=2.4, arc=(0.35, math.pi - 0.35))
    # Ties round the waist and a name badge.
    b.loft("apron", [ring((0, 1.035, 0.0), 0.176, 0.118, [(hips, 0.6), (spine, 0.4)], rvb=0.118),
                     ring((0, 1.055, 0.0), 0.174, 0.117, [(hips, 0.4), (spine, 0.6)], rvb=0.117)], sides=12, n=2.4,
           caps=(False, False))
    b.patch("badge", (0.075, 1.31, torso_front(1.31) + 0.018), (0.25, 0.1, 1), 0.022, 0.010, [(spine, 1.0)], sides=4)


# ---------------------------------------------------------------------------------------- poses
def euler(pitch=0.0, yaw=0.0, roll=0.0):
    """Yaw about y, then pitch (forward swing of a hanging limb, or a forward lean of the torso
    when negated by the caller), then roll about z, all in degrees."""
    return qmul(quat_axis(Y, yaw), qmul(quat_axis(X, -pitch), quat_axis(Z, roll)))


def leg_solve(hip, ankle):
    """Thigh and shin forward angles (degrees, sagittal) that put the ankle at `ankle` (y, z)
    from a hip at `hip` (y, z), the knee forward."""
    dy, dz = ankle[0] - hip[0], ankle[1] - hip[1]
    dist = min(math.hypot(dy, dz), 0.998 * (THIGH + SHIN))
    aim = math.atan2(dz, -dy)
    cos_g = (THIGH ** 2 + dist ** 2 - SHIN ** 2) / (2 * THIGH * dist)
    gamma = math.acos(max(-1.0, min(1.0, cos_g)))
    thigh = aim + gamma
    ky, kz = hip[0] - THIGH * math.cos(thigh), hip[1] + THIGH * math.sin(thigh)
    shin = math.atan2(ankle[1] - kz, -(ankle[0] - ky))
    return math.degrees(thigh), math.degrees(shin)


def foot_roll(pivot_z, pitch):
    """Ankle (y, z) of a foot pitched by `pitch` degrees (toe up +) about the point of its sole
    at pivot_z touching the ground: the heel when the toe is up, the toe's tip when the heel is up
    (the shoe has no toe joint to bend)."""
    p = math.radians(pitch)
    oz = 0.055 if pitch >= 0 else -0.19  # the ankle ahead of the heel, behind the toe
    return (ANKLE * math.cos(p) + oz * math.sin(p), pivot_z - ANKLE * math.sin(p) + oz * math.cos(p))


class Gait:
    def __init__(self, stride, hips_y, duty=0.62, lift=0.07, bob=0.018, heel=14.0, toe=-26.0, knee_swing=0.0,
                 lean=3.0, arm=16.0, elbow=14.0, elbow_swing=8.0, flight=0.0):
        self.__dict__.update(locals())
        del self.__dict__["self"]


def leg_pose(g, phase):
    """(ankle (y, z) relative to the hips' ground point, foot pitch) for one leg at phase 0..1
    (0 = heel strike)."""
    reach = g.stride * g.duty / 2
    if phase < g.duty:  # stance: the contact point slides back under the moving body
        u = phase / g.duty
        z = reach - 2 * reach * u
        if u < 0.15:
            pitch = g.heel * (1 - smooth(u / 0.15))
        elif u > 0.7:
            pitch = g.toe * smooth((u - 0.7) / 0.3)
        else:
            pitch = 0.0
        ankle = foot_roll(z - 0.055, pitch) if pitch >= 0 else foot_roll(z + 0.19, pitch)
        return ankle, pitch
    u = (phase - g.duty) / (1 - g.duty)  # swing: forward and up
    e = smooth(u)
    start = foot_roll(-reach + 0.19, g.toe)
    end = foot_roll(reach - 0.055, g.heel)
    y = start[0] + (end[0] - start[0]) * e + g.lift * math.sin(math.pi * u) ** 0.8
    z = start[1] + (end[1] - start[1]) * e
    pitch = g.toe + (g.heel - g.toe) * smooth(u * 1.3)
    return (y, z), pitch


def gait_frame(g, phase, npc_still=False):
    """Joint rotations and the hips translation at `phase` of a gait cycle."""
    rot = {}
    bob = g.bob * -math.cos(2 * TAU * phase)
    hips_y = g.hips_y + bob + g.flight * max(0.0, math.sin(2 * TAU * phase - 0.6))
    sway = 0.012 * math.cos(TAU * phase)
    rot["Hips"] = euler(yaw=5 * math.sin(TAU * phase + math.pi / 2), roll=2.0 * math.cos(TAU * phase))
    rot["Spine"] = qmul(quat_axis(X, g.lean), euler(yaw=-8 * math.sin(TAU * phase + math.pi / 2)))
    rot["Neck"] = quat_axis(X, -g.lean * 0.4)
    rot["Head"] = qmul(quat_axis(X, -g.lean * 0.5), euler(yaw=3 * math.sin(TAU * phase + math.pi / 2)))
    for side, s, off in (("Left", 1, 0.0), ("Right", -1, 0.5)):
        ph = (phase + off) % 1.0
        ankle, pitch = leg_pose(g, ph)
        hip = (hips_y - 0.05, 0.0)
        thigh, shin = leg_solve(hip, ankle)
        rot[side + "UpLeg"] = euler(pitch=thigh)
        rot[side + "Leg"] = euler(pitch=shin - thigh)
        rot[side + "Foot"] = euler(pitch=pitch - shin)
        swing = -g.arm * math.cos(TAU * ph)  # the arm swings against its own leg
        rot[side + "Arm"] = qmul(quat_axis(Z, 6 * s), euler(pitch=swing))
        rot[side + "ForeArm"] = euler(pitch=g.elbow + g.elbow_swing * max(0.0, -math.cos(TAU * ph)))
        rot[side + "Hand"] = euler(pitch=4, roll=-4 * s)
    return rot, (sway, hips_y, 0.0)


def stand_frame(hips_y=0.955, shift=0.0, breathe=0.0, arms=(6.0, 10.0), crouch=None, lean=0.0, head=(0.0, 0.0),
                feet=(0.0, 0.0), arm_pitch=(0.0, 0.0), elbows=None):
    """A standing (or crouched) pose: weight shifted `shift` metres toward the left leg."""
    rot = {}
    rot["Hips"] = euler(roll=-shift * 60)
    rot["Spine"] = qmul(quat_axis(X, lean + breathe), euler(roll=shift * 80))
    rot["Neck"] = quat_axis(X, -lean * 0.4)
    rot["Head"] = qmul(quat_axis(X, head[0] - lean * 0.4), euler(yaw=head[1]))
    for i, (side, s) in enumerate((("Left", 1), ("Right", -1))):
        hip = (hips_y - 0.05, 0.0)
        ankle = (ANKLE, feet[i])
        thigh, shin = leg_solve(hip, ankle)
        rot[side + "UpLeg"] = euler(pitch=thigh, roll=-shift * 40)
        rot[side + "Leg"] = euler(pitch=shin - thigh)
        rot[side + "Foot"] = euler(pitch=-shin, roll=shift * 40)
        rot[side + "Arm"] = qmul(quat_axis(Z, arms[0] * s + breathe * s * 0.6), euler(pitch=arm_pitch[i]))
        rot[side + "ForeArm"] = euler(pitch=(elbows[i] if elbows else arms[1]))
        rot[side + "Hand"] = euler(pitch=5, roll=-5 * s)
    return rot, (shift, hips_y, 0.0)


def sample(duration, frame, keys):
    """Keyframes of frame(u) for u in [0, 1]: {joint: [(t, quat)]}, [(t, hips translation)]."""
    rots, moves = {}, []
    for k in range(keys + 1):
        u = k / keys
        rot, hips = frame(u % 1.0 if k < keys else 0.0)
        for j, q in rot.items():
            rots.setdefault(j, []).append((duration * u, q))
        moves.append((duration * u, hips))
    return rots, moves


def clip_walk(g, duration, keys=12):
    return sample(duration, lambda u: gait_frame(g, u), keys)


def clip_idle(duration, keys=12, **kw):
    def frame(u):
        breathe = 1.2 * math.sin(TAU * u)
        shift = kw.get("shift", 0.0) + kw.get("sway", 0.006) * math.sin(TAU * u)
        extra = dict(kw)
        extra.pop("shift", None)
        extra.pop("sway", None)
        return stand_frame(shift=shift, breathe=breathe, **extra)
    return sample(duration, frame, keys)


# ---------------------------------------------------------------------------------------- characters
PEOPLE = {
    # model: colours (linear-ish RGB), look, clips
    "protagonist": {
        "colours": {"skin": (0.78, 0.58, 0.47), "hair": (0.16, 0.10, 0.07), "top": (0.20, 0.30, 0.36),
                    "trousers": (0.16, 0.20, 0.32), "shoes": (0.80, 0.80, 0.78), "soles": (0.12, 0.12, 0.13),
                    "eye_white": (0.85, 0.84, 0.80), "eye": (0.10, 0.08, 0.07), "lips": (0.62, 0.38, 0.34)},
        "look": {"hair": "short", "sleeve": 0.006, "cuff": 0.004},
    },
    "npc_trenchcoat": {
        "colours": {"skin": (0.74, 0.55, 0.44), "hair": (0.42, 0.40, 0.38), "top": (0.56, 0.45, 0.30),
                    "coat": (0.56, 0.45, 0.30), "belt": (0.30, 0.22, 0.14), "trousers": (0.17, 0.17, 0.19),
                    "shoes": (0.22, 0.13, 0.08), "eye_white": (0.82, 0.80, 0.76), "eye": (0.09, 0.08, 0.07),
                    "lips": (0.56, 0.36, 0.32), "shirt": (0.82, 0.80, 0.74), "tie": (0.30, 0.10, 0.10)},
        "look": {"hair": "short", "nape": 1.64, "coat": True, "hem": 0.50, "belt": "belt", "tie": "tie",
                 "sleeve": 0.012, "cuff": 0.008, "shoulders": 1.06},
    },
    "npc_observer": {
        "colours": {"skin": (0.70, 0.64, 0.60), "hair": (0.06, 0.06, 0.06), "top": (0.13, 0.13, 0.15),
                    "coat": (0.13, 0.13, 0.15), "trousers": (0.10, 0.10, 0.11), "shoes": (0.04, 0.04, 0.04),
                    "hat": (0.10, 0.10, 0.11), "band": (0.03, 0.03, 0.03), "eye_white": (0.75, 0.74, 0.72),
                    "eye": (0.03, 0.03, 0.03), "lips": (0.50, 0.40, 0.40), "shirt": (0.86, 0.86, 0.86),
                    "tie": (0.04, 0.04, 0.05)},
        "look": {"hair": "hat", "band": "band", "coat": True, "hem": 0.36, "tie": "tie", "sleeve": 0.012,
                 "cuff": 0.006, "shoulders": 1.04},
    },
    "npc_cashier": {
        "colours": {"skin": (0.80, 0.62, 0.52), "hair": (0.45, 0.22, 0.10), "top": (0.16, 0.46, 0.42),
                    "apron": (0.55, 0.12, 0.12), "badge": (0.92, 0.92, 0.88), "trousers": (0.36, 0.31, 0.22),
                    "shoes": (0.08, 0.08, 0.09), "eye_white": (0.86, 0.84, 0.80), "eye": (0.12, 0.08, 0.05),
                    "lips": (0.66, 0.32, 0.32)},
        "look": {"hair": "bun", "nape": 1.60, "apron": True, "shoulders": 0.93, "hips": 1.04, "bust": 0.012,
                 "sleeve": 0.004},
    },
}


def clips_for(name):
    if name == "protagonist":
        crouch = dict(hips_y=0.62, lean=22.0, head=(-14.0, 0.0), feet=(0.06, -0.08), arms=(10.0, 38.0),
                      arm_pitch=(24.0, 18.0), sway=0.003)
        clips = [("Idle", 3.2, clip_idle(3.2)),
                 ("Walk", 1.0, clip_walk(Gait(1.35, 0.935), 1.0))]
        clips.append(("Jog", 0.7, clip_walk(Gait(2.1, 0.90, duty=0.42, lift=0.13, bob=0.03, heel=10, toe=-30, lean=9.0,
                                                 arm=32.0, elbow=78.0, elbow_swing=10.0, flight=0.03), 0.7)))
        clips.append(("CrouchIdle", 2.0, clip_idle(2.0, **crouch)))
        clips.append(("CrouchWalk", 1.2, clip_walk(Gait(0.9, 0.64, duty=0.66, lift=0.06, bob=0.012, heel=8, toe=-20,
                                                        lean=22.0, arm=12.0, elbow=40.0), 1.2)))
        return clips
    if name == "npc_trenchcoat":
        return [("Idle", 3.0, clip_idle(3.0, shift=0.018, sway=0.004, arms=(7.0, 14.0), head=(2.0, 0.0))),
                ("Walk", 1.1, clip_walk(Gait(1.30, 0.935, arm=14.0, elbow=16.0), 1.1))]
    if name == "npc_observer":
        return [("Idle", 4.0, clip_idle(4.0, sway=0.001, arms=(3.0, 4.0), elbows=(4.0, 2.0))),
                ("Walk", 1.1, clip_walk(Gait(1.20, 0.94, arm=8.0, elbow=6.0, elbow_swing=2.0, lean=1.0, bob=0.01), 1.1))]
    return [("Idle", 3.0, clip_idle(3.0, arms=(5.0, 12.0), head=(1.0, 0.0)))]


def build(name, colours, look):
    b = Body()
    build_legs(b, look)
    build_torso(b, look, "coat" if look.get("coat") else "top")
    build_arms(b, look, "coat" if look.get("coat") else "top")
    build_head(b, look)
    if look.get("coat"):
        build_coat(b, look)
    if look.get("apron"):
        build_apron(b, look)
    return b


def write_model(name, colours, look, clips, rest=None):
    """glTF text and binary for one figure. rest: joint -> rotation of the rest pose."""
    body = build(name, colours, look)
    doc = {"asset": {"version": "2.0", "generator": "veyl_people.py"}, "scene": 0, "scenes": [{"nodes": []}],
           "nodes": [], "meshes": [], "materials": []}
    buf = Buffer()
    primitives = []
    for mat in sorted(body.parts, key=lambda m: list(colours).index(m) if m in colours else 99):
        part = body.parts[mat]
        if not part["idx"]:
            continue
        colour = colours[mat]
        doc["materials"].append({"name": "%s_%s" % (name, mat), "pbrMetallicRoughness": {
            "baseColorFactor": [round(c, 4) for c in colour] + [1.0], "metallicFactor": 0.0,
            "roughnessFactor": 0.85}})
        normals = []
        for n in part["nrm"]:
            ln = math.sqrt(sum(c * c for c in n)) or 1.0
            normals.append(tuple(c / ln for c in n))
        joints, weights = [], []
        for w in part["w"]:
            merged = {}
            for j, x in w:
                if x > 1e-4:
                    merged[j] = merged.get(j, 0.0) + x
            best = sorted(merged.items(), key=lambda jw: (-jw[1], jw[0]))[:4]
            total = sum(x for _, x in best)
            best += [(0, 0.0)] * (4 - len(best))
            joints.append(tuple(j for j, _ in best))
            weights.append(tuple(x / total for _, x in best))
        attrs = {"POSITION": buf.accessor("f", FLOAT, "VEC3", part["pos"], ARRAY_BUFFER, bounds=True),
                 "NORMAL": buf.accessor("f", FLOAT, "VEC3", normals, ARRAY_BUFFER),
                 "JOINTS_0": buf.accessor("B", UBYTE, "VEC4", joints, ARRAY_BUFFER),
                 "WEIGHTS_0": buf.accessor("f", FLOAT, "VEC4", weights, ARRAY_BUFFER)}
        primitives.append({"attributes": attrs, "indices": buf.accessor("H", USHORT, "SCALAR", part["idx"],
                                                                       ELEMENT_ARRAY_BUFFER),
                           "material": len(doc["materials"]) - 1})
    doc["meshes"].append({"name": name + "_body", "primitives": primitives})

    first = 0
    for jname, parent, world in JOINTS:
        offset = world if parent is None else tuple(world[i] - WORLD[parent][i] for i in range(3))
        node = {"name": jname, "translation": [round(c, 6) for c in offset]}
        if rest and jname in rest:
            node["rotation"] = [round(c, 6) for c in rest[jname]]
        doc["nodes"].append(node)
    for j, (jname, parent, _) in enumerate(JOINTS):
        if parent is not None:
            doc["nodes"][INDEX[parent]].setdefault("children", []).append(j)
    if name == "protagonist":
        for side in ("Left", "Right"):
            for marker, z in (("HeelContact", -0.05), ("BallContact", 0.12), ("ToeContact", 0.19)):
                doc["nodes"].append({"name": side + marker, "translation": [0.0, -ANKLE, z]})
                doc["nodes"][INDEX[side + "Foot"]].setdefault("children", []).append(len(doc["nodes"]) - 1)
    inverse = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1] for _, _, w in JOINTS]
    ibm = buf.accessor("f", FLOAT, "MAT4", inverse)
    doc["skins"] = [{"joints": list(range(len(JOINTS))), "inverseBindMatrices": ibm, "skeleton": first}]
    doc["nodes"].append({"name": name + "_mesh", "mesh": 0, "skin": 0})
    doc["scenes"][0]["nodes"] = [first, len(doc["nodes"]) - 1]

    animations = []
    for clip_name, duration, (rots, moves) in clips:
        samplers, channels = [], []
        times = buf.accessor("f", FLOAT, "SCALAR", [round(k[0], 6) for k in moves], bounds=True)  # shared keys

        def channel(node, path, keys):
            kind = "VEC4" if path == "rotation" else "VEC3"
            values = buf.accessor("f", FLOAT, kind, [tuple(round(c, 6) for c in k[1]) for k in keys])
            samplers.append({"input": times, "output": values, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        channel(INDEX["Hips"], "translation", moves)
        for jname, _, _ in JOINTS:
            if jname in rots:
                channel(INDEX[jname], "rotation", rots[jname])
        animations.append({"name": clip_name, "samplers": samplers, "channels": channels})
    doc["animations"] = animations
    doc["accessors"] = buf.accessors
    doc["bufferViews"] = buf.views
    doc["buffers"] = [{"byteLength": len(buf.data), "uri": name + ".bin"}]
    return json.dumps(doc, separators=(",", ":")) + "\n", bytes(buf.data), body.triangles()


CASHIER_REST = {  # relaxed arms: the cashier is drawn in the rest pose
    "LeftArm": qmul(quat_axis(Z, 5), euler(pitch=6)), "RightArm": qmul(quat_axis(Z, -5), euler(pitch=6)),
    "LeftForeArm": euler(pitch=16), "RightForeArm": euler(pitch=16),
}


def people():
    """model name -> (glTF text, binary)."""
    out = {}
    for name, spec in PEOPLE.items():
        rest = CASHIER_REST if name == "npc_cashier" else None
        text, binary, _ = write_model(name, spec["colours"], spec["look"], clips_for(name), rest)
        out[name] = (text, binary)
    return out


if __name__ == "__main__":
    for name, spec in PEOPLE.items():
        _, binary, tris = write_model(name, spec["colours"], spec["look"], clips_for(name))
        print("%-16s %5d triangles %6d bytes" % (name, tris, len(binary)))

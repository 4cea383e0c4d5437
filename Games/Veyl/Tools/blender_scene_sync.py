#!/usr/bin/env python3
"""Veyl scene sync with Blender (Python 3 standard library only).

    blender_scene_sync.py export <key>   writes build/blender/veyl_<key>.gltf
    blender_scene_sync.py import <key>   rewrites Scripts/edits_<key>.lua from that file

Export takes the scene as the game loads it: Scripts/scene_<key>.lua with its edits overlay
Scripts/edits_<key>.lua laid over it, and the scene's map from Maps. The glTF holds the map's
meshes under a node "veyl_map" and one empty node per prop, NPC, trigger and light, whose extras
carry "veyl_kind", "veyl_index" and every field of the entry. Move, turn or scale those nodes in
Blender (File > Import > glTF, then File > Export > glTF with "Custom Properties" on, saved over
the same file), then import: positions come from the nodes (turns for props and NPCs, scale for
props and NPCs too), every other value from the extras. Nodes deleted in Blender drop their
entries; duplicated nodes add entries.

build/ is taken from the working folder; the game folder is the folder above this script's.
Exit status 0 on success, 1 on a failure, 2 on wrong arguments.
"""

import base64
import json
import math
import os
import struct
import sys
import tempfile
from pathlib import Path

GAME_DIR = Path(__file__).resolve().parent.parent
MAX_LIGHTS = 8


class SyncError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Lua data tables: the plain literal form the data scripts and the edits files use.

class LuaReader:
    def __init__(self, text, name):
        self.s = text
        self.i = 0
        self.name = name

    def fail(self, what):
        line = self.s.count("\n", 0, self.i) + 1
        raise SyncError("%s:%d: %s (only plain data tables can be read)" % (self.name, line, what))

    def skip(self):
        s = self.s
        while self.i < len(s):
            c = s[self.i]
            if c in " \t\r\n":
                self.i += 1
            elif s.startswith("--", self.i):
                self.i += 2
                level = self.long_bracket()
                if level is not None:
                    end = "]" + "=" * level + "]"
                    j = s.find(end, self.i)
                    if j < 0:
                        self.fail("unfinished comment")
                    self.i = j + len(end)
                else:
                    j = s.find("\n", self.i)
                    self.i = len(s) if j < 0 else j + 1
            else:
                break

    def long_bracket(self):
        # At "[", "[=", ...: the level of a long bracket opening here, consumed; else None.
        s, j = self.s, self.i
        if j >= len(s) or s[j] != "[":
            return None
        j += 1
        level = 0
        while j < len(s) and s[j] == "=":
            level += 1
            j += 1
        if j < len(s) and s[j] == "[":
            self.i = j + 1
            return level
        return None

    def peek(self, token):
        self.skip()
        return self.s.startswith(token, self.i)

    def expect(self, token):
        if not self.peek(token):
            self.fail("expected '%s'" % token)
        self.i += len(token)

    def word(self):
        self.skip()
        s, j = self.s, self.i
        if j < len(s) and (s[j].isalpha() or s[j] == "_"):
            k = j
            while k < len(s) and (s[k].isalnum() or s[k] == "_"):
                k += 1
            return s[j:k]
        return None

    def chunk(self):
        self.skip()
        if self.word() != "return":
            self.fail("expected 'return'")
        self.i += len("return")
        value = self.value()
        self.skip()
        if self.peek(";"):
            self.i += 1
            self.skip()
        if self.i != len(self.s):
            self.fail("unexpected text after the table")
        return value

    def value(self):
        self.skip()
        s = self.s
        if self.i >= len(s):
            self.fail("unexpected end")
        c = s[self.i]
        if c == "{":
            return self.table()
        if c in "\"'":
            return self.string()
        if c == "[":
            level = self.long_bracket()
            if level is None:
                self.fail("unexpected '['")
            end = "]" + "=" * level + "]"
            j = s.find(end, self.i)
            if j < 0:
                self.fail("unfinished long string")
            text = s[self.i:j]
            self.i = j + len(end)
            return text[1:] if text.startswith("\n") else text
        if c == "-" or c == "." or c.isdigit():
            return self.number()
        w = self.word()
        if w in ("true", "false", "nil"):
            self.i += len(w)
            return {"true": True, "false": False, "nil": None}[w]
        self.fail("unexpected '%s'" % c)

    def number(self):
        s = self.s
        sign = 1.0
        while s[self.i] == "-":
            sign = -sign
            self.i += 1
            self.skip()
        j = self.i
        if s.startswith(("0x", "0X"), j):
            k = j + 2
            while k < len(s) and s[k] in "0123456789abcdefABCDEF":
                k += 1
            self.i = k
            return sign * float(int(s[j + 2:k], 16))
        k = j
        while k < len(s) and (s[k].isdigit() or s[k] in ".eE" or (s[k] in "+-" and s[k - 1] in "eE")):
            k += 1
        try:
            value = float(s[j:k])
        except ValueError:
            self.fail("bad number")
        self.i = k
        return sign * value

    def string(self):
        s = self.s
        quote = s[self.i]
        self.i += 1
        out = []
        escapes = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
                   "\\": "\\", "\"": "\"", "'": "'", "\n": "\n"}
        while True:
            if self.i >= len(s):
                self.fail("unfinished string")
            c = s[self.i]
            if c == quote:
                self.i += 1
                return "".join(out)
            if c == "\n":
                self.fail("line break in a string")
            if c == "\\":
                self.i += 1
                e = s[self.i] if self.i < len(s) else ""
                if e in escapes:
                    out.append(escapes[e])
                    self.i += 1
                elif e.isdigit():
                    k = self.i
                    while k < len(s) and k < self.i + 3 and s[k].isdigit():
                        k += 1
                    code = int(s[self.i:k])
                    if code > 255:
                        self.fail("bad escape")
                    # A byte: kept as the surrogate that stands for it in our text.
                    out.append(chr(code) if code < 128 else chr(0xDC00 + code))
                    self.i = k
                else:
                    self.fail("bad escape")
                continue
            out.append(c)
            self.i += 1

    def table(self):
        self.expect("{")
        t = {}
        n = 0
        while True:
            self.skip()
            if self.peek("}"):
                self.i += 1
                return t
            if self.peek("["):
                if self.long_bracket() is not None:
                    self.fail("a long string cannot be a key")
                self.i += 1
                key = self.value()
                self.expect("]")
                self.expect("=")
                t[key] = self.value()
            else:
                w = self.word()
                save = self.i
                if w is not None and w not in ("true", "false", "nil"):
                    self.i += len(w)
                    if self.peek("=") and not self.peek("=="):
                        self.i += 1
                        t[w] = self.value()
                    else:
                        self.i = save
                        self.fail("expected '='")
                else:
                    n += 1
                    t[float(n)] = self.value()
            self.skip()
            if self.peek(",") or self.peek(";"):
                self.i += 1
            elif not self.peek("}"):
                self.fail("expected ',' or '}'")


def read_lua_table(path):
    try:
        raw = path.read_bytes()
    except OSError as e:
        raise SyncError("cannot read %s: %s" % (path, e.strerror))
    text = raw.decode("utf-8", "surrogateescape")
    value = LuaReader(text, path.name).chunk()
    if not isinstance(value, dict):
        raise SyncError("%s does not return a table" % path.name)
    return value


# ---------------------------------------------------------------------------------------------
# The game's lenient readers, over those tables.

def is_num(v):
    return type(v) is float or (type(v) is int)


def f32(x):
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def num(t, k, d):
    v = t.get(k)
    return float(v) if is_num(v) else d


def boolean(t, k, d):
    v = t.get(k)
    return v if type(v) is bool else d


def integer(t, k, d):
    v = t.get(k)
    if is_num(v) and float(v).is_integer() and -2147483648 <= v <= 2147483647:
        return int(v)
    return d


def string(t, k, d=""):
    v = t.get(k)
    return v if isinstance(v, str) else d


def as_vec(v, d):
    if not isinstance(v, dict):
        return list(d)
    return [float(v.get(float(i + 1))) if is_num(v.get(float(i + 1))) else d[i] for i in range(len(d))]


def vec(t, k, d):
    return as_vec(t.get(k), d)


def each_table(t, k):
    lst = t.get(k)
    if not isinstance(lst, dict):
        return []
    n = 0
    while float(n + 1) in lst:
        n += 1
    return [lst[float(i + 1)] for i in range(n) if isinstance(lst[float(i + 1)], dict)]


def read_prop(t):
    p = {"pos": vec(t, "pos", [0, 0, 0])}
    scale = t.get("scale")
    if isinstance(scale, dict):
        p["scale"] = as_vec(scale, [1, 1, 1])
    elif scale is not None:
        s = num(t, "scale", 1.0)
        p["scale"] = [s, s, s]
    else:
        p["scale"] = vec(t, "size", [1, 1, 1])
    rot = t.get("rot")
    if isinstance(rot, dict):
        p["rot"] = as_vec(rot, [0, 0, 0])
    elif rot is not None:
        p["rot"] = [0.0, num(t, "rot", 0.0), 0.0]
    else:
        p["rot"] = [0.0, 0.0, 0.0]
    p["model"] = string(t, "model")
    p["tex"] = string(t, "tex", "white")
    p["shape"] = string(t, "shape", "box")
    p["color"] = vec(t, "color", [1, 1, 1])
    p["emissive"] = vec(t, "emissive", [0, 0, 0])
    p["emissive_gain"] = num(t, "emissive_gain", 1.25)
    p["uv_scale"] = vec(t, "uv_scale", [1, 1])
    p["uv_world"] = 1 if integer(t, "uv_world", 0) != 0 else 0
    p["alpha"] = num(t, "alpha", 1.0)
    p["alpha_cutoff"] = num(t, "alpha_cutoff", 0.0)
    p["unlit"] = boolean(t, "unlit", False)
    p["additive"] = boolean(t, "additive", False)
    casts = (not p["unlit"] and not p["additive"] and f32(p["alpha"]) >= f32(0.99)
             and p["shape"] not in ("halo", "shadow"))
    p["cast_shadow"] = boolean(t, "cast_shadow", casts)
    p["receive_shadow"] = boolean(t, "receive_shadow", not p["unlit"])
    p["ao_bottom"] = num(t, "ao_bottom", 0.82)
    p["ao_top"] = num(t, "ao_top", 1.0)
    p["spec"] = num(t, "spec", 0.0)
    p["shininess"] = num(t, "shininess", 18.0)
    p["bump"] = num(t, "bump", 0.0)
    p["rim"] = num(t, "rim", 0.0)
    p["solid"] = boolean(t, "solid", False)
    p["collider"] = vec(t, "collider", [0, 0, 0])
    p["tag"] = string(t, "tag")
    p["interact"] = string(t, "interact")
    p["interact_radius"] = num(t, "interact_radius", 2.4)
    p["hide_if"] = string(t, "hide_if")
    p["only_if"] = string(t, "only_if")
    p["min_loop"] = integer(t, "min_loop", 0)
    p["max_loop"] = integer(t, "max_loop", 0)
    return p


def read_npc(t):
    kind = string(t, "kind", "trench")
    return {"kind": kind, "model": string(t, "model", "npc_cashier" if kind == "cashier" else "npc_trenchcoat"),
            "pos": vec(t, "pos", [0, 0, 0]), "yaw": num(t, "yaw", 0.0), "scale": num(t, "scale", 1.0)}


def read_trigger(t):
    target = integer(t, "target", 1) - 1
    return {"pos": vec(t, "pos", [0, 0, 0]), "radius": num(t, "radius", 1.4),
            "target": min(max(target, 0), 5) + 1, "entry": string(t, "entry"), "mode": string(t, "mode", "both"),
            "sound": integer(t, "sound", 0), "require": string(t, "require")}


def read_light(t):
    return {"pos": vec(t, "pos", [0, 0, 0]), "color": vec(t, "color", [1, 1, 1]), "radius": num(t, "radius", 6.0),
            "flicker": num(t, "flicker", 0.0), "tag": string(t, "tag")}


READERS = {"props": read_prop, "npcs": read_npc, "triggers": read_trigger, "lights": read_light}
KINDS = {"props": "prop", "npcs": "npc", "triggers": "trigger", "lights": "light"}


def read_lists(table):
    lists = {}
    for section, reader in READERS.items():
        if section in table and table[section] is not None:
            lists[section] = [reader(e) for e in each_table(table, section)]
    if "lights" in lists:
        lists["lights"] = lists["lights"][:MAX_LIGHTS]
    return lists


# ---------------------------------------------------------------------------------------------
# The edits file, written exactly as the game's editor writes it.

def fmt_v(v):
    return "{%.3f, %.3f, %.3f}" % (f32(v[0]), f32(v[1]), f32(v[2]))


def fmt_s(text):
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\""


def fmt_n(x):
    return "%g" % f32(x)


def fmt_g(x):
    return "%.2f" % f32(x)


def same(v, d):
    return all(f32(a) == f32(b) for a, b in zip(v, d))


def prop_line(p):
    s = "    { pos=" + fmt_v(p["pos"])
    if p["model"]:
        s += ", model=" + fmt_s(p["model"])
    else:
        s += ", shape=" + fmt_s(p["shape"]) + ", tex=" + fmt_s(p["tex"])
    if not same(p["rot"], [0, 0, 0]):
        s += ", rot=" + fmt_v(p["rot"])
    s += (", scale=" if p["model"] else ", size=") + fmt_v(p["scale"])
    if not same(p["color"], [1, 1, 1]):
        s += ", color=" + fmt_v(p["color"])
    if not same(p["emissive"], [0, 0, 0]):
        s += ", emissive=" + fmt_v(p["emissive"])
    if f32(abs(f32(p["emissive_gain"]) - f32(1.25))) > f32(0.01):
        s += ", emissive_gain=" + fmt_g(p["emissive_gain"])
    if not same(p["uv_scale"], [1, 1]):
        s += ", uv_scale={" + fmt_n(p["uv_scale"][0]) + ", " + fmt_n(p["uv_scale"][1]) + "}"
    if p["uv_world"] != 0:
        s += ", uv_world=%d" % p["uv_world"]
    alpha = f32(p["alpha"])
    if alpha < f32(0.995):
        s += ", alpha=" + fmt_n(alpha)
    if f32(p["alpha_cutoff"]) > f32(0.001):
        s += ", alpha_cutoff=" + fmt_n(p["alpha_cutoff"])
    if p["additive"]:
        s += ", additive=true"
    if p["unlit"]:
        s += ", unlit=true"
    alpha_back = f32(float(fmt_n(alpha))) if alpha < f32(0.995) else 1.0
    shape_back = p["shape"] if not p["model"] else "box"
    casts = (not p["unlit"] and not p["additive"] and alpha_back >= f32(0.99) and shape_back not in ("halo", "shadow"))
    if not p["cast_shadow"]:
        s += ", cast_shadow=false"
    elif not casts:
        s += ", cast_shadow=true"
    if not p["receive_shadow"]:
        s += ", receive_shadow=false"
    elif p["unlit"]:
        s += ", receive_shadow=true"
    if f32(p["ao_bottom"]) != f32(0.82):
        s += ", ao_bottom=" + fmt_n(p["ao_bottom"])
    if f32(p["ao_top"]) != f32(1.0):
        s += ", ao_top=" + fmt_n(p["ao_top"])
    if f32(p["spec"]) > f32(0.001):
        s += ", spec=" + fmt_n(p["spec"])
    if f32(p["shininess"]) != f32(18.0):
        s += ", shininess=" + fmt_n(p["shininess"])
    if f32(p["bump"]) != 0.0:
        s += ", bump=" + fmt_n(p["bump"])
    if f32(p["rim"]) > f32(0.001):
        s += ", rim=" + fmt_n(p["rim"])
    if p["solid"]:
        s += ", solid=true"
    if not same(p["collider"], [0, 0, 0]):
        s += ", collider=" + fmt_v(p["collider"])
    if p["tag"]:
        s += ", tag=" + fmt_s(p["tag"])
    if p["interact"]:
        s += ", interact=" + fmt_s(p["interact"]) + ", interact_radius=" + fmt_n(p["interact_radius"])
    if p["hide_if"]:
        s += ", hide_if=" + fmt_s(p["hide_if"])
    if p["min_loop"] != 0:
        s += ", min_loop=%d" % p["min_loop"]
    if p["max_loop"] != 0:
        s += ", max_loop=%d" % p["max_loop"]
    if p["only_if"]:
        s += ", only_if=" + fmt_s(p["only_if"])
    return s + " },\n"


def edits_text(key, lists):
    s = "-- Saved by VEYL In-Game 3D Editor (F2) / Blender Sync \u2014 auto-loads over scene_" + key + ".lua!\n"
    s += "return {\n"
    s += "  key = " + fmt_s(key) + ",\n"
    s += "  props = {\n"
    for p in lists["props"]:
        s += prop_line(p)
    s += "  },\n  npcs = {\n"
    for n in lists["npcs"]:
        s += ("    { kind=" + fmt_s(n["kind"]) + ", model=" + fmt_s(n["model"]) + ", pos=" + fmt_v(n["pos"]) +
              ", yaw=" + fmt_n(n["yaw"]) + ", scale=" + fmt_n(n["scale"]) + " },\n")
    s += "  },\n  triggers = {\n"
    for t in lists["triggers"]:
        s += ("    { pos=" + fmt_v(t["pos"]) + ", radius=" + fmt_n(t["radius"]) + ", target=%d" % t["target"] +
              ", entry=" + fmt_s(t["entry"]) + ", mode=" + fmt_s(t["mode"]) + ", sound=%d" % t["sound"])
        if t["require"]:
            s += ", require=" + fmt_s(t["require"])
        s += " },\n"
    s += "  },\n  lights = {\n"
    for light in lists["lights"]:
        s += ("    { pos=" + fmt_v(light["pos"]) + ", color=" + fmt_v(light["color"]) + ", radius=" +
              fmt_n(light["radius"]) + ", flicker=" + fmt_n(light["flicker"]))
        if light["tag"]:
            s += ", tag=" + fmt_s(light["tag"])
        s += " },\n"
    s += "  },\n}\n"
    return s


# ---------------------------------------------------------------------------------------------
# Turns: props carry Euler degrees applied about y, then x, then z; NPCs a yaw in degrees.

def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def axis_quat(axis, degrees):
    h = math.radians(degrees) / 2
    q = [0.0, 0.0, 0.0, math.cos(h)]
    q[axis] = math.sin(h)
    return tuple(q)


def euler_quat(rot):
    return quat_mul(quat_mul(axis_quat(1, rot[1]), axis_quat(0, rot[0])), axis_quat(2, rot[2]))


def quat_euler(q):
    x, y, z, w = q
    m02 = 2 * (x * z + w * y)
    m22 = 1 - 2 * (x * x + y * y)
    m12 = 2 * (y * z - w * x)
    m10 = 2 * (x * y + w * z)
    m11 = 1 - 2 * (x * x + z * z)
    return [math.degrees(math.asin(max(-1.0, min(1.0, -m12)))), math.degrees(math.atan2(m02, m22)),
            math.degrees(math.atan2(m10, m11))]


def quat_close(a, b):
    na = math.sqrt(sum(c * c for c in a)) or 1.0
    nb = math.sqrt(sum(c * c for c in b)) or 1.0
    return 1 - abs(sum(p * q for p, q in zip(a, b))) / (na * nb) < 1e-9


def vec_close(a, b, tolerance=1e-5):
    return all(abs(p - q) <= tolerance * max(1.0, abs(q)) for p, q in zip(a, b))


# ---------------------------------------------------------------------------------------------

def safe_key(key):
    return "/" not in key and "\\" not in key and ".." not in key and "\0" not in key


def find_scene(key):
    scripts = GAME_DIR / "Scripts"
    direct = scripts / ("scene_" + key + ".lua")
    candidates = [direct] if direct.is_file() else []
    candidates += sorted(p for p in scripts.glob("scene_*.lua") if p != direct)
    for path in candidates:
        try:
            table = read_lua_table(path)
        except SyncError:
            if path == direct:
                raise
            continue
        if string(table, "key", "scene") == key:
            return table
    raise SyncError("no scene with key %r in %s" % (key, scripts))


def write_atomic(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=path.name + ".", suffix=".tmp", dir=str(path.parent))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def map_part(gltf, map_path):
    """Copies the map's meshes into the export; the root node of the map, or None."""
    try:
        source = json.loads(map_path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        print("blender_scene_sync: map %s left out: %s" % (map_path, e), file=sys.stderr)
        return None
    offsets = {k: len(gltf.setdefault(k, [])) for k in
               ("nodes", "meshes", "accessors", "bufferViews", "buffers", "materials", "images", "textures",
                "samplers")}
    for buf in source.get("buffers", []):
        buf = dict(buf)
        uri = buf.get("uri", "")
        if uri and not uri.startswith("data:"):
            data = (map_path.parent / uri).read_bytes()
            buf["uri"] = "data:application/octet-stream;base64," + base64.b64encode(data).decode("ascii")
        gltf["buffers"].append(buf)
    for view in source.get("bufferViews", []):
        view = dict(view)
        view["buffer"] += offsets["buffers"]
        gltf["bufferViews"].append(view)
    for acc in source.get("accessors", []):
        acc = dict(acc)
        if "bufferView" in acc:
            acc["bufferView"] += offsets["bufferViews"]
        gltf["accessors"].append(acc)
    for image in source.get("images", []):
        image = dict(image)
        if "bufferView" in image:
            image["bufferView"] += offsets["bufferViews"]
        elif "uri" in image and not image["uri"].startswith("data:"):
            image["uri"] = (map_path.parent / image["uri"]).resolve().as_uri()
        gltf["images"].append(image)
    for sampler in source.get("samplers", []):
        gltf["samplers"].append(sampler)
    for tex in source.get("textures", []):
        tex = dict(tex)
        if "source" in tex:
            tex["source"] += offsets["images"]
        if "sampler" in tex:
            tex["sampler"] += offsets["samplers"]
        gltf["textures"].append(tex)

    texture_slots = ("baseColorTexture", "metallicRoughnessTexture", "normalTexture", "occlusionTexture",
                     "emissiveTexture")
    for mat in source.get("materials", []):
        mat = json.loads(json.dumps(mat))
        for holder in (mat, mat.get("pbrMetallicRoughness", {})):
            for slot in texture_slots:
                if isinstance(holder.get(slot), dict) and "index" in holder[slot]:
                    holder[slot]["index"] += offsets["textures"]
        gltf["materials"].append(mat)
    for mesh in source.get("meshes", []):
        mesh = json.loads(json.dumps(mesh))
        for prim in mesh.get("primitives", []):
            prim["attributes"] = {k: v + offsets["accessors"] for k, v in prim.get("attributes", {}).items()}
            if "indices" in prim:
                prim["indices"] += offsets["accessors"]
            if "material" in prim:
                prim["material"] += offsets["materials"]
            prim.pop("targets", None)
        gltf["meshes"].append(mesh)
    for node in source.get("nodes", []):
        node = dict(node)
        if "mesh" in node:
            node["mesh"] += offsets["meshes"]
        if "children" in node:
            node["children"] = [c + offsets["nodes"] + 1 for c in node["children"]]
        node.pop("skin", None)
        node.pop("camera", None)
        gltf["nodes"].append(node)
    roots = []
    scenes = source.get("scenes", [])
    if scenes:
        roots = scenes[source.get("scene", 0)].get("nodes", [])
    else:
        children = {c for n in source.get("nodes", []) for c in n.get("children", [])}
        roots = [i for i in range(len(source.get("nodes", []))) if i not in children]
    # The map nodes were appended after a place kept for their parent.
    gltf["nodes"].insert(offsets["nodes"], {"name": "veyl_map", "children": [r + offsets["nodes"] + 1 for r in roots],
                                            "extras": {"veyl_kind": "map", "map_file": map_path.name}})
    return offsets["nodes"]


def export_scene(key):
    scene = find_scene(key)
    lists = read_lists(scene)
    overlay_path = GAME_DIR / "Scripts" / ("edits_" + key + ".lua")
    if overlay_path.is_file():
        lists.update(read_lists(read_lua_table(overlay_path)))
    for section in READERS:
        lists.setdefault(section, [])

    gltf = {"asset": {"version": "2.0", "generator": "Veyl blender_scene_sync"}, "scene": 0, "nodes": []}
    roots = []
    map_file = string(scene, "map_file")
    if map_file and "/" not in map_file and "\\" not in map_file and ".." not in map_file:
        root = map_part(gltf, GAME_DIR / "Maps" / map_file)
        if root is not None:
            roots.append(root)
    for section, kind in KINDS.items():
        for index, entry in enumerate(lists[section]):
            label = entry.get("model") or entry.get("tag") or entry.get("shape") or entry.get("kind") or ""
            node = {"name": "%s.%03d %s" % (kind, index, label), "translation": [float(c) for c in entry["pos"]]}
            if kind == "prop":
                if not same(entry["rot"], [0, 0, 0]):
                    node["rotation"] = list(euler_quat(entry["rot"]))
                node["scale"] = [float(c) for c in entry["scale"]]
            elif kind == "npc":
                if entry["yaw"] != 0:
                    node["rotation"] = list(axis_quat(1, entry["yaw"]))
                node["scale"] = [float(entry["scale"])] * 3
            extras = {"veyl_kind": kind, "veyl_index": index}
            extras.update(entry)
            node["extras"] = extras
            roots.append(len(gltf["nodes"]))
            gltf["nodes"].append(node)
    gltf["scenes"] = [{"name": key, "nodes": roots, "extras": {"veyl_key": key}}]
    for k in [k for k, v in gltf.items() if isinstance(v, list) and not v]:
        del gltf[k]
    out = Path("build") / "blender" / ("veyl_" + key + ".gltf")
    text = json.dumps(gltf, indent=1, ensure_ascii=True) + "\n"
    write_atomic(out, text.encode("ascii"))
    print("blender_scene_sync: wrote %s (%d props, %d NPCs, %d triggers, %d lights)" %
          (out, len(lists["props"]), len(lists["npcs"]), len(lists["triggers"]), len(lists["lights"])))


BOOL_FIELDS = {"unlit", "additive", "cast_shadow", "receive_shadow", "solid"}
INT_FIELDS = {"uv_world", "min_loop", "max_loop", "target", "sound"}


def entry_from_node(kind, node):
    extras = node.get("extras") or {}
    reader = {"prop": read_prop, "npc": read_npc, "trigger": read_trigger, "light": read_light}[kind]
    # The extras as a Lua-like table, so the same defaults fill whatever Blender dropped.
    table = {}
    for k, v in extras.items():
        if k in BOOL_FIELDS and type(v) is int:
            v = bool(v)
        if isinstance(v, list):
            v = {float(i + 1): float(c) for i, c in enumerate(v) if is_num(c)}
        elif is_num(v) and type(v) is not bool:
            v = float(v)
        table[k] = v
    if kind == "trigger" and "target" not in table:
        table["target"] = 1.0
    entry = reader(table)
    matrix = node.get("matrix")
    if isinstance(matrix, list) and len(matrix) == 16:
        # A matrix gives the place only; turns and sizes stay as the extras hold them.
        translation = [float(c) for c in matrix[12:15]]
        rotation = scale = None
    else:
        translation = [float(c) for c in node.get("translation", [0, 0, 0])]
        rotation = tuple(float(c) for c in node.get("rotation", [0, 0, 0, 1]))
        scale = [float(c) for c in node.get("scale", [1, 1, 1])]
    if not vec_close(translation, entry["pos"]):
        entry["pos"] = translation
    if kind == "prop":
        if rotation is not None and not quat_close(rotation, euler_quat(entry["rot"])):
            entry["rot"] = quat_euler(rotation)
        if scale is not None and not vec_close(scale, entry["scale"]):
            entry["scale"] = scale
    elif kind == "npc":
        if rotation is not None and not quat_close(rotation, axis_quat(1, entry["yaw"])):
            entry["yaw"] = quat_euler(rotation)[1]
        if scale is not None and not vec_close(scale[:1], [entry["scale"]]):
            entry["scale"] = scale[0]
    return entry


def import_scene(key):
    path = Path("build") / "blender" / ("veyl_" + key + ".gltf")
    try:
        gltf = json.loads(path.read_text(encoding="utf-8"))
    except OSError as e:
        raise SyncError("cannot read %s: %s" % (path, e.strerror))
    except ValueError as e:
        raise SyncError("%s is not glTF JSON: %s" % (path, e))
    found = {section: [] for section in READERS}
    section_of = {v: k for k, v in KINDS.items()}
    for order, node in enumerate(gltf.get("nodes", [])):
        extras = node.get("extras") if isinstance(node, dict) else None
        if not isinstance(extras, dict):
            continue
        kind = extras.get("veyl_kind")
        if kind not in section_of:
            continue
        index = extras.get("veyl_index")
        index = float(index) if is_num(index) else math.inf
        found[section_of[kind]].append((index, order, entry_from_node(kind, node)))
    if not any(found.values()):
        raise SyncError("%s holds no Veyl nodes (export with Custom Properties on)" % path)
    lists = {section: [e for _, _, e in sorted(items, key=lambda x: (x[0], x[1]))] for section, items in found.items()}
    lists["lights"] = lists["lights"][:MAX_LIGHTS]
    out = GAME_DIR / "Scripts" / ("edits_" + key + ".lua")
    write_atomic(out, edits_text(key, lists).encode("utf-8", "surrogateescape"))
    print("blender_scene_sync: wrote %s" % out)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("export", "import"):
        print("usage: blender_scene_sync.py export|import <scene key>", file=sys.stderr)
        return 2
    key = argv[2]
    if not safe_key(key):
        print("blender_scene_sync: refused scene key %r" % key, file=sys.stderr)
        return 2
    try:
        (export_scene if argv[1] == "export" else import_scene)(key)
    except (SyncError, OSError) as e:
        print("blender_scene_sync: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

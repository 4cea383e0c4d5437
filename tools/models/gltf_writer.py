"""Small writers the model scripts share: an RGB PNG, a glTF buffer of typed views and the two
quaternion helpers every rig poses with (x, y, z, w, as glTF stores them)."""
import math
import struct
import zlib

FLOAT, USHORT, UBYTE = 5126, 5123, 5121
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def png(width, height, rows):
    """An 8-bit RGB PNG; rows top first, each a list of (r, g, b)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


class Buffer:
    """One glTF buffer built from typed views, each padded to four bytes."""

    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def view(self, payload, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if target:
            view["target"] = target
        self.data += payload
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, fmt, component, kind, values, target=None, bounds=False):
        flat = [c for v in values for c in (v if isinstance(v, (list, tuple)) else [v])]
        view = self.view(struct.pack("<" + fmt * len(flat), *flat), target)
        acc = {"bufferView": view, "componentType": component, "count": len(values), "type": kind}
        if bounds:
            vals = [v if isinstance(v, (list, tuple)) else [v] for v in values]
            acc["min"] = [min(v[i] for v in vals) for i in range(len(vals[0]))]
            acc["max"] = [max(v[i] for v in vals) for i in range(len(vals[0]))]
        self.accessors.append(acc)
        return len(self.accessors) - 1


def quat_axis(axis, degrees):
    """The rotation by degrees about a unit axis."""
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def qmul(a, b):
    """a after b."""
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)

#!/usr/bin/env python3
"""Writes two tiny fonts of our own: tiny.ttf (TrueType outlines, cmap format 4, a
compound glyph, a kern table) and tiny.otf (CFF outlines with a local subroutine, cmap
format 12, GPOS pair kerning). Glyphs: .notdef, A, B (built from A) and space. They are
the fixtures of the canvas font tests and the seeds of the font fuzz target.

usage: make_tiny_fonts.py OUT_DIR [OUT_DIR...]
"""
import os
import struct
import sys

UPEM = 1000
ADVANCES = [600, 600, 700, 300]  # .notdef, A, B, space
CMAP = {0x20: 3, 0x41: 1, 0x42: 2}


def u16(v): return struct.pack(">H", v & 0xFFFF)
def s16(v): return struct.pack(">h", v)
def u32(v): return struct.pack(">I", v & 0xFFFFFFFF)


def sfnt(version, tables):
    tags = sorted(tables)
    n = len(tags)
    out = version + u16(n) + u16(16) + u16(0) + u16(n * 16 - 16)
    offset = 12 + 16 * n
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag.encode() + u32(0) + u32(offset + len(body)) + u32(len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def head(loc_format):
    return (u32(0x00010000) + u32(0x00010000) + u32(0) + u32(0x5F0F3CF5) + u16(3) + u16(UPEM)
            + b"\0" * 16 + s16(0) + s16(-200) + s16(700) + s16(800) + u16(0) + u16(8) + s16(2)
            + s16(loc_format) + s16(0))


def hhea():
    return (u32(0x00010000) + s16(800) + s16(-200) + s16(0) + u16(700) + s16(0) + s16(0) + s16(700)
            + s16(1) + s16(0) + s16(0) + b"\0" * 8 + s16(0) + u16(len(ADVANCES)))


def hmtx():
    return b"".join(u16(a) + s16(0) for a in ADVANCES)


def os2():
    data = bytearray(96)
    data[0:2] = u16(4)
    data[68:70] = s16(760)
    data[70:72] = s16(-240)
    return bytes(data)


def cmap4():
    segs = [(0x20, 0x20, 3 - 0x20), (0x41, 0x42, 1 - 0x41), (0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    sub = u16(4) + u16(16 + 8 * n) + u16(0) + u16(2 * n) + u16(4) + u16(1) + u16(2 * n - 4)
    sub += b"".join(u16(e) for _, e, _ in segs) + u16(0)
    sub += b"".join(u16(s) for s, _, _ in segs) + b"".join(s16(d) for _, _, d in segs)
    sub += b"".join(u16(0) for _ in segs)
    return u16(0) + u16(1) + u16(3) + u16(1) + u32(12) + sub


def cmap12():
    groups = [(0x20, 0x20, 3), (0x41, 0x42, 1)]
    sub = u16(12) + u16(0) + u32(16 + 12 * len(groups)) + u32(0) + u32(len(groups))
    sub += b"".join(u32(a) + u32(b) + u32(g) for a, b, g in groups)
    return u16(0) + u16(1) + u16(3) + u16(10) + u32(12) + sub


def simple_glyph(points, box):
    # points: one contour of on-curve (x, y) points with absolute coordinates
    out = s16(1) + b"".join(s16(v) for v in box) + u16(len(points) - 1) + u16(0)
    out += bytes([1] * len(points))  # on curve, 16-bit deltas
    xs, ys, px, py = b"", b"", 0, 0
    for x, y in points:
        xs += s16(x - px)
        ys += s16(y - py)
        px, py = x, y
    return out + xs + ys


def glyf_loca():
    notdef = simple_glyph([(50, 0), (550, 0), (550, 700), (50, 700)], (50, 0, 550, 700))
    a = simple_glyph([(0, 0), (600, 0), (300, 700)], (0, 0, 600, 700))
    # B: A as is, then A moved right by 100 and scaled by one half.
    b = s16(-1) + s16(0) + s16(0) + s16(700) + s16(700)
    b += u16(0x0001 | 0x0002 | 0x0020) + u16(1) + s16(0) + s16(0)
    b += u16(0x0001 | 0x0002 | 0x0008) + u16(1) + s16(100) + s16(0) + s16(0x2000)
    glyphs = [notdef, a, b, b""]
    glyf, loca = b"", b""
    for g in glyphs:
        loca += u16(len(glyf) // 2)
        glyf += g + b"\0" * (len(g) % 2)
    loca += u16(len(glyf) // 2)
    return glyf, loca


def kern():
    sub = u16(0) + u16(14 + 6) + u16(1) + u16(1) + u16(6) + u16(0) + u16(0) + u16(1) + u16(1) + s16(-50)
    return u16(0) + u16(1) + sub


def gpos():
    # Empty script and feature lists, one lookup of type 2 with one format-1 pair subtable:
    # A followed by B moves B left by 40.
    coverage = u16(1) + u16(1) + u16(1)
    pair_set = u16(1) + u16(2) + s16(-40)
    sub_len = 12
    sub = u16(1) + u16(sub_len) + u16(4) + u16(0) + u16(1) + u16(sub_len + len(coverage))
    sub += coverage + pair_set
    lookup = u16(2) + u16(0) + u16(1) + u16(8) + sub
    lookups = u16(1) + u16(4) + lookup
    header = u32(0x00010000) + u16(10) + u16(12) + u16(14)
    return header + u16(0) + u16(0) + lookups


def num(v):
    return bytes([28]) + s16(v)


def index(items):
    if not items:
        return u16(0)
    offs, o = [], 1
    for it in items:
        offs.append(o)
        o += len(it)
    offs.append(o)
    return u16(len(items)) + bytes([4]) + b"".join(u32(x) for x in offs) + b"".join(items)


def cff():
    rmoveto, rlineto, endchar, callsubr, ret = b"\x15", b"\x05", b"\x0e", b"\x0a", b"\x0b"
    notdef = num(50) + num(0) + rmoveto + num(500) + num(0) + rlineto + num(0) + num(700) + rlineto + num(-500) + num(0) + rlineto + endchar
    a = num(0) + num(0) + rmoveto + num(600) + num(0) + rlineto + num(-300) + num(700) + rlineto + endchar
    b = num(0) + num(0) + rmoveto + num(-107) + callsubr + num(-300) + num(700) + rlineto + endchar
    subr = num(700) + num(0) + rlineto + ret
    charstrings = index([notdef, a, b, endchar])
    subrs = index([subr])
    header = bytes([1, 0, 4, 4])
    names = index([b"Tiny"])
    strings, gsubrs = index([]), index([])

    def top(cs, priv):
        return bytes([29]) + u32(cs) + bytes([17]) + bytes([29]) + u32(6) + bytes([29]) + u32(priv) + bytes([18])

    size = len(header) + len(names) + len(index([top(0, 0)])) + len(strings) + len(gsubrs)
    cs_off = size
    priv_off = cs_off + len(charstrings)
    top_index = index([top(cs_off, priv_off)])
    private = bytes([29]) + u32(6) + bytes([19])  # local subrs right after the private dict
    return header + names + top_index + strings + gsubrs + charstrings + private + subrs


def maxp(truetype):
    if truetype:
        return u32(0x00010000) + u16(len(ADVANCES)) + b"\0" * 26
    return u32(0x00005000) + u16(len(ADVANCES))


def main():
    glyf, loca = glyf_loca()
    ttf = sfnt(u32(0x00010000), {"head": head(0), "hhea": hhea(), "maxp": maxp(True), "OS/2": os2(),
                                 "hmtx": hmtx(), "cmap": cmap4(), "glyf": glyf, "loca": loca, "kern": kern()})
    otf = sfnt(b"OTTO", {"head": head(0), "hhea": hhea(), "maxp": maxp(False), "OS/2": os2(),
                         "hmtx": hmtx(), "cmap": cmap12(), "CFF ": cff(), "GPOS": gpos()})
    for out in sys.argv[1:]:
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, "tiny.ttf"), "wb") as f:
            f.write(ttf)
        with open(os.path.join(out, "tiny.otf"), "wb") as f:
            f.write(otf)


if __name__ == "__main__":
    main()

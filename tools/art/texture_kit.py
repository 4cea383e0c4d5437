"""Procedural picture helpers shared by the game art generators: tileable noise, cell layouts,
crack lines, bitmap text and a compact PNG writer. Pure standard library and deterministic: the
same seed gives the same bytes on every machine.

A picture is a list of rows of (r, g, b[, a]) float tuples; noise fields are flat lists of
width * height floats in [0, 1]. Every field wraps at its edges, so textures tile seamlessly.
"""
import math
import random
import struct
import zlib


# A 3 x 5 bitmap font: digits and the letters the games' signs use.
FONT_3X5 = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "4": ["101", "101", "111", "001", "001"],
    "9": ["111", "101", "111", "001", "111"], "X": ["101", "101", "010", "101", "101"],
    "N": ["101", "111", "111", "111", "101"], "E": ["111", "100", "110", "100", "111"],
    "W": ["101", "101", "111", "111", "101"], "S": ["111", "100", "111", "001", "111"],
    "H": ["101", "101", "111", "101", "101"], "O": ["111", "101", "101", "101", "111"],
    "P": ["111", "101", "111", "100", "100"], "A": ["111", "101", "111", "101", "101"],
    "L": ["100", "100", "100", "100", "111"], "M": ["101", "111", "111", "101", "101"],
    "R": ["110", "101", "110", "101", "101"], "T": ["111", "010", "010", "010", "010"],
    "D": ["110", "101", "101", "101", "110"], "Y": ["101", "101", "010", "010", "010"],
    "K": ["101", "110", "100", "110", "101"], "I": ["111", "010", "010", "010", "111"],
    "U": ["101", "101", "101", "101", "111"],
    "C": ["111", "100", "100", "100", "111"], "V": ["101", "101", "101", "101", "010"],
    "B": ["110", "101", "110", "101", "110"],
    " ": ["000", "000", "000", "000", "000"],
}


def _smooth(t):
    return t * t * (3 - 2 * t)


def value_noise(size, cells, seed, height=None):
    """Tileable value noise over size x height (square by default): a lattice of cells across,
    as many per pixel down, smoothly interpolated."""
    height = height or size
    rows = max(1, cells * height // size)
    rng = random.Random(seed)
    lattice = [rng.random() for _ in range(cells * rows)]
    out = [0.0] * (size * height)
    step = cells / size
    xs = []
    for x in range(size):
        fx = x * step
        ix = int(fx)
        xs.append((ix % cells, (ix + 1) % cells, _smooth(fx - ix)))
    for y in range(height):
        fy = y * rows / height
        iy = int(fy)
        ty = _smooth(fy - iy)
        r0 = (iy % rows) * cells
        r1 = ((iy + 1) % rows) * cells
        row = y * size
        for x in range(size):
            x0, x1, tx = xs[x]
            a = lattice[r0 + x0] + (lattice[r0 + x1] - lattice[r0 + x0]) * tx
            b = lattice[r1 + x0] + (lattice[r1 + x1] - lattice[r1 + x0]) * tx
            out[row + x] = a + (b - a) * ty
    return out


def fbm(size, cells, octaves, seed, gain=0.5, height=None):
    """Octaves of value noise, doubling the lattice each time, normalised to [0, 1]."""
    total = [0.0] * (size * (height or size))
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        c = min(cells << o, size)
        n = value_noise(size, c, seed * 131 + o, height)
        for i in range(len(total)):
            total[i] += n[i] * amp
        norm += amp
        amp *= gain
    return [v / norm for v in total]


def white(size, seed):
    rng = random.Random(seed)
    return [rng.random() for _ in range(size * size)]


def cracks(size, seed, count, length, wander=0.35):
    """A set of (x, y) pixels along random wandering crack lines, wrapped at the edges."""
    rng = random.Random(seed)
    on = set()
    for _ in range(count):
        x, y = rng.random() * size, rng.random() * size
        a = rng.random() * math.tau
        for _ in range(int(length)):
            a += (rng.random() - 0.5) * wander
            x += math.cos(a)
            y += math.sin(a)
            on.add((int(x) % size, int(y) % size))
            if rng.random() < 0.02:  # a short branch
                bx, by, ba = x, y, a + (rng.random() - 0.5) * 2.0
                for _ in range(rng.randint(4, 14)):
                    bx += math.cos(ba)
                    by += math.sin(ba)
                    on.add((int(bx) % size, int(by) % size))
    return on


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def shade(c, k):
    return tuple(v * k for v in c)


def clamp01(t):
    return 0.0 if t < 0 else 1.0 if t > 1 else t


def stamp_text(font, text, scale, width, height, cx=None, cy=None):
    """Pixels of the text in a bitmap font (char -> rows of "0"/"1"), centred on (cx, cy)."""
    gw = len(next(iter(font.values()))[0])
    gh = len(next(iter(font.values())))
    cols = len(text) * (gw + 1) - 1
    ox = int((width if cx is None else cx * 2) - cols * scale) // 2
    oy = int((height if cy is None else cy * 2) - gh * scale) // 2
    on = set()
    for i, ch in enumerate(text):
        rows = font[ch]
        for gy in range(gh):
            for gx in range(gw):
                if rows[gy][gx] == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            on.add((ox + (i * (gw + 1) + gx) * scale + sx, oy + gy * scale + sy))
    return on


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def encode_png(width, height, rows, alpha):
    """An 8-bit RGB or RGBA PNG of rows of pixel tuples; each row takes the filter that packs best."""
    channels = 4 if alpha else 3
    out = bytearray()
    prev = bytes(width * channels)
    for row in rows:
        line = bytes(max(0, min(255, int(c + 0.5))) for px in row for c in px[:channels])
        candidates = [(0, line)]
        sub = bytearray(line)
        up = bytearray(line)
        pae = bytearray(line)
        for i in range(len(line)):
            left = line[i - channels] if i >= channels else 0
            upper = prev[i]
            ul = prev[i - channels] if i >= channels else 0
            sub[i] = (line[i] - left) & 255
            up[i] = (line[i] - upper) & 255
            pae[i] = (line[i] - _paeth(left, upper, ul)) & 255
        candidates += [(1, bytes(sub)), (2, bytes(up)), (4, bytes(pae))]
        kind, data = min(candidates, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        out.append(kind)
        out += data
        prev = line

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(out), 9)) +
            chunk(b"IEND", b""))


def picture(width, height, pixel, alpha=False):
    """PNG bytes of pixel(x, y) -> (r, g, b[, a]) over the picture, y = 0 the top row."""
    return encode_png(width, height, ([pixel(x, y) for x in range(width)] for y in range(height)), alpha)

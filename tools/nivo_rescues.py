#!/usr/bin/env python3
"""Writes Games/Nivo/Scripts/rescues.lua: the rules of the winter game's rescue games, their
levels and the order the chapters and the daily rescue play them in. Nails levels take their
need from the share of plates their solution clears (played here as the game plays it, less a
margin that shrinks along the list); gate runs take their wall from the best gates' crowd.
Deterministic: the same source always writes the same file."""
import sys
from pathlib import Path

HEAD = """\
-- The rescue games: what a freed survivor gives, how hard the games grow with the chapters,
-- their levels and the order in which the chapters and the daily rescue play them.
-- Boards are 360 wide with y downwards. Written by tools/nivo_rescues.py: change that and run it.

return {
  perks = {
    coat = { name = "Fur Coat", desc = "The cold bites less." },
    axe = { name = "Sharp Axe", desc = "Trees come down faster." },
    coals = { name = "Slow Coals", desc = "The furnace burns slower." },
    shoes = { name = "Snow Shoes", desc = "You walk faster." },
  },
  gifts = { [1] = "coat", [2] = "axe", [3] = "coals", [4] = "shoes", [7] = "coat", [10] = "shoes" },
  logs = {
    rescue = { base = 4, per_chapter = 1, chapters = 8, cap = 30 },
    capture = { base = 2, per_chapter = 1, chapters = 8, cap = 40 },
  },
  hardness = { easy_chapters = 2, first = 0.2, step = 0.1, most = 0.8 },
  pin_clock = { base = 40, per_hard = 15 },
  bath_clock = { base = 60, per_hard = 20 },
  nail_clock = { base = 45, per_hard = 15 },
  nail_hits = 1,
  bath_tough = 0.7,
  run_tough = 1.4,
  results = {
    nivoed = "Warm again!",
    frozen = "The cold won this time.",
    embers_out = "The embers went out.",
    pins_short = "Not enough embers got through.",
    crowd_lost = "The crowd melted away.",
    wall_smashed = "The wall broke!",
    wall_held = "The wall held.",
    bath_short = "Not enough hot water.",
    water_stopped = "The water stopped flowing.",
    ice_held = "The ice held.",
  },

"""

# The FIRST_ levels of each kind keep their places in the pools: plans, checks and the reader's
# messages name them by place.

# ---- nails ----------------------------------------------------------------------------------
def nails_sim(lv):
    cols, rows = lv["cols"], lv["rows"]
    c0, r0, c1, r1 = [b - 1 for b in lv["body"]]
    n = cols * rows
    plates = [1] * n
    for r in range(r0, r1 + 1):
        for c in range(c0, c1 + 1):
            plates[c + r * cols] = 3
    for (c, r) in lv["blue"]:
        plates[c - 1 + (r - 1) * cols] = 2
    w = cols + 1
    faults = [[c + r * w for (c, r) in f] for f in lv["faults"]]
    for f in lv["faults"]:
        for a, b in zip(f, f[1:]):
            assert abs(a[0] - b[0]) + abs(a[1] - b[1]) == 1, (lv["id"], a, b)
    cracked = [0] * len(faults)
    vc = [0] * n; hc = [0] * n
    round_body = sum(p != 3 for p in plates)
    removed = 0
    for (sc, sr) in lv["solution"]:
        p = sc - 1 + (sr - 1) * cols
        assert plates[p] != 2, (lv["id"], "blue", sc, sr)
        assert plates[p] != 3, (lv["id"], "body", sc, sr)
        if plates[p] != 1: continue
        plates[p] = 0; removed += 1
        c, r = p % cols, p // cols
        mine = {c + r * w, c + 1 + r * w, c + 1 + (r + 1) * w, c + (r + 1) * w}
        for fi, f in enumerate(faults):
            if cracked[fi] or not (mine & set(f)): continue
            cracked[fi] = 1
            for a, b in zip(f, f[1:]):
                ac, ar, bc, br = a % w, a // w, b % w, b // w
                if ac == bc:
                    m = min(ar, br)
                    if 0 < ac < cols and m < rows: vc[ac - 1 + cols * m] = 1
                elif ar == br:
                    m = min(ac, bc)
                    if 0 < ar < rows and m < cols: hc[m + cols * (ar - 1)] = 1
        reached = [0] * n
        todo = [q for q in range(n) if plates[q] == 3]
        for q in todo: reached[q] = 1
        while todo:
            q = todo.pop(); c, r = q % cols, q // cols
            nb = []
            if c < cols - 1 and not vc[q]: nb.append(q + 1)
            if c > 0 and not vc[q - 1]: nb.append(q - 1)
            if r < rows - 1 and not hc[q]: nb.append(q + cols)
            if r > 0 and not hc[q - cols]: nb.append(q - cols)
            for x in nb:
                if plates[x] and not reached[x]:
                    reached[x] = 1; todo.append(x)
        for q in range(n):
            if plates[q] and not reached[q]:
                plates[q] = 0; removed += 1
    return removed, round_body

def line(a, b):
    """Corners from a to b, straight along a row or a column."""
    (ac, ar), (bc, br) = a, b
    out = []
    if ac == bc:
        step = 1 if br >= ar else -1
        out = [(ac, r) for r in range(ar, br + step, step)]
    else:
        step = 1 if bc >= ac else -1
        out = [(c, ar) for c in range(ac, bc + step, step)]
    return out

def path(*points):
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        out += line(a, b)[1:]
    return out

FIRST_NAILS = [
    dict(id="split", title="Split the Ice", text="Nail the plates on the left and right.",
         cols=5, rows=6, body=(3, 3, 3, 4), nails=3, need=40,
         faults=[line((1, 0), (1, 6)), line((4, 0), (4, 6))], blue=[(3, 1)], solution=[(1, 1), (5, 1)]),
    dict(id="cap", title="Ice Cap", text="Break the cap off the top.",
         cols=6, rows=6, body=(3, 4, 4, 5), nails=3, need=30,
         faults=[line((0, 2), (6, 2))], blue=[(1, 6)], solution=[(3, 2)]),
    dict(id="corners", title="Four Corners", text="Crack the corners away.",
         cols=6, rows=7, body=(3, 3, 4, 5), nails=4, need=35,
         faults=[line((2, 0), (2, 7)), line((4, 0), (4, 7))], blue=[], solution=[(2, 1), (5, 7)]),
]
MORE_NAILS = [
    dict(id="stair", title="Ice Stairs", text="The cracks step down like stairs.",
         cols=6, rows=8, body=(3, 4, 4, 5), nails=4, margin=5,
         faults=[path((2, 0), (2, 1), (3, 1), (3, 2), (5, 2), (5, 3), (6, 3)), line((0, 6), (6, 6))],
         blue=[(3, 1), (3, 7)], solution=[(2, 1), (1, 7)]),
    dict(id="zigzag", title="Zigzag", text="Two crooked cracks run top to bottom.",
         cols=7, rows=9, body=(4, 4, 4, 6), nails=4, margin=4,
         faults=[path((2, 0), (2, 2), (1, 2), (1, 4), (2, 4), (2, 7), (1, 7), (1, 9)),
                 path((5, 0), (5, 3), (6, 3), (6, 5), (5, 5), (5, 9))],
         blue=[(2, 1), (2, 2), (6, 1), (6, 2), (6, 3)], solution=[(2, 5), (6, 8)]),
    dict(id="ring", title="The Ring", text="One crack runs right round. Find a plate on it.",
         cols=7, rows=8, body=(4, 4, 4, 5), nails=3, margin=3,
         faults=[path((2, 2), (5, 2), (5, 6), (2, 6), (2, 2))],
         blue=[(2, 2), (3, 2), (4, 2), (5, 2), (6, 2), (2, 6), (3, 6), (4, 6), (5, 6), (6, 6),
               (2, 3), (2, 4), (2, 5), (6, 3), (6, 4), (6, 5), (3, 3), (4, 3), (5, 3)],
         solution=[(3, 5)]),
    dict(id="cross", title="Crossroads", text="The survivor sits high on the left. Not every crack is worth a nail.",
         cols=8, rows=9, body=(2, 2, 2, 3), nails=3, margin=2,
         faults=[line((4, 0), (4, 9)), line((0, 5), (4, 5)), path((8, 3), (6, 3), (6, 7), (5, 7), (5, 9))],
         blue=[(4, 1), (4, 2), (4, 3), (4, 4), (5, 1), (5, 2), (5, 3), (5, 4), (1, 6), (2, 6), (3, 6), (4, 6), (4, 5), (5, 5), (5, 6)],
         solution=[(4, 7), (3, 5)]),
    dict(id="glacier", title="The Glacier", text="Four cracks turn round the survivor. Every nail counts.",
         cols=9, rows=10, body=(5, 5, 5, 6), nails=4, margin=1,
         faults=[path((0, 3), (3, 3), (3, 1), (6, 1), (6, 0)),
                 path((9, 3), (7, 3), (7, 7), (9, 7)),
                 path((0, 7), (3, 7), (3, 9), (5, 9), (5, 10)),
                 path((4, 4), (4, 6), (3, 6), (3, 5), (0, 5))],
         blue=[(3, 2), (4, 2), (6, 1), (7, 1), (7, 3), (8, 3), (8, 7), (3, 8), (4, 9), (1, 5), (2, 5)],
         solution=[(3, 1), (7, 5), (2, 7), (4, 5)]),
]

# ---- runs -----------------------------------------------------------------------------------
def gate(c, g):
    if g.startswith("÷"):
        return c // int(g[1:])
    n = int(g[1:])
    return c + n if g[0] == "+" else c - n if g[0] == "-" else c * n


def best(lv):
    """The crowd at the wall through the better gate of every row, snowballs aside."""
    c = lv["start"]
    for (_, a, b) in lv["rows"]:
        c = max(0, max(gate(c, a), gate(c, b)))
    return c
FIRST_RUNS = [
    dict(id="first_road", title="The Road", eyebrow="Choose the gates", text="Grow the crowd and break the ice.",
         start=10, wall=20, length=1800, rows=[(400, "+10", "-5"), (900, "-3", "x2"), (1300, "+5", "÷2")], balls=[(700, 1.5)]),
    dict(id="long_road", title="Long Road", eyebrow="Keep them together", text="Mind the snowballs.",
         start=12, wall=30, length=2200, rows=[(350, "x2", "+4"), (800, "-6", "+8"), (1250, "x2", "-10"), (1700, "+6", "÷3")],
         balls=[(600, 1.2), (1500, 2)]),
    dict(id="narrow", title="Narrow Pass", eyebrow="Pick well", text="One wrong gate and the wall holds.",
         start=8, wall=24, length=2000, rows=[(400, "+8", "x2"), (900, "x2", "-4"), (1400, "-8", "+6")], balls=[(1100, 1.7)]),
]
# ratio: the wall as a share of the best gates' crowd
MORE_RUNS = [
    dict(id="birch_lane", title="Birch Lane", eyebrow="Small sums", text="Add them up before you pick.",
         start=9, ratio=0.5, length=1700, rows=[(380, "+4", "+7"), (820, "x2", "+9"), (1250, "-3", "+2")], balls=[]),
    dict(id="split_path", title="Split Path", eyebrow="Halves and doubles", text="Halving a small crowd costs little.",
         start=6, ratio=0.55, length=2000, rows=[(350, "-4", "÷2"), (750, "+12", "x3"), (1150, "x2", "+20"), (1600, "-5", "-9")],
         balls=[(950, 1.3)]),
    dict(id="river_ford", title="River Ford", eyebrow="Step lively", text="Snowballs roll across the ford.",
         start=14, ratio=0.6, length=2300, rows=[(400, "+6", "x2"), (900, "-8", "-3"), (1400, "x2", "+20"), (1850, "+4", "÷2")],
         balls=[(650, 1.6), (1150, 1.1), (1650, 2.1)]),
    dict(id="sled_run", title="Sled Run", eyebrow="Downhill fast", text="Five gates, and only one way to win big.",
         start=5, ratio=0.62, length=2500, rows=[(350, "x2", "+3"), (750, "+5", "x2"), (1150, "-6", "x3"), (1550, "+10", "÷3"), (1950, "-2", "+1")],
         balls=[(1350, 1.8)]),
    dict(id="frost_gate", title="Frost Gate", eyebrow="Minus or divide", text="Both gates take people. Lose the fewest.",
         start=30, ratio=0.65, length=2200, rows=[(380, "-12", "÷2"), (820, "÷3", "-14"), (1260, "x4", "+30"), (1700, "-5", "x2")],
         balls=[(600, 2.2), (1480, 1.4)]),
    dict(id="pine_maze", title="Pine Maze", eyebrow="Twist and turn", text="Six rows of gates between the pines.",
         start=8, ratio=0.66, length=2800, rows=[(350, "+2", "x2"), (750, "x2", "+10"), (1150, "-7", "÷2"), (1550, "x3", "+25"),
                                                 (1950, "+5", "-3"), (2350, "÷2", "-20")],
         balls=[(550, 1.5), (1750, 2.4)]),
    dict(id="ice_bridge", title="Ice Bridge", eyebrow="Hold the middle", text="The bridge is long and the snowballs quick.",
         start=16, ratio=0.5, length=2600, rows=[(450, "x2", "+12"), (1000, "-10", "÷2"), (1550, "+15", "x2"), (2100, "-6", "+4")],
         balls=[(750, 2.6), (1300, 1.9), (1850, 2.3), (2350, 1.2)]),
    dict(id="wolf_run", title="Wolf Run", eyebrow="Keep moving", text="Run the wolves' trail to the wall.",
         start=7, ratio=0.72, length=3000, rows=[(350, "+8", "x2"), (750, "x2", "+15"), (1150, "÷2", "-9"), (1550, "+20", "x2"),
                                                 (1950, "-12", "÷3"), (2400, "x2", "+30")],
         balls=[(550, 1.3), (1350, 2), (2200, 1.6)]),
    dict(id="high_pass", title="High Pass", eyebrow="Thin air", text="Big numbers early, small ones late.",
         start=20, ratio=0.74, length=2700, rows=[(400, "x3", "+40"), (850, "-25", "÷2"), (1300, "+10", "x2"), (1750, "÷4", "-60"),
                                                  (2200, "x3", "+30")],
         balls=[(620, 1.7), (1520, 2.5), (2000, 1.1)]),
    dict(id="avalanche_road", title="Avalanche Road", eyebrow="Snow from above", text="Snowballs on every stretch.",
         start=12, ratio=0.76, length=2900, rows=[(400, "+6", "x2"), (850, "x2", "+14"), (1300, "-9", "-4"), (1750, "+12", "x2"),
                                                  (2250, "÷2", "-15")],
         balls=[(620, 1.4), (1080, 2.2), (1520, 1.8), (1980, 2.6), (2500, 1.5)]),
    dict(id="long_dark", title="Long Dark", eyebrow="Count twice", text="Seven rows. A slip early costs the most.",
         start=6, ratio=0.78, length=3300, rows=[(350, "x2", "+5"), (750, "+4", "x2"), (1150, "-6", "÷2"), (1550, "x3", "+20"),
                                                 (1950, "-15", "÷2"), (2400, "x2", "+25"), (2850, "+3", "-3")],
         balls=[(950, 1.9), (1750, 2.3), (2620, 1.7)]),
    dict(id="frozen_falls", title="Frozen Falls", eyebrow="No slack", text="The wall is thick and the trail is long.",
         start=10, ratio=0.8, length=3200, rows=[(400, "+10", "x2"), (850, "x2", "-5"), (1300, "÷2", "-14"), (1750, "x3", "+35"),
                                                 (2200, "-20", "÷2"), (2700, "+18", "x2")],
         balls=[(620, 2.4), (1080, 1.6), (1520, 2.8), (1980, 2), (2450, 1.3)]),
    dict(id="ember_trail", title="Ember Trail", eyebrow="The last road", text="Every gate matters on the road to the peak.",
         start=9, ratio=0.82, length=3400, rows=[(350, "x2", "+8"), (750, "-4", "x2"), (1150, "+12", "x2"), (1550, "÷3", "-25"),
                                                 (1950, "x3", "+40"), (2400, "-10", "÷2"), (2850, "+20", "x2")],
         balls=[(550, 1.8), (950, 2.5), (1750, 1.5), (2150, 2.7), (2620, 2.1)]),
]

# ---- pins -----------------------------------------------------------------------------------
FIRST_PINS = [
    dict(id="drop", title="Ember Drop", eyebrow="Pull the pin", text="Pull the pin to drop the embers.", need=4,
         walls=[(130, 60, 130, 172), (230, 60, 230, 172)], pins=[(122, 180, 238, 180, "a")],
         fills=[("ember", 140, 110, 220, 170, 10)], target=(140, 420, 80, 30), pits=[], solution=[1]),
    dict(id="snow_first", title="Snow First", eyebrow="Order matters", text="Drop the snow away on the left, then the embers.",
         need=4, walls=[(60, 60, 60, 172), (160, 60, 160, 172), (200, 60, 200, 172), (300, 60, 300, 172)],
         pins=[(52, 180, 168, 180, "a"), (192, 180, 308, 180, "b")],
         fills=[("snow", 70, 110, 150, 170, 8), ("ember", 210, 110, 290, 170, 10)],
         target=(210, 420, 80, 30), pits=[(40, 500, 180, 560)], solution=[1, 2]),
    dict(id="ramp", title="The Ramp", eyebrow="Roll them down", text="The embers roll right, down the ramp.", need=3,
         walls=[(100, 60, 100, 172), (200, 60, 200, 172), (100, 260, 250, 330)], pins=[(92, 180, 208, 180, "a")],
         fills=[("ember", 110, 110, 190, 170, 9)], target=(230, 440, 90, 30), pits=[], solution=[1]),
]
def hopper(xl, xr, ybot, kind, count, ring="a", depth=112):
    """A bin of two walls whose floor is a pin: walls, the pin, the fill."""
    walls = [(xl, ybot - 8 - depth, xl, ybot - 8), (xr, ybot - 8 - depth, xr, ybot - 8)]
    return walls, (xl - 8, ybot, xr + 8, ybot, ring), (kind, xl + 10, ybot - 70, xr - 10, ybot - 10, count)


def chute(x, w, y, height=110):
    """Two upright walls that catch embers over a target at x, y of width w."""
    return [(x - 6, y - height, x - 6, y - 14), (x + w + 6, y - height, x + w + 6, y - 14)]


def pin_level(id, title, eyebrow, text, need, parts, walls=(), pins=(), target=None, pits=(), solution=()):
    """Levels from bins (their pins first, in order) and loose walls and pins (numbered after)."""
    w_all, p_all, fills = [], [], []
    for w, p, f in parts:
        w_all += w
        p_all.append(p)
        fills.append(f)
    return dict(id=id, title=title, eyebrow=eyebrow, text=text, need=need, walls=w_all + list(walls),
                pins=p_all + list(pins), fills=fills, target=target, pits=list(pits), solution=list(solution))


MORE_PINS = [
    pin_level("side_step", "Side Step", "Roll them over", "The embers roll left, down to the fire.", 4,
              [hopper(200, 290, 170, "ember", 10)], walls=[(310, 250, 130, 320)],
              target=(40, 430, 90, 30), solution=[1]),
    pin_level("twin_bins", "Twin Bins", "Both at once", "Two bins of embers, one fire between them.", 12,
              [hopper(40, 130, 170, "ember", 9), hopper(230, 320, 170, "ember", 9, "b")],
              walls=[(30, 250, 150, 320), (330, 250, 210, 320)] + chute(140, 80, 450),
              target=(140, 450, 80, 30), solution=[1, 2]),
    pin_level("leave_it", "Leave It", "Not every pin", "The snow over the fire can stay where it is.", 9,
              [hopper(250, 330, 280, "snow", 12, "b", depth=90), hopper(130, 230, 150, "ember", 10)],
              walls=[(110, 250, 250, 330), (340, 300, 340, 470)],
              target=(230, 470, 90, 30), solution=[2]),
    pin_level("funnel", "The Funnel", "Single file", "A wide bin pours through a narrow neck.", 12,
              [hopper(70, 290, 160, "ember", 16)], walls=[(40, 240, 160, 330), (320, 240, 200, 330)],
              target=(140, 460, 80, 30), solution=[1]),
    pin_level("switch", "The Switch", "Snow away first", "Send the snow off the slide, then pull the slide.", 7,
              [hopper(140, 220, 130, "ember", 10), hopper(140, 220, 230, "snow", 8, "b", depth=80)],
              pins=[(110, 270, 250, 330, "a")], pits=[(250, 300, 360, 640)],
              target=(140, 480, 80, 30), solution=[2, 3, 1]),
    pin_level("switchback", "Switchback", "Down and back", "The embers zigzag down three slopes.", 6,
              [hopper(40, 120, 150, "ember", 10)],
              walls=[(20, 200, 270, 250), (345, 180, 345, 420), (340, 290, 110, 340), (15, 300, 15, 450), (20, 390, 200, 430)],
              target=(210, 500, 90, 30), solution=[1]),
    pin_level("shelf", "The Shelf", "Two steps down", "The embers stop on a shelf on the way.", 8,
              [hopper(60, 150, 140, "ember", 11), hopper(200, 290, 330, "ember", 0, "b", depth=60)],
              walls=[(40, 175, 212, 245)],
              target=(200, 500, 90, 30), solution=[1, 2]),
    pin_level("keep_slide", "Keep the Slide", "Leave the slide", "The slide carries the embers past the pit.", 7,
              [hopper(60, 140, 150, "ember", 10)], pins=[(40, 230, 260, 300, "b")],
              walls=[(345, 300, 345, 470)] + chute(250, 80, 470), pits=[(30, 380, 200, 640)],
              target=(250, 470, 80, 30), solution=[1]),
    pin_level("sort_pour", "Sort the Pour", "Snow, slide, embers", "Snow and embers share the funnel. Let the snow out first.", 8,
              [hopper(60, 150, 140, "snow", 6), hopper(210, 300, 140, "ember", 11, "b")],
              walls=[(40, 200, 160, 300), (320, 200, 200, 300)] + [(134, 320, 134, 476)], pins=[(120, 340, 270, 400, "a")],
              pits=[(240, 380, 360, 640)], target=(140, 490, 80, 30), solution=[1, 3, 2]),
    pin_level("relay", "Relay", "Pass it on", "The top bin fills the low one. Then let both go.", 13,
              [hopper(40, 120, 120, "ember", 8), hopper(200, 290, 300, "ember", 7, "b", depth=60)],
              walls=[(30, 150, 212, 215), (290, 130, 290, 232)] + chute(200, 90, 490, 200),
              target=(200, 490, 90, 30), solution=[1, 2]),
    pin_level("long_stair", "Long Stair", "All the way down", "Four slopes down the cliff, side to side.", 7,
              [hopper(240, 320, 120, "ember", 11)],
              walls=[(340, 160, 100, 200), (15, 150, 15, 500), (20, 240, 260, 280), (345, 220, 345, 500),
                     (340, 320, 100, 360), (20, 400, 180, 440)],
              target=(190, 520, 100, 30), solution=[1]),
    pin_level("back_door", "Back Door", "Snow out the back", "Tip the snow off to the left, then drop the embers down the ramp.", 8,
              [hopper(150, 230, 120, "ember", 11), hopper(150, 230, 220, "snow", 7, "b", depth=70)],
              pins=[(270, 255, 110, 320, "b")], walls=[(110, 380, 255, 430), (345, 380, 345, 500)],
              pits=[(0, 330, 110, 640)], target=(250, 500, 80, 30), solution=[2, 3, 1]),
    pin_level("twin_funnel", "Twin Funnel", "Fill the neck", "Two bins pour into one narrow neck.", 17,
              [hopper(50, 150, 140, "ember", 11), hopper(210, 310, 140, "ember", 11, "b")],
              walls=[(30, 200, 165, 320), (330, 200, 195, 320)] + chute(140, 80, 480, 120),
              target=(140, 480, 80, 30), solution=[1, 2]),
    pin_level("three_steps", "Three Steps", "One bin at a time", "Each bin drops into the next one down.", 14,
              [hopper(40, 120, 110, "ember", 7), hopper(150, 230, 250, "ember", 5, "b", depth=60),
               hopper(260, 340, 390, "ember", 4, "a", depth=60)],
              walls=[(30, 140, 160, 190), (140, 280, 270, 330), (232, 110, 232, 182), (342, 250, 342, 322)] + chute(260, 80, 530, 110),
              target=(260, 530, 80, 30), solution=[1, 2, 3]),
    pin_level("twin_switch", "Twin Switch", "Six pins", "Clear both snow bins off their slides before any ember falls.", 14,
              [hopper(60, 140, 110, "ember", 10), hopper(60, 140, 200, "snow", 6, "b", depth=70),
               hopper(220, 300, 110, "ember", 10, "b"), hopper(220, 300, 200, "snow", 6, "a", depth=70)],
              pins=[(160, 235, 20, 290, "a"), (200, 235, 340, 290, "b")],
              walls=[(30, 330, 160, 400), (330, 330, 200, 400)] + chute(140, 80, 500, 100),
              pits=[(0, 300, 50, 640), (310, 300, 360, 640)], target=(140, 500, 80, 30), solution=[2, 4, 5, 6, 1, 3]),
]

# ---- baths ----------------------------------------------------------------------------------
FIRST_BATHS = [
    dict(id="channel", title="Hot Spring", text="Dig a channel down to the tub.", need=20,
         shapes=[("air", "rect", 140, 30, 220, 92)], water=[(150, 40, 210, 88, 60)], tub=(150, 480, 60, 40),
         embers=[(180, 300)], pits=[], solution=[[(180, 80), (180, 450)]]),
    dict(id="dogleg", title="Dog Leg", text="Take the water left round the rock.", need=20,
         shapes=[("air", "rect", 200, 30, 280, 92), ("rock", "rect", 170, 200, 330, 230)], water=[(210, 40, 270, 88, 60)],
         tub=(80, 480, 60, 40), embers=[(130, 260)], pits=[],
         solution=[[(240, 80), (240, 150), (130, 160), (110, 450)]]),
    dict(id="thaw", title="Thin Ice", text="The water melts the ice below.", need=15,
         shapes=[("air", "rect", 140, 30, 220, 92), ("ice", "rect", 160, 250, 200, 262)], water=[(150, 40, 210, 88, 60)],
         tub=(150, 480, 60, 40), embers=[(180, 200)], pits=[],
         solution=[[(180, 80), (180, 240)], [(180, 270), (180, 450)]]),
    dict(id="flood", title="The Flood", text="A whole lake of hot water waits above.", need=120,
         shapes=[("air", "rect", 50, 30, 310, 122), ("rock", "rect", 30, 300, 120, 320), ("rock", "rect", 240, 300, 330, 320)],
         water=[(60, 40, 300, 118, 420)], tub=(130, 470, 100, 50), embers=[(180, 250)], pits=[],
         solution=[[(180, 110), (180, 440)], [(160, 120), (160, 440)], [(200, 120), (200, 440)]]),
]
def pool(x0, y0, x1, y1, amount):
    """An air pocket holding hot water: its shape and its water."""
    return ("air", "rect", x0, y0, x1, y1), (x0 + 10, y0 + 10, x1 - 10, y1 - 4, amount)


def bath(id, title, text, need, pools, shapes, tub, embers, solution, pits=()):
    return dict(id=id, title=title, text=text, need=need, shapes=[p[0] for p in pools] + list(shapes),
                water=[p[1] for p in pools], tub=tub, embers=list(embers), pits=list(pits), solution=solution)


MORE_BATHS = [
    bath("side_pool", "Side Pool", "The spring sits off to the left. Cut a slope across.", 22,
         [pool(40, 30, 130, 92, 60)], [], (230, 480, 70, 40), [(170, 270)],
         [[(85, 80), (120, 160), (260, 400), (265, 440)]]),
    bath("rock_shelf", "Rock Shelf", "A shelf of rock sits under the spring. Go round it.", 24,
         [pool(150, 30, 230, 92, 65)], [("rock", "rect", 100, 180, 290, 210)], (140, 480, 70, 40), [(300, 300)],
         [[(190, 80), (190, 140), (305, 160), (305, 300), (175, 420), (175, 440)]]),
    bath("ice_floor", "Ice Floor", "A floor of ice runs wall to wall. Let the water melt it.", 24,
         [pool(130, 30, 230, 92, 70)], [("ice", "rect", 30, 280, 330, 292)], (145, 480, 70, 40), [(180, 230)],
         [[(180, 80), (180, 270)], [(180, 300), (180, 440)]]),
    bath("two_springs", "Two Springs", "Two springs, one tub. Bring both down.", 40,
         [pool(40, 30, 110, 92, 50), pool(250, 30, 320, 92, 50)], [("rock", "rect", 150, 30, 210, 240)],
         (145, 480, 70, 40), [(100, 300), (260, 300)],
         [[(75, 80), (75, 250), (170, 330), (180, 440)], [(285, 80), (285, 250), (190, 330), (180, 440)]]),
    bath("boulders", "Boulder Field", "Round rocks lie all over. Weave between them.", 28,
         [pool(140, 30, 220, 92, 70)],
         [("rock", "circle", 180, 170, 34), ("rock", "circle", 90, 280, 30), ("rock", "circle", 270, 300, 32),
          ("rock", "circle", 170, 390, 28)],
         (230, 490, 70, 40), [(120, 210)],
         [[(180, 80), (180, 110), (110, 170), (130, 230), (190, 300), (240, 380), (265, 450)]]),
    bath("dogtooth", "Dogtooth", "Rock teeth from both sides. Zigzag down.", 26,
         [pool(240, 30, 320, 92, 70)],
         [("rock", "rect", 90, 150, 330, 175), ("rock", "rect", 30, 270, 270, 295), ("rock", "rect", 90, 390, 330, 415)],
         (60, 490, 80, 40), [(200, 230), (150, 350)],
         [[(280, 80), (280, 130), (60, 135), (60, 230), (300, 240), (300, 355), (70, 365), (90, 450)]]),
    bath("pit_path", "Pit Path", "Cold pits swallow the water. Keep clear of them.", 28,
         [pool(40, 30, 120, 92, 70)], [], (240, 490, 70, 40), [(235, 205)],
         [[(80, 80), (80, 170), (300, 210), (275, 450)]],
         pits=[(150, 300, 210, 360), (30, 400, 110, 460), (140, 110, 210, 160)]),
    bath("well", "The Well", "Straight down, past the ledges.", 30,
         [pool(150, 30, 210, 110, 70)],
         [("rock", "line", 60, 200, 150, 230, 6), ("rock", "line", 300, 300, 210, 330, 6), ("rock", "line", 60, 400, 150, 430, 6),
          ("ice", "rect", 160, 360, 200, 370)],
         (145, 500, 70, 40), [(180, 260)],
         [[(180, 100), (180, 350)], [(180, 380), (180, 460)]]),
    bath("spiral", "Spiral", "A block of rock in the middle. Take the water all the way round it.", 30,
         [pool(40, 30, 120, 92, 75)], [("rock", "rect", 120, 160, 250, 420)], (60, 500, 70, 40), [(300, 300), (180, 440)],
         [[(80, 80), (80, 120), (290, 140), (295, 420), (100, 445), (95, 460)]]),
    bath("ice_steps", "Ice Steps", "Three plates of ice, one under the other.", 30,
         [pool(40, 30, 120, 92, 75)],
         [("ice", "rect", 60, 170, 100, 180), ("ice", "rect", 150, 290, 190, 300), ("ice", "rect", 240, 410, 280, 420)],
         (225, 500, 70, 40), [(130, 240), (220, 360)],
         [[(80, 80), (80, 160)], [(80, 190), (170, 280)], [(170, 310), (260, 400)], [(260, 430), (260, 460)]]),
    bath("three_springs", "Three Springs", "Three small springs. Every one counts.", 60,
         [pool(40, 30, 100, 92, 40), pool(150, 30, 210, 92, 40), pool(260, 30, 320, 92, 40)],
         [("rock", "rect", 30, 200, 130, 225), ("rock", "rect", 230, 200, 330, 225)],
         (145, 490, 70, 40), [(70, 140), (180, 300)],
         [[(70, 80), (70, 160), (165, 200)], [(180, 80), (180, 450)], [(290, 80), (290, 160), (195, 200)]]),
    bath("needle", "Needle's Eye", "One narrow gap in a wall of rock.", 30,
         [pool(230, 30, 320, 92, 75)], [("rock", "rect", 30, 260, 160, 290), ("rock", "rect", 200, 260, 330, 290)],
         (80, 490, 70, 40), [(225, 190), (150, 350)],
         [[(275, 80), (275, 140), (180, 240), (180, 310), (115, 400), (115, 450)]]),
    bath("cavern", "The Cavern", "An empty cave halfway down. Let the water pour through.", 32,
         [pool(40, 30, 120, 92, 80)], [("air", "rect", 130, 230, 250, 320), ("rock", "rect", 120, 320, 260, 340)],
         (260, 490, 60, 40), [(190, 300)],
         [[(80, 80), (80, 180), (150, 240)], [(245, 300), (290, 330), (290, 450)]]),
    bath("frost_maze", "Frost Maze", "Rock, ice and a pit, all on the way down.", 34,
         [pool(150, 30, 230, 92, 80)],
         [("rock", "rect", 30, 150, 160, 175), ("rock", "rect", 220, 150, 330, 175), ("ice", "rect", 160, 155, 220, 165),
          ("rock", "circle", 180, 300, 40), ("ice", "rect", 250, 420, 300, 430)],
         (240, 500, 70, 40), [(100, 300), (275, 380)],
         [[(190, 80), (190, 145)], [(190, 175), (110, 240), (110, 330), (230, 370), (275, 410)], [(275, 440), (275, 460)]],
         pits=[(30, 400, 90, 470)]),
    bath("lake_bed", "Lake Bed", "The lake sits behind a wall of rock. Find the way out.", 60,
         [pool(40, 30, 320, 110, 160)],
         [("rock", "rect", 30, 110, 330, 135), ("snow", "rect", 280, 110, 330, 135), ("rock", "circle", 160, 300, 45)],
         (120, 500, 90, 40), [(300, 180), (190, 340)],
         [[(300, 100), (300, 220), (220, 300), (160, 380), (165, 460)]]),
]

# ---- writing ----------------------------------------------------------------------------------
def num(v):
    if isinstance(v, float) and v.is_integer(): v = int(v)
    return repr(v) if not isinstance(v, str) else '"' + v + '"'
def tup(t):
    return "{ " + ", ".join(tup(x) if isinstance(x, (list, tuple)) else num(x) for x in t) + " }" if t else "{}"
def head_line(lv, keys):
    return ", ".join(f"{k} = {num(lv[k])}" for k in keys if k in lv)
def emit_nails(lv):
    out = ["    {", f"      {head_line(lv, ['id', 'title', 'text'])},",
           f"      cols = {lv['cols']}, rows = {lv['rows']}, body = {tup(lv['body'])}, nails = {lv['nails']}, need = {lv['need']},"]
    out.append("      faults = {")
    for f in lv["faults"]: out.append(f"        {tup(f)},")
    out.append("      },")
    out.append(f"      blue = {tup(lv['blue'])},")
    out.append(f"      solution = {tup(lv['solution'])},")
    out.append("    },")
    return out
def emit_run(lv):
    return ["    {", f"      {head_line(lv, ['id', 'title', 'eyebrow', 'text'])},",
            f"      start = {lv['start']}, wall = {lv['wall']}, length = {lv['length']},",
            f"      rows = {tup(lv['rows'])},", f"      balls = {tup(lv['balls'])},", "    },"]
def emit_pin(lv):
    return ["    {", f"      {head_line(lv, ['id', 'title', 'eyebrow', 'text'])},", f"      need = {lv['need']},",
            f"      walls = {tup(lv['walls'])},", f"      pins = {tup(lv['pins'])},", f"      fills = {tup(lv['fills'])},",
            f"      target = {tup(lv['target'])}, pits = {tup(lv['pits'])}, solution = {tup(lv['solution'])},", "    },"]
def emit_bath(lv):
    return ["    {", f"      {head_line(lv, ['id', 'title', 'text'])},", f"      need = {lv['need']},",
            f"      shapes = {tup(lv['shapes'])},", f"      water = {tup(lv['water'])},", f"      tub = {tup(lv['tub'])},",
            f"      embers = {tup(lv['embers'])},", f"      pits = {tup(lv['pits'])},",
            f"      solution = {tup(lv['solution'])},", "    },"]



ORDERS = {
    "pin_order": ["drop", "ramp", "snow_first", "side_step", "leave_it", "twin_bins", "funnel", "shelf", "keep_slide",
                  "switchback", "relay", "switch", "twin_funnel", "sort_pour", "back_door", "long_stair", "three_steps",
                  "twin_switch"],
    "run_order": ["first_road", "birch_lane", "narrow", "split_path", "long_road", "river_ford", "sled_run", "frost_gate",
                  "pine_maze", "ice_bridge", "wolf_run", "high_pass", "avalanche_road", "long_dark", "frozen_falls", "ember_trail"],
    "bath_order": ["channel", "dogleg", "side_pool", "thaw", "rock_shelf", "ice_floor", "two_springs", "boulders", "dogtooth",
                   "pit_path", "flood", "well", "spiral", "ice_steps", "three_springs", "needle", "cavern", "frost_maze",
                   "lake_bed"],
    "nail_order": ["split", "cap", "stair", "corners", "zigzag", "ring", "cross", "glacier"],
}


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    for lv in MORE_NAILS:
        removed, plates = nails_sim(dict(lv, need=1))
        lv["need"] = max(1, 100 * removed // plates - lv.pop("margin"))
    for lv in FIRST_NAILS + MORE_NAILS:
        removed, plates = nails_sim(lv)
        assert removed >= (plates * lv["need"] + 99) // 100, lv["id"]
    for lv in MORE_RUNS:
        lv["wall"] = max(1, round(best(lv) * lv.pop("ratio")))
    kinds = [("pins", FIRST_PINS + MORE_PINS, emit_pin), ("runs", FIRST_RUNS + MORE_RUNS, emit_run),
             ("baths", FIRST_BATHS + MORE_BATHS, emit_bath), ("nails", FIRST_NAILS + MORE_NAILS, emit_nails)]
    pools = {"pin_order": FIRST_PINS + MORE_PINS, "run_order": FIRST_RUNS + MORE_RUNS, "bath_order": FIRST_BATHS + MORE_BATHS,
             "nail_order": FIRST_NAILS + MORE_NAILS}
    out = [HEAD.rstrip("\n")]
    for name, levels, emit in kinds:
        out.append("")
        out.append(f"  {name} = {{")
        for lv in levels:
            out += emit(lv)
        out.append("  },")
    out.append("")
    for name, order in ORDERS.items():
        ids = {lv["id"] for lv in pools[name]}
        assert all(i in ids for i in order), name
        out.append(f"  {name} = {{")
        for k in range(0, len(order), 6):
            out.append("    " + " ".join(f'"{i}",' for i in order[k:k + 6]))
        out.append("  },")
    out.append("}")
    (root / "Games/Nivo/Scripts/rescues.lua").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

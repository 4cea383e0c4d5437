#!/usr/bin/env python3
"""Builds the loading screen's sticker art: letter grids (one letter a pixel) for every sticker,
the two badges and the two "made with" labels. Checks each grid's size and letters, and writes
Engine/App/LoadingArt.inc. Run from the repository root."""
import sys

# name -> (width, height, letters, rows)
STICKERS = {}


def art(name, w, h, letters, rows):
    STICKERS[name] = (w, h, letters, rows.split())


art("flame", 12, 14, "gkopry", """
.....k...... ....kok..... ....krk..... ...krrk..... ...krrrk.k.. ..krrorrkrk. ..krooorrrk.
.krroyyorrk. .kroyyyyork. krroyppyorrk kroyyppyyork kroygppgyork .krooyyoork. ..kkkkkkkk..""")
art("bolt", 10, 14, "gky", """
....kkkkk. ...kyyyk.. ...kyyk... ..kyyk.... ..kyykkkk. .kyyyyyyk. .kkkkyygk. ...kyygk..
...kyyk... ..kyyk.... ..kygk.... .kygk..... .kgk...... .kk.......""")
art("gamepad", 16, 9, "Tgkry", """
..kkkkkkkkkkkk.. .kTTTTTTTTTTTTk. kTTgTTTTTTTTrTTk kTgggTTTTTTrTyTk kTTgTTTkkTTTrTTk
kTTTTTkTTkTTTTTk kTTTTkk..kkTTTTk .kTTk......kTTk. ..kk........kk..""")
art("cube", 13, 12, "Tktu", """
......k...... ....kkukk.... ..kkuuuuukk.. kkuuuuuuuuukk ktkkuuuuukkTk kttTkkukkTTTk
ktttTTkTTTTTk kttttTkTTTTTk kttttTkTTTTTk .kkttTkTTTkk. ...kktkTkk... .....kkk.....""")
art("gem", 12, 9, "Tktuw", """
..kkkkkkkk.. .kuwuTTuuuk. kuwuuTTuuuuk kkkkkkkkkkkk .kTuuTTuutk. ..kTuTTutk.. ...kTTTtk...
....kTtk.... .....kk.....""")
art("smiley", 12, 11, "Gky", """
...kkkkkk... ..kyyyyyyk.. .kyyyyyyyyk. kyyykyykyyyk kyyykyykyyyk kyyyyyyyyyyk kyykyyyykyyk
kyyykkkkyyGk .kyyyyyyyyk. ..kGyyyyGk.. ...kkkkkk...""")
art("sparkle", 9, 9, "kwy", """
....k.... ...kyk... ..kyyyk.. kkyyyyykk kyyywyyyk kkyyyyykk ..kyyyk.. ...kyk... ....k....""")
art("cloud", 14, 8, "klmp", """
.....kkkk..... ..kkkppppk.... .kppppppppkkk. kppppppppppppk kpppppppppplpk kplpppppllllmk
.kmmllllllmmk. ..kkkkkkkkkk..""")
art("key", 15, 6, "Ggky", """
.kkkk.......... kyyyykkkkkkkkkk kykkyyyyyyyyyyk kykkygGGGGkGkGk kyyyyGkkkkkkkk. .kkkk..........""")
art("dice", 11, 10, "klmpr", """
.kkkkkkkkk. kpppppppppk kprppppprpk kpppppppppk kppppppplpk kppprpppplk kpppppppplk
kprpppppmlk kllllllmmmk .kkkkkkkkk.""")
art("cursor", 9, 13, "kp", """
k........ kk....... kpk...... kppk..... kpppk.... kppppk... kpppppk.. kppppppk. kppppkkkk
kpkppk... kk.kppk.. k..kppk.. ....kk...""")
art("potion", 10, 12, "GTkluw", """
...kkkk... ...kGGk... ...kllk... ...kllk... ..kllllk.. .kllwlllk. kllllllllk kuuuuuuuuk
kuwuuTuuuk kuwuuuuTuk .kuuuuuuk. ..kkkkkk..""")
art("heart", 11, 10, "Rkorw", """
.kkk...kkk. kowrk.krrrk kwrrrkrrrrk korrrrrrrrk krrrrrrrrRk .krrrrrrRk. ..krrrrRk.. ...krrRk...
....kRk.... .....k.....""")
art("star", 13, 12, "Ggky", """
......k...... .....kyk..... .....kyk..... ....kyyyk.... kkkkkyyykkkkk kyyyyyyyyyyGk
.kgyyyyyyyGk. ..kgyyyyyGk.. ..kgyyyyyGk.. .kgyyGkgyyGk. .kgGk...kgGk. .kkk.....kkk.""")

art("tea glass", 12, 14, "Gbcklrw", """
..kkkkkkkk.. ..kwllllck.. ..kwbbbbck.. ..krrrrrrk.. ...krrrrk... ...krrrrk... ..krrrrrrk..
..kbrrrrbk.. ..kwbbbbck.. ...kkkkkk... .....kk..... .kkkkkkkkkk. kGGGGGGGGGGk .kkkkkkkkkk.""")
art("chili", 14, 15, "Rekor", """
..........kk.. .........kek.. ........kek... .....kkkeek... ....keeeekk... ...krrkkkrk...
...krrrrrrk... ..krorrrrRk... ..krorrrrRk... .krorrrrRk.... .krrrrrRk..... krrrrrRk......
krrrRRk....... kRRRkk........ .kkk..........""")
art("koshary", 16, 12, "Rbcknorty", """
.....kkkkkk..... ...kkrRrrRrkk... ..kyonnbnnoyyk.. .kcnnbnnbnncnnk. .kccncccnccnnck.
kkkkkkkkkkkkkkkk kttttttttttttttk .kttttttttttttk. .ktcttttttttctk. ..kttttttttttk..
...kkkkkkkkkk... .....kkkkkk.....""")
art("falafel", 12, 12, "Bbeknu", """
....kkkk.... ..kknnnnkk.. .knnbnnnnbk. .knnnnbnnnk. knbnnnnnnbBk knnnnbnnnnBk knnbnnnnbnBk
kbnnnnbnnBBk .knnbnnnBBk. .kBBnnnBBek. ..kkBBBBuek. ....kkkkkk..""")
art("mint", 12, 13, "ektuw", """
.....kk..... ....kuuk.... ...kuueuk... ..kuuueuuk.. ..kuueeuuk.. .kuuwueuuuk. .kuuuuetuuk.
.kuuuuetuuk. ..kuuuetuk.. ..kkuutttk.. ....kkttk... .....ktk.... .....kk.....""")
art("bread", 16, 13, "Gkny", """
....kkkkkkkk.... ..kkyyyyyyyykk.. .kyyynnnnnnyyyk. kyynnnnnnnnnnyyk kynnnkknnkknnnyk
kynnkGknkGknnnGk kynnnnnnnnnnnnGk knnnnnnnnnnnnnGk knnnnnnnnnnnnGGk knnnnnnnnnnnnGGk
kGnnnnnnnnnnGGGk .kGGGGGGGGGGGGk. ..kkkkkkkkkkkk..""")
art("lemon", 13, 11, "gkpy", """
......kk..... .....kgk..... ...kkkkkkk... ..kyyyyyyyk.. .kyypyyyyyyk. kyypyyyyyyyyk kyyyyyyyyyygk
kyyyyyyyyyygk .kyyyyyyyygk. ..kkyyyygkk.. ....kkkkk....""")
art("tomato", 13, 11, "Rekorw", """
.....kkk..... ...kkekekk... ..kreeeeerk.. .krrrkekrrrk. krwrrrrrrrrRk krwrrrrrrrrRk krorrrrrrrrRk
krrrrrrrrrRRk .krrrrrrrRRk. ..kkRRRRRkk.. ....kkkkk....""")
art("teapot", 17, 12, "Tgktw", """
.......kkk....... ......kgggk...... ....kkkkkkkkk.... ...kTTTTTTTTTk... kk.kTwTTTTTTTk.kk
ktkkTwTTTTTTTkkTk .ktkTTTTTTTTTkkTk ..ktTTTTTTTTTTTk. ...kTTTTTTTTTtk.. ...ktTTTTTTTttk..
....kttttttttk... .....kkkkkkkk....""")
art("lantern", 10, 14, "Ggkory", """
....kk.... ...k..k... ..kkkkkk.. .kGGGGGGk. ..kgyyyk.. ..kyoyyk.. ..kyooyk.. ..kyrryk..
..kyrrok.. ..kyyyyk.. ..kgyyyk.. .kGGGGGGk. ..kkkkkk.. ..k....k..""")
art("ful pot", 14, 13, "GRgkor", """
.....kkkk..... ....kGGGGk.... .....kggk..... ....kggggk.... ...kgggggGk... ..kgggggggGk..
.kgrrrrrrrrGk. .kgoooooooRGk. .kgrrrrrrrrGk. .kgggggggggGk. ..kgggggggGk.. ...kGGGGGGk...
....kkkkkk....""")
art("football", 13, 13, "klp", """
....kkkkk.... ..kkpppppkk.. .kpppkkkpppk. .kppkkkkkppk. kppppkkkppppk kkppppppppplk kkkppppppplkk
kkppppppppplk kppppkkkpplpk .kppkkkkkplk. .kpppkkkpllk. ..kkppppllk.. ....kkkkkk...""")
art("cat", 13, 10, "Ggkow", """
.k.......k... kok.....kok.. kookkkkkook.. kgggggggggk.. kgwkgggwkgk.. kgggggoggGk.k
.kgggkgggGk.k ..kgggggGGkgk ..kgGkkgGGgk. ..kkk..kkkk..""")
art("chef hat", 13, 10, "klmp", """
...kkk.kkk... .kkpppkpppkk. kpppppppppppk kppppppppplpk kppppppppplpk .kkppppppplk. ..kpppppplk..
..kmmmmmmmk.. ..kllllllmk.. ..kkkkkkkkk..""")
art("coin", 11, 11, "Ggky", """
...kkkkk... .kkyyyyykk. .kyyGGGyyk. kyyGyyyGygk kyyyGyyyygk kyyyyGyyygk kyyyyyGyygk kyyGyyyGygk
.kyyGGGyggk .kkggggggk. ...kkkkkk..""")
art("sugar", 10, 9, "cklmp", """
..kkkkkk.. .kppppppk. kpppppppck kkkkkkkkck kcccccccck kcpcccpclk kcccccccmk kllllllmmk .kkkkkkkk.""")

DEFAULT = ["flame", "bolt", "gamepad", "cube", "gem", "smiley", "sparkle", "cloud", "key", "dice", "cursor",
           "potion", "heart", "star"]
KITCHEN = ["tea glass", "chili", "koshary", "falafel", "mint", "bread", "star", "heart", "lemon", "tomato",
           "teapot", "lantern", "ful pot", "football", "cat", "chef hat", "coin", "sugar"]

# A 5 x 7 pixel font for the badges and labels.
FONT5 = {
    'M': "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    'A': ".###. #...# #...# ##### #...# #...# #...#",
    'D': "####. #...# #...# #...# #...# #...# ####.",
    'E': "##### #.... #.... ####. #.... #.... #####",
    'W': "#...# #...# #...# #.#.# #.#.# ##.## #...#",
    'I': "###.. .#... .#... .#... .#... .#... ###..",
    'T': "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    'H': "#...# #...# #...# ##### #...# #...# #...#",
    'V': "#...# #...# #...# #...# .#.#. .#.#. ..#..",
    'O': ".###. #...# #...# #...# #...# #...# .###.",
    'R': "####. #...# #...# ####. #.#.. #..#. #...#",
    'N': "#...# ##..# #.#.# #.#.# #..## #...# #...#",
    ' ': "..... ..... ..... ..... ..... ..... .....",
}
# A 3 x 5 font for the kitchen badge's title.
FONT3 = {
    'P': "##. #.# ##. #.. #..", 'I': "### .#. .#. .#. ###", 'M': "#.# ### ### #.# #.#",
    'O': "### #.# #.# #.# ###", 'S': "### #.. ### ..# ###", 'Y': "#.# #.# .#. .#. .#.",
    '&': ".#. #.# .#. #.# .##",
}
# The engine's mark: a V cut from a diamond.
MARK = "...#... ..###.. .#####. ##.#.## ###.### .#####. ..###.. ...#..."


def glyph_width(font, ch):
    return len(font[ch].split()[0])


def text_width(font, text, gap=1):
    return sum(glyph_width(font, c) for c in text) + gap * (len(text) - 1)


def stamp(grid, x, y, pattern, letter, scale=1):
    for j, row in enumerate(pattern.split()):
        for i, c in enumerate(row):
            if c == '#':
                for dy in range(scale):
                    for dx in range(scale):
                        grid[y + j * scale + dy][x + i * scale + dx] = letter


def write(grid, x, y, font, text, letter, scale=1, gap=1):
    for c in text:
        stamp(grid, x, y, font[c], letter, scale)
        x += (glyph_width(font, c) + gap) * scale
    return x


def panel(w, h, fill, border):
    """A filled panel with a one-pixel border and rounded corners (three transparent pixels at
    each end of the top and bottom rows)."""
    g = [[fill] * w for _ in range(h)]
    for y in range(h):
        g[y][0] = g[y][w - 1] = border
    for x in range(w):
        g[0][x] = g[h - 1][x] = border
    for y in (0, h - 1):
        for x in (0, 1, 2, w - 3, w - 2, w - 1):
            g[y][x] = '.'
    for y in (1, h - 2):
        g[y][0] = g[y][w - 1] = '.'
        g[y][1] = g[y][w - 2] = border
    return g


def one_line_label():
    w, h = 114, 27
    g = panel(w, h, 'c', 'k')
    total = text_width(FONT5, "MADE WITH") + 4 + 7 + 4 + text_width(FONT5, "VORN")
    x = (w - total) // 2
    x = write(g, x, 10, FONT5, "MADE WITH", 't') + 3
    stamp(g, x, 10, MARK, 't')
    write(g, x + 7 + 4, 10, FONT5, "VORN", 't')
    return g


def stacked_label():
    w, h = 68, 48
    g = panel(w, h, 'c', 'k')
    write(g, (w - text_width(FONT5, "MADE WITH")) // 2, 6, FONT5, "MADE WITH", 't')
    total = 7 + 3 + 2 * text_width(FONT5, "VORN") + 2
    x = (w - total) // 2
    stamp(g, x, 25, MARK, 't')
    write(g, x + 10, 20, FONT5, "VORN", 't', scale=2)
    return g


def vorn_badge():
    w, h = 34, 15
    g = panel(w, h, 'p', 'k')
    x = (w - text_width(FONT5, "VORN")) // 2
    write(g, x + 1, 5, FONT5, "VORN", 'l')  # shadow
    write(g, x, 4, FONT5, "VORN", 't')
    return g


def kitchen_badge():
    w, h = 29, 17
    g = panel(w, h, 'c', 'k')
    write(g, 3, 3, FONT3, "PIM", 'r')
    stamp(g, 15, 3, FONT3['&'], 'b')
    write(g, 3, 9, FONT3, "POSY", 't')
    # A little plate of food in the corner: a tomato, a leaf and a bread crust.
    for x, y, c in [(21, 3, 'R'), (22, 3, 'r'), (23, 3, 'o'), (21, 4, 'r'), (22, 4, 'w'), (23, 4, 'R'),
                    (22, 2, 'e'), (20, 9, 'G'), (21, 9, 'G'), (22, 9, 'G'), (23, 9, 'G'), (20, 10, 'l'),
                    (21, 10, 'l'), (22, 10, 'l'), (23, 10, 'l')]:
        g[y][x] = c
    return g


BADGES = {"vorn badge": (34, 15, "klpt", vorn_badge), "pim and posy": (29, 17, "GRbceklortw", kitchen_badge)}
LABELS = {"one-line": (114, 27, "ckt", one_line_label), "stacked": (68, 48, "ckt", stacked_label)}


def check(name, w, h, letters, rows):
    if len(rows) != h or max(len(r) for r in rows) != w:
        sys.exit(f"{name}: {max(len(r) for r in rows)}x{len(rows)}, want {w}x{h}: " +
                 ", ".join(f"{i}:{len(r)}" for i, r in enumerate(rows) if len(r) != w))
    used = set("".join(rows)) - {'.'}
    if used != set(letters):
        sys.exit(f"{name}: uses {''.join(sorted(used))}, want {''.join(sorted(letters))}")


def cpp_text(rows):
    return "\n".join(f'    "{r}\\n"' if i < len(rows) - 1 else f'    "{r}"' for i, r in enumerate(rows))


def ident(name):
    return "k" + "".join(p.capitalize() for p in name.replace("-", " ").split())


def main():
    out = ["// Generated by tools/graphics/make_sticker_art.py; edit the pictures there.", ""]
    for name, (w, h, letters, rows) in STICKERS.items():
        check(name, w, h, letters, rows)
        out.append(f'constexpr StickerArt {ident(name)}{{"{name}",\n{cpp_text(rows)}}};')
    for table in (BADGES, LABELS):
        for name, (w, h, letters, make) in table.items():
            rows = ["".join(r) for r in make()]
            check(name, w, h, letters, rows)
            art_name = name if table is BADGES else "made with Vorn"
            out.append(f'constexpr StickerArt {ident(name)}{{"{art_name}",\n{cpp_text(rows)}}};')
    for list_name, names in (("kDefaultStickers", DEFAULT), ("kKitchenStickers", KITCHEN)):
        out.append(f"constexpr StickerArt {list_name}[] = {{" + ", ".join(ident(n) for n in names) + "};")
    with open("Engine/App/LoadingArt.inc", "w") as f:
        f.write("\n".join(out) + "\n")
    if "--show" in sys.argv:
        for w, h, letters, make in list(BADGES.values()) + list(LABELS.values()):
            print("\n".join("".join(r) for r in make()), end="\n\n")


if __name__ == "__main__":
    main()

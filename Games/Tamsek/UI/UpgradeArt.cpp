// Upgrade cards: a cream card with a flat drawing on the 48 grid and, unless drawn plain, a badge
// telling what kind of help the upgrade gives. In the pixel look each card is painted once into
// the pixel cache; an authored picture "upgrade:<id>" replaces the drawing there.
#include <string>

#include "Games/Tamsek/UI/Text.h"

#include "Games/Tamsek/Data/Art/ArtAtlas.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/UI/PicturePen.h"
#include "Games/Tamsek/UI/CardGrid.h"
#include "Games/Tamsek/UI/CardPictures.h"

namespace Tamsek {

namespace {

enum class Badge { None, Plus, Clock, Retry, Coin, Hourglass };

constexpr uint32_t kWood = CardHex(0xB07442), kSteel = CardHex(0xCDD2CC), kDarkGreen = CardHex(0x1C524A),
                   kRimRed = CardHex(0x963E28), kAmber = CardHex(0xAA7630), kTeal = CardHex(0x347C70),
                   kDarkWood = CardHex(0x8C502D), kSkewer = CardHex(0x7E502D), kTopLight = CardHex(0xCD9660),
                   kGlass = CardHex(0xCCE0D6);

void DrawBadge(const CardGrid& g, Badge badge, float bx, float by) {
    const UI::ThemeSlots& t = UI::Theme;
    // Leaves before the paper disc is drawn: pictures without a badge set no position, so a bare
    // disc would land on the card's corner at (0, 0).
    if (badge == Badge::None) return;
    g.Disc(bx, by, 8, t.Paper);
    switch (badge) {
        case Badge::Plus:
            g.Disc(bx, by, 6.5f, t.Accent);
            g.Rule(bx - 3.2f, by, bx + 3.2f, by, t.PanelFill, 2);
            g.Rule(bx, by - 3.2f, bx, by + 3.2f, t.PanelFill, 2);
            break;
        case Badge::Clock:
            g.Disc(bx, by, 6.5f, t.PanelFill);
            g.Ring(bx, by, 6.5f, t.Accent, 2);
            g.Rule(bx, by + 0.6f, bx, by - 4, t.Accent, 1.8f);
            g.Rule(bx - 0.6f, by, bx + 3, by, t.Accent, 1.8f);
            break;
        case Badge::Retry: {
            g.Disc(bx, by, 6.5f, t.Accent);
            const ImVec2 c = g.P(bx, by);
            const float r = g.L(3.6f);
            if (r >= 0.5f) {
                for (int k = 0; k <= 16; ++k) {
                    // Seventeen points run from 0.5 to 5.3 radians, about 275 degrees. With y
                    // growing downwards the last one lies up and to the right, near (bx + 2, by -
                    // 3), where the triangle drawn next forms the arrowhead.
                    const float a = 0.5f + (5.3f - 0.5f) * float(k) / 16;
                    g.List()->PathLineTo(ImVec2(c.x + std::cos(a) * r, c.y + std::sin(a) * r));
                }
                g.List()->PathStroke(t.PanelFill, 0, g.L(1.8f));
            }
            g.List()->AddTriangleFilled(g.P(bx + 2.5f, by - 5.5f), g.P(bx + 4.8f, by - 0.4f), g.P(bx - 0.4f, by - 1.4f),
                                        t.PanelFill);
            break;
        }
        case Badge::Coin:
            g.Disc(bx, by, 6.5f, t.Highlight);
            g.Ring(bx, by, 4, kAmber, 1.5f);
            break;
        case Badge::Hourglass:
            g.Box(bx - 5, by - 7.5f, 10, 2, kWood, 1);
            g.Box(bx - 5, by + 6.5f, 10, 2, kWood, 1);
            g.List()->AddTriangleFilled(g.P(bx - 4, by - 5.5f), g.P(bx + 4, by - 5.5f), g.P(bx, by + 0.5f), kGlass);
            g.List()->AddTriangleFilled(g.P(bx, by + 0.5f), g.P(bx - 4, by + 6.5f), g.P(bx + 4, by + 6.5f), kGlass);
            g.List()->AddTriangleFilled(g.P(bx, by + 2), g.P(bx - 2.5f, by + 6.5f), g.P(bx + 2.5f, by + 6.5f),
                                        t.Highlight);
            break;
        case Badge::None: break;
    }
}

// The pot of "larger_pots" and of every id the table does not name.
void DrawPot(const CardGrid& g, bool large) {
    const UI::ThemeSlots& t = UI::Theme;
    if (large) g.Shadow(15);
    g.Box(9, 20, 30, 18, t.Accent, 5);
    g.Box(7, 18, 34, 4, kDarkGreen, 2);
    if (large) {
        g.Box(9, 27, 30, 3, t.Highlight);
        g.Box(3, 22, 5, 4, t.Ink, 1.5f);
        g.Box(40, 22, 5, 4, t.Ink, 1.5f);
    }
    g.Oval(24, 17, 14, 4, kSteel);
    g.Disc(24, 12.5f, 2.5f, t.Ink);
}

// Draws the picture of an id; returns its badge and where it sits.
Badge DrawUpgradePicture(const CardGrid& g, const std::string& id, float& bx, float& by) {
    const UI::ThemeSlots& t = UI::Theme;
    // Lets a picture end in one return that sets the badge's place and kind together. Pictures
    // that return Badge::None leave bx and by as the caller set them.
    auto at = [&](Badge b, float px, float py) {
        bx = px;
        by = py;
        return b;
    };
    if (id == "shade_awning") {
        g.Shadow(16);
        g.Box(9, 20, 30, 20, t.PanelFill, 2);
        g.List()->AddRect(g.P(9, 20), g.P(39, 40), CardGrid::OutlineColour(), g.L(2), 0, g.L(1.5f));
        g.Box(13, 24, 22, 12, kGlass, 1.5f);
        // Five strips of 7.2 units cover x 6 to 42, and each ends in a disc of half that width as
        // its radius. For i = 2 the strip spans 20.4 to 27.6 and the disc is centred on 24, which
        // gives the scalloped edge.
        for (int i = 0; i < 5; ++i) {
            const uint32_t c = i % 2 == 0 ? t.Alert : t.PanelFill;
            g.Box(6 + 7.2f * float(i), 10, 7.2f, 10, c);
            g.Disc(9.6f + 7.2f * float(i), 20, 3.6f, c);
        }
        g.Box(5, 8, 38, 3.5f, kRimRed, 1.5f);
        return at(Badge::Clock, 38, 36);
    }
    if (id == "second_chance") {
        g.Shadow(14);
        g.Disc(18, 19, 8, t.Alert);
        g.Disc(30, 19, 8, t.Alert);
        // The triangle meets the discs on their outlines: y 21.5 is 2.5 below their centres, where
        // a radius of 8 leaves sqrt(64 - 6.25) = 7.6 to the side, so x is 18 - 7.6 = 10.4 and 30 +
        // 7.6 = 37.6.
        g.Shape({{10.4f, 21.5f}, {37.6f, 21.5f}, {24, 37}}, t.Alert);
        g.Disc(15.5f, 16.5f, 2.8f, CardHex(0xE79274));
        return at(Badge::Retry, 37, 35);
    }
    if (id == "fast_kettle") {
        g.Shadow(14);
        g.Box(14, 35, 20, 4, kAmber, 2);
        // Comes before the body so that the oval hides its inner end.
        g.Shape({{31, 25}, {41, 16}, {43, 18}, {34, 30}}, t.Highlight);
        g.Oval(24, 26, 11, 9.5f, t.Highlight);
        g.OvalOutline(24, 26, 11, 9.5f);
        g.Oval(19.5f, 23, 2.6f, 4.6f, CardHex(0xF2D08C));
        g.Box(18.5f, 14, 11, 4, kAmber, 2);
        g.Disc(24, 12.5f, 2.2f, kAmber);
        g.SpeedLines(3, 19);
        return Badge::None;
    }
    if (id == "heat_guard") {
        g.Shape({{24, 5}, {38, 10}, {38, 23}, {24, 41}, {10, 23}, {10, 10}}, t.Accent);
        g.Shape({{24, 8.5f}, {35, 12.5f}, {35, 22.5f}, {24, 37}, {13, 22.5f}, {13, 12.5f}}, kTeal);
        g.Shape({{24, 12}, {29.5f, 22}, {18.5f, 22}}, t.Alert);
        g.Disc(24, 25, 6, t.Alert);
        g.Disc(24, 26.5f, 3, t.Highlight);
        return Badge::None;
    }
    if (id == "sharp_knife") {
        g.Shadow(18);
        g.Box(5, 31, 36, 8, kWood, 3);
        g.Shape({{8, 24}, {31, 20}, {31, 27.5f}, {10, 27.5f}}, kSteel, true);
        g.Rule(12, 24.5f, 29, 22, t.PanelFill, 1);
        g.Box(31, 20.5f, 12, 6.5f, t.Accent, 2);
        g.Disc(34.5f, 23.75f, 1, kSteel);
        g.Disc(39.5f, 23.75f, 1, kSteel);
        g.Sparkle(11, 13, 5);
        return Badge::None;
    }
    if (id == "larger_pots") {
        DrawPot(g, true);
        return at(Badge::Plus, 38, 36);
    }
    if (id == "insulated_pots") {
        g.Shadow(15);
        g.Box(9, 36, 30, 4, t.Ink, 2);
        // The flames are drawn before the pot: the middle one reaches up to y 29, while the pot's
        // bottom is at 22 + 9 = 31 and covers its tip.
        for (int i = 0; i < 3; ++i) {
            const float fx = 15 + 9 * float(i);
            g.Shape({{fx - 3.5f, 36}, {fx, 29}, {fx + 3.5f, 36}}, t.Alert);
            g.Shape({{fx - 1.8f, 36}, {fx, 32}, {fx + 1.8f, 36}}, t.Highlight);
        }
        g.Oval(24, 22, 12, 9, CardHex(0xC47046));
        g.OvalOutline(24, 22, 12, 9);
        g.Oval(19, 20, 2.4f, 4, CardHex(0xD67C5E));
        g.Oval(24, 14, 9, 2.6f, kRimRed);
        g.Disc(24, 11, 2, t.Ink);
        return at(Badge::Hourglass, 39, 13);
    }
    if (id == "spare_counter") {
        g.Shadow(18);
        g.Box(8, 22, 32, 17, t.Accent, 2);
        g.Rule(24, 24, 24, 37, kDarkGreen, 1.5f);
        g.Disc(21, 30.5f, 1.4f, t.Highlight);
        g.Disc(27, 30.5f, 1.4f, t.Highlight);
        g.Box(6, 19, 36, 4, kWood, 1.5f);
        g.Box(10, 12, 10, 7, t.Highlight, 1);
        g.Oval(30, 17.5f, 7, 2, t.PanelFill);
        return at(Badge::Plus, 39, 9);
    }
    if (id == "charcoal_tongs") {
        g.Shadow(17);
        g.Box(8, 29, 32, 10, t.Ink, 2);
        for (int i = 0; i < 4; ++i) g.Disc(13 + 7.3f * float(i), 31, 3, i % 2 == 0 ? t.Alert : t.Highlight);
        g.Rule(8, 28, 40, 28, kSteel, 1.5f);
        g.Rule(10, 24, 38, 24, kSkewer, 2);
        g.Rule(16, 7, 31, 22, kSteel, 2.2f);
        g.Rule(20, 5, 33, 21, kSteel, 2.2f);
        g.SpeedLines(3, 8);
        return Badge::None;
    }
    if (id == "first_bite") {
        // This picture reuses a dish icon. Icon takes canvas units, not grid units, hence the
        // fractions of g.s: on a card of 80 the icon is 64 wide and offset by 1.6.
        g.canvas.Icon(g.x + 0.02f * g.s, g.y + 0.02f * g.s, "taameya_sandwich", 0.8f * g.s);
        // These discs have the colour of the card, so they look like a bite taken out of the icon.
        // That works only when they follow the icon and the card itself is filled with Paper.
        g.Disc(31.5f, 13, 5, t.Paper);
        g.Disc(36.5f, 15, 4, t.Paper);
        return at(Badge::Clock, 37, 35);
    }
    if (id == "takeaway_boxes") {
        g.Shadow(15);
        g.Rule(19, 15, 24, 8, t.Accent, 2);
        g.Rule(24, 8, 29, 15, t.Accent, 2);
        g.Shape({{10, 18}, {38, 18}, {35, 40}, {13, 40}}, t.PanelFill, true);
        g.Shape({{8, 13}, {22, 14}, {24, 18}, {10, 18}}, t.PanelFill, true);
        g.Shape({{26, 14}, {40, 13}, {38, 18}, {24, 18}}, t.PanelFill, true);
        g.Box(11.5f, 27, 25, 4, t.Alert);
        return at(Badge::Coin, 38, 35);
    }
    if (id == "table_caddy") {
        g.Shadow(18);
        g.Box(22, 30, 4, 10, kDarkWood, 1);
        g.Oval(24, 30, 18, 5, kWood);
        g.Oval(21, 29, 10, 2, kTopLight);
        for (int i = 0; i < 3; ++i) {
            g.Oval(16, 26 - 2.5f * float(i), 6, 1.8f, t.PanelFill);
            g.OvalOutline(16, 26 - 2.5f * float(i), 6, 1.8f);
        }
        g.Box(27, 18, 9, 9, t.Accent, 1.5f);
        g.SpeedLines(3, 14);
        g.Sparkle(40, 10, 4);
        return Badge::None;
    }
    if (id == "patio_shade") {
        g.Shadow(14);
        g.Rule(24, 10, 24, 38, kDarkWood, 2);
        // Four wedges share the tip (24, 6) and have bases 9 units wide from x 6 to 42; the discs
        // round off the lower edge. They cover the top of the pole, which was drawn before.
        for (int i = 0; i < 4; ++i) {
            const uint32_t c = i % 2 == 0 ? t.Alert : t.PanelFill;
            g.Shape({{24, 6}, {6 + 9 * float(i), 20}, {15 + 9 * float(i), 20}}, c);
            g.Disc(10.5f + 9 * float(i), 20, 4.5f, c);
        }
        g.Oval(24, 37, 10, 2.5f, kWood);
        return at(Badge::Clock, 39, 35);
    }
    if (id == "patio_table") {
        g.Shadow(19);
        for (float side : {0.0f, 1.0f}) {
            const float bx0 = side == 0 ? 4 : 39;
            const float seat = side == 0 ? 4 : 33;
            g.Box(bx0, 20, 5, 19, t.Accent, 1.5f);
            g.Box(seat, 29, 11, 3, t.Accent, 1);
        }
        g.Box(22.5f, 25, 3, 12, kDarkWood);
        g.Oval(24, 38, 6, 1.6f, kDarkWood);
        g.Oval(24, 24, 12, 4, kWood);
        g.Oval(22, 23, 6, 1.5f, kTopLight);
        return at(Badge::Plus, 39, 9);
    }
    DrawPot(g, false);
    return Badge::None;
}

}  // namespace

// (x, y) is the card's top left corner and size its side. The function reaches itself again
// through the second PixelCanvas callback; the Baking() test sends that inner call on to the
// drawing code instead of back to the cache.
void UI::UpgradeArt(const UI::Canvas& canvas, const std::string& id, float x, float y, float size, bool badge) {
    if (UI::Theme.PixelPictures && !ArtAtlas::Baking()) {
        const std::string key = "upgrade:" + id;
        // Zero means that no picture is authored for the id. An authored picture looks the same
        // for either value of badge, so one key serves both.
        if (const uint32_t art = ArtIndex::Find(key)) {
            canvas.PixelCanvas(
                key, x, y, size,
                [art](UI::Canvas& c, float ox, float oy, float side) {
                    c.FillRect(ox, oy, side, side, UI::Theme.Paper, 0.22f * side);
                    c.DrawImage(art, ox + 0.05f * side, oy + 0.05f * side, 0.9f * side);
                },
                true);
            return;
        }
        // The plain card needs a key of its own, or whichever version was painted first would be
        // shown for both. The callback captures id and badge by reference, so it must not outlive
        // this call.
        canvas.PixelCanvas(
            badge ? key : key + "-plain", x, y, size,
            [&](UI::Canvas& c, float ox, float oy, float side) { UI::UpgradeArt(c, id, ox, oy, side, badge); }, false);
        return;
    }
    canvas.FillRect(x, y, size, size, UI::Theme.Paper, 0.22f * size);
    const CardGrid grid{canvas, x, y, size};
    float bx = 0, by = 0;
    const Badge kind = DrawUpgradePicture(grid, id, bx, by);
    if (badge) DrawBadge(grid, kind, bx, by);
}

// Draws three pictures in a row, centred on (x, y). Each is 80 wide and they start 126 apart, so
// the row runs from x - 166 to x - 166 + 252 + 80 = x + 166. A page outside 0 to 2 draws nothing.
void UI::DrawUpgradeStrip(const UI::Canvas& canvas, int page, float x, float y) {
    struct Slot {
        int kind;  // 0 the refill sack, 1 a dish, 2 an upgrade
        const char* id;
    };
    // Each page after the first begins with the item that ended the one before, so the pages read
    // as a chain.
    static const Slot kPages[3][3] = {
        {{0, ""}, {2, "larger_pots"}, {1, "koshary"}},
        {{1, "koshary"}, {2, "sharp_knife"}, {1, "ful_sandwich"}},
        {{1, "ful_sandwich"}, {2, "shade_awning"}, {2, "second_chance"}},
    };
    if (page < 0 || page > 2) return;
    const bool arabic = UI::Language == 1;
    // The chevrons sit in the middle of the gaps: the first picture ends at x - 86 and the second
    // starts at x - 40, so the centre is x - 63, which is x - 166 + 103.
    for (int i = 0; i < 2; ++i) canvas.Chevron(x - 166 + 103 + 126 * float(i), y, 9, arabic ? -1 : 1, UI::Theme.Border);
    for (int k = 0; k < 3; ++k) {
        const Slot& slot = kPages[page][k];
        // In Arabic the row runs from right to left: slot 0 goes to column 2, at x + 86, and the
        // chevrons are flipped to match.
        const float left = x - 166 + 126 * float(arabic ? 2 - k : k), top = y - 40;
        if (slot.kind == 1) {
            canvas.Icon(left, top, slot.id, 80);
        } else if (slot.kind == 2) {
            UI::UpgradeArt(canvas, slot.id, left, top, 80, false);
        } else {
            const CardGrid g{canvas, left, top, 80};
            g.Oval(24, 42, 16, 3, UI::Theme.Muted);
            g.Shape({{14, 14}, {34, 14}, {39, 38}, {35, 42}, {13, 42}, {9, 38}}, CardHex(0xDEC9A0));
            g.Box(17, 9, 14, 6, CardHex(0xC4AA7A), 2);
            g.Box(15, 25, 18, 7, UI::Theme.Alert, 2);
        }
    }
}

}  // namespace Tamsek

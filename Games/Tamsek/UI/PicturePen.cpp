/*
 * Draws dishes, ingredients and vessels as vector shapes and puts them on the canvas. The
 * primitives turn picture coordinates into pixels through Map and Pixels and colours through
 * Colour; the shared drawings and the per-id pictures are built from them, painting back to front.
 * An id that DrawDish does not name falls through to DrawFood, then to DrawVessel, which ends in a
 * small bowl. Canvas::Icon, Food and Vessel first look for a kept pixel texture and otherwise hand
 * the pen drawing to Canvas::Picture as a callback.
 */
#include "Games/Tamsek/UI/PicturePen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace Tamsek::UI {

namespace {

// Takes 0xRRGGBB and packs it in ImGui's channel order: 0x1C524A becomes red 28, green 82, blue
// 74.
constexpr uint32_t Hex(uint32_t rgb, uint32_t alpha = 255) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

constexpr float kTau = 6.28318530718f;

// Looks at the alpha bits alone, so a colour with red set and alpha 0 still counts as clear.
bool Clear(uint32_t colour) { return (colour & IM_COL32_A_MASK) == 0; }

}  // namespace

// ---- primitives ----

void PicturePen::FillRect(float rx, float ry, float w, float h, uint32_t colour, float rounding) const {
    canvas->list->AddRectFilled(Map(rx, ry), Map(rx + w, ry + h), Colour(colour), Pixels(rounding));
}

void PicturePen::FillCircle(float cx, float cy, float r, uint32_t colour) const {
    const uint32_t c = Colour(colour);
    const float radius = Pixels(r);
    // Returns before the first PathLineTo: points left in the draw list's path would become part
    // of the next shape. Circles under half a pixel in radius are dropped, so fine dots vanish at
    // small sizes.
    if (Clear(c) || radius < 0.5f) return;
    const ImVec2 centre = Map(cx, cy);
    ImDrawList* list = canvas->list;
    // 24 points at 15 degree steps, the last at 345; the fill joins it to the first.
    for (int k = 0; k < 24; ++k) {
        const float a = kTau * float(k) / 24;
        list->PathLineTo(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
    }
    list->PathFillConvex(c);
}

void PicturePen::FillEllipse(float cx, float cy, float rx, float ry, uint32_t colour) const {
    const uint32_t c = Colour(colour);
    if (Clear(c)) return;
    // The UI:: is needed, because inside the class the plain name finds this member instead of the
    // free function.
    UI::FillEllipse(canvas->list, Map(cx, cy), Pixels(rx), Pixels(ry), c);
}

void PicturePen::Outline(float cx, float cy, float rx, float ry, int points, uint32_t colour, float thickness) const {
    const uint32_t c = Colour(colour);
    if (Clear(c)) return;
    const ImVec2 centre = Map(cx, cy);
    const float px = Pixels(rx), py = Pixels(ry);
    ImDrawList* list = canvas->list;
    // Stops one step short of the full turn, since the closed stroke below draws the last side
    // itself.
    for (int k = 0; k < points; ++k) {
        const float a = kTau * float(k) / float(points);
        list->PathLineTo(ImVec2(centre.x + std::cos(a) * px, centre.y + std::sin(a) * py));
    }
    list->PathStroke(c, ImDrawFlags_Closed, Pixels(thickness));
}

void PicturePen::Ring(float cx, float cy, float rx, float ry, uint32_t colour, float thickness) const {
    Outline(cx, cy, rx, ry, 32, colour, thickness);
}

void PicturePen::Line(float x1, float y1, float x2, float y2, uint32_t colour, float thickness) const {
    canvas->list->AddLine(Map(x1, y1), Map(x2, y2), Colour(colour), Pixels(thickness));
}

void PicturePen::Arc(float cx, float cy, float r, float a0, float a1, uint32_t colour, float thickness) const {
    const uint32_t c = Colour(colour);
    const ImVec2 centre = Map(cx, cy);
    const float radius = Pixels(r);
    ImDrawList* list = canvas->list;
    if (radius < 0.5f) {
        list->PathLineTo(centre);
        list->PathClear();
        return;
    }
    // 13 points make 12 segments. Both end angles are included, because the stroke is left open.
    for (int k = 0; k <= 12; ++k) {
        const float a = a0 + (a1 - a0) * float(k) / 12;
        list->PathLineTo(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
    }
    list->PathStroke(c, 0, Pixels(thickness));
}

// The points go round the edge in order. They are filled as a possibly concave shape, so an
// outline may bend inwards.
void PicturePen::FillPolygon(std::initializer_list<std::pair<float, float>> points, uint32_t colour) const {
    std::vector<ImVec2> mapped;
    mapped.reserve(points.size());
    for (const auto& p : points) mapped.push_back(Map(p.first, p.second));
    FillConcave(canvas->list, mapped.data(), int(mapped.size()), Colour(colour));
}

void PicturePen::Bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                        uint32_t colour, float thickness) const {
    canvas->list->AddBezierCubic(Map(x0, y0), Map(x1, y1), Map(x2, y2), Map(x3, y3), Colour(colour),
                                 Pixels(thickness));
}

void PicturePen::Shadow(float r) const {
    // Tinted and flat pictures get no shadow.
    if (tint != 0 || flat) return;
    // The shadow lies at a fixed place, centred on (24, 42), and r only sets its half width.
    // Callers draw it first so that the picture covers it.
    FillEllipse(24, 42, r, 3, Theme.Muted);
}

// ---- shared drawings ----

void PicturePen::DrawBowl(float bx, float by, float r, float h) const {
    // The centre of the rim is (bx, by) and the wall narrows to 0.66 r at the foot, where the
    // ellipse of the same width rounds the flat bottom.
    FillPolygon({{bx - r, by}, {bx + r, by}, {bx + 0.66f * r, by + h}, {bx - 0.66f * r, by + h}}, Theme.Accent);
    FillEllipse(bx, by + h, 0.66f * r, 2.2f, Theme.Accent);
    // The stripe is never thinner than 1.6 units: a bowl 8 high would get 0.96, one 20 high gets
    // 2.4. The wall is about 0.9 r wide where the stripe starts, so 0.86 r stays inside it.
    FillRect(bx - 0.86f * r, by + 0.3f * h, 1.72f * r, std::max(0.12f * h, 1.6f), Theme.Paper, 0);
    // The dark inside and the rim come last, so callers have to draw the food after the bowl.
    FillEllipse(bx, by, r, 3.2f, Hex(0x1C524A));
    Ring(bx, by, r, 3.2f, Theme.PanelFill, 1.2f);
}

void PicturePen::DrawPlate(float px, float py, float rx, float ry) const {
    // The same ellipse 1.5 units lower shows beneath the plate as its thickness.
    FillEllipse(px, py + 1.5f, rx, ry, Theme.Muted);
    FillEllipse(px, py, rx, ry, Theme.PanelFill);
    Ring(px, py, rx, ry, Theme.Accent, 1.8f);
    Ring(px, py, 0.72f * rx, 0.68f * ry, Theme.Muted, 1.2f);
}

void PicturePen::DrawClayCup(bool full) const {
    Shadow(11);
    FillPolygon({{13, 18}, {35, 18}, {32, 39}, {16, 39}}, Hex(0xC47046));
    FillRect(14, 25, 20, 3, Hex(0x964E30), 0);
    if (full) {
        FillEllipse(24, 18, 11, 3.4f, Hex(0xF8F4E6));
        // Five dots from x = 17 to 31, alternating between y = 17.6 and 18.4.
        for (int k = 0; k < 5; ++k) FillCircle(17 + 3.5f * float(k), 17.6f + 0.8f * float(k % 2), 0.9f, Hex(0xAA6832));
        FillCircle(24, 16.5f, 2.2f, Theme.Highlight);
    } else {
        FillEllipse(24, 18, 11, 3.4f, Hex(0x964E30));
        Ring(24, 18, 11, 3.4f, Hex(0xC47046), 1.2f);
    }
}

void PicturePen::DrawTeaGlass(bool full) const {
    Shadow(10);
    FillPolygon({{15, 13}, {33, 13}, {31, 40}, {17, 40}}, Hex(0xCCE0D6));
    if (full) {
        // The tea keeps inside the slanted glass: at y = 20 the left wall is at about 15.5, so the
        // tea starts at 15.6.
        FillPolygon({{15.6f, 20}, {32.4f, 20}, {31, 40}, {17, 40}}, Hex(0x994623));
        FillRect(17, 21.5f, 4, 15, Hex(0xBE683A), 2);
    }
    // Half transparent, so the tea shows through where the edge lines cross it.
    const uint32_t edge = Hex(0x273936, 120);
    Line(15, 13, 17, 40, edge, 1.2f);
    Line(33, 13, 31, 40, edge, 1.2f);
    FillEllipse(24, 13, 9, 2, Theme.PanelFill);
    Ring(24, 13, 9, 2, edge, 1.2f);
    // Steam belongs to the full glass and is left out of flat pictures; the second curl repeats
    // the first 8 units to the right.
    if (full && !flat)
        for (int k = 0; k < 2; ++k) {
            const float d = 8.0f * float(k);
            Bezier(20 + d, 10, 16 + d, 6, 25 + d, 4, 21 + d, 0, Theme.Border, 1.6f);
        }
}

// The sizes all follow r, so the same drawing serves the sandwich (5.2) and the heap (7). At r =
// 5.2 the light spot has a radius of 0.94 units and drops out once that is under half a pixel.
void PicturePen::DrawFritter(float fx, float fy, float r) const {
    FillCircle(fx, fy, r, Hex(0x7C5C2C));
    FillCircle(fx, fy, 0.6f * r, Hex(0x76A048));
    FillCircle(fx - 0.25f * r, fy - 0.25f * r, 0.18f * r, Hex(0xF2D096));
}

void PicturePen::DrawBar(float bx, float by, float w) const {
    FillRect(bx, by, w, 6, Hex(0x80442A), 3);
    // Three slanted marks at the quarters of the bar: for w = 22 they start 5.5, 11 and 16.5 from
    // its left end.
    for (int k = 1; k <= 3; ++k) {
        const float at = bx + float(k) * w / 4;
        Line(at, by + 1, at - 2, by + 5, Hex(0x48281A), 1.4f);
    }
}

void PicturePen::DrawTeapot() const {
    Shadow(12);
    FillRect(16, 36, 16, 4, Hex(0xAA7630), 2);
    FillEllipse(24, 26, 11.5f, 10, Theme.Highlight);
    Ring(24, 26, 11.5f, 10, Hex(0x273936, 120), 1.5f);
    FillEllipse(19.5f, 23, 2.8f, 5, Hex(0xF2D08C));
    FillRect(18.5f, 13.5f, 11, 4, Hex(0xAA7630), 2);
    FillCircle(24, 12, 2.2f, Hex(0xAA7630));
    // The spout starts at x = 34, inside the body's edge at 35.5, and is drawn after the outline
    // so that no line crosses the joint.
    FillPolygon({{34, 27}, {43, 18}, {44.5f, 19.5f}, {36, 31}}, Theme.Highlight);
    // The handle: Dear ImGui's circle outline, which takes half a pixel off the radius and skips
    // circles under half a pixel.
    canvas->list->AddCircle(Map(11, 26), Pixels(5), Colour(Theme.Highlight), 16, Pixels(2.4f));
}

void PicturePen::DrawSandwich(Filling filling) const {
    Shadow(19);
    FillEllipse(24, 36, 19, 5, Hex(0xA66430));
    FillEllipse(24, 34.5f, 18, 4, Hex(0xCD8C46));
    // Seven leaves from x = 7.5 to 40.5, of which k = 1 and k = 4 are the darker ones.
    for (int k = 0; k < 7; ++k)
        FillCircle(7.5f + 5.5f * float(k), 31 + float(k % 2), 3, k % 3 == 1 ? Hex(0x467834) : Hex(0x689E46));
    switch (filling) {
        case Filling::Ful:
            FillEllipse(24, 26.5f, 19, 4.8f, Hex(0x764828));
            for (int k = 0; k < 6; ++k)
                FillEllipse(9 + 6 * float(k), 26.5f + 1.6f * float(k % 2), 2.2f, 1.5f, Hex(0x9C683E));
            break;
        case Filling::Taameya:
            // The centres are 9.7 apart and the fritters 10.4 wide, so they overlap slightly and
            // leave no gap in the row.
            for (int k = 0; k < 4; ++k) DrawFritter(9.5f + 9.7f * float(k), 26, 5.2f);
            break;
        case Filling::Kofta:
            DrawBar(4, 22.5f, 19);
            DrawBar(25, 23.5f, 19);
            break;
    }
    // The upper bread has to follow the filling: its lower edge reaches y = 23.5 in the middle and
    // covers the filling's top.
    FillPolygon({{5, 21}, {9, 11}, {18, 7}, {30, 7}, {39, 11}, {43, 21}}, Hex(0xCD8C46));
    FillEllipse(24, 21, 19, 2.5f, Hex(0xCD8C46));
    FillEllipse(19, 11.5f, 8, 3, Hex(0xE2AA68));
    for (int k = 0; k < 3; ++k) Line(15 + 8.5f * float(k), 10.5f, 12 + 8.5f * float(k), 15, Hex(0xF2D096), 2);
}

// ---- pictures ----

void PicturePen::DrawDish(const std::string& id) const {
    if (id == "tea") {
        // A dish "tea" is the full glass, while DrawFood gives the same id a teapot. "pickles"
        // likewise differs: on a plate here, loose there.
        DrawTeaGlass(true);
    } else if (id == "ful_sandwich") {
        DrawSandwich(Filling::Ful);
    } else if (id == "taameya_sandwich") {
        DrawSandwich(Filling::Taameya);
    } else if (id == "kofta_sandwich") {
        DrawSandwich(Filling::Kofta);
    } else if (id == "hawawshi") {
        Shadow(18);
        FillPolygon({{6, 38}, {42, 38}, {24, 9}}, Hex(0xA66430));
        FillPolygon({{9, 36}, {39, 36}, {24, 12}}, Hex(0xCD8C46));
        FillRect(8, 33, 32, 6, Hex(0x9E402C), 2);
        for (int k = 0; k < 5; ++k) FillCircle(12 + 6 * float(k), 35.5f, 1, Hex(0x76A048));
        for (int k = 0; k < 3; ++k)
            Line(18 + 5 * float(k), 21 + 3 * float(k), 22 + 5 * float(k), 19 + 3 * float(k), Hex(0xA66430), 1.6f);
    } else if (id == "koshary") {
        Shadow(18);
        DrawBowl(24, 24, 19, 15);
        // The layers get narrower and higher, from 16 to 13 to 8 units half width, which makes the
        // heap.
        FillEllipse(24, 22.5f, 16, 6, Hex(0xB27038));
        FillEllipse(24, 21, 13, 4.5f, Hex(0xF8F4E6));
        // y grows downwards, so angles between pi and two pi run over the top: 3.4 to 6.0 gives a
        // small arch.
        for (int k = 0; k < 4; ++k) Arc(13 + 7 * float(k), 23, 2.6f, 3.4f, 6.0f, Hex(0xEABA5E), 2);
        FillEllipse(24, 18.5f, 8, 3.2f, Hex(0xC43E28));
        FillEllipse(22.5f, 17.8f, 3, 1.2f, Hex(0xE2684A));
        for (int k = 0; k < 5; ++k) Arc(16 + 4 * float(k), 15.5f + float(k % 2), 2, 3.6f, 5.8f, Hex(0xB06228), 1.8f);
    } else if (id == "molokhia_rice") {
        Shadow(20);
        DrawPlate(24, 31, 21, 8);
        FillEllipse(16, 28, 9, 5.5f, Hex(0xF8F4E6));
        Ring(16, 28, 9, 5.5f, Hex(0xD6CCB2), 1.2f);
        for (int k = 0; k < 4; ++k) Line(11 + 3 * float(k), 27, 12 + 3 * float(k), 28.5f, Hex(0xD6CCB2), 1.2f);
        // The small bowl comes after the plate and the rice, so it stands on them.
        DrawBowl(32, 25, 8.5f, 8);
        FillEllipse(32, 25, 7.5f, 2.6f, Hex(0x3E7032));
        FillEllipse(30, 24.6f, 2.6f, 0.9f, Hex(0x689652));
    } else if (id == "pickles") {
        Shadow(16);
        DrawPlate(24, 31, 18, 7);
        for (int k = 0; k < 3; ++k) {
            FillCircle(15 + 8 * float(k), 28, 4.4f, Hex(0x7EA044));
            FillCircle(15 + 8 * float(k), 28, 2.6f, Hex(0xC4D68C));
        }
        FillRect(18, 30, 13, 3, Hex(0xE48234), 1.5f);
        FillRect(26, 31.5f, 11, 3, Hex(0xE48234), 1.5f);
    } else if (id == "rice_pudding") {
        DrawClayCup(true);
    } else if (id == "canned_drink") {
        FillRect(13, 8, 23, 34, Theme.Alert, 3);
        FillRect(13, 8, 23, 5, Theme.Muted, 3);
        FillRect(13, 35, 23, 5, Theme.Muted, 3);
        FillRect(18, 21, 13, 5, Theme.Paper, 3);
    } else {
        DrawFood(id);
    }
}

void PicturePen::DrawFood(const std::string& id) const {
    if (id == "rice") {
        Shadow(13);
        DrawBowl(24, 26, 15, 13);
        FillEllipse(24, 25, 13, 5, Hex(0xF8F4E6));
        FillEllipse(24, 21.5f, 8, 4, Hex(0xF8F4E6));
        for (int k = 0; k < 6; ++k) {
            // k % 3 spreads the grains over three rows, 0, 1.6 and 3.2 units down.
            const float dy = 1.6f * float(k % 3);
            Line(15 + 3.4f * float(k), 22 + dy, 16.6f + 3.4f * float(k), 23.6f + dy, Hex(0xD6CCB2), 1.3f);
        }
    } else if (id == "pasta") {
        Shadow(15);
        // Three pieces in the first row and two in the second, with odd ones 2 lower: k = 4 lands
        // at (23, 32).
        for (int k = 0; k < 5; ++k)
            Arc(14 + 9 * float(k % 3), 24 + 8 * float(k / 3) + 2 * float(k % 2), 4.2f, 3.2f, 6.1f, Hex(0xEABA5E), 3.6f);
    } else if (id == "lentils") {
        Shadow(15);
        FillEllipse(24, 31, 15, 8, Hex(0xB27038));
        FillEllipse(24, 25, 9, 5, Hex(0xB27038));
        // The remainders scatter the dots without a random generator, so the picture is the same
        // every time: k = 4 gives x = 13 + 28 % 22 = 19 and y = 24 + 20 % 11 = 33.
        for (int k = 0; k < 9; ++k) FillCircle(13 + float(7 * k % 22), 24 + float(5 * k % 11), 1.2f, Hex(0x8C5228));
    } else if (id == "chickpeas") {
        Shadow(14);
        static const float kPeas[6][2] = {{16, 31}, {25, 32}, {33, 30}, {20, 24}, {29, 24}, {24, 17}};
        for (const auto& p : kPeas) {
            FillCircle(p[0], p[1], 4.8f, Hex(0xE0BA7A));
            FillCircle(p[0] - 1.4f, p[1] - 1.6f, 1.2f, Theme.PanelFill);
        }
    } else if (id == "sauce") {
        Shadow(11);
        FillPolygon({{24, 8}, {33, 24}, {15, 24}}, Hex(0xC43E28));
        FillCircle(24, 28, 10, Hex(0xC43E28));
        FillEllipse(20.5f, 25, 2.5f, 4, Hex(0xE2684A));
    } else if (id == "onions") {
        Shadow(15);
        for (int k = 0; k < 4; ++k)
            Outline(15 + 6 * float(k), 27 + 3 * float(k % 2), 6, 4, 20, k % 2 == 0 ? Hex(0xCC8C46) : Hex(0xB06228),
                    2.6f);
    } else if (id == "tea") {
        DrawTeapot();
    } else if (id == "ful") {
        Shadow(15);
        for (int k = 0; k < 8; ++k) {
            // Two rows of four beans, with every second one raised by 2: k = 5 lands at (20, 31).
            const float bx = 12 + 8 * float(k % 4), by = 26 + 7 * float(k / 4) - 2 * float(k % 2);
            FillEllipse(bx, by, 4.2f, 3, Hex(0x764828));
            FillEllipse(bx - 1, by - 1, 1.6f, 1, Hex(0x9C683E));
        }
        FillEllipse(24, 19, 4, 3, Hex(0x764828));
        FillEllipse(23, 18, 1.6f, 1, Hex(0x9C683E));
    } else if (id == "falafel") {
        Shadow(16);
        DrawFritter(15, 30, 7);
        DrawFritter(32, 30, 7);
        DrawFritter(24, 19, 7);
    } else if (id == "kofta") {
        Shadow(16);
        Line(5, 24, 43, 24, Hex(0xCDD2CC), 1.6f);
        DrawBar(9, 18, 14);
        DrawBar(25, 18, 14);
        DrawBar(13, 29, 22);
    } else if (id == "salad") {
        Shadow(16);
        FillPolygon({{8, 32}, {12, 20}, {22, 14}, {26, 22}, {20, 32}}, Hex(0x689E46));
        Line(10, 31, 21, 17, Hex(0x467834), 1.4f);
        FillCircle(31, 28, 8, Hex(0xC43E28));
        FillCircle(31, 28, 5.6f, Hex(0xE2684A));
        for (int k = 0; k < 3; ++k) FillCircle(29 + 2 * float(k), 27 + 2 * float(k % 2), 0.9f, Hex(0xF0E2BC));
        Bezier(8, 36, 18, 31, 26, 40, 40, 34, Hex(0xF0E2BC), 2.4f);
    } else if (id == "pickles") {
        Shadow(15);
        for (int k = 0; k < 3; ++k) {
            FillCircle(14 + 10 * float(k), 28, 5.4f, Hex(0x7EA044));
            FillCircle(14 + 10 * float(k), 28, 3.4f, Hex(0xC4D68C));
        }
        FillRect(13, 34, 22, 4, Hex(0xE48234), 2);
    } else if (id == "molokhia") {
        Shadow(16);
        DrawBowl(24, 22, 17, 15);
        FillEllipse(24, 22, 15.5f, 3, Hex(0x3E7032));
        FillEllipse(20, 21.6f, 4, 1, Hex(0x689652));
    } else if (id == "filling") {
        Shadow(15);
        FillEllipse(24, 30, 16, 9, Hex(0x9E402C));
        FillEllipse(24, 24, 10, 5, Hex(0x9E402C));
        for (int k = 0; k < 8; ++k)
            FillCircle(13 + float(7 * k % 22), 24 + float(5 * k % 11), 1.1f, k % 2 == 0 ? Hex(0x6E281E) : Hex(0x76A048));
    } else if (id == "dessert") {
        // DrawDish has a branch for this id. Without it the call would come back through DrawFood
        // and end as the small bowl.
        DrawDish("rice_pudding");
    } else {
        DrawVessel(id);
    }
}

void PicturePen::DrawVessel(const std::string& id) const {
    if (id == "bowl_large") {
        Shadow(20);
        DrawBowl(24, 19, 20, 20);
    } else if (id == "cup") {
        DrawTeaGlass(false);
    } else if (id == "side_plate") {
        Shadow(15);
        DrawPlate(24, 30, 16, 6);
    } else if (id == "plate") {
        Shadow(21);
        DrawPlate(24, 29, 21, 8);
    } else if (id == "roll") {
        Shadow(18);
        FillEllipse(24, 32, 18, 6, Hex(0xA66430));
        FillPolygon({{6, 31}, {10, 19}, {19, 14}, {29, 14}, {38, 19}, {42, 31}}, Hex(0xCD8C46));
        FillEllipse(24, 31, 18, 4, Hex(0xCD8C46));
        FillEllipse(19, 19, 8, 3, Hex(0xE2AA68));
        for (int k = 0; k < 3; ++k) Line(15 + 8.5f * float(k), 18, 12 + 8.5f * float(k), 23, Hex(0xF2D096), 2);
    } else if (id == "bread_loaf") {
        Shadow(19);
        FillEllipse(24, 30, 19, 9, Hex(0xA66430));
        FillEllipse(24, 27, 18, 8, Hex(0xCD8C46));
        FillEllipse(20, 24, 8, 3, Hex(0xE2AA68));
        for (int k = 0; k < 5; ++k) FillCircle(12 + 6 * float(k), 28 + 3 * float(k % 2), 1.3f, Hex(0xA66430));
    } else if (id == "dessert_cup") {
        DrawClayCup(false);
    } else if (id == "can") {
        DrawDish("canned_drink");
    } else {
        // "bowl_small" and every id no table names.
        Shadow(14);
        // A misspelt dish or food id ends here too, so an unexpected small bowl on the screen
        // points to an id without a branch.
        DrawBowl(24, 22, 14, 15);
    }
}

// ---- the canvas's entry points ----

namespace {

// The pixel textures already found for a kind of picture, an id and a cell count: a menu draws
// the same pictures every frame, and the full look-up builds the key's name and searches the
// art index and the atlas. An entry holds while the art index is unchanged (the atlas only
// grows); a miss takes the full path, which bakes, and is then kept.
class KeptPictures {
public:
    uint32_t Find(int kind, const std::string& id, int n) {
        // Changed art drops everything kept before the look-up, so an old texture is not returned.
        if (generation_ != ArtIndex::Generation()) Clear();
        const size_t slot = Slot(Hash(kind, id, n), kind, id, n);
        // The hash has to be tested first: Clear leaves old entries in place, and a free slot may
        // still hold a texture from before. The result 0 means a miss.
        return hashes_[slot] == 0 ? 0 : entries_[slot].texture;
    }
    void Keep(int kind, const std::string& id, int n, uint32_t texture) {
        // 0 is Find's sign for a miss, so it is not worth keeping. If the art index changed since
        // the look-up, the texture may belong to the old art and is dropped.
        if (texture == 0 || generation_ != ArtIndex::Generation()) return;
        // Emptying at 256 entries keeps at least half the slots free, which Slot relies on to end
        // its search. It has to happen before the slot is computed, as it changes which slots are
        // free.
        if (count_ >= kSlots / 2) Clear();
        const uint64_t hash = Hash(kind, id, n);
        const size_t slot = Slot(hash, kind, id, n);
        // Keeping a known key again overwrites its entry and must not raise the count.
        if (hashes_[slot] == 0) ++count_;
        hashes_[slot] = hash;
        entries_[slot] = Entry{kind, n, texture, id};
    }

private:
    // Must stay a power of two, since Slot uses kSlots - 1 as a bit mask.
    static constexpr size_t kSlots = 512;
    struct Entry {
        int kind = 0, n = 0;
        uint32_t texture = 0;
        std::string id;
    };
    // Never 0, which marks a free slot.
    static uint64_t Hash(int kind, const std::string& id, int n) {
        // Kind and cell count are mixed into the upper bits. Two keys may still share a hash,
        // which is why Slot compares the full key.
        return (std::hash<std::string_view>{}(id) ^ (uint64_t(kind) << 56) ^ (uint64_t(n) << 40)) | 1;
    }
    // The entry's slot, or the free slot where it would go. The hashes are probed in an array of
    // their own, so a look-up reads one entry.
    size_t Slot(uint64_t hash, int kind, const std::string& id, int n) const {
        // Linear probing that wraps from slot 511 to 0. There is no other way out than a match or
        // a free slot, so the table must not fill up.
        for (size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            if (hashes_[i] == 0) return i;
            if (hashes_[i] == hash) {
                const Entry& e = entries_[i];
                if (e.kind == kind && e.n == n && e.id == id) return i;
            }
        }
    }
    void Clear() {
        // Zeroing the hashes is enough to free the slots; the entries are overwritten when their
        // slots are used again.
        std::fill(hashes_.begin(), hashes_.end(), 0);
        count_ = 0;
        generation_ = ArtIndex::Generation();
    }

    std::vector<uint64_t> hashes_ = std::vector<uint64_t>(kSlots, 0);
    std::vector<Entry> entries_ = std::vector<Entry>(kSlots);
    size_t count_ = 0;
    uint32_t generation_ = 0;
};

// One table shared by every canvas, built on first use and not locked.
KeptPictures& Kept() {
    static KeptPictures kept;
    return kept;
}

// Canvas::Picture for the key prefix + id, taking a kept texture when there is one.
template <class F>
void KindPicture(const Canvas& canvas, int kind, const char* prefix, const std::string& id, float x, float y,
                 float size, F&& paint) {
    // While the atlas is baking, the picture goes straight to Canvas::Picture and the kept
    // textures are neither read nor added to.
    const bool pixel = Theme.PixelPictures && !ArtAtlas::Baking();
    PixelPlacement at;
    if (pixel) {
        // The placement supplies the cell count n, which is part of the key: the same dish at two
        // cell counts is kept twice.
        at = PlacePixelPicture(canvas.scale, canvas.offsetX, canvas.offsetY, x, y, size);
        // A hit ends here, before the key string is built and without calling paint.
        if (const uint32_t texture = Kept().Find(kind, id, at.n)) return AddPixelQuad(canvas.list, texture, at);
    }
    const std::string key = prefix + id;
    canvas.Picture(key, x, y, size, std::forward<F>(paint));
    // Runs after Picture, so that a texture made by that call can be found. The placement is
    // filled in only when pixel is set, hence the test.
    if (pixel) Kept().Keep(kind, id, at.n, ArtAtlas::Cached(key, at.n, ArtIndex::Find(key) != 0));
}

}  // namespace

void Canvas::Icon(float x, float y, const std::string& id, float size) const {
    // The kind number must differ between these three methods, because textures are kept under the
    // kind and the bare id. With a shared number, the glass of "dish:tea" could appear for the
    // teapot of "food:tea".
    KindPicture(*this, 0, "dish:", id, x, y, size, [&id](const PicturePen& pen) { pen.DrawDish(id); });
}

void Canvas::Food(float x, float y, const std::string& id, float size) const {
    // Vessel ids work here as well, through the fall-through in DrawFood: "plate" gives the plate.
    KindPicture(*this, 1, "food:", id, x, y, size, [&id](const PicturePen& pen) { pen.DrawFood(id); });
}

void Canvas::Vessel(float x, float y, const std::string& id, float size) const {
    // The fall-through does not run the other way: the dish id "koshary" drawn as a vessel gives
    // the plain small bowl.
    KindPicture(*this, 2, "vessel:", id, x, y, size, [&id](const PicturePen& pen) { pen.DrawVessel(id); });
}

}  // namespace Tamsek::UI

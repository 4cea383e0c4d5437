/*
 * Turns a glyph code into a label, a box size and draw-list geometry. DrawButtonGlyph hands over
 * to DrawMovedGlyph, which computes a GlyphBox, lets LettersOf place the label and asks DrawCache
 * for the drawing. The callbacks it passes build the frame first, then the letters or a pictogram
 * made with Pen, whose unit is 1/24 of the box height. Label measures are kept in a static table
 * without a lock, so drawing belongs on one thread.
 */
#include "Engine/Platform/KeyNames.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "Engine/Platform/DrawCache.h"

namespace Vorn::Input {
namespace {

// Indexed by glyph code, so inserting an entry shifts the ones after it. PadGlyphIndex counts on
// rows starting at 15, 24 and 33, and FrameOf and DrawPictogram use the same numbers.
const char* const kLabels[GlyphCodeCount] = {
    "E", "Q", "R", "O", "T", "G", "Esc", "Enter", "Space", "Tab", "Shift", "Alt", "WASD", "", "Back",  // 0-14
    "A", "B", "X", "Y",                                                                               // 15-18
    "LB", "RB", "LT", "", "",                                                                         // 19-23
    "", "", "", "",                                                                                   // 24-27
    "L1", "R1", "L2", "", "",                                                                         // 28-32
    "", "", "", "", "", "", "", "", "", "",                                                           // 33-42
    "A", "D", "F",                                                                                    // 43-45
    "", "", "", "", "",                                                                               // 46-50
};

// Never returns null: a code outside 0 to 50 gets an empty string, so callers may read the first
// character or measure the length untested.
const char* Label(int code) { return code >= 0 && code < GlyphCodeCount ? kLabels[code] : ""; }

enum class Frame { None, Cap, Circle };

// Chosen apart from the label: 24 to 27 put a circle around a pictogram, 13 a cap around arrows.
// Codes 33 to 36, 38 to 42, 46 to 50 and unknown ones go unframed.
Frame FrameOf(int code) {
    if ((code >= 15 && code <= 18) || (code >= 24 && code <= 27) || code == 37) return Frame::Circle;
    if ((code >= 0 && code <= 14) || (code >= 19 && code <= 23) || (code >= 28 && code <= 32) ||
        (code >= 43 && code <= 45))
        return Frame::Cap;
    return Frame::None;
}

// The caps with an underline; shoulder caps such as 19 ("LB") have none. DrawFrame, LettersOf and
// DrawMovedGlyph all ask here, so line, label height and cache anchors agree.
bool IsKeyboardCap(int code) { return (code >= 0 && code <= 14) || (code >= 43 && code <= 45); }

uint32_t AlphaOf(uint32_t c) { return (c >> IM_COL32_A_SHIFT) & 0xFF; }

uint32_t WithAlpha(uint32_t c, uint32_t a) { return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT); }

// Draws pictograms in units u from the glyph's centre.
struct Pen {
    ImDrawList* list;
    float cx, cy, u, t;
    uint32_t color, fill;
    bool visible;  // the colour's alpha is not 0

    ImVec2 P(float x, float y) const { return ImVec2(cx + x * u, cy + y * u); }

    void Line(float x0, float y0, float x1, float y1) const {
        if (visible) list->AddLine(P(x0, y0), P(x1, y1), color, t);
    }
    void Poly(std::initializer_list<ImVec2> pts, bool closed, uint32_t col, float thickness) const {
        // Tested before the first point goes in: points left on the list's path without a stroke
        // would run into the next shape.
        if (AlphaOf(col) == 0) return;
        for (const ImVec2& p : pts) list->PathLineTo(P(p.x, p.y));
        list->PathStroke(col, closed ? ImDrawFlags_Closed : 0, thickness);
    }
    void Triangle(ImVec2 a, ImVec2 b, ImVec2 c) const {
        if (visible) list->AddTriangleFilled(P(a.x, a.y), P(b.x, b.y), P(c.x, c.y), color);
    }
    void RectOutline(float x0, float y0, float x1, float y1, float radiusU) const {
        if (visible) list->AddRect(P(x0, y0), P(x1, y1), color, radiusU * u, 0, t);
    }
    void RectFilled(float x0, float y0, float x1, float y1, float radiusU, uint32_t col) const {
        if (AlphaOf(col) != 0) list->AddRectFilled(P(x0, y0), P(x1, y1), col, radiusU * u);
    }
    // A closed circle of `points` points, the last segment closing it (radius in pixels).
    void CirclePath(float x, float y, float radius, int points) const {
        // Stops one step short of the full turn, so the first point isn't repeated. 24 points make
        // 23 segments over 345 degrees, and closing the path adds the last 15.
        const float turn = 2.0f * IM_PI * float(points - 1) / float(points);
        list->PathArcTo(P(x, y), radius, 0.0f, turn, points - 1);
    }
    void CircleFilled(float x, float y, float radius, int points, uint32_t col) const {
        if (AlphaOf(col) == 0 || radius < 0.5f) {
            return;
        }
        CirclePath(x, y, radius, points);
        list->PathFillConvex(col);
    }
    void CircleOutline(float x, float y, float radius, int points, float thickness) const {
        if (!visible) return;
        CirclePath(x, y, radius, points);
        list->PathStroke(color, ImDrawFlags_Closed, thickness);
    }
    void Ellipse(float x, float y, float rx, float ry, int points) const {
        if (!visible) return;
        for (int i = 0; i < points; ++i) {
            const float a = 2.0f * IM_PI * float(i) / float(points);
            list->PathLineTo(P(x + rx * std::cos(a), y + ry * std::sin(a)));
        }
        list->PathStroke(color, ImDrawFlags_Closed, t);
    }
};

void DrawLever(const Pen& p) {
    p.RectFilled(-3, -1, 3, 11, 3, p.fill);
    p.RectOutline(-3, -1, 3, 11, 3);
}

void DrawDPad(const Pen& p, int code) {
    p.Poly({{-4, -10}, {4, -10}, {4, -4}, {10, -4}, {10, 4}, {4, 4}, {4, 10}, {-4, 10}, {-4, 4}, {-10, 4}, {-10, -4}, {-4, -4}},
           true, p.color, p.t);
    // 39 keeps the up arrow, 40 the down arrow and 41 the left and right pair. Other codes that
    // arrive here get all four, so an unknown code still shows something.
    const bool all = code != 39 && code != 40 && code != 41;
    if (all || code == 39) p.Triangle({0, -8}, {-3, -4}, {3, -4});
    if (all || code == 40) p.Triangle({0, 8}, {-3, 4}, {3, 4});
    if (all || code == 41) {
        p.Triangle({-8, 0}, {-4, -3}, {-4, 3});
        p.Triangle({8, 0}, {4, -3}, {4, 3});
    }
}

void DrawMouse(const Pen& p, bool rightButton) {
    p.RectOutline(-7, -10, 7, 10, 7);
    p.Line(-7, -2, 7, -2);
    p.Line(0, -10, 0, -2);
    if (rightButton)
        p.RectFilled(2, -8, 5, -4, 1, p.color);
    else
        p.RectFilled(-5, -8, -2, -4, 1, p.color);
}

// Called only for codes with an empty label. Their box is 1.18 by 1.16 text sizes, about 24.4 by
// 24 units, so shapes must stay within 12 units of the centre.
void DrawPictogram(const Pen& p, int code) {
    const float u = p.u;
    switch (code) {
    case 13:
        p.Line(-8, -1, -2, -1);
        p.Line(2, -1, 8, -1);
        p.Line(-8, -1, -5, -4);
        p.Line(-8, -1, -5, 2);
        p.Line(8, -1, 5, -4);
        p.Line(8, -1, 5, 2);
        break;
    case 22:
    case 31:
        for (float y : {-4.0f, 0.0f, 4.0f}) p.Line(-5, y, 5, y);
        break;
    case 23:
        p.RectOutline(-6, -5, 2, 1, 1);
        p.RectOutline(-2, -1, 6, 5, 1);
        break;
    case 24:
        p.Line(-4, -4, 4, 4);
        p.Line(4, -4, -4, 4);
        break;
    case 25:
        p.CircleOutline(0, 0, 4.7f * u - 0.5f, 20, p.t);
        break;
    case 26:
        p.Poly({{-4.5f, -4.5f}, {4.5f, -4.5f}, {4.5f, 4.5f}, {-4.5f, 4.5f}}, true, p.color, p.t);
        break;
    case 27:
        p.Poly({{0, -5.5f}, {6, 5}, {-6, 5}}, true, p.color, p.t);
        break;
    case 32:
        p.Line(0, -2, 0, 4);
        p.Line(0, -7, 0, -5);
        p.Line(-6, -5, -4, -3);
        p.Line(6, -5, 4, -3);
        break;
    case 33:
    case 34:
    case 35:
    case 36: {
        // South, east, west, north with y downward, matching PadGlyphIndex's button numbers. Code
        // 34 is index 1, so the right dot at {7, 0} is filled and the other three are rings.
        const float dots[4][2] = {{0, 7}, {7, 0}, {-7, 0}, {0, -7}};
        for (int i = 0; i < 4; ++i) {
            if (i == code - 33)
                p.CircleFilled(dots[i][0], dots[i][1], 3.5f * u, 16, p.color);
            else
                p.CircleOutline(dots[i][0], dots[i][1], 2.6f * u - 0.5f, 16, std::max(u, 0.8f));
        }
        break;
    }
    case 37:
        p.Ellipse(0, 4, 6, 3, 20);
        p.Line(0, 3, -2, -3);
        p.CircleFilled(-2, -4, 3.3f * u, 16, p.color);
        break;
    case 42:
        DrawMouse(p, false);
        break;
    case 46:
        DrawMouse(p, true);
        break;
    case 47:
        DrawLever(p);
        p.CircleOutline(0, -4, 4.2f * u - 0.5f, 20, p.t);
        break;
    case 48:
        DrawLever(p);
        p.CircleFilled(0, -4, 4.2f * u, 20, p.fill);
        p.CircleOutline(0, -4, 4.2f * u - 0.5f, 20, p.t);
        p.CircleOutline(0, -4, 5.6f * u - 0.5f, 24, 1.4f * p.t);
        break;
    case 49:
        p.RectFilled(-5, -7, -1.5f, 7, 1, p.color);
        p.RectFilled(1.5f, -7, 5, 7, 1, p.color);
        break;
    case 50:
        DrawLever(p);
        p.Line(-9, -6, -3, -6);
        p.Line(3, -6, 9, -6);
        p.Line(6, -9, 9, -6);
        p.Line(6, -3, 9, -6);
        break;
    default:  // 38 to 41, and every unknown code
        DrawDPad(p, code);
        break;
    }
}

}  // namespace

std::string KeyName(int code) { return Label(code); }

float GlyphHeight(float size) { return 1.16f * size; }

// One character gives 0.43 + 0.48 = 0.91 and is raised to 1.18, as is an empty label; two give
// 1.34, so the minimum no longer counts.
float KeyCapWidth(int code, float size) {
    const float n = float(std::char_traits<char>::length(Label(code)));
    return std::max(0.43f * n + 0.48f, 1.18f) * size;
}

// Lower-cases its own copy of the name, A to Z alone so that the locale plays no part, then looks
// for each word anywhere in it.
int ControllerFamily(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    // PlayStation words first: some third-party pads name both.
    for (const char* w : {"playstation", "dualshock", "dualsense", "ps4", "ps5", "sony"})
        if (has(w)) return FamilyPlayStation;
    for (const char* w : {"xbox", "xinput", "x-box", "microsoft"})
        if (has(w)) return FamilyXbox;
    return FamilyOther;
}

// The caller must pass button 0 to 3: 4 for Xbox would give 19, the "LB" cap. A family other than
// the two tested uses the row at 33.
int PadGlyphIndex(int family, int button) {
    if (family == FamilyPlayStation) return 24 + button;
    if (family == FamilyXbox) return 15 + button;
    return 33 + button;
}

namespace {

// A glyph's box and pen: the frame, the label and the pictogram are drawn from it.
struct GlyphBox {
    // Members are initialised in this declared order, and later ones are computed from earlier
    // ones: u needs h, t needs u, right needs w, cx needs left, fill needs alpha. Reordering them
    // would read unset values.
    float h, w, u, t, left, top, right, bottom, cx, cy;
    uint32_t alpha, fill;
    bool visible;
    // The fill's alpha is a whole-number division: 255 gives 16, 16 gives 1, and 15 gives 240 /
    // 255 = 0, so no fill is drawn. At text size 24 a unit is 27.84 / 24 = 1.16 pixels.
    GlyphBox(int code, const ImVec2& pos, float size, uint32_t color)
        : h(GlyphHeight(size)), w(KeyCapWidth(code, size)), u(h / 24.0f), t(std::max(1.5f * u, 1.0f)), left(pos.x),
          top(pos.y), right(pos.x + w), bottom(pos.y + h), cx(left + w * 0.5f), cy(top + h * 0.5f), alpha(AlphaOf(color)),
          fill(WithAlpha(color, alpha * 16 / 255)), visible(alpha != 0) {}
};

// DrawMovedGlyph describes these same edges, radii and the underline to the cache, so a change of
// shape here has to be made there too.
void DrawFrame(ImDrawList* list, int code, const GlyphBox& b, uint32_t color) {
    const Pen pen{list, b.cx, b.cy, b.u, b.t, color, b.fill, b.visible};
    const float u = b.u;
    switch (FrameOf(code)) {
    case Frame::Circle: {
        const float r = 0.44f * b.h;
        pen.CircleFilled(0, 0, r, 24, b.fill);
        pen.CircleOutline(0, 0, r - 0.5f, 24, b.t);
        break;
    }
    case Frame::Cap:
        if (AlphaOf(b.fill) != 0)
            list->AddRectFilled(ImVec2(b.left + u, b.top + u), ImVec2(b.right - u, b.bottom - u), b.fill, 4 * u);
        if (b.visible) list->AddRect(ImVec2(b.left + u, b.top + u), ImVec2(b.right - u, b.bottom - u), color, 4 * u, 0, b.t);
        if (b.visible && IsKeyboardCap(code))
            list->AddLine(ImVec2(b.left + 4 * u + 0.5f, b.bottom - 4 * u + 0.5f),
                          ImVec2(b.right - 4 * u + 0.5f, b.bottom - 4 * u + 0.5f), color, std::max(u, 0.7f));
        break;
    case Frame::None:
        break;
    }
}

// Where a labelled glyph sets its letters.
struct Letters {
    ImFont* font = nullptr;  // null: nothing to set
    float size = 0;
    ImVec2 at, extent;
};

// Returns a null font when there is nothing to set: no label, a transparent colour, or no font
// from caller or draw list.
Letters LettersOf(ImDrawList* list, ImFont* font, int code, const GlyphBox& b, float size) {
    Letters out;
    const char* label = Label(code);
    if (!*label || !b.visible) return out;
    ImFont* f = font ? font : list->_Data->Font;
    if (!f) return out;
    float textSize = 0.76f * size;
    if (textSize <= 0.0f) textSize = f->FontSize;
    // The label's measures, kept for the font as it stands (its glyph table included).
    struct Measure {
        const ImFont* font = nullptr;
        const ImFontGlyph* glyphs = nullptr;
        ImTextureID texture{};
        int glyphCount = 0, code = -1;
        float fontSize = 0, size = 0;
        ImVec2 extent;
        float inkTop = 0, inkBottom = 0;
    };
    static Measure kept[64];
    // Labels that share a slot replace each other and are measured again; the full comparison
    // below keeps them from being mixed up. The mask needs the table size to be a power of two.
    Measure& m = kept[(uint32_t(code) * 31u + std::bit_cast<uint32_t>(textSize)) & 63u];
    const ImTextureID texture = f->ContainerAtlas ? f->ContainerAtlas->TexID : ImTextureID{};
    // The glyph data, count and texture are compared too, because an atlas rebuilt in place can
    // change the glyphs behind the same font pointer. An unused slot has a null font and can't
    // match.
    if (m.font != f || m.glyphs != f->Glyphs.Data || m.texture != texture || m.glyphCount != f->Glyphs.Size ||
        m.code != code || m.fontSize != f->FontSize || m.size != textSize) {
        const ImVec2 extent = f->CalcTextSizeA(textSize, 1000.0f, 0.0f, label);
        // The letters' own ink is centred, not their line box (whose descender room puts a
        // capital high, its top bar on the cap's edge, where a screen filter reads "E" as "L");
        // a keyboard cap centres them in the room above its underline.
        float inkTop = extent.y, inkBottom = 0.0f;
        const float k = textSize / f->FontSize;
        // The ink bounds start inverted, at the bottom and the top, and glyphs pull them apart. A
        // letter the font lacks is passed over, not measured by its fallback.
        for (const char* c = label; *c; ++c)
            if (const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(static_cast<unsigned char>(*c)))) {
                inkTop = std::min(inkTop, g->Y0 * k);
                inkBottom = std::max(inkBottom, g->Y1 * k);
            }
        // Still inverted when no glyph was found; the whole line box is centred instead.
        if (inkBottom <= inkTop) inkTop = 0.0f, inkBottom = extent.y;
        m = {f, f->Glyphs.Data, texture, f->Glyphs.Size, code, f->FontSize, textSize, extent, inkTop, inkBottom};
    }
    const ImVec2 extent = m.extent;
    const float inkTop = m.inkTop, inkBottom = m.inkBottom;
    const float u = b.u;
    // The room runs from inside the top outline to the underline. With t at 1.5 u that is 2.5 u to
    // 20 u below the box's top, so the middle is 11.25 u, 0.75 u above the centre.
    const float middle = IsKeyboardCap(code) ? (b.top + u + b.t + b.bottom - 4 * u) * 0.5f : b.cy;
    out.font = f;
    out.size = textSize;
    out.at = ImVec2(b.cx - extent.x * 0.5f, middle - (inkTop + inkBottom) * 0.5f);
    out.extent = extent;
    return out;
}

// Passing the clip rectangle makes ImGui trim the letter quads on the CPU, so the vertices depend
// on where the label meets the clip edge. DrawMovedGlyph therefore moves kept letters only if they
// lie wholly inside.
void SetLetters(ImDrawList* list, int code, const Letters& l, uint32_t color) {
    if (!l.font) return;
    const ImVec2 clipMin = list->GetClipRectMin(), clipMax = list->GetClipRectMax();
    const ImVec4 clip(clipMin.x, clipMin.y, clipMax.x, clipMax.y);
    list->AddText(l.font, l.size, l.at, color, Label(code), nullptr, 0.0f, &clip);
}

// A glyph drawn where it may have moved since it was kept: a framed label is kept to be moved
// along (and replayed as it is where it stands still), anything else is kept for its place.
void DrawMovedGlyph(ImDrawList* list, ImFont* font, int code, const ImVec2& pos, float size, uint32_t color) {
    const GlyphBox b(code, pos, size, color);
    const Letters letters = *Label(code) ? LettersOf(list, font, code, b, size) : Letters{};
    // A framed label is kept as its frame, moved along, and its letters, which ImGui sets on the
    // whole pixel below their place and so move by whole pixels.
    DrawCache::Anchors parts[2];
    DrawCache::Anchors& frame = parts[0];
    const float u = b.u;
    bool framed = true;
    switch (FrameOf(code)) {
    case Frame::Circle: {
        const float r = 0.44f * b.h;
        frame.X(b.cx, r, r).Y(b.cy, r, r);
        break;
    }
    case Frame::Cap: {
        const float reach = 4 * u + 0.5f;
        frame.X(b.left + u, 0, reach).X(b.right - u, reach, 0).Y(b.top + u, 0, reach).Y(b.bottom - u, reach, 0);
        if (IsKeyboardCap(code))
            frame.X(b.left + 4 * u + 0.5f, 0, 0.5f).X(b.right - 4 * u + 0.5f, 0, 0.5f).Y(b.bottom - 4 * u + 0.5f, 0, 0.5f);
        break;
    }
    case Frame::None:
        framed = false;
        break;
    }
    // The bound keeps IM_FLOOR's conversion to int in range, and NaN fails it too. Framed
    // pictograms have no letters and so skip this branch.
    if (framed && letters.font && std::fabs(letters.at.x) < 1e6f && std::fabs(letters.at.y) < 1e6f) {
        const ImVec2 whole(IM_FLOOR(letters.at.x), IM_FLOOR(letters.at.y));
        const ImVec2 clipMin = list->GetClipRectMin(), clipMax = list->GetClipRectMax();
        const float margin = 2.0f + 0.5f * letters.size;
        // The margin must fit inside the clip rectangle as well: for letters of 20 pixels it is 2
        // + 10 = 12 on each side. Labels nearer the edge are kept for their place.
        if (whole.x - margin >= clipMin.x && whole.y - margin >= clipMin.y &&
            whole.x + letters.extent.x + margin <= clipMax.x && whole.y + letters.extent.y + margin <= clipMax.y) {
            parts[1].X(whole.x, 0, letters.extent.x + margin).Y(whole.y, 0, letters.extent.y + margin);
            DrawCache::Key key("framed glyph");
            // The place is left out of this key since the anchors carry it, so one kept drawing
            // can serve a glyph wherever it moves.
            key.Add(uint32_t(code)).Add(size).Add(color).Add(static_cast<const void*>(letters.font)).Add(letters.size);
            DrawCache::DrawMoved(list, key, parts, [&] { DrawFrame(list, code, b, color); },
                                 [&] { SetLetters(list, code, letters, color); });
            return;
        }
    }
    // Here the position is part of the key, so a glyph that moves gets a different key and is not
    // shifted from its old place.
    DrawCache::Key key("button glyph");
    key.Add(uint32_t(code)).Add(pos.x).Add(pos.y).Add(size).Add(color).Add(static_cast<const void*>(font));
    DrawCache::Draw(list, key, [&] {
        DrawFrame(list, code, b, color);
        if (*Label(code)) SetLetters(list, code, letters, color);
        else DrawPictogram(Pen{list, b.cx, b.cy, b.u, b.t, color, b.fill, b.visible}, code);
    });
}

}  // namespace

// A null list has to be stopped here, as the code beyond reads the clip rectangle and the shared
// font through it.
void DrawButtonGlyph(ImDrawList* list, ImFont* font, int code, const ImVec2& pos, float size, uint32_t color) {
    if (!list) return;
    DrawMovedGlyph(list, font, code, pos, size, color);
}

}  // namespace Vorn::Input

#pragma once
// The 48 x 48 grid of the upgrade and recipe-step cards: a card of side s at (x, y) maps grid
// point (gx, gy) to design (x + gx * s / 48, y + gy * s / 48); radii, thicknesses and roundings
// in grid units scale the same way.
#include <imgui.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct CardGrid {
    const UI::Canvas& canvas;
    float x, y, s;

    float Unit() const { return s / 48; }
    ImVec2 P(float gx, float gy) const { return canvas.Map(x + gx * Unit(), y + gy * Unit()); }
    float L(float g) const { return g * Unit() * canvas.scale; }
    ImDrawList* List() const { return canvas.list; }

    void Box(float gx, float gy, float w, float h, uint32_t colour, float rounding = 0) const {
        List()->AddRectFilled(P(gx, gy), P(gx + w, gy + h), colour, L(rounding));
    }
    void Disc(float gx, float gy, float r, uint32_t colour) const {
        if ((colour & IM_COL32_A_MASK) == 0 || L(r) < 0.5f) return;
        List()->AddCircleFilled(P(gx, gy), L(r), colour, 28);
    }
    void Oval(float gx, float gy, float rx, float ry, uint32_t colour) const {
        UI::FillEllipse(List(), P(gx, gy), L(rx), L(ry), colour);
    }
    void Rule(float x1, float y1, float x2, float y2, uint32_t colour, float thickness) const {
        List()->AddLine(P(x1, y1), P(x2, y2), colour, L(thickness));
    }
    void Ring(float gx, float gy, float r, uint32_t colour, float thickness) const {
        if ((colour & IM_COL32_A_MASK) == 0 || L(r) < 0.5f) return;
        List()->AddCircle(P(gx, gy), L(r), colour, 0, L(thickness));
    }
    // The closed outline of an oval in the card's outline colour.
    void OvalOutline(float gx, float gy, float rx, float ry) const {
        UI::PathEllipse(List(), P(gx, gy), L(rx), L(ry), 0, 0);
        List()->PathStroke(OutlineColour(), ImDrawFlags_Closed, L(1.5f));
    }
    void Shape(std::initializer_list<std::pair<float, float>> points, uint32_t colour, bool outlined = false) const {
        std::vector<ImVec2> mapped;
        for (const auto& p : points) mapped.push_back(P(p.first, p.second));
        List()->AddConvexPolyFilled(mapped.data(), int(mapped.size()), colour);
        if (outlined) List()->AddPolyline(mapped.data(), int(mapped.size()), OutlineColour(), ImDrawFlags_Closed, L(1.5f));
    }
    // The upper half of a disc, through `points` points from angle pi to 2 pi.
    void HalfDisc(float gx, float gy, float r, int points, uint32_t colour) const {
        if ((colour & IM_COL32_A_MASK) == 0 || L(r) < 0.5f) return;
        const ImVec2 c = P(gx, gy);
        for (int k = 0; k < points; ++k) {
            const float a = 3.14159265f + 3.14159265f * float(k) / float(points - 1);
            List()->PathLineTo(ImVec2(c.x + std::cos(a) * L(r), c.y + std::sin(a) * L(r)));
        }
        List()->PathFillConvex(colour);
    }
    void SpeedLines(float gx, float gy) const {
        for (int i = 0; i < 3; ++i) {
            const float from = i == 1 ? gx - 2 : gx;
            Rule(from, gy + 5 * float(i), gx + 5, gy + 5 * float(i), UI::Theme.Border, 1.8f);
        }
    }
    void Sparkle(float gx, float gy, float r) const {
        const ImVec2 star[8] = {P(gx, gy - r), P(gx + r / 4, gy - r / 4), P(gx + r, gy), P(gx + r / 4, gy + r / 4),
                                P(gx, gy + r), P(gx - r / 4, gy + r / 4), P(gx - r, gy), P(gx - r / 4, gy - r / 4)};
        UI::FillConcave(List(), star, 8, UI::Theme.Highlight);
    }
    void Shadow(float rx) const { Oval(24, 42, rx, 3, UI::Theme.Muted); }
    static uint32_t OutlineColour() { return UI::Alpha(UI::Theme.Ink, 120); }
};

constexpr uint32_t CardHex(uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255); }

}  // namespace Tamsek

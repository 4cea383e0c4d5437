/*
 * Finds free places for labels in two ways. LabelDodge works in screen pixels, moves a rectangle
 * only up or down and adds the result to the list it is given, which PlacedLabels can supply for
 * the current frame. PlaceLabel works in design units, scans a grid around the anchor and leaves
 * it to the caller to reserve the result.
 */
#include "Games/Tamsek/UI/Labels.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace Tamsek::UI {

namespace {

// The comparisons are strict, so a gap of exactly m counts as clear.
bool Overlaps(const LabelRect& a, const LabelRect& b, float m) {
    return a.left < b.right + m && b.left < a.right + m && a.top < b.bottom + m && a.bottom + m > b.top;
}

bool OverlapsAny(const std::vector<LabelRect>& list, const LabelRect& r, float m) {
    for (const LabelRect& p : list)
        if (Overlaps(r, p, m)) return true;
    return false;
}

LabelRect Shifted(LabelRect r, float d) {
    r.top += d;
    r.bottom += d;
    return r;
}

// Moving down costs 2.5 times as much: 10 down weighs the same as 25 up.
float Cost(float d) { return d < 0 ? -d : 2.5f * d; }

}  // namespace

std::vector<LabelRect>& PlacedLabels() {
    static std::vector<LabelRect> list;
    static int frame = -1;
    if (ImGui::GetCurrentContext()) {
        const int now = ImGui::GetFrameCount();
        if (now != frame) {
            list.clear();
            frame = now;
        }
    }
    return list;
}

float LabelDodge(std::vector<LabelRect>& list, const LabelRect& rect, float m, float reach) {
    if (!OverlapsAny(list, rect, m)) {
        list.push_back(rect);
        return 0;
    }
    std::vector<float> candidates;
    candidates.reserve(list.size() * 2);
    for (const LabelRect& p : list) {
        // These shifts put the label just past either edge of a listed rectangle; the extra half
        // pixel keeps rounding from eating into the margin.
        candidates.push_back(p.top - m - rect.bottom - 0.5f);
        candidates.push_back(p.bottom + m - rect.top + 0.5f);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](float a, float b) { return Cost(a) < Cost(b); });
    for (float d : candidates) {
        if (std::fabs(d) > reach) continue;
        const LabelRect moved = Shifted(rect, d);
        if (OverlapsAny(list, moved, m)) continue;
        list.push_back(moved);
        return d;
    }
    // No shift fits: the label stays put, yet is listed so that later ones avoid it.
    list.push_back(rect);
    return 0;
}

bool RectsOverlap(const DesignRect& a, const DesignRect& b) {
    return a.x < b.x + b.width + 6 && b.x < a.x + a.width + 6 && a.y < b.y + b.height + 6 && b.y < a.y + a.height + 6;
}

DesignRect PlaceLabel(float ax, float ay, float w, float h, const std::vector<DesignRect>& reserved) {
    auto clampX = [w](float x) { return x > 1264 - w ? 1264 - w : (x < 24 ? 24.0f : x); };
    auto clampY = [h](float y) { return y > 772 - h ? 772 - h : (y < 24 ? 24.0f : y); };
    const float x0 = ax - w / 2, y0 = ay - h - 8;
    DesignRect best{clampX(x0), clampY(y0), w, h};
    float bestCost = 0;
    bool found = false;
    for (int i = -8; i <= 8; ++i) {
        const float y = clampY(y0 + float(i) * (h + 8) / 2);
        for (int j = -8; j <= 8; ++j) {
            const float x = clampX(x0 + float(j) * (w + 8) / 2);
            // Two blocked zones at the top, 420 by 168 at the left and 360 by 104 from x = 1240,
            // both with the 6 unit gap.
            if (x < 426 && x + w + 6 > 0 && y < 174 && y + h + 6 > 0) continue;
            if (x < 1606 && x + w + 6 > 1240 && y < 110 && y + h + 6 > 0) continue;
            const DesignRect candidate{x, y, w, h};
            bool taken = false;
            for (const DesignRect& r : reserved)
                if (RectsOverlap(candidate, r)) {
                    taken = true;
                    break;
                }
            if (taken) continue;
            float cost = (y - y0) * (y - y0) + (x - x0) * (x - x0);
            // Reaching below the anchor costs as much as 40 units of distance (40 squared).
            if (y + h > ay) cost += 1600;
            if (!found || cost < bestCost) {
                best = candidate;
                bestCost = cost;
                found = true;
            }
        }
    }
    // With every grid spot blocked this is still the clamped preferred position.
    return best;
}

}  // namespace Tamsek::UI

#pragma once
// Placement of labels over the kitchen so they do not cover each other: the frame's list of taken
// screen rectangles, a vertical dodge for bubbles that stay over their anchor, and a grid search
// for order tickets that may wander from their guest. Main thread only.
#include <vector>

namespace Tamsek::UI {

struct LabelRect {
    float left = 0, top = 0, right = 0, bottom = 0;  // screen pixels
};
struct DesignRect {
    float x = 0, y = 0, width = 0, height = 0;  // design units
};

// The current ImGui frame's list, emptied when the frame counter moved on.
std::vector<LabelRect>& PlacedLabels();
// The vertical shift (pixels) that keeps the rectangle clear of the list; the shifted rectangle
// is added to the list.
float LabelDodge(std::vector<LabelRect>& list, const LabelRect& rect, float margin, float reach);
// True when the two come closer than 6 units.
bool RectsOverlap(const DesignRect& a, const DesignRect& b);
// The rectangle chosen for a ticket hanging from the anchor; not added to reserved.
DesignRect PlaceLabel(float anchorX, float anchorY, float width, float height, const std::vector<DesignRect>& reserved);

}  // namespace Tamsek::UI

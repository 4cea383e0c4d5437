#pragma once
// Named control rectangles (window pixels) that the screens record for the touch tour and the
// captures to aim at. The screens mark a control every frame it is shown; a new interface frame
// forgets the last one's marks.
#include <string>

namespace Tamsek::TourControls {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

void Mark(const std::string& id, const Rect& rect);
bool Find(const std::string& id, Rect& out);
void Clear();

}  // namespace Tamsek::TourControls

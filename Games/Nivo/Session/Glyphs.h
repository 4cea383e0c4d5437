#pragma once
// A key or pad glyph the painters queued while the canvas frame was drawn; the interface frame
// draws the queue over it (Glyphs.cpp).
#include <cstdint>

namespace Nivo {

struct QueuedGlyph {
    int32_t glyph = 0;
    double x = 0, y = 0, size = 0;  // framebuffer pixels
    uint32_t colour = 0;
};

}  // namespace Nivo

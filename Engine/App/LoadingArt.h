#pragma once
// The loading screen's pictures: pixel-art stickers, badges and "made with" labels stored as
// letter grids (one palette letter a pixel), turned into RGBA images with a white die-cut outline
// and smoothed with Scale2x.
#include <cstdint>
#include <vector>

namespace Vorn::Loading {

// Rows separated by line feeds; a last row without one is still a row.
struct StickerArt {
    const char* name;  // for error messages
    const char* rows;
};

struct StickerImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // RGBA, top row first
};

struct LoadingStyle {
    const StickerArt* stickers;
    int32_t count;
    const StickerArt* badge;  // null for none
    uint32_t wallColour;      // 0xRRGGBB
    uint32_t patternColour;
    bool tiled;  // tile grout on the wall; otherwise a dot pattern
};

// Grid plus a one-pixel margin and a white outline round every opaque pixel. Throws
// "Empty sticker: <name>" and "Sticker '<name>' uses unknown colour '<c>'".
StickerImage ParseSticker(const StickerArt& art);
// The Scale2x (EPX) rule: twice the width and height, diagonal edges smoothed.
StickerImage Scale2x(const StickerImage& image);

const LoadingStyle& DefaultStyle();
const LoadingStyle& KitchenStyle();  // the kitchen game's
// Both named "made with Vorn": 114 x 27 on one line, 68 x 48 stacked for narrow canvases.
const StickerArt& OneLineLabel();
const StickerArt& StackedLabel();

}  // namespace Vorn::Loading

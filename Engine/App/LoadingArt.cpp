/*
 * Turns letter grids into RGBA images and hands out the built-in styles and labels. ParseSticker
 * splits a grid into rows, maps each letter through a fixed palette and then rings the result in
 * white; Scale2x doubles an image and can be applied repeatedly. Nothing here keeps state between
 * calls, and the styles are constants, so references to them stay valid for the whole run.
 */
#include "Engine/App/LoadingArt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Vorn::Loading {

namespace {

#include "Engine/App/LoadingArt.inc"

constexpr LoadingStyle kDefaultStyle{kDefaultStickers, 14, &kVornBadge, 0x273936, 0x3A4B47, false};
constexpr LoadingStyle kKitchenStyle{kKitchenStickers, 18, &kPimAndPosy, 0x25685E, 0x1F5B52, true};
// A style holds a bare pointer and a hand-written count, so these assertions stop the build when a
// sticker is added or removed without changing the count.
static_assert(sizeof kDefaultStickers / sizeof kDefaultStickers[0] == 14);
static_assert(sizeof kKitchenStickers / sizeof kKitchenStickers[0] == 18);

// Returns false for a letter outside the palette; '.' is transparent.
bool PaletteColour(char letter, uint8_t out[4]) {
    struct Entry {
        char letter;
        uint32_t rgb;
    };
    static constexpr Entry kPalette[] = {
        {'k', 0x273936}, {'c', 0xFAF5E6}, {'p', 0xFFFCF0}, {'w', 0xFFFFFF}, {'l', 0xE0DAC7}, {'m', 0x6F786B},
        {'t', 0x25685E}, {'T', 0x317D6D}, {'u', 0x8CC7A1}, {'e', 0x4F9A5C}, {'r', 0xBB5336}, {'R', 0x8A3624},
        {'o', 0xE58A62}, {'g', 0xDEA74B}, {'G', 0xB07A2A}, {'y', 0xF4D98E}, {'b', 0x7E3F22}, {'B', 0x54301C},
        {'n', 0xC9965F},
    };
    if (letter == '.') {
        // Alpha becomes 0 as well, which is what the outline step later tests. Letters are
        // case-sensitive: 't' and 'T' are different colours.
        std::memset(out, 0, 4);
        return true;
    }
    for (const Entry& e : kPalette) {
        if (e.letter != letter) continue;
        // Unpacks 0xRRGGBB from the top byte down: 0xF4D98E gives 244, 217, 142.
        out[0] = static_cast<uint8_t>(e.rgb >> 16);
        out[1] = static_cast<uint8_t>(e.rgb >> 8);
        out[2] = static_cast<uint8_t>(e.rgb);
        out[3] = 255;
        return true;
    }
    return false;
}

std::vector<std::string> SplitRows(const char* text) {
    std::vector<std::string> rows;
    std::string row;
    bool open = false;  // characters since the last line feed
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n') {
            rows.push_back(row);
            row.clear();
            open = false;
        } else {
            row += *p;
            open = true;
        }
    }
    // Keeps a last row that has no line feed: "k.\nkk" and "k.\nkk\n" both give two rows.
    if (open) rows.push_back(row);
    return rows;
}

}  // namespace

StickerImage ParseSticker(const StickerArt& art) {
    const std::string name = art.name ? art.name : "";
    const std::vector<std::string> rows = SplitRows(art.rows);
    size_t longest = 0;
    for (const std::string& r : rows) longest = std::max(longest, r.size());
    // A grid of line feeds alone has rows but no width, so it is refused like one without rows.
    if (rows.empty() || longest == 0) throw std::runtime_error("Empty sticker: " + name);

    StickerImage image;
    // The margin leaves room for the outline on each side: a 9 x 9 grid becomes 11 x 11.
    image.width = static_cast<int32_t>(longest + 2);
    image.height = static_cast<int32_t>(rows.size() + 2);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    for (size_t j = 0; j < rows.size(); ++j) {
        for (size_t i = 0; i < rows[j].size(); ++i) {
            // Cell (i, j) lands at (i + 1, j + 1). Cells past the end of a short row keep the
            // zeros from assign.
            uint8_t* px = &image.pixels[((j + 1) * image.width + i + 1) * 4];
            if (!PaletteColour(rows[j][i], px))
                throw std::runtime_error("Sticker '" + name + "' uses unknown colour '" + rows[j][i] + "'");
        }
    }

    // The die-cut outline, judged on the image before any outline pixel is added.
    const std::vector<uint8_t> before = image.pixels;
    // Positions outside the image count as transparent, so border pixels need no special case.
    // Reading the copy keeps the ring one pixel wide; freshly written white pixels would otherwise
    // spread to their own neighbours.
    auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height &&
               before[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0;
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (opaque(x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = (dx || dy) && opaque(x + dx, y + dy);
            if (near) std::memset(&image.pixels[(static_cast<size_t>(y) * image.width + x) * 4], 255, 4);
        }
    }
    return image;
}

// Each pixel becomes a 2 x 2 block whose corners may take a neighbour's value. Whole RGBA values
// are compared and copied, never mixed, so no new colours arise.
StickerImage Scale2x(const StickerImage& src) {
    StickerImage out;
    out.width = src.width * 2;
    out.height = src.height * 2;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    auto at = [&](int x, int y) -> uint32_t {
        x = std::clamp(x, 0, src.width - 1);
        y = std::clamp(y, 0, src.height - 1);
        uint32_t v;
        std::memcpy(&v, &src.pixels[(static_cast<size_t>(y) * src.width + x) * 4], 4);
        return v;
    };
    auto put = [&](int x, int y, uint32_t v) { std::memcpy(&out.pixels[(static_cast<size_t>(y) * out.width + x) * 4], &v, 4); };
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const uint32_t p = at(x, y), above = at(x, y - 1), below = at(x, y + 1), left = at(x - 1, y),
                           right = at(x + 1, y);
            uint32_t tl = p, tr = p, bl = p, br = p;
            // Opposite neighbours that match mean a line or flat area, which is left alone. With
            // left and above A and the other three pixels B, only the top left corner turns to A.
            if (above != below && left != right) {
                if (left == above) tl = above;
                if (above == right) tr = right;
                if (left == below) bl = left;
                if (right == below) br = right;
            }
            put(2 * x, 2 * y, tl);
            put(2 * x + 1, 2 * y, tr);
            put(2 * x, 2 * y + 1, bl);
            put(2 * x + 1, 2 * y + 1, br);
        }
    }
    return out;
}

const LoadingStyle& DefaultStyle() { return kDefaultStyle; }
const LoadingStyle& KitchenStyle() { return kKitchenStyle; }
const StickerArt& OneLineLabel() { return kOneLine; }
const StickerArt& StackedLabel() { return kStacked; }

}  // namespace Vorn::Loading

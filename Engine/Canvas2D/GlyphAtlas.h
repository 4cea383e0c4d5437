#pragma once
// Glyph rasterisation, the dilation of stroked glyphs and the records of the glyph atlas.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorn::Canvas2D {

struct Font;

struct GlyphKey {
    int32_t font = 0;
    int32_t glyph = 0;
    int32_t size = 0;      // raster pixels × 64
    int32_t subpixel = 0;  // quarters of a pixel, 0..3
    int32_t dilation = 0;  // raster pixels × 4
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        int64_t h = (int64_t(k.glyph) * 9176) ^ (int64_t(k.subpixel) * 7) ^ (int64_t(k.dilation) * 0x1FFFF) ^
                    (int64_t(k.size) * 31) ^ (int64_t(k.font) * 1000003);
        return static_cast<size_t>(h);
    }
};

GlyphKey MakeGlyphKey(int font, int glyph, double size, int subpixel, double dilation);

// All zero for a glyph without pixels or one that can never fit.
struct AtlasEntry {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen on the baseline to the top-left corner, y down
};

struct GlyphBitmap {
    GlyphKey key;
    std::vector<uint8_t> pixels;  // width × height coverage, rows from the top
    int width = 0, height = 0;
    int left = 0, top = 0;
};

struct GlyphJob {
    GlyphKey key;
    const Font* font = nullptr;
    int glyph = 0;
    double size = 0;
    int subpixel = 0;
    double dilation = 0;
};

// The largest side the atlas can ever have; no bitmap wider or taller than this less 2 fits.
constexpr int kAtlasLimit = 4096;
constexpr int kAtlasStartSize = 1024;
// Entries the atlas holds at most. Glyphs without pixels (spaces, glyphs too large) take no
// room in the atlas, so a text whose size changes every frame would otherwise add entries for
// ever; at the bound the atlas starts afresh as when it is full.
constexpr size_t kAtlasMaxEntries = size_t(1) << 16;

GlyphBitmap RasterizeGlyph(const Font& font, const GlyphKey& key, int glyph, double size, int subpixel,
                           double dilation);
// Grows coverage outward by radius pixels (direct window up to 3, distance transforms above).
// searched, when given, counts the pixels whose direct window had to be read offset by offset.
void DilateCoverage(std::vector<uint8_t>& pixels, int width, int height, double radius, size_t* searched = nullptr);
// Squared distance transform of one line of n samples (lower envelope of parabolas).
void DistanceTransform1D(const double* f, int n, double* d, int* v, double* z);

}  // namespace Vorn::Canvas2D

// Glyph coverage drawn with FreeType into a white RGBA bitmap (grayscale anti-aliasing).
#include "Engine/Text/TextEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace Vorn::Text {

// Glyphs are drawn one after another into a single coverage plane, which then becomes the alpha of
// an all-white RGBA image, rows from the top and without padding. A glyph that fails at some step
// is left out and the rest still appear. The faces belong to the layout's fonts: their transform
// is reset after each load, but the character size set here stays.
std::vector<uint8_t> RasterizeLayout(const LineLayout& layout, int width, int height, float originX, float originY) {
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 0);
    const LayoutParams& params = layout.Params();
    // FreeType's 26.6 fixed point: 19 becomes 1216. At 72 dpi a point is one pixel.
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(params.fontSize * 64));
    const FT_Face* sized = nullptr;
    for (const PlacedGlyph& placed : layout.Glyphs()) {
        const FontChoice& choice = params.fonts[placed.font];
        FT_Face face = choice.face->ft;
        // Sizing is repeated only when the face differs from that of the last glyph sized.
        if (sized != &choice.face->ft) {
            if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) continue;
            sized = &choice.face->ft;
        }
        const float x = originX + placed.x, y = originY + placed.y;
        // The whole pixel places the bitmap and the fraction shifts the outline. Floor keeps the
        // fraction positive: -0.25 gives pixel -1 and 0.75, or 48 units.
        const float ix = std::floor(x), iy = std::floor(y);
        FT_Vector delta{static_cast<FT_Pos>(std::lround((x - ix) * 64)), -static_cast<FT_Pos>(std::lround((y - iy) * 64))};
        FT_Set_Transform(face, nullptr, &delta);
        const FT_Error loaded = FT_Load_Glyph(face, placed.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        // Reset before the error check, so a failed load can't leave the shift on the shared face.
        FT_Set_Transform(face, nullptr, nullptr);
        if (loaded != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        if (choice.syntheticBold) FT_Outline_Embolden(&slot->outline, size / 24);
        // A damaged font can give an outline many ems across, which FreeType would spend seconds
        // rasterising into a bitmap that could never fit; no real glyph is that large.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // At size 19 the limit is 19456 units, or 304 pixels; sizes below one pixel count as one.
        const FT_Pos most = 16 * std::max<FT_Pos>(size, 64);
        if (box.xMax - box.xMin > most || box.yMax - box.yMin > most) continue;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        const int left = static_cast<int>(ix) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows count down: baseline 20 and top
        // 14 start at row 6.
        const int top = static_cast<int>(iy) - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int py = top + static_cast<int>(row);
            if (py < 0 || py >= height) continue;
            // The cast keeps the product signed; an unsigned row would wrap a negative pitch.
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int px = left + static_cast<int>(col);
                if (px < 0 || px >= width || src[col] == 0) continue;
                uint8_t& d = alpha[static_cast<size_t>(py) * width + px];
                // Overlapping glyphs add up without passing 255: 128 over 128 gives 128 + 63 =
                // 191.
                d = static_cast<uint8_t>(src[col] + d * (255 - src[col]) / 255);  // source over
            }
        }
    }
    std::vector<uint8_t> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    return rgba;
}

}  // namespace Vorn::Text

// Our own instance of stb_truetype, built with its asserts off: every font passes the
// structural check first, and a stray assert must not end the process on a font that
// passed it. Built here (not taken from the shared stb library) so sanitizers see it too.
// Every stb function is static in this file; the canvas calls the wrappers below.
#include <cmath>
#include <cstdlib>
#include <cstring>

#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#undef STB_TRUETYPE_IMPLEMENTATION

#include "Engine/Canvas2D/StbTrueType.h"

namespace Vorn::Canvas2D::Stbtt {

int GetFontOffsetForIndex(const unsigned char* data, int index) { return stbtt_GetFontOffsetForIndex(data, index); }

int InitFont(stbtt_fontinfo* info, const unsigned char* data, int offset) { return stbtt_InitFont(info, data, offset); }

int FindGlyphIndex(const stbtt_fontinfo* info, int codePoint) { return stbtt_FindGlyphIndex(info, codePoint); }

void GetGlyphHMetrics(const stbtt_fontinfo* info, int glyph, int* advance, int* bearing) {
    stbtt_GetGlyphHMetrics(info, glyph, advance, bearing);
}

int GetGlyphKernAdvance(const stbtt_fontinfo* info, int glyph1, int glyph2) {
    return stbtt_GetGlyphKernAdvance(const_cast<stbtt_fontinfo*>(info), glyph1, glyph2);
}

void GetGlyphBitmapBoxSubpixel(const stbtt_fontinfo* info, int glyph, float scaleX, float scaleY,
                               float shiftX, float shiftY, int* x0, int* y0, int* x1, int* y1) {
    stbtt_GetGlyphBitmapBoxSubpixel(info, glyph, scaleX, scaleY, shiftX, shiftY, x0, y0, x1, y1);
}

void MakeGlyphBitmapSubpixel(const stbtt_fontinfo* info, unsigned char* output, int width, int height,
                             int stride, float scaleX, float scaleY, float shiftX, float shiftY, int glyph) {
    stbtt_MakeGlyphBitmapSubpixel(info, output, width, height, stride, scaleX, scaleY, shiftX, shiftY, glyph);
}

int GlyphVertexCount(const stbtt_fontinfo* info, int glyph) {
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(info, glyph, &vertices);
    stbtt_FreeShape(info, vertices);
    return count;
}

}  // namespace Vorn::Canvas2D::Stbtt

#pragma once
// The canvas's own stb_truetype, reached only through these names. Its functions are
// private to StbTrueType.cpp: the shared stb library and Dear ImGui's atlas keep theirs, so
// neither build of the same C names can stand in for the other at link time.
#include <stb_truetype.h>

namespace Vorn::Canvas2D::Stbtt {

int GetFontOffsetForIndex(const unsigned char* data, int index);
int InitFont(stbtt_fontinfo* info, const unsigned char* data, int offset);
int FindGlyphIndex(const stbtt_fontinfo* info, int codePoint);
void GetGlyphHMetrics(const stbtt_fontinfo* info, int glyph, int* advance, int* bearing);
int GetGlyphKernAdvance(const stbtt_fontinfo* info, int glyph1, int glyph2);
void GetGlyphBitmapBoxSubpixel(const stbtt_fontinfo* info, int glyph, float scaleX, float scaleY,
                               float shiftX, float shiftY, int* x0, int* y0, int* x1, int* y1);
void MakeGlyphBitmapSubpixel(const stbtt_fontinfo* info, unsigned char* output, int width, int height,
                             int stride, float scaleX, float scaleY, float shiftX, float shiftY, int glyph);
// Points and curve controls of the glyph's outline (0 without one).
int GlyphVertexCount(const stbtt_fontinfo* info, int glyph);

}  // namespace Vorn::Canvas2D::Stbtt

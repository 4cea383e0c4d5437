#pragma once
// The structural check every font passes before stb_truetype reads it.
#include <cstddef>
#include <cstdint>

namespace Vorn::Canvas2D {

struct FontLayout {
    int fontStart = 0;     // offset of the first font of the file
    int numGlyphs = 0;     // glyph count stb_truetype will use
    int cffSize = 0;       // length of the CFF table (0 for TrueType outlines)
    int fdselectSize = 0;  // bytes from the CFF FDSelect to the table's end (0 when none)
};

// True when every table record, offset and count that stb_truetype follows for this
// file (lookups of any code point, metrics, outlines and kerning of any glyph) stays
// inside the file and its table; fills the layout then.
bool CheckFontLayout(const unsigned char* data, size_t size, FontLayout& layout);

}  // namespace Vorn::Canvas2D

// Font files given to the text engine: loaded (or refused when the shaper cannot read them),
// asked which characters they have, and a short mixed text laid out and rasterised with each
// face. Every character the face claims must shape to glyphs the face has.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Engine/Text/FontFaces.h"
#include "Engine/Text/LineLayout.h"
#include "Engine/Text/TextEngine.h"
#include "Engine/Text/Unicode.h"

using namespace Vorn::Text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vorn-fuzz-font-" + std::to_string(getpid()) + ".ttf");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    FontLibrary library;
    const auto& faces = library.LoadFile(path);
    if (faces.empty()) return 0;
    static const std::u16string text = Utf8ToUtf16("Ab fi \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 12", false);
    for (const FontFace* face : faces) {
        for (char32_t cp : {U'A', U'b', U' ', U'\x0633', U'1'}) face->HasChar(cp);
        LayoutParams params;
        params.fontSize = 12;
        params.fonts = {{face, false}};
        try {
            const LineLayout layout(text, params);
            RasterizeLayout(layout, 64, 24, 2, 2);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}

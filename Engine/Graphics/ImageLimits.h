#pragma once
// The size a picture may declare before it is decoded. A compressed picture can declare far more
// pixels than its bytes suggest (a 1 MB PNG may inflate to 16000 x 16000, 1 GB of pixels), so
// every decode of a file the program reads asks here first.
#include <stb_image.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorn::Textures {

// 8192 x 8192: far past any picture a game ships or a mod needs.
inline constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;
// The most pixels a compressed picture may declare per byte of file: a PNG of 1-bit samples at
// deflate's largest ratio (about 1032:1) gives some 8300; anything beyond cannot be real.
inline constexpr uint64_t kPixelsPerByte = 8400;

// Why a picture's declared size is refused ("" when it is not, or when stb_image cannot tell the
// size: the decode then fails with its own reason).
inline std::string DeclaredSizeRefusal(const unsigned char* data, size_t size) {
    int w = 0, h = 0, comp = 0;
    const int length = size > size_t(INT32_MAX) ? INT32_MAX : int(size);
    if (!stbi_info_from_memory(data, length, &w, &h, &comp)) return "";
    // A top-down BMP gives its height negative here; the decoder reads it the right way up.
    if (h < 0 && h != INT_MIN) h = -h;
    if (w <= 0 || h <= 0) return "picture has zero width or height";
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    if (pixels > kPixelsPerByte * size) return "image data shorter than its declared size";
    if (pixels > kMaxImagePixels)
        return "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than 8192x8192 pixels";
    return "";
}

}  // namespace Vorn::Textures

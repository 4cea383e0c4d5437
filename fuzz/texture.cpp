// Picture decoding for textures: our binary PNM reader and stb_image behind the declared-size
// check, asked for every channel count a texture may use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Graphics/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int channels = 1 + data[0] % 4;
    int width = 0, height = 0;
    std::string reason;
    const std::string pixels = Vorn::Textures::DecodeImage(bytes, channels, width, height, reason);
    if (pixels.empty() ? reason.empty() : pixels.size() != size_t(width) * height * channels) __builtin_trap();
    return 0;
}

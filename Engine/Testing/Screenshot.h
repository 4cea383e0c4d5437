#pragma once
// The P6 screenshots `vorn --screenshot` writes, read back for pixel checks.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "Engine/Testing/TestSupport.h"

namespace Vorn::Testing {

struct Screenshot {
    int width = 0, height = 0;
    std::string pixels;  // rows from the top, three bytes a pixel; empty when the file is not one
    // 0xRRGGBB of a pixel inside the picture.
    uint32_t At(int x, int y) const {
        const auto* c = reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
};

// A whole P6 picture with 255 as its maximum, else an empty one.
inline Screenshot ReadScreenshot(const std::filesystem::path& path) {
    const std::string ppm = ReadBytes(path);
    std::istringstream header(ppm);
    std::string magic;
    int max = 0;
    Screenshot shot;
    header >> magic >> shot.width >> shot.height >> max;
    if (magic == "P6" && max == 255 && header) shot.pixels = ppm.substr(size_t(header.tellg()) + 1);
    if (shot.width <= 0 || shot.height <= 0 || shot.pixels.size() != size_t(shot.width) * size_t(shot.height) * 3)
        shot = Screenshot{};
    return shot;
}

// Every channel of two 0xRRGGBB colours within the tolerance.
inline bool NearRgb(uint32_t a, uint32_t b, int tolerance) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) return false;
    return true;
}

}  // namespace Vorn::Testing

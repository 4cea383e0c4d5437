#include "Engine/Graphics/Texture2D.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Platform/LoadingPulse.h"

namespace Vorn::Textures {

void HalveToFit(std::string& pixels, int& width, int& height, int channels, int maxSize) {
    if (maxSize < 64) return;
    while (width > maxSize || height > maxSize) {
        const int nw = std::max(1, width / 2), nh = std::max(1, height / 2);
        std::string out(static_cast<size_t>(nw) * nh * channels, '\0');
        auto at = [&](int x, int y, int c) {
            return static_cast<unsigned char>(pixels[(static_cast<size_t>(y) * width + x) * channels + c]);
        };
        for (int y = 0; y < nh; ++y) {
            const int y0 = 2 * y, y1 = std::min(2 * y + 1, height - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1);
                for (int c = 0; c < channels; ++c) {
                    const int sum = at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c);
                    out[(static_cast<size_t>(y) * nw + x) * channels + c] = static_cast<char>((sum + 2) / 4);
                }
            }
        }
        pixels.swap(out);
        width = nw;
        height = nh;
    }
}

}  // namespace Vorn::Textures

namespace {

// Debian's stb_image (2.27) reads 16-bit PNM samples in the wrong byte order and garbles them when
// asked for another channel count, so those files are read here: the samples are the last
// width x height x channels big-endian pairs of the file, and 8 bits keep the high byte as the
// decoder does for 16-bit PNG.
bool IsWidePnm(const std::string& bytes) {
    return bytes.size() > 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') &&
           stbi_is_16_bit_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string WidePnmToEightBits(const std::string& bytes, int& width, int& height, int& comp) {
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                               &height, &comp))
        return {};
    const size_t samples = static_cast<size_t>(width) * height * comp;
    if (width < 1 || height < 1 || samples * 2 > bytes.size()) return {};
    const size_t start = bytes.size() - samples * 2;
    std::string out(samples, '\0');
    for (size_t i = 0; i < samples; ++i) out[i] = bytes[start + 2 * i];
    // Bottom row first, like every other decode.
    const size_t row = static_cast<size_t>(width) * comp;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(out.begin() + y * row, out.begin() + (y + 1) * row, out.begin() + (height - 1 - y) * row);
    return out;
}

std::string ConvertChannels(const stbi_uc* data, int count, int from, int to) {
    std::string out(static_cast<size_t>(count) * to, '\0');
    for (int i = 0; i < count; ++i) {
        const stbi_uc* p = data + static_cast<size_t>(i) * from;
        const int grey = from >= 3 ? (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8 : p[0];
        const int alpha = from == 2 ? p[1] : from == 4 ? p[3] : 255;
        int v[4];
        if (to <= 2) {
            v[0] = grey;
            v[1] = alpha;
        } else {
            for (int c = 0; c < 3; ++c) v[c] = from >= 3 ? p[c] : p[0];
            v[3] = alpha;
        }
        for (int c = 0; c < to; ++c) out[static_cast<size_t>(i) * to + c] = static_cast<char>(v[c]);
    }
    return out;
}

}  // namespace

Texture2D::Texture2D(const std::string& file, unsigned format, int maxSize) {
    type = "texture_diffuse";
    GLenum internal = 0;
    int channels = 0;
    switch (format) {
        case GL_RED: internal = GL_R8; channels = 1; break;
        case GL_RG: internal = GL_RG8; channels = 2; break;
        case GL_RGB: internal = GL_RGB8; channels = 3; break;
        case GL_RGBA: internal = GL_RGBA8; channels = 4; break;
        default: throw std::runtime_error("Unsupported texture format");
    }
    path = Vorn::Package::AssetPath(file).string();

    stbi_set_flip_vertically_on_load(1);
    std::string bytes;
    std::string pixels;
    std::string reason;
    if (!Vorn::Package::ReadFile(file, bytes)) {
        reason = "cannot read file";
    } else {
        int comp = 0;
        stbi_uc* data = nullptr;
        if (IsWidePnm(bytes)) {
            const std::string native = WidePnmToEightBits(bytes, width, height, comp);
            if (!native.empty())
                pixels = ConvertChannels(reinterpret_cast<const stbi_uc*>(native.data()), width * height, comp, channels);
            else
                reason = "corrupt image data";
        } else {
            data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                         static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)), &width, &height,
                                         &comp, channels);
        }
        if (data) {
            pixels.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(width) * height * channels);
            stbi_image_free(data);
        } else if (pixels.empty() && reason.empty()) {
            const char* why = stbi_failure_reason();
            reason = why && *why ? why : "corrupt image data";
        }
    }
    if (pixels.empty()) {
        width = height = 0;
        throw std::runtime_error("Cannot load texture: " + path + " (" + reason + ")");
    }

    // A picture above the driver's limit would fail to upload and leave an empty texture behind,
    // so the limit caps the caller's maximum.
    int limit = maxSize >= 64 ? maxSize : 0;
    const int glLimit = Vorn::Gl::QueryCaps().maxTextureSize;
    if (glLimit >= 64 && (limit == 0 || limit > glLimit)) limit = glLimit;
    Vorn::Textures::HalveToFit(pixels, width, height, channels, limit);

    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    Vorn::Loading::Pulse();
}

Texture2D::~Texture2D() {
    if (id) glDeleteTextures(1, &id);
}

void Texture2D::Bind(unsigned unit) const {
    glActiveTexture(unit >= GL_TEXTURE0 ? unit : GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id);
}

namespace Vorn::Gl {

void DeleteTexture(Texture2D* texture) { delete texture; }

}  // namespace Vorn::Gl

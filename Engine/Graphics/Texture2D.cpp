/*
 * Decodes image files into tightly packed 8-bit pixels, shrinks them to a size limit and uploads
 * them as GL textures. The Texture2D constructor runs the whole path: it reads the bytes, has
 * DecodeImage pick the PNM reader or stb_image, halves the result with HalveToFit and uploads it.
 * Empty pixels mean failure in every decode step, with the cause passed back in reason until the
 * constructor throws it. Mipmaps are a separate later step, made by GL or, for suitable RGBA8
 * textures, on the CPU.
 */
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Graphics/ImageLimits.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Platform/LoadingPulse.h"

namespace Vorn::Textures {

// Halves both sides together until each fits, averaging 2x2 blocks. With maxSize 128, a 300x100
// picture becomes 150x50 and then 75x25. The result can thus be well below the limit, and a
// maxSize under 64 means no limit at all.
void HalveToFit(std::string& pixels, int& width, int& height, int channels, int maxSize) {
    if (maxSize < 64) return;
    while (width > maxSize || height > maxSize) {
        // A side stops at 1, so a very long thin picture keeps a valid size while the other side
        // goes on shrinking.
        const int nw = std::max(1, width / 2), nh = std::max(1, height / 2);
        std::string out(static_cast<size_t>(nw) * nh * channels, '\0');
        auto at = [&](int x, int y, int c) {
            return static_cast<unsigned char>(pixels[(static_cast<size_t>(y) * width + x) * channels + c]);
        };
        for (int y = 0; y < nh; ++y) {
            // The clamp matters when a side is already 1: both samples then come from the same row
            // or column. With an odd side such as 5, two pairs are read and the last line is
            // dropped.
            const int y0 = 2 * y, y1 = std::min(2 * y + 1, height - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1);
                for (int c = 0; c < channels; ++c) {
                    // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11 and 11 add up to
                    // 43 and give 11.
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

// Binary PNM (P5 grey, P6 colour) is read here rather than by stb_image, which ignores maxval
// (16-bit files of maxval 1023 or 4095 come out near black, 8-bit ones below 255 unscaled),
// takes 16-bit samples from the end of the file and allocates the declared size before it
// knows the file holds it. Samples follow the header's single white-space byte; only the
// first picture of a file is read; each sample is scaled by 255 / maxval with rounding.
bool IsBinaryPnm(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6');
}

// Next header number; skips white space and '#' comments before it.
bool PnmNumber(const std::string& b, size_t& at, uint32_t& value) {
    while (at < b.size()) {
        const char c = b[at];
        if (c == '#') {
            while (at < b.size() && b[at] != '\n' && b[at] != '\r') ++at;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++at;
        } else {
            break;
        }
    }
    if (at >= b.size() || b[at] < '0' || b[at] > '9') return false;
    uint64_t v = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9') {
        v = v * 10 + uint64_t(b[at++] - '0');
        // Checked after each digit, so v never gets near the 64-bit limit however many digits
        // follow.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// Expects bytes that passed IsBinaryPnm, since it reads bytes[1] unchecked. Returns samples with 1
// or 3 channels in comp, or an empty string with reason set. Width and height are written only
// once the header and the data size have been accepted.
std::string DecodePnm(const std::string& bytes, int& width, int& height, int& comp, std::string& reason) {
    comp = bytes[1] == '5' ? 1 : 3;
    size_t at = 2;
    uint32_t w = 0, h = 0, maxval = 0;
    // The last test makes sure a byte follows maxval, so the step below cannot run past the end
    // and the later subtraction cannot wrap.
    if (!PnmNumber(bytes, at, w) || !PnmNumber(bytes, at, h) || !PnmNumber(bytes, at, maxval) || at >= bytes.size()) {
        reason = "PNM header cut short";
        return {};
    }
    ++at;  // the one white-space byte before the samples
    if (w == 0 || h == 0) {
        reason = "picture has zero width or height";
        return {};
    }
    if (maxval == 0 || maxval > 65535) {
        reason = "PNM maxval out of range";
        return {};
    }
    // With both sides at most 2^24, the 64-bit sample count times two bytes cannot overflow.
    if (w > (1u << 24) || h > (1u << 24)) {
        reason = "picture too large";
        return {};
    }
    const uint64_t samples = uint64_t(w) * h * comp;
    // A maxval above 255 means two bytes a sample, high byte first.
    const uint64_t wide = maxval > 255 ? 2 : 1;
    // The declared size against the bytes present, before anything is allocated.
    if (samples * wide > bytes.size() - at) {
        reason = "image data shorter than its declared size";
        return {};
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    std::string out(samples, '\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    for (uint64_t i = 0; i < samples; ++i) {
        const uint32_t v = wide == 2 ? uint32_t(p[2 * i]) << 8 | p[2 * i + 1] : p[i];
        // Samples above maxval are clamped. With maxval 1023, a sample of 512 gives (130560 + 511)
        // / 1023 = 128. The largest product, 65535 * 255, still fits in 32 bits.
        out[i] = static_cast<char>((std::min(v, maxval) * 255 + maxval / 2) / maxval);
    }
    // Bottom row first, like every other decode.
    const size_t row = static_cast<size_t>(width) * comp;
    // Swaps rows from both ends towards the middle; an odd height leaves its middle row in place.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(out.begin() + y * row, out.begin() + (y + 1) * row, out.begin() + (height - 1 - y) * row);
    return out;
}

// Converts count pixels between layouts of 1 to 4 channels: grey, grey and alpha, RGB, RGBA. Grey
// sources are repeated into all three colours, and a source without alpha becomes opaque.
std::string ConvertChannels(const stbi_uc* data, int count, int from, int to) {
    std::string out(static_cast<size_t>(count) * to, '\0');
    for (int i = 0; i < count; ++i) {
        const stbi_uc* p = data + static_cast<size_t>(i) * from;
        // The weights add up to 256, so the shift by 8 keeps white at 255; pure red gives 255 * 77
        // >> 8 = 76.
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
        // Copies just the first to values, so alpha is dropped for 1 or 3 channels.
        for (int c = 0; c < to; ++c) out[static_cast<size_t>(i) * to + c] = static_cast<char>(v[c]);
    }
    return out;
}

// The checksum PNG puts after each chunk, worked out bit by bit without a table.
uint32_t Crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit was set.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Reads a big-endian number; the caller must make sure four bytes are there. The uint8_t casts
// stop bytes above 127 from being sign-extended.
uint32_t Be32At(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// stb_image looks a palette index up in a table of which only the PLTE entries are set, so an
// index past them gave pixels from uninitialised memory. Such a PNG is decoded from a copy whose
// every PLTE is padded to the whole range of the bit depth with opaque black, the colour libpng
// gives those indices. Empty when the picture needs no padding. A tRNS longer than the file's
// own palette is refused as stb_image would refuse it without the padding.
std::string PadPngPalette(const std::string& bytes, std::string& reason) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk, so the depth at 24 and colour
    // type at 25 can be read.
    if (bytes.size() < 33 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0) return {};
    const int depth = uint8_t(bytes[24]), colourType = uint8_t(bytes[25]);
    if (colourType != 3 || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) return {};
    const uint32_t entries = 1u << depth;
    std::string out;
    size_t copied = 0;  // bytes of the input already in out
    uint32_t palette = 0;
    // A chunk takes 12 bytes besides its data: length, type and checksum. The condition also keeps
    // the subtraction below from wrapping.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = Be32At(bytes, at);
        if (length > bytes.size() - at - 12) break;  // cut short: stb_image says so itself
        const std::string type = bytes.substr(at + 4, 4);
        const size_t next = at + 12 + length;
        // At depth 4 there are 16 entries; a palette of 10 has 30 bytes and gets 18 zero bytes,
        // making 48.
        if (type == "PLTE" && length % 3 == 0 && length / 3 < entries) {
            palette = length / 3;
            // The chunk copy starts at the type because the checksum covers type and data but not
            // the length, which is written separately.
            std::string chunk = bytes.substr(at + 4, 4 + length);
            chunk.append(size_t(entries) * 3 - length, '\0');
            out.append(bytes, copied, at - copied);
            const uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());
            for (uint32_t v : {uint32_t(chunk.size() - 4)}) out += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            out += chunk;
            out += {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
            // Skips the old chunk with its checksum; everything after it is copied later in one
            // piece.
            copied = next;
        } else if (type == "PLTE") {
            palette = length / 3;
        } else if (type == "tRNS" && palette > 0 && length > palette && !out.empty()) {
            reason = "bad tRNS len";
            return {};
        } else if (type == "IEND") {
            break;
        }
        at = next;
    }
    if (out.empty()) return {};
    // Copies the rest of the input, including whatever followed IEND or a chunk that was cut
    // short.
    out.append(bytes, copied, std::string::npos);
    return out;
}

}  // namespace

namespace Vorn::Textures {

// Returns width * height * channels bytes. On failure the result is empty, both sizes are 0 and
// reason is not empty, so callers need only test the pixels.
std::string DecodeImage(const std::string& bytes, int channels, int& width, int& height, std::string& reason) {
    width = height = 0;
    int comp = 0;
    std::string pixels;
    if (IsBinaryPnm(bytes)) {
        const std::string native = DecodePnm(bytes, width, height, comp, reason);
        if (!native.empty())
            pixels = ConvertChannels(reinterpret_cast<const stbi_uc*>(native.data()), width * height, comp, channels);
    } else {
        const std::string padded = PadPngPalette(bytes, reason);
        const std::string& source = padded.empty() ? bytes : padded;
        const auto* data = reinterpret_cast<const stbi_uc*>(source.data());
        // stb_image takes the length as an int, so larger inputs are capped.
        const int size = static_cast<int>(std::min<size_t>(source.size(), INT32_MAX));
        reason = DeclaredSizeRefusal(data, bytes.size());
        if (reason.empty()) {
            stbi_uc* decoded = stbi_load_from_memory(data, size, &width, &height, &comp, channels);
            if (decoded && width > 0 && height > 0) {
                // Asking for channels makes stb_image convert the pixels itself, so the size uses
                // channels and not comp, the count in the file.
                pixels.assign(reinterpret_cast<const char*>(decoded), static_cast<size_t>(width) * height * channels);
            } else if (decoded) {
                reason = "picture has zero width or height";
            } else {
                const char* why = stbi_failure_reason();
                reason = why && *why ? why : "corrupt image data";
            }
            stbi_image_free(decoded);
        }
    }
    if (pixels.empty()) {
        // A failed decode may already have written a size, so it is cleared here.
        width = height = 0;
        if (reason.empty()) reason = "corrupt image data";
    }
    return pixels;
}

}  // namespace Vorn::Textures

// The throws all come before glGenTextures. This matters because the destructor does not run for a
// constructor that throws, so a texture name made earlier would leak.
Texture2D::Texture2D(const std::string& file, unsigned format, int maxSize) {
    type = "texture_diffuse";
    GLenum internal = 0;
    int channels = 0;
    // format is both the layout of the uploaded pixels and the choice of the sized internal
    // format, so channels must agree with it.
    switch (format) {
        case GL_RED: internal = GL_R8; channels = 1; break;
        case GL_RG: internal = GL_RG8; channels = 2; break;
        case GL_RGB: internal = GL_RGB8; channels = 3; break;
        case GL_RGBA: internal = GL_RGBA8; channels = 4; break;
        default: throw std::runtime_error("Unsupported texture format");
    }
    path = Vorn::Package::AssetPath(file).string();

    // This stb_image setting must be made before DecodeImage, which does not set it. Without it
    // other formats would come out top row first while PNM pictures are bottom row first.
    stbi_set_flip_vertically_on_load(1);
    std::string bytes;
    std::string pixels;
    std::string reason;
    if (!Vorn::Package::ReadFile(file, bytes)) {
        reason = "cannot read file";
    } else {
        pixels = Vorn::Textures::DecodeImage(bytes, channels, width, height, reason);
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
    // GL's default minifying filter needs mip levels, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed without padding. Three RGB pixels take 9 bytes, but an alignment of 4 would
    // make GL step 12. The old value is put back after the upload.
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

// Accepts an index or a GL enum: 2 and GL_TEXTURE2 pick the same unit. That unit stays active
// afterwards.
void Texture2D::Bind(unsigned unit) const {
    glActiveTexture(unit >= GL_TEXTURE0 ? unit : GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id);
}

namespace Vorn::Gl {

void DeleteTexture(Texture2D* texture) { delete texture; }

void MakeMipmapsOnce(const Texture2D& texture) {
    // The flag is kept in the texture, so repeated calls cost nothing; a texture without a GL name
    // is left unmarked.
    if (texture.mipmapsMade || texture.id == 0) return;
    texture.mipmapsMade = true;
    GLint bound = 0;
    // The caller's binding on the active unit is saved here and restored at the end.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// Builds all levels below 0 for the texture bound to GL_TEXTURE_2D, whose level 0 must already be
// filled. The CPU path fixes the rounding, which GL leaves to the driver in glGenerateMipmap.
void MakeMipChain() {
    GLint width = 0, height = 0, internal = 0, packBuffer = 0, unpackBuffer = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero is refused, so
    // a missing level 0 goes to the fallback.
    const auto powerOfTwo = [](GLint n) { return n > 0 && (n & (n - 1)) == 0; };
    // With a pixel buffer bound, GL would take the pointers used below as offsets into that
    // buffer.
    if (internal != GL_RGBA8 || !powerOfTwo(width) || !powerOfTwo(height) || packBuffer || unpackBuffer) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    GLint packAlignment = 4, unpackAlignment = 4, packRowLength = 0, unpackRowLength = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A row length of 0 makes GL use the image width, which matches the tightly packed vectors.
    // RGBA rows are multiples of 4 bytes, so the alignment of 4 adds no padding.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<uint8_t> level(size_t(width) * size_t(height) * 4), next;
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    // An 8x2 texture gets levels of 4x1, 2x1 and 1x1. Halving is exact because both sides are
    // powers of two.
    for (int n = 1; width > 1 || height > 1; ++n) {
        const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        // Once a side is down to 1 its step is 0, so the texel is paired with itself and nothing
        // outside the level is read.
        const int dx = width > 1 ? 4 : 0;                      // the pair's second texel across
        const size_t dy = height > 1 ? size_t(width) * 4 : 0;  // and the second row
        next.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = level.data() + size_t(y) * (height > 1 ? 2 : 1) * size_t(width) * 4;
            uint8_t* out = next.data() + size_t(y) * size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                const uint8_t* a = row + size_t(x) * (width > 1 ? 8 : 4);
                for (int c = 0; c < 4; ++c) {
                    // Averages in two stages, each rounding halves up, so the result can exceed
                    // the plain mean: 0 and 1 over 0 and 0 give top 1, bottom 0 and a final 1,
                    // where the rounded mean of four is 0.
                    const int top = (a[c] + a[c + dx] + 1) >> 1, bottom = (a[c + dy] + a[c + dy + dx] + 1) >> 1;
                    out[size_t(x) * 4 + c] = uint8_t((top + bottom + 1) >> 1);
                }
            }
        }
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        // The new level becomes the source for the next one, and the old storage is reused.
        level.swap(next);
        width = w;
        height = h;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
}

}  // namespace Vorn::Gl

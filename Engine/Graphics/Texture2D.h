#pragma once
// Image textures: a file read through the asset layer, decoded with stb_image to 8 bits per
// channel (bottom row first), optionally halved until it fits a maximum size, and uploaded as
// one 2D texture with repeat wrapping and nearest filtering (no mipmaps).
#include <cstdint>
#include <string>

struct Texture2D {
    uint32_t id = 0;  // first, so code holding the record can read the GL name directly
    std::string type;
    std::string path;  // absolute, lexically normal asset path
    int width = 0;
    int height = 0;
    mutable bool mipmapsMade = false;  // by Vorn::Gl::MakeMipmapsOnce, or by an owner that made them

    // format: GL_RED, GL_RG, GL_RGB or GL_RGBA (others throw "Unsupported texture format").
    // maxSize below 64 means no limit. Throws "Cannot load texture: <path> (<reason>)".
    explicit Texture2D(const std::string& path, unsigned format = 0x1908 /* GL_RGBA */, int maxSize = 0);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // unit is GL_TEXTURE0 + n; a plain unit number n is taken the same way. Leaves the unit active.
    void Bind(unsigned unit) const;
};

namespace Vorn::Gl {
// Deleter for a heap-held texture; null is ignored.
void DeleteTexture(Texture2D* texture);
// glGenerateMipmap for the texture the first time it is asked. For pictures whose chain is made
// when first drawn rather than when loaded: on llvmpipe the first call of a run compiles a blit
// shader, which a start that never shows the picture need not pay. Leaves the active unit's 2D
// binding as it was.
void MakeMipmapsOnce(const Texture2D& texture);
// The bound 2D texture's mip chain from its level 0. A power-of-two RGBA8 picture's levels are
// made here, each texel the rounded mean of its two row pairs' rounded means: the levels
// llvmpipe's glGenerateMipmap makes, without the blit shader it compiles anew in every run (some
// 50 ms) or the rasteriser's threads woken for each level. Other pictures go to glGenerateMipmap.
void MakeMipChain();
}  // namespace Vorn::Gl

namespace Vorn::Textures {
// Pixels of an 8-bit image halved with rounded 2 x 2 means (the last row or column repeats on odd
// sizes) until both sides are at most maxSize. Exposed for tests and tools.
void HalveToFit(std::string& pixels, int& width, int& height, int channels, int maxSize);
// Decodes an image file's bytes to 8-bit pixels of the given channel count, bottom row first;
// empty with a reason ("corrupt image data", ...) when it cannot. Binary PNM is read here
// (samples scaled by maxval); other formats go to stb_image after their declared size is
// checked against the bytes present.
std::string DecodeImage(const std::string& bytes, int channels, int& width, int& height, std::string& reason);
}  // namespace Vorn::Textures

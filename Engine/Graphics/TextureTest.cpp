/*
 * Checks texture loading, halving and mip chain making. Most tests build a small picture in
 * memory, write it into a temporary asset root, load it through Texture2D and compare the texels
 * read back from GL with the source bytes. Those share the TextureTest fixture, whose SetUp must
 * run before any load, because it points the asset root at the temporary folder and installs the
 * sink that counts loading pulses. The halving test needs no GL, and the mip chain test uploads
 * raw pixels itself and compares the engine's chain with the driver's.
 */
#include "Engine/Graphics/Texture2D.h"

#include <stb_image_write.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/LoadingPulse.h"
#include "Engine/Graphics/AppIcon.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/GlTestFixture.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;

namespace {
// Only grows, across tests too, so a test compares it with a value taken before the load.
int g_pulses = 0;
}

namespace {

// A 3 x 2 picture, top row first: red green blue / white black grey.
const uint8_t kPicture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};

std::string Ppm(int w, int h, const uint8_t* rgb) {
    std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    s.append(reinterpret_cast<const char*>(rgb), static_cast<size_t>(w) * h * 3);
    return s;
}

// Callback for the stb writers, which may hand over one file in several pieces, so it appends;
// context is the std::string named beside it in each call.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// The same BMP stored top-down: rows in the file's order reversed and the height negative.
std::string TopDownBmp(const std::string& bmp) {
    // Each byte goes through uint8_t first: where char is signed, 0xFF would otherwise widen to
    // 0xFFFFFFFF and swamp the higher bytes.
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    const size_t offset = le32(10), width = le32(18), height = le32(22), bits = uint8_t(bmp[28]);
    // Rows are padded to 4 bytes: two 24-bit pixels take 6 bytes and are stored in 8, two 32-bit
    // pixels fill 8 exactly.
    const size_t row = (width * bits / 8 + 3) & ~size_t(3);
    std::string top = bmp;
    for (size_t y = 0; y < height; ++y) top.replace(offset + y * row, row, bmp, offset + (height - 1 - y) * row, row);
    // Written back low byte first: a height of 2 becomes 0xFFFFFFFE, stored as FE FF FF FF.
    const uint32_t negative = uint32_t(-int32_t(height));
    for (int i = 0; i < 4; ++i) top[22 + i] = char(negative >> (8 * i));
    return top;
}

// Stands in for the loading screen so the tests can count work units.
const Loading::LoadingSink kCountingSink{[] { ++g_pulses; }, nullptr};

class TextureTest : public Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        Loading::SetLoadingSink(&kCountingSink);
        Package::AssetRoot = dir_.Path();
    }
    // Returns the relative name, not the full path, so the call can stand as Texture2D's path
    // argument and be resolved against the asset root.
    std::string Write(const std::string& name, const std::string& bytes) {
        Testing::WriteBytes(dir_ / name, bytes);
        return name;
    }
    // Texels bottom row first, as RGBA.
    static std::vector<uint8_t> Texels(const Texture2D& t) {
        std::vector<uint8_t> px(static_cast<size_t>(t.width) * t.height * 4);
        EXPECT_TRUE(Gl::ReadTextureRgba(t.id, t.width, t.height, px.data()));
        return px;
    }
    // The message of a failed load, or an empty string when the texture loads, so a load that
    // wrongly succeeds shows up as a mismatch. Other exception types pass through to the test.
    static std::string Error(const std::string& path, unsigned format = GL_RGBA) {
        try {
            Texture2D t(path, format, 0);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    Testing::TempDir dir_{"vorn-texture"};
};

TEST_F(TextureTest, PpmKeepsOrientationAndRowsInEveryLayout) {
    const std::string file = Write("pic.ppm", Ppm(3, 2, kPicture));
    const int pulses = g_pulses;
    Texture2D rgba(file, GL_RGBA, 0);
    EXPECT_EQ(g_pulses, pulses + 1);
    EXPECT_EQ(rgba.width, 3);
    EXPECT_EQ(rgba.height, 2);
    EXPECT_EQ(rgba.type, "texture_diffuse");
    EXPECT_EQ(rgba.path, (dir_.Path() / "pic.ppm").string());
    // Three RGB texels make rows of 9 bytes. At GL's default unpack alignment of 4 each row would
    // be read as 12 bytes and the second row would come out shifted, which the RGBA load with its
    // 12-byte rows cannot show.
    Texture2D rgb(file, GL_RGB, 0);
    for (const Texture2D* t : {&rgba, &rgb}) {
        const std::vector<uint8_t> px = Texels(*t);
        // Texel row 0 is the picture's bottom row; every alpha is opaque.
        for (int texel = 0; texel < 6; ++texel) {
            // Texel 4 gives x = 1 and pictureRow = 0, the green pixel at the top middle.
            const int x = texel % 3, pictureRow = 1 - texel / 3;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(px[texel * 4 + c], kPicture[(pictureRow * 3 + x) * 3 + c]) << texel;
            EXPECT_EQ(px[texel * 4 + 3], 255);
        }
    }
}

TEST_F(TextureTest, SamplingStateAndCallerStateAfterUpload) {
    const std::string file = Write("pic.ppm", Ppm(3, 2, kPicture));
    // Values unlike the defaults, so the checks below can tell a reset from a restore: the load
    // must leave unit 0 active with nothing bound, but put back the caller's alignment of 8.
    glActiveTexture(GL_TEXTURE3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    GLuint id = 0;
    {
        Texture2D t(file, GL_RGBA, 0);
        id = t.id;
        GLint unit = 0, bound = -1, alignment = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(unit, GL_TEXTURE0);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(alignment, 8);

        glBindTexture(GL_TEXTURE_2D, t.id);
        GLint mag = 0, min = 0, wrapS = 0, wrapT = 0, internal = 0, level1 = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        // A level that was never defined reports width 0; starting from -1 shows that the query
        // really wrote the answer.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
        EXPECT_EQ(mag, GL_NEAREST);
        EXPECT_EQ(min, GL_NEAREST);  // no mipmaps
        EXPECT_EQ(wrapS, GL_REPEAT);
        EXPECT_EQ(wrapT, GL_REPEAT);
        EXPECT_EQ(internal, GL_RGBA8);  // linear, not sRGB
        EXPECT_EQ(level1, 0);

        t.Bind(GL_TEXTURE0 + 5);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(unit, GL_TEXTURE5);
        EXPECT_EQ(static_cast<GLuint>(bound), t.id);
        t.Bind(2);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(unit, GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    EXPECT_FALSE(glIsTexture(id));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // unique_ptr does not call its deleter for a null pointer, so the null case is tried by a
    // direct call at the end.
    std::unique_ptr<Texture2D, decltype(&Gl::DeleteTexture)> held(new Texture2D(file, GL_RGBA, 0), &Gl::DeleteTexture);
    id = held->id;
    held.reset();
    EXPECT_FALSE(glIsTexture(id));
    Gl::DeleteTexture(nullptr);
}

TEST_F(TextureTest, DecodesTheCommonFormats) {
    // A 2 x 2 picture, top row first: red green / blue white.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string png, bmp, bmp32, tga, jpg;
    // The flag is global to the stb writer; with 0 the first row of the array is written as the
    // picture's top row.
    stbi_flip_vertically_on_write(0);
    stbi_write_png_to_func(AppendBytes, &png, 2, 2, 3, rgb, 6);
    stbi_write_bmp_to_func(AppendBytes, &bmp, 2, 2, 3, rgb);
    uint8_t rgba[16];
    for (int i = 0; i < 4; ++i) rgba[i * 4] = rgb[i * 3], rgba[i * 4 + 1] = rgb[i * 3 + 1], rgba[i * 4 + 2] = rgb[i * 3 + 2], rgba[i * 4 + 3] = 255;
    stbi_write_bmp_to_func(AppendBytes, &bmp32, 2, 2, 4, rgba);
    stbi_write_tga_to_func(AppendBytes, &tga, 2, 2, 3, rgb);
    stbi_write_jpg_to_func(AppendBytes, &jpg, 2, 2, 3, rgb, 100);
    // 16-bit PPM: reduced to 8 bits.
    std::string ppm16 = "P6\n2 2\n65535\n";
    // Writing v as both bytes gives v * 257, and 65535 is 255 * 257, so scaling to 8 bits returns
    // v exactly.
    for (uint8_t v : rgb) ppm16 += std::string{static_cast<char>(v), static_cast<char>(v)};
    struct Case {
        const char* name;
        std::string bytes;
        int tolerance;
    };
    // Only JPEG is lossy, so it alone has a tolerance; the others must match to the byte.
    const std::vector<Case> cases = {{"a.png", png, 0},
                                     {"a.bmp", bmp, 0},
                                     {"top-down.bmp", TopDownBmp(bmp), 0},
                                     {"top-down32.bmp", TopDownBmp(bmp32), 0},
                                     {"a.tga", tga, 0},
                                     {"a.jpg", jpg, 40},
                                     {"a16.ppm", ppm16, 0}};
    for (const Case& c : cases) {
        Texture2D t(Write(c.name, c.bytes), GL_RGBA, 0);
        ASSERT_EQ(t.width, 2) << c.name;
        const std::vector<uint8_t> px = Texels(t);
        const int order[4] = {2, 3, 0, 1};  // texels bottom row first
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(px[i * 4 + ch], rgb[order[i] * 3 + ch], c.tolerance) << c.name << " texel " << i;
    }

    // A 16-bit grey PPM (big-endian samples) keeps the high byte and gains opaque alpha.
    const std::string grey16 = std::string("P5\n2 1\n65535\n") + "\x12\x34\xAB\xCD";
    // 0x1234 is 4660, and 4660 / 257 is about 18.1, so it becomes 18, which is 0x12; scaling by
    // maxval and keeping the high byte agree here.
    Texture2D wide(Write("grey16.pgm", grey16), GL_RGBA, 0);
    EXPECT_EQ(Texels(wide), (std::vector<uint8_t>{0x12, 0x12, 0x12, 255, 0xAB, 0xAB, 0xAB, 255}));

    // Fewer channels: a grey PNG as RGBA is grey and opaque; GL_RED and GL_RG get R8 and RG8.
    const uint8_t grey[] = {10, 20, 30, 40};
    std::string greyPng;
    stbi_write_png_to_func(AppendBytes, &greyPng, 2, 2, 1, grey, 2);
    const std::string file = Write("grey.png", greyPng);
    Texture2D asRgba(file, GL_RGBA, 0);
    const std::vector<uint8_t> px = Texels(asRgba);
    EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2], px[3]}), (std::vector<uint8_t>{30, 30, 30, 255}));
    for (auto [format, internalFormat] : {std::pair{GL_RED, GL_R8}, std::pair{GL_RG, GL_RG8}}) {
        Texture2D t(file, format, 0);
        glBindTexture(GL_TEXTURE_2D, t.id);
        GLint internal = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        EXPECT_EQ(internal, internalFormat);
        const std::vector<uint8_t> texels = Texels(t);
        EXPECT_EQ(texels[0], 30);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

TEST_F(TextureTest, FailuresNameThePathAndReason) {
    const std::string missing = (dir_.Path() / "none.png").string();
    EXPECT_EQ(Error("none.png"), "Cannot load texture: " + missing + " (cannot read file)");

    std::string png;
    const uint8_t rgb[12] = {};
    stbi_write_png_to_func(AppendBytes, &png, 2, 2, 3, rgb, 6);
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"text.png", "this is not an image"}, {"cut.png", png.substr(0, png.size() / 2)}, {"empty.png", ""}};
    for (const auto& [name, bytes] : broken) {
        const std::string message = Error(Write(name, bytes));
        const std::string prefix = "Cannot load texture: " + (dir_.Path() / name).string() + " (";
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size() + 1) << message;
        EXPECT_EQ(message.back(), ')');
    }
    // The format is checked before the file is touched.
    const std::string good = Write("good.ppm", Ppm(3, 2, kPicture));
    EXPECT_EQ(Error(good, GL_BGRA), "Unsupported texture format");
    // This file does not exist, so getting the format message rather than the read failure proves
    // the order of the checks.
    EXPECT_EQ(Error("none.png", GL_RGBA8), "Unsupported texture format");
}

TEST(Halving, RoundedMeansUntilItFits) {
    struct Case {
        int w, h, max, ew, eh;
    };
    // 1000 x 300 goes through 500 x 150 to 250 x 75. 130 x 3 goes to 65 x 1, still above 64, and
    // on to 32 x 1: a side of 1 stays 1. Limits of 63 and 0 are below 64 and mean no limit.
    const Case cases[] = {{1000, 300, 256, 250, 75}, {1, 1024, 256, 1, 256}, {300, 300, 63, 300, 300},
                          {300, 300, 0, 300, 300}, {64, 64, 64, 64, 64}, {130, 3, 64, 32, 1}};
    for (const Case& c : cases) {
        // In a uniform picture each mean is (4 * 7 + 2) / 4 = 7 in whole numbers, so a drift over
        // repeated halvings would show.
        std::string px(static_cast<size_t>(c.w) * c.h, '\x07');
        int w = c.w, h = c.h;
        Textures::HalveToFit(px, w, h, 1, c.max);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
        EXPECT_EQ(px.size(), static_cast<size_t>(w) * h);
        EXPECT_EQ(px[0], '\x07');
    }
    // 129 x 1, two channels: the odd last column pairs with itself; (a + b + c + d + 2) / 4.
    std::string px(129 * 2, '\0');
    for (int x = 0; x < 129; ++x) {
        px[x * 2] = static_cast<char>(x);
        px[x * 2 + 1] = static_cast<char>(x % 2 ? 255 : 0);
    }
    int w = 129, h = 1;
    Textures::HalveToFit(px, w, h, 2, 64);
    ASSERT_EQ(w, 64);
    // The single row stands in for its missing partner, so each column counts twice: 4 / 4 = 1,
    // where a mean without the rounding 2 would give 0. The second channel gives 512 / 4 = 128.
    EXPECT_EQ(static_cast<uint8_t>(px[0]), (0 + 1 + 0 + 1 + 2) / 4);
    EXPECT_EQ(static_cast<uint8_t>(px[1]), (0 + 255 + 0 + 255 + 2) / 4);
    EXPECT_EQ(static_cast<uint8_t>(px[63 * 2]), (126 + 127 + 126 + 127 + 2) / 4);
}

TEST_F(TextureTest, HalvesPicturesToTheCallersAndTheDriversLimit) {
    std::string png;
    std::vector<uint8_t> wide(1000 * 300 * 3, 200);
    stbi_write_png_to_func(AppendBytes, &png, 1000, 300, 3, wide.data(), 3000);
    Texture2D halved(Write("wide.png", png), GL_RGBA, 256);
    EXPECT_EQ(halved.width, 250);
    EXPECT_EQ(halved.height, 75);
    EXPECT_EQ(Texels(halved)[0], 200);

    const int limit = Gl::QueryCaps().maxTextureSize;
    std::string huge;
    // One row is enough to pass the driver's limit without a huge buffer. With a limit of 16384
    // the width is 16386, and one halving gives 8193.
    std::vector<uint8_t> row(static_cast<size_t>(limit + 2) * 3, 90);
    stbi_write_png_to_func(AppendBytes, &huge, limit + 2, 1, 3, row.data(), static_cast<int>(row.size()));
    Texture2D big(Write("huge.png", huge), GL_RGBA, 0);
    EXPECT_EQ(big.width, (limit + 2) / 2);
    EXPECT_EQ(big.height, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Texels(big)[4 * 10], 90);
}

TEST_F(TextureTest, ShippedBrandPicturesDecode) {
    Package::AssetRoot = Testing::SourceDir();
    Texture2D icon("Brand/Vorn/app-icon.png", GL_RGBA, 0);
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
    Texture2D logo("Brand/Vorn/logo.png", GL_RGBA, 0);
    EXPECT_GT(logo.width, logo.height);
    Vorn::Window::SetAppIcon(Context().Window());
}

// The chain made on the processor is the one the driver's glGenerateMipmap makes on llvmpipe, the
// software driver the games' pictures and tests are checked on, texel for texel at every level;
// a picture it does not make (not a power of two) goes to the driver; the caller's pixel-store
// state is left as it was.
TEST_F(TextureTest, MipChainIsTheSoftwareDriversOwn) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "levels compared with llvmpipe's: " << renderer;
    uint32_t seed = 12345;
    // Uploads the next noise picture, makes its chain one way or the other and returns the texels
    // of each level. It advances the shared seed, so the same picture comes again only if the seed
    // is put back.
    const auto chain = [&](int w, int h, bool ours) {
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        for (uint8_t& p : pixels) p = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // RGBA rows are multiples of 4 bytes, so the upload above works with either value; 1
        // differs from GL's default of 4 and shows whether the call leaves the caller's setting in
        // place.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (ours) Gl::MakeMipChain();
        else glGenerateMipmap(GL_TEXTURE_2D);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        std::vector<std::vector<uint8_t>> levels;
        for (int level = 0;; ++level) {
            // Each side halves down to 1 and stays there, so 8 x 256 reaches 1 x 32 after three
            // steps and still has five levels to go.
            levels.emplace_back(size_t(w) * h * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
            if (w == 1 && h == 1) break;
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
        glDeleteTextures(1, &t);
        return levels;
    };
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{256, 128}, {1024, 256}, {64, 64}, {8, 256}, {300, 200}}) {
        const uint32_t start = seed;
        const auto driver = chain(w, h, false);
        // Same seed, same pixels: without this the two chains would start from different noise.
        seed = start;
        const auto ours = chain(w, h, true);
        ASSERT_EQ(driver.size(), ours.size()) << w << "x" << h;
        for (size_t level = 1; level < ours.size(); ++level)
            EXPECT_TRUE(driver[level] == ours[level]) << w << "x" << h << " level " << level;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, WindowIconLeavesTextureOrientationAlone) {
    Vorn::Window::SetAppIcon(Context().Window());  // no icon in this asset root: nothing happens
    uint8_t icon[4 * 4 * 4] = {};
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, 4, 4, 4, icon, 16);
    Write("Brand/Vorn/app-icon.png", png);
    Vorn::Window::SetAppIcon(Context().Window());
    Vorn::Window::SetAppIcon(nullptr);
    Texture2D t(Write("pic.ppm", Ppm(3, 2, kPicture)), GL_RGB, 0);
    EXPECT_EQ(Texels(t)[0], 255);  // bottom-left texel is the picture's white pixel
    // Green settles the orientation: the picture's top-left pixel is pure red, so its first byte
    // is 255 as well, but its second is 0.
    EXPECT_EQ(Texels(t)[1], 255);
}

}  // namespace

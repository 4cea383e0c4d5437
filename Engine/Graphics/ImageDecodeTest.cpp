// Picture decoding without GL: binary PNM samples scaled by maxval and read right after the
// header (checked against ffmpeg's decode when ffmpeg is installed), and declared sizes
// checked against the bytes present.
#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Process.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;

namespace {

std::string Be16(const std::vector<uint16_t>& v) {
    std::string s;
    for (uint16_t x : v) s += {char(x >> 8), char(x)};
    return s;
}

// ffmpeg's first picture of a file as 8-bit grey or RGB, top row first; empty without ffmpeg.
std::string FfmpegDecode(const Testing::TempDir& dir, const std::string& bytes, bool colour) {
    const std::string in = (dir / "in.pnm").string(), out = (dir / "out.raw").string();
    Testing::WriteBytes(in, bytes);
    std::remove(out.c_str());
    // Without ffmpeg the runner cannot start it and gives -1.
    if (Util::RunAndWait({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", in, "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", colour ? "rgb24" : "gray", out}) != 0)
        return {};
    return Testing::ReadBytes(out);
}

// Decoded rows top first again, so they compare with the file's order.
std::string TopFirst(const std::string& px, int width, int height, int channels) {
    std::string out;
    const size_t row = size_t(width) * channels;
    for (int y = height - 1; y >= 0; --y) out += px.substr(size_t(y) * row, row);
    return out;
}

}  // namespace

TEST(ImageDecode, PnmSamplesScaleByMaxvalAndStartAfterTheHeader) {
    Testing::TempDir dir("image-decode");
    struct Case {
        const char* name;
        std::string bytes;
        bool colour;
        std::vector<int> expected;  // top row first
    };
    const std::string grey8 = "P5\n2 2\n255\n" + std::string("\x10\x80\xC0\xFF", 4);
    const std::vector<Case> cases = {
        {"16-bit maxval 4095", "P5\n3 2\n4095\n" + Be16({0, 1024, 2048, 3000, 4000, 4095}), false,
         {0, 64, 128, 187, 249, 255}},
        {"16-bit maxval 1023 colour", "P6 1 1 1023 " + Be16({1023, 512, 0}), true, {255, 128, 0}},
        {"8-bit maxval 100", "P6\n# a comment\n2 1\n100\n" + std::string("\x00\x32\x64\x0A\x14\x1E", 6), true,
         {0, 128, 255, 26, 51, 77}},
        {"one trailing byte", grey8 + "x", false, {0x10, 0x80, 0xC0, 0xFF}},
        {"two pictures in one file", grey8 + "P5\n2 2\n255\n" + std::string("\x01\x02\x03\x04", 4), false,
         {0x10, 0x80, 0xC0, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = c.colour ? 3 : 1;
        int w = 0, h = 0;
        std::string reason;
        const std::string px = Textures::DecodeImage(c.bytes, channels, w, h, reason);
        ASSERT_FALSE(px.empty()) << reason;
        const std::string top = TopFirst(px, w, h, channels);
        ASSERT_EQ(top.size(), c.expected.size());
        for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(uint8_t(top[i]), c.expected[i]) << i;
        const std::string ffmpeg = FfmpegDecode(dir, c.bytes, c.colour);
        if (ffmpeg.empty()) continue;
        ASSERT_EQ(ffmpeg.size(), top.size());
        for (size_t i = 0; i < top.size(); ++i) EXPECT_NEAR(uint8_t(top[i]), uint8_t(ffmpeg[i]), 1) << "ffmpeg " << i;
    }
}

namespace {

void Append(void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); }

// stb_image_write's BMP of a picture given top row first, and the same file top-down: rows in the
// file's order and its height negative, as many writers store them.
std::pair<std::string, std::string> BottomUpAndTopDownBmp(int width, int height, int comp, const uint8_t* px) {
    std::string bmp;
    stbi_flip_vertically_on_write(0);
    stbi_write_bmp_to_func(Append, &bmp, width, height, comp, px);
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    const size_t offset = le32(10), row = (size_t(width) * (comp == 4 ? 4 : 3) + 3) & ~size_t(3);
    std::string top = bmp;
    for (int y = 0; y < height; ++y) top.replace(offset + size_t(y) * row, row, bmp, offset + size_t(height - 1 - y) * row, row);
    const uint32_t negative = uint32_t(-height);
    for (int i = 0; i < 4; ++i) top[22 + i] = char(negative >> (8 * i));
    return {bmp, top};
}

}  // namespace

TEST(ImageDecode, TopDownBmpsDecodeTheRightWayUp) {
    Testing::TempDir dir("image-decode");
    // 3 x 2, top row first: red, green, blue / white, black, half-transparent grey.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                            255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128};
    uint8_t rgb[18];
    for (int i = 0; i < 6; ++i) std::memcpy(rgb + i * 3, rgba + i * 4, 3);
    stbi_set_flip_vertically_on_load(0);
    for (int comp : {3, 4}) {
        SCOPED_TRACE(comp == 3 ? "24-bit" : "32-bit");
        const uint8_t* source = comp == 3 ? rgb : rgba;
        const auto [bottomUp, topDown] = BottomUpAndTopDownBmp(3, 2, comp, source);
        for (const std::string* bmp : {&bottomUp, &topDown}) {
            int w = 0, h = 0;
            std::string reason;
            const std::string px = Textures::DecodeImage(*bmp, comp, w, h, reason);
            ASSERT_EQ(px.size(), 18u / 3 * size_t(comp)) << reason;
            EXPECT_EQ(w, 3);
            EXPECT_EQ(h, 2);
            EXPECT_EQ(px, std::string(reinterpret_cast<const char*>(source), px.size()));
            // ffmpeg reads the file the same way.
            const std::string in = (dir / "in.bmp").string(), out = (dir / "out.raw").string();
            Testing::WriteBytes(in, *bmp);
            std::remove(out.c_str());
            if (Util::RunAndWait({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", in, "-frames:v", "1", "-f", "rawvideo",
                                  "-pix_fmt", comp == 3 ? "rgb24" : "rgba", out}) == 0)
                EXPECT_EQ(Testing::ReadBytes(out), px) << (bmp == &topDown ? "top-down" : "bottom-up");
        }
    }
}

TEST(ImageDecode, BrokenPicturesNameTheirReason) {
    std::string png;
    const uint8_t rgb[3] = {1, 2, 3};
    stbi_write_png_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                           &png, 1, 1, 3, rgb, 3);
    std::string hugePng = png;  // IHDR width and height at bytes 16 to 23
    for (int i : {16, 20}) hugePng.replace(i, 4, std::string("\x00\x00\x3E\x80", 4));  // 16000 each
    std::string zeroPng = png;
    zeroPng.replace(16, 4, std::string(4, '\0'));
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"16 bytes declaring 841 x 841484", "P5 841 841484 1 ", "image data shorter than its declared size"},
        {"samples cut short", "P5\n4 4\n255\n" + std::string(15, '\x7F'), "image data shorter than its declared size"},
        {"zero width", "P5\n0 2\n255\n", "picture has zero width or height"},
        {"header cut short", "P6\n3", "PNM header cut short"},
        {"maxval 0", "P5 1 1 0 \x01", "PNM maxval out of range"},
        {"PNG declaring 16000 x 16000", hugePng, "image data shorter than its declared size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 7, h = 7;
        std::string reason;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(Textures::DecodeImage(c.bytes, 4, w, h, reason).empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // nothing decoded
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // Whatever stb_image refuses also comes with a reason.
    for (const std::string& bytes : {zeroPng, png.substr(0, 20), std::string("GIF89a"), std::string()}) {
        int w = 0, h = 0;
        std::string reason;
        EXPECT_TRUE(Textures::DecodeImage(bytes, 4, w, h, reason).empty());
        EXPECT_FALSE(reason.empty()) << bytes.size();
    }
}

namespace {

uint32_t Crc(const std::string& s) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : s) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Chunk(const std::string& type, const std::string& data) {
    return Be32(uint32_t(data.size())) + type + data + Be32(Crc(type + data));
}

// A palette PNG of one row, written by hand (the deflate stream holds one stored block), so
// that its indices may point past its PLTE as some writers' files do.
std::string PalettePng(int depth, const std::string& packedRow, int width, const std::string& plte,
                       const std::string& trns = {}) {
    const std::string raw = std::string(1, '\0') + packedRow;  // filter type 0
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint16_t n = uint16_t(raw.size());
    const std::string zlib = std::string("\x78\x01\x01", 3) + char(n) + char(n >> 8) + char(~n) + char(~n >> 8) + raw +
                             Be32(b << 16 | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    png += Chunk("IHDR", Be32(uint32_t(width)) + Be32(1) + char(depth) + std::string("\x03\x00\x00\x00", 4));
    png += Chunk("PLTE", plte);
    if (!trns.empty()) png += Chunk("tRNS", trns);
    png += Chunk("IDAT", zlib) + Chunk("IEND", "");
    return png;
}

}  // namespace

// An index past the palette's entries gives opaque black, as libpng decodes it; valgrind finds
// no uninitialised byte in the pixels (the next test runs this one under it).
TEST(ImageDecode, PaletteIndicesPastThePaletteGiveOpaqueBlack) {
    struct Case {
        const char* name;
        std::string png;
        std::vector<uint32_t> rgba;  // one row
    };
    const std::string redGreen("\xFF\x00\x00\x00\xFF\x00", 6);
    const std::vector<Case> cases = {
        {"8-bit, two entries", PalettePng(8, std::string("\x00\x01\x02\xFF", 4), 4, redGreen),
         {0xFF0000FF, 0x00FF00FF, 0x000000FF, 0x000000FF}},
        {"2-bit with tRNS", PalettePng(2, std::string("\x1B", 1), 4, redGreen, std::string("\x00", 1)),
         {0xFF000000, 0x00FF00FF, 0x000000FF, 0x000000FF}},
        {"1-bit, one entry", PalettePng(1, std::string("\x40", 1), 2, std::string("\x10\x20\x30", 3)),
         {0x102030FF, 0x000000FF}},
        {"every index inside", PalettePng(8, std::string("\x01\x00", 2), 2, redGreen), {0x00FF00FF, 0xFF0000FF}},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::string reason;
        const std::string px = Textures::DecodeImage(c.png, 4, w, h, reason);
        ASSERT_EQ(px.size(), c.rgba.size() * 4) << reason;
        EXPECT_EQ(h, 1);
        for (size_t i = 0; i < c.rgba.size(); ++i) {
            const uint32_t got = uint32_t(uint8_t(px[i * 4])) << 24 | uint32_t(uint8_t(px[i * 4 + 1])) << 16 |
                                 uint32_t(uint8_t(px[i * 4 + 2])) << 8 | uint8_t(px[i * 4 + 3]);
            EXPECT_EQ(got, c.rgba[i]) << i;
        }
        all += px;
    }
    // libpng's own test picture, when installed, decodes as before.
    const std::string pngtest = "/usr/share/doc/libpng-dev/examples/pngtest.png";
    if (std::filesystem::exists(pngtest)) {
        int w = 0, h = 0;
        std::string reason;
        const std::string px = Textures::DecodeImage(Testing::ReadBytes(pngtest), 4, w, h, reason);
        EXPECT_EQ(px.size(), size_t(w) * h * 4) << reason;
        all += px;
    }
    // Handed to the system, as a texture upload hands them on: valgrind checks every byte.
    if (FILE* sink = std::fopen("/dev/null", "wb")) {
        std::fwrite(all.data(), 1, all.size(), sink);
        std::fclose(sink);
    }

    // A tRNS longer than the palette is refused, as stb_image refuses it.
    int w = 0, h = 0;
    std::string reason;
    EXPECT_TRUE(Textures::DecodeImage(PalettePng(8, std::string("\x00\x05", 2), 2, redGreen, "abc"), 4, w, h, reason).empty());
    EXPECT_EQ(reason, "bad tRNS len");
}

TEST(ImageDecode, PaletteDecodeIsCleanUnderValgrind) {
    if (Util::RunAndWait({"valgrind", "--version"}) != 0) GTEST_SKIP() << "valgrind is not installed";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const Testing::ProcessResult run = Testing::RunProcess(
        {"valgrind", "--error-exitcode=99", "--track-origins=yes", "-q", self,
         "--gtest_filter=ImageDecode.PaletteIndicesPastThePaletteGiveOpaqueBlack"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

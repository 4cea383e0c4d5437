// The settings, pause and online fixtures through `vorn --ui-screen`, read back from half-size
// screenshots (half a design unit a pixel).
#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Runs the game in a hidden window on one named screen, reads the picture it saves and measures
// how much of a rectangle has one exact colour. Screenshot does the run and the parsing, and the
// tests call Share on the Shot it returns. When no picture can be read, pixels stays empty, so the
// tests check that first: At reads the bytes directly and needs coordinates inside the picture.
struct Shot {
    int width = 0, height = 0;
    std::string pixels;
    uint32_t At(int x, int y) const {
        // Three bytes a pixel, row after row, packed as 0xRRGGBB to compare with the constants
        // below.
        const auto* c = reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * width + x) * 3;
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    double Share(int x0, int y0, int x1, int y1, uint32_t rgb) const {
        size_t same = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) same += At(x, y) == rgb;
        return all ? double(same) / double(all) : 0;
    }
};

Shot Screenshot(const TempDir& dir, const std::string& screen) {
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\n");
    const std::string shot = (dir / (screen + ".ppm")).string();
    const auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", "40", "--art-style", "classic", "--window-size",
                              "800x450", "--ui-screen", screen, "--screenshot", shot, "--save-file",
                              (dir / "c.ini").string(), "--settings-file", (dir / "s.ini").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    Shot s;
    const std::string ppm = ReadBytes(shot);
    std::istringstream header(ppm);
    std::string magic;
    int max = 0;
    header >> magic >> s.width >> s.height >> max;
    // The last formatted read stops right after the maximum value, and the one whitespace byte
    // that ends a PPM header is stepped over. Pixels are cut out as raw bytes, since >> would skip
    // those that look like spaces.
    if (magic == "P6" && s.width > 0) s.pixels = ppm.substr(size_t(header.tellg()) + 1);
    EXPECT_EQ(s.width, 800) << screen;
    return s;
}

constexpr uint32_t kAccent = 0x25685E, kPanel = 0xFFFCF0;
// The primary button's face while it holds the focus, shown: a menu opens so.
constexpr uint32_t kFocusedAccent = 0x317D6D;

}  // namespace

// One run per test, so that each stays short.
TEST(TamsekRoomScreens, SettingsShowTheirPanel) {
    TempDir dir("tamsek-rooms");
    const Shot audio = Screenshot(dir, "settings-audio");
    // Pixels 160 to 200 across are design units 320 to 400.
    if (!audio.pixels.empty()) EXPECT_GT(audio.Share(160, 300, 200, 330, kPanel), 0.8) << "the settings panel";
}

TEST(TamsekRoomScreens, PauseShowsBackToTheKitchen) {
    TempDir dir("tamsek-rooms");
    const Shot pause = Screenshot(dir, "pause");
    if (!pause.pixels.empty()) EXPECT_GT(pause.Share(260, 170, 540, 205, kFocusedAccent), 0.4) << "Back to the kitchen, focused";
}

TEST(TamsekRoomScreens, OnlineShowsCreateReadyRoom) {
    TempDir dir("tamsek-rooms");
    const Shot online = Screenshot(dir, "multiplayer");
    if (!online.pixels.empty()) EXPECT_GT(online.Share(50, 322, 355, 346, kAccent), 0.5) << "Create ready room";
}

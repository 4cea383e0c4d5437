// The title and the campaign menus through `vorn --ui-screen`, read back from screenshots at the
// design size (one design unit a pixel).
#include <gtest/gtest.h>


#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

struct Shot : Vorn::Testing::Screenshot {
    // The share of a rectangle's pixels that are exactly the colour.
    double Share(int x0, int y0, int x1, int y1, uint32_t rgb) const {
        size_t same = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) same += At(x, y) == rgb;
        return all ? double(same) / double(all) : 0;
    }
};

Shot Read(const std::string& path) { return Shot{Vorn::Testing::ReadScreenshot(path)}; }

// The title at the design size as the brief's run takes it; the other menus at half size and
// fewer frames, which keeps the software renderer quick.
Shot Screenshot(const TempDir& dir, const std::string& screen, const std::string& language = "en", bool half = false) {
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\n");
    const std::string shot = (dir / (screen + "-" + language + ".ppm")).string();
    const auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", half ? "8" : "40", "--art-style", "classic",
                              "--window-size", half ? "800x450" : "1600x900", "--ui-screen", screen, "--language", language,
                              "--screenshot", shot, "--save-file", (dir / "c.ini").string(), "--settings-file",
                              (dir / "s.ini").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    Shot s = Read(shot);
    EXPECT_EQ(s.width, half ? 800 : 1600);
    EXPECT_EQ(s.height, half ? 450 : 900);
    return s;
}

constexpr uint32_t kAccent = 0x25685E, kDim = 0x4A5C53, kPaper = 0xFAF5E6;
// The primary button's face while it holds the focus, shown: the title opens so.
constexpr uint32_t kFocusedAccent = 0x317D6D;

}  // namespace

// The English and the Arabic title each in a test of its own, so that each run stays short.
TEST(TamsekTitle, TheCampaignButtonIsAccent) {
    TempDir dir("tamsek-title");
    const Shot en = Screenshot(dir, "title");
    if (en.pixels.empty()) return;
    EXPECT_GT(en.Share(580, 660, 1020, 712, kFocusedAccent), 0.5) << "the campaign button, focused";
    EXPECT_EQ(en.At(610, 775), kAccent) << "the trophies badge";
    EXPECT_NE(en.At(1114, 775), kAccent);
}

TEST(TamsekTitle, ArabicMirrorsTheCards) {
    TempDir dir("tamsek-title");
    const Shot ar = Screenshot(dir, "title", "ar");
    if (ar.pixels.empty()) return;
    EXPECT_EQ(ar.At(1114, 775), kAccent);
    EXPECT_NE(ar.At(610, 775), kAccent);
}

TEST(TamsekTitle, TheCampaignMenusShowTheirBackdrops) {
    // Half size: design rectangles halved.
    TempDir dir("tamsek-menus");
    const Shot help = Screenshot(dir, "help", "en", true);
    if (!help.pixels.empty()) EXPECT_GT(help.Share(0, 0, 800, 75, kDim), 0.3) << "help: dimmed";
    const Shot lobby = Screenshot(dir, "lobby", "en", true);
    if (!lobby.pixels.empty()) {
        EXPECT_GT(lobby.Share(0, 423, 15, 450, kDim), 0.9) << "lobby: dimmed around the board";
        EXPECT_EQ(lobby.Share(535, 30, 765, 130, kDim), 0.0) << "the kitchen window stays clear";
        EXPECT_LT(lobby.Share(20, 50, 505, 410, kDim), 0.1) << "the board covers the days";
    }
    const Shot chef = Screenshot(dir, "chef", "en", true);
    if (!chef.pixels.empty()) {
        EXPECT_GT(chef.Share(0, 0, 20, 450, kDim), 0.9) << "chef: dimmed beside the panel";
        EXPECT_EQ(chef.Share(320, 75, 745, 280, kDim), 0.0) << "the stage stays clear";
    }
    const Shot tests = Screenshot(dir, "tests", "en", true);
    if (!tests.pixels.empty()) EXPECT_GT(tests.Share(0, 65, 800, 450, kPaper), 0.3) << "test kitchen: Paper";
}

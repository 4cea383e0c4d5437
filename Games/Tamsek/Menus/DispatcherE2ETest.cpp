// `vorn --ui-screen` fixtures through the dispatcher: a menu screen with the transition fixed at 0
// is fully dimmed, the title shows no fade.
#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// The share of pixels of a binary PPM that are exactly the colour.
double Share(const std::string& path, uint32_t rgb) {
    const std::string ppm = ReadBytes(path);
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    if (magic != "P6" || width <= 0 || height <= 0) return -1;
    const std::string pixels = ppm.substr(size_t(header.tellg()) + 1);
    size_t same = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const auto* c = reinterpret_cast<const unsigned char*>(pixels.data()) + i;
        if ((uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]) == rgb) ++same;
    }
    return double(same) / (double(width) * height);
}

// The kitchen game's CRT overlay (on by default) lies over the interface: the settings turn it off.
std::vector<std::string> Args(const TempDir& dir, const std::string& screen, const std::string& shot) {
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\n");
    return {"--game",      "tamsek",    "--hidden",  "--frames",   "40",       "--window-size",
            "320x180",     "--art-style", "classic", "--ui-screen", screen,    "--game-arg",
            "tamsek.transition=0", "--screenshot", shot, "--save-file", (dir / "c.ini").string(),
            "--settings-file", (dir / "s.ini").string()};
}

}  // namespace

TEST(TamsekScreens, AMenuFixtureWithTheTransitionAtZeroIsFullyDimmed) {
    TempDir dir("tamsek-screens");
    const std::string help = (dir / "help.ppm").string(), title = (dir / "title.ppm").string();
    auto run = RunVorn(Args(dir, "help", help));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_DOUBLE_EQ(Share(help, 0x4A5C53), 1.0);
    run = RunVorn(Args(dir, "title", title));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_LT(Share(title, 0x4A5C53), 0.5);
}

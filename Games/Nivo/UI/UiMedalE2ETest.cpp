// `vorn --game nivo --game-arg nivo.medal=...` shows one medal alone, painted by the kit's medal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Engine/Testing/Screenshot.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

using Ppm = Vorn::Testing::Screenshot;

Ppm ReadPpm(const fs::path& path) { return Vorn::Testing::ReadScreenshot(path); }

bool Near(uint32_t a, uint32_t b, int tol = 4) { return Vorn::Testing::NearRgb(a, b, tol); }

TEST(UiMedalE2E, TheChapterMedalAlone) {
    // The screenshot and the save file both go into this directory, so the run does not touch a
    // real save.
    TempDir dir("nivo-medal-e2e");
    const fs::path shot = dir / "m.ppm";
    ProcessOptions options = NivoE2E::Quiet(dir);
    const ProcessResult r = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                     "--frames", "3", "--window-size", "1280x720", "--save-file", (dir / "s.ini").string(),
                                     "--game-arg", "nivo.dpr=1", "--game-arg", "nivo.medal=chapter:3", "--screenshot",
                                     shot.string()},
                                    options);
    // Exit code and picture size come first, as fatal checks: the pixel positions below only hold
    // for a 1280 x 720 picture.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Ppm p = ReadPpm(shot);
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    // S = 720, R = 216, the medal at (640, 316.8).
    EXPECT_TRUE(Near(p.At(791, 317), 0xDEA74B)) << std::hex << p.At(791, 317);  // face, tier 2
    // 198 px from the centre is 0.92 R, between the face's edge at 0.84 R and the rim's at R. The
    // face sample above lies at 0.70 R.
    EXPECT_TRUE(Near(p.At(838, 317), 0x9C6E22)) << std::hex << p.At(838, 317);  // rim
    // About 0.75 R to the side and 1.1 R down, which is clear of the disc and its shadow, so only
    // the ribbon can colour it.
    EXPECT_TRUE(Near(p.At(478, 554), 0x2874AE)) << std::hex << p.At(478, 554);  // left ribbon
    EXPECT_TRUE(Near(p.At(801, 554), 0x2874AE)) << std::hex << p.At(801, 554);  // right ribbon
    // Inside the icon's box, which reaches 0.52 R (112 px) from the centre; the colour is the icon
    // ink of an earned medal.
    EXPECT_TRUE(Near(p.At(621, 275), 0xFFFCF0)) << std::hex << p.At(621, 275);  // the flag's pennant
    EXPECT_TRUE(Near(p.At(0, 0), 0x9FC2DE)) << std::hex << p.At(0, 0);  // the backdrop beyond its radius
}

}  // namespace

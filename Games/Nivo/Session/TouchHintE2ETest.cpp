// The stick's teaching hint ("Floating stick") at the start of a run: `vorn --game nivo` on a
// desktop shows none; the same run with a phone or tablet form factor shows it at the bottom
// middle. The runs are alike frame for frame, so their screenshots differ only where the hint is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "Games/Nivo/UI/NivoE2E.h"

namespace {

Vorn::Testing::Screenshot Shot(const std::string& formFactor) {
    const Vorn::Testing::TempDir dir("nivo-touch-hint");
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\n");
    Vorn::Testing::ProcessOptions options = NivoE2E::Quiet(dir);
    options.env["VORN_FORM_FACTOR"] = formFactor;
    const auto run = Vorn::Testing::RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                             "--frames", "90", "--window-size", "1280x720", "--settings-file",
                                             (dir / "st.ini").string(), "--save-file", (dir / "s.ini").string(),
                                             "--game-arg", "nivo.screen=chapter", "--screenshot", (dir / "p.ppm").string()},
                                            options);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return Vorn::Testing::ReadScreenshot(dir / "p.ppm");
}

bool Differs(uint32_t a, uint32_t b) { return !Vorn::Testing::NearRgb(a, b, 24); }

TEST(NivoTouchHintE2E, OnlyATouchFormFactorShowsTheStickHint) {
    auto desktop = std::async(std::launch::async, Shot, "desktop");
    auto phone = std::async(std::launch::async, Shot, "phone");
    auto tablet = std::async(std::launch::async, Shot, "tablet");
    const Vorn::Testing::Screenshot d = desktop.get(), p = phone.get(), t = tablet.get();
    ASSERT_FALSE(d.pixels.empty());
    ASSERT_EQ(p.width, d.width);
    ASSERT_EQ(t.width, d.width);
    // The hint: a ring at the bottom middle with its caption under it.
    const int x0 = d.width / 2 - 160, x1 = d.width / 2 + 160, y0 = d.height - 260, y1 = d.height - 20;
    for (const Vorn::Testing::Screenshot* touch : {&p, &t}) {
        int inside = 0, outside = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                if (!Differs(d.At(x, y), touch->At(x, y))) continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 800) << (touch == &p ? "phone" : "tablet") << ": the hint is drawn";
        EXPECT_LT(outside, 200) << (touch == &p ? "phone" : "tablet") << ": nothing else differs";
    }
}

}  // namespace

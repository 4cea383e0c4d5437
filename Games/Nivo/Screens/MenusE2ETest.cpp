// `vorn --game nivo --game-arg nivo.screen=<card>` shows that card from ui/cards.lua over the
// camp, or the built-in error card when the scripts have none.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

struct Shown {
    ProcessResult run;
    std::string trace, image;
    int w = 0, h = 0;
    size_t start = 0;
    uint32_t At(int x, int y) const {
        const size_t i = start + (static_cast<size_t>(y) * w + x) * 3;
        return uint32_t(uint8_t(image[i])) << 16 | uint32_t(uint8_t(image[i + 1])) << 8 | uint8_t(image[i + 2]);
    }
    // The trace's last line.
    std::string Last() const {
        const size_t end = trace.find_last_not_of('\n');
        const size_t begin = trace.rfind('\n', end);
        return trace.substr(begin == std::string::npos ? 0 : begin + 1, end + 1);
    }
};

Shown Show(const std::string& card) {
    TempDir dir("nivo-cards-e2e");
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\n");
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    Shown s;
    s.run = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames", "60",
                     "--window-size", "1280x720", "--settings-file", (dir / "st.ini").string(), "--save-file",
                     (dir / "s.ini").string(), "--game-arg", "nivo.screen=" + card, "--game-arg",
                     "nivo.trace=" + (dir / "t.jsonl").string(), "--screenshot", (dir / "p.ppm").string()},
                    options);
    s.trace = Vorn::Testing::ReadBytes(dir / "t.jsonl");
    s.image = Vorn::Testing::ReadBytes(dir / "p.ppm");
    int n = 0;
    if (std::sscanf(s.image.c_str(), "P6\n%d %d\n255\n%n", &s.w, &s.h, &n) == 2) s.start = static_cast<size_t>(n);
    return s;
}

bool Near(uint32_t a, uint32_t b, int tol = 3) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tol) return false;
    return true;
}

TEST(CardsE2E, ThePauseCardOverTheCamp) {
    const Shown s = Show("pause");
    ASSERT_EQ(s.run.exitCode, 0) << s.run.out << s.run.err;
    const std::string last = s.Last();
    EXPECT_NE(last.find("\"screen\":\"pause\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"buttons\":[{\"id\":\"resume\",\"label\":\"Resume\"}"), std::string::npos) << last;
    EXPECT_NE(last.find("{\"id\":\"quit\""), std::string::npos) << last;
    ASSERT_EQ(s.w, 1280);
    ASSERT_EQ(s.h, 720);
    // The card is 480 wide at x 400; its padding shows the paper face.
    EXPECT_TRUE(Near(s.At(412, 360), 0xFFFCF0)) << std::hex << s.At(412, 360);
    EXPECT_TRUE(Near(s.At(867, 360), 0xFFFCF0)) << std::hex << s.At(867, 360);
    // Outside it the camp lies under the card veil: no pixel brighter than the veil lets through.
    for (int x = 0; x < 1280; x += 97) {
        const uint32_t p = s.At(x, 700);
        EXPECT_LT(int((p >> 16) & 255), 142) << x;
    }
}

TEST(CardsE2E, AMissingCardShowsTheErrorCardAndSaysSoOnce) {
    const Shown s = Show("nosuch");
    ASSERT_EQ(s.run.exitCode, 0) << s.run.out << s.run.err;
    const std::string line =
        "NIVO ui: ui/cards.lua: nosuch: no card for the screen \"nosuch\" (add cards[\"nosuch\"] to ui/cards.lua) "
        "(using the scripts loaded before, where there are any)\n";
    const size_t at = s.run.err.find(line);
    ASSERT_NE(at, std::string::npos) << s.run.err;
    EXPECT_EQ(s.run.err.find(line, at + 1), std::string::npos);
    EXPECT_NE(s.Last().find("{\"id\":\"scriptError\",\"label\":\"Back to the title\"}"), std::string::npos) << s.Last();
}

}  // namespace

// `vorn --game nivo` opens on the title over the living camp; `nivo.screen=chapter` starts a run
// whose HUD keeps clear of the safe area.
#include <gtest/gtest.h>

#include "Games/Nivo/UI/NivoE2E.h"

namespace {

using NivoE2E::Shown;
using Vorn::Testing::NearRgb;

Shown Launch(const std::vector<std::string>& gameArgs, const std::string& insets) {
    return NivoE2E::Show("960x540", 20, gameArgs, "reduced_effects=1\nui_scale=1\n", insets);
}

TEST(RunScreensE2E, TitleOverTheCampThenTheHudInASafeArea) {
    const Shown title = Launch({}, "");
    ASSERT_EQ(title.run.exitCode, 0) << title.run.out << title.run.err;
    std::string last = title.last;
    EXPECT_NE(last.find("\"screen\":\"title\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"buttons\":[{\"id\":\"play\",\"label\":\"Play\",\"x\":"), std::string::npos) << last;
    ASSERT_EQ(title.shot.width, 960);
    ASSERT_EQ(title.shot.height, 540);
    // 960 x 540 is wide and short of 560: the panel (10 in, 58 + 20 high) ends 10 above the
    // bottom; its padding shows the paper, and above it the camp.
    EXPECT_TRUE(NearRgb(title.shot.At(480, 540 - 10 - 4), 0xFFFCF0, 3)) << std::hex << title.shot.At(480, 540 - 14);
    const uint32_t camp = title.shot.At(480, 300);
    EXPECT_FALSE(NearRgb(camp, 0xFFFCF0, 4));
    EXPECT_GT(int(camp >> 16) + int((camp >> 8) & 255) + int(camp & 255), 60);

    const Shown run = Launch({"nivo.screen=chapter"}, "0,40,0,30");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.out << run.run.err;
    last = run.last;
    EXPECT_NE(last.find("\"buttons\":[{\"id\":\"pause\""), std::string::npos) << last;
    for (const char* slot : {"status", "people", "objective", "inset-top", "inset-bottom"})
        EXPECT_NE(last.find(std::string("{\"id\":\"") + slot + "\""), std::string::npos) << slot << ": " << last;
    EXPECT_NE(last.find("{\"id\":\"status\",\"x\":12,\"y\":52,"), std::string::npos) << last;
}

}  // namespace

// `vorn --game nivo --game-arg nivo.screen=<card>` shows that card from ui/cards.lua over the
// camp, or the built-in error card when the scripts have none.
#include <gtest/gtest.h>

#include "Games/Nivo/UI/NivoE2E.h"

namespace {

using NivoE2E::Shown;
using Vorn::Testing::NearRgb;

Shown Show(const std::string& card) { return NivoE2E::Show("1280x720", 60, {"nivo.screen=" + card}); }

TEST(CardsE2E, ThePauseCardOverTheCamp) {
    const Shown s = Show("pause");
    ASSERT_EQ(s.run.exitCode, 0) << s.run.out << s.run.err;
    const std::string last = s.last;
    EXPECT_NE(last.find("\"screen\":\"pause\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"buttons\":[{\"id\":\"resume\",\"label\":\"Resume\",\"x\":"), std::string::npos) << last;
    EXPECT_NE(last.find("{\"id\":\"quit\""), std::string::npos) << last;
    ASSERT_EQ(s.shot.width, 1280);
    ASSERT_EQ(s.shot.height, 720);
    // The card is 480 wide at x 400; its padding shows the paper face.
    EXPECT_TRUE(NearRgb(s.shot.At(412, 360), 0xFFFCF0, 3)) << std::hex << s.shot.At(412, 360);
    EXPECT_TRUE(NearRgb(s.shot.At(867, 360), 0xFFFCF0, 3)) << std::hex << s.shot.At(867, 360);
    // Outside it the camp lies under the card veil: no pixel brighter than the veil lets through.
    for (int x = 0; x < 1280; x += 97) {
        const uint32_t p = s.shot.At(x, 700);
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
    EXPECT_NE(s.last.find("{\"id\":\"scriptError\",\"label\":\"Back to the title\",\"x\":"), std::string::npos) << s.last;
}

}  // namespace

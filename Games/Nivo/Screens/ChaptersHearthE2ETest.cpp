// `vorn --game nivo --game-arg nivo.screen=chapters` and `nivo.screen=hearth` (with a tab and an
// open sheet): the buttons the trace reports and the dimmed hearth under the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Games/Nivo/UI/NivoE2E.h"

namespace {

using NivoE2E::Shown;

Shown Show(const std::vector<std::string>& gameArgs) { return NivoE2E::Show("640x400", 20, gameArgs); }

bool Has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(ChaptersHearthE2E, ChaptersHearthTabAndSheet) {
    const Shown chapters = Show({"nivo.screen=chapters", "nivo.card=0"});
    ASSERT_EQ(chapters.run.exitCode, 0) << chapters.run.out << chapters.run.err;
    std::vector<std::string> ids = chapters.Ids();
    ASSERT_FALSE(ids.empty()) << chapters.last;
    EXPECT_EQ(ids.front(), "chPlay");
    EXPECT_EQ(ids.back(), "chBack");
    for (const char* id : {"chTabMain", "chTabBonus", "chHearth", "chTrophies"}) EXPECT_TRUE(Has(ids, id)) << id;
    EXPECT_EQ(chapters.run.err.find("NIVO ui:"), std::string::npos) << chapters.run.err;

    const Shown hearth = Show({"nivo.screen=hearth", "nivo.hearth=2"});
    ASSERT_EQ(hearth.run.exitCode, 0) << hearth.run.out << hearth.run.err;
    ids = hearth.Ids();
    ASSERT_GE(ids.size(), 7u) << hearth.last;
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 6),
              (std::vector<std::string>{"back", "htab:0", "htab:1", "htab:2", "htab:3", "htab:4"}));
    EXPECT_TRUE(Has(ids, "hcard:2:0") && Has(ids, "hcard:3:0") && Has(ids, "hcard:4:0") && Has(ids, "hcard:8:0"));
    EXPECT_EQ(hearth.run.err.find("NIVO ui:"), std::string::npos) << hearth.run.err;

    const Shown sheet = Show({"nivo.screen=hearth", "nivo.hearth=0", "nivo.sheet=0:0"});
    ASSERT_EQ(sheet.run.exitCode, 0) << sheet.run.out << sheet.run.err;
    ids = sheet.Ids();
    EXPECT_TRUE(Has(ids, "sheetBuy") && Has(ids, "sheetClose") && Has(ids, "sheetPrev") && Has(ids, "sheetNext"))
        << sheet.last;
    EXPECT_FALSE(Has(ids, "back")) << "the sheet's buttons replace the screen's";
    ASSERT_EQ(sheet.shot.width, 640);
    // 640 x 400 is a landscape phone: the 616 px sheet sits 12 px above the bottom, paper inside;
    // above it the hearth lies under the #0E1A1E dimming.
    EXPECT_EQ(sheet.shot.At(320, 400 - 12 - 4), 0xFFFCF0u) << std::hex << sheet.shot.At(320, 400 - 16);
    const uint32_t top = sheet.shot.At(320, 2);
    EXPECT_LT(int((top >> 16) & 255) + int((top >> 8) & 255) + int(top & 255), 3 * 100) << std::hex << top;
}

}  // namespace

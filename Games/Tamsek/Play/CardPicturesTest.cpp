// Upgrade and recipe-step cards, drawn for real in both palettes and read back.
#include <set>
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/MenusTestSupport.h"
#include "Games/Tamsek/UI/CardPictures.h"
#include "Games/Tamsek/UI/Text.h"

namespace {

using TamsekTest::DrawnSession;

// Draws upgrade cards, recipe-step cards and the help strip, reads their squares of pixels back
// and compares them with one another, so no stored reference images are needed. The fixture's
// helpers each paint one picture in its own frame and return the pixels, which lets a test hold
// several pictures at once. Palette and language are set before drawing, because they decide what
// is painted.
const char* const kUpgrades[] = {"shade_awning", "second_chance", "fast_kettle",   "heat_guard", "sharp_knife",
                                 "larger_pots",  "insulated_pots", "spare_counter", "charcoal_tongs",
                                 "first_bite",   "takeaway_boxes", "table_caddy",   "patio_shade", "patio_table"};
// Upgrades whose picture must change with the badge flag. The other five, such as fast_kettle,
// must look the same with it on or off.
const std::set<std::string> kBadged = {"shade_awning", "second_chance", "larger_pots",  "insulated_pots", "spare_counter",
                                       "first_bite",   "takeaway_boxes", "patio_shade", "patio_table"};

class CardPictures : public DrawnSession {
protected:
    // A 400-unit card at (200, 20): 200 pixels from (100, 10).
    std::vector<uint32_t> Upgrade(const std::string& id, bool badge) {
        CanvasFrame([&](Tamsek::UI::Canvas& c) { s_->UpgradeArt(c, id, 200, 20, 400, badge); });
        return Square(200, 20, 400);
    }
    std::vector<uint32_t> Step(int step) {
        CanvasFrame([&](Tamsek::UI::Canvas& c) { s_->StepArt(c, step, 200, 20, 400); });
        return Square(200, 20, 400);
    }
};

TEST_F(CardPictures, EveryUpgradeAndStepDrawsInBothPalettes) {
    ASSERT_EQ(s_->data.upgrades.size(), 14u);
    // The count above fails when the data gains an upgrade; its id then belongs in kUpgrades too,
    // or its card goes untested.
    for (const char* id : kUpgrades) EXPECT_GE(s_->data.upgradeIndex.count(id), 1u) << id;
    for (int palette : {0, 1}) {
        s_->SetPalette(palette);
        // An unknown id still gets a card. The square is 200 x 200 pixels, so index 40000 / 2 +
        // 100 is row 100, column 100.
        const std::vector<uint32_t> pot = Upgrade("no_such_upgrade", true);
        // The card fills its square: its middle is never left black.
        EXPECT_NE(pot[pot.size() / 2 + 100], 0u) << palette;
        // Starting from the fallback card makes an upgrade fail if it has no drawing of its own.
        std::set<std::vector<uint32_t>> seen{pot};
        for (const char* id : kUpgrades) {
            const std::vector<uint32_t> badged = Upgrade(id, true), plain = Upgrade(id, false);
            EXPECT_TRUE(seen.insert(badged).second) << id << " looks like another card, palette " << palette;
            EXPECT_EQ(badged != plain, kBadged.count(id) == 1) << id << " palette " << palette;
        }
        const std::vector<uint32_t> board = Step(0), oven = Step(1);
        EXPECT_NE(board, oven) << palette;
        EXPECT_EQ(Step(2), board) << "any other step is the board";
        // Steps 3 and 4 stay out of the set: they reuse upgrade cards and would count as
        // duplicates.
        EXPECT_TRUE(seen.insert(board).second && seen.insert(oven).second) << palette;
        EXPECT_EQ(Step(3), Upgrade("takeaway_boxes", true)) << palette;
        EXPECT_EQ(Step(4), Upgrade("shade_awning", true)) << palette;
    }
}

// The warm palette draws cached pixel cards: whole 2 x 2 blocks at this scale.
TEST_F(CardPictures, PixelCardsAreWholePixelBlocks) {
    s_->SetPalette(1);
    for (const std::string id : {"fast_kettle", "step"}) {
        CanvasFrame([&](Tamsek::UI::Canvas& c) {
            if (id == "step") s_->StepArt(c, 1, 200, 20, 400);
            else s_->UpgradeArt(c, id, 200, 20, 400, true);
        });
        // n = 64 cells of p = 2: a 128-pixel quad centred on the card, from (136, 46).
        int distinct = 0;
        // The margin is (200 - 128) / 2 = 36, hence 100 + 36 = 136 and 10 + 36 = 46. Steps of 2
        // land on each block's top left pixel.
        for (int y = 46; y < 46 + 128; y += 2)
            for (int x = 136; x < 136 + 128; x += 2) {
                const uint32_t p = At(x, y);
                ASSERT_EQ(At(x + 1, y), p) << id << " " << x << "," << y;
                ASSERT_EQ(At(x, y + 1), p) << id << " " << x << "," << y;
                ASSERT_EQ(At(x + 1, y + 1), p) << id << " " << x << "," << y;
                // Counts blocks unlike the corner one, so a blank or flat quad cannot pass.
                distinct += p != At(136, 46);
            }
        EXPECT_GT(distinct, 500) << id;
        // Two pixels left of the quad but still inside the card's square.
        EXPECT_EQ(At(134, 110), 0u) << "nothing outside the quad";
    }
}

// Page 1: koshary, the sharp knife, the ful sandwich; slots run right to left in Arabic.
TEST_F(CardPictures, TheHelpStripRunsRightToLeftInArabic) {
    // Slots are 80 wide and 126 apart, the middle one centred on x = 800 (760 + 40). Language goes
    // back to 0 so later pictures are drawn in English.
    auto strip = [&](int language) {
        Tamsek::UI::Language = language;
        CanvasFrame([&](Tamsek::UI::Canvas& c) { Tamsek::UI::DrawUpgradeStrip(c, 1, 800, 300); });
        Tamsek::UI::Language = 0;
        return std::vector<std::vector<uint32_t>>{Square(634, 260, 80), Square(760, 260, 80), Square(886, 260, 80)};
    };
    const auto english = strip(0), arabic = strip(1);
    // Expected pictures are painted at the slot's own place and size, so the pixels can match
    // exactly.
    CanvasFrame([&](Tamsek::UI::Canvas& c) { c.Icon(634, 260, "koshary", 80); });
    EXPECT_EQ(english[0], Square(634, 260, 80));
    CanvasFrame([&](Tamsek::UI::Canvas& c) { s_->UpgradeArt(c, "sharp_knife", 760, 260, 80, false); });
    EXPECT_EQ(english[1], Square(760, 260, 80));
    EXPECT_NE(english[0], english[2]);
    CanvasFrame([&](Tamsek::UI::Canvas& c) { c.Icon(886, 260, "koshary", 80); });
    EXPECT_EQ(arabic[2], Square(886, 260, 80));
    CanvasFrame([&](Tamsek::UI::Canvas& c) { c.Icon(634, 260, "ful_sandwich", 80); });
    EXPECT_EQ(arabic[0], Square(634, 260, 80));
}

}  // namespace

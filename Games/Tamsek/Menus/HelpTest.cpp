// The help screen: who plays the tutorial it starts, and its page order in Arabic.
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/ScreensTestSupport.h"
#include "Games/Tamsek/UI/CardPictures.h"

namespace {

using Tamsek::Screen;
namespace UI = Tamsek::UI;

class Help : public TamsekTest::ScreenSession {
protected:
    void SetUp() override {
        ScreenSession::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here before
        // the session is touched.
        if (IsSkipped()) return;
        s_->screen = Screen::Help;
    }
};

TEST_F(Help, TheTutorialGoesToTheDeviceInUse) {
    // A crew of four and a remembered pad 3 are set first, to show that starting the tutorial cuts
    // the crew to one.
    s_->seats.lastPad = 3;
    s_->localCrew = 4;
    {
        // Family 1 stands for the gamepad, 0 for the keyboard. The guard puts the old value back
        // at the end of the block, before the next click.
        UI::Restore<int> family(UI::ControlFamily, 1);
        ASSERT_TRUE(Click("tutorial", [this] { s_->DrawHelp(); }));
    }
    EXPECT_EQ(s_->shiftPath, "shifts/tutorial.lua");
    EXPECT_EQ(s_->localCrew, 1);
    EXPECT_EQ(s_->seats.padSeat[3], 0);
    EXPECT_EQ(s_->seats.keyboardSeat, -1);

    s_->screen = Screen::Help;
    {
        UI::Restore<int> family(UI::ControlFamily, 0);
        ASSERT_TRUE(Click("tutorial", [this] { s_->DrawHelp(); }));
    }
    EXPECT_EQ(s_->seats.keyboardSeat, 0);
    EXPECT_EQ(s_->seats.padSeat[3], -1);

    s_->screen = Screen::Help;
    ASSERT_TRUE(Click("back", [this] { s_->DrawHelp(); }));
    EXPECT_EQ(s_->screen, Screen::Title);
}

TEST_F(Help, InArabicTheFirstPageIsTheRightmostCard) {
    // The picture well of a column, inset from its rounded corners.
    auto well = [this](int column) { return Square(70 + 500 * float(column) + 40, 272, 80); };
    auto strip = [this](int page, int column) {
        // The reference picture repaints the paper and strip alone, at the coordinates PaintHelp
        // uses, so a layout change there must be repeated here.
        CanvasFrame([&](UI::Canvas& c) {
            c.FillRect(70 + 500 * float(column) + 20, 262, 420, 102, UI::Theme.Paper, 14);
            Tamsek::UI::DrawUpgradeStrip(c, page, 70 + 500 * float(column) + 230, 313);
        });
        return Square(70 + 500 * float(column) + 40, 272, 80);
    };
    Frame([this] { s_->DrawHelp(); });
    const std::vector<uint32_t> englishFirst = well(0);
    EXPECT_EQ(englishFirst, strip(0, 0));

    UI::Language = 1;
    Frame([this] { s_->DrawHelp(); });
    const std::vector<uint32_t> rightmost = well(2), leftmost = well(0);
    EXPECT_EQ(rightmost, strip(0, 2));
    EXPECT_EQ(leftmost, strip(2, 0));
    // Shows that the pages' strips differ, without which the two matches above would prove
    // nothing.
    EXPECT_NE(rightmost, strip(2, 2));
}

}  // namespace

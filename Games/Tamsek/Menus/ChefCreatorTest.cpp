// The chef creator's steppers, clamping, swatch and name sign, drawn on a real session and read
// back (800 x 450: two design units a pixel).
#include <string>

#include "Games/Tamsek/Menus/ScreensTestSupport.h"

namespace {

using Tamsek::Screen;

// Each test sets fields of the session's profile, draws the chef screen or presses one of its
// buttons by id, then reads the profile or a pixel back.
class ChefCreator : public TamsekTest::ScreenSession {
protected:
    void SetUp() override {
        ScreenSession::SetUp();
        // A skip in the base set-up ends just that function, so without this check the lines below
        // would go on to use s_.
        if (IsSkipped()) return;
        s_->screen = Screen::Chef;
        s_->chefCreator.returnTo = Screen::Title;
    }
    bool ClickChef(const std::string& id) {
        return Click(id, [this] { s_->DrawChefCreator(); });
    }
};

TEST_F(ChefCreator, StoredValuesAreClampedAndTheApronColourWrapsThroughTheCrewColour) {
    s_->profile.chef_hat = 7;
    s_->profile.chef_color = -3;
    // A plain draw with no press is enough to write the clamped values back: 7 comes down to 5 and
    // -3 up to -1.
    Frame([this] { s_->DrawChefCreator(); });
    EXPECT_EQ(s_->profile.chef_hat, 5) << "No hat";
    EXPECT_EQ(s_->profile.chef_color, -1) << "Crew color";

    s_->profile.chef_color = 6;
    // The colours run from -1 to 7, so the step after 7 lands on -1 and the next on 0.
    for (const int expected : {7, -1, 0}) {
        ASSERT_TRUE(ClickChef("apronColornext"));
        EXPECT_EQ(s_->profile.chef_color, expected);
    }
    // Colour 0's swatch at (318, 670)-(344, 690); the crew colour has none.
    Frame([this] { s_->DrawChefCreator(); });
    // The middle of the swatch, halved because At takes pixels: (331, 680) is read at (165, 340).
    EXPECT_EQ(At(331 / 2, 680 / 2), 0xE67326u);
    ASSERT_TRUE(ClickChef("apronColorprev"));
    EXPECT_EQ(s_->profile.chef_color, -1);
    Frame([this] { s_->DrawChefCreator(); });
    EXPECT_NE(At(331 / 2, 680 / 2), 0xE67326u);

    s_->profile.chef_hat = 0;
    ASSERT_TRUE(ClickChef("hatprev"));
    EXPECT_EQ(s_->profile.chef_hat, 5);
    ASSERT_TRUE(ClickChef("buildnext"));
    // Read after one press, so the test doesn't depend on the build the profile starts with; the
    // next press must swap 0 and 1.
    const int build = s_->profile.chef_build;
    ASSERT_TRUE(ClickChef("buildnext"));
    EXPECT_EQ(s_->profile.chef_build, 1 - build);
}

TEST_F(ChefCreator, TheStyleStaysUnsetUntilAButtonIsPressed) {
    s_->profile.chef_style = -1;
    Frame([this] { s_->DrawChefCreator(); });
    EXPECT_EQ(s_->profile.chef_style, -1);
    ASSERT_TRUE(ClickChef("styleQuick"));
    EXPECT_EQ(s_->profile.chef_style, 0);
    ASSERT_TRUE(ClickChef("styleTwo"));
    EXPECT_EQ(s_->profile.chef_style, 1);
}

TEST_F(ChefCreator, TheNameSignGrowsWithTheNameFrom240To620) {
    // The sign is centred on x 1065 at y 616..680 (probed below the name): 620 wide it reaches x 755.
    auto signAt = [this](const std::string& name, float x) {
        s_->profile.chef_name = name;
        Frame([this] { s_->DrawChefCreator(); });
        return At(int(x / 2), 674 / 2);
    };
    const std::string longName(40, 'W');
    const uint32_t outside = signAt("", 700);
    EXPECT_EQ(signAt(longName, 700), outside);
    // 762 is 7 units inside a sign 620 wide but well outside one 240 wide, which spans 945 to
    // 1185.
    EXPECT_NE(signAt(longName, 762), signAt("", 762)) << "the long name's sign reaches past the short one's";
    EXPECT_EQ(signAt(std::string(80, 'W'), 740), outside) << "never wider than 620";
    EXPECT_NE(signAt("", 950), signAt("", 930)) << "an empty name still has a sign 240 wide";
}

TEST_F(ChefCreator, LooksGoodAppliesTheProfileAndReturns) {
    s_->chefCreator.returnTo = Screen::Lobby;
    s_->profile.chef_name = "Posy;=\x01";
    ASSERT_TRUE(ClickChef("chefDone"));
    EXPECT_EQ(s_->screen, Screen::Lobby);
    // The name loses the ;, the = and the control character both in the live profile and in the
    // file.
    EXPECT_EQ(s_->profile.chef_name, "Posy");
    EXPECT_EQ(Tamsek::CampaignProfile::Load(dir / "campaign.ini").chef_name, "Posy");
}

}  // namespace

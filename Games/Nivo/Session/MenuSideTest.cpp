// The session's side of the menu frame: its notices reach the frame's queue, a failing card
// script is reported once and the frame's navigation lands in the session's screen fields.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

class MenuSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        Vorn::Games::GameSpec spec = TestSpec(dir);
        s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    Vorn::Testing::TempDir dir{"nivo-menu-side"};
    std::unique_ptr<Session> s;
};

TEST_F(MenuSideTest, NoticesCardsAndNavigation) {
    Probe(*s).menus.notices.clear();
    s->PushBanner("SCRIPT ERROR", "A rules script failed", "words", true);
    ASSERT_EQ(Probe(*s).menus.notices.size(), 1u);
    EXPECT_TRUE(Probe(*s).menus.notices.front().urgent);
    EXPECT_EQ(Probe(*s).banners.back().tone, 2);
    s->PushToast("", "A feat", "", 3);  // a trophy's toast
    EXPECT_EQ(Probe(*s).menus.notices.back().kind, -1);
    s->PushToast("NEW COAT", "Red", "", 20);
    EXPECT_EQ(Probe(*s).menus.notices.back().kind, -3);

    // A card the scripts lack: reported once, the error text kept for the built-in card.
    std::vector<CardItem> items;
    std::vector<Menus::UiBtn> buttons;
    UiCardFlags flags;
    EXPECT_FALSE(s->UiCard("nosuch", {}, 300, false, items, buttons, flags));
    EXPECT_EQ(s->gate.lastUiError, "ui/cards.lua: nosuch: no card for the screen \"nosuch\" (add cards[\"nosuch\"] to ui/cards.lua)");
    EXPECT_TRUE(s->UiCard("pause", {}, 300, false, items, buttons, flags));
    EXPECT_EQ(buttons.front().b.id, "resume");

    // The hearth opened from a card returns to it.
    s->ShowCard("end");
    s->OpenHearth();
    EXPECT_EQ(Probe(*s).screen, "hearth");
    EXPECT_EQ(Probe(*s).returnScreen, "end");
    const int serial = Probe(*s).screenSerial;
    s->CloseMenu();
    EXPECT_EQ(Probe(*s).screen, "end");
    EXPECT_GT(Probe(*s).screenSerial, serial);
}

}  // namespace
}  // namespace Nivo

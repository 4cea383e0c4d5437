// The title's flows pressed by name, its focus memory, its developer entries and its release
// notice, on a real session.
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "Engine/Platform/Util.h"
#include "Games/Tamsek/Menus/ScreensTestSupport.h"
#include "Games/Tamsek/Menus/Title.h"

namespace {

using Tamsek::Screen;

// Presses title entries by their control ids on the session of ScreenSession and reads the outcome
// from the session's fields.
class Title : public TamsekTest::ScreenSession {
protected:
    void TearDown() override {
        // The release notice test hooks in a lambda that holds a local vector by reference. The
        // hook is a global, so it is cleared before a later test could call into that dead vector.
        Vorn::Util::OpenUrlHook = nullptr;
        ScreenSession::TearDown();
    }
    bool ClickTitle(const std::string& id) {
        // The screen is set back to the title before each press, so a test can press several
        // entries in a row wherever the last one led.
        s_->screen = Screen::Title;
        return Click(id, [this] { s_->DrawTitle(); });
    }
};

TEST_F(Title, TheCampaignButtonMakesAChefFirstThenPlaysTheTutorialOrOpensTheLobby) {
    s_->spec.dev = false;
    ASSERT_FALSE(s_->profile.chef_created);
    ASSERT_TRUE(ClickTitle("campaign"));
    EXPECT_EQ(s_->screen, Screen::Chef);

    // Back on the first run keeps the chef and starts nothing.
    ASSERT_TRUE(Click("chefBack", [this] { s_->DrawChefCreator(); }));
    EXPECT_EQ(s_->screen, Screen::Title);
    EXPECT_TRUE(s_->profile.chef_created);
    EXPECT_TRUE(Tamsek::CampaignProfile::Load(dir / "campaign.ini").chef_created) << "the profile was saved";
    EXPECT_NE(s_->shiftPath, "shifts/tutorial.lua");

    ASSERT_TRUE(ClickTitle("campaign"));
    EXPECT_EQ(s_->shiftPath, "shifts/tutorial.lua");
    EXPECT_TRUE(s_->screen == Screen::Play || s_->screen == Screen::Story) << "the tutorial, after its opening film";

    // With progress: the lobby on the last unlocked day, which may follow days without stars.
    s_->profile.tutorial_done = true;
    // Only the third day gets stars, so the lobby must open on index 3, the day after it, although
    // days 0 and 1 have none. The size check makes sure that index 3 exists.
    const std::vector<std::string>& days = s_->data.campaign;
    ASSERT_GE(days.size(), 4u);
    s_->profile.stars[days[2]] = 2;
    ASSERT_TRUE(ClickTitle("campaign"));
    EXPECT_EQ(s_->screen, Screen::Lobby);
    EXPECT_EQ(s_->shiftIndex, 3);
    // The campaign button leaves the memory empty, unlike the cards, which store their id.
    EXPECT_TRUE(s_->titleScreen.menu.empty());
}

TEST_F(Title, ComingBackFromTheCabinetFocusesItsCard) {
    ASSERT_TRUE(ClickTitle("trophies"));
    EXPECT_EQ(s_->screen, Screen::Trophies);
    EXPECT_EQ(s_->titleScreen.menu, "trophies");
    s_->screen = Screen::Title;
    // Two frames are drawn because ImGui applies a focus request in the frame after the one that
    // made it. NavId read after the first could still be the old one.
    Frame([this] { s_->DrawTitle(); });
    Frame([this] { s_->DrawTitle(); });
    ImGuiWindow* window = ImGui::FindWindowByName("##tamsek_title");
    ASSERT_NE(window, nullptr);
    // GetID hashes the label with the window's own id, so this matches only an item placed
    // directly in the title window under that label.
    EXPECT_EQ(ImGui::GetCurrentContext()->NavId, window->GetID("##trophies"));

    // The campaign button clears the memory and takes the focus back.
    s_->titleScreen.menu.clear();
    // Drawing the cabinet for one frame leaves the title window out of that frame, so the title
    // appears anew afterwards and chooses its focus again.
    Frame([this] { s_->DrawTrophies(); });
    Frame([this] { s_->DrawTitle(); });
    Frame([this] { s_->DrawTitle(); });
    EXPECT_EQ(ImGui::GetCurrentContext()->NavId, window->GetID("##campaign"));
}

TEST_F(Title, CardsOpenTheirScreens) {
    // The profile is fresh and has no chef yet, and here the multiplayer card leads to the chef
    // screen too.
    const std::vector<std::pair<std::string, Screen>> cards = {
        {"help", Screen::Help}, {"chef", Screen::Chef}, {"multiplayer", Screen::Chef}};
    for (const auto& [id, expected] : cards) {
        ASSERT_TRUE(ClickTitle(id)) << id;
        EXPECT_EQ(s_->screen, expected) << id;
        EXPECT_EQ(s_->titleScreen.menu, id);
    }
    ASSERT_TRUE(ClickTitle("chef"));
    // The creator remembers which screen opened it, and "chefDone" goes back there.
    EXPECT_EQ(s_->chefCreator.returnTo, Screen::Title);
    ASSERT_TRUE(Click("chefDone", [this] { s_->DrawChefCreator(); }));
    EXPECT_EQ(s_->screen, Screen::Title) << "not a first run: no tutorial";
}

TEST_F(Title, DeveloperEntriesOnlyInDeveloperMode) {
    s_->spec.dev = false;
    Frame([this] { s_->DrawTitle(); });
    EXPECT_FALSE(Has("testKitchen"));
    EXPECT_FALSE(Has("devEditor"));
    s_->spec.dev = true;
    ASSERT_TRUE(ClickTitle("testKitchen"));
    EXPECT_EQ(s_->screen, Screen::TestKitchen);
}

TEST_F(Title, TheReleaseNoticeOpensOnlyAPlainHttpsLink) {
    std::vector<std::string> opened;
    Vorn::Util::OpenUrlHook = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    Frame([this] { s_->DrawTitle(); });
    EXPECT_FALSE(Has("updateNotice")) << "no newer version known";

    s_->updates.version = "0.9.0";
    for (const std::string url : {"https://example.org/pim-posy", "http://example.org/pim-posy", "javascript:alert(1)",
                                  "https://example.org/a b", "https://example.org/\x01", "https://"}) {
        opened.clear();
        s_->updates.url = url;
        // The notice can still be pressed with a refused link. The refusal shows only in the hook
        // not being called, which is why the list is emptied in each round.
        ASSERT_TRUE(ClickTitle("updateNotice")) << url;
        if (url == "https://example.org/pim-posy") EXPECT_EQ(opened, std::vector<std::string>{url});
        else EXPECT_TRUE(opened.empty()) << url;
    }
    // The no-break space is the two bytes C2 A0, both outside ASCII. The next check shows that the
    // scheme is compared with its case.
    EXPECT_FALSE(Tamsek::OpenableReleaseLink("https://example.org/\xC2\xA0x")) << "a no-break space";
    EXPECT_FALSE(Tamsek::OpenableReleaseLink("HTTPS://example.org"));
}

TEST_F(Title, TheCompactLayoutOffersTheSameEntries) {
    // Compact is a global, so Restore sets it for this test and puts the old value back when the
    // scope ends.
    Tamsek::UI::Restore<bool> compact(Tamsek::UI::Compact, true);
    s_->spec.dev = true;
    Frame([this] { s_->DrawTitle(); });
    for (const char* id : {"campaign", "multiplayer", "chef", "help", "settings", "credits", "trophies", "languageQuick",
                           "testKitchen", "devEditor"})
        EXPECT_TRUE(Has(id)) << id;
    ASSERT_TRUE(ClickTitle("help"));
    EXPECT_EQ(s_->screen, Screen::Help);
    EXPECT_EQ(s_->titleScreen.menu, "help");
}

TEST_F(Title, TheLanguageToggleSwitchesAtOnce) {
    ASSERT_TRUE(ClickTitle("languageQuick"));
    // The switch has to reach three places: the live interface language, the session's setting
    // values and the stored settings.
    EXPECT_EQ(Tamsek::UI::Language, 1);
    EXPECT_EQ(s_->settingValues.language, 1);
    EXPECT_EQ(s_->slots.GetSettings().language, 1);
    // The second press also leaves the global language at 0 for the tests that follow.
    ASSERT_TRUE(ClickTitle("languageQuick"));
    EXPECT_EQ(Tamsek::UI::Language, 0);
}

}  // namespace

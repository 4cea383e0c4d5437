// The network, pause, settings and ready-room screens drawn from their views alone, no session:
// what a press hands back to the session, and what a client, a bad room code or an open room may
// not do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Menus/Network.h"
#include "Games/Tamsek/Menus/Pause.h"
#include "Games/Tamsek/Menus/ReadyRoom.h"
#include "Games/Tamsek/Menus/Settings.h"
#include "Games/Tamsek/UI/UiTestSupport.h"

namespace {

namespace UI = Tamsek::UI;

class MenuViews : public Tamsek::Testing::UiFixture {
protected:
    void Frame(ImVec2 mouse, bool down, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        Begin();
        draw();
        Finish();
    }
    // Draws once to record the controls, then presses id over two frames; false without it.
    bool Click(const std::string& id, const std::function<void()>& draw) {
        UI::NamedControls().clear();
        Frame(ImVec2(-100, -100), false, draw);
        const auto r = UI::FindControl(id);
        if (!r) return false;
        const ImVec2 at((r->left + r->right) / 2, (r->top + r->bottom) / 2);
        Frame(at, false, draw);
        Frame(at, true, draw);
        Frame(at, false, draw);
        Frame(ImVec2(-100, -100), false, draw);
        return true;
    }
};

TEST_F(MenuViews, NetworkJoinsOnlyByAValidCodeOnVornetAndByAnyAddressDirect) {
    Tamsek::BrandArt art;
    bool relay = true;
    int32_t size = 4, online = 0;
    std::string status, address;
    int joins = 0;
    Tamsek::NetworkScreen screen;
    Tamsek::NetworkView view{.brandArt = art, .relayRoom = relay, .roomSize = size, .online = online,
                             .statusText = status};
    view.setRelay = [&](bool r) { relay = r; };
    view.setRoomSize = [&](int32_t s) { size = s; };
    view.openRoom = [] {};
    view.setJoinAddress = [&](const std::string& a) { address = a; };
    view.joinRoom = [&] { ++joins; };
    view.setStatus = [&](const std::string& s) { status = s; };
    view.back = view.chef = [] {};
    const auto draw = [&] { screen.Draw(view); };

    screen.roomCodeField = "ABC2";
    ASSERT_TRUE(Click("joinRoom", draw));
    EXPECT_EQ(joins, 0);
    EXPECT_EQ(address, "ABC2");
    EXPECT_EQ(status, "Enter the six-character room code.");

    ASSERT_TRUE(Click("roomSize8", draw));
    EXPECT_EQ(size, 8);
    ASSERT_TRUE(Click("directTab", draw));
    EXPECT_FALSE(relay);
    screen.addressField = "10.0.0.2:47000";
    ASSERT_TRUE(Click("joinRoom", draw));
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(address, "10.0.0.2:47000");
    EXPECT_EQ(screen.roomCodeField, "ABC2");  // each tab keeps its own field

    online = 1;  // hosting: no second room, no joining
    Click("joinRoom", draw);
    EXPECT_EQ(joins, 1);
}

TEST_F(MenuViews, PauseRestartsOnlyOffTheClientAndListsTheHostsCrew) {
    struct Case {
        bool client;
        int restarts;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.client ? "client" : "host");
        const std::vector<Tamsek::PauseCrewMember> crew = {{"Mona", 1, true}, {"", 2, false}};
        int restarts = 0;
        const std::string saveError;
        Tamsek::PauseView view{.client = c.client, .crew = c.client ? nullptr : &crew, .saveError = saveError};
        view.resume = view.openSettings = view.anotherTest = view.arrange = view.exit = [] {};
        view.restart = [&] { ++restarts; };
        view.remove = [](int32_t) {};
        const auto draw = [&] { Tamsek::DrawPauseMenu(view); };
        Click("restart", draw);
        EXPECT_EQ(restarts, c.restarts);
        // A remove button a crew member, by seat.
        EXPECT_EQ(UI::FindControl("kick1").has_value(), !c.client);
        EXPECT_EQ(UI::FindControl("kick2").has_value(), !c.client);
        EXPECT_FALSE(UI::FindControl("kick0").has_value());
    }
}

// The settings window over a view of plain values, with every call it makes counted.
struct SettingsBench {
    Vorn::Settings::DisplaySettings display;
    std::string saveError;
    float volume = 1, ambience = 0.5f, music = 0.5f, zoom = 1.12f, tilt = 1;
    int32_t language = 0;
    bool discord = false;
    std::vector<std::string> calls;
    Tamsek::SettingsScreen screen;

    Tamsek::SettingsView View(int maxSamples, bool inRoom) {
        Tamsek::SettingsView v{.display = display, .framebufferWidth = 1280, .framebufferHeight = 720,
                               .maxSamples = maxSamples, .saveError = saveError, .volume = volume,
                               .ambienceVolume = ambience, .musicVolume = music, .viewZoom = zoom, .viewTilt = tilt,
                               .language = language, .discordPresence = discord, .inRoom = inRoom};
        const auto call = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        v.setMasterVolume = [](float) {};
        v.switchControlMode = call("controlMode");
        v.togglePointClick = call("pointClick");
        v.toggleDiscord = call("discord");
        v.resetProgress = call("reset");
        v.keep = call("keep");
        v.revert = call("revert");
        v.back = call("back");
        v.apply = call("apply");
        return v;
    }
};

TEST_F(MenuViews, SettingsOfferAntiAliasingOnlyWhereTheDriverHasTwoChoices) {
    // Each case starts at 2x; a stepper's arrows are the row's id and "prev" / "next".
    struct Case {
        int maxSamples;
        bool row;
        int afterNext;
    };
    for (const Case c : {Case{0, false, 2}, Case{1, false, 2}, Case{2, true, 0}, Case{8, true, 4}}) {
        SCOPED_TRACE(c.maxSamples);
        SettingsBench b;
        b.screen.settingsTab = 1;
        b.screen.pendingDisplay.msaa = 2;
        const Tamsek::SettingsView view = b.View(c.maxSamples, false);
        const auto draw = [&] { b.screen.Draw(view); };
        UI::NamedControls().clear();
        Frame(ImVec2(-100, -100), false, draw);
        EXPECT_TRUE(UI::FindControl("crtnext").has_value());
        EXPECT_EQ(UI::FindControl("antialiasnext").has_value(), c.row);
        Click("antialiasnext", draw);
        EXPECT_EQ(b.screen.pendingDisplay.msaa, c.afterNext);
        EXPECT_EQ(b.display.msaa, Vorn::Settings::DisplaySettings{}.msaa) << "only Apply puts it in force";
    }
}

TEST_F(MenuViews, SettingsApplyOnlyAPendingChangeAndResetOnlyOutsideARoom) {
    SettingsBench b;
    Tamsek::SettingsView view = b.View(0, false);
    const auto draw = [&] { b.screen.Draw(view); };
    b.screen.pendingDisplay = b.display;
    ASSERT_TRUE(Click("applyVideo", draw));
    EXPECT_TRUE(b.calls.empty()) << "nothing to apply";
    b.screen.pendingDisplay.vsync = !b.display.vsync;
    ASSERT_TRUE(Click("applyVideo", draw));
    EXPECT_EQ(b.calls, std::vector<std::string>{"apply"});

    b.calls.clear();
    b.screen.settingsTab = 5;
    Tamsek::SettingsView inRoom = b.View(0, true);
    ASSERT_TRUE(Click("resetProgress", [&] { b.screen.Draw(inRoom); }));
    EXPECT_FALSE(b.screen.resetConfirm);
    EXPECT_EQ(b.screen.settingsStatus, "Leave the online room before resetting progress.");
    ASSERT_TRUE(Click("resetProgress", draw));
    ASSERT_TRUE(b.screen.resetConfirm);
    EXPECT_TRUE(b.screen.settingsStatus.empty());
    ASSERT_TRUE(Click("keepProgress", draw));
    EXPECT_FALSE(b.screen.resetConfirm);
    EXPECT_TRUE(b.calls.empty()) << "keeping progress calls nothing back";
    b.screen.resetConfirm = true;
    ASSERT_TRUE(Click("confirmResetProgress", draw));
    EXPECT_EQ(b.calls, std::vector<std::string>{"reset"});

    // A running trial shows only its two answers.
    b.calls.clear();
    b.screen.resetConfirm = false;
    b.screen.displayTrial = true;
    ASSERT_TRUE(Click("revertVideo", draw));
    EXPECT_FALSE(UI::FindControl("settingsBack").has_value());
    ASSERT_TRUE(Click("keepVideo", draw));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"revert", "keep"}));
}

TEST_F(MenuViews, TheReadyRoomStartsOnlyForAReadyHostAndTogglesTheLocalReadiness) {
    struct Case {
        int32_t online;
        bool allReady;
        int starts;
    };
    for (const Case c : {Case{1, false, 0}, Case{1, true, 1}, Case{2, true, 0}}) {
        SCOPED_TRACE("online " + std::to_string(c.online) + (c.allReady ? ", all ready" : ""));
        Tamsek::BrandArt art;
        std::unique_ptr<Tamsek::Sim> kitchen = Tamsek::MakeSim();
        kitchen->chefCount = 3;
        for (size_t i = 0; i < kitchen->chefs.size(); ++i) kitchen->chefs[i].present = i < 2;
        const std::string day, address = "10.0.0.2:47000";
        bool mine = false;
        int starts = 0, browses = 0, leaves = 0;
        Tamsek::ReadyRoomView view{.brandArt = art, .online = c.online, .sim = kitchen.get(), .day = day,
                                   .shownAddress = address};
        view.seatReady = [](int seat) { return seat == 1; };
        view.mineReady = [&] { return mine; };
        view.allReady = [&] { return c.allReady; };
        view.browseDays = [&] { ++browses; };
        view.leave = [&] { ++leaves; };
        view.start = [&] { ++starts; };
        view.toggleReady = [&] { mine = !mine; };
        view.testKitchen = view.chef = view.shop = [] {};
        Tamsek::ReadyRoomScreen screen;
        const auto draw = [&] { screen.Draw(view); };

        ASSERT_TRUE(Click("ready", draw));
        EXPECT_TRUE(mine);
        ASSERT_TRUE(Click("ready", draw));
        EXPECT_FALSE(mine);
        Click("roomStart", draw);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(UI::FindControl("roomStart").has_value(), c.online == 1) << "a client waits for the host";
        Click("browseRoomDays", draw);
        EXPECT_EQ(browses, c.online == 1 ? 1 : 0);
        ASSERT_TRUE(Click("roomLeave", draw));
        EXPECT_EQ(leaves, 1);
    }
}

TEST_F(MenuViews, TheRoomDayPageBrowsesSixDaysAPageAndOnlyAHostChooses) {
    std::vector<std::string> days;
    std::vector<Tamsek::DataSet> data(13);
    for (int i = 0; i < 13; ++i) {
        days.push_back("shifts/d" + std::to_string(i) + ".lua");
        data[size_t(i)].shift.id = "d" + std::to_string(i);
        data[size_t(i)].shift.name = "Day " + std::to_string(i);
    }
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "client");
        Tamsek::BrandArt art;
        std::vector<int32_t> chosen;
        Tamsek::ReadyRoomScreen screen;
        screen.dayListOpen = true;
        std::string selected;
        Tamsek::RoomDaysView view{.brandArt = art, .days = days, .selected = selected, .host = host};
        view.dayData = [&](const std::string& path) -> const Tamsek::DataSet& {
            return data[size_t(std::find(days.begin(), days.end(), path) - days.begin())];
        };
        view.unlocked = [](const std::string&) { return true; };
        view.details = [](const Tamsek::DataSet&) { return std::string("details"); };
        view.choose = [&](int32_t index) { chosen.push_back(index); };
        view.openShop = [] {};
        const auto draw = [&] {
            selected = days[size_t(screen.browsedDay)];
            view.preview = true;
            screen.DrawDays(view);
        };

        ASSERT_TRUE(Click("roomChapter1", draw));
        EXPECT_EQ(screen.browsedDay, 6) << "a tab browses its first day";
        ASSERT_TRUE(Click("roomPreviewd8", draw));
        EXPECT_EQ(screen.browsedDay, 8);
        ASSERT_TRUE(Click("roomChapter2", draw));
        EXPECT_EQ(screen.browsedDay, 12);
        UI::NamedControls().clear();
        Frame(ImVec2(-100, -100), false, draw);
        EXPECT_TRUE(UI::FindControl("roomPreviewd12").has_value());
        EXPECT_FALSE(UI::FindControl("roomPreviewd11").has_value()) << "page 2 holds one day";
        ASSERT_TRUE(Click("roomChapter3", draw));
        EXPECT_EQ(screen.roomDayPage, 3);
        EXPECT_EQ(screen.browsedDay, 12) << "an empty page browses nothing";
        Click("chooseRoomDay", draw);
        EXPECT_EQ(chosen, host ? std::vector<int32_t>{12} : std::vector<int32_t>{});
        ASSERT_TRUE(Click("roomDaysBack", draw));
        EXPECT_FALSE(screen.dayListOpen);
    }
}

}  // namespace

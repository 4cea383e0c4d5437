// The settings window, the pause menu, the online menu, the room days and the Discord dialog on a
// drawn session, pressed by name.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/App/Settings.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Menus/ScreensTestSupport.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/SessionSettings.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace {

using Tamsek::RoomProbe;
using Tamsek::Screen;
namespace UI = Tamsek::UI;

// Fixture for tests that draw one screen and press its controls by name. The Click helpers each
// redraw the same screen for every frame of a press, since a control is only recorded and pressed
// while its own screen is drawn. In these tests room role 0 means no room, 1 the host and 2 a
// client.
class Rooms : public TamsekTest::ScreenSession {
protected:
    // Draws one frame without touching the mouse or the recorded names. A test that checks a
    // control is absent clears NamedControls first, so that only what is drawn from then on
    // counts.
    void Settings() {
        Frame([this] { s_->DrawSettings(nullptr, saveError_); });
    }
    bool ClickSettings(const std::string& id) {
        return Click(id, [this] { s_->DrawSettings(nullptr, saveError_); });
    }
    bool ClickPause(const std::string& id) {
        return Click(id, [this] { s_->DrawPause(nullptr, saveError_); });
    }
    bool ClickNetwork(const std::string& id) {
        return Click(id, [this] { s_->DrawNetwork(); });
    }
    // Counts the recorded controls whose name starts with the prefix: rfind with position 0 can
    // match only at the start. "kick" therefore counts "kick1" and "kick3" alike, and a name that
    // merely contains the word is not counted.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& [id, rect] : UI::NamedControls()) n += id.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The save error handed to the settings and pause screens by the helpers. It stays empty here;
    // the test of a failed save passes its own text straight to DrawPause.
    std::string saveError_;
};

// Follows the two ways Apply can go. A vsync change takes effect with no question, while a new
// size starts a trial that ends by timeout or by closing the window, both of which bring 1280
// back.
TEST_F(Rooms, VsyncAloneAppliesAtOnceAndASizeChangeWaitsForKeep) {
    s_->slots.display.width = 1280;
    s_->slots.display.height = 720;
    s_->slots.display.mode = 0;
    s_->OpenSettings();
    ASSERT_TRUE(ClickSettings("vsyncnext"));
    ASSERT_TRUE(ClickSettings("applyVideo"));
    EXPECT_FALSE(s_->settings.displayTrial);
    EXPECT_EQ(s_->settings.settingsStatus, "Settings applied.");
    EXPECT_EQ(s_->settings.pendingDisplay.vsync, s_->slots.display.vsync);

    // The size steps from 1280 to 1600 in pendingDisplay only; the live display follows when Apply
    // is pressed.
    ASSERT_TRUE(ClickSettings("windowSizenext"));
    EXPECT_EQ(s_->settings.pendingDisplay.width, 1600);
    ASSERT_TRUE(ClickSettings("applyVideo"));
    ASSERT_TRUE(s_->settings.displayTrial);
    EXPECT_EQ(s_->slots.display.width, 1600) << "the window follows the trial at once";
    // During a trial the live display and the one reported for saving differ: 1600 is shown, 1280
    // is reported. A save made before the player confirms thus keeps the old size.
    EXPECT_EQ(s_->slots.GetDisplaySettings().width, 1280) << "what the frame loop saves";
    // The names recorded while Apply was clicked include "applyVideo" itself, so they are dropped
    // before checking that the trial dialog no longer draws it.
    UI::NamedControls().clear();
    Settings();
    EXPECT_TRUE(Has("keepVideo"));
    EXPECT_FALSE(Has("applyVideo")) << "the trial dialog stands alone";

    // The settings file is written from GetSettings: it never holds the unconfirmed size.
    const std::filesystem::path file = dir / "settings.ini";
    {
        Vorn::Settings::SettingsFile settings(file, true, Vorn::Settings::UserSettings{});
        settings.settings = s_->slots.GetSettings();
        settings.dirty = true;
        ASSERT_TRUE(settings.Save()) << settings.saveError;
    }
    Vorn::Settings::UserSettings back;
    // The file's bytes are parsed into fresh settings, so the check is on what was written and not
    // on the values held in memory.
    Vorn::Settings::ParseSettingsText(Vorn::Testing::ReadBytes(file), back);
    EXPECT_EQ(back.display.width, 1280);

    // Just past the deadline the trial ends by itself: the live width goes from 1600 back to 1280
    // and the status line says so.
    s_->DisplayTrialTimeout(s_->settings.trialDeadline + 0.01);
    EXPECT_FALSE(s_->settings.displayTrial);
    EXPECT_EQ(s_->slots.display.width, 1280);
    EXPECT_EQ(s_->settings.settingsStatus, "Previous display settings restored.");

    // Esc (here: closing) reverts a running trial before the window shuts.
    s_->settings.pendingDisplay.width = 1920;
    s_->settings.pendingDisplay.height = 1080;
    s_->ApplySettingsNow(0);
    ASSERT_TRUE(s_->settings.displayTrial);
    s_->CloseSettings();
    EXPECT_FALSE(s_->settings.settingsModal);
    EXPECT_EQ(s_->slots.display.width, 1280);
}

// A value missing from its list counts as the first entry, so next gives the second and prev wraps
// round to the last. From 1366x768 that is 1600x900 or 3840x2160; from a limit of 75 it is 60 or
// 240.
TEST_F(Rooms, SizesAndFrameLimitsOutsideTheirListsStepFromTheFirst) {
    struct Case {
        const char* id;
        int width, height, limit;
        int wantWidth, wantHeight, wantLimit;
    };
    const Case cases[] = {
        {"windowSizenext", 1366, 768, 0, 1600, 900, 0},
        {"windowSizeprev", 1366, 768, 0, 3840, 2160, 0},
        {"frameLimitnext", 1280, 720, 75, 1280, 720, 60},
        {"frameLimitprev", 1280, 720, 75, 1280, 720, 240},
    };
    for (const Case& c : cases) {
        s_->slots.display.mode = 0;
        s_->OpenSettings();
        // All three pending values are set after opening and for every case, so no case depends on
        // the one before. The values a button does not belong to are checked as well, and must
        // stay as set here.
        s_->settings.pendingDisplay.width = c.width;
        s_->settings.pendingDisplay.height = c.height;
        s_->settings.pendingDisplay.frameLimit = c.limit;
        ASSERT_TRUE(ClickSettings(c.id)) << c.id;
        EXPECT_EQ(s_->settings.pendingDisplay.width, c.wantWidth) << c.id;
        EXPECT_EQ(s_->settings.pendingDisplay.height, c.wantHeight) << c.id;
        EXPECT_EQ(s_->settings.pendingDisplay.frameLimit, c.wantLimit) << c.id;
    }
}

// Draws the same tab with 8 samples and then with 1. The anti-aliasing row must vanish, and the
// rows below must close the gap it leaves.
TEST_F(Rooms, AFewSamplesHideAntiAliasingAndShowTheRenderResolution) {
    s_->OpenSettings();
    s_->settings.settingsTab = 1;
    Tamsek::ForcedMaxSamples = 8;
    Settings();
    ASSERT_TRUE(Has("antialiasnext"));
    // Kept as a number because the recorded controls are cleared before the second draw. The
    // brightness row should then stand about 47 pixels higher, which is 92 * 0.5 * 1.0259, give or
    // take 1.5.
    const float withRow = UI::FindControl("brightnessnext")->top;
    Tamsek::ForcedMaxSamples = 1;
    UI::NamedControls().clear();
    Settings();
    // Put back to -1 as soon as the frame is drawn; the checks below read only the recorded
    // controls and need no forced value.
    Tamsek::ForcedMaxSamples = -1;
    EXPECT_FALSE(Has("antialiasnext"));
    // The anti-aliasing row's place, 92 design units (its four rows' spacing) at the test's half scale.
    EXPECT_NEAR(withRow - UI::FindControl("brightnessnext")->top, 92 * 0.5f * 1.0259434f, 1.5f);
}

// The status line under the rows lies outside the last row's focus outline on every tab: the
// outline is what showing the focus adds, the line is what a new status message changes.
TEST_F(Rooms, TheStatusLineStaysOutsideTheLastRowsFocusOutline) {
    struct Case {
        int tab;
        int maxSamples;
        const char* row;
    };
    // Each case names the last row of a tab. Tab 1 comes twice because its last row stands lower
    // with the anti-aliasing row (8 samples) than without it (1 sample).
    for (const Case c : {Case{1, 8, "crt"}, Case{1, 1, "crt"}, Case{0, -1, "frameLimit"}, Case{2, -1, "musicVolume"},
                         Case{3, -1, "pointClick"}, Case{4, -1, "discordPresence"}}) {
        SCOPED_TRACE(std::string(c.row) + " on tab " + std::to_string(c.tab));
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the game runs
        // ImGui asserts at the start of a frame that Space is mapped once keyboard navigation is
        // on, so the flag and the mapping are set together.
        ImGui::GetIO().KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
        Tamsek::ForcedMaxSamples = c.maxSamples;
        s_->OpenSettings();
        s_->settings.settingsTab = c.tab;
        s_->settings.settingsStatus.clear();
        for (int i = 0; i < 3; ++i) Settings();
        ImGuiWindow* window = ImGui::FindWindowByName("##tamsek_settings");
        ASSERT_NE(window, nullptr);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        // Focuses the row directly by its ImGui id, such as "##crtRow", so the test does not
        // depend on how many key presses lead to the last row.
        ImGui::SetFocusID(window->GetID(("##" + std::string(c.row) + "Row").c_str()), window);
        g.NavDisableHighlight = true;
        Settings();
        // The first of three pictures that differ in one thing at a time: no outline, then the
        // outline, then the outline with a status message. They are copies, since each later frame
        // draws into pixels_ again.
        const std::vector<uint8_t> plain = pixels_;
        g.NavDisableHighlight = false;
        Settings();
        const std::vector<uint8_t> ringed = pixels_;
        s_->settings.settingsStatus = "Settings applied.";
        Settings();
        const std::vector<uint8_t> told = pixels_;
        // The forced samples, the status, the window and the navigation flag are put back before
        // the pictures are compared, so a failed comparison leaves nothing behind for the next
        // case.
        Tamsek::ForcedMaxSamples = -1;
        s_->settings.settingsStatus.clear();
        s_->CloseSettings();
        ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;

        // The box starts inside out, so the first differing pixel sets all four sides. If no pixel
        // differs, right stays at -1 below left, and the assertion after the loop stops the test.
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes a pixel, rows from the top. The comparison covers the first three
                // bytes, so a difference in the fourth alone does not count.
                const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
                if (std::equal(plain.begin() + long(at), plain.begin() + long(at) + 3, ringed.begin() + long(at)))
                    continue;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, left) << "no focus outline drawn";
        int inside = 0, changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
                if (std::equal(ringed.begin() + long(at), ringed.begin() + long(at) + 3, told.begin() + long(at))) continue;
                ++changed;
                // Tests against the whole box around the outline, edges included, and not just the
                // pixels of the ring. A message drawn in the middle of the row would count as
                // inside too.
                inside += x >= left && x <= right && y >= top && y <= bottom;
            }
        // Without this check the next one would pass for a status line that was never drawn, as no
        // changed pixel could lie inside the box.
        EXPECT_GT(changed, 50) << "the status line changed";
        EXPECT_EQ(inside, 0) << "status pixels inside the outline (" << left << ", " << top << ")-(" << right << ", "
                             << bottom << ")";
    }
}

// The same button is pressed twice, first as a client and then outside any room. The refusal must
// come as a status text with no dialog opened; only the second press may ask for confirmation.
TEST_F(Rooms, ResettingOnlineIsRefusedWithoutADialog) {
    s_->OpenSettings();
    s_->settings.settingsTab = 5;
    s_->room.SetRole(2);
    ASSERT_TRUE(ClickSettings("resetProgress"));
    EXPECT_EQ(s_->settings.settingsStatus, "Leave the online room before resetting progress.");
    EXPECT_FALSE(s_->settings.resetConfirm);
    s_->room.SetRole(0);
    ASSERT_TRUE(ClickSettings("resetProgress"));
    EXPECT_TRUE(s_->settings.resetConfirm);
    // The click's last frame is the one with the button released, so the dialog's own controls are
    // looked for after one more frame.
    Settings();
    EXPECT_TRUE(Has("confirmResetProgress"));
}

TEST_F(Rooms, PauseShowsWhatEachRoleMayDo) {
    s_ = Playing();
    s_->SetPalette(0);
    s_->paused = true;
    // A client: no restart, no layout.
    s_->room.SetRole(2);
    Frame([this] { s_->DrawPause(nullptr, ""); });
    ASSERT_TRUE(Has("restart"));
    EXPECT_FALSE(Has("pauseArrange"));
    // Noted before the press: a restart would show as a new runId or as a tick count that has
    // dropped. The tick may rise, hence the check for at least the old value.
    const int64_t tick = s_->sim->tick;
    const uint64_t run = s_->sim->runId;
    ClickPause("restart");
    EXPECT_EQ(s_->sim->runId, run) << "a client cannot restart";
    EXPECT_GE(s_->sim->tick, tick);

    // A host with four peers lists three.
    s_->room.SetRole(1);
    // The peers are put into the host's list by hand, with no connection behind them, and are
    // taken out again below. Seats 1 to 4 are filled, but the menu has kick buttons for seats 1 to
    // 3 only.
    for (int seat = 1; seat <= 4; ++seat) {
        Tamsek::RoomPeer peer;
        peer.seat = seat;
        RoomProbe::Host(s_->room).peers.push_back(peer);
    }
    // Clears the client's controls, so the buttons counted next come from the host's menu alone.
    UI::NamedControls().clear();
    Frame([this] { s_->DrawPause(nullptr, ""); });
    EXPECT_EQ(Count("kick"), 3);
    EXPECT_TRUE(Has("kick1") && Has("kick3") && !Has("kick4"));
    EXPECT_TRUE(Has("pauseArrange"));
    RoomProbe::Host(s_->room).peers.clear();
    s_->room.SetRole(0);

    // Settings from the pause menu, and the way back.
    ASSERT_TRUE(ClickPause("pauseSettings"));
    EXPECT_TRUE(s_->settings.settingsModal);
    EXPECT_TRUE(s_->settings.pausedBeforeSettings);
    s_->CloseSettings();
    // Drawing the pause menu is what clears pausedBeforeSettings: the flag is set when settings
    // open from here and must not outlive the first draw after they close.
    Frame([this] { s_->DrawPause(nullptr, ""); });
    EXPECT_FALSE(s_->settings.pausedBeforeSettings) << "read once by the pause menu";
    EXPECT_TRUE(s_->paused);
}

TEST_F(Rooms, ASettingsSaveFailureShowsInAlertOnThePauseMenu) {
    s_ = Playing();
    s_->SetPalette(0);
    s_->paused = true;
    Frame([this] { s_->DrawPause(nullptr, ""); });
    // Counts the pixels that have exactly the alert colour; blended text edges are not counted.
    // The theme keeps red in the lowest byte while At compares as red, green, blue, so the outer
    // two bytes change places: 0xFF1020E0 becomes 0xE02010.
    auto alertPixels = [this] {
        int n = 0;
        const uint32_t alert = UI::Theme.Alert;
        const uint32_t rgb = (alert & 0xFF) << 16 | (alert >> 8 & 0xFF) << 8 | (alert >> 16 & 0xFF);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += At(x, y) == rgb;
        return n;
    };
    // The menu may already use the alert colour somewhere, so the error text is judged by the
    // increase, which must be more than 20 pixels.
    const int before = alertPixels();
    Frame([this] { s_->DrawPause(nullptr, "disk full"); });
    EXPECT_GT(alertPixels(), before + 20);
}

// Takes the room code through a refused join, two pastes, a change of tab and an accepted join.
// The code and the direct address have separate buffers, so changing tabs must lose neither.
TEST_F(Rooms, TheJoinFieldChecksCodesAndKeepsBothBuffers) {
    s_->screen = Screen::Network;
    RoomProbe::Options(s_->room).relayRoom = true;
    RoomProbe::Options(s_->room).relayAddress = "127.0.0.1:47993";
    // Five characters, one short: the press must leave a message and start nothing, so Online
    // stays 0.
    s_->network.roomCodeField = "ABC23";
    ASSERT_TRUE(ClickNetwork("joinRoom"));
    EXPECT_EQ(s_->room.Status(), "Enter the six-character room code.");
    EXPECT_EQ(s_->room.Online(), 0);

    // Spaces and the line end around a copied code are trimmed. A clipboard holding only white
    // space, as in the next paste, leaves the field as it was instead of emptying it.
    ImGui::SetClipboardText("  ABC234\n");
    ASSERT_TRUE(ClickNetwork("pasteCode"));
    EXPECT_EQ(s_->network.roomCodeField, "ABC234");
    ImGui::SetClipboardText(" \t\r\n");
    ASSERT_TRUE(ClickNetwork("pasteCode"));
    EXPECT_EQ(s_->network.roomCodeField, "ABC234");

    ASSERT_TRUE(ClickNetwork("directTab"));
    s_->network.addressField = "10.0.0.2:47000";
    ASSERT_TRUE(ClickNetwork("vornTab"));
    EXPECT_EQ(s_->network.roomCodeField, "ABC234");
    EXPECT_EQ(s_->network.addressField, "10.0.0.2:47000");

    // Lower case and a hyphen are accepted, as six characters remain without the hyphen. The join
    // starts, and joinAddress holds the text just as typed.
    s_->network.roomCodeField = "bqr-4x2";
    ASSERT_TRUE(ClickNetwork("joinRoom"));
    EXPECT_EQ(s_->room.Online(), 2) << s_->room.Status();
    EXPECT_EQ(RoomProbe::Options(s_->room).joinAddress, "bqr-4x2");
    // Joining: neither entry can be pressed again.
    RoomProbe::Options(s_->room).roomSize = 4;
    const std::string status = s_->room.Status();
    // The result of the click is ignored on purpose: what counts is that the running join and the
    // screen stay the same whether or not the button is drawn.
    ClickNetwork("createRoom");
    EXPECT_EQ(s_->room.Online(), 2);
    EXPECT_EQ(s_->screen, Screen::Network);
    s_->LeaveRoom();
}

// Covers the texts for a room day, the paging of the day list and the rule for which shift a room
// may name. Twelve campaign entries give thirteen playable shifts.
TEST_F(Rooms, RoomDaysPagesTitlesAndDetails) {
    s_->data.campaign.resize(12);
    const std::vector<std::string> days = s_->PlayableShifts();
    ASSERT_EQ(days.size(), 13u);
    const Tamsek::DataSet& first = s_->ShiftData(days[0]);
    EXPECT_EQ(s_->DayTitle(days[0], first), "DAY 1  /  BREAKFAST CART");

    // Works on a copy, so the session's own shift data keeps its values while the goal, time and
    // prices are changed.
    Tamsek::DataSet timed = first;
    timed.shift.endless = false;
    timed.shift.sandbox = false;
    timed.shift.goalServes = 0;
    timed.shift.serviceSeconds = 245;
    timed.shift.recipes = {0};
    // Each profile gets its own revenue, ten times its index, so the amount in the text tells
    // which profile was read: 10 EGP is profile 1 and 30 EGP is profile 3.
    for (int n = 0; n < 9; ++n) timed.shift.profiles[size_t(n)].revenue1 = 10 * n;
    // The kitchen is moved out so that DayDetails runs without one and falls back to a single
    // chef, then moved back for the checks that need its chefs. 245 seconds read as 4:05.
    std::unique_ptr<Tamsek::Sim> kitchen = std::move(s_->sim);
    EXPECT_EQ(s_->DayDetails(timed), "4:05 service   /   1 dish   /   Earn 10 EGP for a star") << "no kitchen: one chef";
    s_->sim = std::move(kitchen);
    ASSERT_TRUE(s_->sim);
    s_->room.SetRole(1);
    RoomProbe::Options(s_->room).roomSize = 8;
    // Three chefs are present in a room for eight. The text must use the three and ask for 30 EGP,
    // not the 80 that the room's size would give.
    for (size_t i = 0; i < s_->sim->chefs.size(); ++i) s_->sim->chefs[i].present = i < 3;
    EXPECT_EQ(s_->DayDetails(timed), "4:05 service   /   1 dish   /   Earn 30 EGP for a star") << "three chefs present";
    s_->room.SetRole(0);
    timed.shift.serviceSeconds = 600;
    timed.shift.goalServes = 12;
    EXPECT_EQ(s_->DayDetails(timed).substr(0, 13), "10:00 service");
    EXPECT_NE(s_->DayDetails(timed).find("Serve 12 guests"), std::string::npos);

    s_->room.SetRole(1);
    s_->screen = Screen::ReadyRoom;
    s_->readyRoom.dayListOpen = true;
    s_->readyRoom.roomDayPage = 2;
    s_->readyRoom.browsedDay = 0;
    Frame([this] { s_->DrawReadyRoom(); });
    EXPECT_EQ(Count("roomPreview"), 1);
    // Page 3 can be opened although the thirteen days end before it. The browsed day must then
    // stay at 0 instead of moving to an index past the list.
    ASSERT_TRUE(Click("roomChapter3", [this] { s_->DrawReadyRoom(); }));
    EXPECT_EQ(s_->readyRoom.roomDayPage, 3);
    EXPECT_EQ(s_->readyRoom.browsedDay, 0) << "page 3 has no days to browse";

    // Only the session's own shift files name a room day.
    s_->shiftPath = "../../etc/passwd";
    EXPECT_EQ(s_->RoomShift(), "");
    // A client takes the day from the host's choice in its own record, not from shiftPath, which
    // still holds the refused path. The same list applies: an unlisted name gives an empty string
    // and a listed one comes back unchanged.
    s_->room.SetRole(2);
    RoomProbe::Client(s_->room).selectedShift = "shifts/nowhere.lua";
    EXPECT_EQ(s_->RoomShift(), "");
    RoomProbe::Client(s_->room).selectedShift = days[1];
    EXPECT_EQ(s_->RoomShift(), days[1]);
    s_->room.SetRole(0);
}

// With an invite and an error both waiting, the notice is drawn in place of the join question, and
// closing it drops the invite too.
TEST_F(Rooms, TheDiscordDialogShowsANoticeFirstAndNeedsAValidId) {
    s_->presenceLink.pendingInvite = 1234;
    s_->presenceLink.inviteError = "Something went wrong.";
    Frame([this] { s_->DrawScreen(); });
    EXPECT_TRUE(Has("discordNoticeClose"));
    EXPECT_FALSE(Has("discordJoinConfirm"));
    ASSERT_TRUE(ClickScreen("discordNoticeClose"));
    EXPECT_EQ(s_->presenceLink.pendingInvite, 0u);

    s_->presenceLink.inviteHelp = true;
    s_->presenceLink.presence.config.applicationId = "1234567890123456";
    UI::NamedControls().clear();
    // The button's name depends on whether presence is already shared, so the test reads the
    // profile and works for either setting. The button is drawn but its press must change neither
    // the profile nor the error text.
    const bool sharing = s_->profile.discord_presence;
    Frame([this] { s_->DrawScreen(); });
    ASSERT_TRUE(Has("discordInviteClose"));
    const std::string action = sharing ? "discordOpen" : "discordEnable";
    ASSERT_TRUE(Has(action));
    ClickScreen(action);
    EXPECT_EQ(s_->profile.discord_presence, sharing) << "disabled: nothing changes";
    EXPECT_TRUE(s_->presenceLink.inviteError.empty());
    s_->DismissInvite();
}

// Every menu opens with a control focused and its ring shown, before any key is pressed.
TEST_F(Rooms, EveryMenuOpensWithItsFocusShown) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the game runs
    io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
    struct Case {
        const char* screen;
        const char* window;
        const char* control;  // the control focused, or "" where any will do
    };
    for (const Case c : {Case{"title", "##tamsek_title", "##campaign"}, Case{"help", "##tamsek_help", "##tutorial"},
                         Case{"pause", "##tamsek_pause", "##resume"}, Case{"settings", "##tamsek_settings", "##settingsTab0"},
                         Case{"trophies", "##tamsek_trophies", ""}, Case{"upgrades-2", "##tamsek_shop", ""},
                         Case{"lobby", "##tamsek_lobby", ""}, Case{"results", "##tamsek_results", ""}}) {
        SCOPED_TRACE(c.screen);
        for (int i = 0; i < 2; ++i) Frame([] {});  // the last case's window goes
        // Hiding the ring first gives the check something to prove: opening the menu has to turn
        // it back on by itself.
        ImGui::GetCurrentContext()->NavDisableHighlight = true;  // as the mouse leaves it
        s_->ApplyUiScreen(c.screen);
        const std::string name = c.screen;
        const auto draw = [&] {
            if (name == "pause") s_->DrawPause(nullptr, "");
            else if (name == "settings") s_->DrawSettings(nullptr, "");
            else s_->DrawScreen();
        };
        // The mouse stays off the screen, so no control can be hovered and the focus found below
        // comes from the menu alone.
        Away();
        for (int i = 0; i < 3; ++i) Frame(draw);
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        ASSERT_NE(g.NavWindow, nullptr);
        ImGuiWindow* window = ImGui::FindWindowByName(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_NE(g.NavId, 0u);
        EXPECT_FALSE(g.NavDisableHighlight) << "the focus is shown";
        // An empty name stands for any control, and then the check for a non-zero NavId above is
        // all that is asked.
        if (*c.control) EXPECT_EQ(g.NavId, window->GetID(c.control));
        s_->paused = false;
        s_->CloseSettings();
    }
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
}

// The reset confirm opens on "Keep progress" and a pad's bumper tab takes the focus, both shown:
// Enter then presses the one focused.
TEST_F(Rooms, TheResetConfirmAndABumperTabTakeTheFocus) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
    io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
    s_->OpenSettings();
    for (int i = 0; i < 3; ++i) Settings();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.NavDisableHighlight = true;  // as the mouse leaves it
    // Sets the tab and the pad mark as a bumper press would leave them. The focus must move to
    // that tab's button, with the ring shown again.
    s_->settings.settingsTab = 4;
    s_->settings.settingsTabByPad = true;
    for (int i = 0; i < 2; ++i) Settings();
    ImGuiWindow* window = ImGui::FindWindowByName("##tamsek_settings");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g.NavId, window->GetID("##settingsTab4"));
    EXPECT_FALSE(g.NavDisableHighlight);

    g.NavDisableHighlight = true;
    s_->settings.resetConfirm = true;
    s_->settings.confirmFocus = true;
    for (int i = 0; i < 2; ++i) Settings();
    EXPECT_EQ(g.NavId, window->GetID("##keepProgress"));
    EXPECT_FALSE(g.NavDisableHighlight);
    io.KeysDown[GLFW_KEY_ENTER] = true;
    // Enter is set both in ImGui's keys and in the engine's latch, because a key that is down
    // without its latch counts as already taken and presses nothing.
    Vorn::Input::State().keyPressed[GLFW_KEY_ENTER] = true;
    Settings();
    io.KeysDown[GLFW_KEY_ENTER] = false;
    Vorn::Input::State().keyPressed[GLFW_KEY_ENTER] = false;
    Settings();
    EXPECT_FALSE(s_->settings.resetConfirm) << "Enter kept the progress";
    s_->CloseSettings();
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
}

// Enter presses the focused pause button as Space does, once; a press the session's keys took
// (the engine's latch already cleared) presses nothing.
TEST_F(Rooms, EnterPressesTheFocusedPauseButton) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;  // as the GLFW back end maps them
    io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
    io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
    s_ = Playing();
    s_->SetPalette(0);
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}) {
        for (const bool taken : {true, false}) {
            SCOPED_TRACE(std::to_string(key) + (taken ? " taken by the session" : ""));
            s_->paused = true;
            // These frames open the menu with its first button focused, and let ImGui see the key
            // up after the previous case, so that the next one is a new press.
            for (int i = 0; i < 3; ++i) Frame([this] { s_->DrawPause(nullptr, ""); });
            io.KeysDown[key] = true;
            // The key is down for ImGui in both cases and only the latch differs. Taken, the game
            // must stay paused; not taken, the focused button resumes it, so paused ends equal to
            // taken.
            Vorn::Input::State().keyPressed[key] = !taken;
            Frame([this] { s_->DrawPause(nullptr, ""); });
            io.KeysDown[key] = false;
            Vorn::Input::State().keyPressed[key] = false;
            EXPECT_EQ(s_->paused, taken);
        }
    }
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
}

// The trial dialog opens on "Keep changes": Enter, Space or a pad's A keep the new size at once;
// a move to "Revert" first makes the same press revert.
TEST_F(Rooms, TheDisplayTrialOpensOnKeepForKeysAndPads) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;  // as the GLFW back end maps them
    io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
    io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
    struct Case {
        const char* what;
        int key;  // -1: the pad's A
        bool toRevert;
    };
    for (const Case c : {Case{"Enter", GLFW_KEY_ENTER, false}, Case{"Space", GLFW_KEY_SPACE, false},
                         Case{"A", -1, false}, Case{"right, Enter", GLFW_KEY_ENTER, true},
                         Case{"right, A", -1, true}}) {
        SCOPED_TRACE(c.what);
        s_->slots.display.width = 1280;
        s_->slots.display.height = 720;
        s_->OpenSettings();
        for (int i = 0; i < 3; ++i) Settings();  // the window was open before Apply
        s_->settings.pendingDisplay.width = 1920;
        s_->settings.pendingDisplay.height = 1080;
        s_->ApplySettingsNow(0);
        ASSERT_TRUE(s_->settings.displayTrial);
        // Three frames with nothing pressed: the dialog must wait for a new press and not take its
        // own opening as an answer.
        for (int i = 0; i < 3; ++i) Settings();
        ASSERT_TRUE(s_->settings.displayTrial) << "nothing pressed yet";
        if (c.toRevert) {
            // The arrow is held for one frame and then released, which moves the focus to Revert.
            // The move alone must not end the trial.
            io.KeysDown[GLFW_KEY_RIGHT] = true;
            Settings();
            io.KeysDown[GLFW_KEY_RIGHT] = false;
            for (int i = 0; i < 3; ++i) Settings();
            ASSERT_TRUE(s_->settings.displayTrial);
        }
        if (c.key >= 0) {
            io.KeysDown[c.key] = true;
            Vorn::Input::State().keyPressed[c.key] = true;
        }
        s_->settings.padConfirm = c.key < 0;
        Settings();
        if (c.key >= 0) io.KeysDown[c.key] = false;
        // The key is up again, but the latch and padConfirm stay set through this second draw. The
        // dialog is already answered, so the left-over press must not change the size or the
        // status checked below.
        Settings();
        s_->settings.padConfirm = false;
        if (c.key >= 0) Vorn::Input::State().keyPressed[c.key] = false;
        EXPECT_FALSE(s_->settings.displayTrial);
        EXPECT_EQ(s_->slots.display.width, c.toRevert ? 1280 : 1920);
        EXPECT_EQ(s_->settings.settingsStatus,
                  c.toRevert ? "Previous display settings restored." : "Display settings saved.");
        s_->CloseSettings();
    }
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
}

}  // namespace

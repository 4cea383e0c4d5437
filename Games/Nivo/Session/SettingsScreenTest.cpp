// The settings screen: its script readers, tab and focus rules, the display trial against the
// settings file read back, the reset, and (under Xvfb) the layout, the pointer, keys and pad,
// and pixels of the drawn screen.
#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "Engine/App/Settings.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Platform/Window.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

using Vorn::Settings::DisplaySettings;

// The reader's error for a rows() result written in Lua, or "" when it reads.
std::string ReadRows(const std::string& code, std::vector<SetRow>* out = nullptr) {
    // A bare state with no Lua libraries opened, so the code passed in can use literals and tables
    // but no library functions.
    sol::state lua;
    lua_State* L = lua.lua_state();
    // The "lua: " prefix tells a mistake in the test's own Lua from an error raised by the reader.
    if (luaL_dostring(L, ("return " + code).c_str()) != 0) return std::string("lua: ") + lua_tostring(L, -1);
    std::vector<SetRow> rows;
    try {
        // The label "rows(0)" is what the reader puts in its messages to name the list, as the
        // cases below expect.
        ReadSettingsRows(L, "rows(0)", rows);
    } catch (const Lua::Error& e) {
        return e.what();
    }
    // Filled only when the read succeeds; after an error the caller's vector keeps what it held.
    if (out) *out = rows;
    return "";
}

// The same for a list of tabs: "" when it reads, else the message. ReadSettingsTabs takes no
// label, so the caller passes none.
std::string ReadTabs(const std::string& code, std::vector<UiTabName>* out = nullptr) {
    sol::state lua;
    lua_State* L = lua.lua_state();
    if (luaL_dostring(L, ("return " + code).c_str()) != 0) return std::string("lua: ") + lua_tostring(L, -1);
    std::vector<UiTabName> tabs;
    try {
        ReadSettingsTabs(L, tabs);
    } catch (const Lua::Error& e) {
        return e.what();
    }
    if (out) *out = tabs;
    return "";
}

TEST(SettingsReaders, RowsAndTabs) {
    std::vector<SetRow> rows;
    EXPECT_EQ(ReadRows("{}", &rows), "");
    EXPECT_TRUE(rows.empty());
    // The first row gives only the required fields and so shows the defaults; the second sets
    // nearly every optional one. It leaves out inc, to show that dec = false does not carry over
    // to it.
    EXPECT_EQ(ReadRows("{ { id = 'a', label = 'A' }, { id = 'b', label = 'B', kind = 'note', hint = 'h', enabled = false,"
                       " dec = false, value = 'On' } }",
                       &rows),
              "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, SetRow::Stepper) << "a row without a kind is a stepper";
    EXPECT_TRUE(rows[0].enabled && rows[0].dec && rows[0].inc);
    EXPECT_EQ(rows[0].hint, "");
    EXPECT_EQ(rows[1].kind, SetRow::Note);
    EXPECT_FALSE(rows[1].enabled || rows[1].dec);
    EXPECT_TRUE(rows[1].inc);
    EXPECT_EQ(rows[1].value, "On");

    struct Case {
        const char* code;
        const char* want;
    } cases[] = {
        {"{ { id = 'a', label = 'A', kind = 'Stepper' } }",
         "ui/settings.lua: rows(0)[1].kind: expected stepper, switch, primary, secondary or note"},
        {"{ { id = 'a', label = 'A', values = {} } }", "ui/settings.lua: rows(0)[1].values: unknown field"},
        {"{ { id = 'a' } }", "ui/settings.lua: rows(0)[1].label: expected a string, got nil"},
        {"{ { id = 'a', label = 'A', enabled = 1 } }", "ui/settings.lua: rows(0)[1].enabled: expected true or false"},
        {"{ 'row' }", "ui/settings.lua: rows(0)[1]: expected a table, got string"},
        {"3", "ui/settings.lua: rows(0): expected a table, got number"},
        {"{ [1] = { id = 'a', label = 'A' }, [3] = { id = 'b', label = 'B' } }", "expected a list"},
    };
    // Each message is looked for inside the whole error, so text around it may change without
    // breaking the cases. The last case has a hole at index 2, which a list may not have.
    for (const Case& c : cases) {
        const std::string got = ReadRows(c.code);
        EXPECT_NE(got.find(c.want), std::string::npos) << c.code << " gave " << got;
    }

    std::vector<UiTabName> tabs;
    // The first tab has no short name and must read as an empty one, not as a copy of its name.
    EXPECT_EQ(ReadTabs("{ { name = 'Sound', icon = 'speaker' }, { name = 'Game', icon = 'gear', short = 'G' } }", &tabs), "");
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[1].shortName, "G");
    EXPECT_EQ(tabs[0].shortName, "");
    EXPECT_EQ(ReadTabs("'tabs'"), "expected the list of tabs");
    // Nine tabs are one more than the reader takes, and the empty list below is one fewer, so both
    // ends of the range are tried.
    std::string nine = "{";
    for (int i = 0; i < 9; ++i) nine += "{ name = 'x', icon = 'gear' },";
    EXPECT_NE(ReadTabs(nine + "}").find("expected 1 to 8 entries"), std::string::npos) << ReadTabs(nine + "}");
    EXPECT_NE(ReadTabs("{}").find("entries"), std::string::npos);
    EXPECT_NE(ReadTabs("{ { name = 'x', icon = 'nosuch' } }").find("expected an icon"), std::string::npos);
}

class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points at the scripts in the source tree, so the tests run the real ui/settings.lua.
        // That is why they can name its rows, such as volume and zoom.
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    // Builds a session on a temporary save file with a fixed day and a windowed 1280 by 720
    // display, the size the trial tests expect to get back.
    std::unique_ptr<Session> Make(std::map<std::string, std::string> args = {}) {
        Vorn::Games::GameSpec spec = TestSpec(dir, std::move(args));
        spec.gameArgs["nivo.today"] = "20000";
        auto s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).save.coached = true;
        // The clock reads the fixture's now, so a test moves time by adding to it. The lambda
        // holds this, so a session must not outlive its fixture.
        s->settingsScreen.windowClock = [this] { return now; };
        s->display.mode = 0;
        s->display.width = 1280;
        s->display.height = 720;
        return s;
    }
    // What the frame loop saves, written and read back.
    DisplaySettings SavedDisplay(Session& s) {
        const fs::path path = dir / "st.ini";
        Vorn::Settings::SettingsFile file(path, true, Vorn::Settings::DefaultsFor("nivo"));
        // Uses GetSettings, what the session offers for saving, and not s.display: during a trial
        // the two differ, which is what the callers check.
        file.settings = s.GetSettings();
        file.dirty = true;
        EXPECT_TRUE(file.Save()) << file.saveError;
        // Parsed over fresh defaults and not over the live values, so a field absent from the file
        // cannot look as if it had been saved.
        Vorn::Settings::UserSettings back = Vorn::Settings::DefaultsFor("nivo");
        Vorn::Settings::ParseSettingsText(Vorn::Testing::ReadBytes(path), back);
        return back.display;
    }
    Vorn::Testing::TempDir dir{"nivo-settings"};
    // The starting value is arbitrary, since only differences from it matter: a trial begun at 50
    // ends at 65.
    double now = 50;
};

TEST_F(SettingsScreenTest, TabsWrapAndOpenCloseReturn) {
    auto s = Make();
    const int32_t n = static_cast<int32_t>(s->settingsScreen.SettingsTabNames().size());
    ASSERT_EQ(n, 4);
    struct Case {
        int32_t index, want;
    } cases[] = {{-1, 3}, {4, 0}, {2, 2}, {-5, 3}, {9, 1}};
    // An index past either end wraps round the four tabs: -5 gives 3 and 9 gives 1. Focus and
    // notice are filled in before each call, so the checks show that selecting a tab resets them
    // even when the index is in range.
    for (const Case& c : cases) {
        s->settingsScreen.settings.focus = 5;
        s->settingsScreen.settingsNotice = "x";
        s->settingsScreen.SelectSettingsTab(c.index);
        EXPECT_EQ(s->settingsScreen.settings.settingsTab, c.want) << c.index;
        EXPECT_EQ(s->settingsScreen.settings.focus, 1);
        EXPECT_EQ(s->settingsScreen.settingsNotice, "");
    }

    ASSERT_EQ(Probe(*s).screen, "title");
    // With the keys in use, opening the screen puts the focus on row 1. Further down the same is
    // done with neither keys nor pad in use, and the focus stays at -1.
    Probe(*s).keysInUse = true;
    s->settingsScreen.OpenSettings();
    EXPECT_EQ(Probe(*s).screen, "settings");
    EXPECT_EQ(s->settingsScreen.settings.focus, 1);
    EXPECT_EQ(s->settingsScreen.settings.settingsTab, 1) << "the tab last shown";
    s->settingsScreen.CloseSettings();
    EXPECT_EQ(Probe(*s).screen, "title");
    EXPECT_EQ(Probe(*s).pendingFocus, "settings");

    s->PlayChapter(0);
    s->Pause();
    ASSERT_EQ(Probe(*s).screen, "pause");
    Probe(*s).keysInUse = Probe(*s).padInUse = false;
    s->Activate("sound");
    EXPECT_EQ(Probe(*s).screen, "settings");
    EXPECT_EQ(s->settingsScreen.settings.focus, -1);
    // The credits are a detour from within the settings. Coming back must not overwrite the screen
    // the settings were opened from, so closing still leads to the pause card.
    s->settingsScreen.SettingsStep("credits", 0);
    EXPECT_EQ(Probe(*s).screen, "credits");
    s->Activate("creditsBack");
    EXPECT_EQ(Probe(*s).screen, "settings");
    s->settingsScreen.CloseSettings();
    EXPECT_EQ(Probe(*s).screen, "pause");

    // The launch argument opens the settings straight away and wraps like any other tab index: 7
    // becomes 7 - 4 = 3.
    auto t = Make({{"nivo.settings", "7"}});
    EXPECT_EQ(Probe(*t).screen, "settings");
    EXPECT_EQ(t->settingsScreen.settings.settingsTab, 3);
}

// Leaving the settings by their Done, Escape or a pad's B focuses the button that opened them: the
// title's Settings, or the pause card's Sound or Ambience.
TEST_F(SettingsScreenTest, BackFocusesTheButtonThatOpenedThem) {
    const struct {
        const char* opener;
        bool paused;
        const char* back;  // "done", "escape" or "pad"
    } cases[] = {{"settings", false, "escape"}, {"sound", true, "escape"}, {"amb", true, "pad"}, {"sound", true, "done"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " " + c.back);
        // A new session for each case, so an opener remembered from the case before cannot satisfy
        // the check.
        auto s = Make();
        if (c.paused) {
            s->PlayChapter(0);
            s->Pause();
            ASSERT_EQ(Probe(*s).screen, "pause");
        }
        s->Activate(c.opener);
        ASSERT_EQ(Probe(*s).screen, "settings");
        Probe(*s).keysInUse = true;
        if (std::string(c.back) == "done") s->settingsScreen.PressSettings("done");
        else if (std::string(c.back) == "pad") s->settingsScreen.SettingsPadNav(SettingsNav{.back = true});
        else s->BackPress(true);
        EXPECT_EQ(Probe(*s).screen, c.paused ? "pause" : "title");
        // pendingFocus holds a button's id and not an index, since the screen returned to has not
        // been laid out again at this point.
        EXPECT_EQ(Probe(*s).pendingFocus, c.opener);
    }
}

TEST_F(SettingsScreenTest, AStepNobodyHandlesIsLoggedOncePerPress) {
    auto s = Make();
    s->settingsScreen.OpenSettings();
    std::ostringstream out;
    // Standard output is caught in a local stream. The old buffer has to go back before that
    // stream is destroyed, or std::cout would be left writing to a dead buffer.
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    s->settingsScreen.SettingsStep("nosuch", 1);
    // A delta of 0 is an activation and is reported like a step. Two presses give two identical
    // lines, so reports are not merged.
    s->settingsScreen.SettingsStep("nosuch", 0);
    const float volume = Probe(*s).user.volume;
    s->settingsScreen.SettingsStep("volume", -1);  // handled: nothing logged
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "NIVO ui: Settings has no step for the row \"nosuch\" (ui/settings.lua)\n"
                         "NIVO ui: Settings has no step for the row \"nosuch\" (ui/settings.lua)\n");
    EXPECT_LT(Probe(*s).user.volume, volume);

    // A step that uses a game action and answers nothing is not reported.
    lua_State* L = Lua::ScriptSets().back()->lua.lua_state();
    // Pushes the script's module table and leaves it on the stack up to the last pop, so that its
    // step entry can be replaced and later put back.
    Lua::ScriptSets().back()->ui.modules["settings"].push(L);
    lua_getfield(L, -1, "step");
    // Keeps the real step in Lua's registry. luaL_ref also pops it, so the table is on top of the
    // stack again.
    const int kept = luaL_ref(L, LUA_REGISTRYINDEX);
    // Running the chunk leaves the new function on top and the table below it, which is why
    // lua_setfield is given -2.
    luaL_dostring(L, "return function(g) g.apply_prefs() end");
    lua_setfield(L, -2, "step");
    out.str("");
    old = std::cout.rdbuf(out.rdbuf());
    s->settingsScreen.SettingsStep("volume", 1);
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "");
    // Puts the real step back before the test ends: the script sets are global, and other tests
    // step through the same module.
    lua_rawgeti(L, LUA_REGISTRYINDEX, kept);
    lua_setfield(L, -2, "step");
    luaL_unref(L, LUA_REGISTRYINDEX, kept);
    lua_pop(L, 1);
}

TEST_F(SettingsScreenTest, TheTrialReachesTheFileOnlyWhenKept) {
    auto s = Make();
    s->settingsScreen.OpenSettings();
    const std::string timeoutText = s->gate.Text("notice.display_timeout"), restoredText = s->gate.Text("notice.display_restored");

    // Vsync or the frame limit alone apply at once.
    s->settingsScreen.settings.draft.vsync = !s->display.vsync;
    s->settingsScreen.settings.draft.frameLimit = 60;
    s->settingsScreen.ApplyDisplay();
    EXPECT_FALSE(s->settingsScreen.settings.trial);
    EXPECT_EQ(Probe(*s).screen, "settings");
    EXPECT_EQ(s->display.frameLimit, 60);
    EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.Text("notice.display_applied"));
    EXPECT_EQ(SavedDisplay(*s).frameLimit, 60);

    // A windowed size change is a trial; 15 s later the old size is back.
    s->settingsScreen.settings.draft.width = 1600;
    s->settingsScreen.settings.draft.height = 900;
    s->settingsScreen.ApplyDisplay();
    EXPECT_TRUE(s->settingsScreen.settings.trial);
    EXPECT_EQ(Probe(*s).screen, "setKeep");
    EXPECT_EQ(Probe(*s).focusIndex, 0) << "Keep is focused, so Enter or A keeps, whatever pressed Apply";
    EXPECT_EQ(s->display.width, 1600);
    // The live display already has the new size while the one offered for saving is still the old,
    // so quitting during the trial keeps 1280.
    EXPECT_EQ(SavedDisplay(*s).width, 1280) << "an unconfirmed trial stays out of the file";
    // 14.9 s after Apply the trial still stands; the next 0.1 s reaches the 15 s limit, and
    // BeginFrame is what notices it.
    now += 14.9;
    s->BeginFrame(now);
    EXPECT_TRUE(s->settingsScreen.settings.trial);
    now += 0.1;
    s->BeginFrame(now);
    EXPECT_FALSE(s->settingsScreen.settings.trial);
    EXPECT_EQ(s->display.width, 1280);
    // The draft goes back along with the live display, so the rows do not go on offering the size
    // that was just undone.
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1280);
    EXPECT_EQ(Probe(*s).screen, "settings");
    EXPECT_EQ(s->settingsScreen.settingsNotice, timeoutText);
    EXPECT_EQ(SavedDisplay(*s).width, 1280);

    // A mode change is a trial too; a brightness set during it survives the revert.
    s->settingsScreen.settings.draft.mode = 1;
    s->settingsScreen.ApplyDisplay();
    ASSERT_TRUE(s->settingsScreen.settings.trial);
    lua_State* L = Lua::ScriptSets().back()->lua.lua_state();
    // Set through the script call, as a row would do it, and not through the draft. The revert
    // must undo only what the trial changed, not restore a full copy of the earlier display.
    luaL_dostring(L, "game.set_video('brightness', 1.2)");
    s->Activate("revertVideo");
    EXPECT_EQ(s->display.mode, 0);
    EXPECT_FLOAT_EQ(s->display.brightness, 1.2f);
    EXPECT_EQ(s->settingsScreen.settingsNotice, restoredText);
    EXPECT_EQ(Probe(*s).screen, "settings");

    // Escape on the keep card reverts as well.
    s->settingsScreen.settings.draft.mode = 1;
    s->settingsScreen.ApplyDisplay();
    s->BackPress(true);
    EXPECT_EQ(s->display.mode, 0);
    EXPECT_EQ(Probe(*s).screen, "settings");

    // Kept: from now on the file holds it.
    s->settingsScreen.settings.draft.width = 1600;
    s->settingsScreen.settings.draft.height = 900;
    s->settingsScreen.ApplyDisplay();
    s->Activate("keepVideo");
    EXPECT_FALSE(s->settingsScreen.settings.trial);
    EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.Text("notice.display_saved"));
    EXPECT_EQ(Probe(*s).screen, "settings");
    // Read once the trial is over: the same call that gave 1280 during the trial now gives the
    // kept size.
    const DisplaySettings saved = SavedDisplay(*s);
    EXPECT_EQ(saved.width, 1600);
    EXPECT_EQ(saved.height, 900);

    // While borderless a size change is no trial.
    s->display.mode = 1;
    // Reopened so that the draft starts from the borderless mode just set. The size is then
    // applied at once, which leaves the live width at 1920 for the next part.
    s->settingsScreen.OpenSettings();
    s->settingsScreen.settings.draft.width = 1920;
    s->settingsScreen.settings.draft.height = 1080;
    s->settingsScreen.ApplyDisplay();
    EXPECT_FALSE(s->settingsScreen.settings.trial);
    EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.Text("notice.display_applied"));

    // Leaving the settings screen during a trial reverts it.
    s->display.mode = 0;
    s->settingsScreen.OpenSettings();
    s->settingsScreen.settings.draft.width = 1280;
    s->settingsScreen.settings.draft.height = 720;
    s->settingsScreen.ApplyDisplay();
    // Goes back to the settings without answering the keep card, so the trial is still running
    // when CloseSettings is called. It began from 1920, so that is the width that returns, not the
    // 1280 being tried.
    s->ShowScreen("settings");
    s->settingsScreen.CloseSettings();
    EXPECT_FALSE(s->settingsScreen.settings.trial);
    EXPECT_EQ(s->display.width, 1920);
    EXPECT_EQ(s->settingsScreen.settingsNotice, restoredText);
}

TEST_F(SettingsScreenTest, ASecondApplyKeepsTheDisplayTheTrialBeganFrom) {
    auto s = Make();
    s->settingsScreen.OpenSettings();
    s->settingsScreen.settings.draft.width = 1600;
    s->settingsScreen.settings.draft.height = 900;
    s->settingsScreen.ApplyDisplay();
    s->settingsScreen.settings.draft.width = 1920;
    s->settingsScreen.settings.draft.height = 1080;
    // The live display is 1600 by 900 at this point, itself on trial. Taking it as the size to
    // return to would make an unconfirmed size permanent; the target has to stay 1280.
    s->settingsScreen.ApplyDisplay();
    EXPECT_EQ(SavedDisplay(*s).width, 1280);
    // False stands for a revert asked for and not for the time running out; no clock is moved in
    // this test.
    s->settingsScreen.DisplayTimeout(false);
    EXPECT_EQ(s->display.width, 1280);
}

TEST_F(SettingsScreenTest, AHandResizeFollowsIntoAnUneditedDraft) {
    auto s = Make();
    s->settingsScreen.OpenSettings();
    s->display.width = 1400;  // the frame loop writes the dragged size back
    s->display.height = 800;
    // Opening copied the live 1280 by 720 into the draft, and nobody has edited it since, so the
    // window's new size replaces it.
    s->settingsScreen.FollowResize();
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1400);
    EXPECT_EQ(s->settingsScreen.settings.draft.height, 800);
    s->settingsScreen.settings.draft.width = 1600;
    s->settingsScreen.settings.draft.height = 900;
    // The window changes again, but the draft is now the player's own choice of 1600 by 900 and
    // must not be overwritten.
    s->display.width = 1500;
    s->settingsScreen.FollowResize();
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1600) << "an edited draft stays";
    // A draft that follows the window's state takes the live one once it has a mode.
    s->settingsScreen.settings.draft.mode = -1;
    // With mode -1 the draft counts as unedited whatever its size, so the 1600 from before gives
    // way to the live 1500 as well.
    s->settingsScreen.FollowResize();
    EXPECT_EQ(s->settingsScreen.settings.draft.mode, 0);
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1500);
}

TEST_F(SettingsScreenTest, ResetKeepsModeSizeAndLanguage) {
    auto s = Make();
    s->settingsScreen.OpenSettings();
    // Values are set by hand before the reset. Those it covers are then compared with the
    // defaults, the others with what was set here.
    Probe(*s).user.volume = 0.1f;
    Probe(*s).user.viewZoom = 1.3f;
    Probe(*s).user.touchStick = 1;
    Probe(*s).user.guides = false;
    Probe(*s).user.language = 1;
    s->display.vsync = false;
    s->display.frameLimit = 60;
    s->display.brightness = 1.2f;
    s->display.width = 1600;
    s->display.height = 900;
    // Kept as well: like the mode and the size, msaa is not among the display values the reset
    // touches.
    s->display.msaa = 4;
    s->settingsScreen.settings.scroll = 40;
    // Goes through the confirmation card and its button, so the card's wiring is tested along with
    // ResetSettings.
    s->ShowScreen("setReset");
    s->Activate("resetYes");
    const Vorn::Settings::UserSettings d = Vorn::Settings::DefaultsFor("nivo");
    EXPECT_FLOAT_EQ(Probe(*s).user.volume, d.volume);
    EXPECT_FLOAT_EQ(Probe(*s).user.viewZoom, d.viewZoom);
    EXPECT_EQ(Probe(*s).user.touchStick, d.touchStick);
    EXPECT_EQ(Probe(*s).user.guides, d.guides);
    EXPECT_EQ(Probe(*s).user.language, 1);
    EXPECT_EQ(s->display.vsync, d.display.vsync);
    EXPECT_EQ(s->display.frameLimit, d.display.frameLimit);
    EXPECT_FLOAT_EQ(s->display.brightness, d.display.brightness);
    EXPECT_EQ(s->display.mode, 0);
    EXPECT_EQ(s->display.width, 1600);
    EXPECT_EQ(s->display.msaa, 4);
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1600);
    EXPECT_EQ(Probe(*s).screen, "settings");
    EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.Text("notice.settings_reset"));
    // The reset also takes the list back to its top, from the 40 set above.
    EXPECT_EQ(s->settingsScreen.settings.scroll, 0);
}

// The trial on a real window, with the frame loop's part played here: the window follows the
// live display at each frame start and, while windowed, writes its real size back.
TEST_F(SettingsScreenTest, TheTrialOnARealWindow) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Window::Window win;
    win.Create(false, false, 1280, 720);
    auto s = Make();
    win.ApplyDisplay(s->display);
    // The order matters: BeginFrame may end a trial and change s->display, the window then follows
    // it, and only after that is the window's real size stored. Storing first would overwrite a
    // revert with the size still on screen.
    const auto frame = [&] {
        s->BeginFrame(now);
        const DisplaySettings& w = win.display;
        const DisplaySettings& d = s->display;
        // Applied only on a difference, so a frame without changes does not touch the window.
        if (d.mode != w.mode || d.width != w.width || d.height != w.height || d.vsync != w.vsync) win.ApplyDisplay(s->display);
        glfwPollEvents();
        // Skipped while borderless, as the window then has a size that is not the player's
        // windowed one.
        if (!win.borderless) win.StoreWindowedSize(s->display);
    };
    // Asks GLFW for the size the window really has, after handling pending events, so the checks
    // do not rest on the stored display values.
    const auto size = [&] {
        glfwPollEvents();
        int w = 0, h = 0;
        glfwGetWindowSize(win.handle, &w, &h);
        return std::pair{w, h};
    };
    frame();
    ASSERT_EQ(size(), (std::pair{1280, 720}));
    s->settingsScreen.OpenSettings();
    s->settingsScreen.settings.draft.width = 1600;
    s->settingsScreen.settings.draft.height = 900;
    s->settingsScreen.ApplyDisplay();
    frame();
    EXPECT_EQ(size(), (std::pair{1600, 900}));
    EXPECT_EQ(Probe(*s).screen, "setKeep");
    EXPECT_EQ(SavedDisplay(*s).width, 1280);
    // Time jumps past the limit in one go. The first frame reverts the display and resizes the
    // window; the second runs with that change already handed to the window.
    now += 15;
    frame();
    frame();
    EXPECT_EQ(size(), (std::pair{1280, 720}));
    EXPECT_EQ(Probe(*s).screen, "settings");
    EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.Text("notice.display_timeout"));

    // The player drags the window to a new size: the unedited draft follows it.
    glfwSetWindowSize(win.handle, 1100, 650);
    // Called only for its glfwPollEvents, so the resize is processed before the frame stores the
    // window's size; the result is not needed.
    size();
    frame();
    // Called directly because this test does not draw; on screen LayoutSettings makes the call.
    s->settingsScreen.FollowResize();
    EXPECT_EQ(s->display.width, 1100);
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1100);
    EXPECT_EQ(s->settingsScreen.settings.draft.height, 650);
}

// ---- Under Xvfb: layout, input and pixels ----

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// Compares each channel on its own with a colour written as 0xRRGGBB. 0x2874AE is 40, 116, 174, so
// a tolerance of 6 takes red from 34 to 46. The top byte must be zero, as red is shifted down
// without a mask.
bool Near(const Rgb& a, uint32_t hex, int tolerance) {
    return std::abs(a.r - int(hex >> 16)) <= tolerance && std::abs(a.g - int((hex >> 8) & 255)) <= tolerance &&
           std::abs(a.b - int(hex & 255)) <= tolerance;
}

class SettingsDrawTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests can use the GL context
        // without checking for a display themselves.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        SettingsScreenTest::SetUp();
    }
    // The context is made first because drawing needs it. Each call replaces the one before, so a
    // session from an earlier Open should not be drawn again.
    std::unique_ptr<Session> Open(int w, int h, int tab) {
        gl = std::make_unique<Vorn::Testing::GLTestContext>(w, h);
        auto s = Make();
        Probe(*s).user.reducedEffects = true;  // no entrance motion, no glide
        // Set before opening, since OpenSettings shows the tab last shown.
        s->settingsScreen.settings.settingsTab = tab;
        s->settingsScreen.OpenSettings();
        // The first frame runs the layout. Until then the rows, zones and sizes that the tests
        // read are not filled in.
        Frame(*s);
        return s;
    }
    // Draws one whole frame offscreen, which also lays the screen out anew, and reads it back.
    // Pointers from Zone are invalid afterwards, because the layout rebuilds the zones.
    void Frame(Session& s) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        s.RenderWorld(gl->Width(), gl->Height());
        pixels = gl->ReadPixels();
    }
    Rgb At(double x, double y) const {
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        // OpenGL returns rows from the bottom up, so y is flipped: on a 560 px high frame y = 0 is
        // row 559. A pixel takes 4 bytes.
        const uint8_t* p = &pixels[(static_cast<size_t>(gl->Height() - 1 - iy) * gl->Width() + ix) * 4];
        return {p[0], p[1], p[2]};
    }
    // Counts matching pixels from the first corner up to but not including the second, with both
    // cut down to whole pixels.
    int Count(double x0, double y0, double x1, double y1, uint32_t hex, int tolerance) const {
        int n = 0;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) n += Near(At(x, y), hex, tolerance);
        return n;
    }
    // The pointer leads into the session's own list and holds only until the next layout.
    static const SettingsZone* Zone(const Session& s, const std::string& id) {
        for (const SettingsZone& z : s.settingsScreen.settings.zones)
            if (z.id == id) return &z;
        return nullptr;
    }
    // A tap: press and release at one point, a frame apart.
    static void Tap(Session& s, double x, double y) {
        // Both calls use the same zones, with no layout between them. The wheel is 0, so the list
        // does not move.
        s.settingsScreen.SettingsHit(true, true, x, y, 0);
        s.settingsScreen.SettingsHit(false, true, x, y, 0);
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::vector<uint8_t> pixels;
};

TEST_F(SettingsDrawTest, CompactBelow561AndTheViewFitsShortContent) {
    // The heights on both sides of the limit, each with the values that switch there: bar height
    // and side margin.
    for (const auto [h, compact, bar] : {std::tuple{560, true, 42.0}, std::tuple{561, false, 48.0}}) {
        auto s = Open(900, h, 0);
        EXPECT_EQ(s->settingsScreen.settings.compact, compact) << h;
        EXPECT_EQ(s->settingsScreen.settings.doneH, bar) << h;
        EXPECT_EQ(s->settingsScreen.settings.sideMargin, compact ? 18 : 24) << h;
    }
    // The sound tab's four rows are short: the view is exactly the content.
    auto s = Open(900, 900, 0);
    double content = 0;
    // Adds up the row heights independently of the layout's own total, so a gap or a row left out
    // of viewH would show.
    for (const SetRow& r : s->settingsScreen.settings.rows) content += r.height;
    EXPECT_DOUBLE_EQ(s->settingsScreen.settings.viewH, content);
    EXPECT_EQ(s->settingsScreen.settings.maxScroll, 0);
    // The dispatcher's list: the tab bar, the rows, done.
    ASSERT_FALSE(Probe(*s).menus.buttons.empty());
    // The positions matter as well as the ids: the focus index is used as an index into this list,
    // with the tab bar at 0 and done last.
    EXPECT_EQ(Probe(*s).menus.buttons.front().id, "tabs");
    EXPECT_EQ(Probe(*s).menus.buttons[1].id, "row:volume");
    EXPECT_EQ(Probe(*s).menus.buttons.back().id, "done");
}

TEST_F(SettingsDrawTest, NarrowColumnsStackTheValue) {
    // Copied out, because the session is a temporary that is gone at the end of this line. At 900
    // px a stepper's label column is 508 - 176 - 12 = 320 px.
    const std::vector<SetRow> wide = Open(900, 700, 0)->settingsScreen.settings.rows;
    for (const SetRow& r : wide) EXPECT_FALSE(r.stacked) << r.id;
    // At 300 px the label column of a stepper is below 96 px: every stepper stacks.
    const std::vector<SetRow> narrow = Open(300, 700, 0)->settingsScreen.settings.rows;
    // Stops here if the lists differ, since the last check compares the same row in both.
    ASSERT_EQ(narrow.size(), wide.size());
    for (const SetRow& r : narrow) EXPECT_TRUE(r.stacked) << r.id;
    EXPECT_GT(narrow[0].height, wide[0].height) << "the value goes under the label";
}

TEST_F(SettingsDrawTest, PointerTapsScrollsAndArrows) {
    auto s = Open(900, 560, 1);  // the view tab scrolls at this height
    SettingsState& st = s->settingsScreen.settings;
    ASSERT_GT(st.maxScroll, 40);
    const SettingsZone* dec = Zone(*s, "dec:zoom");
    const SettingsZone* row = Zone(*s, "row:zoom");
    ASSERT_TRUE(dec && row);
    // Both pointers lead into one vector, so comparing their offsets compares the order in which
    // SettingsZoneAt tries them.
    EXPECT_LT(dec - st.zones.data(), row - st.zones.data()) << "arrows come before the rows";

    // A tap on the left arrow steps; elsewhere on the row it only focuses.
    const float zoom = Probe(*s).user.viewZoom;
    // 25 is the middle of the 50 px arrow zone.
    Tap(*s, dec->x + 25, dec->y + 25);
    EXPECT_LT(Probe(*s).user.viewZoom, zoom);
    const float stepped = Probe(*s).user.viewZoom;
    // Near the left edge, over the label and away from both arrows, so the row's own zone is the
    // one hit.
    Tap(*s, row->x + 20, row->y + row->h / 2);
    EXPECT_EQ(Probe(*s).user.viewZoom, stepped);
    EXPECT_EQ(st.focus, 1);

    // 8 px of movement still taps; 9 px scrolls and cancels the tap.
    const SettingsZone* inc = Zone(*s, "inc:zoom");
    const double x = inc->x + 25, y = inc->y + 25;
    s->settingsScreen.SettingsHit(true, true, x, y, 0);
    // Exactly 8 px from the press and still within the arrow's zone, which reaches 25 px from its
    // middle, so the release counts as a tap.
    s->settingsScreen.SettingsHit(true, true, x, y + 8, 0);
    s->settingsScreen.SettingsHit(false, true, x, y + 8, 0);
    EXPECT_GT(Probe(*s).user.viewZoom, stepped);
    const float after = Probe(*s).user.viewZoom;
    // Starts away from both ends, so the drag is not cut short by the clamp. The frame after it
    // moves the zones to match the new scroll.
    st.scroll = 20;
    Frame(*s);
    const SettingsZone* inc2 = Zone(*s, "inc:shake");
    s->settingsScreen.SettingsHit(true, true, inc2->x + 25, inc2->y + 25, 0);
    s->settingsScreen.SettingsHit(true, true, inc2->x + 25, inc2->y + 25 - 9, 0);
    EXPECT_TRUE(st.dragging);
    EXPECT_DOUBLE_EQ(st.scroll, 29);
    // The same point as the last move: 25 - 9 = 16. It still lies within the arrow's zone, so only
    // the drag can be what stops the step.
    s->settingsScreen.SettingsHit(false, true, inc2->x + 25, inc2->y + 16, 0);
    EXPECT_FLOAT_EQ(Probe(*s).user.screenShake, 1.0f) << "a drag is no tap";
    EXPECT_EQ(Probe(*s).user.viewZoom, after);

    // Released over another zone: nothing.
    Frame(*s);
    // Looked up again, as the frame just drawn rebuilt the list that the earlier pointers led
    // into.
    const SettingsZone* tab0 = Zone(*s, "tab:0");
    const SettingsZone* done = Zone(*s, "done");
    // Pressed on a tab and released on done: neither may act, so the tab stays at 1 and the screen
    // stays open.
    s->settingsScreen.SettingsHit(true, true, tab0->x + 5, tab0->y + 5, 0);
    s->settingsScreen.SettingsHit(false, true, done->x + 5, done->y + 5, 0);
    EXPECT_EQ(s->settingsScreen.settings.settingsTab, 1);
    EXPECT_EQ(Probe(*s).screen, "settings");
    Tap(*s, tab0->x + 5, tab0->y + 5);
    EXPECT_EQ(s->settingsScreen.settings.settingsTab, 0);

    // The wheel scrolls by a fifth of the view, 12 to 48 px a step.
    s->settingsScreen.settings.settingsTab = 1;
    Frame(*s);
    st.scroll = 0;
    // The wheel works with the pointer at 10, 10, outside the list. A negative value scrolls down.
    s->settingsScreen.SettingsHit(false, true, 10, 10, -1);
    EXPECT_DOUBLE_EQ(st.scroll, std::min(std::clamp(st.viewH / 5, 12.0, 48.0), st.maxScroll));
    done = Zone(*s, "done");
    Tap(*s, done->x + 5, done->y + 5);
    EXPECT_EQ(Probe(*s).screen, "title");
}

// Replaces an entry of the newest set's ui/settings.lua for a test and puts it back.
class SettingsEntry {
public:
    // Takes a Lua expression for the new entry and keeps the old one in the registry. The stack
    // ends as it began, so the object can live across any number of frames.
    SettingsEntry(const char* name, const std::string& code) : name_(name) {
        L_ = Lua::ScriptSets().back()->lua.lua_state();
        Lua::ScriptSets().back()->ui.modules["settings"].push(L_);
        lua_getfield(L_, -1, name_);
        kept_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        if (luaL_dostring(L_, ("return " + code).c_str()) != 0) ADD_FAILURE() << lua_tostring(L_, -1);
        lua_setfield(L_, -2, name_);
        lua_pop(L_, 1);
    }
    // Runs even when a failed ASSERT leaves the test early, so the global script set gets its real
    // entry back. The module is pushed again because the constructor popped it.
    ~SettingsEntry() {
        Lua::ScriptSets().back()->ui.modules["settings"].push(L_);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, kept_);
        lua_setfield(L_, -2, name_);
        luaL_unref(L_, LUA_REGISTRYINDEX, kept_);
        lua_pop(L_, 1);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    lua_State* L_ = nullptr;
    int kept_ = LUA_NOREF;
};

TEST_F(SettingsDrawTest, KeysAndPadMoveTheFocus) {
    auto s = Open(900, 700, 0);
    SettingsState& st = s->settingsScreen.settings;
    {
        // Five rows in focus order: 1 a note, 2 disabled, 3 and 4 usable, 5 a note. Done is then 6
        // and the tab bar 0. The inner block puts the script's own rows back at its end.
        const SettingsEntry rows("rows", "function() return { { id = 'n', label = 'A note', kind = 'note' },"
                                         " { id = 'off', label = 'Off', enabled = false }, { id = 'a', label = 'A' },"
                                         " { id = 'p', label = 'Go', kind = 'primary' }, { id = 'm', label = 'End', kind = 'note' } } end");
        // The replaced script is read only by a layout, and the focus moves over the rows that
        // layout stored.
        Frame(*s);
        ASSERT_EQ(st.rows.size(), 5u);
        SettingsNav down;
        down.down = true;
        st.focus = -1;
        s->settingsScreen.SettingsPadNav(down);
        EXPECT_EQ(st.focus, 1) << "Down from no focus lands on row 1 even when it is a note";
        s->settingsScreen.SettingsPadNav(down);
        EXPECT_EQ(st.focus, 3) << "notes and disabled rows are passed over";
        SettingsNav tab;
        tab.step = true;
        st.focus = -1;
        s->settingsScreen.SettingsPadNav(tab);
        EXPECT_EQ(st.focus, 3) << "Tab lands on the first usable row";
        SettingsNav back = tab;
        back.backwards = true;
        st.focus = -1;
        // From no focus the walk starts at done, 6, and steps back: 5 is a note, so it stops at 4.
        s->settingsScreen.SettingsPadNav(back);
        EXPECT_EQ(st.focus, 4) << "Shift+Tab from no focus: the last usable row";
        // Forward from 4 passes over the note at 5 and reaches done at 6. One more step wraps to
        // 0, as there are 5 + 2 = 7 places.
        s->settingsScreen.SettingsPadNav(tab);
        EXPECT_EQ(st.focus, 6) << "then done";
        s->settingsScreen.SettingsPadNav(tab);
        EXPECT_EQ(st.focus, 0) << "then the tab bar";
    }

    // Left on the tab bar with the first tab selects the last; the next-tab key goes round.
    s->settingsScreen.settings.settingsTab = 0;
    st.focus = 0;
    SettingsNav left;
    left.left = true;
    // Asks for tab -1, which wraps to 3; the next-tab key then asks for 4 and gets 0.
    s->settingsScreen.SettingsPadNav(left);
    EXPECT_EQ(s->settingsScreen.settings.settingsTab, 3);
    SettingsNav next;
    next.next = true;
    s->settingsScreen.SettingsPadNav(next);
    EXPECT_EQ(s->settingsScreen.settings.settingsTab, 0);

    // Right on a stepper steps it; activate on done closes.
    Frame(*s);
    st.focus = 1;
    // Set to a middle value, so the step to 0.6 cannot be hidden by the end of the range.
    Probe(*s).user.volume = 0.5f;
    SettingsNav right;
    right.right = true;
    s->settingsScreen.SettingsPadNav(right);
    EXPECT_FLOAT_EQ(Probe(*s).user.volume, 0.6f);
    // One past the last row is done, where activation closes the settings and does not step
    // anything.
    st.focus = static_cast<int32_t>(st.rows.size()) + 1;
    SettingsNav go;
    go.activate = true;
    s->settingsScreen.SettingsPadNav(go);
    EXPECT_EQ(Probe(*s).screen, "title");
}

TEST_F(SettingsDrawTest, PixelsOfTheScreen) {
    auto s = Open(900, 560, 1);
    SettingsState& st = s->settingsScreen.settings;
    // The selected tab's highlight is ice; the done button's face is paper.
    const Session::Rect& t = st.tabRects[1];
    // Sampled 3 px in from the tab's left edge, to stay away from what is drawn in its middle.
    EXPECT_TRUE(Near(At(t.x + 3, t.y + t.h / 2), 0x2874AE, 6));
    EXPECT_TRUE(Near(At(st.doneX + st.doneW - 8, st.doneY + st.doneH / 2), 0xFFFCF0, 6));
    // The reduced-effects switch: its track is ice when on, the line colour when off.
    const SettingsZone* row = Zone(*s, "row:reduced");
    ASSERT_TRUE(row);
    // A switch's value is 50 px wide and stands at the right end of the content, so this strip
    // leaves out the row's label.
    const double x0 = st.contentX + st.contentW - 50, x1 = st.contentX + st.contentW;
    // Counts the colour over the whole strip, so the check does not depend on the exact place of
    // the track in the row.
    EXPECT_GT(Count(x0, row->y, x1, row->y + row->h, 0x2874AE, 8), 200);
    Probe(*s).user.reducedEffects = false;
    Probe(*s).menus.screenClock = Probe(*s).menus.itemClock = 10;  // the entrance is over
    Frame(*s);
    EXPECT_EQ(Count(x0, row->y, x1, row->y + row->h, 0x2874AE, 8), 0);
    EXPECT_GT(Count(x0, row->y, x1, row->y + row->h, 0xE0DAC7, 8), 200);
    // Turned on again so that the scrolled frame below is drawn without motion.
    Probe(*s).user.reducedEffects = true;

    // Scrolled, the rows are cut at the list's top: the gap above it is the card's paper.
    st.scroll = st.maxScroll;
    Frame(*s);
    // 3 px above the list, inside the 8 px gap that this compact layout leaves between tabs and
    // rows. A row drawn without clipping would show here.
    const double gapY = st.listTop - 3;
    // A strip one pixel high across the content; all but 2 px of its width must be paper, which
    // allows for the cut-off fractions at its ends.
    EXPECT_GE(Count(st.contentX, gapY, st.contentX + st.contentW, gapY + 1, 0xFFFCF0, 10),
              static_cast<int>(st.contentW) - 2);
    // The scroll thumb stands at the bottom of its track.
    const double thumbX = st.panelX + st.panelW - 2 - st.sideMargin / 2;
    // Taken 4 px above the bottom of the view, in the middle of the right margin. With the list
    // scrolled to its end, anything but paper there is the thumb.
    EXPECT_FALSE(Near(At(thumbX, st.listTop + st.viewH - 4), 0xFFFCF0, 4));
    // Lets go of the first session while its own context is still there; the next Open replaces
    // gl.
    s.reset();

    // Glyphs: the keys' tab switch fits the wide card's margins; the pad's back glyph stands by a
    // lit done button, its shoulders do not fit.
    auto wide = Open(900, 800, 0);
    Probe(*wide).keysInUse = true;
    // The list still holds what earlier frames queued, so it is emptied to leave only the glyphs
    // of the next frame. The same is done before the pad's frame below.
    Probe(*wide).glyphs.clear();
    Frame(*wide);
    std::vector<int32_t> codes;
    for (const auto& g : Probe(*wide).glyphs) codes.push_back(g.glyph);
    // Compared as a whole list, so the order in which the glyphs are queued counts too.
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 0}));
    Probe(*wide).padInUse = true;
    Probe(*wide).padFamily = 1;
    // Puts the focus on done, one past the last row, which is what lights the button.
    wide->settingsScreen.settings.focus = static_cast<int32_t>(wide->settingsScreen.settings.rows.size()) + 1;
    Probe(*wide).glyphs.clear();
    Frame(*wide);
    codes.clear();
    for (const auto& g : Probe(*wide).glyphs) codes.push_back(g.glyph);
    EXPECT_EQ(codes, (std::vector<int32_t>{16}));
}

}  // namespace
}  // namespace Nivo

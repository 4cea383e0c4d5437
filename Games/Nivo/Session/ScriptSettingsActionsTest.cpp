// The settings, display and reminder members of g on a real session over the shipped scripts,
// called as ui/settings.lua calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/TestScripts.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// These tests drive a real Session through short Lua chunks that call g, then read the C++ side
// back through settingsScreen, display or Probe. SetUp builds a new temporary folder, save path
// and session for each test, with the day and the window clock fixed, so results do not depend on
// the date or on elapsed time. Values go in through Run. Refused calls are checked by their error
// text, either whole or through Raises.
class SettingsActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        Vorn::Games::GameSpec spec = TestSpec(dir);
        // With a fixed day the session does not ask the system clock which day it is, so its daily
        // checks behave the same on every run.
        spec.gameArgs["nivo.today"] = "20000";
        s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
        s->settingsScreen.windowClock = [this] { return now; };
        L = Lua::ScriptSets().back()->lua.lua_state();
    }
    // Runs a chunk with g and v; the error text, or the result as text.
    std::string Run(const std::string& code) { return Nivo::Testing::RunWithGameAndView(L, code); }
    // Both parts must hold: the output starts with "error: " and contains the given words. A chunk
    // that merely returns those words as text does not count as a refusal.
    bool Raises(const std::string& code, const std::string& part) {
        const std::string out = Run(code);
        return out.rfind("error: ", 0) == 0 && out.find(part) != std::string::npos;
    }
    // Declared before s, so the session is destroyed first, while its save folder still exists.
    Vorn::Testing::TempDir dir{"nivo-settings-actions"};
    std::unique_ptr<Session> s;
    lua_State* L = nullptr;
    double now = 100;
};

TEST_F(SettingsActionsTest, PreferencesAreStagedUntilApplied) {
    Run("g.set_pref('music', 0.25) g.apply_prefs()");
    EXPECT_FLOAT_EQ(Probe(*s).user.musicVolume, 0.25f);
    // Staging does not check the range: 3 is held as it is, and only apply_prefs brings it down to
    // 1.35.
    Run("g.set_pref('zoom', 3)");
    EXPECT_FLOAT_EQ(Probe(*s).user.viewZoom, 3.0f) << "stored as given";
    Run("g.apply_prefs()");
    EXPECT_FLOAT_EQ(Probe(*s).user.viewZoom, 1.35f);
    for (const char* value : {"1", "true"}) {
        // Reset on each pass, so a true afterwards can only come from the value just given.
        Probe(*s).user.reducedEffects = false;
        Run(std::string("g.set_pref('reduced', ") + value + ")");
        EXPECT_TRUE(Probe(*s).user.reducedEffects) << value;
    }
    Run("g.set_pref('reduced', false)");
    EXPECT_FALSE(Probe(*s).user.reducedEffects);
    // The fraction is cut off, not rounded: 1.9 gives 1.
    Run("g.set_pref('stick', 1.9)");
    EXPECT_EQ(Probe(*s).user.touchStick, 1);
    Run("g.set_pref('guides', 0/0)");
    EXPECT_TRUE(Probe(*s).user.guides) << "NaN is not 0";

    // A copy taken before the refused calls. The comparison at the end shows that none of them
    // changed a preference on its way to the error.
    const Vorn::Settings::UserSettings before = Probe(*s).user;
    EXPECT_EQ(Run("g.set_pref('Volume', 1)"), "error: set_pref: no setting is called \"Volume\"");
    // Plain Lua arithmetic would turn the string '1' into a number; set_pref refuses it. A missing
    // value fails with a different message, as a bad argument.
    EXPECT_TRUE(Raises("g.set_pref('volume', '1')", "not a numeric type"));
    EXPECT_TRUE(Raises("g.set_pref('volume')", "bad argument #2")) << Run("g.set_pref('volume')");
    EXPECT_TRUE(Raises("g.set_pref('volume', {})", "not a numeric type"));
    EXPECT_TRUE(Probe(*s).user.Equals(before));
}

TEST_F(SettingsActionsTest, DisplayValuesAreClampedIntoIntegersFirst) {
    struct Case {
        const char* value;
        // Values beyond 32 bits, infinities included, stop at the nearest limit, NaN becomes 0 and
        // fractions are cut toward zero, so -3.7 gives -3. The lowest value is written as a
        // subtraction because 2147483648 does not fit a 32-bit int literal.
        int32_t want;
    } cases[] = {{"1e300", 2147483647}, {"-1e300", -2147483647 - 1}, {"1/0", 2147483647}, {"-1/0", -2147483647 - 1},
                 {"0/0", 0}, {"1600.9", 1600}, {"-3.7", -3}, {"true", 1}};
    for (const Case& c : cases) {
        // The same table runs through both setters: set_draft changes the draft on the settings
        // screen, set_video the session's live display record.
        Run(std::string("g.set_draft('window_w', ") + c.value + ")");
        EXPECT_EQ(s->settingsScreen.settings.draft.width, c.want) << c.value;
        Run(std::string("g.set_video('frame_limit', ") + c.value + ")");
        EXPECT_EQ(s->display.frameLimit, c.want) << c.value;
    }
    Run("g.set_draft('vsync', 0) g.set_draft('brightness', 1.2)");
    EXPECT_FALSE(s->settingsScreen.settings.draft.vsync);
    EXPECT_FLOAT_EQ(s->settingsScreen.settings.draft.brightness, 1.2f);
    // Scripts must use the setting's script name: window_w reaches draft.width, while the field's
    // own name is refused.
    EXPECT_EQ(Run("g.set_draft('width', 1)"), "error: set_draft: no display setting is called \"width\"");
    EXPECT_EQ(Run("g.set_video('Vsync', 1)"), "error: set_video: no display setting is called \"Vsync\"");

    // A draft width of 800 is clamped to 960 when applied.
    s->display.mode = 0;
    s->display.width = 1280;
    s->display.height = 720;
    Run("g.open_settings() g.set_draft('window_w', 800) g.set_draft('window_h', 540) g.apply_video()");
    EXPECT_EQ(s->display.width, 960);
    // The clamped width is also written back to the draft, so the screen does not go on showing
    // 800.
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 960);
}

TEST_F(SettingsActionsTest, StepAndRange) {
    // For step, 1 moves up and stays on the last entry, while 0 moves up and wraps from 3 to 1. An
    // empty list hands the current value back. The range from 0 to 0.3 must keep its end although
    // three times 0.1 comes out slightly above 0.3 in binary.
    struct Case {
        const char* code;
        const char* want;
    } cases[] = {
        {"return g.step({1, 2, 3}, 2, 1)", "3"},     {"return g.step({1, 2, 3}, 3, 1)", "3"},
        {"return g.step({1, 2, 3}, 3, 0)", "1"},     {"return g.step({1, 2, 3}, 1.4, -1)", "1"},
        {"return g.step({}, 0.3, 1)", "0.3"},        {"return g.step({1, 2, 3}, 1.5, 0)", "2"},  // a tie: the earlier
        {"return table.concat(g.range(0.5, 1.5, 0.25), ',')", "0.5,0.75,1,1.25,1.5"},
        {"return table.concat(g.range(0, 0.3, 0.1), ',')", "0,0.1,0.2,0.3"},
        {"return #g.range(2, 1, 0.5)", "0"},
        {"return #g.range(0, 9999, 1)", "10000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.want) << c.code;
    // The step is checked even where the range would be empty, as in (2, 1, 0). 0 to 10000 by 1
    // would need 10001 entries, one more than the largest accepted case above.
    for (const char* code : {"g.range(0, 1, 0)", "g.range(0, 1, -1)", "g.range(0, 1, 0/0)", "g.range(0, 1, 1/0)",
                             "g.range(2, 1, 0)", "g.range(0, 1/0, 1)", "g.range(-1/0, 1, 1)", "g.range(0/0, 1, 1)",
                             "g.range(0, 10000, 1)", "g.range(0, 1, 1e-12)"})
        EXPECT_TRUE(Raises(code, "range: ")) << code;
    EXPECT_TRUE(Raises("g.step({1, 'x'}, 1, 1)", "not a numeric type"));
    EXPECT_TRUE(Raises("g.step({1, 2}, 1, 0.5)", "bad argument #3"));
}

TEST_F(SettingsActionsTest, WindowSizeSteps) {
    // A size that is not in the list moves to the next listed one in the given direction: 800x600
    // goes up to 1280x720, and 3000x2000 goes down to 1920x1080. Steps of 1 and -1 stop at the
    // ends; 0 goes up and wraps from the last to the first.
    struct Case {
        int32_t w, h, delta, wantW, wantH;
    } cases[] = {
        {1280, 720, 1, 1920, 1080}, {1600, 900, 1, 1920, 1080}, {1600, 900, -1, 1280, 720}, {1920, 1080, 1, 1920, 1080},
        {1920, 1080, 0, 1280, 720}, {1280, 720, -1, 1280, 720}, {3000, 2000, -1, 1920, 1080}, {800, 600, 1, 1280, 720},
        {1600, 900, 0, 1920, 1080},
    };
    for (const Case& c : cases) {
        s->settingsScreen.settings.draft.width = c.w;
        s->settingsScreen.settings.draft.height = c.h;
        Run("g.step_window_size({{1280, 720}, {1920, 1080}}, " + std::to_string(c.delta) + ")");
        EXPECT_EQ(s->settingsScreen.settings.draft.width, c.wantW) << c.w << "x" << c.h << " by " << c.delta;
        EXPECT_EQ(s->settingsScreen.settings.draft.height, c.wantH) << c.w << "x" << c.h << " by " << c.delta;
    }
    s->settingsScreen.settings.draft.width = 1000;
    Run("g.step_window_size({}, 1)");
    EXPECT_EQ(s->settingsScreen.settings.draft.width, 1000);
    EXPECT_TRUE(Raises("g.step_window_size({{1280.5, 720}}, 1)", "not a numeric type"));
}

TEST_F(SettingsActionsTest, FocusStatsAndRevertWithoutATrial) {
    Run("g.settings_focus(7)");
    EXPECT_EQ(s->settingsScreen.settings.focus, 7);
    // A marker text: with no display trial running, revert_video must leave both the notice and
    // the live display alone.
    s->settingsScreen.settingsNotice = "kept";
    const Vorn::Settings::DisplaySettings live = s->display;
    Run("g.revert_video()");
    EXPECT_EQ(s->settingsScreen.settingsNotice, "kept");
    EXPECT_EQ(s->display.width, live.width);

    // Held off for this automated session: the choice is saved, the client stays off.
    ASSERT_TRUE(Probe(*s).statsHeldOff);
    Run("g.set_stats_off(false)");
    EXPECT_FALSE(Probe(*s).save.stats_off);
    EXPECT_TRUE(Probe(*s).stats->Off());
    Run("g.set_stats_off(true)");
    // Read back from disk, which shows that the choice is written at once and not only kept in
    // memory.
    EXPECT_TRUE(NivoSave::Read((dir / "save.ini").string()).stats_off);
    // With the hold lifted, the same call that only saved the choice before now also switches the
    // client on.
    Probe(*s).statsHeldOff = false;
    Run("g.set_stats_off(false)");
    EXPECT_FALSE(Probe(*s).stats->Off());
    EXPECT_TRUE(Raises("g.set_stats_off(1)", "bad argument #1"));

    // Back from the credits with the mouse leaves no focus.
    Probe(*s).keysInUse = Probe(*s).padInUse = false;
    Run("g.back_from_credits()");
    EXPECT_EQ(Probe(*s).screen, "settings");
    // The focus was set to 7 at the start of this test, so -1 has to come from a later change.
    EXPECT_EQ(s->settingsScreen.settings.focus, -1);
}

}  // namespace
}  // namespace Nivo

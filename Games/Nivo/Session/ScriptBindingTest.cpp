// The views, helpers and g proxy UI scripts see, on a real session over the shipped scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/Script/Views.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Gives each test a session with its own temporary save folder and a shortcut for running Lua in
// the newest script set.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripts are loaded before the session is made, so there is a set for it to bind and
        // L can be taken from the newest one.
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        s = Make();
        L = Lua::ScriptSets().back()->lua.lua_state();
    }
    void TearDown() override { s.reset(); }
    std::unique_ptr<Session> Make() {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        // Fixes today at day 20000, so the streak tests can name yesterday as 19999 whatever the
        // real date is.
        spec.gameArgs["nivo.today"] = "20000";
        return std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    // Runs a chunk with v and g as its arguments; the error text, or "" and the result as text.
    std::string Run(const std::string& code, lua_State* in = nullptr) {
        // Without a second argument the chunk runs in the fixture's own set; tests with two sets
        // name the state they mean.
        lua_State* S = in ? in : L;
        const int top = lua_gettop(S);
        std::string out;
        // v and g are locals filled from the globals view and game each time a chunk starts, so a
        // chunk sees whatever is bound at that moment. Compile errors and run-time errors both
        // come back as text with "error: " in front.
        if (luaL_loadstring(S, ("local v, g = view, game\n" + code).c_str()) != 0 || lua_pcall(S, 0, 1, 0) != 0)
            out = "error: " + std::string(lua_tostring(S, -1));
        else out = sol::to_text(S, -1);
        // Puts the stack back to its old height, so many chunks can run in one state without their
        // results piling up.
        lua_settop(S, top);
        return out;
    }
    Vorn::Testing::TempDir dir{"nivo-binding"};
    std::unique_ptr<Session> s;
    lua_State* L = nullptr;
};

TEST_F(BindingTest, ViewsReadTheLiveSession) {
    // A crafted save: a streak last played yesterday, two missions tied at one half, the board off.
    s.reset();
    NivoSave crafted;
    crafted.daily_streak = 4;
    crafted.daily_last = 19999;
    crafted.total_built = 10;    // Builder: 10 of 20
    crafted.total_chopped = 25;  // Woodcutter: 25 of 50
    crafted.board_off = 1;
    crafted.embers = 37;
    ASSERT_TRUE(crafted.Write(dir / "save.ini"));
    s = Make();
    EXPECT_EQ(Run("return v.save.embers"), "37");
    EXPECT_EQ(Run("return v.save.streak_now"), "4");
    EXPECT_EQ(Run("return v.board.state"), "offline");
    // 10 of 20 and 25 of 50 are both 0.5, so this settles how a tie is resolved: the mission with
    // goal 20, at index 2, is named.
    EXPECT_EQ(Run("local n = v.trophies.next_up return n.index .. ' ' .. n.tier .. ' ' .. n.stat .. ' ' .. n.goal .. ' ' .. n.frac"),
              "2 0 10 20 0.5");
    Probe(*s).save.board_off = 0;

    struct Size {
        double w, h;
        const char* expr;
        const char* want;
    };
    // Pairs on either side of a limit. short holds up to a height of 560. 558 / 486 is 1.148 and
    // 559 / 486 is 1.150, so the landscape limit lies between them. The last pair keeps the width
    // at 299 and changes just the height, which shows that narrow looks at both.
    for (const Size c : {Size{800, 560, "v.screen.short", "true"}, Size{800, 561, "v.screen.short", "false"},
                         Size{559, 486, "v.screen.landscape", "true"}, Size{558, 486, "v.screen.landscape", "false"},
                         Size{299, 300, "v.screen.narrow", "true"}, Size{299, 200, "v.screen.narrow", "false"}}) {
        SCOPED_TRACE(c.expr);
        Probe(*s).viewW = c.w;
        Probe(*s).viewH = c.h;
        EXPECT_EQ(Run(std::string("return ") + c.expr), c.want);
    }

    // The view reads the last plan in the list, so a plan is added and then its kind is changed in
    // place.
    s->rescue.bonusPlans.emplace_back();
    s->rescue.bonusPlans.back().kind = 1;
    EXPECT_EQ(Run("return v.bonus.type"), "run");
    s->rescue.bonusPlans.back().kind = 2;
    EXPECT_EQ(Run("return v.bonus.type"), "bath");

    s->leaderboard.boardScreen.boardState = {2, 2};
    EXPECT_EQ(Run("return v.board.state"), "ready");
    // With the board state still {2, 2}, which read as ready a moment ago, the player's switch
    // alone turns the answer to offline.
    Probe(*s).save.board_off = 1;
    EXPECT_EQ(Run("return v.board.state"), "offline");

    // A streak counts when last played today or yesterday: 20000 and 19999 give 4, while 19998
    // leaves a gap and gives 0, although daily_streak itself still holds 4.
    Probe(*s).save.daily_last = 20000;  // today
    EXPECT_EQ(Run("return v.save.streak_now"), "4");
    Probe(*s).save.daily_last = 19998;  // the day before yesterday
    EXPECT_EQ(Run("return v.save.streak_now"), "0");

    s->display = Vorn::Settings::DisplaySettings{};
    s->settingsScreen.settings.draft = s->display;
    // Brightness differs from the display in use, yet the draft does not count as changed.
    s->settingsScreen.settings.draft.brightness = 1.2f;
    EXPECT_EQ(Run("return v.draft_changed"), "false");
    s->display.mode = 1;
    s->settingsScreen.settings.draft.mode = 1;
    // In mode 1 a different width is left out of the comparison as well; vsync, switched next, is
    // counted.
    s->settingsScreen.settings.draft.width = 1920;
    EXPECT_EQ(Run("return v.draft_changed"), "false");
    s->settingsScreen.settings.draft.vsync = false;
    EXPECT_EQ(Run("return v.draft_changed"), "true");

    // Copies the whole save and compares it after the read, to show that asking for the storm has
    // no effect on what is stored.
    const NivoSave before = Probe(*s).save;
    EXPECT_EQ(Run("local t = v.save.storm return #t.mods"), "3");
    EXPECT_TRUE(Probe(*s).save == before);

    EXPECT_EQ(Run("return v.version .. ' ' .. v.vorn_version"), "0.8.3 0.5.0");
}

TEST_F(BindingTest, ReadsAndWritesThatAreRefused) {
    struct Case {
        const char* code;
        const char* want;
    };
    // A key that is not a string is reported as '?'. Counting g's pairs gives 0 because its table
    // is empty and names are resolved when read. In v.save, rawget finds the helper 'unlocked' as
    // a stored function but nothing for 'embers', whose value is worked out on each read.
    for (const Case c : {
             Case{"return v.run.nope", "error: v.run has no field 'nope' (docs/SCRIPTING.md lists the view's fields)"},
             Case{"return v.run[1]", "error: v.run has no field '?' (docs/SCRIPTING.md lists the view's fields)"},
             Case{"v.run.phase = 'day'", "error: v.run is read-only (the game's actions are g's)"},
             Case{"v.extra = 1", "error: v is read-only (the game's actions are g's)"},
             Case{"return g.nosuch", "error: g has no primitive 'nosuch' (docs/SCRIPTING.md lists them)"},
             Case{"return g[1]", "error: g has no primitive '?' (docs/SCRIPTING.md lists them)"},
             Case{"g.pause = nil", "error: g is read-only (its fields are the game's primitives)"},
             Case{"local n = 0 for _ in pairs(g) do n = n + 1 end return n", "0"},
             Case{"return type(g.pause)", "function"},
             Case{"return type(rawget(v.save, 'unlocked')) .. ' ' .. type(rawget(v.save, 'embers')) .. ' ' .. type(v.save.embers)",
                  "function nil number"},
         }) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(c.code), c.want);
    }
    const int32_t before = s->gate.actionCounter;
    Run("local a, b = g.pause, g.pause");
    // Reading a primitive raises the counter, even if it is never called: two reads add 2. A
    // refused name adds nothing. The gate's rule about calls that had already acted rests on this
    // count.
    EXPECT_EQ(s->gate.actionCounter, before + 2);
    Run("return g.nosuch");
    EXPECT_EQ(s->gate.actionCounter, before + 2);
}

TEST_F(BindingTest, HelperFunctions) {
    Probe(*s).save.stars[8] = 5;
    Probe(*s).save.stars[0] = 3;
    // With all bits set, an answer of false from owns must come from its range checks and not from
    // a missing bit.
    Probe(*s).save.coats = -1;  // every bit, 31 included
    Probe(*s).chapterHeaders[8].ok = true;
    Probe(*s).chapterHeaders[8].day = 6;
    struct Case {
        const char* code;
        const char* want;
    };
    // stars clamps its index, so 12 reads entry 8 and -3 reads entry 0. kept_day does not clamp: 8
    // gives 6 but 9 gives 0. owns stops at bit 30 although bit 31 is set too. lround takes halves
    // away from zero and gives 0 for 1e20, which is out of range. Arguments of the wrong type
    // raise an error and are not converted.
    for (const Case c : {
             Case{"return v.save.stars(12)", "5"},
             Case{"return v.save.stars(-3)", "3"},
             Case{"return v.save.kept_day(9)", "0"},
             Case{"return v.save.kept_day(8)", "6"},
             Case{"return v.save.kit_open(5)", "false"},
             Case{"return v.save.owns(5, 31)", "false"},
             Case{"return v.save.owns(5, 30)", "true"},
             Case{"return v.save.owns(7, 0)", "false"},
             Case{"return v.save.in_use(7, -1)", "true"},
             Case{"return v.save.deep_open_at(8)", "false"},
             Case{"return v.board.row(0)", "nil"},
             Case{"return v.run.has_gift('Coat')", "false"},
             Case{"return v.lround(2.5)", "3"},
             Case{"return v.lround(-2.5)", "-3"},
             Case{"return v.lround(1e20)", "0"},
             Case{"return v.save.stars(2.5)", "error: bad argument #1 (expected integer, got number); parameters (integer)"},
             Case{"return v.screen.width('abc', nil)", "error: bad argument #2 (expected any, got nil); parameters (string, any)"},
         }) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Run(c.code), c.want);
    }
    // The expected text is built from the loaded data, so a changed par or label does not break
    // the test.
    const ChapterPar& par = CurrentData().pars[3];
    EXPECT_EQ(Run("return v.par_text(3)"), std::string(par.par_label) + " " + std::to_string(par.par));

    // The shipped fonts measure: an unknown style is regular at 16 px, {weight = 700, px = 20} bold at 20 px.
    ASSERT_TRUE(Probe(*s).graphicsReady);
    const double regular = Ui::MeasureText(Probe(*s).canvas, "abc", CssText{400, 16, 0, 0, Ui::Ink});
    const double bold = Ui::MeasureText(Probe(*s).canvas, "abc", CssText{700, 20, 0, 0, Ui::Ink});
    // Guards the two checks below: if both styles had the same width, they could not tell which
    // one was used.
    EXPECT_NE(regular, bold);
    EXPECT_EQ(std::stod(Run("return v.screen.width('abc', 'no-such-style')")), regular);
    EXPECT_EQ(std::stod(Run("return v.screen.width('abc', {weight = 700, px = 20})")), bold);
}

TEST_F(BindingTest, EachSetKeepsItsOwnTablesAndADestroyedSessionLeavesNone) {
    // The list holds pointers, so this reference stays good when a second set is added to it.
    Lua::Tables& first = *Lua::ScriptSets().back();
    ASSERT_TRUE(first.uiBound);
    const Lua::ScriptLoadResult r = Lua::LoadScripts();  // bound by the hook as it is made
    ASSERT_TRUE(r.ok) << r.error;
    Lua::Tables& second = *Lua::ScriptSets().back();
    ASSERT_NE(&first, &second);
    EXPECT_TRUE(second.uiBound);
    // Each set is a Lua state of its own. The raw comparison shows that the global and the
    // registry entry are the very same table, with no metamethod involved.
    for (Lua::Tables* set : {&first, &second}) {
        lua_State* S = set->lua.lua_state();
        lua_getglobal(S, "view");
        lua_rawgeti(S, LUA_REGISTRYINDEX, set->viewRef);
        EXPECT_TRUE(lua_rawequal(S, -1, -2));
        lua_getglobal(S, "game");
        lua_rawgeti(S, LUA_REGISTRYINDEX, set->actionRef);
        EXPECT_TRUE(lua_rawequal(S, -1, -2));
        lua_settop(S, 0);
    }
    EXPECT_EQ(Run("s = v.save.embers return v.save.embers", first.lua.lua_state()), "0");

    // Ending the session takes the globals out of both sets, not just the newest, so a kept set
    // cannot reach a session that is gone. The sets themselves stay loaded.
    s.reset();
    EXPECT_EQ(Run("return type(view) .. ' ' .. type(game)", first.lua.lua_state()), "nil nil");
    EXPECT_EQ(Run("return type(view)", second.lua.lua_state()), "nil");
    EXPECT_FALSE(first.uiBound);
    // A later session binds the kept sets again.
    s = Make();
    EXPECT_EQ(Run("return v.save.embers", first.lua.lua_state()), "0");
    EXPECT_EQ(Run("return v.save.embers", second.lua.lua_state()), "0");
}

}  // namespace
}  // namespace Nivo

namespace Nivo {
namespace {

// docs/SCRIPTING.md names every view field in order and every primitive of g.
TEST_F(BindingTest, ScriptingPageMatchesTheBinding) {
    std::ifstream in(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/docs/SCRIPTING.md");
    ASSERT_TRUE(in);
    std::map<std::string, std::vector<std::string>> sections;
    std::string section, line;
    while (std::getline(in, line)) {
        // Rows are filed under the whole heading line, so the headings looked up below must match
        // the page character for character. From a row starting "| `embers`" the text from
        // position 3 to the next backtick is taken, which is "embers".
        if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0) section = line;
        else if (line.rfind("| `", 0) == 0) sections[section].push_back(line.substr(3, line.find('`', 3) - 3));
    }
    // Compares whole lists, so order counts as well as names. A heading the page lacks gives an
    // empty list and fails here.
    auto check = [&](const std::string& heading, const Lua::ViewFields& fields) {
        SCOPED_TRACE(heading);
        std::vector<std::string> want;
        for (const Lua::ViewField& f : fields) want.push_back(f.name);
        EXPECT_EQ(sections[heading], want);
    };
    // draft and video share one table on the page, so video is skipped and draft is looked up
    // under the joint heading.
    for (const Lua::ViewEntry& e : Lua::ViewList())
        if (std::string(e.name) != "video")
            check(std::string(e.name) == "draft" ? "### `v.draft` and `v.video`" : "### `v." + std::string(e.name) + "`", e.fields());
    check("### `v`", Lua::VersionViewFields());
    std::set<std::string> documented;
    for (const auto& [heading, names] : sections)
        if (heading.find("### ") == 0 && heading.find("`v") == std::string::npos) documented.insert(names.begin(), names.end());
    // Each name g offers must have a row under some third-level heading that is not a view's;
    // which of those headings it is does not matter.
    for (const std::string& name : Lua::ActionNames(L, *Lua::ScriptSets().back())) EXPECT_TRUE(documented.count(name)) << name;
}

}  // namespace
}  // namespace Nivo

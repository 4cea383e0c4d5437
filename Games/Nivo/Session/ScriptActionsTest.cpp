// The members of g on a real session over the shipped scripts, called as a UI script calls them;
// and the session's stand-in services.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "Engine/Online/Hooks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Script/Views.h"
#include "Games/Nivo/Session/TestScripts.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Builds a fresh session in a temporary folder for each test and runs short Lua chunks against it,
// then reads the effects straight from the session's fields through Probe. SetUp points the loader
// at the shipped scripts, makes the session and takes the Lua state of the newest script set,
// which Run hands to the chunks. Tests that need sessions of their own drop s first, because the
// script sets and the service hooks are shared by the whole process. Within one test the state
// builds up, so later expectations often rest on earlier calls.
class ActionsTest : public ::testing::Test {
protected:
    // The folder has to be set before EnsureScripts. The sixteen set bits of intro_seen mark
    // chapters 0 to 15 as introduced, one bit a chapter as CloseIntro stores them, and coached
    // does the same for the coach card.
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        s = Make({});
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).save.coached = true;
        // Borrowed from the script set, so the fixture never closes it.
        L = Lua::ScriptSets().back()->lua.lua_state();
    }
    // The day is set after the arguments are merged, so a nivo.today passed by a caller is
    // overwritten. Sessions made this way in one test share the same save path.
    std::unique_ptr<Session> Make(std::map<std::string, std::string> args) {
        Vorn::Games::GameSpec spec = TestSpec(dir, std::move(args));
        spec.gameArgs["nivo.today"] = "20000";
        return std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    // Runs a chunk with g and v; the error text, or "" and the result as text.
    std::string Run(const std::string& code) { return Nivo::Testing::RunWithGameAndView(L, code); }
    // Declared before s, so it is destroyed after it: the session goes while the folder of its
    // save file still exists.
    Vorn::Testing::TempDir dir{"nivo-actions"};
    std::unique_ptr<Session> s;
    lua_State* L = nullptr;
};

// One long run over a single session. The ember figures chain: 50 less 20 leaves 30, then the
// count is set to 0 and the doublings take it to 30, 90 and 100.
TEST_F(ActionsTest, ArgumentsAndEffects) {
    // A Lua number with a fraction is refused as an integer, and so is a string that would convert
    // to one. Both stop before the session is touched, hence mode 0.
    EXPECT_NE(Run("g.play_chapter(2.5)").find(": bad argument #1 (expected integer, got number); parameters (integer)"), std::string::npos);
    EXPECT_NE(Run("g.play_chapter('2')").find(": bad argument #1 (expected integer, got string)"), std::string::npos);
    EXPECT_EQ(Probe(*s).mode, 0);

    // Whole numbers out of range are pulled to the nearest allowed value: tab 5 becomes 1, slot 14
    // with pick 7 becomes slot 10 with pick 5, and pick -1 becomes 0. SetKit indexes without a
    // check, so this has to happen before it.
    Run("g.chapter_tab(5)");
    EXPECT_EQ(Probe(*s).pick.tab, 1);
    Run("g.set_kit(14, 7)");
    EXPECT_EQ(Probe(*s).save.kit_pick[10], 5);
    Run("g.set_kit(0, -1)");
    EXPECT_EQ(Probe(*s).save.kit_pick[0], 0);

    const int32_t levels = static_cast<int32_t>(CurrentData().kit_tools[4].levels.size());
    // Starts one below the top. BuyItem clamps index 9 to 4, the first purchase reaches the top
    // level and the second stays there.
    Probe(*s).save.kit[4] = levels - 1;
    Run("g.purchase(1, 9, 0)");
    EXPECT_EQ(Probe(*s).save.kit[4], levels);
    Run("g.purchase(1, 9, 0)");
    EXPECT_EQ(Probe(*s).save.kit[4], levels);

    // Refused: a negative cost, a cost above the embers, an index no list has.
    Probe(*s).save.embers = 50;
    const NivoSave before = Probe(*s).save;
    // Counted as well as the save, since a refused purchase must not sound its cue either.
    const size_t cues = Probe(*s).cueLog.size();
    for (const char* code : {"g.purchase(5, 1, -100)", "g.purchase(5, -1, 0)", "g.purchase(5, 1, 51)", "g.purchase(5, 31, 0)",
                             "g.use(5, 99)", "g.use(5, -1)"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Run(code), "nil");
        EXPECT_TRUE(Probe(*s).save == before);
    }
    EXPECT_EQ(Probe(*s).cueLog.size(), cues);
    // Index 1 is bit 1 of the owned mask, so the test looks for the value 2; the bought coat is
    // also put on.
    Run("g.purchase(5, 1, 20)");
    EXPECT_EQ(Probe(*s).save.embers, 30);
    EXPECT_EQ(Probe(*s).save.coat, 1);
    EXPECT_TRUE(Probe(*s).save.coats & 2);
    Run("g.use(7, 2)");
    EXPECT_EQ(Probe(*s).save.hat, 2);

    // Coat 5 takes three ads; the aura count is apart; a kind that is not a number is absent.
    EXPECT_EQ(Run("return g.ad_toward(5)"), "false");
    // Kind 10 goes to aura_ads, so the coat has two ads after three calls. The next call, with its
    // 'x' read as no kind, is the coat's third and wins it.
    EXPECT_EQ(Run("return g.ad_toward(5, 10)"), "false");
    EXPECT_EQ(Run("return g.ad_toward(5)"), "false");
    EXPECT_EQ(Probe(*s).save.ads_toward[5], 2);
    EXPECT_EQ(Run("return g.ad_toward(5, 'x')"), "true");
    EXPECT_EQ(Probe(*s).save.coat, 5);
    EXPECT_TRUE(Probe(*s).save.coats & (1 << 5));
    EXPECT_EQ(Run("return g.ad_toward(2)"), "false");  // a bought coat counts no ads
    EXPECT_EQ(Probe(*s).save.ads_toward[2], 0);

    Probe(*s).endCard.embers = 30;
    Probe(*s).endCard.shown = true;
    Probe(*s).save.embers = 0;
    Probe(*s).save.embers_total = 0;
    // The first call adds 30 and turns the card to 60; the second finds this run already doubled
    // and does nothing. After runs goes up, the card's 60 is added, giving 90 embers and a card of
    // 120.
    Run("g.double_embers() g.double_embers()");
    EXPECT_EQ(Probe(*s).save.embers, 30);
    EXPECT_EQ(Probe(*s).save.embers_total, 30);
    EXPECT_EQ(Probe(*s).endCard.embers, 60);
    ++Probe(*s).save.runs;  // the next run's result may be doubled again
    EXPECT_EQ(Run("g.double_embers() return v.result.doubled"), "true");
    EXPECT_EQ(Probe(*s).endCard.embers, 120);
    Probe(*s).dailyGot = 10;
    // Only the first call pays: 90 and 10 make 100, and dailyDoubled stops the second.
    Run("g.double_daily() g.double_daily()");
    EXPECT_EQ(Probe(*s).save.embers, 100);
    EXPECT_EQ(Probe(*s).dailyGot, 20);

    Probe(*s).haptics.hapticsSent.clear();
    // The stronger of the two numbers decides: 0.65 gives 2, no numbers give 0, and 0.3 with an
    // unusable second number gives 1.
    Run("g.rumble(0.2, 0.65) g.rumble() g.rumble(0.3, 'x')");
    EXPECT_EQ(Probe(*s).haptics.hapticsSent, (std::vector<int32_t>{2, 0, 1}));

    EXPECT_NE(Run("g.request_ad('embers', nil)").find(": bad argument #2 (expected function, got nil)"), std::string::npos);
    EXPECT_TRUE(s->adService.adRequests.empty());

    // The remembered button is pressed without its tap.
    Run("g.remind_then('kitBack') g.answer_remind(false)");
    EXPECT_TRUE(Probe(*s).save.remind_asked);
    EXPECT_TRUE(Probe(*s).save.remind_off);
    EXPECT_EQ(Probe(*s).lastPressed, "kitBack");
    EXPECT_EQ(Probe(*s).screen, "chapters");
    // The last cue is still the one from double_daily. Had Activate played its tap for kitBack,
    // ui_tap would be last.
    EXPECT_EQ(Probe(*s).cueLog.empty() ? "" : Probe(*s).cueLog.back(), "build_pack");
}

TEST_F(ActionsTest, ScriptNumbersOutsideTheirListsDoNothing) {
    // The words are matched with their case, so "Logs" is not "logs" and falls to 2.
    EXPECT_EQ(BoatPick("logs"), 0);
    EXPECT_EQ(BoatPick("survivor"), 1);
    EXPECT_EQ(BoatPick("Logs"), 2);
    EXPECT_EQ(Run("g.choose_boat('Logs')"), "nil");

    // The list mixes numbers past either end, suffixes that are empty or no number, and an id
    // without a known prefix. Save and mode are compared after each call, so the trace names the
    // one that changed something.
    const NivoSave before = Probe(*s).save;
    for (const char* code : {"g.play_chapter(11)", "g.play_chapter(-1)", "g.claim('claim:7')", "g.claim('feat:16')",
                             "g.claim('claim:x')", "g.claim('claim:-1')", "g.claim('claim:')", "g.claim('nosuch')",
                             "g.claim('claim:0')", "g.choose_boon(0)", "g.choose_boon(4)"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Run(code), "nil");
        EXPECT_EQ(Probe(*s).mode, 0);
        EXPECT_TRUE(Probe(*s).save == before);
    }
    // A feat earned and unclaimed pays once.
    Probe(*s).save.feats = 1 << 3;
    // Bit 3 stands for feat 3. The first claim sets it in feats_claimed, and the second then pays
    // nothing, so the embers equal one reward.
    Run("g.claim('feat:3') g.claim('feat:3')");
    EXPECT_EQ(Probe(*s).save.feats_claimed, 1 << 3);
    EXPECT_EQ(Probe(*s).save.embers, NewestScripts().trophies.feats[3].reward);
}

TEST_F(ActionsTest, StandInServices) {
    // The session's services sit behind process-wide hooks, so the fixture's session leaves before
    // another installs its own.
    s.reset();
    for (const char* value : {"standin", "standin-denied"}) {
        SCOPED_TRACE(value);
        auto t = Make({{"nivo.notify", value}});
        const int32_t was = Probe(*t).substitutes.reminders.permission;
        bool answer = true;
        Vorn::Notify::RequestPermission([&](bool ok) { answer = ok; });
        if (std::string(value) == "standin") {
            EXPECT_EQ(was, 0);
            EXPECT_EQ(Probe(*t).substitutes.reminders.permission, 1);
            EXPECT_TRUE(answer);
        } else {
            EXPECT_EQ(Probe(*t).substitutes.reminders.permission, 2);
            EXPECT_FALSE(answer);
        }
        EXPECT_EQ(Probe(*t).substitutes.reminders.requestCount, 1);
    }
    auto t = Make({{"nivo.social", "standin"}});
    Vorn::Online::Social::Instance().submitScore("endless", 5);
    // A lower score sent later must not replace the best one.
    Vorn::Online::Social::Instance().submitScore("endless", 3);
    EXPECT_EQ(Probe(*t).substitutes.social.BestScore("endless"), 5);
    Vorn::Online::Social::Instance().show();
    EXPECT_EQ(Probe(*t).substitutes.social.uiCount, 1);
    t.reset();
    // Destroying the session takes its hook out again, leaving show empty.
    EXPECT_FALSE(Vorn::Online::Social::Instance().show);

    // Equal seeds must give equal sequences. The seed is taken by reference and moves on with each
    // call, so eight different steps are compared.
    uint32_t a = 77, b = 77;
    for (int i = 0; i < 8; ++i) {
        const double x = Mulberry32(a);
        EXPECT_EQ(x, Mulberry32(b));
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}

// ui/actions.lua answers every id the screens and cards lay out, through members g has, and
// leaves other ids alone without touching g.
TEST_F(ActionsTest, PressHandlesTheLaidOutIds) {
    const std::string ids[] = {
        "play", "titleEndless", "hearth", "trophies", "settings", "board", "chBack", "chPlay", "chTabMain", "chTabBonus",
        "chPrev", "chNext", "chHearth", "chTrophies", "chDeep", "chKit", "chBoard", "back", "htab:2", "hcard:5:3",
        "sheetClose", "sheetPrev", "sheetNext", "sheetBuy", "sheetAd", "claim:1", "feat:4", "gameCenter", "btab:1",
        "boardRetry", "pause", "beacon", "hearthLess", "hearthMore", "insta", "bathRestart", "introGo", "coachGo",
        "finaleGo", "resume", "sound", "amb", "restart", "quit", "boat:logs", "boat:survivor", "boat:tools", "boon:1",
        "boon:3", "remindYes", "remindNo", "keepVideo", "revertVideo", "resetYes", "resetNo", "creditsBack", "rate",
        "review", "relight", "outEnd", "adCollect", "adSkip", "beMain", "beAlt", "beRetry", "beCamp", "beReplay", "next", "again",
        "endTitle", "double", "keptGo", "keptNew", "keptBack", "kit:3:2", "kitBack", "scriptError"};
    const std::string code = R"(
local press, ids, registered = ...
local used = {}
local g = setmetatable({}, { __index = function(_, k) used[#used + 1] = k return function() end end })
local missing = {}
for _, id in ipairs(ids) do
  if press(g, view, id) ~= true then missing[#missing + 1] = "unhandled " .. id end
end
for _, k in ipairs(used) do
  if not registered[k] then missing[#missing + 1] = "no primitive " .. k end
end
used = {}
if press(g, view, "nosuch") ~= false or #used > 0 then missing[#missing + 1] = "nosuch" end
return table.concat(missing, ", ")
)";
    lua_State* S = L;
    const int top = lua_gettop(S);
    ASSERT_EQ(luaL_loadstring(S, code.c_str()), 0) << lua_tostring(S, -1);
    Lua::Tables& set = *Lua::ScriptSets().back();
    // Pushes the module's table, takes its press function and removes the table, so that press
    // lies directly above the chunk as its first argument.
    set.ui.modules.at("actions").push(S);
    lua_getfield(S, -1, "press");
    lua_remove(S, -2);
    lua_createtable(S, 0, 0);
    int n = 0;
    for (const std::string& id : ids) {
        lua_pushstring(S, id.c_str());
        lua_rawseti(S, -2, ++n);
    }
    // A table with the action names as keys, so the chunk can test a name by plain lookup.
    lua_createtable(S, 0, 0);
    for (const std::string& name : Lua::ActionNames(S, set)) {
        lua_pushboolean(S, 1);
        lua_setfield(S, -2, name.c_str());
    }
    ASSERT_EQ(lua_pcall(S, 3, 1, 0), 0) << lua_tostring(S, -1);
    EXPECT_STREQ(lua_tostring(S, -1), "");
    lua_settop(S, top);
}

TEST_F(ActionsTest, TwoSessionsOnOneFolderLoadTheScriptsOnce) {
    s.reset();
    Vorn::Games::GameSpec spec = TestSpec(dir);
    // Counted after SetUp loaded the folder, so neither of the two sessions may add a set.
    const size_t sets = Lua::ScriptSets().size();
    auto a = Session::CreateSession(false, spec, (dir / "a.ini").string());
    a.reset();
    auto b = Session::CreateSession(false, spec, (dir / "b.ini").string());
    EXPECT_EQ(Lua::ScriptSets().size(), sets);
    EXPECT_TRUE(Lua::ScriptSets().back()->uiBound);
}

TEST_F(ActionsTest, AnAdClosedWithoutRewardOnlyResumesTheSound) {
    int rewards = 0;
    std::function<void(Vorn::Ads::Outcome)> done;
    Vorn::Ads ads;
    // Keeps the callback instead of showing anything, which lets the test decide when the ad ends
    // and how.
    ads.show = [&](const std::string&, std::function<void(Vorn::Ads::Outcome)> d) { done = std::move(d); };
    Vorn::Ads::Install(std::move(ads));
    s->adService.RequestAd("embers", [&] { ++rewards; });
    ASSERT_TRUE(done);
    EXPECT_TRUE(Probe(*s).sound->paused);
    const size_t banners = Probe(*s).banners.size();
    done(Vorn::Ads::Closed);
    // The outcome takes effect when the session runs its queued completions, so the test runs them
    // before looking at the sound.
    Probe(*s).completions.RunQueuedCompletions();
    EXPECT_FALSE(Probe(*s).sound->paused);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(Probe(*s).banners.size(), banners);
    // The installed hook holds references to this test's locals and has to go before they do.
    Vorn::Ads::Install(Vorn::Ads{});
}

}  // namespace
}  // namespace Nivo

namespace Nivo {
namespace {

// The menu actions open and leave the session's own screens and drive its board client.
TEST_F(ActionsTest, MenuActionsReachTheSessionsScreensAndBoard) {
    // The cases depend on their order. Closing goes back one screen at a time: a board opened from
    // the trophies returns there first, and only the next close reaches the chapters.
    s->ShowScreen("chapters");
    struct Case {
        const char* code;
        const char* screen;
    } cases[] = {{"g.open_board()", "board"}, {"g.close_menu()", "chapters"}, {"g.open_trophies()", "trophies"},
                 {"g.open_board()", "board"}, {"g.close_menu()", "trophies"}, {"g.close_menu()", "chapters"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Run(c.code);
        EXPECT_EQ(Probe(*s).screen, c.screen);
    }

    Run("g.open_board() g.board_scope(1)");
    EXPECT_EQ(s->leaderboard.boardScreen.boardScope, 1);
    EXPECT_EQ(Probe(*s).boardTab, 1);
    Probe(*s).save.board_off = 0;
    // Switching the board off puts both scopes into state 3 and empties the rows, which the view
    // reports as "offline". Switching it on again must leave a valid player id in the save.
    Run("g.set_board_off(true)");
    EXPECT_NE(Probe(*s).save.board_off, 0);
    EXPECT_EQ(s->leaderboard.boardScreen.boardState, (std::array<int32_t, 2>{3, 3}));
    EXPECT_TRUE(s->leaderboard.BoardRows().empty());
    EXPECT_EQ(Run("return v.board.state"), "offline");
    Run("g.set_board_off(false)");
    EXPECT_EQ(Probe(*s).save.board_off, 0);
    EXPECT_TRUE(ValidPlayerId(Probe(*s).save.player_id));
}

}  // namespace
}  // namespace Nivo

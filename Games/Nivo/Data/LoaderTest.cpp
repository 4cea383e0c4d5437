// Loading, publishing, trial and roll-back, and the reload poll over copies of the shipped
// script set in a scratch folder. The loader's state is process-wide, so each test measures
// against what was published before it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <fstream>
#include <set>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Data/References.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;
using ::testing::HasSubstr;

namespace {

// Runs the real loader on the shipped scripts, whole or deliberately damaged. The Loader tests
// work on a scratch copy, change files there and check what became live, what was rolled back and
// what is watched. The Progress tests cover the table that scripts receive about a save, the
// weekly storm picks and the local day arithmetic. ScriptsFolder, the published sets and the poll
// countdown carry over between tests, so counts are compared with values taken at the start of a
// test.
const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

// Gives each test its own copy of the scripts and points the global ScriptsFolder at it. Nothing
// is loaded here; a test loads when its files are ready.
struct Loader : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-loader"};
    fs::path savedFolder;

    void SetUp() override {
        savedFolder = ScriptsFolder;
        fs::copy(kShipped, dir.Path(), fs::copy_options::recursive);
        ScriptsFolder = dir.Path();
    }
    // The callback has to be cleared as well: a test may install a lambda that captures its locals
    // by reference, and a later load would call it after they are gone.
    void TearDown() override {
        ScriptsFolder = savedFolder;
        ScriptSetCreated = nullptr;
    }
    void Write(const std::string& rel, const std::string& text) { Vorn::Testing::WriteBytes(dir / rel, text); }
    // Replaces name.lua by a wrapper that requires the shipped copy and runs change on t.
    void Wrap(const std::string& name, const std::string& change) {
        // The rename comes first, since writing the wrapper first would overwrite the shipped
        // text. The change runs on the finished table before the reader sees it, so one line such
        // as t.start.fuel = 123 alters a single value.
        fs::rename(dir / (name + ".lua"), dir / (name + "_shipped.lua"));
        Write(name + ".lua", "local t = require('" + name + "_shipped')\n" + change + "\nreturn t");
    }
    // A failed ASSERT leaves this helper only; the calling test carries on.
    void LoadGood() {
        const ScriptLoadResult r = LoadScripts();
        ASSERT_TRUE(r.ok) << r.error;
    }
    // Compares bare file names, so a file of that name in any folder counts.
    bool Watched(const std::string& file) {
        for (const auto& s : WatchList())
            if (s.path.filename() == file) return true;
        return false;
    }
};

TEST_F(Loader, PublishesTheSetWithTuningDataAndWatchList) {
    const int32_t generation = Generation;
    const size_t sets = ScriptSets().size();
    const ScriptLoadResult r = LoadScripts();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.attempted);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(LastScriptError.empty());
    EXPECT_EQ(Generation, generation + 1);
    ASSERT_EQ(ScriptSets().size(), sets + 1);
    Tables& set = *ScriptSets().back();
    EXPECT_EQ(r.files, static_cast<int32_t>(set.filesRead.size()));
    EXPECT_GE(r.files, 7);
    EXPECT_EQ(set.folder, dir.Path());
    EXPECT_EQ(LiveTuning().world_radius, set.tuning.world_radius);
    // Compares addresses: the current data is the set's own record, not a copy of it.
    EXPECT_EQ(&CurrentData(), &set.data);
    EXPECT_EQ(CurrentData().chapters.size(), 9u);
    EXPECT_TRUE(Watched("reminders.lua"));
    EXPECT_TRUE(Watched("tuning.lua"));
    // The load ran under its own budget and left the set's kept, dormant budget hook in place.
    EXPECT_EQ(lua_gethook(set.lua.lua_state()), &Vorn::Scripts::BudgetHook);
    EXPECT_FALSE(Vorn::Scripts::BudgetActive());
}

TEST_F(Loader, NestedLoadIsRefused) {
    ScriptLoadResult inner;
    // This runs in the middle of the outer read, while the loading flag is set. The inner call
    // returns before it creates a set, so the callback is not entered again.
    ScriptSetCreated = [&](Tables&) { inner = LoadScripts(); };
    const size_t sets = ScriptSets().size();
    LoadGood();
    EXPECT_TRUE(inner.attempted);
    EXPECT_FALSE(inner.ok);
    EXPECT_EQ(inner.error, "the scripts are already loading");
    EXPECT_EQ(ScriptSets().size(), sets + 1);
}

TEST_F(Loader, BrokenFileKeepsThePublishedSetAndIsWatched) {
    LoadGood();
    Tables* good = ScriptSets().back().get();
    const double radius = LiveTuning().world_radius;
    const int32_t generation = Generation;
    // An unclosed table: the file cannot even be compiled, so the read stops here and the modules
    // that come after nights are not reached.
    Write("nights.lua", "return {");
    const ScriptLoadResult r = LoadScripts();
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.error, HasSubstr("nights.lua:"));
    EXPECT_EQ(LastScriptError, r.error);
    EXPECT_EQ(ScriptSets().back().get(), good);
    EXPECT_EQ(Generation, generation);
    EXPECT_EQ(LiveTuning().world_radius, radius);
    EXPECT_TRUE(Watched("nights.lua"));
    // Includes files that the failed read did not get to, such as reminders.lua, which are watched
    // on behalf of the good set.
    for (const FileRead& f : good->filesRead) EXPECT_TRUE(Watched(f.path.filename().string())) << f.name;
    // Mending it reloads.
    fs::copy_file(kShipped / "nights.lua", dir / "nights.lua", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(LoadScripts().ok);
    EXPECT_TRUE(LastScriptError.empty());
}

TEST_F(Loader, FailingTrialRollsEverythingBack) {
    LoadGood();
    Tables* good = ScriptSets().back().get();
    const size_t sets = ScriptSets().size();
    const int32_t generation = Generation;
    const Tuning before = LiveTuning();
    // Valid by itself, so the new fuel value does go live for the trial and the roll-back has
    // something to undo.
    Wrap("tuning", "t.start.fuel = 123");
    // Reads without complaint and fails only when called. The trial save has a streak of 2, which
    // is where the 2 in the expected message comes from.
    Write("reminders.lua", "return { schedule = function(p) error('no ' .. p.daily_streak) end }");
    const ScriptLoadResult r = LoadScripts();
    EXPECT_TRUE(r.attempted);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "reminders.lua: schedule: reminders.lua:1: no 2");
    // The files are counted before the trial, so the number survives its failure.
    EXPECT_GT(r.files, 0);
    EXPECT_EQ(LastScriptError, r.error);
    EXPECT_EQ(ScriptSets().size(), sets);
    EXPECT_EQ(ScriptSets().back().get(), good);
    EXPECT_EQ(Generation, generation);
    EXPECT_EQ(LiveTuning().start_fuel, before.start_fuel);
    // If the shipped value were 123 already, the comparison above would prove nothing.
    EXPECT_NE(before.start_fuel, 123);
    EXPECT_EQ(&CurrentData(), &good->data);
}

TEST_F(Loader, BadDataAndEndlessLoopsAreReported) {
    struct Case {
        const char* change;
        const char* error;
    };
    const Case cases[] = {
        {"t.world.radius = 50", "tuning.lua: world.radius: expected a number from 100 to 100000, got 50"},
        {"while true do end", Vorn::Scripts::kBudgetMessage},
    };
    for (const Case& c : cases) {
        // Every case needs a fresh copy: wrapping twice would rename the first wrapper over the
        // shipped file, and it would then require itself.
        fs::remove_all(dir.Path());
        fs::copy(kShipped, dir.Path(), fs::copy_options::recursive);
        Wrap("tuning", c.change);
        const ScriptLoadResult r = LoadScripts();
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.error, HasSubstr(c.error)) << c.change;
    }
    Write("reminders.lua", "return { schedule = function() end, extra = 1 }");
    // tuning.lua still holds the endless loop of the last case and is read before the reminders,
    // so it has to be restored for their errors to show.
    fs::copy_file(kShipped / "tuning.lua", dir / "tuning.lua", fs::copy_options::overwrite_existing);
    EXPECT_THAT(LoadScripts().error, HasSubstr("reminders.lua: extra: unknown field (this table takes schedule)"));
    Write("reminders.lua", "return { schedule = 3 }");
    EXPECT_EQ(LoadScripts().error, "reminders.lua: schedule: expected a function, got 3");
}

TEST_F(Loader, EnsureScriptsNamesTheFolder) {
    // With a set published, EnsureScripts returns at once and there would be no error to look at.
    if (ScriptsLoaded) GTEST_SKIP() << "a set is already published in this process";
    Wrap("tuning", "t.world.radius = 50");
    try {
        EnsureScripts();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Hollowmere's scripts (" + dir.Path().generic_string() +
                                             "): tuning.lua: world.radius: expected a number from 100 to 100000, got 50");
    }
    EXPECT_FALSE(ScriptsLoaded);
}

TEST_F(Loader, PollCountsDownAndReloadsOnChanges) {
    if (!ScriptsLoaded) EXPECT_FALSE(ReloadIfChanged(10).attempted);  // nothing loaded yet
    LoadGood();
    ReloadIfChanged(10);  // spends any countdown left by earlier polls
    // The call before left the countdown at 0.5, so 0.6 is enough to reach the check.
    EXPECT_FALSE(ReloadIfChanged(0.6).attempted);  // checked, nothing changed
    // Touched without a change: only the write time moves.
    const fs::path camp = dir / "camp.lua";
    // The contents and size stay the same, so the poll can only notice the time.
    fs::last_write_time(camp, fs::last_write_time(camp) + std::chrono::seconds(5));
    // From 0.5 the countdown goes to 0.3 and then 0.1, so these two calls look at no file; the
    // third takes it below zero.
    EXPECT_FALSE(ReloadIfChanged(0.2).attempted);
    EXPECT_FALSE(ReloadIfChanged(0.2).attempted);
    Tables* before = ScriptSets().back().get();
    const ScriptLoadResult touched = ReloadIfChanged(0.2);
    EXPECT_TRUE(touched.attempted);
    EXPECT_TRUE(touched.ok) << touched.error;
    EXPECT_NE(ScriptSets().back().get(), before);
    // The older set stays alive and whole.
    EXPECT_EQ(before->data.chapters.size(), 9u);
    // Each set has its own strings, so the text is compared and not the pointers.
    EXPECT_STREQ(before->data.chapters[0].name, ScriptSets().back()->data.chapters[0].name);

    // An editor's save in a subfolder (a new file renamed over the old one) reloads too.
    fs::path page;
    for (const auto& entry : fs::directory_iterator(dir / "ui"))
        if (entry.path().extension() == ".lua") page = entry.path();
    ASSERT_FALSE(page.empty());
    {
        // The inner block closes both streams, so the new file is complete on disk before it is
        // renamed.
        std::ifstream in(page, std::ios::binary);
        std::ofstream out(page.string() + ".new", std::ios::binary);
        out << in.rdbuf() << "\n-- saved\n";
    }
    fs::rename(page.string() + ".new", page);
    // Exactly 0.5 brings the countdown to 0, which already counts as run out.
    const ScriptLoadResult saved = ReloadIfChanged(0.5);
    EXPECT_TRUE(saved.attempted);
    EXPECT_TRUE(saved.ok) << saved.error;

    // A deleted file reloads too, and fails without it.
    fs::remove(dir / "kit.lua");
    const ScriptLoadResult gone = ReloadIfChanged(0.5);
    EXPECT_TRUE(gone.attempted);
    EXPECT_THAT(gone.error, HasSubstr("kit.lua: cannot read"));
    // The failed load stamped kit.lua as missing, and it is still missing, so nothing differs and
    // the load is not repeated at every poll.
    EXPECT_FALSE(ReloadIfChanged(0.5).attempted);  // the failed attempt's stamps are current

    // Every file is stamped once although both sets read it.
    std::set<std::string> paths;
    // insert reports false for a path already in the set, so a file listed twice fails here.
    for (const auto& s : WatchList()) EXPECT_TRUE(paths.insert(s.path.generic_string()).second);
}

TEST_F(Loader, ScheduleFromScriptGivesRemindersAndTidiesFaults) {
    LoadGood();
    Tables& set = *ScriptSets().back();
    NivoSave save;
    const int64_t now = 1762084800;  // 2025-11-02 12:00 UTC
    const std::vector<Reminder> list = ScheduleFromScript(set, save, now);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].id, "tomorrow");
    // With an empty save the first reminder falls on the next local day at 18:00.
    EXPECT_EQ(list[0].at, LocalTime(LocalDay(now) + 1, 18));

    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"error({})", "reminders.lua: schedule: an error that is not a message"},
        {"return 3", "reminders.lua: schedule(): expected a table, got 3"},
        {"return { { id = 'a', at = 1, title = 't' } }",
         "reminders.lua: schedule()[1].body: expected a string, got nil"},
        {"while true do end", Vorn::Scripts::kBudgetMessage},
        {"return { { id = 'a', at = p.storm({}), title = 't', body = 'b' } }", "not a numeric type"},
    };
    for (const Case& c : cases) {
        // Each case becomes the body of a function in the set's own Lua state and replaces
        // schedule directly, so no file has to be written or loaded.
        set.lua.script("__s = function(p, now, time) " + std::string(c.script) + " end");
        set.schedule = set.lua["__s"];
        try {
            ScheduleFromScript(set, save, now);
            ADD_FAILURE() << c.script;
        } catch (const Error& e) {
            EXPECT_THAT(std::string(e.what()), HasSubstr(c.error)) << c.script;
            // rfind from position 0 tests for a prefix: every message must begin with the file and
            // the function.
            EXPECT_EQ(std::string(e.what()).rfind("reminders.lua: schedule", 0), 0u);
        }
    }
    // Neither time fits in 64 bits. They are expected to end up at the nearest limit, because
    // converting such a double directly is undefined in C++.
    set.lua.script("__s = function() return { { id = 'far', at = 1e30, title = 't', body = 'b' },"
                   "{ id = 'past', at = -1e30, title = 't', body = 'b' } } end");
    set.schedule = set.lua["__s"];
    const std::vector<Reminder> far = ScheduleFromScript(set, save, now);
    ASSERT_EQ(far.size(), 2u);
    EXPECT_EQ(far[0].at, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(far[1].at, std::numeric_limits<int64_t>::min());
}

TEST(Progress, TableFromASave) {
    sol::state lua;
    lua.open_libraries(sol::lib::base, sol::lib::string);
    auto table = [&](const NivoSave& save) {
        // PushProgress returns a registry reference. The table is pushed from it and the reference
        // freed; sol::table then holds one of its own, so the pop does not lose the table.
        const int ref = PushProgress(lua.lua_state(), save);
        lua_rawgeti(lua.lua_state(), LUA_REGISTRYINDEX, ref);
        luaL_unref(lua.lua_state(), LUA_REGISTRYINDEX, ref);
        sol::table t(lua.lua_state(), -1);
        lua_pop(lua.lua_state(), 1);
        return t;
    };
    NivoSave peak;
    // Only the ninth chapter is won: that neither opens the storm nor moves the next chapter on
    // from the first.
    peak.valley_wins[8] = 5;
    EXPECT_FALSE(table(peak)["storm_open"].get<bool>());
    EXPECT_EQ(table(peak)["next_chapter"].get<std::string>(), "hollow");

    NivoSave two;
    two.valley_wins[0] = two.valley_wins[1] = 1;
    two.stars[0] = 7;  // frozen_lake asks for three stars
    two.daily_last = 20000;
    sol::table t = table(two);
    EXPECT_EQ(t["next_chapter"].get<std::string>(), "frozen_lake");
    EXPECT_EQ(t["daily_last"].get<double>(), 20000);
    lua["p"] = t;
    // Scripts may pass the day as a number or as a string of digits, and both must give the same
    // storm.
    EXPECT_TRUE(lua.script("local a, b = p.storm(12), p.storm('12') return a.chapter == b.chapter and "
                           "#a.hardships == 2 and type(a.reward) == 'number'")
                    .get<bool>());
    // Passing the error on gives an invalid result to test; otherwise it would be thrown.
    EXPECT_FALSE(lua.safe_script("return p.storm({})", sol::script_pass_on_error).valid());

    NivoSave all;
    // With every chapter won there is no next one, and the field is nil.
    all.valley_wins.fill(1);
    EXPECT_EQ(table(all)["next_chapter"].get_type(), sol::type::lua_nil);
}

TEST(Progress, TableReadsTheNewestSet) {
    ScriptsFolder = kShipped;
    EnsureScripts();
    const Tables& set = *ScriptSets().back();
    sol::state lua;
    lua.open_libraries(sol::lib::base);
    auto table = [&](const NivoSave& save) {
        const int ref = PushProgress(lua.lua_state(), save);
        lua_rawgeti(lua.lua_state(), LUA_REGISTRYINDEX, ref);
        luaL_unref(lua.lua_state(), LUA_REGISTRYINDEX, ref);
        sol::table t(lua.lua_state(), -1);
        lua_pop(lua.lua_state(), 1);
        return t;
    };
    // storm_open counts only the first eight chapters against opens_after.
    NivoSave save;
    // Wins exactly as many chapters as the storm asks for, starting from the first.
    for (int c = 0; c < set.storms.opens_after; ++c) save.valley_wins[static_cast<size_t>(c)] = 1;
    EXPECT_TRUE(table(save)["storm_open"].get<bool>());
    // Moves one win from the first chapter to the ninth. The number of chapters won stays the
    // same, yet the storm must close.
    save.valley_wins[0] = 0;
    save.valley_wins[8] = 3;
    EXPECT_FALSE(table(save)["storm_open"].get<bool>());

    const std::vector<int32_t>& gifts = set.data.comeback;
    ASSERT_FALSE(gifts.empty());
    save.gifts = 0;
    EXPECT_EQ(table(save)["gift_next"].get<int32_t>(), gifts[0]);
    // All gifts have been taken, so the index is one past the end and the answer is 0.
    save.gifts = static_cast<int32_t>(gifts.size());
    EXPECT_EQ(table(save)["gift_next"].get<int32_t>(), 0);

    // The storm function keeps the progress as it was when the table was made.
    NivoSave one;
    one.valley_wins[3] = 1;  // whiteout only: every week's storm is there
    sol::table t = table(one);
    // Changes the save after the table was made. An answer taken from the changed save would name
    // chapter 5 instead of 3.
    one.valley_wins.fill(0);
    one.valley_wins[5] = 1;
    lua["p"] = t;
    EXPECT_EQ(lua.script("return p.storm(20000).chapter").get<std::string>(), "whiteout");
    const sol::table storm = lua.script("return p.storm('20000')");
    // Day 20000 belongs to week 2857, as 20003 / 7 is 2857 with the rest dropped.
    const WeeklyStormInfo expected = StormOfWeek(set.storms, (20000 + 3) / 7, 3);
    EXPECT_EQ(storm["reward"].get<int32_t>(), set.storms.rewards[3]);
    // Lua counts the hardships from 1, the C++ array from 0.
    EXPECT_EQ(storm["hardships"][1].get<std::string>(), set.storms.mods[static_cast<size_t>(expected.hardships[0])].id);
    EXPECT_EQ(storm["hardships"][2].get<std::string>(), set.storms.mods[static_cast<size_t>(expected.hardships[1])].id);
    EXPECT_EQ(storm["boon"].get<std::string>(), set.storms.mods[static_cast<size_t>(expected.boon)].id);
}

TEST(Progress, EveryWeeksStormFitsItsChapter) {
    ScriptsFolder = kShipped;
    EnsureScripts();
    const StormData& storms = ScriptSets().back()->storms;
    NivoSave save;
    save.valley_wins[0] = save.valley_wins[8] = 1;
    std::set<int32_t> seen;
    // Steps a week at a time: 280 days make 40 storms.
    for (int32_t day = 20000; day < 20280; day += 7) {
        const WeeklyStormInfo w = save.WeeklyStorm(day);
        EXPECT_EQ(w.chapter, 0);  // the only story chapter won; never Ember Peak
    }
    for (int32_t chapter = 0; chapter < 8; ++chapter)
        for (int32_t week = 0; week < 60; ++week) {
            const WeeklyStormInfo w = StormOfWeek(storms, week, chapter);
            // These come before the casts below: a negative pick turned into size_t would index
            // far outside the list.
            ASSERT_GE(w.hardships[0], 0);
            ASSERT_GE(w.hardships[1], 0);
            ASSERT_GE(w.boon, 0);
            EXPECT_NE(w.hardships[0], w.hardships[1]);
            const uint32_t bit = ChapterBit(chapter);
            for (int32_t k : {w.hardships[0], w.hardships[1]}) {
                EXPECT_FALSE(storms.mods[static_cast<size_t>(k)].boon);
                EXPECT_TRUE(storms.mods[static_cast<size_t>(k)].chapters & bit);
            }
            const StormMod& boon = storms.mods[static_cast<size_t>(w.boon)];
            EXPECT_TRUE(boon.boon && (boon.chapters & bit));
            // A boon that cancels one of the week's own hardships must not be drawn with it.
            EXPECT_NE(boon.undoes, w.hardships[0]);
            EXPECT_NE(boon.undoes, w.hardships[1]);
            seen.insert(w.hardships[0]);
            // The same week and chapter must give the same storm each time.
            EXPECT_EQ(w, StormOfWeek(storms, week, chapter));
        }
    EXPECT_GT(seen.size(), 3u);  // the hash spreads the picks
}

TEST(Progress, LocalDaysInUtc) {
    // tzset makes the C library take up the new zone. The setting holds for the rest of the
    // process, not just for this test.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(LocalDay(0), 0);
    EXPECT_EQ(LocalDay(86399), 0);
    EXPECT_EQ(LocalDay(86400), 1);
    // The second before the epoch belongs to day -1. Plain integer division would drop the
    // fraction and give 0.
    EXPECT_EQ(LocalDay(-1), -1);
    // 20394 * 86400 is 1762041600, and the 43200 seconds left over are noon of that day.
    EXPECT_EQ(LocalDay(1762084800), 20394);
    EXPECT_EQ(LocalTime(20394, 18), 20394LL * 86400 + 18 * 3600);
}

}  // namespace

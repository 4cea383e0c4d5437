/*
 * Checks the readers on small inline tables, then the whole load on a game folder with a missing
 * or runaway script. The inline tests build a sandboxed Lua state, evaluate a table literal
 * through RunTableText and compare either the value read or the exact error text. The folder tests
 * change one script and look at the message LoadError returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "Games/Veyl/Data/DataFixture.h"
#include "Games/Veyl/Data/Readers.h"

namespace {

using namespace Veyl;

// Table puts "return " before the code, so callers pass a bare expression. Returned tables refer
// to this state, so the Lua object must be declared before them and outlive them.
struct Lua {
    sol::state state;
    Lua() { Vorn::Scripts::OpenSandbox(state); }
    sol::table Table(const std::string& code) { return RunTableText(state, "return " + code, "t.lua"); }
};

// Returns an empty string when nothing is thrown, so comparing with an expected message fails if
// the error never comes.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(VeylReaders, LenientReadsTakeDefaultsForWrongTypes) {
    Lua lua;
    sol::table t = lua.Table(R"({ v2 = {1, 2}, v5 = 5, i12 = 12.0, i125 = 12.5, big = 1e300, neg = -3e9,
        b1 = 1, bt = true, s3 = "3", n = 4, str = "x", pair = {7} })");
    const Vec3 v = ReadVec3(t, "v2", Vec3{});
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
    // The z component is missing from {1, 2} and comes from the fallback.
    EXPECT_EQ(v.z, 0);
    // A number is no vector, so the whole fallback is returned.
    const Vec3 w = ReadVec3(t, "v5", Vec3{});
    EXPECT_EQ(w.x + w.y + w.z, 0);
    EXPECT_EQ(ReadInt(t, "i12", -1), 12);
    EXPECT_EQ(ReadInt(t, "i125", -1), -1);
    // Whole numbers outside the 32-bit range are no integers.
    EXPECT_EQ(ReadInt(t, "big", -1), -1);
    // -3e9 is whole but lies below the smallest 32-bit integer, -2147483648.
    EXPECT_EQ(ReadInt(t, "neg", -1), -1);
    // The number 1 is truthy in Lua, yet only a real boolean is accepted.
    EXPECT_EQ(ReadBool(t, "b1", false), false);
    EXPECT_EQ(ReadBool(t, "bt", false), true);
    EXPECT_EQ(ReadNumber(t, "s3", -1), -1);
    EXPECT_EQ(ReadString(t, "n", "d"), "d");
    EXPECT_EQ(ReadString(t, "str", "d"), "x");
    // {7} has no second element, so index 1 keeps the fallback's 1.
    EXPECT_EQ(ReadPair(t, "pair", {1, 1})[0], 7);
    EXPECT_EQ(ReadPair(t, "pair", {1, 1})[1], 1);
    EXPECT_TRUE(HasField(t, "str"));
    EXPECT_FALSE(HasField(t, "missing"));
    // A field read on something that is no table is absent.
    EXPECT_EQ(ReadNumber(Section(t, "n"), "x", 3), 3);

    const SpawnPoint s = ReadSpawnPoint(lua.Table("{ pos = {1, 2, 3}, yaw = 30 }"));
    EXPECT_EQ(s.pos.z, 3);
    // cam_yaw is absent and follows yaw; cam_pitch is absent too and takes its fixed default.
    EXPECT_EQ(s.cam_yaw, 30);
    EXPECT_EQ(s.cam_pitch, 9);
}

TEST(VeylReaders, ListsSkipNonTablesAndHonourLen) {
    Lua lua;
    int count = 0;
    // The 5 in the middle is passed over without ending the walk, so both tables are visited.
    ForEachTable(lua.Table("{ {}, 5, {} }"), [&](const sol::table&) { return ++count, true; });
    EXPECT_EQ(count, 2);
    count = 0;
    ForEachTable(lua.Table("setmetatable({ {}, {}, {} }, { __len = function() return 2 end })"),
                 [&](const sol::table&) { return ++count, true; });
    // Three elements exist, but __len answers 2 and the third is not visited.
    EXPECT_EQ(count, 2);
}

TEST(VeylReaders, ScriptResultsAndErrors) {
    Lua lua;
    EXPECT_EQ(ErrorOf([&] { RunTableText(lua.state, "return", "a.lua"); }), "Veyl script a.lua: expected a table return");
    EXPECT_EQ(ErrorOf([&] { RunTableText(lua.state, "return 4", "a.lua"); }), "Veyl script a.lua: expected a table return");
    // The second returned table is dropped, so n is 1.
    sol::table first = RunTableText(lua.state, "return {n = 1}, {n = 2}", "a.lua");
    EXPECT_EQ(ReadNumber(first, "n", 0), 1);
    const std::string syntax = ErrorOf([&] { RunTableText(lua.state, "return {\n x = ", "scene_edge.lua"); });
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The second name and line number come from Lua itself, through the "@" chunk name.
    EXPECT_EQ(syntax.rfind("Veyl script scene_edge.lua: scene_edge.lua:2:", 0), 0u) << syntax;

    Veyl::Testing::GameFolder folder;
    std::filesystem::remove(folder.Path() / "Scripts/rules.lua");
    // A file that cannot be read fails before any Lua runs, and its message carries no "Veyl
    // script" prefix.
    EXPECT_EQ(folder.LoadError().rfind("Cannot read script: ", 0), 0u);
}

TEST(VeylReaders, RequiredTuningReaders) {
    Lua lua;
    sol::table t = lua.Table(R"({ neg = -0.5, str = "2", zero = 0, v = {1, 2}, empty = "",
        three = {"a", "b", "c"}, mixed = {"a", 1}, two = {"a", ""} })");
    EXPECT_EQ(ErrorOf([&] { RequireTuningNumber(t, "neg"); }), "Veyl tuning.lua missing or invalid neg");
    EXPECT_EQ(ErrorOf([&] { RequireTuningNumber(t, "str"); }), "Veyl tuning.lua missing or invalid str");
    EXPECT_EQ(ErrorOf([&] { RequireTuningNumber(t, "gone"); }), "Veyl tuning.lua missing or invalid gone");
    EXPECT_EQ(RequireTuningNumber(t, "zero"), 0);
    // {1, 2} lacks z; a required vector takes no default for a missing component.
    EXPECT_EQ(ErrorOf([&] { RequireTuningVec3(t, "v"); }), "Veyl tuning.lua missing or invalid v");
    EXPECT_EQ(ErrorOf([&] { RequireTuningString(t, "empty"); }), "Veyl tuning.lua missing or invalid empty");
    std::vector<std::string> out;
    // The three cases stop at different checks: "three" has 3 entries against 2, "mixed" has the
    // right length but a number in second place, and "zero" is no table at all.
    EXPECT_EQ(ErrorOf([&] { ReadPauseLabels(t, "three", 2, out); }), "Veyl tuning.lua missing or invalid pause.three length");
    EXPECT_EQ(ErrorOf([&] { ReadPauseLabels(t, "mixed", 2, out); }), "Veyl tuning.lua missing or invalid pause.mixed entry");
    EXPECT_EQ(ErrorOf([&] { ReadPauseLabels(t, "zero", 2, out); }), "Veyl tuning.lua missing or invalid pause.zero");
    ReadPauseLabels(t, "two", 2, out);
    // An empty label is still a string, so it is accepted, unlike an empty required string.
    EXPECT_EQ(out[1], "");
}

// A runaway script or table must fail the load, not hang it.
TEST(VeylReaders, RunawayScriptsAndListsRunOutOfBudget) {
    const std::string budget = Vorn::Scripts::kBudgetMessage;
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"tuning.lua", "while true do end"},
        {"tuning.lua", "string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b')"},
        {"scene_street.lua", "return { lights = setmetatable({}, { __len = function() while true do end end }) }"},
        {"scene_street.lua", "return { props = setmetatable({}, { __len = function() return 1e300 end }) }"},
        {"rules.lua", "local t = (function() return {} end)() return setmetatable({}, { __index = function(_, k) "
                      "while true do end end })"},
    };
    // The cases spend the budget in different places: a Lua loop, one costly string.find call, a
    // __len that never returns, a __len that claims 1e300 elements, and an __index that loops on a
    // field read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Veyl::Testing::GameFolder folder;
        folder.Write(c.script, c.text);
        const auto start = std::chrono::steady_clock::now();
        const std::string error = folder.LoadError();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(error.rfind(std::string("Veyl script ") + c.script + ": ", 0), 0u) << error;
        // Prefix and budget text are tested separately, as Lua may put a position between them.
        EXPECT_NE(error.find(budget), std::string::npos) << error;
        EXPECT_LT(seconds, 10.0);  // ends by its budget, not by a hang (a busy machine is slow)
    }
}

}  // namespace

// Checked reads over real Lua values, and the shared names (outlines, chapters, run settings).
#include "Games/Nivo/Data/Field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "Games/Nivo/Data/References.h"

using namespace Nivo;
using namespace Nivo::Lua;

namespace {

// Gives each test a Lua state of its own. Eval turns an expression into a Field and Fails turns a
// failed read into its message, so tests can compare whole texts. Fields hold references into this
// state, so they must be gone before the fixture is.
struct Values : ::testing::Test {
    sol::state lua;
    void SetUp() override { lua.open_libraries(sol::lib::base); }
    // The value of a Lua expression, as a file would return it.
    Field Eval(const std::string& expr, const std::string& path = "") {
        const std::string code = "return " + expr;
        EXPECT_EQ(luaL_loadstring(lua.lua_state(), code.c_str()), 0) << expr;
        // The one result stays on top of the stack for FromTop to pop. EXPECT_EQ only records a
        // broken expression; the test then goes on with Lua's error text as the value.
        EXPECT_EQ(lua_pcall(lua.lua_state(), 0, 1, 0), 0) << expr;
        return Field::FromTop(lua.lua_state(), "t.lua", path);
    }
    // Only Error is caught, so another kind of exception fails the test. The text for a read that
    // didn't throw matches none of the expected messages, so a wrongly accepted value shows up as
    // a mismatch.
    std::string Fails(const std::function<void()>& read) {
        try {
            read();
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// Each row holds an expression, a read that must throw and the full message, with the value placed
// at path v. Whole texts also pin down the order of the checks: 2e9 against 1 to 12 fails as not
// whole, because Whole runs before the range test.
TEST_F(Values, ReadsGiveTheirExactMessages) {
    struct Case {
        std::string expr;
        std::function<void(const Field&)> read;
        std::string message;
    } cases[] = {
        {"0", [](const Field& f) { f.NumberRange(0.1, 60); }, "t.lua: v: expected a number from 0.1 to 60, got 0"},
        {"'5'", [](const Field& f) { f.NumberRange(0.1, 60); }, "t.lua: v: expected a number, got \"5\""},
        {"1/0", [](const Field& f) { f.Number(); }, "t.lua: v: expected a finite number, got inf"},
        {"2.5", [](const Field& f) { f.IntRange(1, 12); }, "t.lua: v: expected a whole number, got 2.5"},
        {"2e9", [](const Field& f) { f.IntRange(1, 12); }, "t.lua: v: expected a whole number, got 2000000000"},
        {"13", [](const Field& f) { f.IntRange(1, 12); }, "t.lua: v: expected a whole number from 1 to 12, got 13"},
        {"1e20", [](const Field& f) { f.Bool(); }, "t.lua: v: expected true or false, got 1e+20"},
        {"nil", [](const Field& f) { f.String(); }, "t.lua: v: expected a string, got nil"},
        {"print", [](const Field& f) { f.Number(); }, "t.lua: v: expected a number, got a function"},
        {"{}", [](const Field& f) { f.Function(); }, "t.lua: v: expected a function, got a table"},
        {"coroutine.create(print)", [](const Field& f) { f.Table(); }, "t.lua: v: expected a table, got a thread"},
        {"true", [](const Field& f) { f.Get("x"); }, "t.lua: v: expected a table, got true"},
        {"3", [](const Field& f) { f.At(1); }, "t.lua: v: expected a table, got 3"},
        // lists
        {"{1, 2, nil, 4}", [](const Field& f) { f.List(0, 4); }, "t.lua: v: expected a list (entries 1, 2, 3... with no gaps)"},
        {"{1, 2, name = 3}", [](const Field& f) { f.List(0, 9); },
         "t.lua: v: expected a list (entries 1, 2, 3...), found the field \"name\""},
        {"{}", [](const Field& f) { f.List(2, 2); }, "t.lua: v: expected 2 entries, got 0"},
        {"{}", [](const Field& f) { f.List(1, kNoUpperBound); }, "t.lua: v: expected at least 1 entries, got 0"},
        {"(function() local t = {} for i = 1, 33 do t[i] = i end return t end)()",
         [](const Field& f) { f.List(0, 32); }, "t.lua: v: expected 0 to 32 entries, got 33"},
        // names as keys
        {"{y = 1, b = 2, a = 3}", [](const Field& f) { f.AllowOnly({"x", "y"}); },
         "t.lua: v.a: unknown field (this table takes x, y)"},
        {"{[1] = 1}", [](const Field& f) { f.AllowOnly(std::vector<std::string>{"x", "y"}); },
         "t.lua: v: expected names as keys, got [1]"},
        {"{[true] = 1}", [](const Field& f) { f.Keys(); }, "t.lua: v: expected names as keys, got [true]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fails([&] { c.read(Eval(c.expr, "v")); }), c.message) << c.expr;
}

TEST_F(Values, HoleAfterTheSecondEntryNeverPasses) {
    // Lua's length of a table with a hole may be either border; both ways it must fail.
    for (uint64_t max : {3ull, 2ull, 1ull}) {
        // The walk finds three values while the length is 4 or 2, so the gap check stops it
        // whatever max is. The matcher below takes a count message as well, so it doesn't depend
        // on which of the two checks comes first.
        const std::string m = Fails([&] { Eval("{1, 2, nil, 4}", "v").List(max, max); });
        EXPECT_THAT(m, ::testing::AnyOf(::testing::HasSubstr("with no gaps"), ::testing::HasSubstr("entries, got")));
    }
}

TEST_F(Values, DescribeCutsLongStringsAndPathsNameTheirPlace) {
    const std::string forty(40, 'a');
    EXPECT_EQ(Eval("'" + forty + "'").Describe(), "\"" + forty + "\"");
    // At 41 characters this is the shortest string that gets cut: 37 kept, 3 dots and 2 quotes
    // make the 42 below.
    const std::string described = Eval("'" + forty + "b'").Describe();
    EXPECT_EQ(described, "\"" + std::string(37, 'a') + "...\"");
    EXPECT_EQ(described.size(), 42u);
    EXPECT_EQ(Eval("0.1").Describe(), "0.1");
    EXPECT_EQ(Eval("100000").Describe(), "100000");

    const Field top = Eval("{ a = { list = { 10, { deep = 'x' } } } }");
    // Each step extends the path, Get with a dot and the name, At with the index in brackets. The
    // Fields in between may die at once, because each child owns its reference and its path.
    const Field deep = top.Get("a").Get("list").At(2).Get("deep");
    EXPECT_EQ(deep.Path(), "a.list[2].deep");
    EXPECT_EQ(deep.String(), "x");
    EXPECT_EQ(top.At(1).Path(), "[1]");
    // Get itself accepts a missing key; the error comes from the read that needs a value, and it
    // still names the key.
    EXPECT_EQ(Fails([&] { top.Get("missing").Number(); }), "t.lua: missing: expected a number, got nil");
    EXPECT_EQ(Fails([&] { top.Fail("boom"); }), "t.lua: (what the file returns): boom");
    EXPECT_EQ(top.Get("a").Get("list").Length(), 2u);
}

TEST_F(Values, GetIsRawAndChildrenReleaseTheirReferences) {
    // An ordinary index on this table would give 5 for a missing key, so nil below shows that the
    // metatable was bypassed.
    const Field f = Eval("setmetatable({}, {__index = function() return 5 end})");
    EXPECT_TRUE(f.Get("x").IsNil());
    EXPECT_TRUE(f.At(1).IsNil());
    EXPECT_FALSE(Eval("5").IsString());
    EXPECT_TRUE(Eval("'5'").IsString());
    EXPECT_FALSE(Field().IsTable());

    lua_State* L = lua.lua_state();
    // Taken before the Fields below are made, so the comparison further down covers Eval, the
    // copy, the moves and the read that throws.
    const int top = lua_gettop(L);
    const Field table = Eval("{ a = {}, b = 'x' }");
    const Field whole = Eval("42");
    EXPECT_EQ(whole.Whole(), 42);
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.Ref());
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
    lua_pop(L, 1);
    {
        Field moved = table.Get("a");
        Field copy = moved;
        // The move hands the slot to target and leaves moved absent. copy took a slot of its own
        // earlier, so the two refs differ although both lead to the same table.
        Field target = std::move(moved);
        EXPECT_EQ(moved.Ref(), Field::kAbsent);
        EXPECT_TRUE(copy.IsTable());
        EXPECT_TRUE(target.IsTable());
        EXPECT_NE(copy.Ref(), target.Ref());
        EXPECT_EQ(Fails([&] { table.AllowOnly({"a"}); }), "t.lua: b: unknown field (this table takes a)");
    }
    EXPECT_EQ(lua_gettop(L), top);  // no read leaves anything on the stack, also when it throws
    EXPECT_EQ(table.Keys(), (std::vector<std::string>{"a", "b"}));
    // The Field is a temporary that dies on this line; fn stays callable because sol's function
    // object holds its own reference.
    sol::protected_function fn = Eval("function(x) return x * 2 end").Function();
    EXPECT_EQ(fn(21).get<int>(), 42);
}

TEST_F(Values, NamesOfOutlinesAndChapters) {
    EXPECT_EQ(Eval("'torch10'").Pad(), 39);
    EXPECT_EQ(Eval("'hut1'").Pad(), 0);
    // Names are matched exactly, so one capital letter is enough to miss.
    EXPECT_EQ(Fails([&] { Eval("'Hut1'", "p").Pad(); }), "t.lua: p: no outline is called \"Hut1\" (camp.lua's pads)");
    EXPECT_EQ(Fails([&] { Eval("3", "p").Pad(); }), "t.lua: p: expected a string, got 3");

    const std::string nine = "hollow, wolf_pass, frozen_lake, whiteout, mine, avalanche, harbour, long_night, ember_peak";
    // endless takes 9, one past the last chapter, and counts as a name only when the caller passes
    // true.
    EXPECT_EQ(Eval("'endless'").Chapter(true), 9);
    EXPECT_EQ(Eval("'ember_peak'").Chapter(false), 8);
    EXPECT_EQ(Fails([&] { Eval("'endless'", "c").Chapter(false); }),
              "t.lua: c: expected a chapter (" + nine + "), got \"endless\"");
    EXPECT_EQ(Fails([&] { Eval("'nope'", "c").Chapter(true); }),
              "t.lua: c: expected a chapter (" + nine + ", endless), got \"nope\"");
    // Bit 8 for ember_peak and bit 9 for endless: 256 + 512 = 768.
    EXPECT_EQ(Eval("{'ember_peak', 'endless'}").ChapterMask(true), 768u);
    // A name given twice sets the same bit again, so duplicates pass and change nothing.
    EXPECT_EQ(Eval("{'hollow', 'hollow'}").ChapterMask(false), 1u);
    EXPECT_EQ(Fails([&] { Eval("{}", "only").ChapterMask(true); }), "t.lua: only: expected at least 1 entries, got 0");
    EXPECT_EQ(Fails([&] { Eval("{'hollow', 'x'}", "only").ChapterMask(true); }),
              "t.lua: only[2]: expected a chapter (" + nine + ", endless), got \"x\"");
}

TEST_F(Values, RunSettingModifiers) {
    ASSERT_EQ(RunFields.size(), 25u);
    std::vector<std::string> names, wholes;
    for (const RunField& f : RunFieldsTable()) {
        names.emplace_back(f.name);
        // The two comparisons differ only when one pointer is null and the other isn't, so each
        // setting must be either whole or number, never both or neither.
        EXPECT_NE(f.whole == nullptr, f.number == nullptr) << f.name;
        if (f.whole) wholes.emplace_back(f.name);
    }
    EXPECT_EQ(wholes, (std::vector<std::string>{"start_pile", "start_cap", "tree_logs", "ice_safe", "pack_extra",
                                                "carry_extra"}));
    EXPECT_EQ(names.front(), "start_pile");
    EXPECT_EQ(names.back(), "carry_extra");

    // set comes out ahead of mul although the expression has mul first: the result goes by
    // operation, 0 before 1.
    const std::vector<RunMod> mods = ReadRunMods(Eval("{ mul = { chop_mul = 1.5 }, set = { start_pile = 10 } }"));
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0].operation, 0);
    EXPECT_STREQ(mods[0].field->name, "start_pile");
    EXPECT_EQ(mods[0].value, 10);
    EXPECT_EQ(mods[1].operation, 1);
    EXPECT_STREQ(mods[1].field->name, "chop_mul");
    EXPECT_EQ(mods[1].value, 1.5);
    RunConfig config;
    // number is a pointer to member, so .* picks that setting in this config. The expected 1.5
    // relies on chop_mul starting at 1.
    config.*(mods[1].field->number) *= mods[1].value;
    EXPECT_EQ(config.chop_mul, 1.5);

    // Within one operation the settings come out by name: carry_extra is first here although the
    // expression, like the settings table, has it after others.
    const std::vector<RunMod> sorted = ReadRunMods(Eval("{ add = { wolf_shy = 1, carry_extra = 2 } }"));
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_STREQ(sorted[0].field->name, "carry_extra");

    EXPECT_EQ(Fails([&] { ReadRunMods(Eval("{ mul = { start_pile = 2 } }", "effect")); }),
              "t.lua: effect.mul.start_pile: a whole-number setting takes set or add, not mul");
    EXPECT_EQ(Fails([&] { ReadRunMods(Eval("{ add = { nope = 1 } }", "effect")); }),
              "t.lua: effect.add.nope: not a run setting (" + JoinNames(names) + ")");
    EXPECT_EQ(Fails([&] { ReadRunMods(Eval("{}", "effect")); }),
              "t.lua: effect: expected set, mul or add with at least one setting");
    // An empty operation table counts as no setting, so it fails just like an effect with no
    // operation at all.
    EXPECT_EQ(Fails([&] { ReadRunMods(Eval("{ set = {} }", "effect")); }),
              "t.lua: effect: expected set, mul or add with at least one setting");
    EXPECT_EQ(Fails([&] { ReadRunMods(Eval("{ set = { start_pile = 2.5 } }", "effect")); }),
              "t.lua: effect.set.start_pile: expected a whole number, got 2.5");
    EXPECT_EQ(Fails([&] { ReadRunMods(Eval("{ times = {} }", "effect")); }),
              "t.lua: effect.times: unknown field (this table takes set, mul, add)");
}

}  // namespace

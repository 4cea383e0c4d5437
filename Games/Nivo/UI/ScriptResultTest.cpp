// The strict readers of what UI scripts return: every failure names the file and the place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo::Ui {
namespace {

// One row of the first test: the loop runs the Lua chunk, lets read pull values from the returned
// table and compares the message caught. The read callback may also hold its own EXPECT checks for
// values that pass.
struct Case {
    const char* what;
    std::string lua;   // the value the script returns
    // Starts every path in the messages. With an empty root a field shows as plain "play", and the
    // table itself as "(what it returned)".
    const char* root;  // root text
    std::function<void(const ScriptResult&)> read;
    // Null marks a row whose expected text the loop builds itself, picked by comparing what;
    // renaming such a row sends it to the plain comparison, where it would be expected to pass
    // without an error.
    const char* message;  // expected what(), empty when the read passes
};

TEST(ScriptResultTest, ReadersNameTheFileThePlaceAndTheValue) {
    // One byte past the 40 that a message shows whole, so this text must come out cut, while the
    // 40-byte text below must not.
    const std::string longText(41, 'x');
    const std::string fortyText(40, 'y');
    std::vector<Case> cases = {
        {"empty root", "return {play = 3}", "", [](const ScriptResult& r) { std::string s; r.String(s, "play"); },
         "ui/menus.lua: play: expected a string, got 3"},
        {"root failure", "return {}", "", [](const ScriptResult& r) { r.Fail("bad"); }, "ui/menus.lua: (what it returned): bad"},
        {"unknown key", "return {colour = 1}", "title()", [](const ScriptResult& r) { r.Fields({"play", "tiles"}); },
         "ui/menus.lua: title().colour: unknown field (this table takes play, tiles)"},
        {"tile icon", "return {tiles = {{icon = 'gear'}, {icon = 'gearx'}}}", "title()",
         [](const ScriptResult& r) { r.TitleTiles([](const ScriptResult& t) { t.Icon("icon"); }); },
         nullptr},
        {"41 bytes", "return {s = '" + longText + "'}", "", [](const ScriptResult& r) { r.Number("s"); },
         nullptr},
        {"40 bytes", "return {s = '" + fortyText + "'}", "", [](const ScriptResult& r) { r.Bool("s", false); },
         nullptr},
        {"gap", "return {l = {1, 2, [4] = 4}}", "", [](const ScriptResult& r) { r.ReadList("l", true, 0, kUnbounded, [](const ScriptResult&) {}); },
         "ui/menus.lua: l: expected a list (entries 1, 2, 3... with no gaps)"},
        {"field in list", "return {l = {1, x = 2}}", "", [](const ScriptResult& r) { r.ReadList("l", true, 0, kUnbounded, [](const ScriptResult&) {}); },
         "ui/menus.lua: l: expected a list (entries 1, 2, 3...), found the field \"x\""},
        {"empty list", "return {l = {}}", "", [](const ScriptResult& r) { r.ReadList("l", true, 0, 3, [](const ScriptResult&) {}); }, ""},
        {"seven tiles", "return {tiles = {{}, {}, {}, {}, {}, {}, {}}}", "title()",
         [](const ScriptResult& r) { r.TitleTiles([](const ScriptResult&) {}); },
         "ui/menus.lua: title().tiles: expected 1 to 6 entries, got 7"},
        {"two stars", "return {stars = {'a', 'b'}}", "", [](const ScriptResult& r) {
             std::vector<std::pair<std::string, std::string>> texts;
             r.CardStars(texts);
         },
         "ui/menus.lua: stars: expected 3 to 3 entries, got 2"},
        {"positional key", "return {1}", "", [](const ScriptResult& r) { r.Fields({"a"}); },
         "ui/menus.lua: (what it returned): expected names as keys, got [1]"},
        {"whole 2.5", "return {n = 2.5}", "", [](const ScriptResult& r) { r.WholeIn("n", 5); },
         "ui/menus.lua: n: expected a whole number from 0 to 5, got 2.5"},
        {"whole 6", "return {n = 6}", "", [](const ScriptResult& r) { r.WholeIn("n", 5); },
         "ui/menus.lua: n: expected a whole number from 0 to 5, got 6"},
        {"whole bounds", "return {a = 0, b = 5}", "", [](const ScriptResult& r) {
             // 0 and 5 show that both ends of the range are accepted. The field c is absent, so
             // its fallback 9 comes back although it is above the maximum of 5: 0 + 5 + 9 = 14.
             EXPECT_EQ(r.WholeIn("a", 5) + r.WholeIn("b", 5) + r.WholeIn("c", 5, 9), 14);
         },
         ""},
        {"numeric string", "return {n = '1'}", "", [](const ScriptResult& r) { r.Number("n"); },
         "ui/menus.lua: n: expected a number, got \"1\""},
        {"infinity", "return {n = 1/0}", "", [](const ScriptResult& r) { r.Number("n"); },
         "ui/menus.lua: n: expected a finite number"},
        {"bool 1", "return {b = 1}", "", [](const ScriptResult& r) { r.Bool("b", false); },
         "ui/menus.lua: b: expected true or false, got 1"},
        {"bool default", "return {}", "", [](const ScriptResult& r) { EXPECT_TRUE(r.Bool("b", true)); }, ""},
        {"number range", "return {n = 1e20}", "", [](const ScriptResult& r) { r.NumberIn("n", 0, 0.25); },
         "ui/menus.lua: n: expected a number from 0 to 0.25, got 1e+20"},
        {"colour", "return {c = 'teal'}", "", [](const ScriptResult& r) {
             Vorn::Canvas2D::Rgba c;
             r.Color(c, "c");
         },
         "ui/menus.lua: c: expected a colour (ink, muted, cream, paper, ice, terra, gold, line or \"#RRGGBB\"), got \"teal\""},
        {"tab extra key passes", "return {{name = 'A', icon = 'gear', extra = 1}}", "", [](const ScriptResult& r) {
             // The returned table is a list, so position 1 selects its first tab. TabName lets the
             // unknown key "extra" pass; the next row gives the same table to BoardTabName, which
             // must refuse it.
             std::vector<UiTabName> tabs;
             r.TabName(1, tabs);
             // Guards tabs[0] below. Inside a lambda a failed ASSERT leaves only the lambda, so
             // the loop still goes on to the next case.
             ASSERT_EQ(tabs.size(), 1u);
             EXPECT_EQ(tabs[0].name, "A");
             EXPECT_EQ(tabs[0].icon, IconGear);
         },
         ""},
        {"board tab extra key fails", "return {{name = 'A', icon = 'gear', extra = 1}}", "screen()", [](const ScriptResult& r) {
             std::vector<UiTabName> tabs;
             r.BoardTabName(1, tabs);
         },
         "ui/menus.lua: screen()[1].extra: unknown field (this table takes name, icon, short)"},
        {"link needs a table", "return {hearth = 'x'}", "chapters.screen()", [](const ScriptResult& r) {
             std::string label;
             bool accent = false;
             int icon = 0;
             r.ChapterLink("hearth", label, accent, icon);
         },
         "ui/menus.lua: chapters.screen().hearth: expected a table, got \"x\""},
    };
    // One state serves every case, so each pass of the loop has to leave the stack as it found it.
    sol::state lua;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        lua_State* L = lua.lua_state();
        // Taken before the script runs, so that restoring it drops the returned table and whatever
        // a throwing reader left above it.
        const int top = lua_gettop(L);
        // On failure the error text is on top of the stack and is printed; the ASSERT then ends
        // the test, and the remaining cases do not run.
        ASSERT_EQ(luaL_dostring(L, c.lua.c_str()), 0) << lua_tostring(L, -1);
        // A named string outside the try block, because ScriptResult keeps only a pointer to the
        // root text.
        const std::string root = c.root;
        // Stays empty when nothing is thrown, which is what a row with an empty message expects.
        std::string got;
        try {
            ScriptResult r(L, "ui/menus.lua", &root);
            c.read(r);
        } catch (const Lua::Error& e) {
            got = e.what();
        }
        std::string want = c.message ? c.message : "";
        // The names between the parentheses are not spelt out here, so only the start and the end
        // of the message are checked. The first tile's icon is valid, so the path must say [2],
        // counted from 1.
        if (std::string(c.what) == "tile icon") {
            want = "ui/menus.lua: title().tiles[2].icon: expected an icon (";
            EXPECT_EQ(got.rfind(want, 0), 0u) << got;
            EXPECT_NE(got.find("), got \"gearx\""), std::string::npos) << got;
        } else if (std::string(c.what) == "41 bytes") {
            // 37 bytes and the three dots make 40, so a cut text is never longer than the longest
            // one shown whole.
            EXPECT_EQ(got, "ui/menus.lua: s: expected a number, got \"" + std::string(37, 'x') + "...\"");
        } else if (std::string(c.what) == "40 bytes") {
            EXPECT_EQ(got, "ui/menus.lua: s: expected true or false, got \"" + fortyText + "\"");
        } else {
            EXPECT_EQ(got, want);
        }
        lua_settop(L, top);
    }
}

TEST(ScriptResultTest, PathsCallsAndArguments) {
    sol::state lua;
    lua_State* L = lua.lua_state();
    ASSERT_EQ(luaL_dostring(L, "return {chapters = 'x', texts = {temp = function(d, s) return d .. (s and 'y' or 'n') end}}"), 0);
    // The reference holds the table in Lua's registry, so it stays alive after the pop, and the
    // checks below start from an empty stack.
    sol::reference root(L, -1);
    lua_pop(L, 1);

    // "chapters" holds a string, so the second step has no table to look in. The result is still
    // one pushed nil, and a depth of 0 after one pop proves that no intermediate value was left
    // behind.
    GetPath(L, root, "chapters.card");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
    try {
        // Unlike GetPath, the same path throws here, and the message names the step that is not a
        // table.
        FindEntry(root, "chapters.card");
        // Reached only when the call above fails to throw.
        ADD_FAILURE();
    } catch (const Lua::Error& e) {
        EXPECT_STREQ(e.what(), "no entry \"chapters.card\" (\"chapters\" is not a table)");
    }
    try {
        // Here "texts" is a table and only the last step is nil, so the message has no part in
        // parentheses.
        FindEntry(root, "texts.none");
        ADD_FAILURE();
    } catch (const Lua::Error& e) {
        EXPECT_STREQ(e.what(), "no entry \"texts.none\"");
    }
    sol::object fn = FindEntry(root, "texts.temp");
    // Both arguments arrive in order: d is -18 and s is true, so the function joins "-18" and "y".
    // A number written as "-18.0" would fail the check.
    sol::object out = CallFunction(fn, ArgObjects(L, {UiArg(-18), UiArg(true)}));
    EXPECT_EQ(out.as<std::string>(), "-18y");
    try {
        // The root is a table, so the call is refused with the type's name before any script code
        // runs.
        CallFunction(root, {});
        ADD_FAILURE();
    } catch (const Lua::Error& e) {
        EXPECT_STREQ(e.what(), "expected a function, got table");
    }
    // The chunk only returns the function, so it loads without error; the error is raised later,
    // inside CallFunction.
    ASSERT_EQ(luaL_dostring(L, "return function() error('boom') end"), 0);
    sol::reference bad(L, -1);
    lua_pop(L, 1);
    try {
        CallFunction(bad, {});
        ADD_FAILURE();
    } catch (const Lua::Error& e) {
        // The protected call uses a traceback handler, yet the message that reaches the caller
        // must hold the error text without the trace.
        EXPECT_EQ(std::string(e.what()).find("stack traceback"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("boom"), std::string::npos);
    }

    // A kind-0 argument is nil but still counted; a thousand objective arguments fit.
    const std::vector<UiArg> args = UiArgsOf({UiArg(), UiArg(std::string("a\0b", 3)), UiArg(2.5)});
    EXPECT_EQ(PushArgs(L, args.data(), 3), 3);
    // With three values pushed, -3 is the first argument.
    EXPECT_TRUE(lua_isnil(L, -3));
    size_t n = 0;
    // Asks for the length as well, since the text has a zero byte in the middle: pushed as a C
    // string it would arrive as 1 byte, not 3.
    lua_tolstring(L, -2, &n);
    EXPECT_EQ(n, 3u);
    // Empties the stack, because the next check compares its absolute height with the number of
    // arguments.
    lua_settop(L, 0);
    // Far more than the 20 free slots Lua guarantees a C function, so this passes only if PushArgs
    // grows the stack first.
    std::vector<UiArg> many(5000, UiArg(1));
    EXPECT_EQ(PushArgs(L, many.data(), 5000), 5000);
    EXPECT_EQ(lua_gettop(L), 5000);
    lua_settop(L, 0);
}

}  // namespace
}  // namespace Nivo::Ui

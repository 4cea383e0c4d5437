// Card tables from ui/cards.lua read into items, buttons and flags, and the ui/menus.lua call
// protocol's failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/PicturesFixture.h"

namespace Nivo {
namespace {

// Feeds small Lua card functions to CardFromScript and checks the kinds, heights, flags and error
// texts that come back, then does the same with the shipped cards and with calls into menu
// scripts. Read wraps a body into a table with the one function x and leaves the result in the
// fixture's items, buttons and flags, which the next read overwrites. The canvas comes from the
// base fixture, and the styles from the newest script set, so one has to be loaded before a test
// body runs.
class CardReaderTest : public Testing::PicturesFixture {
protected:
    // Takes the last set in the list, which must not be empty.
    Lua::Tables& Set() { return *Lua::ScriptSets().back(); }

    // Reads cards.x = function(v) return <body> end; the error text, or empty on success.
    std::string Read(const std::string& body, bool compact = false) {
        lua_State* L = Set().lua.lua_state();
        const int top = lua_gettop(L);
        // The body is pasted after return, so it has to be a single expression; a plain nil works
        // and gives a card function that returns nil.
        const std::string chunk = "return { x = function(v) return " + body + " end }";
        // EXPECT rather than ASSERT, since a function that returns a string cannot use the ASSERT
        // macros.
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
        Menus::CardRead how;
        how.canvas = canvas.get();
        how.set = &Set();
        how.width = 300;
        how.compact = compact;
        std::string error;
        try {
            // -1 is the table the chunk has just returned, and 0 means the card function receives
            // nil as its view.
            Menus::CardFromScript(L, -1, 0, "x", how, items, buttons, flags);
        } catch (const Lua::Error& e) {
            error = e.what();
        }
        // Takes away the chunk's table, the one value Read itself left. The height then matches
        // only if CardFromScript cleaned up, also when it threw halfway.
        lua_pop(L, 1);
        EXPECT_EQ(lua_gettop(L), top);
        return error;
    }

    std::vector<CardItem> items;
    std::vector<Menus::UiBtn> buttons;
    UiCardFlags flags;
};

// Each body breaks one rule, and the path in the message shows where. In the first row title comes
// before text in the list of kinds, so text is the stranger. 101 lies just past the margin limit,
// and a stats entry refuses the ink that a tile accepts.
TEST_F(CardReaderTest, ItemsAndTheirMistakes) {
    struct Case {
        const char* body;
        const char* error;  // a part of the message; empty: it reads
    } cases[] = {
        {"{ items = { { title = 'A', text = 'b' } } }", "ui/cards.lua: x().items[1].text: unknown field"},
        {"{ items = { { text = 'b' } } }", "ui/cards.lua: x().items[1].style: expected a string, got nil"},
        {"{ items = { { text = 'b', style = 'nope' } } }",
         "no card style is called \"nope\" (cards.lua's styles: body, eyebrow, goal, hint, title)"},
        {"{ items = { { feature = 'snow', margin_top = 4 } } }", "x().items[1].margin_top: unknown field"},
        {"{ items = { { title = 'A', margin_top = 101 } } }", "x().items[1].margin_top"},
        {"{ items = { { stats = { { 'a', 'b', ink = 'ice' } } } } }", "expected { label, value, icon = i }"},
        {"{ items = { { stars = { 'a', 'b', 'c' }, earned = 1, status = { 'a', 'b', 'c', 'd' } } } }",
         "x().items[1].status: expected 3 entries, got 4"},
        {"{ items = { { nothing = 1 } } }", "expected an item: feature, art, eyebrow"},
        {"{ items = { { feature = 'nosuch' } } }", "expected an icon ("},
        {"{ buttons = {} }", "x().items: expected a table, got nil"},
        {"nil", "ui/cards.lua: x(): expected a table, got nil"},
        {"{ items = {}, buttons = { { id = 'a' } } }", "x().buttons[1].label: expected a string, got nil"},
    };
    for (const Case& c : cases) {
        const std::string error = Read(c.body);
        // Only a fragment is looked for, so a row can pin the path, the wording or both.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.body << "\n  gave: " << error;
    }
}

TEST_F(CardReaderTest, KindsHeightsAndInks) {
    ASSERT_EQ(Read("{ tighter = true, items = { { title = 'Hello there' }, { text = 'plain words', style = 'hint', balance = false },"
                   " { feature = 'log' }, { art = 3 }, { mark = true }, { stats = { { 'Logs', '12', icon = 'log' } } },"
                   " { tiles = { { 'Nights', '3', ink = 'terra' }, { 'People', '4' } } } } }"),
              "");
    // The items keep the order of the Lua list: 0 title, 1 text, 2 feature, 3 art, 4 mark, 5
    // stats, 6 tiles. The checks below count on it.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(flags.tighter);
    EXPECT_FALSE(flags.recaps || flags.side);
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[0].style.weight, 800);  // the "title" style when none is named
    EXPECT_GT(items[0].height, 0);
    EXPECT_EQ(items[1].style.weight, 400);
    EXPECT_EQ(items[2].kind, 6);
    EXPECT_EQ(items[2].value, Ui::IconLog);
    EXPECT_EQ(items[2].height, 52);
    EXPECT_EQ(items[3].height, 138);  // round(300 x 0.46)
    // The tall mark, as Read leaves compact off unless told otherwise; a compact card would give
    // 48.
    EXPECT_EQ(items[4].height, 66);
    EXPECT_EQ(items[5].kind, 5);
    // The stat reads its ink-free entry; the tiles take their own ink or ice.
    const auto same = [](const Vorn::Canvas2D::Rgba& a, const Vorn::Canvas2D::Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    // Only red, green and blue are compared; alpha is left out.
    EXPECT_TRUE(same(items[6].inks[0], Ui::Terra));
    EXPECT_TRUE(same(items[6].inks[1], Ui::Ice));
    EXPECT_EQ(items[6].height, 66);
    ASSERT_EQ(Read("{ items = { { tiles = { { 'a', 'b', ink = 'gold' } }, small = true } } }"), "");
    EXPECT_EQ(items[0].height, 56);

    // Stars: small 44 whatever the compact flag, else 50 compact and 62 tall; four statuses.
    const char* stars = "{ items = { { stars = { 'A', 'B', 'C' }, earned = 5, new = 4, small = %s } } }";
    char body[200];
    // The one %s in the pattern takes the Lua literal for small, so the same card is read both
    // ways.
    std::snprintf(body, sizeof body, stars, "true");
    ASSERT_EQ(Read(body, false), "");
    EXPECT_EQ(items[0].height, 44);
    EXPECT_EQ(items[0].value, 5);
    EXPECT_EQ(items[0].extra, 4);
    std::snprintf(body, sizeof body, stars, "false");
    ASSERT_EQ(Read(body, true), "");
    EXPECT_EQ(items[0].height, 50);
    ASSERT_EQ(Read(body, false), "");
    EXPECT_EQ(items[0].height, 62);
    ASSERT_EQ(Read("{ items = { { stars = { 'A', 'B', 'C' }, earned = 0, status = { 'x', '', '' } } } }"), "");
    // Only a lower bound is checked, because the added status line's height comes from the font's
    // measurements.
    EXPECT_GT(items[0].height, 62);
    EXPECT_EQ(items[0].pairs[0].second, "x");

    // A recap with a next step reads neither rows nor more.
    ASSERT_EQ(Read("{ recaps = true, items = { { recap = { eyebrow = 'E', next = 'N', frac = 0.5, rows = 7, more = false } } } }"), "");
    EXPECT_TRUE(flags.recaps);
    // rows = 7 is no list and more = false is no string, so the read above could not have
    // succeeded if either had been looked at.
    EXPECT_EQ(items[0].height, 74);
    EXPECT_EQ(items[0].extra, 1);
    ASSERT_EQ(Read("{ items = { { recap = { eyebrow = 'E', rows = { { title = 'T', kind = 'feat', tier = 2, icon = 'star' } }, more = '+1' } } } }"), "");
    // One row of 28, the base of 38 and 18 for the closing line: 84.
    EXPECT_EQ(items[0].height, 28 + 38 + 18);
}

TEST_F(CardReaderTest, ButtonsAndEmptyCards) {
    ASSERT_EQ(Read("{ items = {}, buttons = { { id = 'a', label = 'A' }, { id = 'b', label = 'B', icon = 'play', icon_off = 'close',"
                   " half = true, row = 'r', gold = true, disabled = true } } }"),
              "");
    // An empty items list is valid, and the buttons are still read after it.
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(buttons.size(), 2u);
    // ReadButton writes a plain 0 when no icon is given; this ties that 0 to IconNone.
    EXPECT_EQ(buttons[0].b.icon, Ui::IconNone);
    EXPECT_EQ(buttons[0].b.iconOff, Ui::IconLock);
    EXPECT_EQ(buttons[1].b.icon, Ui::IconPlay);
    EXPECT_EQ(buttons[1].b.iconOff, Ui::IconClose);
    EXPECT_TRUE(buttons[1].half && buttons[1].b.gold && buttons[1].b.disabled);
    EXPECT_EQ(buttons[1].row, "r");
    // A failing read leaves nothing of the card before.
    EXPECT_NE(Read("{ items = { 5 } }"), "");
    // The read before left two buttons, and this one fails on its first item, before any button is
    // reached. Only the clearing at the start can have emptied the list.
    EXPECT_TRUE(buttons.empty());
}

// An empty table has no function under the name, so the lookup fails before anything is measured
// and the width can stay unset.
TEST_F(CardReaderTest, MissingCardNamesTheFile) {
    lua_State* L = Set().lua.lua_state();
    lua_newtable(L);
    Menus::CardRead how;
    how.canvas = canvas.get();
    how.set = &Set();
    try {
        Menus::CardFromScript(L, -1, 0, "nosuch", how, items, buttons, flags);
        // Reached only when nothing was thrown.
        ADD_FAILURE();
    } catch (const Lua::Error& e) {
        EXPECT_STREQ(e.what(), "no card for the screen \"nosuch\" (add cards[\"nosuch\"] to ui/cards.lua)");
    }
    lua_pop(L, 1);
}

// Calls the real card functions with no view, so each has to cope with nil, read without an error
// and offer at least one button.
TEST_F(CardReaderTest, ShippedCardsAllRead) {
    lua_State* L = Set().lua.lua_state();
    // The module's table is pushed once and stays at -1 for the whole loop, because every call
    // puts the stack back as it was.
    Set().ui.modules.at("cards").push(L);
    Menus::CardRead how;
    how.canvas = canvas.get();
    how.set = &Set();
    how.width = 300;
    for (const char* name : {"intro", "coach", "finale", "pause", "boat", "dawn", "remind", "setKeep", "adend", "credits",
                             "setReset", "out", "adbreak", "bonusEnd", "end", "kept", "kitPick", "no_ad", "spring"}) {
        EXPECT_NO_THROW(Menus::CardFromScript(L, -1, 0, name, how, items, buttons, flags)) << name;
        EXPECT_FALSE(buttons.empty()) << name;
    }
    Menus::CardFromScript(L, -1, 0, "end", how, items, buttons, flags);
    // With nil for a view the end card still leads with the next button.
    EXPECT_EQ(buttons.front().b.id, "next");
    lua_pop(L, 1);
}

TEST_F(CardReaderTest, TheEndCardReadsTheRunsTrophiesAndTheNextChapter) {
    lua_State* L = Set().lua.lua_state();
    const int top = lua_gettop(L);
    Set().ui.modules.at("cards").push(L);
    // Kept as an absolute index, since each case pushes its view above the table and -1 would then
    // mean the view.
    const int cards = lua_gettop(L);
    Menus::CardRead how;
    how.canvas = canvas.get();
    how.set = &Set();
    how.width = 300;
    struct Case {
        const char* view;
        size_t recapRows;  // 0: no recap item
        const char* first;
    } cases[] = {
        {"{ result = { win = true }, save = { next_chapter = 2 }, run = { trophies = {"
         " { title = 'Rescuer', sub = 'Milestone', tier = 2, icon = 'person' }, { title = 'A' }, { title = 'B' },"
         " { title = 'C' } } } }",
         3, "next"},
        {"{ result = { win = false }, save = { next_chapter = 9 }, run = { trophies = {} } }", 0, "again"},
        {"{ result = { win = false }, save = { next_chapter = 0 } }", 0, "next"},
    };
    for (const Case& c : cases) {
        // The chunk's one result stays on top of the stack, so lua_gettop below is the view's
        // index.
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.view).c_str()), 0);
        Menus::CardFromScript(L, cards, lua_gettop(L), "end", how, items, buttons, flags);
        // Drops the view, so every case starts with the cards table on top again.
        lua_pop(L, 1);
        EXPECT_TRUE(flags.recaps);
        const auto recap = std::find_if(items.begin(), items.end(), [](const CardItem& it) { return it.kind == 10; });
        // Four trophies give three rows, the most a recap holds. An empty list and a run that is
        // absent both give no recap item at all.
        EXPECT_EQ(recap == items.end() ? 0 : recap->pairs.size(), c.recapRows) << c.view;
        if (c.recapRows) {
            EXPECT_EQ(recap->pairs[0], (std::pair<std::string, std::string>{"Rescuer", "Milestone"}));
            EXPECT_EQ(recap->tiers[0], 2);
            // The second trophy has no sub of its own, so the card script fills in "trophy".
            EXPECT_EQ(recap->pairs[1].second, "trophy");
            // Four trophies less the three rows shown.
            EXPECT_EQ(recap->recapMore, "+1 more");
        }
        ASSERT_FALSE(buttons.empty());
        // A win leads to next and a loss with next_chapter 9 to again, while a loss with
        // next_chapter 0 leads to next as well.
        EXPECT_EQ(buttons.front().b.id, c.first) << c.view;
    }
    // buttons still holds the last case, the loss with next_chapter 0.
    EXPECT_EQ(buttons.front().b.label, "Try again") << "a lost run's next is the same chapter again";
    lua_settop(L, top);
}

// Runs CallMenusScript on a bare Lua state of its own, without the fixture. Whether the function
// is missing, returns nothing or raises an error, the call must throw a Lua::Error and put the
// stack back.
TEST(MenuCalls, FailuresLeaveTheStackAsItWas) {
    sol::state lua;
    lua_State* L = lua.lua_state();
    luaL_openlibs(L);
    ASSERT_EQ(luaL_dostring(L, "return { title = function(g, n) return { n = n } end, nested = { deep = {} },"
                               " empty = function() end, thrown = function() error({}) end,"
                               " said = function() error('lua: boom') end }"),
              0);
    // The table of functions stays at this index under everything the calls push.
    const int ui = lua_gettop(L);
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"nested.deep", "no function \"nested.deep\""},
        {"missing.step", "no function \"missing.step\""},
        {"empty", "ui/menus.lua: empty(): expected a table, got nil"},
        {"thrown", "an error"},
        {"said", "boom"},
    };
    // The first two paths fail for different reasons: nested.deep exists but is a table, while
    // missing.step has no parent table to look in. thrown raises a table, which has no text, so
    // the general message is expected.
    for (const Case& c : cases) {
        const int top = lua_gettop(L);
        bool read = false;
        try {
            Menus::CallMenusScript(L, ui, 0, c.path, std::string(c.path) + "()", {}, [&](lua_State*, int) { read = true; });
            ADD_FAILURE() << c.path;
        } catch (const Lua::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.path << ": " << e.what();
        }
        // The callback must not run when the call gave no table to read.
        EXPECT_FALSE(read);
        EXPECT_EQ(lua_gettop(L), top) << c.path;
    }
    UiArg n;
    // With kind 2 the value in number reaches Lua as a number.
    n.kind = 2;
    n.number = 7;
    double got = 0;
    const int top = lua_gettop(L);
    // title returns its second parameter, so getting 7 back shows that the listed arguments follow
    // the first one, given here as 0.
    Menus::CallMenusScript(L, ui, 0, "title", "title()", {n}, [&](lua_State* S, int at) {
        lua_getfield(S, at, "n");
        got = lua_tonumber(S, -1);
    });
    EXPECT_EQ(got, 7);
    // The callback left the value of n on the stack, and the call has to drop that as well.
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_STREQ(Menus::ListError().what(), "expected the list of tabs");
}

}  // namespace
}  // namespace Nivo

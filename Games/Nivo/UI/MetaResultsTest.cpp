// The chapter card, hearth and toast readers over tables a script returns: what they keep, what
// they refuse, and the place each refusal names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/UI/MetaResults.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo::Ui {
namespace {

// Runs small Lua tables through the readers and compares both the error text and the fields that
// were kept. Read is the shared path: it runs the chunk in a fresh Lua state, wraps the result
// with a file name and a place, calls the given reader and returns the text of a thrown
// Lua::Error. The lambdas for structs reset their output before reading, so checks after a Read
// see that read alone; the hearth item list is cleared by its test instead. kCard holds the fields
// a chapter card needs in every case, so an added field fails for its own reason.
const std::string kCard =
    "art = 2, eyebrow = 'CHAPTER 3', eyebrow_color = 'ice', name = 'Lake', line = 'Thin ice', status = 'Ready', "
    "status_icon = 'play', status_color = 'ice', play = 'Play', play_icon = 'play'";

// Runs `return {...}` and reads it; the error text, empty when the read passed.
std::string Read(const std::string& lua, const char* file, const std::string& root,
                 const std::function<void(const ScriptResult&)>& read) {
    // The state lives for one call, so whatever a failed read leaves on its stack goes with it.
    // The outputs hold their own std::string copies and can be checked after the state has closed.
    sol::state state;
    lua_State* L = state.lua_state();
    EXPECT_EQ(luaL_dostring(L, lua.c_str()), 0) << lua_tostring(L, -1);
    // Taken once the chunk has left its table on the stack, so a passing read must pop all it
    // pushed and leave that table in place.
    const int top = lua_gettop(L);
    std::string error;
    try {
        const ScriptResult r(L, file, &root);
        // Only Lua::Error is turned into text; another kind of exception would escape and fail the
        // test.
        read(r);
    } catch (const Lua::Error& e) {
        error = e.what();
    }
    // A failing read leaves its values on the stack; the protected call puts the top back.
    if (error.empty()) EXPECT_EQ(lua_gettop(L), top) << lua;
    return error;
}

TEST(MetaResultsTest, ChapterCards) {
    UiChapterCard card;
    const auto read = [&](const ScriptResult& r) {
        // Without the reset, stars or ring from an earlier table would survive a later one that
        // leaves them out.
        card = UiChapterCard{};
        ReadChapterCard(r, card);
    };
    const std::string root = "chapters.card(3)";
    EXPECT_EQ(Read("return {" + kCard + "}", "ui/menus.lua", root, read), "");
    EXPECT_EQ(card.stars, -1) << "no stars row without stars";
    EXPECT_EQ(card.art, 2);
    EXPECT_EQ(card.statusIcon, IconPlay);
    EXPECT_FALSE(card.ring);

    struct Case {
        std::string extra, error;
    };
    // Each extra is joined to kCard, and an empty error means the card must pass. Several cases
    // test a condition from both sides: chip_color = 'nosuch' passes alone but fails once a chip
    // is given, and stars = 5 is in range yet makes star_note required.
    const std::vector<Case> cases = {
        {"stars = 5", "ui/menus.lua: chapters.card(3).star_note: expected a string, got nil"},
        {"stars = 8, star_note = 'x', star_note_color = 'ink'",
         "ui/menus.lua: chapters.card(3).stars: expected a whole number from 0 to 7, got 8"},
        {"deep_switch = 'On'", "ui/menus.lua: chapters.card(3): deep_switch: expected on, off or locked"},
        {"deep_switch = ''", ""},
        {"deep_switch = 'locked', deep_reason = 'Stars first'", ""},
        {"chip_color = 'nosuch'", ""},
        {"chip = 'NEW', chip_color = 'nosuch'",
         "ui/menus.lua: chapters.card(3).chip_color: expected a colour (ink, muted, cream, paper, ice, terra, gold, line or "
         "\"#RRGGBB\"), got \"nosuch\""},
        {"kit = 'Kit'", "ui/menus.lua: chapters.card(3).kit_icon: expected a string, got nil"},
        {"colour = 1", "ui/menus.lua: chapters.card(3).colour: unknown field (this table takes art, storm, deep, locked, "
                       "ring, chip, chip_tick, chip_color, eyebrow, eyebrow_color, name, line, status, status_icon, "
                       "status_color, embers, stars, frost, star_note, star_note_color, play, play_icon, deep_switch, "
                       "deep_reason, deep_reason_short, kit, kit_icon, kit_on, note, status_short, star_note_short, "
                       "note_short, board)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read("return {" + kCard + ", " + c.extra + "}", "ui/menus.lua", root, read), c.error) << c.extra;
    EXPECT_EQ(Read("return {" + kCard + ", ring = 'gold', stars = 3, frost = true, star_note = 'Day 4', star_note_color = '#112233'}",
                   "ui/menus.lua", root, read),
              "");
    EXPECT_TRUE(card.ring);
    // Shows that the colour was really read, since the default ring colour is black; only the red
    // part is compared.
    EXPECT_EQ(card.ringColor.r, Gold.r);
    EXPECT_EQ(card.stars, 3);
    EXPECT_TRUE(card.frost);
    // A failing card keeps what it read before the failure.
    Read("return {" + kCard + ", deep_switch = 'On'}", "ui/menus.lua", root, read);
    // Name and play are read before deep_switch, so they are filled when the check throws. Moving
    // deep_switch further up in the reader would break these checks.
    EXPECT_EQ(card.name, "Lake");
    EXPECT_EQ(card.play, "Play");
    EXPECT_EQ(card.deepSwitch, "On");
}

TEST(MetaResultsTest, HearthItemsAppendBeforeTheKitCheck) {
    std::vector<HItem> items;
    // The reader appends and this lambda does not clear, so the test must empty the list before it
    // counts entries again.
    const auto read = [&](const ScriptResult& r) { ReadHearthItems(r, items); };
    // Kind 2 with i = 5 passes, as the limit of 4 holds for kind 1 only.
    EXPECT_EQ(Read("return {{kind = 0, i = 1}, {kind = 2, i = 5, heading = 'Fires'}}", "ui/hearth.lua", "items(2)", read), "");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].heading, "Fires");
    items.clear();
    EXPECT_EQ(Read("return {{kind = 0, i = 0}, {kind = 1, i = 5}, {kind = 0, i = 2}}", "ui/hearth.lua", "items(2)", read),
              "ui/hearth.lua: items(2)[2]: a tool in the kit: i is 0 to 4");
    ASSERT_EQ(items.size(), 2u) << "the failing entry is appended, the next is not read";
    EXPECT_EQ(items[1].kind, 1);
    EXPECT_EQ(items[1].i, 5);
    items.clear();
    // The first entry is valid, so the place [2] proves that positions count from 1 and name the
    // entry that failed.
    EXPECT_EQ(Read("return {{kind = 0, i = 0}, 3}", "ui/hearth.lua", "items(0)", read),
              "ui/hearth.lua: items(0)[2]: expected a table, got 3");
    // The range of kind is checked while the field is read, so the place ends in .kind. The kit
    // check above looks at the whole entry and names only its position.
    EXPECT_EQ(Read("return {{kind = 11, i = 0}}", "ui/hearth.lua", "items(0)", read),
              "ui/hearth.lua: items(0)[1].kind: expected a whole number from 0 to 10, got 11");
}

TEST(MetaResultsTest, HearthInfoCardAndSheet) {
    HInfo info;
    const auto readInfo = [&](const ScriptResult& r) {
        info = HInfo{};
        ReadHearthInfo(r, info);
    };
    const std::string base = "eyebrow = 'Fire', name = 'Blue'";
    // The two stats rows cover both allowed lengths, three strings and two.
    EXPECT_EQ(Read("return {" + base + ", cost = 120, stats = {{'Heat', '2', '3'}, {'Glow', 'soft'}}, "
                   "inside = {{'coat', 'Coat', 'Warm wool'}}}",
                   "ui/hearth.lua", "info(2, 1)", readInfo),
              "");
    ASSERT_EQ(info.stats.size(), 2u);
    EXPECT_EQ(info.stats[0].second, "2\t3") << "a third string follows a tab";
    EXPECT_EQ(info.stats[1].second, "soft");
    ASSERT_EQ(info.inside.size(), 1u);
    EXPECT_EQ(info.inside[0].icon, IconCoat);
    EXPECT_EQ(info.inside[0].title, "Coat");
    EXPECT_EQ(info.inside[0].line, "Warm wool");
    EXPECT_EQ(info.cost, 120);
    // The row's length is checked before its strings, so the error speaks of entries and not of a
    // missing string.
    EXPECT_EQ(Read("return {" + base + ", stats = {{'Heat'}}}", "ui/hearth.lua", "info(2, 1)", readInfo),
              "ui/hearth.lua: info(2, 1).stats[1]: expected 2 to 3 entries, got 1");
    EXPECT_EQ(Read("return {" + base + ", inside = {{'coat', 'Coat'}}}", "ui/hearth.lua", "info(2, 1)", readInfo),
              "ui/hearth.lua: info(2, 1).inside[1]: expected 3 to 3 entries, got 2");
    // One above the highest cost allowed, so an off-by-one in the limit would show.
    EXPECT_EQ(Read("return {" + base + ", cost = 100000001}", "ui/hearth.lua", "info(2, 1)", readInfo),
              "ui/hearth.lua: info(2, 1).cost: expected a whole number from 0 to 100000000, got 100000001");
    // Only the front of the message is compared, so the text after the bracket may change freely.
    // In inside[1][1] the first number is the row and the second the place of the icon name in it.
    EXPECT_NE(Read("return {" + base + ", inside = {{'nosuch', 'a', 'b'}}}", "ui/hearth.lua", "info(2, 1)", readInfo)
                  .find("ui/hearth.lua: info(2, 1).inside[1][1]: expected an icon ("),
              std::string::npos);

    HCardUi card;
    const auto readCard = [&](const ScriptResult& r) {
        card = HCardUi{};
        ReadHearthCard(r, card);
    };
    // The key fill is known, so Fields accepts it, and its bad value goes unread because there is
    // no chip.
    EXPECT_EQ(Read("return {fill = 'nosuch', price = true}", "ui/hearth.lua", "card(2, 1)", readCard), "")
        << "without a chip its colours are not read";
    EXPECT_TRUE(card.price);
    // Here the chip is present and its icon is valid, so the first failure falls on fill, the next
    // value read.
    EXPECT_EQ(Read("return {chip = 'Owned', icon = 'check', fill = 'nosuch', ink = 'ink'}", "ui/hearth.lua", "card(2, 1)",
                   readCard),
              "ui/hearth.lua: card(2, 1).fill: expected a colour (ink, muted, cream, paper, ice, terra, gold, line or "
              "\"#RRGGBB\"), got \"nosuch\"");

    HSheetUi sheet;
    const auto readSheet = [&](const ScriptResult& r) {
        sheet = HSheetUi{};
        ReadHearthSheet(r, sheet);
    };
    // The second button gives neither icon nor icon_off, which brings out both fallbacks checked
    // below.
    EXPECT_EQ(Read("return {need = 'More', buttons = {{id = 'sheetBuy', label = 'Buy', gold = true, icon = 'ember'}, "
                   "{id = 'sheetAd', label = 'Ad'}}}",
                   "ui/hearth.lua", "sheet(2, 1)", readSheet),
              "");
    ASSERT_EQ(sheet.buttons.size(), 2u);
    EXPECT_TRUE(sheet.buttons[0].gold);
    EXPECT_EQ(sheet.buttons[0].icon, IconEmber);
    EXPECT_EQ(sheet.buttons[1].icon, IconNone);
    EXPECT_EQ(sheet.buttons[1].iconOff, IconLock);
    EXPECT_EQ(sheet.need, "More");
    // The length is refused before a button is read, so the place is the list itself and not one
    // of its entries.
    EXPECT_EQ(Read("return {buttons = {{id = 'a', label = 'a'}, {id = 'b', label = 'b'}, {id = 'c', label = 'c'}}}",
                   "ui/hearth.lua", "sheet(2, 1)", readSheet),
              "ui/hearth.lua: sheet(2, 1).buttons: expected 1 to 2 entries, got 3");
    // The id is read first and is present, so the missing label is what gets reported.
    EXPECT_EQ(Read("return {buttons = {{id = 'a'}}}", "ui/hearth.lua", "sheet(2, 1)", readSheet),
              "ui/hearth.lua: sheet(2, 1).buttons[1].label: expected a string, got nil");
}

TEST(MetaResultsTest, ToastWordsAndIcons) {
    sol::state state;
    lua_State* L = state.lua_state();
    std::string title, line;
    lua_pushstring(L, "Warm Hands");
    // The nil sits at index 2, where the line is expected, so the title passes and the error must
    // name the line.
    lua_pushnil(L);
    try {
        ReadToastWords(L, 1, title, line);
        // Reached only if the bad line did not throw.
        ADD_FAILURE();
    } catch (const Lua::Error& e) {
        EXPECT_STREQ(e.what(), "ui/menus.lua: toasts line: expected a string, got nil");
    }
    // Empties the stack so that the next two strings land at indexes 1 and 2 again.
    lua_settop(L, 0);
    lua_pushstring(L, "Warm Hands");
    lua_pushstring(L, "Kept warm");
    ReadToastWords(L, 1, title, line);
    EXPECT_EQ(title + "/" + line, "Warm Hands/Kept warm");
    // Feats are tried past the end and at the first entry, milestones past the end and below zero.
    EXPECT_EQ(FeatToastIcon(20), IconMoon);
    EXPECT_EQ(FeatToastIcon(0), IconThermo);
    EXPECT_EQ(MilestoneToastIcon(9), IconSun);
    EXPECT_EQ(MilestoneToastIcon(-1), IconPerson);
}

}  // namespace
}  // namespace Nivo::Ui

// The hearth laid out and drawn for real: the grid's width and columns, headings and switch rows,
// the item cache and what rebuilds it, the scroll clamp, the notice bubble, the free-embers
// reward, and the detail sheet's placement, buttons, preview and pulse.
#include <cmath>
#include <set>

#include "Games/Nivo/Session/ScreenFixture.h"

namespace Nivo {
namespace {

using Testing::HexRgb;
using Testing::Near;

class HearthScreenTest : public Testing::ScreenFixture {
protected:
    std::unique_ptr<Session> Hearth(int tab) {
        auto s = Make({{"nivo.screen", "hearth"}});
        Probe(*s).hearthTab = tab;
        return s;
    }
    // The number of cards in the first row of cards.
    static int FirstRow(const Session& s) {
        int n = 0;
        for (const HearthScreen::HearthSlot& slot : s.hearth.hearthScreen.hearthSlots) n += slot.kind != 7 && slot.y == s.hearth.hearthScreen.hearthSlots.front().y;
        return n;
    }
};

TEST_F(HearthScreenTest, GridWidthAndColumns) {
    struct Case {
        int w, h, columns;
        double width;
    };
    // Coats (6) open the looks tab, so a first row shows up to six columns.
    const Case cases[] = {
        {1280, 720, 5, 980},          // capped at 980 px, 160 px cards
        {2400, 720, 5, 980},          // the cap holds on wider screens
        {1600, 500, 6, 980},          // short: 132 px cards reach six columns
        {600, 720, 3, 568},           // (568 + 12) / 172
        {300, 720, 2, 268},           // never fewer than two
    };
    for (const Case& c : cases) {
        Open(c.w, c.h);
        auto s = Hearth(3);
        Frame(*s);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_DOUBLE_EQ(Probe(*s).menus.view.w, c.width) << what;
        EXPECT_NEAR(Probe(*s).menus.view.x, (c.w - c.width) / 2, 1e-9) << what << ": centred between the insets";
        EXPECT_EQ(FirstRow(*s), c.columns) << what;
        const double gap = c.h < 560 ? 10 : 12;
        EXPECT_NEAR(s->hearth.hearthScreen.hearthSlots.front().w, (c.width - gap * (c.columns - 1)) / c.columns, 1e-9) << what;
    }
}

TEST_F(HearthScreenTest, HeadingsEndRowsAndSwitchRowsFillOne) {
    Open(600, 720);
    auto s = Hearth(0);
    Frame(*s);
    // Five head starts in rows of three, then the "Settings" heading and the switch row.
    ASSERT_EQ(s->hearth.hearthScreen.hearthSlots.size(), 6u);
    const HearthScreen::HearthSlot& last = s->hearth.hearthScreen.hearthSlots[4];
    const HearthScreen::HearthSlot& row = s->hearth.hearthScreen.hearthSlots[5];
    EXPECT_EQ(row.kind, 7);
    EXPECT_DOUBLE_EQ(row.x, 0);
    EXPECT_DOUBLE_EQ(row.w, Probe(*s).menus.view.w);
    EXPECT_DOUBLE_EQ(row.h, 64);
    ASSERT_EQ(s->hearth.hearthScreen.hearthHeadings.size(), 1u);
    EXPECT_DOUBLE_EQ(s->hearth.hearthScreen.hearthHeadings[0].y, last.y + last.h + 12) << "the heading starts a new line after the short row";
    EXPECT_DOUBLE_EQ(row.y, s->hearth.hearthScreen.hearthHeadings[0].y + 32);
    // Buttons: back, five tabs, then one per slot.
    ASSERT_EQ(Probe(*s).menus.buttons.size(), 12u);
    EXPECT_EQ(Probe(*s).menus.buttons[0].id, "back");
    EXPECT_EQ(Probe(*s).menus.buttons[5].id, "htab:4");
    EXPECT_EQ(Probe(*s).menus.buttons[11].id, "hcard:7:0");
    EXPECT_TRUE(Probe(*s).menus.buttons[11].scrolls);
    EXPECT_EQ(Probe(*s).layout.size(), 12u);
}

TEST_F(HearthScreenTest, TheItemCacheRebuildsOnlyOnAKeyChange) {
    Open(1280, 720);
    auto s = Hearth(1);
    // Count the script's items calls by wrapping the entry.
    Lua::Tables& set = NewestScripts();
    lua_State* L = set.lua.lua_state();
    const char* wrap =
        "local t = ...; local items = t.items; local n = 0\n"
        "t.items = function(v, tab) n = n + 1; return items(v, tab) end\n"
        "t.items_called = function() return n end; t.items_shipped = items";
    ASSERT_EQ(luaL_loadstring(L, wrap), 0);
    set.ui.modules["hearth"].push(L);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    const auto called = [&] {
        set.ui.modules["hearth"].push(L);
        lua_getfield(L, -1, "items_called");
        lua_call(L, 0, 1);
        const int n = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 2);
        return n;
    };
    Frame(*s);
    Frame(*s);
    Frame(*s);
    EXPECT_EQ(called(), 1) << "steady frames use the cache";
    Probe(*s).hearthTab = 2;
    Frame(*s);
    EXPECT_EQ(called(), 2) << "a new tab";
    s->SaveProgress();
    Frame(*s);
    EXPECT_EQ(called(), 3) << "a progress save";
    Probe(*s).today = 20001;
    Frame(*s);
    EXPECT_EQ(called(), 4) << "a new day";
    ++Lua::Generation;
    Frame(*s);
    EXPECT_EQ(called(), 5) << "a script reload";
    Frame(*s);
    EXPECT_EQ(called(), 5);
    set.ui.modules["hearth"].push(L);
    lua_getfield(L, -1, "items_shipped");
    lua_setfield(L, -2, "items");
    lua_pop(L, 1);
}

TEST_F(HearthScreenTest, ScrollClampsWhenTheViewChanges) {
    Open(1280, 400);
    auto s = Hearth(2);
    Frame(*s);
    const double tall = Probe(*s).scrollLimit;
    ASSERT_GT(tall, 0);
    Probe(*s).scroll = 1e6;
    Frame(*s);
    EXPECT_DOUBLE_EQ(Probe(*s).scroll, tall);
    Open(1280, 720);
    Frame(*s);
    EXPECT_LT(Probe(*s).scrollLimit, tall);
    EXPECT_DOUBLE_EQ(Probe(*s).scroll, Probe(*s).scrollLimit);
    Probe(*s).scroll = -5;
    Frame(*s);
    EXPECT_DOUBLE_EQ(Probe(*s).scroll, 0);
}

TEST_F(HearthScreenTest, CardsSwitchAndNoticeBubbleOnScreen) {
    Open(1280, 720);
    auto s = Hearth(0);
    Probe(*s).hearthNote = "Saved for the next run";
    s->hearth.hearthScreen.hearthNoticeTime = 0;
    Frame(*s);
    const Menus::Button* row = Find(*s, "hcard:7:0");
    ASSERT_TRUE(row);
    EXPECT_NEAR(s->hearth.hearthScreen.hearthBubble.y + s->hearth.hearthScreen.hearthBubble.h, row->y - 8, 1e-9) << "the bubble sits 8 px above the switch row";
    EXPECT_TRUE(Near(At(640, s->hearth.hearthScreen.hearthBubble.y + s->hearth.hearthScreen.hearthBubble.h / 2 - 8), HexRgb(0xFFFCF0), 8) ||
                Near(At(s->hearth.hearthScreen.hearthBubble.x + 6, s->hearth.hearthScreen.hearthBubble.y + s->hearth.hearthScreen.hearthBubble.h / 2), HexRgb(0xFFFCF0), 8));
    // Head starts are on: the switch's track is ice, its knob right.
    EXPECT_TRUE(Near(At(row->x + row->w - 16 - 52 + 8, row->y + row->h / 2), HexRgb(0x2874AE), 12));
    s->hearth.hearthScreen.hearthNoticeTime = 3;
    Frame(*s);
    EXPECT_DOUBLE_EQ(s->hearth.hearthScreen.hearthBubble.h, 0) << "a notice shows for three seconds";
    // The worn fire's card has the ice border.
    Probe(*s).hearthTab = 2;
    Frame(*s);
    const Menus::Button* fire = Find(*s, "hcard:2:0");
    ASSERT_TRUE(fire);
    EXPECT_TRUE(Near(At(fire->x + 1.5, fire->y + fire->h / 2), HexRgb(0x2874AE), 30));
    const Menus::Button* other = Find(*s, "hcard:2:1");
    ASSERT_TRUE(other);
    EXPECT_FALSE(Near(At(other->x + 1.5, other->y + other->h / 2), HexRgb(0x2874AE), 30));
}

TEST_F(HearthScreenTest, FreeEmbers) {
    auto s = Make();
    const FreeEmbers free = LiveFreeEmbers();
    ASSERT_GT(free.per_day, 0);
    ASSERT_GT(free.embers, 0);
    const int32_t today = s->Today();
    // None left today: nothing changes.
    Probe(*s).save.free_day = today;
    Probe(*s).save.free_used = free.per_day;
    Probe(*s).save.embers = 10;
    s->hearth.OnFreeEmbers();
    EXPECT_EQ(Probe(*s).save.embers, 10);
    EXPECT_EQ(Probe(*s).save.free_used, free.per_day);
    EXPECT_TRUE(Probe(*s).hearthNote.empty());
    // A new day starts the count again.
    Probe(*s).save.free_day = today - 1;
    s->hearth.OnFreeEmbers();
    EXPECT_EQ(Probe(*s).save.free_day, today);
    EXPECT_EQ(Probe(*s).save.free_used, 1);
    EXPECT_EQ(Probe(*s).save.embers, 10 + free.embers);
    EXPECT_EQ(s->hearth.hearthScreen.hearthNoticeTime, 0);
    EXPECT_EQ(Probe(*s).hearthNote, s->gate.Text("notice.free_got", {UiArg(free.embers), UiArg(free.per_day - 1)}));
    EXPECT_EQ(Probe(*s).cueLog.back(), "build_pack");
    // An amount of 0 uses the claim but saves and shows nothing.
    FreeEmbers& live = const_cast<FreeEmbers&>(LiveFreeEmbers());
    live.embers = 0;
    Probe(*s).hearthNote.clear();
    const int32_t changes = s->hearth.changeCount;
    s->hearth.OnFreeEmbers();
    live.embers = free.embers;
    EXPECT_EQ(Probe(*s).save.free_used, 2);
    EXPECT_EQ(Probe(*s).save.embers, 10 + free.embers);
    EXPECT_EQ(s->hearth.changeCount, changes) << "no save";
    EXPECT_TRUE(Probe(*s).hearthNote.empty());
}

TEST_F(HearthScreenTest, SheetPlacementAndButtons) {
    struct Case {
        int w, h;
        double width;
        bool side, centred;
    };
    const Case cases[] = {
        {900, 420, 700, true, false},    // a landscape phone: side by side at the bottom
        {1280, 720, 520, false, true},   // a wide screen: centred
        {400, 800, 376, false, false},   // a tall screen: a bottom sheet
    };
    for (const Case& c : cases) {
        Open(c.w, c.h);
        auto s = Make({{"nivo.screen", "hearth"}, {"nivo.hearth", "0"}, {"nivo.sheet", "0:0"}});
        Frame(*s);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        const Session::Rect& sheet = s->hearth.hearthScreen.sheetLayout.sheet;
        EXPECT_DOUBLE_EQ(sheet.w, c.width) << what;
        EXPECT_EQ(s->hearth.hearthScreen.sheetLayout.side, c.side) << what;
        if (c.centred) EXPECT_NEAR(sheet.y, c.h / 2.0 - sheet.h / 2, 1e-9) << what;
        else EXPECT_NEAR(sheet.y + sheet.h, c.h - 12, 1e-9) << what;
        std::set<std::string> ids;
        for (const Menus::Button& b : Probe(*s).menus.buttons) ids.insert(b.id);
        EXPECT_EQ(ids, (std::set<std::string>{"sheetBuy", "sheetClose", "sheetPrev", "sheetNext"})) << what;
        EXPECT_EQ(Probe(*s).menus.buttons.front().id, "sheetBuy") << what;
    }
    // A tab of one item has no previous or next.
    Open(1280, 720);
    auto s = Make({{"nivo.screen", "hearth"}, {"nivo.hearth", "0"}, {"nivo.sheet", "0:0"}});
    Frame(*s);
    s->hearth.hearthScreen.hearthCache.items.resize(1);
    Frame(*s);
    EXPECT_FALSE(Find(*s, "sheetPrev") || Find(*s, "sheetNext"));
    EXPECT_TRUE(Find(*s, "sheetClose"));
}

TEST_F(HearthScreenTest, SheetStatsPreviewDimAndPulse) {
    Open(1280, 720);
    auto s = Make({{"nivo.screen", "hearth"}, {"nivo.hearth", "0"}, {"nivo.sheet", "0:0"}});
    EXPECT_EQ(HearthScreen::SplitStatValue("2\t3"), (std::pair<std::string, std::string>{"2", "3"}));
    EXPECT_EQ(HearthScreen::SplitStatValue("soft"), (std::pair<std::string, std::string>{"soft", ""}));
    Frame(*s);
    EXPECT_TRUE(s->hearth.StatLabelTooLong("A very long stat label that cannot share its row with a value", "2\t3", 300));
    EXPECT_FALSE(s->hearth.StatLabelTooLong("Level", "2\t3", 300));
    const HearthScreen::SheetLayout& l = s->hearth.hearthScreen.sheetLayout;
    const Session::Rect art = l.art;
    // A head start below its top level compares now and next: the muted caption on the left.
    const double half = (art.w - 8) / 2;
    EXPECT_TRUE(Near(At(art.x + half / 2 - 19, art.y + 19), HexRgb(0x6F786B), 20));
    EXPECT_TRUE(Near(At(art.x + half + 8 + half / 2 - 19, art.y + 19), HexRgb(0x2874AE), 20));
    // Outside the sheet the hearth is dimmed; inside its padding it is paper.
    EXPECT_TRUE(Near(At(l.sheet.x + 6, l.sheet.y + l.sheet.h - 6 - 40), HexRgb(0xFFFCF0), 4));
    const Testing::Rgb8 corner = At(4, 700);
    EXPECT_LT(corner.r + corner.g + corner.b, 3 * 110) << "dimmed by #0E1A1E";
    const Testing::Rgb8 beside = At(l.sheet.x - 4, l.sheet.y + l.sheet.h / 2);
    EXPECT_FALSE(Near(beside, HexRgb(0xFFFCF0), 8));
    // A fresh notice pulses the sheet wider for 0.4 s.
    s->hearth.hearthScreen.hearthNoticeTime = 0.2;
    Frame(*s);
    EXPECT_TRUE(Near(At(l.sheet.x - 4, l.sheet.y + l.sheet.h / 2), HexRgb(0xFFFCF0), 8));
    // At its top level a single preview: no captions.
    Probe(*s).save.level[0] = 5;
    s->hearth.hearthScreen.hearthNoticeTime = -1;
    s->SaveProgress();
    Frame(*s);
    EXPECT_TRUE(s->hearth.hearthScreen.sheetLayout.info.max);
    EXPECT_FALSE(Near(At(art.x + half / 2 - 19, art.y + 19), HexRgb(0x6F786B), 20));
}


TEST_F(HearthScreenTest, ALongStatLabelPutsItsValueOnASecondLine) {
    Open(1280, 720);
    auto s = Make({{"nivo.screen", "hearth"}, {"nivo.hearth", "0"}, {"nivo.sheet", "0:0"}});
    Lua::Tables& set = NewestScripts();
    lua_State* L = set.lua.lua_state();
    // info answers one stat row whose label is the global label_text.
    const char* wrap =
        "local t, label = ...; local info = t.info; t.info_shipped = info\n"
        "t.info = function(v, kind, i) return { eyebrow = 'Head start', name = 'Logs', "
        "stats = { { t.label_text, '2', '3' } } } end";
    const auto height = [&](const char* label) {
        set.ui.modules["hearth"].push(L);
        lua_pushstring(L, label);
        lua_setfield(L, -2, "label_text");
        lua_pop(L, 1);
        ++s->hearth.changeCount;
        Frame(*s);
        EXPECT_EQ(s->hearth.hearthScreen.sheetLayout.info.stats.size(), 1u) << s->gate.lastUiError;
        return s->hearth.hearthScreen.sheetLayout.sheet.h;
    };
    ASSERT_EQ(luaL_loadstring(L, wrap), 0);
    set.ui.modules["hearth"].push(L);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    const double shortRow = height("Logs");
    const double longRow = height("Logs stacked on the pile at the start of every single run, dry and split and ready for the furnace");
    set.ui.modules["hearth"].push(L);
    lua_getfield(L, -1, "info_shipped");
    lua_setfield(L, -2, "info");
    lua_pop(L, 1);
    EXPECT_DOUBLE_EQ(longRow - shortRow, 16) << "the row grows from 28 to 44 px";
}

}  // namespace
}  // namespace Nivo

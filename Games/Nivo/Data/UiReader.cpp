// The UI modules' reader: each module's shape is checked; most of it stays in Lua.
#include "Games/Nivo/Data/Ui.h"

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// Opens the UI modules one after another, records each module's table under its short name and
// checks the shape of what it holds. ReadUi drives this through OpenUiModule and the small check
// helpers, which report a bad value through Field at the place where it sits. Card styles, HUD
// layout and label layout are copied into set.ui as plain C++ values, while functions and texts
// stay behind the recorded table references. The names in this array are the cards that the cards
// module must supply as functions.
const std::array<const char*, 16> CardNames = {"intro",   "coach",    "finale",   "pause", "boat",   "dawn",
                                               "remind",  "setKeep",  "adend",    "credits", "setReset", "out",
                                               "adbreak", "bonusEnd", "end",      "kept"};

namespace {

// The length as the # operator of Lua 5.2 gives it: a table's __len is honoured (LuaJIT's own
// # ignores it on tables).
double LengthOf(const Field& view) {
    sol::table t = view.Table();
    lua_State* L = t.lua_state();
    t.push();
    double n = 0;
    // luaL_callmeta pushes one result above the table when __len exists, and pushes nothing when
    // it does not. The two branches therefore leave the stack differently until each has tidied
    // up.
    if (luaL_callmeta(L, -1, "__len")) {
        if (lua_type(L, -1) != LUA_TNUMBER) {
            // Takes off both the result and the table before failing, so the Lua stack is level
            // when the error leaves this function.
            lua_pop(L, 2);
            view.Fail("expected the five tabs the Hearth has");
        }
        n = lua_tonumber(L, -1);
        lua_pop(L, 1);
    } else {
        // lua_objlen is the raw length, which is right here because there is no __len to ask.
        n = static_cast<double>(lua_objlen(L, -1));
    }
    // Removes the table pushed at the start; the __len branch has already popped its own result.
    lua_pop(L, 1);
    return n;
}

void Functions(const Field& view, std::initializer_list<const char*> names) {
    for (const char* name : names) view.Get(name).Function();
}

}  // namespace

// The reference is stored before the caller checks the shape, so a module that fails a later check
// is already in set.ui.modules.
Field OpenUiModule(Tables& set, const std::string& name) {
    Field view = LoadModule(set, "ui." + name);
    set.ui.modules[name] = view.Table();
    return view;
}

// Does the work of Functions for a list of strings, which lets ReadUi build the list from the
// CardNames range.
void CheckFunctions(const Field& view, const std::vector<std::string>& names) {
    for (const std::string& name : names) view.Get(name).Function();
}

void CheckTabs(const Field& view) {
    // At least one tab is needed and there is no upper limit. The loop counts from 1 to n, as Lua
    // lists do.
    const uint64_t n = view.List(1, kNoUpperBound);
    for (uint64_t i = 1; i <= n; ++i) {
        const Field tab = view.At(static_cast<int64_t>(i));
        tab.AllowOnly({"name", "icon", "short"});
        tab.Get("name").String();
        tab.Get("icon").String();
        const Field shortName = tab.Get("short");
        // The short name may be left out, but when present it must be a string.
        if (!shortName.IsNil()) shortName.String();
    }
}

// Modules are read in a fixed order, so when several are wrong the earliest in this order is the
// one reported.
void ReadUi(Tables& set) {
    OpenUiModule(set, "lib");

    const Field cards = OpenUiModule(set, "cards");
    CheckFunctions(cards, {CardNames.begin(), CardNames.end()});
    const Field styles = cards.Get("styles");
    for (const std::string& key : styles.Keys()) {
        const Field s = styles.Get(key);
        // Runs before the values are read, so a misspelled field is reported as unknown and not as
        // a missing value.
        s.AllowOnly({"weight", "px", "spacing", "line", "color"});
        CardStyle style;
        style.weight = s.Get("weight").IntRange(100, 900);
        style.px = s.Get("px").NumberRange(4, 200);
        // Spacing and line may be absent and then count as 0. Weight, px and color are read
        // without a nil test, so the defaults in CardStyle do not stand in for them.
        const Field spacing = s.Get("spacing");
        style.spacing = spacing.IsNil() ? 0 : spacing.NumberRange(-20, 20);
        const Field line = s.Get("line");
        style.line = line.IsNil() ? 0 : line.NumberRange(0, 400);
        style.color = s.Get("color").String();
        set.ui.styles[key] = style;
    }
    // Checked once the map is filled. Getting the absent key again gives the failure its place, so
    // a missing "goal" is reported under styles.
    for (const char* needed : {"hint", "title", "eyebrow", "goal"})
        if (!set.ui.styles.count(needed)) styles.Get(needed).Fail("expected the card style the items use");
    // Covers entries beyond the required cards: further functions and tables pass, a string or
    // number does not. The icons entry is skipped unchecked.
    for (const std::string& key : cards.Keys()) {
        if (key == "styles" || key == "icons") continue;
        const Field value = cards.Get(key);
        const std::string kind = value.Describe();
        if (kind != "a function" && kind != "a table") value.Fail("expected a card function");
    }

    const Field actions = OpenUiModule(set, "actions");
    actions.AllowOnly({"press"});
    actions.Get("press").Function();

    const Field settings = OpenUiModule(set, "settings");
    settings.AllowOnly({"title", "tabs", "rows", "step"});
    settings.Get("title").String();
    CheckTabs(settings.Get("tabs"));
    Functions(settings, {"rows", "step"});

    const Field menus = OpenUiModule(set, "menus");
    menus.AllowOnly({"back", "title", "chapters", "trophies", "toasts"});
    menus.Get("back").String();
    menus.Get("title").Function();
    const Field chapters = menus.Get("chapters");
    chapters.AllowOnly({"screen", "card"});
    Functions(chapters, {"screen", "card"});
    const Field trophies = menus.Get("trophies");
    trophies.AllowOnly({"screen", "milestone", "feat"});
    Functions(trophies, {"screen", "milestone", "feat"});
    const Field toasts = menus.Get("toasts");
    toasts.AllowOnly({"milestone", "feat", "eyebrow", "look", "growth"});
    Functions(toasts, {"milestone", "feat", "eyebrow", "look", "growth"});

    const Field board = OpenUiModule(set, "board");
    board.AllowOnly({"standing", "screen", "row", "name"});
    Functions(board, {"standing", "screen", "row", "name"});

    const Field hearth = OpenUiModule(set, "hearth");
    // No AllowOnly on this module or on texts, so further fields in them are accepted.
    hearth.Get("title").String();
    const Field tabs = hearth.Get("tabs");
    CheckTabs(tabs);
    // CheckTabs accepts a list of one or more, so the exact count is tested here, through a length
    // that honours __len.
    if (LengthOf(tabs) != 5) tabs.Fail("expected the five tabs the Hearth has");
    Functions(hearth, {"items", "info", "card", "sheet", "buy"});

    const Field texts = OpenUiModule(set, "texts");
    for (const char* name : {"banner", "objective", "chip", "float", "bubble", "world", "rescue", "notice"})
        texts.Get(name).Table();

    const Field layout = OpenUiModule(set, "layout");
    layout.AllowOnly({"hud", "labels"});
    const Field hud = layout.Get("hud");
    hud.AllowOnly({"edge", "row_gap", "stack_gap", "chip_gap", "toast_gap", "banner_gap", "banner_y", "banner_max"});
    // A reference into set.ui, so values land there as they are read; a failure halfway leaves the
    // earlier ones already set.
    HudLayout& h = set.ui.hud;
    h.edge = hud.Get("edge").NumberRange(0, 80);
    h.row_gap = hud.Get("row_gap").NumberRange(0, 80);
    h.stack_gap = hud.Get("stack_gap").NumberRange(0, 80);
    h.chip_gap = hud.Get("chip_gap").NumberRange(0, 80);
    h.toast_gap = hud.Get("toast_gap").NumberRange(0, 80);
    h.banner_gap = hud.Get("banner_gap").NumberRange(0, 80);
    h.banner_y = hud.Get("banner_y").NumberRange(0.1, 0.9);
    h.banner_max = hud.Get("banner_max").NumberRange(0.2, 1);
    const Field labels = layout.Get("labels");
    labels.AllowOnly({"margin", "fade", "overlap", "gauge_push", "nudge", "name_near", "name_fade", "edge_hearth_out",
                      "edge_each"});
    LabelLayout& l = set.ui.labels;
    l.margin = labels.Get("margin").NumberRange(0, 80);
    // The lower bound is 1 here, and for overlap and name_fade, so none of the three can be zero,
    // unlike the margins and pushes.
    l.fade = labels.Get("fade").NumberRange(1, 200);
    l.overlap = labels.Get("overlap").NumberRange(1, 200);
    l.gauge_push = labels.Get("gauge_push").NumberRange(0, 400);
    l.nudge = labels.Get("nudge").NumberRange(0, 200);
    l.name_near = labels.Get("name_near").NumberRange(0, 5000);
    l.name_fade = labels.Get("name_fade").NumberRange(1, 5000);
    l.edge_hearth_out = labels.Get("edge_hearth_out").NumberRange(0, 1000000);
    l.edge_each = labels.Get("edge_each").IntRange(0, 12);
}

}  // namespace Nivo::Lua

// A card table from ui/cards.lua into items with their lines and heights, buttons and flags.
#include <algorithm>
#include <cmath>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Screens/Menus.h"

namespace Nivo::Menus {

using Lua::Field;

namespace {

// Turns the table that one card function returns into items with measured heights, buttons and
// flags. CardFromScript drives it: it clears the outputs, calls the Lua function in protected
// mode, then hands each list entry to ReadItem or ReadButton, which append to the caller's
// vectors. Text is wrapped and measured while it is read, so the canvas, width, compact flag and
// style set in CardRead have to be ready before the call. The first bad value ends the read with a
// Lua::Error, and the entries completed before it stay in the vectors.
std::string IconList() {
    std::vector<std::string> names;
    for (const Ui::IconEntry& e : Ui::IconNames()) names.push_back(e.name);
    return Lua::JoinNames(names);
}

// A value that is not a string and a name that is not known both become -1, so one message serves
// both. It quotes a wrong name but describes a wrong type. A nil is an error here too, so callers
// with an optional icon test for nil first.
int ReadIcon(const Field& f) {
    const std::string name = f.IsString() ? f.String() : std::string();
    const int kind = f.IsString() ? Ui::IconByName(name) : -1;
    if (kind < 0) {
        const std::string got = f.IsString() ? "\"" + name + "\"" : f.Describe();
        f.Fail("expected an icon (" + IconList() + "), got " + got);
    }
    return kind;
}

Vorn::Canvas2D::Rgba ReadColour(const Field& f) {
    Vorn::Canvas2D::Rgba c;
    const std::string text = f.String();
    if (!Ui::ColorByName(text, c)) f.Fail("expected a colour (a palette name or \"#RRGGBB\"), got \"" + text + "\"");
    return c;
}

// Only nil takes the fallback. An explicit false is kept even where the fallback is true, as with
// a text's balance.
bool BoolOr(const Field& f, bool fallback) { return f.IsNil() ? fallback : f.Bool(); }

// Copies the named style and then lets the item's own color replace the style's. Failures are
// reported against the item, because that is where the wrong name was written.
CssText StyleNamed(const Lua::Tables* set, const Field& item, const std::string& name) {
    // Stands in for the style map when there is no set, so the lookup then fails with the usual
    // message and an empty list of names instead of reading through a null pointer.
    static const std::map<std::string, CardStyle> none;
    const auto& styles = set ? set->ui.styles : none;
    const auto it = styles.find(name);
    if (it == styles.end()) {
        std::vector<std::string> names;
        for (const auto& [key, value] : styles) names.push_back(key);
        item.Fail("no card style is called \"" + name + "\" (cards.lua's styles: " + Lua::JoinNames(names) + ")");
    }
    CssText s;
    s.weight = it->second.weight;
    s.size = it->second.px;
    s.spacing = it->second.spacing;
    s.line = it->second.line;
    // The style's own colour has to resolve even when the item is about to override it.
    if (!Ui::ColorByName(it->second.color, s.color)) item.Fail("the style \"" + name + "\" has an unknown colour");
    const Field colour = item.Get("color");
    if (!colour.IsNil()) s.color = ReadColour(colour);
    return s;
}

// A missing margin is 0 and a negative one is allowed down to -100. ReadItem calls this for every
// kind; where a kind takes no margins, its AllowOnly has already refused the keys, so both come
// out as 0.
void Margins(const Field& f, CardItem& item) {
    const Field top = f.Get("margin_top"), bottom = f.Get("margin_bottom");
    item.marginTop = top.IsNil() ? 0 : top.NumberRange(-100, 100);
    item.marginBottom = bottom.IsNil() ? 0 : bottom.NumberRange(-100, 100);
}

// Keys of an entry table that are not 1, 2 or one of the names.
bool OnlyEntryKeys(const Field& f, bool tiles) {
    sol::table t = f.Table();
    lua_State* L = t.lua_state();
    // The early returns below leave the table and the current key on the stack; the guard drops
    // them.
    Lua::TopGuard guard(L, lua_gettop(L));
    t.push();
    const int at = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
        // The value is of no interest. Popping it puts the key on top, where the checks below read
        // it and where lua_next expects it for the next step.
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const double k = lua_tonumber(L, -1);
            if (k == 1 || k == 2) continue;
            return false;
        }
        // lua_tostring changes a number in place, which would confuse lua_next during the walk, so
        // only real strings may reach it.
        if (lua_type(L, -1) != LUA_TSTRING) return false;
        const std::string key = lua_tostring(L, -1);
        if (key == "icon" || (tiles && key == "ink")) continue;
        return false;
    }
    return true;
}

// Appends to pairs, icons and inks once per entry, so the three lists stay the same length and
// share an index. An entry without an icon gets 0 and one without an ink gets Ice, rather than
// being skipped.
void Entries(const Field& list, bool tiles, CardItem& item) {
    const uint64_t n = list.List(0, Lua::kNoUpperBound);
    for (uint64_t i = 1; i <= n; ++i) {
        const Field e = list.At(static_cast<int64_t>(i));
        if (!e.IsTable()) e.Fail("expected a table, got " + e.Describe());
        if (!OnlyEntryKeys(e, tiles))
            e.Fail(tiles ? "expected { label, value, icon = i, ink = c }" : "expected { label, value, icon = i }");
        item.pairs.emplace_back(e.At(1).String(), e.At(2).String());
        const Field icon = e.Get("icon");
        item.icons.push_back(icon.IsNil() ? 0 : ReadIcon(icon));
        // For stats the ink is never looked up: OnlyEntryKeys has already refused the key, and an
        // empty Field takes its place.
        const Field ink = tiles ? e.Get("ink") : Field();
        item.inks.push_back(tiles && !ink.IsNil() ? ReadColour(ink) : Ui::Ice);
    }
}

// The item's style must be set before this call, since both the wrapping and the line height are
// measured with it. The height covers the lines alone, so three lines give three line heights;
// margins are kept apart.
void WrapItem(const CardRead& how, CardItem& item, const std::string& text, bool balance) {
    item.lines = Ui::WrapBalanced(*how.canvas, text, item.style, how.width, balance);
    item.height = Ui::LineHeight(*how.canvas, item.style) * static_cast<double>(item.lines.size());
}

// Takes three labels and, if given, three statuses, kept as the first and second of the same pair.
// The height starts from a fixed base and grows with the text that needs more room.
void ReadStars(const Field& f, const CardRead& how, CardItem& item) {
    item.kind = 11;
    item.value = f.Get("earned").IntRange(0, 7);
    const Field fresh = f.Get("new"), lost = f.Get("lost");
    item.extra = fresh.IsNil() ? 0 : fresh.IntRange(0, 7);
    item.lost = lost.IsNil() ? 0 : lost.IntRange(0, 7);
    const Field labels = f.Get("stars");
    // Called for its check alone: exactly three labels, or the read fails before any is fetched.
    labels.List(3, 3);
    for (int i = 1; i <= 3; ++i) item.pairs.emplace_back(labels.At(i).String(), std::string());
    const Field status = f.Get("status");
    if (!status.IsNil()) {
        if (!status.IsTable()) status.Fail("expected a table, got " + status.Describe());
        status.List(3, 3);
        for (int i = 1; i <= 3; ++i) item.pairs[size_t(i - 1)].second = status.At(i).String();
    }
    const bool small = BoolOr(f.Get("small"), false);
    // small wins over compact: 44 either way, otherwise 50 on a compact card and 62 on a tall one.
    item.height = small ? 44 : how.compact ? 50 : 62;
    // The height is still the base here, so 62 gives the 12.5 label and both 50 and 44 give 11.5.
    const CssText label = TextStyle(700, item.height > 55 ? 12.5 : 11.5, Ui::Muted);
    // Each label has a third of the width less 4, which is 96 on a card 300 wide. One label that
    // gets cut marks the whole row as wrapping.
    for (const auto& [text, st] : item.pairs)
        if (Ui::FitText(*how.canvas, {text}, label, how.width / 3 - 4, 10).cut) item.wraps = true;
    // Added once, however many of the three labels were cut.
    if (item.wraps) item.height += Ui::LineHeight(*how.canvas, TextStyle(700, 10.5, Ui::Muted));
    for (const auto& [text, st] : item.pairs)
        if (!st.empty()) item.height += Ui::LineHeight(*how.canvas, TextStyle(600, item.height > 55 ? 11.5 : 10.5, Ui::Muted));
}

// Has two shapes. With next it is a fixed 74 high, sets extra to 1 and returns before rows and
// more are looked at, though both keys are still accepted. Without next it lists up to three rows
// and an optional closing line.
void ReadRecap(const Field& f, CardItem& item) {
    item.kind = 10;
    f.AllowOnly({"eyebrow", "rows", "more", "next", "next_short", "frac"});
    item.recapEyebrow = f.Get("eyebrow").String();
    if (!f.Get("next").IsNil()) {
        item.extra = 1;
        item.recapNext = f.Get("next").String();
        const Field nextShort = f.Get("next_short");
        item.recapNextShort = nextShort.IsNil() ? std::string() : nextShort.String();
        const Field frac = f.Get("frac");
        item.frac = frac.Number();
        // NaN and the infinities are turned away; no other limit is set on the number here.
        if (!std::isfinite(item.frac)) frac.Fail("expected a finite number");
        item.height = 74;
        return;
    }
    const Field rows = f.Get("rows");
    const uint64_t n = rows.List(0, 3);
    for (uint64_t i = 1; i <= n; ++i) {
        const Field row = rows.At(static_cast<int64_t>(i));
        if (!row.IsTable()) row.Fail("expected a table, got " + row.Describe());
        row.AllowOnly({"title", "kind", "tier", "icon"});
        item.pairs.emplace_back(row.Get("title").String(), row.Get("kind").String());
        item.tiers.push_back(row.Get("tier").IntRange(0, 3));
        // Unlike the icon of a stats or tiles entry, a row's icon is required: nil goes straight
        // to ReadIcon and fails there.
        item.icons.push_back(ReadIcon(row.Get("icon")));
    }
    const Field more = f.Get("more");
    item.recapMore = more.IsNil() ? std::string() : more.String();
    // Each row takes 28 over a base of 38, and the closing line adds 18. One row with it makes 84,
    // three rows without it 122.
    item.height = 28.0 * static_cast<double>(n) + 38 + (item.recapMore.empty() ? 0 : 18);
}

// Finds the item's kind from the key it carries, lets that kind's AllowOnly refuse foreign keys,
// then fills in the fields and the height. Any value but nil counts as carrying the key, even
// false.
void ReadItem(const Field& f, const CardRead& how, std::vector<CardItem>& items) {
    if (!f.IsTable()) f.Fail("expected a table, got " + f.Describe());
    // The order decides when an item carries two of these: the first match wins and the other
    // becomes an unknown field. With both title and text the item is a title, and the error names
    // text.
    static const char* kinds[] = {"feature", "art", "eyebrow", "title", "text", "goal", "stars", "stats", "tiles", "recap", "mark"};
    std::string kind;
    for (const char* k : kinds)
        if (!f.Get(k).IsNil()) {
            kind = k;
            break;
        }
    if (kind.empty()) f.Fail("expected an item: feature, art, eyebrow, title, text, goal, stars, stats, tiles, recap or mark");
    CardItem item;
    if (kind == "feature") {
        f.AllowOnly({"feature", "right"});
        item.kind = 6;
        item.value = ReadIcon(f.Get("feature"));
        item.height = 52;
    } else if (kind == "art") {
        f.AllowOnly({"art", "right"});
        item.kind = 7;
        item.value = f.Get("art").IntRange(0, 9);
        // 46 percent of the card's width in whole units: 300 gives 138.
        item.height = std::round(how.width * 0.46);
    } else if (kind == "eyebrow") {
        f.AllowOnly({"eyebrow", "color", "margin_top", "margin_bottom", "right"});
        item.kind = 2;
        item.style = StyleNamed(how.set, f, "eyebrow");
        WrapItem(how, item, f.Get("eyebrow").String(), false);
    } else if (kind == "title") {
        f.AllowOnly({"title", "color", "style", "margin_top", "margin_bottom", "right"});
        // Titles and texts share kind 1, so what sets them apart afterwards is the style and the
        // wrapped lines.
        item.kind = 1;
        const Field style = f.Get("style");
        item.style = StyleNamed(how.set, f, style.IsNil() ? "title" : style.String());
        WrapItem(how, item, f.Get("title").String(), true);
    } else if (kind == "text") {
        f.AllowOnly({"text", "style", "color", "balance", "margin_top", "margin_bottom", "right"});
        item.kind = 1;
        const bool balance = BoolOr(f.Get("balance"), true);
        // A text has no default style, so leaving it out fails with "expected a string, got nil".
        item.style = StyleNamed(how.set, f, f.Get("style").String());
        WrapItem(how, item, f.Get("text").String(), balance);
    } else if (kind == "goal") {
        f.AllowOnly({"goal", "icon", "margin_top", "margin_bottom", "right"});
        item.kind = 8;
        item.style = StyleNamed(how.set, f, "goal");
        item.value = ReadIcon(f.Get("icon"));
        // The text gets the width less 56, so 244 on a card 300 wide, and the height adds 24 to
        // its lines.
        item.lines = Ui::WrapWords(*how.canvas, f.Get("goal").String(), item.style, how.width - 56);
        item.height = Ui::LineHeight(*how.canvas, item.style) * static_cast<double>(item.lines.size()) + 24;
    } else if (kind == "stars") {
        f.AllowOnly({"stars", "earned", "new", "small", "status", "lost", "margin_top", "margin_bottom", "right"});
        ReadStars(f, how, item);
    } else if (kind == "stats") {
        f.AllowOnly({"stats", "right"});
        item.kind = 5;
        item.style = TextStyle(400, 16, Ui::Muted);
        const Field list = f.Get("stats");
        if (!list.IsTable()) list.Fail("expected a table, got " + list.Describe());
        Entries(list, false, item);
        const double n = static_cast<double>(item.pairs.size());
        // There are n lines with n - 1 gaps of 7 between them, so three rows add 14. Zero rows are
        // handled apart because the formula would give -7.
        item.height = n == 0 ? 0 : Ui::LineHeight(*how.canvas, item.style) * n + 7 * (n - 1);
    } else if (kind == "tiles") {
        f.AllowOnly({"tiles", "small", "margin_top", "margin_bottom", "right"});
        item.kind = 9;
        const Field list = f.Get("tiles");
        if (!list.IsTable()) list.Fail("expected a table, got " + list.Describe());
        Entries(list, true, item);
        // The height does not depend on how many tiles there are, nor on the compact flag.
        item.height = BoolOr(f.Get("small"), false) ? 56 : 66;
    } else if (kind == "recap") {
        f.AllowOnly({"recap", "right"});
        const Field recap = f.Get("recap");
        if (!recap.IsTable()) recap.Fail("expected a table, got " + recap.Describe());
        ReadRecap(recap, item);
    } else {
        // Reached for mark alone, the one kind left. A name added to kinds without a branch of its
        // own would land here and be read as a mark.
        f.AllowOnly({"mark", "right"});
        item.kind = 0;
        item.height = how.compact ? 48 : 66;
    }
    Margins(f, item);
    item.right = BoolOr(f.Get("right"), false);
    // Appended last, so an item that fails partway never reaches the list.
    items.push_back(std::move(item));
}

// Only id and label are required. The switches default to false, the icon to 0, the off icon to
// the lock and the row to an empty name.
void ReadButton(const Field& f, std::vector<UiBtn>& buttons) {
    if (!f.IsTable()) f.Fail("expected a table, got " + f.Describe());
    f.AllowOnly({"id", "label", "primary", "hidden", "accent", "half", "row", "gold", "disabled", "icon", "icon_off"});
    UiBtn b;
    b.b.id = f.Get("id").String();
    b.b.label = f.Get("label").String();
    b.b.primary = BoolOr(f.Get("primary"), false);
    b.b.hidden = BoolOr(f.Get("hidden"), false);
    b.b.disabled = BoolOr(f.Get("disabled"), false);
    b.b.accent = BoolOr(f.Get("accent"), false);
    b.b.gold = BoolOr(f.Get("gold"), false);
    b.half = BoolOr(f.Get("half"), false);
    const Field icon = f.Get("icon"), off = f.Get("icon_off"), row = f.Get("row");
    b.b.icon = icon.IsNil() ? 0 : ReadIcon(icon);
    b.b.iconOff = off.IsNil() ? Ui::IconLock : ReadIcon(off);
    b.row = row.IsNil() ? std::string() : row.String();
    buttons.push_back(std::move(b));
}

}  // namespace

// cardsTable and view are Lua stack indices, and a view of 0 passes nil to the card function. The
// stack is left at the height it had, on success and on a throw.
void CardFromScript(lua_State* L, int cardsTable, int view, const std::string& name, const CardRead& how,
                    std::vector<CardItem>& items, std::vector<UiBtn>& buttons, UiCardFlags& flags) {
    // Cleared before anything can throw, so a failed read does not leave the previous card behind.
    items.clear();
    buttons.clear();
    flags = {};
    const int base = lua_gettop(L);
    Lua::TopGuard guard(L, base);
    // Relative indices would point elsewhere after the pushes below, so they are made absolute
    // first: with five values on the stack, -1 becomes 5. Pseudo-indices, from LUA_REGISTRYINDEX
    // down, are left alone.
    if (cardsTable < 0 && cardsTable > LUA_REGISTRYINDEX) cardsTable = base + cardsTable + 1;
    if (view < 0 && view > LUA_REGISTRYINDEX) view = base + view + 1;
    lua_pushlstring(L, name.data(), name.size());
    // A raw read runs no metamethod, so no script code runs outside the protected call.
    lua_rawget(L, cardsTable);
    if (!lua_isfunction(L, -1))
        throw Lua::Error("no card for the screen \"" + name + "\" (add cards[\"" + name + "\"] to ui/cards.lua)");
    if (view != 0) lua_pushvalue(L, view);
    else lua_pushnil(L);
    const std::string root = name + "()";
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::string message = "an error";
        // lua_tostring gives null for other types, as after error({}), so those keep the general
        // message.
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) message = lua_tostring(L, -1);
        throw Lua::Error(Vorn::Scripts::TidyLuaError(message));
    }
    const Field card = Field::FromTop(L, "ui/cards.lua", root);
    if (!card.IsTable()) throw Lua::Error("ui/cards.lua: " + root + ": expected a table, got " + card.Describe());
    card.AllowOnly({"items", "buttons", "tighter", "recaps", "side"});
    flags.tighter = BoolOr(card.Get("tighter"), false);
    flags.recaps = BoolOr(card.Get("recaps"), false);
    flags.side = BoolOr(card.Get("side"), false);
    // items must be present, though it may be an empty list; buttons may be left out altogether.
    const Field list = card.Get("items");
    const uint64_t n = list.List(0, Lua::kNoUpperBound);
    for (uint64_t i = 1; i <= n; ++i) ReadItem(list.At(static_cast<int64_t>(i)), how, items);
    const Field bl = card.Get("buttons");
    if (!bl.IsNil()) {
        const uint64_t m = bl.List(0, Lua::kNoUpperBound);
        for (uint64_t i = 1; i <= m; ++i) ReadButton(bl.At(static_cast<int64_t>(i)), buttons);
    }
}

}  // namespace Nivo::Menus

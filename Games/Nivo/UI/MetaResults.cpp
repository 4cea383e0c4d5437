// The readers of the chapter card, feat chip, hearth and toast answers of ui/menus.lua and
// ui/hearth.lua.
#include "Games/Nivo/UI/MetaResults.h"

#include <algorithm>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace Ui {

namespace {

// Copies the tables that scripts return into plain structs, and pushes one of those structs back
// to Lua. Readers of keyed tables call Fields first, which refuses unknown keys, and then take the
// values in a fixed order; since a failure throws, that order decides which error is reported and
// which fields are already filled. Lists are appended to and some fields are set only under a
// condition, so an output that is used again must be reset first. Present tells an absent key from
// a given one where other reads depend on it.
bool Present(const ScriptResult& r, const char* name) {
    lua_State* L = r.State();
    lua_pushstring(L, name);
    // A raw read skips metamethods, so an __index cannot make an absent field look present. The
    // index must be absolute, because the name just pushed would shift one counted from the top.
    lua_rawget(L, r.Index());
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

}  // namespace

// String and Icon calls without a fallback make the field required; those with one let the script
// leave it out.
void ReadChapterCard(const ScriptResult& r, UiChapterCard& c) {
    r.Fields({"art", "storm", "deep", "locked", "ring", "chip", "chip_tick", "chip_color", "eyebrow", "eyebrow_color",
              "name", "line", "status", "status_icon", "status_color", "embers", "stars", "frost", "star_note",
              "star_note_color", "play", "play_icon", "deep_switch", "deep_reason", "deep_reason_short", "kit",
              "kit_icon", "kit_on", "note", "status_short", "star_note_short", "note_short", "board"});
    c.art = r.WholeIn("art", 9);
    c.storm = r.Bool("storm", false);
    c.deep = r.Bool("deep", false);
    c.locked = r.Bool("locked", false);
    // The field holds the colour and its presence is the flag. Only nil counts as absent, so ring
    // = false would still set the flag and go on to the colour read.
    if (Present(r, "ring")) {
        c.ring = true;
        r.Color(c.ringColor, "ring");
    }
    r.String(c.chip, "chip", "");
    c.chipTick = r.Bool("chip_tick", false);
    // Without a chip the colour is not looked at: a bad chip_color passes and chipColor keeps its
    // default.
    if (!c.chip.empty()) r.Color(c.chipColor, "chip_color");
    r.String(c.eyebrow, "eyebrow");
    r.Color(c.eyebrowColor, "eyebrow_color");
    r.String(c.name, "name");
    r.String(c.line, "line");
    r.String(c.status, "status");
    c.statusIcon = r.Icon("status_icon");
    r.Color(c.statusColor, "status_color");
    r.String(c.embers, "embers", "");
    // Leaving stars out keeps -1, which differs from stars = 0, a row with none earned. Once stars
    // is given, star_note becomes required; without it, frost and the note fields are accepted but
    // not read.
    if (Present(r, "stars")) {
        c.stars = r.WholeIn("stars", 7);
        c.frost = r.Bool("frost", false);
        r.String(c.starNote, "star_note");
        r.Color(c.starNoteColor, "star_note_color");
    }
    r.String(c.play, "play");
    c.playIcon = r.Icon("play_icon");
    r.String(c.deepSwitch, "deep_switch", "");
    // Empty means no switch, and the match is case-sensitive, so "On" is refused. The text is
    // stored before the check and stays in the card after the failure.
    if (!c.deepSwitch.empty() && c.deepSwitch != "on" && c.deepSwitch != "off" && c.deepSwitch != "locked")
        r.Fail("deep_switch: expected on, off or locked");
    r.String(c.deepReason, "deep_reason", "");
    r.String(c.deepReasonShort, "deep_reason_short", "");
    r.String(c.kit, "kit", "");
    // A kit text makes kit_icon required; without one, both kit fields keep their defaults.
    if (!c.kit.empty()) {
        c.kitIcon = r.Icon("kit_icon");
        c.kitOn = r.Bool("kit_on", false);
    }
    r.String(c.note, "note", "");
    r.String(c.board, "board", "");
    r.String(c.statusShort, "status_short", "");
    r.String(c.starNoteShort, "star_note_short", "");
    r.String(c.noteShort, "note_short", "");
}

void ReadFeatChip(const ScriptResult& r, std::string& chip, int& icon, Vorn::Canvas2D::Rgba& fill, Vorn::Canvas2D::Rgba& ink) {
    r.Fields({"chip", "icon", "fill", "ink"});
    r.String(chip, "chip");
    icon = r.Icon("icon");
    r.Color(fill, "fill");
    r.Color(ink, "ink");
}

void ReadHearthItems(const ScriptResult& r, std::vector<HItem>& out) {
    const int64_t n = r.List(0, kUnbounded);
    lua_State* L = r.State();
    for (int64_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, r.Index(), static_cast<int>(i));
        // Fail gets no field name here, only the position counted from 1, so a bad second entry is
        // reported as items(2)[2].
        if (!lua_istable(L, -1)) r.Fail("expected a table, got " + Describe(L, -1), nullptr, static_cast<int>(i));
        {
            // The entry stays on the stack while e reads it, and the inner block ends e before the
            // pop below removes that slot.
            const ScriptResult e(r, nullptr, static_cast<int>(i));
            e.Fields({"kind", "i", "heading"});
            HItem item;
            item.kind = e.WholeIn("kind", 10);
            item.i = e.WholeIn("i", 1000);
            e.String(item.heading, "heading", "");
            out.push_back(item);
            // WholeIn allows i up to 1000 for each kind, but kind 1 has a tighter limit: {kind =
            // 1, i = 5} passes the first check and fails here.
            if (item.kind == 1 && item.i > 4) e.Fail("a tool in the kit: i is 0 to " + std::to_string(4));
        }
        // One pop per round keeps the stack level however long the list is.
        lua_pop(L, 1);
    }
}

// Only eyebrow and name are required; the other fields fall back to empty, 0 or false.
void ReadHearthInfo(const ScriptResult& r, HInfo& h) {
    r.Fields({"eyebrow", "name", "status", "desc", "lock_text", "price", "cost", "lv", "max_lv", "ads_done", "ads_need",
              "earn_done", "earn_need", "owned", "in_use", "locked", "max", "stats", "inside"});
    r.String(h.eyebrow, "eyebrow");
    r.String(h.name, "name");
    r.String(h.status, "status", "");
    r.String(h.desc, "desc", "");
    r.String(h.lockText, "lock_text", "");
    r.String(h.price, "price", "");
    h.cost = r.WholeIn("cost", 100000000, 0);
    h.lv = r.WholeIn("lv", 1000, 0);
    h.maxLv = r.WholeIn("max_lv", 1000, 0);
    h.adsDone = r.WholeIn("ads_done", 100000, 0);
    h.adsNeed = r.WholeIn("ads_need", 100000, 0);
    h.earnDone = r.WholeIn("earn_done", 100000, 0);
    h.earnNeed = r.WholeIn("earn_need", 100000, 0);
    h.owned = r.Bool("owned", false);
    h.inUse = r.Bool("in_use", false);
    h.locked = r.Bool("locked", false);
    h.max = r.Bool("max", false);
    // Runs once per row of stats. List returns the row's length, 2 or 3, which decides whether
    // there is an after-value to read.
    r.InfoStats([&](const ScriptResult& s) {
        const int64_t n = s.List(2, 3);
        std::string label, value, after;
        s.String(label, 1);
        s.String(value, 2);
        if (n == 3) {
            s.String(after, 3);
            // Both values share one string: {'Heat', '2', '3'} is stored as label "Heat" and value
            // "2\t3".
            value += '\t' + after;
        }
        h.stats.emplace_back(std::move(label), std::move(value));
    });
    r.InfoInside([&](const ScriptResult& s) {
        s.List(3, 3);
        std::string iconName;
        InsideRow row;
        s.String(iconName, 1);
        row.icon = IconByName(iconName);
        // IconByName gives -1 for an unknown name. The check comes before the row is appended, so
        // a bad icon leaves no row behind.
        if (row.icon < 0) s.FailIcon(iconName, nullptr, 1);
        s.String(row.title, 2);
        s.String(row.line, 3);
        h.inside.push_back(std::move(row));
    });
}

void ReadHearthCard(const ScriptResult& r, HCardUi& c) {
    r.Fields({"chip", "icon", "fill", "ink", "price", "corner", "corner_wine", "sub", "banner_name", "banner_once",
              "banner_yours", "banner_price"});
    r.String(c.chip, "chip", "");
    // The icon and both colours belong to the chip and are skipped without one, though Fields has
    // already checked the key names.
    if (!c.chip.empty()) {
        c.icon = r.Icon("icon");
        r.Color(c.fill, "fill");
        r.Color(c.ink, "ink");
    }
    c.price = r.Bool("price", false);
    c.cornerWine = r.Bool("corner_wine", false);
    r.String(c.corner, "corner", "");
    r.String(c.sub, "sub", "");
    r.String(c.bannerName, "banner_name", "");
    r.String(c.bannerOnce, "banner_once", "");
    r.String(c.bannerYours, "banner_yours", "");
    r.String(c.bannerPrice, "banner_price", "");
}

void ReadHearthSheet(const ScriptResult& r, HSheetUi& s) {
    r.Fields({"buttons", "need", "status", "now", "after", "trying", "close", "prev", "next"});
    r.SheetButtons([&](const ScriptResult& b) {
        b.Fields({"id", "label", "primary", "disabled", "gold", "accent", "icon", "icon_off"});
        Menus::Button button;
        b.String(button.id, "id");
        b.String(button.label, "label");
        button.primary = b.Bool("primary", false);
        button.disabled = b.Bool("disabled", false);
        button.gold = b.Bool("gold", false);
        button.accent = b.Bool("accent", false);
        // Icon is called without a fallback, so Present is asked first. An absent icon means none,
        // while an absent icon_off means the lock.
        button.icon = Present(b, "icon") ? b.Icon("icon") : IconNone;
        button.iconOff = Present(b, "icon_off") ? b.Icon("icon_off") : IconLock;
        s.buttons.push_back(std::move(button));
    });
    // Pairs each key with the address of its member, so a new text needs a pair here and its key
    // in the Fields list above. These come after the buttons, so a bad button is reported first.
    for (auto [key, into] : {std::pair{"need", &s.need}, std::pair{"status", &s.status}, std::pair{"now", &s.now},
                             std::pair{"after", &s.after}, std::pair{"trying", &s.trying}, std::pair{"close", &s.close},
                             std::pair{"prev", &s.prev}, std::pair{"next", &s.next}})
        r.String(*into, key, "");
}

void PushInfoTable(lua_State* L, const HInfo& info) {
    // The size covers 4 flags, 7 numbers and 3 texts. It is only a hint to Lua, so a further key
    // would still fit. The finished table is left on top of the stack for the caller.
    lua_createtable(L, 0, 14);
    for (auto [key, on] : {std::pair{"owned", info.owned}, std::pair{"in_use", info.inUse}, std::pair{"locked", info.locked},
                           std::pair{"max", info.max}}) {
        lua_pushboolean(L, on);
        lua_setfield(L, -2, key);
    }
    for (auto [key, n] : {std::pair{"cost", info.cost}, std::pair{"lv", info.lv}, std::pair{"max_lv", info.maxLv},
                          std::pair{"ads_done", info.adsDone}, std::pair{"ads_need", info.adsNeed},
                          std::pair{"earn_done", info.earnDone}, std::pair{"earn_need", info.earnNeed}}) {
        lua_pushnumber(L, n);
        lua_setfield(L, -2, key);
    }
    for (auto [key, text] : {std::pair{"name", &info.name}, std::pair{"price", &info.price}, std::pair{"status", &info.status}}) {
        // Passing the length keeps any zero bytes inside the text.
        lua_pushlstring(L, text->data(), text->size());
        lua_setfield(L, -2, key);
    }
}

void ReadToastWords(lua_State* L, int first, std::string& title, std::string& line) {
    for (int k = 0; k < 2; ++k) {
        // The exact type is tested because lua_tolstring also accepts numbers and would turn the
        // stack value into a string. The title is stored before the line is checked, so a bad line
        // leaves the new title in place.
        if (lua_type(L, first + k) != LUA_TSTRING)
            throw Lua::Error(std::string("ui/menus.lua: toasts ") + (k ? "line" : "title") + ": expected a string, got " +
                             Describe(L, first + k));
        size_t n = 0;
        const char* s = lua_tolstring(L, first + k, &n);
        (k ? line : title).assign(s, n);
    }
}

int FeatToastIcon(int feat) {
    static const int icons[16] = {IconThermo, IconCheck, IconStar,   IconSprout, IconWolf,   IconWave, IconSnow,  IconSun,
                                  IconEmber,  IconDrop,  IconPerson, IconFlag,   IconSun,    IconCoat, IconHouse, IconMoon};
    // The clamp's upper limit is the table's last index, so the two must change together. Feat 20
    // is held to 15 and gets IconMoon, and a negative number gets the first icon.
    return icons[std::clamp(feat, 0, 15)];
}

int MilestoneToastIcon(int milestone) {
    static const int icons[7] = {IconPerson, IconStar, IconHouse, IconAxe, IconMoon, IconFlag, IconSun};
    // Seven icons, so the last index is 6: milestone 9 gets IconSun and -1 gets IconPerson.
    return icons[std::clamp(milestone, 0, 6)];
}

}  // namespace Ui
}  // namespace Nivo

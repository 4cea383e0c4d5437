/*
 * Carries values between C++ and Lua: it pushes typed arguments, calls script functions, looks up
 * dotted paths and reads returned tables under strict type and range checks. A ScriptResult
 * remembers the stack index of its table, which must be on top when the reader is built. Each read
 * pushes one field above that table, checks it, copies it out and pops it. Nested tables get child
 * readers linked to their parent, so a failed check can name the full path to the bad value.
 * Failures throw Lua::Error.
 */
#include "Games/Nivo/UI/ScriptResult.h"

#include <cmath>
#include <cstring>

#include "Engine/Scripting/LuaText.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

// Rebuilds each argument through the constructor for its kind, so only the member that kind
// selects is carried over. A kind other than 1, 2 or 3 becomes a default argument, which keeps the
// later positions in line.
std::vector<UiArg> UiArgsOf(const std::vector<UiArg>& objective) {
    std::vector<UiArg> out;
    out.reserve(objective.size());
    for (const UiArg& a : objective) {
        if (a.kind == 1) out.emplace_back(a.flag);
        else if (a.kind == 2) out.emplace_back(a.number);
        else if (a.kind == 3) out.emplace_back(a.text);
        else out.emplace_back();
    }
    return out;
}

namespace Ui {

// Returns how many values it pushed, with the first argument deepest; a zero or negative count
// pushes nothing. Stack room is reserved before the first push, because Lua does not grow the
// stack for C pushes.
int PushArgs(lua_State* L, const UiArg* args, int count) {
    if (count <= 0) return 0;
    if (!lua_checkstack(L, count)) throw Lua::Error("too many arguments for the Lua stack (" + std::to_string(count) + ")");
    for (int i = 0; i < count; ++i) {
        const UiArg& a = args[i];
        switch (a.kind) {
            case 1: lua_pushboolean(L, a.flag ? 1 : 0); break;
            case 2: lua_pushnumber(L, a.number); break;
            case 3: lua_pushlstring(L, a.text.data(), a.text.size()); break;
            // An unknown kind still pushes a value, so the returned count matches the stack.
            default: lua_pushnil(L); break;
        }
    }
    return count;
}

// Pushes, references and pops one argument at a time, so the stack ends at its starting height
// however long the list is.
std::vector<sol::object> ArgObjects(lua_State* L, const std::vector<UiArg>& args) {
    std::vector<sol::object> out;
    out.reserve(args.size());
    for (const UiArg& a : args) {
        PushArgs(L, &a, 1);
        out.emplace_back(L, -1);
        lua_pop(L, 1);
    }
    return out;
}

void GetPath(lua_State* L, const sol::reference& table, const std::string& path) {
    table.push(L);
    GetPath(L, -1, path);
    // The result sits above the table pushed here; removing the table leaves exactly one new
    // value.
    lua_remove(L, -2);
}

// Leaves one value on the stack: the entry at the dotted path, or nil when a step on the way is
// not a table. For "a.b" it reads key "a", then key "b" of that result. Each part is a string key,
// so "list.1" does not find the list's first entry, and raw reads bypass metatables.
void GetPath(lua_State* L, int index, const std::string& path) {
    // The walk replaces the top value at each step, so it works on a copy and the caller's value
    // stays in place.
    lua_pushvalue(L, index);
    size_t at = 0;
    // The bound is inclusive so that a path ending in a dot still looks up its empty last part;
    // otherwise "a." would give the same value as "a".
    while (at <= path.size()) {
        size_t dot = path.find('.', at);
        if (dot == std::string::npos) dot = path.size();
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, path.data() + at, dot - at);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        at = dot + 1;
    }
}

// Walks a path as GetPath does, but a missing entry is an error instead of nil. The stack returns
// to its entry height on success and before each of its own throws.
sol::object FindEntry(const sol::reference& table, const std::string& path) {
    lua_State* L = table.lua_state();
    const int top = lua_gettop(L);
    table.push(L);
    size_t at = 0;
    while (at <= path.size()) {
        size_t dot = path.find('.', at);
        if (dot == std::string::npos) dot = path.size();
        if (!lua_istable(L, -1)) {
            lua_settop(L, top);
            // Names the part that was reached: for "a.b.c" where "a.b" is a number, at is 4 and
            // the quoted prefix is the first three characters, "a.b".
            throw Lua::Error("no entry \"" + path + "\" (\"" + path.substr(0, at == 0 ? 0 : at - 1) + "\" is not a table)");
        }
        lua_pushlstring(L, path.data() + at, dot - at);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        at = dot + 1;
    }
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        throw Lua::Error("no entry \"" + path + "\"");
    }
    // The object holds its own reference to the value, so it stays valid after the stack is cut
    // back.
    sol::object out(L, -1);
    lua_settop(L, top);
    return out;
}

// Checks the raw type, so a table that is callable through its metatable is refused as well.
void ExpectFunction(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION)
        throw Lua::Error("expected a function, got " + std::string(lua_typename(L, lua_type(L, index))));
}

// Calls fn in protected mode and returns its first result, or nil when it returns none. With 5
// values on the stack at entry, the handler goes to slot 6, the function to 7 and the arguments
// from 8 on.
sol::object CallFunction(const sol::reference& fn, const std::vector<sol::object>& args) {
    lua_State* L = fn.lua_state();
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw Lua::Error("too many arguments for the Lua stack");
    // The handler must lie below the function, at top + 1, where lua_pcall is told to find it. It
    // runs before the failed call unwinds, while a traceback can still be taken.
    lua_pushcfunction(L, &sol::detail::traceback_handler);
    fn.push(L);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        const std::string type = lua_typename(L, lua_type(L, -1));
        lua_settop(L, top);
        throw Lua::Error("expected a function, got " + type);
    }
    for (const sol::object& a : args) a.push(L);
    if (lua_pcall(L, static_cast<int>(args.size()), 1, top + 1) != 0) {
        // The message is copied out before the stack is cut, since the error value may be
        // collected afterwards.
        std::string message = sol::to_text(L, -1);
        lua_settop(L, top);
        throw Lua::Error(Vorn::Scripts::TidyLuaError(std::move(message)));
    }
    sol::object out(L, -1);
    lua_settop(L, top);
    return out;
}

// Short text of a value for error messages; the stack is left as it was. Numbers have their own
// case because lua_tolstring would turn them into strings in place.
std::string Describe(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNUMBER: return Lua::NumberText(lua_tonumber(L, index));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            // Lengths count bytes: 40 are shown in full, while 41 become the first 37 and three
            // dots, again 40 between the quotes.
            if (n > 40) return "\"" + std::string(s, 37) + "...\"";
            return "\"" + std::string(s, n) + "\"";
        }
        default: return std::string("a ") + lua_typename(L, lua_type(L, index));
    }
}

// ---- ScriptResult ----

ScriptResult::ScriptResult(lua_State* L, const char* file, const std::string* root)
    : L_(L), index_(lua_gettop(L)), file_(file), root_(root) {}

// Reads the table now on top of the stack as a part of parent. The parent and the key are kept as
// pointers, so both must outlive this reader. A null key means the table is a list entry at
// position.
ScriptResult::ScriptResult(const ScriptResult& parent, const char* key, int position)
    : L_(parent.L_), index_(lua_gettop(parent.L_)), file_(parent.file_), root_(parent.root_), parent_(&parent),
      key_(key), position_(position) {}

// Builds the path from the outermost reader inwards: a root "menu", the field "tiles" and its
// entry 2 give "menu.tiles[2]".
std::string ScriptResult::Path() const {
    if (!parent_) return root_ ? *root_ : std::string();
    std::string p = parent_->Path();
    if (key_) {
        if (!p.empty()) p += '.';
        p += key_;
    } else {
        p += "[" + std::to_string(position_) + "]";
    }
    return p;
}

// Always throws. A name or a nonzero position adds one more step to the path; with neither, the
// message is about this reader's own table.
void ScriptResult::Fail(const std::string& message, const char* name, int position) const {
    std::string p = Path();
    if (name) {
        if (!p.empty()) p += '.';
        p += name;
    } else if (position != 0) {
        p += "[" + std::to_string(position) + "]";
    }
    if (p.empty()) p = "(what it returned)";
    throw Lua::Error(std::string(file_) + ": " + p + ": " + message);
}

// Pushes the slot's value, nil when absent, and leaves the pop to the caller. Since index_ counts
// from the bottom of the stack, it stays right while other values lie above the table.
void ScriptResult::Push(Slot slot) const {
    if (slot.name) {
        lua_pushstring(L_, slot.name);
        lua_rawget(L_, index_);
    } else {
        lua_rawgeti(L_, index_, slot.position);
    }
}

// The field is required, and numbers are refused even though Lua would convert them. The bytes are
// copied before the pop, because Lua's pointer is only good while the string is still held.
void ScriptResult::String(std::string& out, Slot slot) const {
    Push(slot);
    if (lua_type(L_, -1) != LUA_TSTRING) Fail("expected a string, got " + Describe(L_, -1), slot.name, slot.position);
    size_t n = 0;
    const char* s = lua_tolstring(L_, -1, &n);
    out.assign(s, n);
    lua_pop(L_, 1);
}

// Only nil selects the fallback; a value of another type still fails.
void ScriptResult::String(std::string& out, Slot slot, const std::string& fallback) const {
    Push(slot);
    if (lua_isnil(L_, -1)) {
        out = fallback;
    } else if (lua_type(L_, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L_, -1, &n);
        out.assign(s, n);
    } else {
        Fail("expected a string, got " + Describe(L_, -1), slot.name, slot.position);
    }
    lua_pop(L_, 1);
}

// Reads the value already on top and leaves it there; the slot serves only the error message.
// Numeric strings, NaN and infinities are refused.
double ScriptResult::NumberAt(Slot slot) const {
    if (lua_type(L_, -1) != LUA_TNUMBER) Fail("expected a number, got " + Describe(L_, -1), slot.name, slot.position);
    const double x = lua_tonumber(L_, -1);
    if (!std::isfinite(x)) Fail("expected a finite number", slot.name, slot.position);
    return x;
}

double ScriptResult::Number(const char* name) const {
    Push(name);
    const double x = NumberAt(name);
    lua_pop(L_, 1);
    return x;
}

double ScriptResult::NumberIn(const char* name, double min, double max) const {
    const double x = Number(name);
    if (!(x >= min && x <= max))
        Fail("expected a number from " + Lua::NumberText(min) + " to " + Lua::NumberText(max) + ", got " + Lua::NumberText(x), name);
    return x;
}

int ScriptResult::WholeIn(const char* name, int max) const {
    const double x = Number(name);
    // 2.5 fails because its floor is 2. With the range checked too, the cast below cannot
    // overflow.
    if (x != std::floor(x) || x < 0 || x > max)
        Fail("expected a whole number from 0 to " + std::to_string(max) + ", got " + Lua::NumberText(x), name);
    return static_cast<int>(x);
}

// Peeks at the field only to tell nil from a value; a present value is read again by the strict
// overload.
int ScriptResult::WholeIn(const char* name, int max, int fallback) const {
    Push(name);
    const bool nil = lua_isnil(L_, -1);
    lua_pop(L_, 1);
    return nil ? fallback : WholeIn(name, max);
}

// Nil gives the fallback, but 0, 1 or "true" fail: there is no conversion by truthiness.
bool ScriptResult::Bool(const char* name, bool fallback) const {
    Push(name);
    bool out = fallback;
    if (lua_type(L_, -1) == LUA_TBOOLEAN) out = lua_toboolean(L_, -1) != 0;
    else if (!lua_isnil(L_, -1)) Fail("expected true or false, got " + Describe(L_, -1), name);
    lua_pop(L_, 1);
    return out;
}

void ScriptResult::Color(Vorn::Canvas2D::Rgba& out, const char* name) const {
    std::string text;
    String(text, name);
    if (!ColorByName(text, out))
        Fail("expected a colour (ink, muted, cream, paper, ice, terra, gold, line or \"#RRGGBB\"), got \"" + text + "\"", name);
}

// The field is required and must match a table name exactly. FailIcon throws, so the end of the
// function is not reached.
int ScriptResult::Icon(const char* name) const {
    std::string text;
    String(text, name);
    for (const IconEntry& e : IconNames())
        if (text.size() == std::strlen(e.name) && text == e.name) return e.kind;
    FailIcon(text, name, 0);
}

void ScriptResult::FailIcon(const std::string& text, const char* name, int position) const {
    std::string names;
    for (const IconEntry& e : IconNames()) {
        if (!names.empty()) names += ", ";
        names += e.name;
    }
    Fail("expected an icon (" + names + "), got \"" + text + "\"", name, position);
}

// Refuses keys that are not in names, which catches misspelt fields. Absent fields pass here; the
// reads that follow decide whether they are required.
void ScriptResult::Fields(std::initializer_list<const char*> names) const {
    lua_pushnil(L_);
    while (lua_next(L_, index_) != 0) {
        // Only the key matters. It has to stay on the stack, because lua_next continues from it.
        lua_pop(L_, 1);
        // This test must come before lua_tolstring, which would convert a number key in place and
        // upset the traversal.
        if (lua_type(L_, -1) != LUA_TSTRING) Fail("expected names as keys, got [" + Describe(L_, -1) + "]");
        size_t n = 0;
        const char* key = lua_tolstring(L_, -1, &n);
        bool known = false;
        for (const char* allowed : names)
            if (std::strlen(allowed) == n && std::memcmp(allowed, key, n) == 0) known = true;
        if (!known) {
            std::string joined;
            for (const char* allowed : names) {
                if (!joined.empty()) joined += ", ";
                joined += allowed;
            }
            const std::string keyText(key, n);
            Fail("unknown field (this table takes " + joined + ")", keyText.c_str());
        }
    }
}

// Checks that the table holds exactly the entries 1 to n, with n from min to max, and returns n.
int64_t ScriptResult::List(int64_t min, int64_t max) const {
    int64_t keys = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index_) != 0) {
        lua_pop(L_, 1);
        if (lua_type(L_, -1) != LUA_TNUMBER) {
            const std::string found = Describe(L_, -1);
            lua_pop(L_, 1);
            Fail("expected a list (entries 1, 2, 3...), found the field " + found);
        }
        ++keys;
    }
    const int64_t length = static_cast<int64_t>(lua_objlen(L_, index_));
    // Equal counts alone prove too little: keys 1, 3 and 0.5 make three keys, and Lua may report
    // length 3, yet entry 2 is nil. If every slot up to the length is filled and the counts agree,
    // no other key can exist.
    bool whole = keys == length;
    for (int64_t i = 1; whole && i <= length; ++i) {
        lua_rawgeti(L_, index_, static_cast<int>(i));
        whole = !lua_isnil(L_, -1);
        lua_pop(L_, 1);
    }
    if (!whole) Fail("expected a list (entries 1, 2, 3... with no gaps)");
    if (keys < min || keys > max) {
        if (max == kUnbounded)
            Fail("expected " + std::to_string(min) + " or more entries, got " + std::to_string(keys));
        Fail("expected " + std::to_string(min) + " to " + std::to_string(max) + " entries, got " + std::to_string(keys));
    }
    return keys;
}

// Hands read a child reader for the table in slot. The child is built while its table is on top,
// and read must leave the stack level, or the pop below would remove the wrong value.
void ScriptResult::WithTable(Slot slot, const std::function<void(const ScriptResult&)>& read) const {
    Push(slot);
    if (!lua_istable(L_, -1)) Fail("expected a table, got " + Describe(L_, -1), slot.name, slot.position);
    {
        ScriptResult child(*this, slot.name, slot.name ? 0 : slot.position);
        read(child);
    }
    lua_pop(L_, 1);
}

// Returns the number of entries, or -1 when an optional list is absent, so absent and empty stay
// distinct. A required list that is nil fails the table check. The size is checked before the
// first entry is read.
int64_t ScriptResult::ReadList(const char* field, bool required, int64_t min, int64_t max, const EntryReader& entry) const {
    Push(field);
    if (!required && lua_isnil(L_, -1)) {
        lua_pop(L_, 1);
        return -1;
    }
    if (!lua_istable(L_, -1)) Fail("expected a table, got " + Describe(L_, -1), field);
    int64_t n = 0;
    {
        ScriptResult list(*this, field, 0);
        n = list.List(min, max);
        for (int64_t i = 1; i <= n; ++i) list.WithTable(static_cast<int>(i), entry);
    }
    lua_pop(L_, 1);
    return n;
}

void ScriptResult::TitleEndless(std::string& label, std::string& badge) const {
    WithTable("endless", [&](const ScriptResult& t) {
        t.Fields({"label", "badge"});
        t.String(label, "label");
        t.String(badge, "badge", "");
    });
}

int64_t ScriptResult::TitleTiles(const EntryReader& tile) const { return ReadList("tiles", true, 1, 6, tile); }

// Returns false and leaves the outputs untouched when there is no note. A note needs a title; its
// text and retry label may be missing and then become empty.
bool ScriptResult::BoardNote(std::string& title, std::string& text, std::string& retry) const {
    Push("note");
    const bool nil = lua_isnil(L_, -1);
    lua_pop(L_, 1);
    if (nil) return false;
    WithTable("note", [&](const ScriptResult& t) {
        t.Fields({"title", "text", "retry"});
        t.String(title, "title");
        t.String(text, "text", "");
        t.String(retry, "retry", "");
    });
    return true;
}

bool ScriptResult::BoardYou(std::string& title, std::string& sub) const {
    Push("you");
    const bool nil = lua_isnil(L_, -1);
    lua_pop(L_, 1);
    if (nil) return false;
    WithTable("you", [&](const ScriptResult& t) {
        t.Fields({"title", "sub"});
        t.String(title, "title");
        t.String(sub, "sub", "");
    });
    return true;
}

void ScriptResult::ChapterLink(const char* name, std::string& label, bool& accent, int& icon) const {
    WithTable(name, [&](const ScriptResult& t) {
        t.Fields({"label", "accent", "icon"});
        t.String(label, "label");
        accent = t.Bool("accent", false);
        icon = t.Icon("icon");
    });
}

// Needs exactly three strings and appends each to texts as the first of a pair whose second half
// is empty. Earlier contents of texts are kept.
void ScriptResult::CardStars(std::vector<std::pair<std::string, std::string>>& texts) const {
    Push("stars");
    if (!lua_istable(L_, -1)) Fail("expected a table, got " + Describe(L_, -1), "stars");
    {
        ScriptResult list(*this, "stars", 0);
        list.List(3, 3);
        for (int i = 1; i <= 3; ++i) {
            std::string s;
            list.String(s, i);
            texts.emplace_back(std::move(s), std::string());
        }
    }
    lua_pop(L_, 1);
}

int64_t ScriptResult::CardRows(const EntryReader& row) const { return ReadList("rows", true, 0, 3, row); }
int64_t ScriptResult::CardItems(const EntryReader& item) const { return ReadList("items", true, 0, kUnbounded, item); }
// True for an empty list and false only for an absent one, since ReadList gives 0 and -1 for
// these.
bool ScriptResult::CardButtons(const EntryReader& button) const {
    return ReadList("buttons", false, 0, kUnbounded, button) >= 0;
}
bool ScriptResult::InfoStats(const EntryReader& stat) const { return ReadList("stats", false, 0, 8, stat) >= 0; }
bool ScriptResult::InfoInside(const EntryReader& line) const { return ReadList("inside", false, 0, 8, line) >= 0; }
int64_t ScriptResult::SheetButtons(const EntryReader& button) const { return ReadList("buttons", true, 1, 2, button); }

// With strict set, unknown fields are an error; otherwise they are ignored. The tab is appended
// after its fields have been read, so a failing entry adds nothing to tabs.
void ScriptResult::Tab(int position, std::vector<UiTabName>& tabs, bool strict) const {
    WithTable(position, [&](const ScriptResult& t) {
        if (strict) t.Fields({"name", "icon", "short"});
        UiTabName tab;
        t.String(tab.name, "name");
        tab.icon = t.Icon("icon");
        t.String(tab.shortName, "short", "");
        tabs.push_back(std::move(tab));
    });
}

void ScriptResult::TabName(int position, std::vector<UiTabName>& tabs) const { Tab(position, tabs, false); }
void ScriptResult::BoardTabName(int position, std::vector<UiTabName>& tabs) const { Tab(position, tabs, true); }

}  // namespace Ui
}  // namespace Nivo

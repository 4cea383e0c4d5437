#pragma once
// What the UI scripts hand back, read strictly: the argument values the game passes them, path
// look-ups and calls of entries, and ScriptResult, a reader over a returned table whose every
// failure throws Lua::Error naming the file and the exact place ("ui/menus.lua: title().tiles[2].icon:
// expected an icon (...), got \"x\"").
//
//   lua_settop guard; run the script; ScriptResult root(L, "ui/menus.lua", &rootText);
//   root.Fields({"play", "tiles"}); root.String(play, "play"); root.TitleTiles(readTile);
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

// The objective arguments of the rules (kinds 1 boolean, 2 number, 3 string) as UI arguments;
// any other kind gives a value of kind 0.
std::vector<UiArg> UiArgsOf(const std::vector<UiArg>& objective);

// A tab of the hearth, settings or board screen.
struct UiTabName {
    std::string name;
    int icon = 0;
    std::string shortName;
};

namespace Ui {

// Pushes the arguments (kind 0 as nil); returns the count. The stack grows to hold them; when it
// cannot, a Lua::Error is thrown before anything is pushed.
int PushArgs(lua_State* L, const UiArg* args, int count);
std::vector<sol::object> ArgObjects(lua_State* L, const std::vector<UiArg>& args);

// Pushes exactly one value: the table, then each dotted step's raw field; nil once a step meets
// a value that is not a table.
void GetPath(lua_State* L, const sol::reference& table, const std::string& path);
// The same from the table at a stack index.
void GetPath(lua_State* L, int index, const std::string& path);
// The value at the dotted path; throws Lua::Error "no entry ..." when a step is no table or the
// value is nil.
sol::object FindEntry(const sol::reference& table, const std::string& path);
// Throws Lua::Error "expected a function, got <type>" unless the value at index is a function.
void ExpectFunction(lua_State* L, int index);
// Calls the value with the arguments (protected, with the host's traceback handler); its first
// result. Failures throw Lua::Error with the tidied message.
sol::object CallFunction(const sol::reference& fn, const std::vector<sol::object>& args);

// A value as messages show it: nil, true, 3, "text" (cut to 37 bytes + "..." past 40), a table.
std::string Describe(lua_State* L, int index);

inline constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max();

// A field of the table: a name, or (with a null name) a list position.
struct Slot {
    const char* name = nullptr;
    int position = 0;
    Slot(const char* n) : name(n) {}
    Slot(int p) : position(p) {}
};

class ScriptResult {
public:
    // The root reader over the table on top of L's stack.
    ScriptResult(lua_State* L, const char* file, const std::string* root);
    // A child over the table on top of the stack, under key in parent (or list position).
    ScriptResult(const ScriptResult& parent, const char* key, int position);

    lua_State* State() const { return L_; }
    int Index() const { return index_; }
    std::string Path() const;
    [[noreturn]] void Fail(const std::string& message, const char* name = nullptr, int position = 0) const;

    void String(std::string& out, Slot slot) const;
    void String(std::string& out, Slot slot, const std::string& fallback) const;
    double Number(const char* name) const;
    double NumberIn(const char* name, double min, double max) const;
    int WholeIn(const char* name, int max) const;
    int WholeIn(const char* name, int max, int fallback) const;
    bool Bool(const char* name, bool fallback) const;
    void Color(Vorn::Canvas2D::Rgba& out, const char* name) const;
    int Icon(const char* name) const;
    [[noreturn]] void FailIcon(const std::string& text, const char* name, int position) const;
    void Fields(std::initializer_list<const char*> names) const;
    int64_t List(int64_t min, int64_t max) const;

    using EntryReader = std::function<void(const ScriptResult&)>;

    // The screens' sub-tables and lists.
    void TitleEndless(std::string& label, std::string& badge) const;
    int64_t TitleTiles(const EntryReader& tile) const;
    bool BoardNote(std::string& title, std::string& text, std::string& retry) const;
    bool BoardYou(std::string& title, std::string& sub) const;
    void ChapterLink(const char* name, std::string& label, bool& accent, int& icon) const;
    void CardStars(std::vector<std::pair<std::string, std::string>>& texts) const;
    int64_t CardRows(const EntryReader& row) const;
    int64_t CardItems(const EntryReader& item) const;
    bool CardButtons(const EntryReader& button) const;
    bool InfoStats(const EntryReader& stat) const;
    bool InfoInside(const EntryReader& line) const;
    int64_t SheetButtons(const EntryReader& button) const;
    void TabName(int position, std::vector<UiTabName>& tabs) const;
    void BoardTabName(int position, std::vector<UiTabName>& tabs) const;

    // Reads a list field (required or optional) of tables, each handed to entry; the count, or -1
    // for an optional field that is nil.
    int64_t ReadList(const char* field, bool required, int64_t min, int64_t max, const EntryReader& entry) const;

private:
    void Push(Slot slot) const;  // the field's raw value
    // Pushes the field, which must be a table, and reads it through a child.
    void WithTable(Slot slot, const std::function<void(const ScriptResult&)>& read) const;
    double NumberAt(Slot slot) const;  // pushed value at -1; pops nothing
    void Tab(int position, std::vector<UiTabName>& tabs, bool strict) const;

    lua_State* L_;
    int index_;
    const char* file_;
    const std::string* root_;
    const ScriptResult* parent_ = nullptr;
    const char* key_ = nullptr;
    int position_ = 0;
};

}  // namespace Ui
}  // namespace Nivo

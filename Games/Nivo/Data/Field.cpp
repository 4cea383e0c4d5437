// Checked reads of Lua values. Every operation puts the stack back as it found it, also when it
// throws, since the readers run between protected calls on the script set's own state.
#include "Games/Nivo/Data/Field.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace Nivo::Lua {

namespace {

// Records the stack height and cuts back to it on scope exit, also when Fail throws, so a method
// may push freely once it has one. It must be built before the first push; with a null L it does
// nothing.
struct StackKeep {
    lua_State* L;
    int top;
    explicit StackKeep(lua_State* L) : L(L), top(L ? lua_gettop(L) : 0) {}
    ~StackKeep() {
        if (L) lua_settop(L, top);
    }
};

// Never converts a number in place (lua_tolstring would), so it is safe on keys during lua_next.
std::string DescribeAt(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNUMBER: return NumberText(lua_tonumber(L, index));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            // Up to 40 bytes are shown whole; 41 or more become the first 37 and three dots, which
            // makes 40 again before the quotes.
            std::string text = n > 40 ? std::string(s, 37) + "..." : std::string(s, n);
            return "\"" + text + "\"";
        }
        case LUA_TTABLE: return "a table";
        case LUA_TFUNCTION: return "a function";
        default: return std::string("a ") + lua_typename(L, lua_type(L, index));
    }
}

}  // namespace

std::string NumberText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Fourteen digits hide binary rounding: 0.1 prints as 0.1, where 17 digits would give
    // 0.10000000000000001. 2e9 comes out as 2000000000 and 1e20 as 1e+20.
    out.precision(14);
    out << value;
    return out.str();
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += names[i];
    }
    return out;
}

// Takes over ref as given without duplicating it, so two Fields built from one ref would both
// release it.
Field::Field(lua_State* L, int ref, std::string file, std::string path)
    : ref_(ref), L_(L), file_(std::move(file)), path_(std::move(path)) {}

Field Field::FromTop(lua_State* L, std::string file, std::string path) {
    // luaL_ref pops the value and gives -1 for nil without using a slot, so a nil child is still a
    // Field with a path for its messages.
    return Field(L, luaL_ref(L, LUA_REGISTRYINDEX), std::move(file), std::move(path));
}

Field::~Field() { Release(); }

void Field::Release() {
    // The values -1 and -2 name no slot, so only refs from 0 up are given back. Marking the Field
    // absent afterwards makes a second Release do nothing.
    if (L_ && ref_ >= 0) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
    ref_ = kAbsent;
}

// A copy gets a registry slot of its own. Sharing the number would have both destructors free it,
// and the second could free a slot already reused for another value.
Field::Field(const Field& other) : L_(other.L_), file_(other.file_), path_(other.path_) {
    if (other.L_ && other.ref_ >= 0) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, other.ref_);
        ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    } else {
        ref_ = other.ref_;
    }
}

Field& Field::operator=(const Field& other) {
    if (this != &other) {
        Field copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Field::Field(Field&& other) noexcept
    : ref_(other.ref_), L_(other.L_), file_(std::move(other.file_)), path_(std::move(other.path_)) {
    // Clearing ref_ stops the moved-from Field from freeing the slot that now belongs to this one;
    // with L_ null as well it reads as nil.
    other.ref_ = kAbsent;
    other.L_ = nullptr;
}

Field& Field::operator=(Field&& other) noexcept {
    if (this != &other) {
        Release();
        ref_ = other.ref_;
        L_ = other.L_;
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        other.ref_ = kAbsent;
        other.L_ = nullptr;
    }
    return *this;
}

// Pushes nil when there is no slot, but nothing at all when L_ is null. Callers that go on to use
// index -1 therefore rule that case out first, through IsNil, IsString or RequireTable.
void Field::Push() const {
    if (L_ && ref_ >= 0)
        lua_rawgeti(L_, LUA_REGISTRYINDEX, ref_);
    else if (L_)
        lua_pushnil(L_);
}

bool Field::IsNil() const {
    if (!L_ || ref_ < 0) return true;
    StackKeep keep(L_);
    Push();
    return lua_isnoneornil(L_, -1);
}

bool Field::IsTable() const {
    if (IsNil()) return false;
    StackKeep keep(L_);
    Push();
    return lua_type(L_, -1) == LUA_TTABLE;
}

bool Field::IsString() const {
    if (IsNil()) return false;
    StackKeep keep(L_);
    Push();
    return lua_type(L_, -1) == LUA_TSTRING;
}

std::string Field::Describe() const {
    if (IsNil()) return "nil";
    StackKeep keep(L_);
    Push();
    return DescribeAt(L_, -1);
}

void Field::Fail(const std::string& message) const {
    throw Error(file_ + ": " + (path_.empty() ? std::string("(what the file returns)") : path_) + ": " + message);
}

void Field::RequireTable() const {
    if (!IsTable()) Fail("expected a table, got " + Describe());
}

std::string Field::ChildPath(const std::string& name) const { return path_.empty() ? name : path_ + "." + name; }

sol::table Field::Table() const {
    RequireTable();
    StackKeep keep(L_);
    Push();
    return sol::table(L_, -1);
}

// The raw get skips metatables, so an __index can't supply a value the table itself lacks. FromTop
// pops the child into its own reference, and keep then drops the table beneath it.
Field Field::Get(const std::string& name) const {
    RequireTable();
    StackKeep keep(L_);
    Push();
    lua_pushlstring(L_, name.data(), name.size());
    lua_rawget(L_, -2);
    return FromTop(L_, file_, ChildPath(name));
}

Field Field::At(int64_t index) const {
    RequireTable();
    StackKeep keep(L_);
    Push();
    lua_rawgeti(L_, -1, static_cast<int>(index));
    return FromTop(L_, file_, path_ + "[" + std::to_string(index) + "]");
}

uint64_t Field::Length() const {
    RequireTable();
    StackKeep keep(L_);
    Push();
    return lua_objlen(L_, -1);
}

double Field::Number() const {
    if (IsNil()) Fail("expected a number, got nil");
    StackKeep keep(L_);
    Push();
    if (lua_type(L_, -1) != LUA_TNUMBER) Fail("expected a number, got " + DescribeAt(L_, -1));
    const double v = lua_tonumber(L_, -1);
    if (!std::isfinite(v)) Fail("expected a finite number, got " + NumberText(v));
    return v;
}

int32_t Field::Whole() const {
    const double v = Number();
    // The size is tested before the cast, since converting a double outside int32_t's range is
    // undefined. 1e9 still passes; 2e9 fails with the same message as 2.5.
    if (v != std::floor(v) || std::fabs(v) > 1e9) Fail("expected a whole number, got " + NumberText(v));
    return static_cast<int32_t>(v);
}

int32_t Field::IntRange(int32_t lo, int32_t hi) const {
    const int32_t v = Whole();
    if (v < lo || v > hi)
        Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
             NumberText(v));
    return v;
}

double Field::NumberRange(double lo, double hi) const {
    const double v = Number();
    if (!(v >= lo && v <= hi))
        Fail("expected a number from " + NumberText(lo) + " to " + NumberText(hi) + ", got " + NumberText(v));
    return v;
}

bool Field::Bool() const {
    if (IsNil()) Fail("expected true or false, got nil");
    StackKeep keep(L_);
    Push();
    if (lua_type(L_, -1) != LUA_TBOOLEAN) Fail("expected true or false, got " + DescribeAt(L_, -1));
    return lua_toboolean(L_, -1) != 0;
}

std::string Field::String() const {
    if (!IsString()) Fail("expected a string, got " + Describe());
    StackKeep keep(L_);
    Push();
    size_t n = 0;
    const char* s = lua_tolstring(L_, -1, &n);
    return std::string(s, n);
}

sol::protected_function Field::Function() const {
    if (IsNil()) Fail("expected a function, got nil");
    StackKeep keep(L_);
    Push();
    if (lua_type(L_, -1) != LUA_TFUNCTION) Fail("expected a function, got " + DescribeAt(L_, -1));
    return sol::protected_function(L_, -1);
}

std::vector<std::string> Field::Keys() const {
    RequireTable();
    std::vector<std::string> keys;
    std::string bad;
    {
        StackKeep keep(L_);
        Push();
        const int table = lua_gettop(L_);
        lua_pushnil(L_);
        while (lua_next(L_, table) != 0) {
            // Drops the value and leaves the key on top, where lua_next expects it for the next
            // step.
            lua_pop(L_, 1);
            // Tested before lua_tolstring, which would turn a number key into a string in place
            // and upset lua_next.
            if (lua_type(L_, -1) != LUA_TSTRING) {
                bad = DescribeAt(L_, -1);
                break;
            }
            size_t n = 0;
            const char* s = lua_tolstring(L_, -1, &n);
            keys.emplace_back(s, n);
        }
    }
    if (!bad.empty()) Fail("expected names as keys, got [" + bad + "]");
    // lua_next promises no order, so sorting fixes the result and also which unknown field
    // AllowOnly reports: with keys y, b and a where x and y are allowed, it is a.
    std::sort(keys.begin(), keys.end());
    return keys;
}

void Field::AllowOnly(std::initializer_list<const char*> names) const {
    AllowOnly(std::vector<std::string>(names.begin(), names.end()));
}

void Field::AllowOnly(const std::vector<std::string>& names) const {
    for (const std::string& key : Keys()) {
        if (std::find(names.begin(), names.end(), key) != names.end()) continue;
        // A temporary absent Field carries the path of the offending key, so the message names
        // that key and not just the table.
        Field(L_, kAbsent, file_, ChildPath(key)).Fail("unknown field (this table takes " + JoinNames(names) + ")");
    }
}

// A list passes when its keys are all numbers and their count equals Lua's length. For {1, 2, nil,
// 4} the count is 3 while the length may be 4 or 2, so it fails as having gaps. Only then is the
// count held against min and max, both inclusive.
uint64_t Field::List(uint64_t min, uint64_t max) const {
    RequireTable();
    uint64_t count = 0;
    uint64_t length = 0;
    std::string field;
    {
        StackKeep keep(L_);
        Push();
        const int table = lua_gettop(L_);
        length = lua_objlen(L_, table);
        lua_pushnil(L_);
        while (lua_next(L_, table) != 0) {
            lua_pop(L_, 1);
            if (lua_type(L_, -1) != LUA_TNUMBER) {
                field = DescribeAt(L_, -1);
                break;
            }
            ++count;
        }
    }
    if (!field.empty()) Fail("expected a list (entries 1, 2, 3...), found the field " + field);
    if (length != count) Fail("expected a list (entries 1, 2, 3... with no gaps)");
    if (count < min || count > max) {
        const std::string got = " entries, got " + std::to_string(count);
        if (min == max) Fail("expected " + std::to_string(min) + got);
        if (max == kNoUpperBound) Fail("expected at least " + std::to_string(min) + got);
        Fail("expected " + std::to_string(min) + " to " + std::to_string(max) + got);
    }
    return count;
}

std::vector<double> ReadNumbers(const Field& view, uint64_t n) {
    // Checking the shape first reports a missing or extra entry as a wrong count on the list, not
    // as a nil at one index.
    view.List(n, n);
    std::vector<double> out;
    for (uint64_t i = 1; i <= n; ++i) out.push_back(view.At(static_cast<int64_t>(i)).Number());
    return out;
}

}  // namespace Nivo::Lua

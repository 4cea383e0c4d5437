/*
 * Runs the Lua data files of one load and turns the values in their tables into C++ values.
 * RunDataFile records the path and hands back the file's table; the caller then walks it inside
 * Read, which turns Lua errors into a DataError naming that path. The lenient readers go through
 * Field and can run metamethods, so they rely on Read for the budget and the conversion. The
 * strict readers near the end use raw access and throw plain std::runtime_error, which Read lets
 * through unconverted.
 */
#include "Games/Tamsek/Data/DataLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"

namespace Tamsek {

namespace {
// Longer lists than this are refused rather than walked: no data list comes near it, and a
// __len that claims billions of entries would otherwise run the loader out of memory.
constexpr double kMaxListLength = 1 << 20;
constexpr int kReadBudget = 500000;
}  // namespace

DataLoader::DataLoader(DataSet& data) : data(data) { Vorn::Scripts::OpenSandbox(lua); }

// The text takes loader.path as it stands at the throw, so path must already name the file at
// fault.
void RaiseDataError(const DataLoader& loader, const std::string& message) {
    throw DataError("Tamsek data [" + loader.path + "]: " + message);
}

void DataLoader::Fail(const std::string& message) const { RaiseDataError(*this, message); }

void DataLoader::CheckFinite(double value, const std::string& name) const {
    if (!std::isfinite(value)) Fail("non-finite " + name);
}

// Nothing is cleared here: ids collide until the caller empties seen, which is what lets two
// separate lists use the same id.
void DataLoader::MarkSeen(const std::string& id) {
    if (!seen.insert(id).second) Fail("duplicate id '" + id + "'");
}

sol::table DataLoader::RunDataFile(const std::filesystem::path& file) {
    // Set before the run, so an error in loading or running the file already names it.
    path = file.string();
    sol::protected_function_result result;
    try {
        result = Vorn::Scripts::RunFile(lua, file);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    if (!result.valid()) Fail(Vorn::Scripts::TidyLuaError(result.error_text()));
    // Further return values are ignored, and a file that returns nothing stops at the table check.
    sol::object first = result.get<sol::object>(0);
    if (!IsTable(first)) Fail("file must return a table");
    return sol::table(first);
}

void DataLoader::Read(const std::function<void()>& body) {
    Vorn::Scripts::InstructionBudget budget(lua.lua_state(), kReadBudget);
    try {
        body();
    } catch (const DataError&) {
        throw;
    } catch (const sol::error& e) {
        Fail(Vorn::Scripts::TidyLuaError(e.what()));
    }
}

bool IsTable(const sol::object& value) { return value.valid() && value.get_type() == sol::type::table; }

sol::object Field(const sol::object& table, const char* key) { return sol::table(table).get<sol::object>(key); }

std::string ReadText(const sol::object& table, const char* key, const std::string& fallback) {
    sol::object v = Field(table, key);
    return v.get_type() == sol::type::string ? v.as<std::string>() : fallback;
}

double ReadNumber(const sol::object& table, const char* key, double fallback) {
    sol::object v = Field(table, key);
    return v.get_type() == sol::type::number ? v.as<double>() : fallback;
}

bool ReadFlag(const sol::object& table, const char* key, bool fallback) {
    sol::object v = Field(table, key);
    return v.get_type() == sol::type::boolean ? v.as<bool>() : fallback;
}

// Leaves out untouched on failure. Truncating before the range test lets 2147483647.9 through as
// 2147483647, while 2147483648 is refused; the test also keeps the cast defined.
bool TruncateChecked(double value, int32_t& out) {
    if (!std::isfinite(value)) return false;
    const double t = std::trunc(value);
    if (t < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return false;
    out = static_cast<int32_t>(t);
    return true;
}

int32_t ReadInt(const sol::object& table, const char* key, int32_t fallback, int32_t outOfRange) {
    sol::object v = Field(table, key);
    if (v.get_type() != sol::type::number) return fallback;
    int32_t out = 0;
    return TruncateChecked(v.as<double>(), out) ? out : outOfRange;
}

Color ReadColor(const sol::object& table, const char* key, Color fallback) {
    std::array<float, 3> v = ReadVector(table, key, {fallback.r, fallback.g, fallback.b});
    return Color{v[0], v[1], v[2]};
}

std::array<float, 3> ReadVector(const sol::object& table, const char* key, std::array<float, 3> fallback) {
    sol::object v = Field(table, key);
    if (!IsTable(v)) return fallback;
    sol::table t(v);
    for (int i = 0; i < 3; ++i) {
        sol::object e = t.get<sol::object>(i + 1);
        // Each bad or missing component keeps its own default: {0.5, "x"} over 1, 1, 1 gives 0.5,
        // 1, 1.
        if (e.get_type() == sol::type::number) fallback[i] = static_cast<float>(e.as<double>());
    }
    return fallback;
}

size_t Length(const sol::object& table) {
    if (!IsTable(table)) return 0;
    lua_State* L = table.lua_state();
    const int top = lua_gettop(L);
    table.push();
    // The raw length, which ignores __len, so the metamethod is fetched and called by hand below.
    double n = static_cast<double>(lua_objlen(L, -1));
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__len");
        if (!lua_isnil(L, -1)) {
            lua_pushvalue(L, top + 1);
            if (lua_pcall(L, 1, 1, 0) != 0) {
                // Copied out before lua_settop pops the Lua string it comes from.
                std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in __len";
                lua_settop(L, top);
                throw sol::error(message);
            }
            n = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
        }
    }
    lua_settop(L, top);
    // NaN needs its own test because it compares false with the limit. The stack is already
    // restored, so throwing here leaves nothing behind. A length below 1 gives 0, and 2.7 gives 2.
    if (std::isnan(n) || n > kMaxListLength) throw sol::error("list length out of range");
    return n < 1 ? 0 : static_cast<size_t>(n);
}

std::vector<std::string> ReadStringList(const sol::object& table, const char* key) {
    std::vector<std::string> out;
    sol::object v = Field(table, key);
    if (!IsTable(v)) return out;
    sol::table t(v);
    const size_t n = Length(v);
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
        sol::object e = t.get<sol::object>(static_cast<lua_Integer>(i));
        // A non-string entry becomes an empty string instead of being dropped, so positions still
        // match the Lua list.
        out.push_back(e.get_type() == sol::type::string ? e.as<std::string>() : std::string());
    }
    return out;
}

void ReadList(const sol::object& list, const EntryReader& reader) {
    if (!IsTable(list)) return;
    sol::table t(list);
    lua_State* L = list.lua_state();
    const size_t n = Length(list);
    for (size_t i = 1; i <= n; ++i) {
        sol::object key = sol::make_object(L, static_cast<lua_Integer>(i));
        // Called for a nil entry within 1..n too, so the reader has to cope with nil.
        reader(key, t.get<sol::object>(static_cast<lua_Integer>(i)));
    }
    // Lua gives no fixed order for string keys, so the pairs are gathered and sorted to keep list
    // indices the same on each load. For {a, b, y = c, x = d} the reader gets a, b, d, c. Other
    // keys, such as booleans or numbers past n, are skipped.
    std::vector<std::pair<std::string, sol::object>> keyed;
    t.for_each([&](const sol::object& key, const sol::object& value) {
        if (key.get_type() == sol::type::string) keyed.emplace_back(key.as<std::string>(), value);
    });
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, value] : keyed) reader(sol::make_object(L, name), value);
}

void ReadListField(const sol::object& table, const char* key, const EntryReader& reader) {
    ReadList(Field(table, key), reader);
}

namespace {
sol::object RawField(const sol::table& table, const char* key) { return table.raw_get<sol::object>(key); }

[[noreturn]] void WrongType(const std::string& context, const char* key) {
    // Not a DataError, since no loader is at hand; the caller adds the path.
    throw std::runtime_error(context + ": wrong type for '" + key + "'");
}
}  // namespace

std::string ReadStringField(const sol::table& table, const char* key, const std::string& fallback,
                            const std::string& context) {
    sol::object v = RawField(table, key);
    if (v.get_type() == sol::type::lua_nil) return fallback;
    if (v.get_type() != sol::type::string) WrongType(context, key);
    return v.as<std::string>();
}

double ReadNumberField(const sol::table& table, const char* key, double fallback, const std::string& context) {
    sol::object v = RawField(table, key);
    if (v.get_type() == sol::type::lua_nil) return fallback;
    if (v.get_type() != sol::type::number) WrongType(context, key);
    return v.as<double>();
}

bool ReadEnabledField(const sol::table& table, const std::string& context) {
    sol::object v = RawField(table, "enabled");
    // No default parameter here: an absent flag means disabled.
    if (v.get_type() == sol::type::lua_nil) return false;
    if (v.get_type() != sol::type::boolean) WrongType(context, "enabled");
    return v.as<bool>();
}

}  // namespace Tamsek

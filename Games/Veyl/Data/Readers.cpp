/*
 * Runs a data script, takes the table it returns and turns that table's fields into C++ values.
 * Single values come through Field, which checks that the source can be indexed, charges the
 * instruction budget and hands back a raw object for the Read functions to test by type. Lenient
 * readers answer a bad value with a fallback; the required tuning readers mostly reuse them with a
 * fallback that their own check then refuses. WithScript opens the budget those charges draw on
 * and puts the script's name on Lua errors, so running and reading both belong inside its body.
 */
#include "Games/Veyl/Data/Readers.h"

#include <cmath>
#include <limits>

namespace Veyl {

namespace {

// Work done in C++ for a script's table counts against its budget too.
void Charge(int units) {
    // With no budget open the charge is dropped, so the readers also work on a table outside
    // WithScript.
    if (!Vorn::Scripts::BudgetActive()) return;
    int& counter = Vorn::Scripts::BudgetCounter();
    counter -= units;
    // The last unit cannot be spent: with 4 left, a charge of 4 brings the counter to 0 and
    // throws. The type must be sol::error, as that is what WithScript catches to add the script
    // name.
    if (counter < 1) throw sol::error(Vorn::Scripts::kBudgetMessage);
}

}  // namespace

void ChargeReads(int units) { Charge(units); }

namespace {

// What visiting one list element costs: enough that a list claiming billions of elements runs out
// of budget in well under a second.
constexpr int kElementCost = 100;

// Userdata counts because its metatable can supply __index and __len; IsTable is stricter and
// refuses it.
bool TableLike(sol::type t) { return t == sol::type::table || t == sol::type::userdata; }

}  // namespace

void WithScript(sol::state_view state, const std::string& name, const std::function<void()>& body) {
    Vorn::Scripts::InstructionBudget guard(state.lua_state(), kDataBudget);
    try {
        body();
    } catch (const sol::error& e) {
        // RunTableText throws a plain std::runtime_error that already names the script. It is not
        // caught here, or the name would appear twice.
        throw std::runtime_error("Veyl script " + name + ": " + e.what());
    }
}

sol::table RunTableText(sol::state_view state, const std::string& text, const std::string& name) {
    // The leading @ makes Lua report positions as "name:line:", and text mode refuses precompiled
    // chunks.
    sol::protected_function_result result = state.safe_script(text, "@" + name, sol::load_mode::text);
    if (!result.valid()) throw std::runtime_error("Veyl script " + name + ": " + result.error_text());
    sol::object first = result.get<sol::object>(0);
    // A bare "return" yields no value and is reported like a first value of the wrong type.
    if (result.return_count() < 1 || !IsTable(first))
        throw std::runtime_error("Veyl script " + name + ": expected a table return");
    return sol::table(first);
}

sol::table RunTableScript(sol::state_view state, const Vorn::Scripts::ScriptFolder& folder, const std::string& name) {
    const std::string text = Vorn::Scripts::ReadScript(folder.Resolve(name));
    return RunTableText(state, text, name);
}

sol::object Field(const sol::table& t, const Key& k) {
    // An empty reference is a valid source: Section returns one for a missing table, so a nested
    // read falls through to its default at no charge.
    if (t.lua_state() == nullptr || !TableLike(t.get_type())) return sol::object();
    Charge(4);
    return t.get<sol::object>(k);
}

bool HasField(const sol::table& t, const Key& k) { return FieldType(t, k) != sol::type::lua_nil; }

sol::type FieldType(const sol::table& t, const Key& k) {
    sol::object o = Field(t, k);
    return o.lua_state() == nullptr ? sol::type::lua_nil : o.get_type();
}

bool IsTable(const sol::object& o) { return o.lua_state() != nullptr && o.get_type() == sol::type::table; }

sol::table Section(const sol::table& t, const Key& k) {
    sol::object o = Field(t, k);
    return IsTable(o) ? sol::table(o) : sol::table();
}

namespace {
std::optional<double> NumberOf(const sol::object& o) {
    // The type must match exactly, so the string "3" is not converted to a number as Lua
    // arithmetic would do.
    if (o.lua_state() == nullptr || o.get_type() != sol::type::number) return std::nullopt;
    return o.as<double>();
}
std::optional<std::string> StringOf(const sol::object& o) {
    if (o.lua_state() == nullptr || o.get_type() != sol::type::string) return std::nullopt;
    return o.as<std::string>();
}
}  // namespace

bool ReadBool(const sol::table& t, const Key& k, bool fallback) {
    sol::object o = Field(t, k);
    if (o.lua_state() == nullptr || o.get_type() != sol::type::boolean) return fallback;
    return o.as<bool>();
}

double ReadNumber(const sol::table& t, const Key& k, double fallback) {
    return NumberOf(Field(t, k)).value_or(fallback);
}

int32_t ReadInt(const sol::table& t, const Key& k, int32_t fallback) {
    std::optional<double> v = NumberOf(Field(t, k));
    if (!v || !std::isfinite(*v) || std::floor(*v) != *v) return fallback;
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined behaviour. 12.0 arrives here and gives 12, 12.5 has already failed the floor test,
    // and -3e9 fails now.
    if (*v < double(std::numeric_limits<int32_t>::min()) || *v > double(std::numeric_limits<int32_t>::max()))
        return fallback;
    return static_cast<int32_t>(*v);
}

std::string ReadString(const sol::table& t, const Key& k, const std::string& fallback) {
    return StringOf(Field(t, k)).value_or(fallback);
}

Vec3 AsVec3(const sol::object& value, Vec3 fallback) {
    if (!IsTable(value)) return fallback;
    sol::table v(value);
    Vec3 r;
    // Components sit at keys 1 to 3, not at x, y and z. {1, 2} over a fallback of {0, 0, 9} gives
    // {1, 2, 9}.
    r.x = static_cast<float>(ReadNumber(v, 1, fallback.x));
    r.y = static_cast<float>(ReadNumber(v, 2, fallback.y));
    r.z = static_cast<float>(ReadNumber(v, 3, fallback.z));
    return r;
}

Vec3 ReadVec3(const sol::table& t, const Key& k, Vec3 fallback) { return AsVec3(Field(t, k), fallback); }

std::array<float, 2> ReadPair(const sol::table& t, const Key& k, std::array<float, 2> fallback) {
    sol::object o = Field(t, k);
    if (!IsTable(o)) return fallback;
    sol::table v(o);
    return {static_cast<float>(ReadNumber(v, 1, fallback[0])), static_cast<float>(ReadNumber(v, 2, fallback[1]))};
}

int64_t ListLength(const sol::table& list) {
    lua_State* L = list.lua_state();
    if (L == nullptr || !TableLike(list.get_type())) return 0;
    Charge(kElementCost);
    const int top = lua_gettop(L);
    list.push();
    double n = 0;
    if (luaL_getmetafield(L, -1, "__len")) {
        lua_pushvalue(L, -2);
        // The protected call turns an error in the script's __len into a sol::error instead of a
        // Lua jump across C++ frames.
        if (lua_pcall(L, 1, 1, 0) != 0) {
            std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in __len";
            // The message is copied before the stack is reset, as Lua may free the string once it
            // is popped.
            lua_settop(L, top);
            throw sol::error(message);
        }
        n = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
    } else if (lua_istable(L, -1)) {
        // lua_objlen ignores metamethods, so __len is looked up first. Userdata without __len
        // takes neither branch and has length 0.
        n = static_cast<double>(lua_objlen(L, -1));
    }
    lua_settop(L, top);
    // Written as a negation so that NaN also gives 0. The clamp comes before the cast: 1e300
    // becomes 2147483647, and 2.7 becomes 2.
    if (!(n > 0)) return 0;
    if (n > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(n);
}

void ForEachTable(const sol::object& list, const std::function<bool(const sol::table&)>& each) {
    if (list.lua_state() == nullptr || !TableLike(list.get_type())) return;
    sol::table t(list);
    const int64_t n = ListLength(t);
    for (int64_t i = 1; i <= n; ++i) {
        // With the 4 units Field takes, an element costs 104, so kDataBudget pays for at most
        // about 192,000 of them, whatever length the list claims.
        Charge(kElementCost);
        sol::object element = Field(t, static_cast<lua_Integer>(i));
        if (!IsTable(element)) continue;
        if (!each(sol::table(element))) return;
    }
}

SpawnPoint ReadSpawnPoint(const sol::table& t) {
    SpawnPoint s;
    s.pos = ReadVec3(t, "pos", Vec3{});
    s.yaw = static_cast<float>(ReadNumber(t, "yaw", 0));
    // Falls back to the yaw just read, so yaw must be read first: yaw = 30 alone gives cam_yaw 30.
    s.cam_yaw = static_cast<float>(ReadNumber(t, "cam_yaw", s.yaw));
    s.cam_pitch = static_cast<float>(ReadNumber(t, "cam_pitch", 9));
    return s;
}

std::string KeyText(const Key& k) {
    if (k.kind == Key::text) return k.s;
    if (k.kind == Key::integer) return std::to_string(k.i);
    return "?";
}

void FailTuning(const std::string& what) { throw std::runtime_error("Veyl tuning.lua missing or invalid " + what); }

void CheckTuning(bool condition, const std::string& what) {
    if (!condition) FailTuning(what);
}

std::string RequireTuningString(const sol::table& t, const Key& k) {
    std::string s = ReadString(t, k);
    CheckTuning(!s.empty(), KeyText(k));
    return s;
}

float RequireTuningNumber(const sol::table& t, const Key& k) {
    // The fallback of -1 fails the check below, so a missing, mistyped or negative value ends in
    // the same message.
    const float v = static_cast<float>(ReadNumber(t, k, -1));
    CheckTuning(std::isfinite(v) && v >= 0, KeyText(k));
    return v;
}

std::optional<double> GetTuningNumber(const sol::table& t, const Key& k) { return NumberOf(Field(t, k)); }

Vec3 RequireTuningVec3(const sol::table& t, const Key& k) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vec3 v = ReadVec3(t, k, Vec3{nan, nan, nan});
    CheckTuning(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), KeyText(k));
    return v;
}

void ReadPauseLabels(const sol::table& pause, const std::string& name, int count, std::vector<std::string>& out) {
    sol::table list = Section(pause, name);
    CheckTuning(list.lua_state() != nullptr, "pause." + name);
    CheckTuning(ListLength(list) == count, "pause." + name + " length");
    // From here on out has been resized, so a bad entry leaves it partly filled; a missing table
    // or wrong length leaves it untouched.
    out.assign(static_cast<size_t>(count), std::string());
    for (int i = 1; i <= count; ++i) {
        sol::object e = Field(list, i);
        CheckTuning(e.lua_state() != nullptr && e.get_type() == sol::type::string, "pause." + name + " entry");
        out[static_cast<size_t>(i - 1)] = e.as<std::string>();
    }
}

}  // namespace Veyl

#pragma once
// Running a Veyl data script and reading the table it returns.
//
//   RunTableScript(state, folder, name)   runs Scripts/<name> (a mod's copy first); the table it returns
//   lenient readers                      a missing or mistyped field gives the default, silently
//   required readers                     "Veyl tuning.lua missing or invalid " + what on failure
//   ScriptScope(state, name)             charges the script's run and reads to one instruction budget
//                                        and names the script in a Lua-side failure
//
// Every read may run a metamethod, so reads happen under a ScriptScope; a list's length and each
// element visited also charge the budget, so a huge __len cannot stall the load.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Scripting/Sol.h"

namespace Veyl {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct SpawnPoint {
    Vec3 pos;
    float yaw = 0;
    float cam_yaw = 0;
    float cam_pitch = 9;
};

// Instructions one data script may spend running and being read.
inline constexpr int kDataBudget = 20000000;

using Key = sol::detail::key;

// Opens an instruction budget for one script; a Lua error or budget failure inside `body` comes out
// as "Veyl script " + name + ": " + the message. The loader's own messages pass unchanged.
void WithScript(sol::state_view state, const std::string& name, const std::function<void()>& body);

// Runs the chunk (under the caller's budget) and returns the first value, which must be a table.
sol::table RunTableScript(sol::state_view state, const Vorn::Scripts::ScriptFolder& folder, const std::string& name);
// Same from text already read; the chunk is named "@" + name.
sol::table RunTableText(sol::state_view state, const std::string& text, const std::string& name);

// The field, or nil when `t` is no table (or table-like userdata).
sol::object Field(const sol::table& t, const Key& k);
bool HasField(const sol::table& t, const Key& k);
sol::type FieldType(const sol::table& t, const Key& k);
// The field when it is a table, else an empty reference.
sol::table Section(const sol::table& t, const Key& k);
bool IsTable(const sol::object& o);

bool ReadBool(const sol::table& t, const Key& k, bool fallback);
double ReadNumber(const sol::table& t, const Key& k, double fallback);
// A number with a whole value inside the 32-bit range; anything else gives the fallback.
int32_t ReadInt(const sol::table& t, const Key& k, int32_t fallback);
std::string ReadString(const sol::table& t, const Key& k, const std::string& fallback = {});
Vec3 ReadVec3(const sol::table& t, const Key& k, Vec3 fallback);
std::array<float, 2> ReadPair(const sol::table& t, const Key& k, std::array<float, 2> fallback);
// Elements of a vector-like table value read as numbers, each missing one from the fallback.
Vec3 AsVec3(const sol::object& value, Vec3 fallback);

// The # length (a __len metamethod is honoured), clamped to the 32-bit range.
int64_t ListLength(const sol::table& list);
// Visits elements 1 to n; nil and non-table elements are skipped. `each` returns false to stop.
void ForEachTable(const sol::object& list, const std::function<bool(const sol::table&)>& each);

SpawnPoint ReadSpawnPoint(const sol::table& t);

// Required readers of the tuning tables.
[[noreturn]] void FailTuning(const std::string& what);
void CheckTuning(bool condition, const std::string& what);
std::string RequireTuningString(const sol::table& t, const Key& k);
float RequireTuningNumber(const sol::table& t, const Key& k);
std::optional<double> GetTuningNumber(const sol::table& t, const Key& k);
Vec3 RequireTuningVec3(const sol::table& t, const Key& k);
void ReadPauseLabels(const sol::table& pause, const std::string& name, int count, std::vector<std::string>& out);

// Charges C++ work on a script's tables to the running budget (throws sol::error when it runs out).
void ChargeReads(int units);

// The text of a key for messages.
std::string KeyText(const Key& k);

}  // namespace Veyl

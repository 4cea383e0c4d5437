/*
 * Turns the Lua rules files of a game into one RuleSet and runs its hooks. The loader runs the
 * files in sorted path order in one Lua state and gathers function entries into registry
 * references and number settings into a map, so a later file overwrites an earlier one name by
 * name. A hook call looks up its reference, runs it in protected mode under an instruction budget,
 * and reports failure in the result instead of throwing standard exceptions. The Lua stack is left
 * at the height it had before the call.
 */
#include "Games/Tamsek/Data/RuleSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "Engine/Scripting/LuaText.h"

namespace Tamsek {

RuleSet::RuleSet() {
    // The array has no initializer of its own, and every test for a filled slot is "greater than
    // 0", so the slots must start from a negative value.
    hooks.fill(LUA_NOREF);
    Vorn::Scripts::OpenSandbox(lua);
}

RuleSet::~RuleSet() {
    // The references are released here because the body runs before the members are destroyed,
    // while the Lua state is still open.
    lease.reset();
    settings.clear();
    for (int& ref : hooks) {
        if (ref > 0) luaL_unref(lua.lua_state(), LUA_REGISTRYINDEX, ref);
        ref = LUA_NOREF;
    }
}

double RuleSet::Number(const std::string& name, double fallback) const {
    auto it = settings.find(name);
    return it == settings.end() ? fallback : it->second;
}

HookResult RuleSet::CallHook(Hook hook, int budget, bool leased,
                             const std::function<int(lua_State*, const std::shared_ptr<Vorn::Scripts::Lease>&)>& push,
                             const std::function<void(const sol::object&)>& read) {
    HookResult result;
    const int ref = hooks[static_cast<int>(hook)];
    // Both empty markers, LUA_NOREF and LUA_REFNIL, are negative, so one comparison covers them.
    // The early return leaves called false and touches neither the stack nor the lease.
    if (ref <= 0) return result;
    result.called = true;
    lua_State* L = lua.lua_state();
    const int top = lua_gettop(L);

    // Declared outside the block below, so the lease scope ends only after the budget guard is
    // gone and the stack is reset.
    std::optional<Vorn::Scripts::LeaseScope> scope;
    if (leased) scope.emplace(lease);
    {
        Vorn::Scripts::InstructionBudget guard(L, budget);
        try {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            const int nargs = push ? push(L, lease) : 0;
            // A nonzero status leaves one error object on top of the stack. lua_isstring also
            // accepts numbers; a table or nil gets the fixed text.
            if (lua_pcall(L, nargs, 1, 0) != 0) {
                result.error = Vorn::Scripts::TidyLuaError(lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string");
            } else {
                // The result must be taken before lua_settop drops its stack slot.
                result.value = sol::object(L, -1);
                result.ok = true;
                if (read) read(result.value);
            }
        } catch (const std::exception& e) {
            // The read callback runs after ok was set to true, so an exception from it has to turn
            // the call back into a failure.
            result.ok = false;
            result.error = Vorn::Scripts::TidyLuaError(e.what());
        }
        // Drops the result or error object, and also any arguments left behind when push threw
        // halfway.
        lua_settop(L, top);
    }
    return result;
}

void ReportHookError(Hook hook, const std::string& message) {
    std::fprintf(stderr, "Tamsek rules %s: %s\n", kHookNames[static_cast<int>(hook)], message.c_str());
}

namespace {
constexpr int kLoadBudget = 500000;

[[noreturn]] void Fail(const std::string& file, const std::string& message) {
    throw std::runtime_error("Tamsek rules [" + file + "]: " + message);
}
}  // namespace

std::shared_ptr<RuleSet> LoadRuleSet(const Vorn::Scripts::ScriptFolder& folder) {
    auto rules = std::make_shared<RuleSet>();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : folder.List("rules")) files.push_back(entry.second);
    // Sorts by whole path, so the folder counts before the file name. The order matters because
    // the last file to define a hook or setting wins.
    std::sort(files.begin(), files.end());

    lua_State* L = rules->lua.lua_state();
    for (const std::filesystem::path& path : files) {
        const std::string name = path.filename().string();
        sol::protected_function_result run;
        try {
            run = Vorn::Scripts::RunFile(rules->lua, path);
        } catch (const std::exception& e) {
            Fail(name, e.what());
        }
        if (!run.valid()) Fail(name, Vorn::Scripts::TidyLuaError(run.error_text()));
        sol::object returned = run.get<sol::object>(0);
        if (!returned.valid() || returned.get_type() != sol::type::table) Fail(name, "file must return a table");
        sol::table table(returned);

        // Reading the table may run its metamethods: keep the budget while it is read.
        Vorn::Scripts::InstructionBudget guard(L, kLoadBudget);
        try {
            table.for_each([&](const sol::object& key, const sol::object& value) {
                if (key.get_type() != sol::type::string || value.get_type() != sol::type::function) return;
                const std::string hookName = key.as<std::string>();
                for (int i = 0; i < kHookCount; ++i) {
                    if (hookName != kHookNames[i]) continue;
                    // Frees the reference of an earlier file, which would otherwise stay in the
                    // registry. luaL_ref then pops the function that push put on the stack.
                    if (rules->hooks[i] > 0) luaL_unref(L, LUA_REGISTRYINDEX, rules->hooks[i]);
                    value.push();
                    rules->hooks[i] = luaL_ref(L, LUA_REGISTRYINDEX);
                }
            });
            sol::object settings = table.get<sol::object>("settings");
            if (settings.valid() && settings.get_type() == sol::type::table) {
                sol::table(settings).for_each([&](const sol::object& key, const sol::object& value) {
                    if (key.get_type() != sol::type::string || value.get_type() != sol::type::number) return;
                    const std::string setting = key.as<std::string>();
                    const double v = value.as<double>();
                    // Both ends, 0 and 86400, are allowed. NaN compares false with either bound,
                    // so only the isfinite test catches it.
                    if (!std::isfinite(v) || v < 0 || v > 86400)
                        throw std::invalid_argument("Invalid script setting: " + setting);
                    rules->settings[setting] = v;
                });
            }
        } catch (const std::invalid_argument& e) {
            // Handled apart from Lua errors so that the bad setting's message goes out without the
            // file prefix that Fail adds.
            throw std::runtime_error(e.what());
        } catch (const sol::error& e) {
            Fail(name, Vorn::Scripts::TidyLuaError(e.what()));
        }
    }
    return rules;
}

}  // namespace Tamsek

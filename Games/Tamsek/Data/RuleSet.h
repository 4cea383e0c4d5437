#pragma once
// The rules files of a game (every .lua under Scripts/rules, the active mod's files first) run in
// one private sandboxed state: up to eight hooks and a map of named number settings.
//
//   LoadRuleSet(folder)         throws "Tamsek rules [file]: ..." or "Invalid script setting: " + name
//   RuleSet::Number(name, def)  a setting, or the default
//   RuleSet::CallHook(...)      one protected hook call under a lease and an instruction budget
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Scripting/Sol.h"

namespace Tamsek {

enum class Hook : int {
    OnAdmit = 0,
    OnServe,
    OnWalkout,
    PickCustomer,
    TickIncident,
    OnEvent,
    HandsOnBatch,
    HandsOnInput,
};
inline constexpr int kHookCount = 8;
inline constexpr const char* kHookNames[kHookCount] = {"on_admit",      "on_serve", "on_walkout",     "pick_customer",
                                                       "tick_incident", "on_event", "hands_on_batch", "hands_on_input"};
inline constexpr int kHookBudget = 500000;
inline constexpr int kTickIncidentBudget = 30000;

// What a hook call came to. On success `value` holds the hook's first result (nil when none).
struct HookResult {
    bool called = false;  // false: no rule set or an empty slot, so the built-in path applies
    bool ok = false;
    std::string error;  // the Lua error text when the call or the reading of its result failed
    sol::object value;
};

class RuleSet {
public:
    RuleSet();
    ~RuleSet();
    RuleSet(const RuleSet&) = delete;
    RuleSet& operator=(const RuleSet&) = delete;

    sol::state lua;  // declared first, so it is closed last
    std::array<int, kHookCount> hooks;  // registry references; LUA_NOREF (or LUA_REFNIL) when empty
    std::map<std::string, double> settings;
    std::shared_ptr<Vorn::Scripts::Lease> lease;  // the lease of the hook call under way

    double Number(const std::string& name, double fallback) const;
    bool Has(Hook hook) const { return hooks[static_cast<int>(hook)] > 0; }

    // Calls a hook in protected mode. `push` pushes the arguments and returns their count; with
    // `leased` it runs inside a fresh lease scope, so the context callbacks it builds hold that
    // lease and die when the call returns. `read`, when given, reads the result (at index -1)
    // while the budget still runs; a Lua error it meets counts as the hook's error. The state's
    // debug hook, mask, count and the thread's budget are put back afterwards, also for nested
    // calls made from a callback.
    HookResult CallHook(Hook hook, int budget, bool leased,
                        const std::function<int(lua_State*, const std::shared_ptr<Vorn::Scripts::Lease>&)>& push,
                        const std::function<void(const sol::object&)>& read = {});
    // The same with the hook's own budget (30000 for tick_incident, else 500000).
    HookResult CallHook(Hook hook, bool leased,
                        const std::function<int(lua_State*, const std::shared_ptr<Vorn::Scripts::Lease>&)>& push,
                        const std::function<void(const sol::object&)>& read = {}) {
        return CallHook(hook, hook == Hook::TickIncident ? kTickIncidentBudget : kHookBudget, leased, push, read);
    }
};

std::shared_ptr<RuleSet> LoadRuleSet(const Vorn::Scripts::ScriptFolder& folder);

// "Tamsek rules <hook>: <message>" on standard error, as the simulation logs a failed hook.
void ReportHookError(Hook hook, const std::string& message);

}  // namespace Tamsek

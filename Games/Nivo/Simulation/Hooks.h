#pragma once
// The current-run context that the run object reads while a rules hook runs, and the frame
// every caller sets around its hooks: context, survivor proxies and one instruction budget.
#include <cstdint>
#include <optional>
#include <vector>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Rules.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

struct RunScope {
    Sim* writable = nullptr;  // the run the hook may change; none for questions that only look
    Sim* sim = nullptr;       // the run the hook looks at; none while no hook runs
    int32_t hook = kHookCount;
    void* data = nullptr;
    std::vector<TreeRule>* treeRules = nullptr;  // setup only
    const Rules* rules = nullptr;
};

// The one context of the process.
RunScope& CurrentRun();

// Saves the context and the Lua hook and budget, sets the new context and the frame's budget;
// the destructor puts everything back, also when a hook throws.
class HookFrame {
public:
    HookFrame(Sim& sim, int32_t hook, void* data);
    ~HookFrame();
    HookFrame(const HookFrame&) = delete;
    HookFrame& operator=(const HookFrame&) = delete;
    const Rules& rules() const { return *rules_; }

private:
    RunScope saved_;
    const Rules* rules_;
    std::optional<Vorn::Scripts::InstructionBudget> budget_;
};

// Whether the run's rules have a hook of this kind (a frame for none costs nothing).
inline bool HasHooks(const Sim& sim, int32_t hook) {
    return sim.rules && !sim.rules->hooks[static_cast<size_t>(hook)].empty();
}

}  // namespace Nivo

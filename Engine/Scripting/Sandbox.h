#pragma once
// What every script host shares: the sandbox that strips a fresh state down to what game scripts
// may use, the per-thread instruction budget that stops a runaway script, and the leases that make
// native callbacks handed to a hook unusable once that hook has returned.
//
//   OpenSandbox(state)            base, math, table, string and jit; JIT off; unsafe globals removed
//   InstructionBudget(L, budget)  scope guard: count hook every 1000 instructions on L
//   BudgetHook                    the hook; raises kBudgetMessage when the thread's budget runs out
//   KeepBudgetHook(L)             leaves BudgetHook on L between guards, so a guard only resets it
//   MeteredScope                  a budget for the metered library loops only, with no count hook
//   Lease, LeaseScope(slot)       alive flag of one hook call, and the scope that owns it
//   Guarded<Op>::Wrap(lease, fn)  fn, refusing with kExpiredMessage once the lease has ended
#include "Engine/Scripting/Sol.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Vorn::Scripts {

inline constexpr const char* kBudgetMessage =
    "Lua instruction budget exceeded; simplify the loop or use a graph Wait node";
inline constexpr const char* kExpiredMessage = "Script context expired; use the context passed to this hook";

// Prepares a fresh state for game scripts; call it before anything else is bound or run.
// Code in a sandboxed state always runs interpreted, so budgets apply to it; its memory is
// capped and its library loops metered (ScriptLimits.h).
void OpenSandbox(sol::state_view state);

// Instructions the running guarded call may still execute on this thread.
int& BudgetCounter();
// True while an InstructionBudget guard or a MeteredScope is open on this thread.
bool BudgetActive();

// Charges the thread's budget while a guard is open; does nothing between guards.
void BudgetHook(lua_State* L, lua_Debug* ar);

// Installs BudgetHook on L for good, for a state whose every call runs under a guard. Changing
// a state's hook kind rewrites the interpreter's dispatch table, which costs more than a short
// hook call; with the hook kept, a guard's install and restore only reset the hook's count.
void KeepBudgetHook(lua_State* L);

class InstructionBudget {
public:
    InstructionBudget(lua_State* L, int budget);
    ~InstructionBudget();
    InstructionBudget(const InstructionBudget&) = delete;
    InstructionBudget& operator=(const InstructionBudget&) = delete;

private:
    lua_State* L_;
    lua_Hook previousHook_;
    int previousMask_;
    int previousCount_;
    int previousBudget_;
    bool previousActive_;
};

// Opens the thread's budget for the metered library loops (the pattern functions, string.rep,
// table.sort and table.concat, ScriptLimits.h) without a count hook, for a host that bounds
// the Lua instructions of its calls in another way. Nests like InstructionBudget.
class MeteredScope {
public:
    explicit MeteredScope(int budget);
    ~MeteredScope();
    MeteredScope(const MeteredScope&) = delete;
    MeteredScope& operator=(const MeteredScope&) = delete;

private:
    int previousBudget_;
    bool previousActive_;
};

struct Lease {
    bool alive = false;
};

class LeaseScope {
public:
    explicit LeaseScope(std::shared_ptr<Lease>& slot);
    ~LeaseScope();
    LeaseScope(const LeaseScope&) = delete;
    LeaseScope& operator=(const LeaseScope&) = delete;

private:
    std::shared_ptr<Lease>& slot_;
    std::shared_ptr<Lease> previous_;
};

// Over the type of a callable's call operator (or the callable's type itself).
template <class Op>
struct Guarded : Guarded<decltype(&Op::operator())> {};

template <class C, class R, class... A>
struct Guarded<R (C::*)(A...) const> {
    template <class F>
    static std::function<R(A...)> Wrap(std::shared_ptr<Lease> lease, F fn) {
        return [lease = std::move(lease), fn = std::move(fn)](A... args) -> R {
            if (!lease || !lease->alive) throw std::runtime_error(kExpiredMessage);
            return fn(std::forward<A>(args)...);
        };
    }
};
template <class C, class R, class... A>
struct Guarded<R (C::*)(A...)> {
    template <class F>
    static std::function<R(A...)> Wrap(std::shared_ptr<Lease> lease, F fn) {
        return [lease = std::move(lease), fn = std::move(fn)](A... args) mutable -> R {
            if (!lease || !lease->alive) throw std::runtime_error(kExpiredMessage);
            return fn(std::forward<A>(args)...);
        };
    }
};
template <class R, class... A>
struct Guarded<R (*)(A...)> {
    static std::function<R(A...)> Wrap(std::shared_ptr<Lease> lease, R (*fn)(A...)) {
        return [lease = std::move(lease), fn](A... args) -> R {
            if (!lease || !lease->alive) throw std::runtime_error(kExpiredMessage);
            return fn(std::forward<A>(args)...);
        };
    }
};

}  // namespace Vorn::Scripts

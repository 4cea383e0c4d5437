// The sandbox, the instruction budget and the leases.
#include "Engine/Scripting/Sandbox.h"

#include <luajit.h>

#include <cstddef>

#include "Engine/Scripting/ScriptLimits.h"

namespace Vorn::Scripts {

void OpenSandbox(sol::state_view state) {
    lua_State* L = state.lua_state();
    state.open_libraries(sol::lib::base, sol::lib::math, sol::lib::table, sol::lib::string, sol::lib::jit);

    // Count hooks do not fire in compiled traces, so a budgeted state must never compile.
    int top = lua_gettop(L);
    if (luaL_loadbufferx(L, "jit.off(); jit.flush()", 22, "=(sandbox)", "t") == 0) lua_pcall(L, 0, 0, 0);
    lua_settop(L, top);
    // The same switch through the C API, in case a script later reaches a compiled path anyway.
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);

    static const char* const removed[] = {"jit",    "dofile",  "loadfile", "load",      "loadstring", "collectgarbage",
                                          "newproxy", "io",    "os",       "ffi",       "debug",      "package",
                                          "require", "coroutine", "pcall", "xpcall",    "getfenv",    "setfenv"};
    for (const char* name : removed) {
        lua_pushnil(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    lua_getfield(L, LUA_GLOBALSINDEX, "math");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, "random");
        lua_pushnil(L);
        lua_setfield(L, -2, "randomseed");
    }
    lua_settop(L, top);
    InstallScriptLimits(L);
    LimitMemory(L, ScriptMemoryLimit());
}

int& BudgetCounter() {
    thread_local int counter = 0;
    return counter;
}

namespace {
bool& ActiveFlag() {
    thread_local bool active = false;
    return active;
}

// Where the outermost guard of this thread was opened: the hook measures the C stack a
// guarded call has used from there, so that recursion through host functions bound to Lua
// (which the library's depth count cannot see) ends in a Lua error, not a stack overflow.
const char*& StackBase() {
    thread_local const char* base = nullptr;
    return base;
}
constexpr std::ptrdiff_t kMaxScriptStack = std::ptrdiff_t(3) << 20;
}  // namespace

bool BudgetActive() { return ActiveFlag(); }

void BudgetHook(lua_State* L, lua_Debug*) {
    if (!ActiveFlag()) return;  // a kept hook between guards
    const char here = 0;
    if (StackBase() && StackBase() - &here > kMaxScriptStack) luaL_error(L, "%s", kCCallMessage);
    int& counter = BudgetCounter();
    counter -= 1000;
    if (counter < 1) luaL_error(L, "%s", kBudgetMessage);
}

namespace {
constexpr int kHookMask = LUA_MASKCOUNT, kHookCount = 1000;
}  // namespace

void KeepBudgetHook(lua_State* L) { lua_sethook(L, &BudgetHook, kHookMask, kHookCount); }

// BudgetHook is only ever installed with the count mask every 1000 instructions, so finding it
// is knowing its mask and count.
InstructionBudget::InstructionBudget(lua_State* L, int budget)
    : L_(L),
      previousHook_(lua_gethook(L)),
      previousMask_(previousHook_ == &BudgetHook ? kHookMask : lua_gethookmask(L)),
      previousCount_(previousHook_ == &BudgetHook ? kHookCount : lua_gethookcount(L)),
      previousBudget_(BudgetCounter()),
      previousActive_(ActiveFlag()) {
    BudgetCounter() = budget;
    if (!ActiveFlag()) {
        const char marker = 0;
        StackBase() = &marker;
    }
    ActiveFlag() = true;
    lua_sethook(L, &BudgetHook, kHookMask, kHookCount);
}

InstructionBudget::~InstructionBudget() {
    // A kept hook outside every guard is dormant; it need not be reinstalled to be reset.
    if (previousActive_ || previousHook_ != &BudgetHook) lua_sethook(L_, previousHook_, previousMask_, previousCount_);
    BudgetCounter() = previousBudget_;
    ActiveFlag() = previousActive_;
    if (!previousActive_) StackBase() = nullptr;
    // A script stopped by the memory cap leaves its garbage behind; collect it now, so the
    // state's next call starts with room again.
    // Protected, since a finalizer could raise an error and this runs in a destructor.
    if (TakeMemoryRefusal(L_)) {
        const int top = lua_gettop(L_);
        lua_cpcall(L_, [](lua_State* L) { return lua_gc(L, LUA_GCCOLLECT, 0), 0; }, nullptr);
        lua_settop(L_, top);
    }
}

MeteredScope::MeteredScope(int budget) : previousBudget_(BudgetCounter()), previousActive_(ActiveFlag()) {
    BudgetCounter() = budget;
    ActiveFlag() = true;
}

MeteredScope::~MeteredScope() {
    BudgetCounter() = previousBudget_;
    ActiveFlag() = previousActive_;
}

LeaseScope::LeaseScope(std::shared_ptr<Lease>& slot) : slot_(slot), previous_(slot) {
    auto fresh = std::make_shared<Lease>();
    fresh->alive = true;
    slot_ = std::move(fresh);
}

LeaseScope::~LeaseScope() {
    if (slot_) slot_->alive = false;
    slot_ = std::move(previous_);
}

}  // namespace Vorn::Scripts

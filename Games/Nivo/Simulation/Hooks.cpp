// The hook frame and the calls into rules hooks.
#include "Games/Nivo/Simulation/Hooks.h"

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Simulation/RunApi.h"

namespace Nivo {

namespace {
// Wraps calls from the simulation into the rules' Lua functions. A HookFrame puts the run into the
// one process-wide context, refreshes the survivor proxies and starts the instruction budget.
// Inside it, a Call method pushes the function, the run table and its arguments, and a failed call
// becomes a C++ exception. The frame must therefore outlive the calls made in it.
constexpr int kFrameBudget = 2000000;

// Relies on the order of the hook kinds: those before kFirstQuestion, and the block from slide to
// stone, may change the run.
bool ChangesRun(int32_t hook) {
    return hook < kFirstQuestion || (hook >= RulesHook::slide && hook <= RulesHook::stone);
}

// A building table: id (the pad's name, "grown" or absent), index, kind, x, y.
void PushBuilding(lua_State* L, int32_t pad, int32_t kind, double x, double y, bool grownId) {
    // Each lua_setfield takes the value off the stack, so the table is always at -2 under the next
    // value.
    lua_createtable(L, 0, 5);
    if (pad >= 0 && pad < kPadCount) {
        lua_pushstring(L, Lua::PadNames[static_cast<size_t>(pad)]);
        lua_setfield(L, -2, "id");
    } else if (grownId) {
        lua_pushstring(L, "grown");
        lua_setfield(L, -2, "id");
    }
    lua_pushnumber(L, pad);
    lua_setfield(L, -2, "index");
    lua_pushstring(L, BuildKindName(kind));
    lua_setfield(L, -2, "kind");
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
}

}  // namespace

RunScope& CurrentRun() {
    static RunScope scope;
    return scope;
}

// The old context is copied before anything changes, so frames can nest and each one restores its
// outer frame.
HookFrame::HookFrame(Sim& sim, int32_t hook, void* data) : saved_(CurrentRun()), rules_(sim.rules) {
    RunScope& scope = CurrentRun();
    scope.writable = ChangesRun(hook) ? &sim : nullptr;
    scope.sim = &sim;
    scope.hook = hook;
    scope.data = data;
    // For setup, data must point to a vector of TreeRule; the cast can't check it.
    scope.treeRules = hook == RulesHook::setup ? static_cast<std::vector<TreeRule>*>(data) : nullptr;
    scope.rules = rules_;
    try {
        RunApi::EnsureRunTable(*rules_);
        // A constructor that throws gets no destructor call, so the context has to be put back
        // here.
        RunApi::SyncSurvivors(rules_->L, rules_->runTable, sim.params.survivors);
    } catch (...) {
        CurrentRun() = saved_;
        throw;
    }
    // Started last, so the upkeep above isn't charged to the scripts.
    budget_.emplace(rules_->L, kFrameBudget);
}

HookFrame::~HookFrame() {
    // Undone in the reverse order of the constructor.
    budget_.reset();
    CurrentRun() = saved_;
}

void Sim::RunHooks(int32_t hook, void* data) {
    if (!HasHooks(*this, hook)) return;
    HookFrame frame(*this, hook, data);
    for (int ref : rules->hooks[static_cast<size_t>(hook)]) rules->CallHook(ref, hook, 0);
}

namespace {

void Call(const Rules& rules, int ref, int32_t hook, int args, int results) {
    lua_State* L = rules.L;
    // The function and the run table sit below the arguments already pushed.
    if (lua_pcall(L, args + 1, results, 0) != 0) {
        std::string message = "an error that is not a message";
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            // Copied before the pop, since Lua may free the string once it leaves the stack.
            message.assign(s, n);
        }
        lua_pop(L, 1);
        throw Lua::Error("Hollowmere's rules (" + rules.label + ", " + RulesHookName(hook) +
                         "): " + Vorn::Scripts::TidyLuaError(message));
    }
    (void)ref;
}

void PushHook(const Rules& rules, int ref) {
    lua_rawgeti(rules.L, LUA_REGISTRYINDEX, ref);
    lua_rawgeti(rules.L, LUA_REGISTRYINDEX, rules.runTable);
}

}  // namespace

// Results stay on the Lua stack for the caller to read and pop.
void Rules::CallHook(int ref, int32_t hook, int results) const {
    PushHook(*this, ref);
    Call(*this, ref, hook, 0, results);
}

void Rules::CallNight(int ref, int32_t night) const {
    PushHook(*this, ref);
    lua_pushnumber(L, night);
    Call(*this, ref, RulesHook::night, 1, 0);
}

void Rules::CallDawn(int ref, int32_t day) const {
    PushHook(*this, ref);
    lua_pushnumber(L, day);
    Call(*this, ref, RulesHook::dawn, 1, 0);
}

void Rules::CallHour(int ref, int32_t night) const {
    PushHook(*this, ref);
    lua_pushnumber(L, night);
    Call(*this, ref, RulesHook::hour, 1, 0);
}

void Rules::CallBuilt(int ref, int32_t pad, int32_t kind, double x, double y) const {
    PushHook(*this, ref);
    PushBuilding(L, pad, kind, x, y, true);
    Call(*this, ref, RulesHook::built, 1, 0);
}

void Rules::CallFreed(int ref, int32_t survivorIndex) const {
    PushHook(*this, ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, runTable);
    lua_getfield(L, -1, "survivors");
    lua_rawgeti(L, -1, survivorIndex + 1);
    // The stack holds run, survivors, survivor. This moves the survivor into the run's place, and
    // the pop drops the list, leaving one argument.
    lua_replace(L, -3);
    lua_pop(L, 1);
    Call(*this, ref, RulesHook::freed, 1, 0);
}

void Rules::CallFireOut(int ref, int32_t pad, int32_t kind, double x, double y) const {
    PushHook(*this, ref);
    PushBuilding(L, pad, kind, x, y, false);
    Call(*this, ref, RulesHook::fire_out, 1, 0);
}

void Rules::CallRegrown(int ref, int32_t treeIndex) const {
    PushHook(*this, ref);
    // Lua counts from 1, so tree 0 is passed as 1.
    lua_pushnumber(L, treeIndex + 1);
    Call(*this, ref, RulesHook::regrown, 1, 0);
}

void Rules::CallBoat(int ref, int32_t pick) const {
    PushHook(*this, ref);
    // Any pick other than 1 or 2 reads as logs.
    lua_pushstring(L, pick == 1 ? "survivor" : pick == 2 ? "tools" : "logs");
    Call(*this, ref, RulesHook::boat, 1, 0);
}

void Rules::CallBoon(int ref, const char* id) const {
    PushHook(*this, ref);
    lua_pushstring(L, id);
    Call(*this, ref, RulesHook::boon, 1, 0);
}

}  // namespace Nivo

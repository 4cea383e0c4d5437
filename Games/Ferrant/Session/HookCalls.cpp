// The calls into the game table's hooks. Each runs protected and under its own instruction
// budget (HookWatch.h), so a runaway loop in a hook is an ordinary failure: the session keeps
// the tidied error, reports a "lua" crash, silences the sounds and calls no hook again until the
// scripts reload.
#include <optional>

#include "Engine/Audio/Device.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Ferrant/Session/HookWatch.h"
#include "Games/Ferrant/Session/Session.h"

namespace Ferrant {

// Calls one hook of the script host, chosen by member pointer. push puts the arguments on the Lua
// stack and must return exactly how many it pushed, because lua_pcall finds the function just
// below them. True means the hook ran to its end; false means it was not called or failed.
template <class Push>
bool Session::RunHook(sol::protected_function ScriptHost::*which, Push&& push) {
    if (!host || !scriptError.empty() || !(host.get()->*which).valid()) return false;
    const sol::protected_function& hook = host.get()->*which;
    lua_State* L = host->lua.lua_state();
    const int top = lua_gettop(L);
    // The handler goes below the hook, at top + 1. With top = 0 it is slot 1, the hook slot 2 and
    // the arguments start at 3.
    lua_pushcfunction(L, &sol::detail::traceback_handler);
    hook.push(L);
    const int args = push(L);
    int status = 0;
    if (hookBudget > 0) {
        // A HookWatch owns a thread, so it is kept between calls and rebuilt only when the budget
        // changes.
        if (!hookWatch || hookWatch->budget() != hookBudget)
            hookWatch = std::make_unique<HookWatch>(kHookGraceMs, hookBudget, kHookLibraryBudget);
        // The scope must last for the whole lua_pcall; its end takes away any count hook the watch
        // thread has set.
        HookWatch::Scope watched(*hookWatch, L);
        status = lua_pcall(L, args, LUA_MULTRET, top + 1);
    } else {
        status = lua_pcall(L, args, LUA_MULTRET, top + 1);
    }
    if (status == 0 || status == LUA_YIELD) {
        // LUA_MULTRET leaves all results on the stack; this drops them together with the handler.
        lua_settop(L, top);
        return true;
    }
    // Copied out before the stack is cut back, which removes the error value.
    const std::string message = sol::to_text(L, -1);
    lua_settop(L, top);
    HookFailed(message);
    return false;
}

// Setting scriptError is what makes RunHook refuse every later call.
void Session::HookFailed(const std::string& message) {
    scriptError = Vorn::Scripts::TidyLuaError(message);
    crashReport = Vorn::Crash::Report("lua", scriptError, message);
    crashFrames = 0;
    if (audioDevice) audioDevice->Trigger(Vorn::Audio::FadeAllCommand);  // fade every voice out
    music->Stop(0.08);
}

bool Session::CallKey(const char* name) {
    return RunHook(&ScriptHost::key, [&](lua_State* L) {
        lua_pushstring(L, name);
        return 1;
    });
}

// Uses the same hook as CallKey, with true as a second argument; for a first press that argument
// is nil.
bool Session::CallKeyRepeat(const char* name) {
    return RunHook(&ScriptHost::key, [&](lua_State* L) {
        lua_pushstring(L, name);
        lua_pushboolean(L, 1);
        return 2;
    });
}

bool Session::CallPointer(const char* kind, double x, double y) {
    return RunHook(&ScriptHost::pointer, [&](lua_State* L) {
        lua_pushstring(L, kind);
        lua_pushnumber(L, x);
        lua_pushnumber(L, y);
        return 3;
    });
}

bool Session::CallWheel(double x, double y, double turn) {
    return RunHook(&ScriptHost::pointer, [&](lua_State* L) {
        lua_pushliteral(L, "wheel");
        lua_pushnumber(L, x);
        lua_pushnumber(L, y);
        lua_pushnumber(L, turn);
        return 4;
    });
}

bool Session::CallFrame(double dt) {
    return RunHook(&ScriptHost::frame, [&](lua_State* L) {
        lua_pushnumber(L, dt);
        return 1;
    });
}

bool Session::CallDraw() {
    return RunHook(&ScriptHost::draw, [](lua_State*) { return 0; });
}

bool Session::CallUi() {
    return RunHook(&ScriptHost::ui, [](lua_State*) { return 0; });
}

// Kept apart from RunHook because it needs the hook's result, and a failure here must not set
// scriptError and stop the game.
std::string Session::CallStats() {
    if (!host || !scriptError.empty() || !host->stats.valid()) return {};
    lua_State* L = host->lua.lua_state();
    const int top = lua_gettop(L);
    host->stats.push(L);
    std::string text;
    {
        // A hookBudget of 0 lifts the limit in RunHook, but here it falls back to kHookBudget.
        Vorn::Scripts::InstructionBudget budget(L, hookBudget > 0 ? hookBudget : kHookBudget);
        // A failing stats hook only leaves the line without its text.
        if (lua_pcall(L, 0, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            // Copied by length, so zero bytes survive, and before lua_settop lets go of the
            // string.
            text.assign(s, n);
        }
    }
    lua_settop(L, top);
    return text;
}

}  // namespace Ferrant

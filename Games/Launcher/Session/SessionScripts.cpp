// Loading the launcher scripts into a fresh sandbox, replacing them on a reload, and the one
// guarded way into their hooks.
#include <cstdio>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Launcher/Session/Session.h"

namespace Launcher {

namespace fs = std::filesystem;

// Everything is built in `fresh` and put in place only at the end, so a failed load throws with
// the previous scripts still in scripts_. Calling this directly lets the exception out;
// ReloadScripts catches it.
void Session::LoadScripts() {
    auto fresh = std::make_unique<Scripts>();
    const fs::path folder = fs::path(spec_.dir) / "Scripts";
    fresh->modules.scriptRoot = Vorn::Package::AssetPath(folder);
    fresh->modules.sourcesOnly = true;
    sol::state& lua = fresh->lua;
    Vorn::Scripts::OpenSandbox(lua);
    Vorn::Scripts::InstallRequire(lua, fresh->modules);
    Bind(lua);

    std::string error;
    {
        // The budget covers main.lua, the modules it requires and the reading of the hook table
        // below, since a metamethod there can run Lua code too.
        Vorn::Scripts::InstructionBudget budget(lua.lua_state(), kLoadBudget);
        try {
            sol::protected_function require = lua["require"];
            sol::protected_function_result result = require("main");
            if (!result.valid()) {
                error = Vorn::Scripts::TidyLuaError(result.error_text());
            } else if (result.get<sol::object>(0).get_type() != sol::type::table) {
                // Reached when main.lua returns nothing, or a value such as a number. The type is
                // checked before the conversion to a table.
                error = "main.lua: expected the file to return the launcher's table";
            } else {
                sol::table hooks = result.get<sol::object>(0);
                fresh->frame = hooks.get<sol::object>("frame");
                fresh->ui = hooks.get<sol::object>("ui");
                fresh->pointer = hooks.get<sol::object>("pointer");
                fresh->key = hooks.get<sol::object>("key");
                // The Lua name is "char", a reserved word in C++, so the field is called text.
                fresh->text = hooks.get<sol::object>("char");
                fresh->stats = hooks.get<sol::object>("stats");
                fresh->probe = hooks.get<sol::object>("probe");
                // Only these two hooks are required. An absent one of the others stays invalid,
                // and CallHook then returns false without raising an error.
                if (!fresh->frame.valid() || !fresh->ui.valid()) error = "main.lua: the table it returns needs frame and ui";
            }
        } catch (const std::exception& e) {  // a metamethod of the returned table failed
            error = Vorn::Scripts::TidyLuaError(e.what());
        }
    }

    // Also after a failure, so that saving any file this load read tries again.
    std::vector<Vorn::Scripts::FileStamp> stamps;
    for (const fs::path& file : fresh->modules.loadedFiles) stamps.emplace_back(file);
    stamps_ = std::move(stamps);

    if (!error.empty())
        throw std::runtime_error("The launcher's scripts (" + folder.generic_string() + "): " + error);
    // Replacing scripts_ destroys the old Lua state, so a load must not run from inside one of its
    // hooks. Clearing the error is what lets CallHook through again.
    scripts_ = std::move(fresh);
    scriptError_.clear();
    ++loadCount_;
}

void Session::ReloadScripts() {
    try {
        LoadScripts();
        std::printf("LAUNCHER scripts reloaded (%d files)\n", static_cast<int>(stamps_.size()));
        std::fflush(stdout);
    } catch (const std::exception& e) {
        // A non-empty scriptError_ is the stop switch: the old scripts stay loaded, but CallHook
        // refuses them until a load succeeds.
        scriptError_ = e.what();
        std::fprintf(stderr, "LAUNCHER scripts: %s\n", scriptError_.c_str());
        std::fflush(stderr);
    }
}

template <class... A>
bool Session::CallHook(const sol::protected_function& hook, A&&... args) {
    // False covers no scripts, stopped scripts, an absent hook and a failing one; true means the
    // hook ran to its end.
    if (!scripts_ || !scriptError_.empty() || !hook.valid()) return false;
    // Declared outside the braces so that it outlives the budget, which ends before the error is
    // handled.
    sol::protected_function_result result;
    {
        Vorn::Scripts::InstructionBudget budget(scripts_->lua.lua_state(), kHookBudget);
        result = hook(std::forward<A>(args)...);
    }
    if (result.valid()) return true;
    HookFailed(result.error_text());
    return false;
}

void Session::HookFailed(const std::string& raw) {
    scriptError_ = Vorn::Scripts::TidyLuaError(raw);
    // An empty scriptError_ means the scripts are running, so an error without a message needs a
    // text or the hooks would go on being called.
    if (scriptError_.empty()) scriptError_ = "a hook failed without a message";
    Vorn::Crash::Report("lua", scriptError_, raw);
    std::fprintf(stderr, "LAUNCHER scripts: %s\n", scriptError_.c_str());
    std::fflush(stderr);
}

// The scripts_ test here, and in the calls below, is not a repeat of CallHook's: scripts_->pointer
// is evaluated before CallHook is entered, and would dereference null.
bool Session::CallPointer(const char* kind, double x, double y) {
    return scripts_ && CallHook(scripts_->pointer, kind, x, y);
}
bool Session::CallWheel(double x, double y, double amount) {
    return scripts_ && CallHook(scripts_->pointer, "wheel", x, y, amount);
}
bool Session::CallKey(const std::string& name) { return scripts_ && CallHook(scripts_->key, name); }
bool Session::CallChar(const std::string& text) { return scripts_ && CallHook(scripts_->text, text); }
bool Session::CallFrame(double step) { return scripts_ && CallHook(scripts_->frame, step); }
// The same hook as CallFrame, with a second argument of true to mark a hidden window.
bool Session::CallIdleFrame(double seconds) { return scripts_ && CallHook(scripts_->frame, seconds, true); }
bool Session::CallUi() { return scripts_ && CallHook(scripts_->ui); }

// The line is printed in every case, with the hook's text added only if it returned a string. A
// failing stats hook does not go through HookFailed, so it does not stop the scripts.
void Session::ReportRun() {
    std::string line = "LAUNCHER stats:";
    if (scripts_ && scriptError_.empty() && scripts_->stats.valid()) {
        sol::protected_function_result result;
        {
            Vorn::Scripts::InstructionBudget budget(scripts_->lua.lua_state(), kHookBudget);
            result = scripts_->stats();
        }
        if (result.valid() && result.get<sol::object>(0).get_type() == sol::type::string)
            line += " " + result.get<std::string>(0);
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Stopped scripts give a fixed text, a missing probe hook an empty one. A probe that fails or
// returns something other than a string also gives an empty text and leaves scriptError_ alone.
std::string Session::ProbeUi() {
    if (!scripts_ || !scriptError_.empty()) return "screen=stopped focus=";
    if (!scripts_->probe.valid()) return {};
    sol::protected_function_result result;
    {
        Vorn::Scripts::InstructionBudget budget(scripts_->lua.lua_state(), kHookBudget);
        result = scripts_->probe();
    }
    const bool text = result.valid() && result.get<sol::object>(0).get_type() == sol::type::string;
    return text ? result.get<std::string>(0) : std::string();
}

}  // namespace Launcher

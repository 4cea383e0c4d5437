// The script set and its require. Finding and loading a module happens in Locate, whose C++
// objects are gone before the shared require raises a Lua error or runs the chunk.
#include "Games/Nivo/Data/Tables.h"

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Require.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"

namespace fs = std::filesystem;

namespace Nivo::Lua {

// Builds a script set's Lua state and loads modules into it. The constructor opens the sandbox and
// installs a `require` closure that carries the set's address; LoadModule calls that global in
// protected mode, which leads through Require and RequireWith to Locate. Locate looks only in the
// folder the set copied when it was made, so changing this path affects sets constructed
// afterwards and not existing ones.
fs::path ScriptsFolder = "Games/Nivo/Scripts";

namespace {

bool IsPucBytecode(const std::string& text) {
    // PUC Lua's signature is the escape byte 27 followed by "Lua". LuaJIT's own bytecode starts
    // with the same escape byte and then "LJ", so it does not match here. The size test comes
    // first because text may be empty.
    return text.size() >= 4 && static_cast<unsigned char>(text[0]) == 27 && text.compare(1, 3, "Lua") == 0;
}

// Returns 0 with the compiled chunk on top of the stack, or 1 with an error message there instead.
int Locate(lua_State* L, void* owner, const std::string& name) {
    std::string message;
    {
        Tables& set = *static_cast<Tables*>(owner);
        const std::string file = Vorn::Scripts::ModuleFileName(name);
        const fs::path path = set.folder / fs::u8path(file);
        // Recorded before the read is tried, so a missing or refused module is listed too.
        set.filesRead.push_back({file, path});

        std::string text;
        bool verified = false;
        if (Vorn::Scripts::ReadModuleFile(set.folder, file, path, text, verified, message)) {
            if (IsPucBytecode(text)) {
                message = file +
                          ": cannot load: it is PUC Lua 5.1 bytecode and this build runs LuaJIT (ship the sources, "
                          "or compile them with this build's --compile-scripts)";
            } else if ((message = Vorn::Scripts::UnpinnedBytecodeRefusal(file, text, verified)).empty()) {
                // The "@" tells Lua that the chunk name is a file name, so its messages show it
                // plainly.
                const std::string chunkname = "@" + file;
                // Mode "t" refuses binary chunks, so bytecode can load only when the file was
                // verified.
                if (luaL_loadbufferx(L, text.data(), text.size(), chunkname.c_str(), verified ? "bt" : "t") == 0)
                    return 0;
                size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                message.assign(s ? s : "?", s ? n : 1);
                // The load error is already copied; popping it leaves the message pushed below as
                // the one result.
                lua_pop(L, 1);
            }
        }
    }
    lua_pushlstring(L, message.data(), message.size());
    return 1;
}

}  // namespace

Tables::Tables() : folder(ScriptsFolder) {
    Vorn::Scripts::OpenSandbox(lua);
    // Every call into a script set runs under a budget: keeping the hook makes each guard cheap.
    Vorn::Scripts::KeepBudgetHook(lua.lua_state());
    InstallRequire(*this);
}

// Appending to a deque does not move its existing strings, so pointers given out earlier stay
// valid, even for short texts stored inside the string object.
const char* Tables::Keep(std::string_view text) { return texts.emplace_back(text).c_str(); }

int Require(lua_State* L) { return Vorn::Scripts::RequireWith(L, &Locate); }

void InstallRequire(Tables& set) {
    lua_State* L = set.lua.lua_state();
    lua_pushlightuserdata(L, &set);
    // Upvalue numbers follow push order: the set must go first and the cache table second.
    lua_newtable(L);
    lua_pushcclosure(L, &Require, 2);
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
}

Field LoadModule(Tables& set, const std::string& name) {
    lua_State* L = set.lua.lua_state();
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "require");
    lua_pushlstring(L, name.data(), name.size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        const int type = lua_type(L, -1);
        std::string message = "an error that is not a message";
        // Lua code can raise any value. Only strings and numbers convert to text; for a table or
        // nil lua_tolstring gives null, so the fallback message stands.
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            message.assign(s, n);
        }
        // The message has been copied by now, so dropping the Lua string it came from is harmless.
        lua_settop(L, top);
        throw Error(Vorn::Scripts::TidyLuaError(message));
    }
    // FromTop needs the module's value on top of the stack, so the stack is reset only afterwards.
    Field module = Field::FromTop(L, Vorn::Scripts::ModuleFileName(name), "");
    lua_settop(L, top);
    if (!module.IsTable()) module.Fail("expected the file to return a table, got " + module.Describe());
    return module;
}

}  // namespace Nivo::Lua

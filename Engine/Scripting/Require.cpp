// The module loader. The C++ work happens in Locate, whose objects are all gone before Require
// raises a Lua error or runs a module's chunk.
#include "Engine/Scripting/Require.h"

#include <cstring>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/SourceDigest.h"
#include "Engine/Scripting/ScriptFiles.h"

namespace fs = std::filesystem;

namespace Vorn::Scripts {

namespace {

// Its address alone matters. Stored in the loaded table, it marks a module whose chunk has started
// and not yet returned.
char g_loadingSentinel;

// Accepts ASCII letters, digits, underscores and single inner dots, so "a.b" passes while "a..b",
// ".a" and "a." do not. Slashes are refused, so a name cannot spell a path of its own. The length
// is passed in, which means a zero byte is seen and refused as well.
bool IsModuleName(const char* s, size_t n) {
    if (n == 0 || s[0] == '.' || s[n - 1] == '.') return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!ok || (c == '.' && i + 1 < n && s[i + 1] == '.')) return false;
    }
    return true;
}

// Finds, reads and loads the module's chunk. On success the function is pushed and 0 returned;
// on failure the message is pushed and 1 returned (the caller raises it).
int Locate(lua_State* L, void* owner, const std::string& name) {
    ModuleHost& host = *static_cast<ModuleHost*>(owner);
    std::string message;
    {
        const std::string file = ModuleFileName(name);
        fs::path path = host.scriptRoot / file;
        std::string text;
        bool binaryAllowed = false;
        auto cannotRead = [&](const fs::path& p) {
            return file + ": cannot read " + Package::AssetPath(p).generic_string() + " (is it missing from the package?)";
        };
        if (host.package) {
            const Package::Entry* entry = host.package->Find(file);
            if (!entry || !host.package->Read(*entry, text)) message = cannotRead(path);
            // Compiled chunks are trusted only from a package that matched its pin.
            binaryAllowed = host.package->verified;
        } else {
            fs::path root = host.scriptRoot;
            // A vorn. module is looked for in the game's script root first, as an override or as a
            // file, and taken from the engine's folder only when neither exists. So vorn.ui falls
            // back to Engine/Scripts/vorn/ui.lua.
            if (name.rfind("vorn.", 0) == 0) {
                bool present = InstalledScriptOverrides() && InstalledScriptOverrides()->count(CanonicalText(path));
                if (!present && !Package::Exists(path)) {
                    root = "Engine/Scripts";
                    path = root / file;
                }
            }
            // Recorded before the read, so a file that cannot be read or compiled is listed too.
            host.loadedFiles.push_back(path);
            bool verified = false;
            ReadModuleFile(root, file, path, text, verified, message);
        }
        // Precompiled Lua chunks start with the escape character, 27, which cannot begin Lua
        // source.
        const bool binary = !text.empty() && static_cast<unsigned char>(text[0]) == 27;
        if (message.empty() && !(host.package && binaryAllowed) && host.sourcesOnly && Games::IsLuaBytecode(text))
            message = file + ": cannot load bytecode; ship the sources";
        if (message.empty()) {
            const char* mode = binaryAllowed ? "bt" : "t";
            if (binary && !binaryAllowed) {
                message = std::string("attempt to load a binary chunk (mode is '") + mode + "')";
            } else {
                // The leading @ tells Lua that the name is a file, so error messages show it as
                // file and line.
                const std::string chunkname = "@" + file;
                if (luaL_loadbufferx(L, text.data(), text.size(), chunkname.c_str(), mode) == 0) return 0;
                size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                // The text is copied before the pop, because the pointer belongs to a Lua string
                // that may be collected once it leaves the stack. An error value that is not a
                // string becomes "?".
                message.assign(s ? s : "?", s ? n : 1);
                lua_pop(L, 1);
            }
        }
    }
    lua_pushlstring(L, message.data(), message.size());
    return 1;
}

}  // namespace

// Turns "ui.menu" into "ui/menu.lua". The name is not checked here; RequireWith does that before
// it calls the locator.
std::string ModuleFileName(const std::string& name) {
    std::string file = name;
    for (char& c : file)
        if (c == '.') c = '/';
    return file + ".lua";
}

int Require(lua_State* L) { return RequireWith(L, &Locate); }

// Looks in the loaded table, then validates the name, locates the chunk, runs it and stores the
// result. The locator must follow the convention of Locate: 0 with the function pushed, or
// non-zero with the message pushed.
int RequireWith(lua_State* L, ModuleLocator locate) {
    // A number passes this check and is converted to a string in place, so require(5) and
    // require("5") use the same key.
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    void* host = lua_touserdata(L, lua_upvalueindex(1));
    const int loaded = lua_upvalueindex(2);

    lua_pushvalue(L, 1);
    lua_rawget(L, loaded);
    if (lua_touserdata(L, -1) == &g_loadingSentinel) return luaL_error(L, "require loop: '%s' requires itself", lua_tostring(L, 1));
    // Only nil counts as not loaded, so a module that returned false is still served from the
    // table.
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);

    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    if (!IsModuleName(s, n)) {
        lua_pushfstring(L, "require: '%s' is not a module name (letters, digits, _ and dots for folders)", s);
        return lua_error(L);
    }
    int failed = 0;
    try {
        failed = locate(L, host, std::string(s, n));
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = 1;
    }
    // The error is raised outside the try block, when the caught exception and the temporary name
    // are already destroyed. lua_error may leave by a long jump, which would skip their
    // destructors.
    if (failed) return lua_error(L);

    // The marker is set only after the chunk was found and compiled, so a failed lookup leaves no
    // entry and a later require searches again.
    lua_pushvalue(L, 1);
    lua_pushlightuserdata(L, &g_loadingSentinel);
    lua_rawset(L, loaded);
    // The module receives its own name as its single argument, available in the chunk as "...".
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);  // an error in the module propagates to the caller of require
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        // A module that returns nothing is stored as true. A stored nil would mean no entry, and
        // the next require would run the chunk again.
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, 1);
    // The value is copied because the store consumes the key and the copy, leaving the original on
    // top as the return value. This store also replaces the loading marker.
    lua_pushvalue(L, -2);
    lua_rawset(L, loaded);
    return 1;
}

void InstallRequire(sol::state_view state, ModuleHost& host) {
    lua_State* L = state.lua_state();
    // The closure keeps a bare pointer, so the host must outlive every use of require in this
    // state. The push order fixes the upvalue numbers that RequireWith reads: 1 for the host, 2
    // for the loaded table.
    lua_pushlightuserdata(L, &host);
    lua_newtable(L);
    lua_pushcclosure(L, &Require, 2);
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
}

}  // namespace Vorn::Scripts

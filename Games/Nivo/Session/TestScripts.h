#pragma once
// For tests: publishes a copy of the shipped script set in which each named module's table t is
// changed by the given Lua statements, and runs a chunk against the session's bound tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Engine/Scripting/Sol.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"

namespace Nivo::Testing {

inline void PublishScripts(const std::filesystem::path& root, const std::map<std::string, std::string>& changes = {}) {
    namespace fs = std::filesystem;
    fs::remove_all(root);
    fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts", root, fs::copy_options::recursive);
    for (const auto& [name, change] : changes) {
        fs::rename(root / (name + ".lua"), root / ("shipped_" + name + ".lua"));
        Vorn::Testing::WriteBytes(root / (name + ".lua"),
                                  "local t = require('shipped_" + name + "')\n" + change + "\nreturn t\n");
    }
    Lua::ScriptsFolder = root;
    const Lua::ScriptLoadResult r = Lua::LoadScripts();
    ASSERT_TRUE(r.ok) << r.error;
}

// Runs a chunk with g = game and v = view: "error: " and the message, or its result as text.
inline std::string RunWithGameAndView(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_loadstring(L, ("local g, v = game, view\n" + code).c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        out = "error: " + std::string(lua_tostring(L, -1));
    else out = sol::to_text(L, -1);
    lua_settop(L, top);
    return out;
}

}  // namespace Nivo::Testing

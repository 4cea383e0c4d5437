#pragma once
// For tests: publishes a copy of the shipped script set in which each named module's table t is
// changed by the given Lua statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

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

}  // namespace Nivo::Testing

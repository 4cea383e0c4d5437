#pragma once
// The life of script sets: loading a new set, publishing it with the live tuning and data,
// trying it once and rolling back on failure, and reloading when a watched file changes.
//
//   LoadScripts()             read a new set from ScriptsFolder; publish it when all is well
//   ReloadIfChanged(dt)       every 0.5 s of frame time, reload when a watched file changed
//   EnsureScripts()           load when nothing is loaded yet; throws on failure
//   UseScriptsIn(folder)      the set of that folder, loaded
//   LiveTuning(), CurrentData()
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Data/Tuning.h"

namespace Nivo {

namespace Lua {

struct ScriptLoadResult {
    bool attempted = false;
    bool ok = false;
    std::string error;
    int32_t files = 0;
};

// Published sets, oldest first; they live until the process ends.
std::vector<std::unique_ptr<Tables>>& ScriptSets();
extern bool ScriptsLoaded;
extern int32_t Generation;
extern std::string LastScriptError;
// Called with each new set before any of its scripts run (the UI binding registers here).
extern std::function<void(Tables&)> ScriptSetCreated;

ScriptLoadResult LoadScripts();
void WatchScriptFiles(const Tables& set);
const std::vector<Vorn::Scripts::FileStamp>& WatchList();
ScriptLoadResult ReloadIfChanged(double dt);
void EnsureScripts();
// Points the script set at folder (reloading when another folder's set is loaded), then ensures it.
void UseScriptsIn(const std::filesystem::path& folder);

}  // namespace Lua

// The live tuning: compiled-in defaults until a set is published.
Tuning& LiveTuning();
const GameData& CurrentData();
const DeepWinter& LiveDeepWinter();
const FreeEmbers& LiveFreeEmbers();
// The newest published set, loading first when none is.
Lua::Tables& NewestScripts();

}  // namespace Nivo

#pragma once
// One loaded script set of the winter game: its own Lua state with its own `require`, the texts
// its records point to, the files it read and its tuning.
//
//   Tables set;                      copies ScriptsFolder, opens a sandboxed state, installs require
//   LoadModule(set, "rules.base")    rules/base.lua's returned table as a checked Field
//   set.Keep(text)                   a copy of text that stays put for the set's life
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Anim.h"
#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Trophies.h"
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Nights.h"
#include "Games/Nivo/Data/Rescues.h"
#include "Games/Nivo/Data/Rules.h"
#include "Games/Nivo/Data/Tuning.h"
#include "Games/Nivo/Data/Ui.h"

namespace Nivo::Lua {

// Where script sets find their modules; relative paths lie below the asset root.
extern std::filesystem::path ScriptsFolder;

struct FileRead {
    std::string name;  // relative to the scripts folder, as rules/base.lua
    std::filesystem::path path;
};

struct Tables {
    std::filesystem::path folder;  // copied from ScriptsFolder when the set is made
    sol::state lua;
    std::deque<std::string> texts;
    sol::protected_function schedule;  // reminders.lua's schedule
    bool uiBound = false;
    int viewRef = LUA_NOREF;    // the UI binding's v
    int actionRef = LUA_NOREF;  // and its g proxy
    std::set<std::string> failedCalls;  // "module:label" of UI calls that failed in this set
    std::vector<FileRead> filesRead;
    Tuning tuning;
    GameData data;
    DeepWinter deep_winter;
    FreeEmbers free_embers;
    AudioData audio;
    TrophyData trophies;
    WolfAnim anim;
    StormData storms;
    NightData nights;
    RescueRules rescues;
    UiData ui;  // its references belong to lua, declared before it
    std::array<std::vector<RulesScript>, 10> rulesScripts;  // per chapter key, then endless
    RulesScript deepWinterScript;
    std::vector<RulesScript> modScripts;  // one slot per storms.lua mod
    int runTable = -2;
    bool runTableBuilt = false;  // the simulation made it the run object
    int survivorsRef = -2;       // the run object's survivors table, once built
    std::map<std::string, std::unique_ptr<Rules>> rulesCache;

    Tables();
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    const char* Keep(std::string_view text);

    // Opens a fresh state and reads every module into the set in the fixed order, all under
    // one instruction budget. Throws Error (or a reader's exception) at the first fault.
    void Read();
};

// The set's `require` (upvalue 1 the set, upvalue 2 its module cache).
int Require(lua_State* L);
// Stores a closure of Require with a fresh cache as the global `require` of the set's state.
void InstallRequire(Tables& set);

// Requires the module in a protected call and gives its table, with the file name
// "<name with dots as slashes>.lua" and an empty path.
Field LoadModule(Tables& set, const std::string& name);

}  // namespace Nivo::Lua

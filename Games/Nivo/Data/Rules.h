#pragma once
// The rules scripts of a script set and the rules of one run: per hook kind the hook functions
// of the run's scripts (base first, the chapter's own last), built once per rules key in the
// newest set and kept for the set's life.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Games/Nivo/Data/Tuning.h"

struct lua_State;

namespace Nivo {

struct GameData;
struct NightData;
struct KitTool;
struct RunConfig;
struct Sim;
struct Building;

namespace RulesHook {
enum : int32_t {
    setup, placed, night, dawn, hour, built, freed, fire_out, regrown, boat, boon,
    offer, slide, next_slide, erupt, next_eruption, stone, goal, challenge, objective, chip,
};
}
inline constexpr int kHookCount = 21;
// Hooks from offer on are questions: only the last script's counts.
inline constexpr int kFirstQuestion = RulesHook::offer;
extern const std::array<const char*, kHookCount> RulesHookNames;
const char* RulesHookName(int32_t hook);

namespace Lua {
struct Tables;
}

struct Rules {
    lua_State* L = nullptr;
    int runTable = -2;
    std::string label;
    int32_t setCount = 0;
    std::array<std::vector<int>, kHookCount> hooks;
    const std::vector<GustPreset>* gusts = nullptr;
    const GameData* data = nullptr;
    const NightData* nights = nullptr;
    Lua::Tables* set = nullptr;

    // One call: the hook with the run table and the event's argument; results stay on the stack.
    // A failure throws "Hollowmere's rules (<label>, <hook>): <message>".
    void CallHook(int ref, int32_t hook, int results) const;
    void CallNight(int ref, int32_t night) const;
    void CallDawn(int ref, int32_t day) const;
    void CallHour(int ref, int32_t night) const;
    void CallBuilt(int ref, int32_t pad, int32_t kind, double x, double y) const;
    void CallFreed(int ref, int32_t survivorIndex) const;
    void CallFireOut(int ref, int32_t pad, int32_t kind, double x, double y) const;
    void CallRegrown(int ref, int32_t treeIndex) const;
    void CallBoat(int ref, int32_t pick) const;
    void CallBoon(int ref, const char* id) const;
};

namespace Lua {

struct RulesScript {
    std::string name;
    int table = -2;  // registry reference in the set's state; -2 an empty slot
};

// The hook names joined with ", ".
std::string RulesHookList();

RulesScript CheckRulesFields(Tables& set, const std::string& name, bool chapter);
ChapterParams ReadChapterParams(const class Field& params, Tables& set);
GustPreset GustByName(const class Field& gusts, const std::vector<GustPreset>& presets);
// Reads base, the chapters' and endless's scripts with their params, deep_winter and the
// storm mods' scripts.
void ReadRulesScript(Tables& set);
// chapters.lua's survivor names against the chapters' params, once each across the game.
void EndlessNames(Tables& set);

// The rules of a run with these settings, from the newest set.
Rules& RulesFor(const RunConfig& config);

}  // namespace Lua
}  // namespace Nivo

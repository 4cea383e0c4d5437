#pragma once
// The `run` object that rules hooks see: a proxy that reads and changes the run of the hook
// being run (CurrentRun) and holds nothing of its own. Written against the Lua C API.
//
// run.emit(name, fields) fills a SimEvent: n -> n, id -> id, x -> x, y -> y, kind -> n2 (a
// building kind), first -> flag, temp -> value, lost -> n2 as well (the logs lost; an event
// carries one of kind and lost).
#include <cstdint>
#include <vector>

#include "Games/Nivo/Data/Rules.h"
#include "Games/Nivo/Simulation/Sim.h"

struct lua_State;

namespace Nivo {

// "frozen", "hidden", ... and "worker" for any other value.
const char* SurvivorStateName(int32_t state);

namespace RunApi {

struct RunField {
    const char* name;
    void (*get)(lua_State* L, Sim& sim);
    void (*set)(lua_State* L, Sim& sim, const char* key);  // null: read-only
};

const std::vector<RunField>& FieldTable();

[[noreturn]] void Fail(lua_State* L, const char* format, ...);
Sim& RequireRun(lua_State* L, const char* name);
Sim& LookRun(lua_State* L);
int32_t ArgInt(lua_State* L, int index, const char* name);
double ArgNumber(lua_State* L, int index, const char* name);
const char* ArgString(lua_State* L, int index, const char* name);
int32_t PadByName(lua_State* L, const char* name);
int32_t ToolByName(lua_State* L, const char* name);

// Makes the set's run table the run object, once per set.
void EnsureRunTable(const Rules& rules);
// Gives a fresh table the run object's shape; its registry reference.
int BuildRunTable(lua_State* L);
void SyncSurvivors(lua_State* L, int runRef, int32_t count);

}  // namespace RunApi

namespace Lua {
// Index of an id in the run's nights.lua goals, hardships or boons, or a run error listing them.
int32_t NightsLookupGoal(lua_State* L);
int32_t NightsLookupHardship(lua_State* L, const char* name);
int32_t NightsLookupBoon(lua_State* L, int index, const char* name);
}  // namespace Lua
}  // namespace Nivo

#pragma once
// The progress table reminders.lua's `schedule` is called with, and that call.
//
//   NivoSave save;                          all counts zero
//   save.Unlocked(2)                        chapter 2 open to play
//   ScheduleFromScript(set, save, now)      the reminders the set's schedule offers
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Nivo/Data/NivoSave.h"

struct lua_State;

namespace Nivo {

struct StormData;

// Local calendar day (days since 1970-01-01) of a time in seconds since then.
int32_t LocalDay(int64_t time);
// Seconds since 1970 of that local day at the given clock hour.
int64_t LocalTime(int32_t day, double hours);

namespace Lua {

struct Tables;

// The storm of a week on a chapter: two hardships that fit it picked by the week's hash, a
// fitting boon that undoes neither, and the ladder's rung for the chapter as the reward.
WeeklyStormInfo StormOfWeek(const StormData& storms, int32_t week, int32_t chapter);

struct Reminder {
    std::string id;
    int64_t at = 0;
    std::string title, body;
};

// A registry reference to a new progress table in L.
int PushProgress(lua_State* L, const NivoSave& save);
// A registry reference to a new storm table for day.
int PushRunResult(const NivoSave& save, lua_State* L, int32_t day);

std::vector<Reminder> ScheduleFromScript(Tables& set, const NivoSave& save, int64_t now);

}  // namespace Lua
}  // namespace Nivo

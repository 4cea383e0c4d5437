#pragma once
// The player's progress as the data layer sees it, the rules on it that reminders.lua needs,
// the progress table its `schedule` is called with, and that call.
//
//   NivoSave save;                          all counts zero
//   save.Unlocked(2)                        chapter 2 open to play
//   ScheduleFromScript(set, save, now)      the reminders the set's schedule offers
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Nivo {

struct StormData;

struct WeeklyStormInfo {
    int32_t chapter = 0;
    int32_t hardships[2] = {-1, -1};  // storms.lua mod indices
    int32_t boon = -1;
    int32_t reward = 0;
    bool operator==(const WeeklyStormInfo&) const = default;
};

struct NivoSave {
    int32_t embers = 0, embers_total = 0;
    int32_t daily_last = 0, daily_streak = 0, best_streak = 0, daily_count = 0;
    std::array<int32_t, 9> wins{};
    int32_t gifts = 0, gift_last = 0, first_day = 0;
    bool first_rescue_done = false, coach_seen = false;
    uint32_t intro_seen = 0;
    int32_t bath_wins = 0, pins_wins = 0;

    // Chapter 0 is always open; each later chapter opens once the one before it has a win and
    // enough stars are earned. 8 stands for endless, which opens with the last story chapter won.
    bool Unlocked(int32_t chapter) const;
    // One star per chapter won.
    int32_t TotalStars() const;
    WeeklyStormInfo WeeklyStorm(int32_t day) const;
};

// Local calendar day (days since 1970-01-01) of a time in seconds since then.
int32_t LocalDay(int64_t time);
// Seconds since 1970 of local midnight starting day, plus hours.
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

// The progress table and the reminders' schedule call.
#include "Games/Nivo/Data/Progress.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo {

namespace Lua {

// Fills in the storm for a week and chapter that are already chosen. The same arguments and the
// same mods table give the same storm, since all choices come from one hash and none from a random
// source. The given chapter is stored as it came; only the lookups use the value held to 0..8.
WeeklyStormInfo StormOfWeek(const StormData& storms, int32_t week, int32_t chapter) {
    WeeklyStormInfo storm;
    storm.chapter = chapter;
    const int32_t c = chapter < 0 ? 0 : chapter > 8 ? 8 : chapter;
    // The reward stays 0 for chapter 8, and for every chapter when the rewards table does not have
    // exactly eight entries.
    if (c < 8 && storms.rewards.size() == 8) storm.reward = storms.rewards[static_cast<size_t>(c)];
    const uint32_t bit = ChapterBit(c);
    std::vector<int32_t> hard, boons;
    for (size_t k = 0; k < storms.mods.size(); ++k)
        if (storms.mods[k].chapters & bit) (storms.mods[k].boon ? boons : hard).push_back(static_cast<int32_t>(k));
    // A pair needs two different hardships. With fewer, the storm keeps its chapter and reward
    // while hardships and boon stay at -1, so readers must accept -1 as an index. This also keeps
    // n - 1 below from being zero.
    if (hard.size() < 2) return storm;
    // The week and chapter pick the pair and the boon, so a week's storm is the same everywhere.
    uint32_t g = static_cast<uint32_t>(week) * 0x9E3779B1u ^ static_cast<uint32_t>(c) * 0x85EBCA77u;
    g ^= g >> 16;
    g *= 0x7FEB352Du;
    g ^= g >> 15;
    g *= 0x846CA68Bu;
    g ^= g >> 16;
    const size_t n = hard.size();
    const size_t first = g % n;
    // The step from first is 1..n-1, so the second pick can't land on the first again. With n = 5,
    // first = 3 and (g >> 8) % 4 = 2, the step is 3 and second is 6 % 5 = 1.
    const size_t second = (first + 1 + (g >> 8) % (n - 1)) % n;
    storm.hardships[0] = hard[first];
    storm.hardships[1] = hard[second];
    std::vector<int32_t> fitting;
    // A boon that undoes one of the two picked hardships is left out, so this has to run after the
    // pair is known. If none is left, boon stays -1.
    for (int32_t k : boons) {
        const int32_t undoes = storms.mods[static_cast<size_t>(k)].undoes;
        if (undoes != storm.hardships[0] && undoes != storm.hardships[1]) fitting.push_back(k);
    }
    if (!fitting.empty()) storm.boon = fitting[(g >> 20) % fitting.size()];
    return storm;
}

}  // namespace Lua

// Turns a UTC time in seconds into the number of its local calendar date, with 1970-01-01 as day
// 0. Only the date fields enter the count, so a day of 23 or 25 hours still moves it by one.
int32_t LocalDay(int64_t time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = 12;
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    // Noon of the same local date, counted as whole days in UTC.
    const int64_t y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    const int64_t yy = y - (m <= 2);
    // Division rounds toward zero, so negative years are shifted first to get the floor.
    const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
    const int64_t yoe = yy - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, yy is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 = 0.
    return static_cast<int32_t>(era * 146097 + doe - 719468);
}

// The inverse of LocalDay for a clock time on that date. Hours may have a fraction or be negative:
// 23.5 becomes hour 23 plus 1800 seconds, and -0.5 becomes hour -1 plus 1800 seconds, 23:30 of the
// day before.
int64_t LocalTime(int32_t day, double hours) {
    // The clock hour of that local date: mktime knows the days that have 23 or 25 hours.
    const double whole = std::floor(hours);
    std::tm tm{};
    tm.tm_year = 70;
    tm.tm_mon = 0;
    // The day goes in as a day of January 1970, however large, and mktime carries it into the
    // right month and year.
    tm.tm_mday = 1 + day;
    tm.tm_hour = static_cast<int>(whole);
    tm.tm_sec = static_cast<int>(std::lround((hours - whole) * 3600.0));
    // -1 lets mktime work out whether summer time holds at that moment.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

namespace Lua {

namespace {

// Null until a script set is loaded, so callers test it before use.
const GameData* NewestData() {
    return ScriptSets().empty() ? nullptr : &ScriptSets().back()->data;
}

// The script's storm(day). The save is upvalue 1, the userdata that PushProgress puts in the
// closure.
int StormCall(lua_State* L) {
    auto* save = static_cast<NivoSave*>(lua_touserdata(L, lua_upvalueindex(1)));
    int isnum = 0;
    if (lua_type(L, 1) != LUA_TNUMBER && lua_type(L, 1) != LUA_TSTRING)
        return luaL_error(L, "storm: not a numeric type");
    const lua_Number n = lua_tonumber(L, 1);
    // lua_tonumber gives 0 for text that is no number, so only this check tells "abc" from "0".
    isnum = lua_isnumber(L, 1);
    if (!isnum) return luaL_error(L, "storm: not a numeric type or numeric string");
    const int ref = PushRunResult(*save, L, static_cast<int32_t>(n));
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // The table is now on the stack, so its registry slot is released; otherwise each call would
    // leave one behind.
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    return 1;
}

int TimeDay(lua_State* L) {
    const double t = luaL_checknumber(L, 1);
    const double clamped = t > 4e15 ? 4e15 : t < -4e15 ? -4e15 : t;
    lua_pushnumber(L, LocalDay(static_cast<int64_t>(clamped)));
    return 1;
}

int TimeAt(lua_State* L) {
    const double day = luaL_checknumber(L, 1);
    const double hours = luaL_optnumber(L, 2, 0);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // limits also keep the conversions to int in LocalTime within range.
    if (!(day > -1e8 && day < 1e8) || !(hours > -1e6 && hours < 1e6)) return luaL_error(L, "time.at: out of range");
    lua_pushnumber(L, static_cast<lua_Number>(LocalTime(static_cast<int32_t>(day), hours)));
    return 1;
}

// Lua frees only the memory block, so the strings inside the save need their destructor run here.
int SaveGc(lua_State* L) {
    static_cast<NivoSave*>(lua_touserdata(L, 1))->~NivoSave();
    return 0;
}

}  // namespace

// Builds the storm table for a day and returns a registry reference, leaving the stack as it was.
// The caller must release the reference.
int PushRunResult(const NivoSave& save, lua_State* L, int32_t day) {
    // WeeklyStorm stores the week and its pick in the save, so asking about another day works on a
    // copy and leaves the player's record unchanged.
    NivoSave copy = save;
    const WeeklyStormInfo storm = copy.WeeklyStorm(day);
    const GameData* data = NewestData();
    auto chapterId = [&](int32_t c) -> const char* {
        c = c < 0 ? 0 : c > 8 ? 8 : c;
        return ChapterNames[static_cast<size_t>(c)];
    };
    lua_newtable(L);
    lua_pushstring(L, chapterId(storm.chapter));
    lua_setfield(L, -2, "chapter");
    auto modId = [&](int32_t k) -> const char* {
        const Tables* set = ScriptSets().empty() ? nullptr : ScriptSets().back().get();
        // An unset index of -1 becomes an empty id, so the script still finds two hardships and a
        // boon.
        if (!set || k < 0 || static_cast<size_t>(k) >= set->storms.mods.size()) return "";
        return set->storms.mods[static_cast<size_t>(k)].id;
    };
    lua_createtable(L, 2, 0);
    for (int i = 0; i < 2; ++i) {
        lua_pushstring(L, modId(storm.hardships[i]));
        lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "hardships");
    lua_pushstring(L, modId(storm.boon));
    lua_setfield(L, -2, "boon");
    lua_pushnumber(L, storm.reward);
    lua_setfield(L, -2, "reward");
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Builds the script's view of the progress and returns it as a registry reference, which the
// caller releases.
int PushProgress(lua_State* L, const NivoSave& save) {
    const GameData* data = NewestData();
    lua_newtable(L);
    lua_pushboolean(L, save.StoryChaptersWon() >= StormThreshold());
    lua_setfield(L, -2, "storm_open");
    const int32_t next = save.FirstOpenUnwon();
    // FirstOpenUnwon gives 9 when no open chapter is left to win; next_chapter is then absent
    // (nil).
    if (next >= 0 && next < kChapterSlots) {
        lua_pushstring(L, ChapterNames[static_cast<size_t>(next)]);
        lua_setfield(L, -2, "next_chapter");
    }
    lua_pushnumber(L, save.daily_last);
    lua_setfield(L, -2, "daily_last");
    lua_pushnumber(L, save.daily_streak);
    lua_setfield(L, -2, "daily_streak");
    // Stays 0 once all the comeback gifts are taken, or when no script set is loaded.
    int32_t giftNext = 0;
    if (data && save.gifts >= 0 && static_cast<size_t>(save.gifts) < data->comeback.size())
        giftNext = data->comeback[static_cast<size_t>(save.gifts)];
    lua_pushnumber(L, giftNext);
    lua_setfield(L, -2, "gift_next");
    lua_pushnumber(L, save.gift_last);
    lua_setfield(L, -2, "gift_last");
    lua_pushnumber(L, save.first_day);
    lua_setfield(L, -2, "first_day");
    // The closure gets its own copy, so a script that keeps storm never points at a save that is
    // gone. The copy is constructed before __gc is attached, so the collector can't destroy raw
    // memory.
    void* copy = lua_newuserdata(L, sizeof(NivoSave));
    new (copy) NivoSave(save);
    lua_newtable(L);
    lua_pushcfunction(L, &SaveGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &StormCall, 1);
    lua_setfield(L, -2, "storm");
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Calls schedule(progress, now, time) and turns its list into reminders. Once the call begins, the
// stack is brought back to its starting height whether the script fails, its answer is refused or
// all goes well.
std::vector<Reminder> ScheduleFromScript(Tables& set, const NivoSave& save, int64_t now) {
    static const std::string kPrefix = "reminders.lua: schedule: ";
    lua_State* L = set.lua.lua_state();
    if (!set.schedule.valid()) throw Error(kPrefix + "no schedule function");
    const int top = lua_gettop(L);
    std::vector<Reminder> out;
    std::string message;
    {
        Vorn::Scripts::InstructionBudget budget(L, 2000000);
        set.schedule.push(L);
        const int ref = PushProgress(L, save);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, static_cast<lua_Number>(now));
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, &TimeDay);
        lua_setfield(L, -2, "day");
        lua_pushcfunction(L, &TimeAt);
        lua_setfield(L, -2, "at");
        if (lua_pcall(L, 3, 1, 0) != 0) {
            message = "an error that is not a message";
            if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
                size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                // Copied before the stack is cut back, as the pointer is good only while the value
                // stays there.
                message.assign(s, n);
            }
            lua_settop(L, top);
        }
    }
    if (!message.empty()) throw Error(kPrefix + Vorn::Scripts::TidyLuaError(message));
    try {
        Field list = Field::FromTop(L, "reminders.lua", "schedule()");
        lua_settop(L, top);
        const uint64_t n = list.List(0, std::numeric_limits<uint32_t>::max());
        for (uint64_t i = 1; i <= n; ++i) {
            const Field r = list.At(static_cast<int64_t>(i));
            r.AllowOnly({"id", "at", "title", "body"});
            Reminder rem;
            rem.id = r.Get("id").String();
            // As a double the upper literal rounds to 2^63, one past the largest int64, so the
            // test must include equality.
            const double at = r.Get("at").Number();
            // Beyond the 64-bit range the conversion is undefined: saturate.
            if (at >= 9223372036854775807.0)
                rem.at = std::numeric_limits<int64_t>::max();
            else if (at <= -9223372036854775808.0)
                rem.at = std::numeric_limits<int64_t>::min();
            else
                rem.at = static_cast<int64_t>(at);
            rem.title = r.Get("title").String();
            rem.body = r.Get("body").String();
            out.push_back(std::move(rem));
        }
    } catch (const Error&) {
        // The answer's faults already name the file and the path inside it.
        lua_settop(L, top);
        throw;
    }
    return out;
}

}  // namespace Lua
}  // namespace Nivo

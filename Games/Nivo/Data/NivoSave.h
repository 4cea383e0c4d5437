#pragma once
// The player's progress between runs and the rules that read it: what is open, what it costs,
// what a run starts with, and how a finished run adds to it. The rules read the newest script
// set's data (loading it first when none is). The file side (Path, Read, Write) lives with the
// session; the data layer only needs the record and its rules.
//
//   NivoSave save;                          a new player: chapter 0 open, owned looks 1
//   save.Unlocked(2), save.NextCost(0)      chapter 2 open? price of the next logs level
//   save.RecordRun(result, opened)          embers earned; opened names a newly opened chapter
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Games/Nivo/Data/RunConfig.h"

namespace Nivo {

struct WeeklyStormInfo {
    int32_t chapter = 0;
    int32_t hardships[2] = {-1, -1};  // storms.lua mod indices
    int32_t boon = -1;
    int32_t reward = 0;
    bool operator==(const WeeklyStormInfo&) const = default;
};

// One finished run as the progress sees it.
struct RunResult {
    int32_t nights = 0;
    int32_t rescued = 0;
    int32_t games_won = 0;
    int32_t built = 0;
    int32_t chopped = 0;
    bool won = false;
    int32_t chapter = 0;
    bool endless = false;
    bool deep = false;
    int32_t stars = 0;  // bits 0..2
    int32_t goals = 0;
};

inline constexpr int kChapterSlots = 9;  // 0..7 the story, 8 the bonus chapter
inline constexpr int kKitSlots = 11;     // chapters 0..8, endless, storm
inline constexpr int kLookSlots = 31;

struct NivoSave {
    int32_t embers = 0, embers_total = 0;
    int32_t runs = 0, wins = 0;
    int32_t best_nights = 0, best_rescued = 0;
    int32_t endless_best = 0;
    std::array<int32_t, 5> level{};
    bool upgrades_off = false;
    std::array<int32_t, 5> kit{};
    // -1 never chosen, 0 none, 1..5 tool 0..4
    std::array<int32_t, kKitSlots> kit_pick{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t coat = 0, coats = 1;
    int32_t hat = 0, hats = 1;
    int32_t fire = 0, fires = 1;
    int32_t cabin = 0, cabins = 1;
    int32_t banner = 0, banners = 1;
    std::array<int32_t, kChapterSlots> valley_wins{};
    int32_t bonus_ads = 0;
    int32_t total_rescued = 0, total_built = 0, total_chopped = 0, total_nights = 0, total_games_won = 0;
    std::array<int32_t, 7> mission{};
    int32_t daily_last = -1;
    int32_t daily_streak = 0, daily_best = 0, daily_wins = 0;
    bool coached = false;
    int32_t intro_seen = 0;
    int32_t feats = 0, feats_claimed = 0;
    int32_t baths3 = 0, pin_wins = 0;
    std::array<int32_t, 7> mission_seen{};
    int32_t free_day = -1;
    int32_t free_used = 0;
    std::array<int32_t, kLookSlots> ads_toward{};
    bool stats_off = false;
    std::string player_id, board_run, board_pend_run;
    int32_t board_pend_nights = 0, board_pend_people = 0;
    int32_t board_week_rank = 0, board_all_rank = 0;
    int64_t board_week_ends = 0;
    int32_t board_off = 0;
    std::array<int32_t, kChapterSlots> stars{};
    int32_t frost = 0;
    bool deep_on = false;
    int32_t storm_week = -1;
    int32_t storm_ch = 0;
    int32_t storm_won = -1;
    int32_t storm_wins = 0;
    bool remind_asked = false, remind_off = false;
    int32_t first_day = -1, open_last = -1;
    int32_t gifts = 0;
    int32_t gift_last = -1;
    bool prologue = false, lite_auto = false;
    int32_t aura = 0, auras = 1;
    std::array<int32_t, kLookSlots> aura_ads{};
    int32_t endless_seen = 0;
    int32_t endless_goals = 0;

    bool operator==(const NivoSave&) const = default;

    // The progress file (defined with the session).
    static std::filesystem::path Path();
    static NivoSave Read(const std::filesystem::path& path);
    // Read at start-up: a file over its cap is not read, and one that is damaged (not whole, not
    // text, or a value the rules refuse) is kept as "<name>.damaged"; `notice` then says so.
    static NivoSave ReadAtStart(const std::filesystem::path& path, std::string& notice);
    bool Write(const std::filesystem::path& path, std::string* error = nullptr) const;
    // The same on the file's text; `damage`, when given, gets the first sign of damage or "".
    static NivoSave ReadText(const std::string& text, std::string* damage = nullptr);
    std::string Text() const;

    // Chapters.
    int32_t TotalStars() const;
    bool Unlocked(int32_t chapter) const;
    int32_t NextStoryChapter() const;
    int32_t FirstOpenUnwon() const;
    int32_t StoryChaptersWon() const;
    bool DeepOpen() const;
    // Picks the week's storm chapter when the week of day is new, then builds its record.
    WeeklyStormInfo WeeklyStorm(int32_t day);
    bool StormWeekIs(int32_t day) const;

    // Counts the looks, missions and feats are measured by (kinds as SaveCountNames, 100 + chapter,
    // 200 + feat).
    int32_t CountOf(int32_t kind) const;
    std::vector<int32_t> UnlockEarnedCoats(bool select);
    std::vector<int32_t> UnlockEarnedAuras(bool select);

    // Head starts and kit.
    int32_t NextCost(int32_t headStart) const;
    int32_t HeadStartValue(int32_t headStart, int32_t level) const;
    RunConfig RunConfigFor(int32_t chapter, bool endless) const;
    int32_t KitTool(int32_t slot) const;
    void ApplyKitTool(RunConfig& config, int32_t tool) const;
    // The storm's two hardships and its boon, each index held into storms.lua's mods, in order.
    void ApplyStormMods(RunConfig& config, const WeeklyStormInfo& storm) const;
    std::vector<int32_t> UpgradeOffers() const;

    // Missions and feats.
    int32_t MissionStat(int32_t mission) const;
    bool MissionReady(int32_t mission) const;
    int32_t MissionsReady() const;
    int32_t MissionTier() const;
    int32_t FeatsToClaim() const;

    int32_t RecordRun(const RunResult& run, std::string& opened);
};

// Story chapters won before the weekly storm opens, and before Deep Winter opens.
int32_t StormThreshold();
int32_t DeepWinterCount();

}  // namespace Nivo

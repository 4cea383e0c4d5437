#pragma once
// trophies.lua: the four tiers, seven milestones, sixteen feats in FeatId order and the three
// leaderboard names. Texts point into the set's text store.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Nivo {

struct Milestone {
    const char* name = "";
    const char* unit = "";
    int32_t counts = 0;  // rescued, games_won, built, chopped, nights, chapters, daily_wins
    std::array<int32_t, 4> goals{};
    std::array<int32_t, 4> rewards{};
};

struct Feat {
    const char* name = "";
    const char* desc = "";
    int32_t reward = 0;
    int32_t count = 0;  // 0 when not given
    const char* achievement = "";
};

struct TrophyData {
    std::array<const char*, 4> tier_names{};
    std::array<const char*, 4> tier_numerals{};
    std::vector<Milestone> milestones;
    std::vector<Feat> feats;
    const char* board_endless = "";
    const char* board_stars = "";
    const char* board_storms = "";
};

namespace Lua {
class Field;
struct Tables;

extern const std::array<const char*, 7> MilestoneCounts;
std::string JoinMilestoneCounts();
void ReadTrophies(const Field& trophies, Tables& set);
}  // namespace Lua
}  // namespace Nivo

#pragma once
// storms.lua (the storm ladder and the mods storms are made of) and nights.lua (rarities, night
// goals, boons and hardships). Only what code needs is copied out; texts, icons and functions
// stay in Lua and are read again by id. Ids point into the set's text store.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Nivo/Data/References.h"

namespace Nivo {

struct StormMod {
    const char* name = "";
    const char* text = "";
    bool boon = false;
    std::vector<RunMod> effect;
    uint32_t chapters = 0;  // chapter mask bits
    int32_t undoes = -1;    // mod index
    const char* rules = nullptr;
    const char* id = "";
};

struct StormData {
    int32_t opens_after = 0;
    std::vector<int32_t> rewards;  // 8
    std::vector<StormMod> mods;
    int32_t mod_count = 0;
};

struct Rarity {
    const char* id = "";
    int32_t weight = 1;
};

struct NightGoal {
    const char* id = "";
    int32_t bot = 0;  // GoalKindNames index
};

struct Boon {
    const char* id = "";
    int32_t rarity = 0;
    std::vector<RunMod> effect;
    std::array<std::vector<RunMod>, 5> tools;  // per kit tool, kit order
};

struct Hardship {
    const char* id = "";
    std::vector<RunMod> effect;
};

struct NightData {
    std::vector<Rarity> rarities;
    std::vector<NightGoal> goals;
    std::vector<Boon> boons;
    std::vector<Hardship> hardships;
};

namespace Lua {

class Field;
struct Tables;

// Fails at the later entry's id with "another entry has this id".
void CheckUniqueIds(const Field& list, uint64_t count);
// nil, or 1 to 4 of calm, wolves, whiteout, dark.
void CheckTwists(const Field& view);

void ReadStorms(const Field& storms, Tables& set);
void ReadNights(const Field& nights, Tables& set);

}  // namespace Lua
}  // namespace Nivo

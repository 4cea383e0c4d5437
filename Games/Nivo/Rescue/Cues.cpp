// The sound each cue of a rescue round plays.
#include <cstdint>

#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Simulation/Rounds.h"

namespace Nivo {

namespace Rescue {

// The cue's number is the index into the table, so the rows must keep the order of
// BonusRounds::Cue. A number outside 0 to 18 gives a blank row, which PlayBonusCue tests by its
// name.
CueSound CueOf(int32_t cue, int32_t hits) {
    static constexpr CueSound kRows[19] = {
        {"pin_pull", 1, 1, 0},   {"sizzle", 1, 1, 0},     {"ember_heat", 1, 1, 0}, {"gate_good", 1, 1, 0},
        {"gate_bad", 1, 1, 0},   {"ball_hit", 1, 1, 1},   {"wall_hit", 1, 1, 0},   {"wall_smash", 1, 1, 2},
        {"bonus_fail", 1, 1, 0}, {"nivo", 1, 1, 0},       {"dig", 0.8, 1, 0},      {"splash", 1, 1, 0},
        {"kindle", 1, 1, 1},     {"sizzle", 0.7, 1.1, 0}, {"pick", 0.8, 1.12, 0},  {"gate_bad", 0.7, 0.8, 1},
        {"ui_tap", 0.7, 0.7, 0}, {"crack", 1, 1, 2},      {"wall_smash", 0.5, 1.15, 0},
    };
    if (cue < 0 || cue >= 19) return {};
    CueSound row = kRows[cue];
    // Pick climbs in pitch with the hits: 1 gives 1.21, 3 gives 1.39.
    if (cue == static_cast<int32_t>(BonusRounds::Cue::Pick)) row.pitch = 1.12 + 0.09 * hits;
    return row;
}

}  // namespace Rescue

}  // namespace Nivo

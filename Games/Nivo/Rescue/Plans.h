#pragma once
// The plans of a run's rescue games: each survivor's game is planned once, on the first ask, from
// the run's seed and chapter and the number of games planned before it, and every retry replays
// it.
#include <cstdint>
#include <vector>

#include "Games/Nivo/Simulation/Rounds.h"

namespace Nivo {

class RescuePlans {
public:
    // What a new plan is made from: the run's seed and chapter, whether the chapter is replayed
    // (varied levels) and whether it is played in deep winter (harder rescues).
    struct RunTerms {
        int32_t seed = 0;
        int32_t chapter = 0;
        bool replay = false;
        bool deep = false;
    };

    // The plan of survivor's game among survivors survivors, made on the first ask.
    const BonusRounds::Plan& PlanFor(int32_t survivor, size_t survivors, const RunTerms& terms);

    std::vector<BonusRounds::Plan> rescuePlans;
    std::vector<uint8_t> rescuePlanned;
    int32_t plannedRescues = 0;
};

}  // namespace Nivo

// The rescue games' plans, one per survivor.
#include "Games/Nivo/Rescue/Plans.h"

#include <algorithm>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo {

// Makes a survivor's plan on the first ask and returns the stored one afterwards; the reference
// holds until a call with more survivors grows the vector.
const BonusRounds::Plan& RescuePlans::PlanFor(int32_t survivor, size_t survivors, const RunTerms& terms) {
    // Growing keeps the plans already made.
    if (rescuePlans.size() < survivors) {
        BonusRounds::Plan blank;
        blank.survivor = -1;
        blank.cap = 40;
        rescuePlans.resize(survivors, blank);
        rescuePlanned.resize(survivors, 0);
    }
    const size_t i = static_cast<size_t>(survivor);
    if (!rescuePlanned[i]) {
        // The order of first asks matters: the third game planned in a run with seed 100 gets 2 *
        // 7919 + 100 = 15938.
        const uint32_t seed = static_cast<uint32_t>(plannedRescues) * 7919u + static_cast<uint32_t>(terms.seed);
        BonusRounds::Plan plan = BonusRounds::MakePlan(plannedRescues, terms.chapter, terms.replay, seed);
        if (terms.deep) plan.hardness = std::min(plan.hardness + NewestScripts().deep_winter.rescue_hard, 1.0);
        plan.survivor = survivor;
        rescuePlans[i] = plan;
        rescuePlanned[i] = 1;
        ++plannedRescues;
    }
    return rescuePlans[i];
}

}  // namespace Nivo

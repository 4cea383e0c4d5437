#pragma once
// What the sound code reads of the kitchen simulation beyond its plain fields, in one place:
// the practice flag, the hands-on stage and the incident facts that the simulation keeps as
// parts of its own records.
#include <cstdint>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct KitchenFacts {
    bool practice = false;
    bool powerCut = false;
    bool fireBurning = false;
    bool kidScolded = false;
    bool spraying = false;  // a chef uses the extinguisher and the spray has not ended
    uint8_t phase = 0;
    int32_t serves = 0;     // summed over the eight chefs
    int32_t liftingChef = -1;
    int32_t fallenStation = -1;
    int64_t returnEnd = 0;
    int32_t handsOnStage = -1;
};

KitchenFacts ReadKitchen(const Sim& sim);

}  // namespace Tamsek

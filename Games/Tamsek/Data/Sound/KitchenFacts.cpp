#include "Games/Tamsek/Data/Sound/KitchenFacts.h"

namespace Tamsek {

namespace {
constexpr uint8_t kFireIncident = 3;
}

KitchenFacts ReadKitchen(const Sim& sim) {
    KitchenFacts f;
    const bool lesson = sim.handsOnStation >= 0 && !sim.handsOnDone;
    f.practice = (sim.data && sim.data->shift.sandbox) || lesson;
    f.powerCut = sim.powerCut != 0;
    // A fire burns from the end of its warning until it is put out.
    f.fireBurning = sim.incident == kFireIncident && sim.tick >= sim.incidentStart;
    f.spraying = f.fireBurning && sim.toolHolder >= 0;
    f.phase = sim.phase;
    for (const Chef& chef : sim.chefs) f.serves += chef.serves;
    f.liftingChef = sim.machineCarrier;
    f.fallenStation = sim.machineStation;
    f.returnEnd = sim.machineReturnStart;
    return f;
}

}  // namespace Tamsek

#include "Games/Tamsek/Data/Sound/KitchenFacts.h"

namespace Tamsek {

namespace {
constexpr uint8_t kFireIncident = 3;
constexpr int32_t kFireBurning = 1;  // the fire's stage after its warning
}  // namespace

KitchenFacts ReadKitchen(const Sim& sim) {
    KitchenFacts f;
    // A hands-on lesson runs while it holds the clock and is not done.
    const bool lesson = sim.clockHeld && sim.handsOnStation >= 0 && !sim.handsOnDone;
    f.practice = (sim.data && sim.data->shift.sandbox) || lesson;
    f.powerCut = sim.powerCut != 0;
    f.fireBurning = sim.incident == kFireIncident && sim.incidentStage == kFireBurning;
    f.kidScolded = sim.kidScolded != 0;
    f.spraying = sim.toolHolder >= 0 && sim.sprayUntil >= sim.tick;
    f.phase = sim.phase;
    for (const Chef& chef : sim.chefs) f.serves += chef.serves;
    f.liftingChef = sim.machineCarrier;
    f.fallenStation = sim.machineStation;
    // The machine is back in place at its lock tick, set when a chef starts putting it back.
    f.returnEnd = sim.machineLock;
    f.handsOnStage = sim.HandsOnStage();
    return f;
}

}  // namespace Tamsek

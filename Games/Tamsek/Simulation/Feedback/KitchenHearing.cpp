#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"

namespace Tamsek {

namespace {
constexpr uint8_t kFireIncident = 3;
constexpr int32_t kFireBurning = 1;  // the fire's stage after its warning
constexpr uint8_t kStationWorking = 2;
}  // namespace

KitchenFacts ReadKitchen(const Sim& sim) {
    KitchenFacts f;
    f.finished = sim.finished != 0;
    f.tutorial = sim.data && sim.data->shift.tutorial;
    for (const SimEvent& e : sim.events) f.servedNow = f.servedNow || e.kind == EvServed;
    for (const Station& s : sim.stations) {
        if (s.state != kStationWorking || !s.powered) continue;
        if (s.kind == 1 || s.kind == 6) ++f.simmering;
        else if (s.kind == 2) ++f.frying;
    }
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

std::string FirstRecipe(const Sim& sim, int32_t customer) {
    if (!sim.data) return {};
    for (const Customer& c : sim.customers) {
        if (c.id != customer) continue;
        if (c.lines.empty()) return {};
        const int recipe = c.lines.front().recipe;
        if (recipe < 0 || size_t(recipe) >= sim.data->recipes.size()) return {};
        return sim.data->recipes[size_t(recipe)].id;
    }
    return {};
}

}  // namespace Tamsek

// The tutorial: chef 0 learns to brew and serve a cup of tea, one step at a time.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
// Indexed by the result of TutorialStep, 0 to 9. The null entries at 0 and 9 are steps with no
// station to point at, and TutorialTarget turns them into -1.
const char* const kTargets[10] = {nullptr, "pantry_tea", "kettle", "kettle", "kettle",
                                  "rack_cups", "kettle", "assembly", "window", nullptr};
}

// Looks at one item only: hands[0] when it is filled, otherwise hands[1]. A cup in hands[1] is not
// seen while hands[0] holds something else.
const Dish* Sim::TutorialHeld() const {
    const int32_t cup = data ? IndexOf(data->containerIndex, "cup") : -1;
    if (cup < 0) return nullptr;
    const Chef& c = chefs[0];
    const int32_t id = c.hands[0] >= 0 ? c.hands[0] : c.hands[1];
    const Dish* d = id >= 0 ? Item(id) : nullptr;
    return d && d->container == cup ? d : nullptr;
}

// The step to show can differ from the stored tutorialStep. During 5 to 8, until something is
// served, it follows the cup in hand, so putting the cup down shows 5 again without losing stored
// progress.
int32_t Sim::TutorialStep() const {
    const int32_t step = std::clamp(tutorialStep, 0, 9);
    if (step >= 5 && step <= 8 && served <= 0) {
        const Dish* cup = TutorialHeld();
        if (!cup) return 5;
        // Tested before the recipe match, so a finished cup gives 8 even when it also matches a
        // recipe.
        if (cup->finished) return 8;
        if (MatchRecipe(*cup, nullptr, false) >= 0) return 7;
        return 6;
    }
    return step;
}

int32_t Sim::TutorialTarget() const {
    const char* target = kTargets[TutorialStep()];
    if (!target) return -1;
    for (const Station& s : stations)
        if (DefOf(s).id == target) return s.id;
    return -1;
}

void Sim::TickLessons() {
    if (!data || !data->shift.tutorial) return;
    for (Customer& c : customers)
        if (c.state == 1 || c.state == 2) c.patienceDeadline = tick + c.patienceTicks;

    const Chef& chef = chefs[0];
    const Dish* watched = nullptr;
    // Up to step 4 whatever is in hand counts, because step 1 looks for tea that is not in a
    // container. Later steps accept nothing but a cup.
    if (tutorialStep <= 4) {
        const int32_t id = chef.hands[0] >= 0 ? chef.hands[0] : chef.hands[1];
        watched = id >= 0 ? Item(id) : nullptr;
    } else {
        watched = TutorialHeld();
    }
    const int32_t tea = IndexOf(data->componentIndex, "tea");
    const Station* kettle = nullptr;
    for (const Station& s : stations)
        if (DefOf(s).id == "kettle") kettle = &s;

    bool advance = false;
    switch (tutorialStep) {
    case 0: {
        const Kitchen& k = Layout();
        const Point spawn = k.spawns.empty() ? Point{k.x0 + 1, k.y0 + 1} : k.spawns[0];
        const float dx = chef.position.x - spawn.x, dy = chef.position.y - spawn.y;
        advance = std::sqrt(dx * dx + dy * dy) > 0.9f;
        break;
    }
    case 1: advance = watched && watched->container < 0 && tea >= 0 && watched->CountOf(tea) > 0; break;
    case 2: advance = kettle && kettle->state != 0; break;
    case 3: advance = kettle && (kettle->state == 2 || kettle->state == 3); break;
    case 4: advance = kettle && kettle->state == 3; break;
    case 5: advance = watched != nullptr; break;
    case 6: advance = watched && MatchRecipe(*watched, nullptr, false) >= 0; break;
    case 7: advance = watched && watched->finished; break;
    case 8: advance = served > 0; break;
    default: break;
    }
    // One step per tick at most. A kettle already in state 3 at step 2 passes steps 2, 3 and 4
    // over three ticks.
    if (advance && tutorialStep < 9) ++tutorialStep;

    if (tutorialStep >= 9 && !finished) {
        CheckEnd();
        // Written after CheckEnd, so these fixed training values replace whatever the fields held.
        result.passed = 1;
        result.stars = 0;
        result.earned = 0;
        result.reason = "Training complete";
    }
}

}  // namespace Tamsek

#pragma once
// What the sound code reads of the kitchen beyond the session's own state, in one record: the
// practice flag, the hands-on stage, the incident facts and the loops' station counts. The sound
// layer never sees the simulation itself: it is handed a HeardKitchen, and the simulation's side
// (Games/Tamsek/Simulation/Feedback/KitchenHearing.h) says how a kitchen fills the record.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Tamsek {

struct KitchenFacts {
    bool finished = false;
    bool tutorial = false;
    bool practice = false;
    bool powerCut = false;
    bool fireBurning = false;
    bool kidScolded = false;
    bool spraying = false;  // a chef uses the extinguisher and the spray has not ended
    bool servedNow = false;  // a serve among this tick's events
    uint8_t phase = 0;
    int32_t serves = 0;     // summed over the eight chefs
    int32_t liftingChef = -1;
    int32_t fallenStation = -1;
    int64_t returnEnd = 0;
    int32_t handsOnStage = -1;
    int32_t simmering = 0, frying = 0;  // powered working pots and fryers
};

// A kitchen the sound layer listens to, read live on each question. Made from a pointer to any
// kitchen for which ReadKitchen(kitchen) and FirstRecipe(kitchen, customer) are declared where
// it is handed in; a null pointer is no kitchen.
class HeardKitchen {
public:
    HeardKitchen() = default;
    HeardKitchen(std::nullptr_t) {}
    template <class K>
    HeardKitchen(const K* kitchen) : kitchen_(kitchen) {
        if (!kitchen) return;
        facts_ = [](const void* k) { return ReadKitchen(*static_cast<const K*>(k)); };
        recipe_ = [](const void* k, int32_t customer) { return FirstRecipe(*static_cast<const K*>(k), customer); };
    }
    explicit operator bool() const { return kitchen_ != nullptr; }

    KitchenFacts Facts() const { return kitchen_ ? facts_(kitchen_) : KitchenFacts{}; }
    // The recipe id of the customer's first line; empty when there is none.
    std::string Recipe(int32_t customer) const { return kitchen_ ? recipe_(kitchen_, customer) : std::string(); }

private:
    const void* kitchen_ = nullptr;
    KitchenFacts (*facts_)(const void*) = nullptr;
    std::string (*recipe_)(const void*, int32_t) = nullptr;
};

}  // namespace Tamsek

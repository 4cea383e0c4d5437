#pragma once
// How the sound layer hears the simulation: the facts of Games/Tamsek/Data/Sound/KitchenFacts.h
// read from a Sim, so a Sim pointer may be handed to the feedback player as its kitchen.
#include <cstdint>
#include <string>

#include "Games/Tamsek/Data/Sound/KitchenFacts.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

KitchenFacts ReadKitchen(const Sim& sim);
std::string FirstRecipe(const Sim& sim, int32_t customer);

}  // namespace Tamsek

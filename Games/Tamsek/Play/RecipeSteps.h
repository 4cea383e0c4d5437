#pragma once
// The recipe book's checklist for one recipe and order line, ticked from a carried dish.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct RecipeStep {
    int32_t kind = 0;  // -1 container, -2 component, 0 board, 1 oven, 3 boxing, 4 serving
    std::string picture, label, note;
    int32_t need = 0, have = 0;
    bool done = false, over = false;
};

// In order: the container, the components, the board work, baking, finishing, boxing and serving;
// a later done step marks every earlier one done that is not over.
std::vector<RecipeStep> RecipeSteps(const DataSet& data, int32_t recipe, const OrderLine& line, const Dish* dish,
                                    bool pickupOnlyKnown = true);

}  // namespace Tamsek

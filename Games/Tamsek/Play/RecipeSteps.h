#pragma once
// The recipe book: its checklist for one recipe and order line, ticked from a carried dish, and
// the book itself.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/UI/Canvas.h"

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

// What the recipe book reads and moves: the shift's data and kitchen, the seat whose carried dish
// ticks the list, the page shown, the ticket line that opened it and whether it stays open.
struct RecipeBookView {
    const DataSet& data;
    const Sim& sim;
    int32_t seat = 0;
    int32_t& page;
    int32_t& customer;  // with line: the ticket line that opened the book (-1: none)
    int32_t& line;
    bool& open;
};

// The shift's recipes as tabs and, for the one shown, the checklist.
void DrawRecipeBook(const UI::Canvas& canvas, const RecipeBookView& view);

}  // namespace Tamsek

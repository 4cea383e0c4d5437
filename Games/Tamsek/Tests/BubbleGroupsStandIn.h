#pragma once
// Order bubbles grouped as the kitchen labels show them: the unserved lines of a guest, one group
// per recipe, size, modifiers and packaging, in first-seen order, each with its count. Kept here
// until the kitchen labels offer their own grouping.
#include <vector>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::Tests {

struct BubbleGroup {
    OrderLine line;
    int count = 0;
};

inline std::vector<BubbleGroup> CustomerBubbleGroups(const Customer& customer) {
    std::vector<BubbleGroup> groups;
    for (const OrderLine& l : customer.lines) {
        if (l.served) continue;
        bool found = false;
        for (BubbleGroup& g : groups)
            if (g.line.recipe == l.recipe && g.line.size == l.size && g.line.mods == l.mods &&
                g.line.packaged == l.packaged) {
                ++g.count;
                found = true;
                break;
            }
        if (!found) groups.push_back({l, 1});
    }
    return groups;
}

}  // namespace Tamsek::Tests

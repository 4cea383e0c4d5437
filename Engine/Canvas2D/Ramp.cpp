// Gradient rows in the ramp texture, shared by ramp key within a frame.
#include <string_view>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

void Context::ClearRampRows() {
    rampSlots.fill(0);
    rampRowsUsed = 0;
}

int Context::GradientRow(const Gradient& gradient) {
    RampKeyBytes(gradient, rampKey);
    const uint64_t hash = std::hash<std::string_view>{}(rampKey);
    size_t slot = hash % kRampSlots;
    for (; rampSlots[slot] != 0; slot = (slot + 1) % kRampSlots) {
        const int used = rampSlots[slot] - 1;
        if (rampRowHashes[used] == hash && rampRowKeys[used] == rampKey) return used;
    }
    int row = rampRowsUsed;
    if (rampRowsUsed > kRampTexels - 1) {
        // Pending vertices refer to the rows as they are now.
        Flush();
        ClearRampRows();
        row = 0;
        slot = hash % kRampSlots;
    }
    rampRowsUsed = row + 1;
    rampSlots[slot] = static_cast<int16_t>(row + 1);
    rampRowKeys[row] = rampKey;
    rampRowHashes[row] = hash;

    MakeRampRowInto(gradient, ramp.data() + static_cast<size_t>(row) * kRampTexels * 4);
    rampDirty = true;
    return row;
}

}  // namespace Vorn::Canvas2D

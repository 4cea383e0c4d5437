#pragma once
// "Kitchen cheats", the developer panel beside play, and what it reads of the session: the local
// kitchen and its data, the game speed it sets, the palette, and the toast, sound and palette
// calls it makes back.
#include <cstdint>
#include <functional>
#include <string>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct CheatsView {
    Sim* sim = nullptr;  // none: the panel draws and does nothing
    const DataSet* data = nullptr;
    float* timeScale = nullptr;
    int32_t paletteIndex = 0;
    std::function<void(const std::string&, float)> toast;
    std::function<void(int32_t)> playSound;
    std::function<void(int)> setPalette;
};

// The panel's own choices: the guest, the dish and the sound its rows use.
struct CheatsPanel {
    bool open = false;  // shown over play (F8 in developer runs)
    int32_t customerPick = 0, recipePick = 0, soundPick = 0;

    void Draw(const CheatsView& view);
    // One row of the panel, by its control id ("admit", "pots", "heartm" ...).
    void Act(const CheatsView& view, const std::string& id);
};

}  // namespace Tamsek

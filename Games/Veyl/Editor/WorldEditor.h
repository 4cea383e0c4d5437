#pragma once
// The in-game world editor; for now only whether it is open.
#include "Engine/App/GameSpec.h"

namespace Veyl {

struct WorldEditor {
    bool open = false;
    void Init(const Vorn::Games::GameSpec&) {}
};

}  // namespace Veyl

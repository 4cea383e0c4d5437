#pragma once
// What the session keeps to award trophies (Session/SessionTrophies.cpp): the toasts of new
// trophies still to show, and the kitchen's state when the event trophies last looked.
#include <cstdint>
#include <vector>

#include "Games/Tamsek/Menus/TrophyCabinet.h"

namespace Tamsek {

struct TrophyWatch {
    std::vector<TrophyToast> toasts;
    struct Snapshot {
        uint64_t serial = 0;
        uint8_t incident = 0;
        uint8_t kidScolded = 0;
        int32_t machineStation = -1;
        int32_t goalCount = 0;
    } snapshot;
};

}  // namespace Tamsek

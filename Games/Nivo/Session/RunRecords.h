#pragma once
// Small records the session keeps of a run and its rewards: the stats it counted, the medal the medal picture shows and the buzzes it sent.
#include <cstdint>
#include <string>
#include <vector>

namespace Nivo {

// A stat the session counted, for reports.
struct StatEvent {
    std::string name;
    int32_t chapter = 0;
    std::string mode;
    int32_t value = 0;
};

// What the medal picture option names: the medal's colour tier and icon.
struct MedalChoice {
    int tier = 3;
    int icon = 0;
};
// "kind:number": chapter slots, boards, else feats; the number is held into the kind's table.
MedalChoice ReadMedal(const std::string& text);

// The buzzes asked for (Haptic, Rumble) and the ones sent, for reports and tests; light ticks go
// out at most every 0.1 s.
struct HapticLog {
    int32_t hapticCount = 0, lightTicks = 0;
    double lastLightTick = -1e18;  // far back, so the first light tick always goes out
    std::vector<int32_t> hapticsSent;
};

}  // namespace Nivo

#pragma once
// Watches the simulation for lesson steps and the judged cues of hands-on batches and reports
// them as feedback cues (FeedbackCue numbers). Armed at shift start; re-arms itself when the Sim
// goes back in time or its station count changes.
#include <cstdint>
#include <vector>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

class CueObserver {
public:
    struct StationMarks {
        uint32_t batch = 0;
        uint8_t marks = 0;
        int32_t chef = -1;
        uint8_t active = 0;
    };

    // Takes the Sim's present state as the base, so joining a batch in progress replays nothing.
    void Arm(const Sim& sim);
    // The cues that arose since the last poll; chefFilter -1 hears every chef.
    std::vector<int> Poll(const Sim& sim, int chefFilter);

    bool armed = false;
    int64_t lastTick = 0;
    int32_t lastStep = 0;
    int32_t lastStage = -1;
    std::vector<StationMarks> stations;
};

// The tick at which cue j of a station's batch is due.
int64_t CueDueTick(const Station& station, int j);

}  // namespace Tamsek

#pragma once
// The hand animation of a hands-on batch, until the hands-on panels bring their own motion state:
// a clock that follows redraws but never lags the kitchen's tick nor leads it by more than 0.1 s,
// and one stroke per newly answered cue.
#include <cstdint>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::HandsOn {

struct StrokeState {
    int32_t station = -1;
    uint32_t batch = 0;
    uint8_t seenBits = 0;      // answered cues already turned into strokes
    int64_t lastStrokeTick = -1000;
    int64_t lastTick = -1;     // tick of the previous update
    double clock = 0;          // animation seconds
    double strokeStart = -1.0;
    double travelled = 0;      // the offset integrated over time
    double offset = 0;         // current speed of the hand
    int32_t strokeSign = -1;
    int32_t strokeCue = 0;
    bool strokePerfect = false;
};

// Advances `state` for the station's batch at `tick` after a redraw of `step` seconds; returns
// the batch's answered bits. Another station or batch, or an earlier tick, restarts the state.
uint8_t Cue(StrokeState& state, const Station& station, int64_t tick, double step);

}  // namespace Tamsek::HandsOn

#pragma once
// The lite check's clock: a run that plays below 29 frames a second over 20 s turns the lighter
// effects on once (nivo.lite-ms feeds it a fixed frame time). The session decides when it
// watches and what turning them on means.
#include <cstdint>

namespace Nivo {

struct LiteWatch {
    double ms = 0;  // a fixed frame time in milliseconds, else 0
    double time = 0;
    int32_t frames = 0;

    void Reset() {
        time = 0;
        frames = 0;
    }
    // Counts a frame of dt seconds (or the fixed time); once 20 s are counted, the frame rate over
    // them, and the count starts again; else a negative number.
    double Count(double dt) {
        const double x = ms > 0 ? ms / 1000 : dt;
        if (x <= 0 || x > 0.5) return -1;  // a stall (a load, a dragged window) says nothing of the frame rate
        time += x;
        ++frames;
        if (time < 20) return -1;
        const double fps = frames / time;
        Reset();
        return fps;
    }
};

}  // namespace Nivo

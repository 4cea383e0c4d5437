#pragma once
// What the play view keeps of the world from frame to frame: the scattered decor, particles,
// footprints, floating texts, thanks notes and snow, the wolves' gaits, and the strides the
// footprints are laid by (CampSession.cpp moves them; CampDraw.cpp hands them to the painters).
#include <cstdint>
#include <vector>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/CampView.h"

namespace Nivo {

struct CampSights {
    std::vector<DecorPoint> decor;
    std::vector<Particle> particles;
    std::vector<Footprint> footprints;
    std::vector<FloatText> floatTexts;
    std::vector<ThanksNote> thanksNotes;
    std::vector<Snowflake> snowflakes;
    std::vector<Draw::WolfGaitState> wolfGaits;
    int32_t wolfGaitCounter = 0;
    // Footprint strides and sides of the player and of each survivor, and the footstep distance.
    double playerStride = 0, playerStep = 0;
    int32_t playerSide = 0;
    std::vector<double> walkerStride;
    std::vector<int32_t> walkerSide;
};

}  // namespace Nivo

#pragma once
// The player's settings the kitchen applies itself: the audio, camera, effects and language
// values the settings rows step in place and ApplySettings sets.
#include <cstdint>

namespace Tamsek {

struct SettingValues {
    float ambienceVolume = 0.65f, musicVolume = 0.45f;
    float viewZoom = 1.12f, viewTilt = 1.0f;
    bool reducedEffects = false;
    float screenShake = 1.0f;
    int32_t language = 0;
};

}  // namespace Tamsek

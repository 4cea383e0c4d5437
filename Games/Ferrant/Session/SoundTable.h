#pragma once
// What the `snd` table's sound entries work out before they reach the device: the gains of one
// voice and the master low-pass target. The music entries drive Ferrant::Music (Music.h).
#include <optional>
#include <string>

#include "Engine/Audio/Device.h"

namespace Ferrant {

// gain 0..4 (1 absent), pitch 0.25..4 (1 absent), pan -1..1 (0 absent), equal-power panned so a
// centred sound plays with the given gain on both sides.
Vorn::Audio::PlayRequest SoundRequest(int sound, std::optional<double> gain, std::optional<double> pitch,
                                      std::optional<double> pan);

struct Muffle {
    float cutoff;  // Hz; 0 leaves the filter open
    float glide;   // seconds
};
Muffle MuffleTarget(double cutoff, std::optional<double> glide);

// A bank name: 1 to 63 letters, digits, "_" and "-", after an optional leading "?".
bool IsSoundName(const std::string& name);

// The device settings of every bank: two channels, one variant, the limiter on.
Vorn::Audio::DeviceConfig SoundDeviceConfig();

}  // namespace Ferrant

#pragma once
// Shared by the sound tests: the shipped Audio folder on an offline device, and bare Sims built
// by hand with just the stations and customers a test needs.
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Audio/Device.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::Testing {

inline std::string ShippedAudio() { return (std::filesystem::path(VORN_SOURCE_DIR) / "Games/Tamsek/Audio").string(); }

inline std::unique_ptr<Vorn::Audio::Device> OfflineDevice() {
    Vorn::Audio::DeviceConfig config;
    config.channels = 2;
    config.variants = 3;
    auto device = std::make_unique<Vorn::Audio::Device>(false, ShippedAudio(), SoundCatalog(), config);
    device->offline = true;
    return device;
}

// A hands-on batch of three cues on one station, started at tick 0.
inline Station BatchStation(uint32_t batch, int32_t chef) {
    Station s;
    s.batchNumber = batch;
    s.batchKind = 1;
    s.steps = 3;
    s.cueActive = 1;
    s.cueChef = chef;
    s.cueStart = 0;
    s.beat = 100;
    s.window = 40;
    s.grace = 10;
    return s;
}

}  // namespace Tamsek::Testing

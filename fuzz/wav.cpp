// Sound files: the WAV chunk walker and sample conversion over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Audio/SoundBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<float> samples;
    Vorn::Audio::DecodeSoundFile(bytes, "Games/Fuzz/Audio/fuzz_0.wav", samples);
    return 0;
}

// Sound files stored as Ogg Vorbis: the bank's decode and mix-down to mono over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Audio/SoundBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<float> samples;
    Vorn::Audio::DecodeOggSoundFile(bytes, "Games/Fuzz/Audio/fuzz_0.ogg", samples);
    return 0;
}

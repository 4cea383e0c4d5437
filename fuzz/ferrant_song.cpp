// Song files as the music worker decodes them: any bytes give Ok, NotRead or WrongFormat, and an
// accepted song is whole stereo frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Games/Ferrant/Sound/Music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int16_t> frames;
    const Ferrant::DecodeResult result = Ferrant::DecodeSong(std::string(reinterpret_cast<const char*>(data), size), frames);
    if (result == Ferrant::DecodeResult::Ok && (frames.empty() || frames.size() % 2 != 0)) std::abort();
    if (result != Ferrant::DecodeResult::Ok && !frames.empty()) std::abort();
    return 0;
}

// Music files as the music decks stream them: any bytes open or are refused with a reason, give
// no more frames than the stream's length limit, and a rewind plays the same frames again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Audio/Vorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Vorn::Audio::VorbisStream stream;
    if (!stream.Open(bytes)) {
        if (stream.Error().empty()) std::abort();
        return 0;
    }
    std::vector<float> chunk(4096 * 2);
    int64_t first = 0;
    for (int n; (n = stream.ReadStereo(chunk.data(), 4096, true)) > 0;) first += n;
    if (first > int64_t(size) * 4096 || first > Vorn::Audio::kMaxMusicFrames) std::abort();
    if (!stream.Error().empty() || !stream.Rewind()) return 0;
    int64_t again = 0;
    for (int n; (n = stream.ReadStereo(chunk.data(), 4096, false)) > 0;) again += n;
    if (stream.Error().empty() && again != first) std::abort();
    return 0;
}

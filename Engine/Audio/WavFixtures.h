#pragma once
// Test helpers: WAV files written the way the sound bank expects them (or deliberately not).
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::Audio::Testing {

struct WavLayout {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int64_t dataSizeOverride = -1;  // the header's data size when not -1
};

inline void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
inline void PutU16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}

inline std::string MakeWav(const std::vector<int16_t>& samples, const WavLayout& layout = {}) {
    const uint32_t dataSize = layout.dataSizeOverride >= 0 ? uint32_t(layout.dataSizeOverride)
                                                          : uint32_t(samples.size() * 2);
    std::string s = "RIFF";
    PutU32(s, 36 + dataSize);
    s += "WAVEfmt ";
    PutU32(s, 16);
    PutU16(s, layout.format);
    PutU16(s, layout.channels);
    PutU32(s, layout.rate);
    PutU32(s, layout.rate * layout.channels * layout.bits / 8);
    PutU16(s, uint16_t(layout.channels * layout.bits / 8));
    PutU16(s, layout.bits);
    s += "data";
    PutU32(s, dataSize);
    for (int16_t v : samples) PutU16(s, uint16_t(v));
    return s;
}

// A constant sample value, which makes expected mixes easy to state.
inline std::vector<int16_t> Constant(size_t frames, int16_t value) { return std::vector<int16_t>(frames, value); }

}  // namespace Vorn::Audio::Testing

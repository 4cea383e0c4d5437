#include "Engine/Audio/SoundBank.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Vorbis.h"
#include "Engine/Platform/LoadingPulse.h"

namespace Vorn::Audio {

namespace {

struct CachedBank {
    SampleTable samples;
    std::vector<int32_t> counts;
};

// Process-wide, main thread only; devices keep pointers into it, so entries are never moved
// (std::map nodes are stable) and a loaded bank is never freed.
std::map<std::string, CachedBank>& Cache() {
    static std::map<std::string, CachedBank> cache;
    return cache;
}

uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

std::string DecodeSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples) {
    const std::string invalid = "Invalid or missing PCM sound: " + path;
    if (bytes.size() < 44) return invalid;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0) return invalid;
    if (U32(h + 16) != 16 || U16(h + 20) != 1 || U16(h + 22) != 1 || U32(h + 24) != 44100 || U16(h + 34) != 16)
        return invalid;
    if (std::memcmp(h + 36, "data", 4) != 0) return invalid;
    const uint32_t dataSize = U32(h + 40);
    if (dataSize > MaxSoundBytes || dataSize % 2 != 0) return invalid;
    if (dataSize == 0 || bytes.size() - 44 < dataSize) return "Truncated sound: " + path;

    samples.resize(dataSize / 2);
    const unsigned char* data = h + 44;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int16_t(U16(data + 2 * i))) * (1.0f / 32768.0f);
    return {};
}

std::string DecodeOggSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples) {
    const std::string invalid = "Invalid or missing PCM sound: " + path;
    VorbisStream stream;
    if (!stream.Open(bytes))
        return stream.Error().rfind("the file is cut short", 0) == 0 ? "Truncated sound: " + path : invalid;
    if (stream.Rate() != SampleRate) return invalid;
    samples.clear();
    // The stated length is only a hint; never reserve past the cap.
    samples.reserve(size_t(std::clamp<int64_t>(stream.Length(), 0, int64_t(MaxOggSoundFrames))));
    std::vector<float> chunk(size_t(4096) * 2);
    const bool mono = stream.Channels() == 1;
    for (;;) {
        const int n = stream.ReadStereo(chunk.data(), 4096, false);
        if (n <= 0) break;
        if (samples.size() + size_t(n) > MaxOggSoundFrames) return invalid;
        for (int i = 0; i < n; ++i)
            {
            const float v = mono ? chunk[size_t(2 * i)] : 0.5f * (chunk[size_t(2 * i)] + chunk[size_t(2 * i + 1)]);
            samples.push_back(std::clamp(v, -1.0f, 1.0f));
        }
    }
    if (!stream.Error().empty() || samples.empty()) {
        samples.clear();
        return "Truncated sound: " + path;
    }
    return {};
}

const SampleTable* LoadSoundBank(const std::string& folder, const std::vector<std::string>& names, int variants,
                                 std::vector<int32_t>* variantCounts) {
    if (variants < 1) variants = 1;
    std::string key = folder + "#" + std::to_string(variants);
    for (const std::string& name : names) key += "|" + name;

    auto& cache = Cache();
    auto found = cache.find(key);
    if (found != cache.end()) {
        if (variantCounts) *variantCounts = found->second.counts;
        return &found->second.samples;
    }

    // Build the bank aside and cache it only once every file has loaded, so a failed load is
    // reported again next time instead of returning a half-filled table.
    CachedBank bank;
    bank.samples.assign(names.size() * size_t(variants), {});
    bank.counts.assign(names.size(), 0);
    for (size_t k = 0; k < names.size(); ++k) {
        const bool optional = !names[k].empty() && names[k][0] == '?';
        const std::string name = optional ? names[k].substr(1) : names[k];
        for (int i = 0; i < variants; ++i) {
            const std::string stem = folder + "/" + name + "_" + std::to_string(i);
            const std::filesystem::path full = Vorn::Package::AssetPath(std::filesystem::path(stem + ".wav"));
            std::string shown = full.string();
            std::vector<float>& entry = bank.samples[k * size_t(variants) + size_t(i)];

            std::string bytes;
            bool ogg = false;
            if (!Vorn::Package::ReadFile(full, bytes)) {
                const std::filesystem::path compressed = Vorn::Package::AssetPath(std::filesystem::path(stem + ".ogg"));
                ogg = Vorn::Package::ReadFile(compressed, bytes);
                if (!ogg) {
                    if (i > 0) {
                        entry = bank.samples[k * size_t(variants)];
                        continue;
                    }
                    if (optional) continue;
                    throw std::runtime_error("Invalid or missing PCM sound: " + shown);
                }
                shown = compressed.string();
            }
            std::string error = ogg ? DecodeOggSoundFile(bytes, shown, entry) : DecodeSoundFile(bytes, shown, entry);
            if (!error.empty()) throw std::runtime_error(error);
            ++bank.counts[k];
            Vorn::Loading::Pulse();
        }
    }

    auto& stored = cache[key];
    stored = std::move(bank);
    if (variantCounts) *variantCounts = stored.counts;
    return &stored.samples;
}

}  // namespace Vorn::Audio

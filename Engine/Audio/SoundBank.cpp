#include "Engine/Audio/SoundBank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Vorbis.h"
#include "Engine/Platform/LoadingPulse.h"
#include "Engine/Platform/Refusal.h"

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

namespace {

enum class Damage { None, Invalid, Truncated };

struct Decoded {
    Damage damage = Damage::None;
    std::string reason;  // for the player's log, without the path
};

Decoded Refuse(Damage damage, std::string reason) { return Decoded{damage, std::move(reason)}; }

Decoded DecodeWav(const std::string& bytes, std::vector<float>& samples) {
    const char* layout = "not a mono 16-bit 44100 Hz PCM WAV file";
    if (bytes.size() < 44) return Refuse(Damage::Invalid, layout);
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0) return Refuse(Damage::Invalid, layout);
    if (U32(h + 16) != 16 || U16(h + 20) != 1 || U16(h + 22) != 1 || U32(h + 24) != 44100 || U16(h + 34) != 16)
        return Refuse(Damage::Invalid, layout);
    if (std::memcmp(h + 36, "data", 4) != 0) return Refuse(Damage::Invalid, layout);
    const uint32_t dataSize = U32(h + 40);
    if (dataSize > MaxSoundBytes) return Refuse(Damage::Invalid, "longer than 64 s");
    if (dataSize % 2 != 0) return Refuse(Damage::Invalid, "an odd number of data bytes");
    if (dataSize == 0) return Refuse(Damage::Truncated, "it holds no samples");
    if (bytes.size() - 44 < dataSize) return Refuse(Damage::Truncated, "the file is cut short");

    samples.resize(dataSize / 2);
    const unsigned char* data = h + 44;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int16_t(U16(data + 2 * i))) * (1.0f / 32768.0f);
    return {};
}

Decoded DecodeOgg(const std::string& bytes, std::vector<float>& samples) {
    VorbisStream stream;
    if (!stream.Open(bytes)) {
        const bool cut = stream.Error().rfind("the file is cut short", 0) == 0;
        return Refuse(cut ? Damage::Truncated : Damage::Invalid, stream.Error().empty() ? "not Ogg Vorbis" : stream.Error());
    }
    if (stream.Rate() != SampleRate) return Refuse(Damage::Invalid, "it must be 44.1 kHz");
    samples.clear();
    // The stated length is only a hint; never reserve past the cap.
    samples.reserve(size_t(std::clamp<int64_t>(stream.Length(), 0, int64_t(MaxOggSoundFrames))));
    std::vector<float> chunk(size_t(4096) * 2);
    const bool mono = stream.Channels() == 1;
    for (;;) {
        const int n = stream.ReadStereo(chunk.data(), 4096, false);
        if (n <= 0) break;
        if (samples.size() + size_t(n) > MaxOggSoundFrames) {
            samples.clear();
            return Refuse(Damage::Invalid, "longer than 5 minutes");
        }
        for (int i = 0; i < n; ++i) {
            const float v = mono ? chunk[size_t(2 * i)] : 0.5f * (chunk[size_t(2 * i)] + chunk[size_t(2 * i + 1)]);
            samples.push_back(std::clamp(v, -1.0f, 1.0f));
        }
    }
    if (!stream.Error().empty() || samples.empty()) {
        samples.clear();
        return Refuse(Damage::Truncated, stream.Error().empty() ? "it holds no samples" : stream.Error());
    }
    return {};
}

std::string Message(const Decoded& d, const std::string& path) {
    if (d.damage == Damage::None) return {};
    return (d.damage == Damage::Truncated ? "Truncated sound: " : "Invalid or missing PCM sound: ") + path;
}

}  // namespace

std::string DecodeSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples) {
    return Message(DecodeWav(bytes, samples), path);
}

std::string DecodeOggSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples) {
    return Message(DecodeOgg(bytes, samples), path);
}

std::string UnusableSoundNotice(const std::string& name, const std::string& path, const std::string& reason) {
    const std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    return std::string(base.rfind("music", 0) == 0 ? "cannot use music " : "cannot use sound ") + path + ": " + reason;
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
                    // A sound the game needs is missing from its install: the player's to mend.
                    throw Vorn::Util::Refusal("Invalid or missing PCM sound: " + shown);
                }
                shown = compressed.string();
            }
            const Decoded decoded = ogg ? DecodeOgg(bytes, entry) : DecodeWav(bytes, entry);
            if (decoded.damage != Damage::None) {
                // A damaged file costs its own sound only: the game plays on without it, as
                // though the file were not there.
                std::fprintf(stderr, "%s\n", UnusableSoundNotice(name, shown, decoded.reason).c_str());
                std::fflush(stderr);
                entry.clear();
                if (i > 0) entry = bank.samples[k * size_t(variants)];
                continue;
            }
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

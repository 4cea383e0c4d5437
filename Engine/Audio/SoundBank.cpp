#include "Engine/Audio/SoundBank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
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

// One decoded stereo frame as the bank keeps it; the whole and the streamed decode share it so
// their samples stay the same bit for bit.
float MixDown(const float* frame, bool mono) {
    return std::clamp(mono ? frame[0] : 0.5f * (frame[0] + frame[1]), -1.0f, 1.0f);
}

}  // namespace

namespace {

enum class Damage { None, Invalid, Truncated };

struct Decoded {
    Damage damage = Damage::None;
    std::string reason;  // for the player's log, without the path
};

Decoded Refuse(Damage damage, std::string reason) { return Decoded{damage, std::move(reason)}; }

// The header's checks, and that the file holds the samples it states (dataSize bytes of them).
Decoded CheckWav(const std::string& bytes, uint32_t& dataSize) {
    const char* layout = "not a mono 16-bit 44100 Hz PCM WAV file";
    if (bytes.size() < 44) return Refuse(Damage::Invalid, layout);
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0) return Refuse(Damage::Invalid, layout);
    if (U32(h + 16) != 16 || U16(h + 20) != 1 || U16(h + 22) != 1 || U32(h + 24) != 44100 || U16(h + 34) != 16)
        return Refuse(Damage::Invalid, layout);
    if (std::memcmp(h + 36, "data", 4) != 0) return Refuse(Damage::Invalid, layout);
    dataSize = U32(h + 40);
    if (dataSize > MaxSoundBytes) return Refuse(Damage::Invalid, "longer than 64 s");
    if (dataSize % 2 != 0) return Refuse(Damage::Invalid, "an odd number of data bytes");
    if (dataSize == 0) return Refuse(Damage::Truncated, "it holds no samples");
    if (bytes.size() - 44 < dataSize) return Refuse(Damage::Truncated, "the file is cut short");
    return {};
}

Decoded DecodeWav(const std::string& bytes, std::vector<float>& samples) {
    uint32_t dataSize = 0;
    if (Decoded checked = CheckWav(bytes, dataSize); checked.damage != Damage::None) return checked;
    samples.resize(dataSize / 2);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + 44;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int16_t(U16(data + 2 * i))) * (1.0f / 32768.0f);
    return {};
}

Decoded OpenOgg(VorbisStream& stream, const std::string& bytes) {
    if (!stream.Open(bytes)) {
        const bool cut = stream.Error().rfind("the file is cut short", 0) == 0;
        return Refuse(cut ? Damage::Truncated : Damage::Invalid, stream.Error().empty() ? "not Ogg Vorbis" : stream.Error());
    }
    if (stream.Rate() != SampleRate) return Refuse(Damage::Invalid, "it must be 44.1 kHz");
    return {};
}

// What the whole decode would refuse, found without decoding: the headers, every page's checksum
// and the closing end-of-stream page (VorbisStream::Open), the rate and the stated length.
Decoded CheckOgg(const std::string& bytes) {
    VorbisStream stream;
    if (Decoded opened = OpenOgg(stream, bytes); opened.damage != Damage::None) return opened;
    if (stream.StatedLength() > int64_t(MaxOggSoundFrames)) return Refuse(Damage::Invalid, "longer than 5 minutes");
    if (stream.StatedLength() == 0) return Refuse(Damage::Truncated, "it holds no samples");
    return {};
}

Decoded DecodeOgg(const std::string& bytes, std::vector<float>& samples) {
    VorbisStream stream;
    if (Decoded opened = OpenOgg(stream, bytes); opened.damage != Damage::None) return opened;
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
        for (int i = 0; i < n; ++i) samples.push_back(MixDown(&chunk[size_t(2 * i)], mono));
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

namespace {

std::string BankKey(const std::string& folder, const std::vector<std::string>& names, int variants) {
    std::string key = folder + "#" + std::to_string(variants);
    for (const std::string& name : names) key += "|" + name;
    return key;
}

bool IsOptional(const std::string& name) { return !name.empty() && name[0] == '?'; }
std::string FileName(const std::string& name) { return IsOptional(name) ? name.substr(1) : name; }

// One variant's file: the WAV, else the Ogg stand-in. False when neither is there; shown is the
// path to name in messages (the WAV's when neither is there).
bool FindSoundFile(const std::string& folder, const std::string& name, int variant, std::string& bytes, bool& ogg,
                   std::string& shown) {
    const std::string stem = folder + "/" + name + "_" + std::to_string(variant);
    const std::filesystem::path full = Vorn::Package::AssetPath(std::filesystem::path(stem + ".wav"));
    shown = full.string();
    ogg = false;
    if (Vorn::Package::ReadFile(full, bytes)) return true;
    const std::filesystem::path compressed = Vorn::Package::AssetPath(std::filesystem::path(stem + ".ogg"));
    if (!Vorn::Package::ReadFile(compressed, bytes)) return false;
    ogg = true;
    shown = compressed.string();
    return true;
}

void NoteUnusable(const std::string& name, const std::string& shown, const std::string& reason) {
    std::fprintf(stderr, "%s\n", UnusableSoundNotice(name, shown, reason).c_str());
    std::fflush(stderr);
}

}  // namespace

const SampleTable* LoadSoundBank(const std::string& folder, const std::vector<std::string>& names, int variants,
                                 std::vector<int32_t>* variantCounts) {
    if (variants < 1) variants = 1;
    const std::string key = BankKey(folder, names, variants);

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
        const bool optional = IsOptional(names[k]);
        const std::string name = FileName(names[k]);
        for (int i = 0; i < variants; ++i) {
            std::vector<float>& entry = bank.samples[k * size_t(variants) + size_t(i)];
            std::string bytes, shown;
            bool ogg = false;
            if (!FindSoundFile(folder, name, i, bytes, ogg, shown)) {
                if (i > 0) {
                    entry = bank.samples[k * size_t(variants)];
                    continue;
                }
                if (optional) continue;
                // A sound the game needs is missing from its install: the player's to mend.
                throw Vorn::Util::Refusal("Invalid or missing PCM sound: " + shown);
            }
            const Decoded decoded = ogg ? DecodeOgg(bytes, entry) : DecodeWav(bytes, entry);
            if (decoded.damage != Damage::None) {
                // A damaged file costs its own sound only: the game plays on without it, as
                // though the file were not there.
                NoteUnusable(name, shown, decoded.reason);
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

// A sound's files as a lazy bank keeps them: found and checked at open, decoded at first use.
struct LazySoundBank::Sound {
    enum class State { Unread, Streaming, Whole };
    State state = State::Unread;
    std::vector<bool> present;  // per variant: a file was found at open
    // While variant 0 streams: its file, the decoder over it and how far it has decoded.
    std::string bytes;
    VorbisStream stream;
    std::string shown;
    uint64_t decoded = 0;
};

LazySoundBank::LazySoundBank(const std::string& folder, const std::vector<std::string>& names, int variants)
    : folder_(folder), names_(names), variants_(std::max(variants, 1)) {
    samples_.assign(names.size() * size_t(variants_), {});
    counts_.assign(names.size(), 0);
    for (size_t k = 0; k < names.size(); ++k) {
        sounds_.push_back(std::make_unique<Sound>());
        Sound& s = *sounds_.back();
        s.present.assign(size_t(variants_), false);
        const std::string name = FileName(names[k]);
        for (int i = 0; i < variants_; ++i) {
            std::string bytes, shown;
            bool ogg = false;
            if (!FindSoundFile(folder, name, i, bytes, ogg, shown)) {
                if (i == 0 && !IsOptional(names[k])) throw Vorn::Util::Refusal("Invalid or missing PCM sound: " + shown);
                continue;
            }
            // Damage is named now, as the whole load names it, so a player sees it at start; the
            // file then counts as absent.
            uint32_t dataSize = 0;
            const Decoded checked = ogg ? CheckOgg(bytes) : CheckWav(bytes, dataSize);
            if (checked.damage != Damage::None) {
                NoteUnusable(name, shown, checked.reason);
                continue;
            }
            s.present[size_t(i)] = true;
            ++counts_[k];
        }
    }
}

LazySoundBank::~LazySoundBank() = default;

bool LazySoundBank::IsWhole(int sound) const {
    return sound >= 0 && size_t(sound) < sounds_.size() && (*sounds_[size_t(sound)]).state == Sound::State::Whole;
}

void LazySoundBank::Load(int sound) {
    if (sound < 0 || size_t(sound) >= sounds_.size()) return;
    Sound& s = (*sounds_[size_t(sound)]);
    if (s.state == Sound::State::Streaming) {
        Stream(sound, UINT64_MAX);
        return;
    }
    if (s.state == Sound::State::Whole) return;
    if (s.present[0]) LoadVariant(FileName(names_[size_t(sound)]), 0, samples_[size_t(sound) * size_t(variants_)]);
    FinishVariants(sound);
}

void LazySoundBank::FinishVariants(int sound) {
    Sound& s = (*sounds_[size_t(sound)]);
    const std::string name = FileName(names_[size_t(sound)]);
    const size_t base = size_t(sound) * size_t(variants_);
    for (int i = 1; i < variants_; ++i) {
        std::vector<float>& entry = samples_[base + size_t(i)];
        if (!s.present[size_t(i)] || !LoadVariant(name, i, entry)) entry = samples_[base];
    }
    s.state = Sound::State::Whole;
}

bool LazySoundBank::LoadVariant(const std::string& name, int variant, std::vector<float>& entry) {
    std::string bytes, shown;
    bool ogg = false;
    if (!FindSoundFile(folder_, name, variant, bytes, ogg, shown)) return false;
    const Decoded decoded = ogg ? DecodeOgg(bytes, entry) : DecodeWav(bytes, entry);
    if (decoded.damage != Damage::None) {
        NoteUnusable(name, shown, decoded.reason);
        entry.clear();
        return false;
    }
    Vorn::Loading::Pulse();
    return true;
}

void LazySoundBank::Stream(int sound, uint64_t frames) {
    if (sound < 0 || size_t(sound) >= sounds_.size()) return;
    Sound& s = (*sounds_[size_t(sound)]);
    if (s.state == Sound::State::Whole) return;
    const size_t base = size_t(sound) * size_t(variants_);
    std::vector<float>& entry = samples_[base];
    const std::string name = FileName(names_[size_t(sound)]);
    if (s.state == Sound::State::Unread) {
        bool ogg = false;
        if (!s.present[0] || !FindSoundFile(folder_, name, 0, s.bytes, ogg, s.shown)) {
            FinishVariants(sound);
            return;
        }
        // Only a Vorbis file that states its exact length can be sized before it is decoded;
        // anything else is decoded whole here, as the bank always did.
        if (!ogg || !s.stream.Open(s.bytes) || s.stream.Rate() != SampleRate || s.stream.Length() <= 0 ||
            size_t(s.stream.Length()) > MaxOggSoundFrames) {
            s.stream.Close();
            s.bytes.clear();
            Load(sound);
            return;
        }
        entry.assign(size_t(s.stream.Length()), 0.0f);
        s.decoded = 0;
        s.state = Sound::State::Streaming;
        Vorn::Loading::Pulse();
    }
    // The same samples the whole decode makes: the same reads, the same mix-down, in order.
    const bool mono = s.stream.Channels() == 1;
    std::vector<float> chunk(size_t(4096) * 2);
    const uint64_t length = entry.size();
    while (s.decoded < length && s.decoded < frames) {
        const int n = s.stream.ReadStereo(chunk.data(), 4096, false);
        if (n <= 0) break;
        const uint64_t take = std::min<uint64_t>(uint64_t(n), length - s.decoded);
        for (uint64_t i = 0; i < take; ++i) entry[size_t(s.decoded + i)] = MixDown(&chunk[size_t(2 * i)], mono);
        s.decoded += take;
    }
    if (s.decoded >= length || !s.stream.Error().empty() || s.decoded < std::min(frames, length)) {
        // Done, or the file ended early or was damaged part way: what is left stays silent.
        if (!s.stream.Error().empty()) NoteUnusable(name, s.shown, s.stream.Error());
        else if (s.decoded < length) NoteUnusable(name, s.shown, "the file is cut short");
        s.stream.Close();
        s.bytes = std::string();
        FinishVariants(sound);
    }
}

uint64_t LazySoundBank::StreamedFrames(int sound) const {
    if (sound < 0 || size_t(sound) >= sounds_.size()) return 0;
    const Sound& s = (*sounds_[size_t(sound)]);
    if (s.state == Sound::State::Streaming) return s.decoded;
    return s.state == Sound::State::Whole ? samples_[size_t(sound) * size_t(variants_)].size() : 0;
}

void LazySoundBank::LoadAll() {
    for (size_t k = 0; k < sounds_.size(); ++k) Load(int(k));
}

LazySoundBank* OpenSoundBank(const std::string& folder, const std::vector<std::string>& names, int variants) {
    if (variants < 1) variants = 1;
    static std::map<std::string, std::unique_ptr<LazySoundBank>> banks;
    std::unique_ptr<LazySoundBank>& bank = banks[BankKey(folder, names, variants)];
    if (!bank) {
        try {
            bank = std::make_unique<LazySoundBank>(folder, names, variants);
        } catch (...) {
            banks.erase(BankKey(folder, names, variants));
            throw;
        }
    }
    return bank.get();
}

}  // namespace Vorn::Audio

#pragma once
// The sound bank: every variant of every sound name of a session, decoded once per process.
//
// Files are "<folder>/<name>_<variant>.wav": mono, 16-bit PCM, 44100 Hz, the canonical 44-byte
// header, at most 64 s. Where that file is absent, "<name>_<variant>.ogg" (Ogg Vorbis at 44100 Hz,
// a stereo file mixed down to mono, at most MaxOggSoundFrames frames) stands in, so long loops stay small
// on disk. A name beginning with "?" is optional (no file leaves its samples empty). A missing
// variant from 1 up is a copy of variant 0. A file that is there but cannot be used (damaged, cut
// short, of another layout) is named on the error stream with UnusableSoundNotice and then
// treated as absent, so one bad file never stops a game. A bank that fails to load is not cached.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/Device.h"

namespace Vorn::Audio {

constexpr uint32_t MaxSoundBytes = 5644800;  // 64 s of mono 16-bit samples
constexpr size_t MaxOggSoundFrames = size_t(44100) * 300;  // 5 minutes

// Returns the cached table (names x variants entries, entry sound * variants + variant); copies
// how many usable variant files each name has into variantCounts when given. Throws
// std::runtime_error "Invalid or missing PCM sound: <path>" when variant 0 of a name that is not
// optional has no file at all. Each usable file advances the loading screen by one unit.
const SampleTable* LoadSoundBank(const std::string& folder, const std::vector<std::string>& names, int variants,
                                 std::vector<int32_t>* variantCounts = nullptr);

// A bank whose files are checked when it opens and decoded when a sound is first used, so a
// session starts without decoding what it has not played yet. At open each file's header is read
// and, for a Vorbis file, every page's checksum and its closing end-of-stream page; a file that
// fails is named with UnusableSoundNotice then and counts as absent, as in LoadSoundBank. A sound
// first used as a loop can stream: a Vorbis file that states its length gets a table entry of
// that length at once, filled from the file a part at a time ahead of the mixer (Stream). The
// samples are the ones LoadSoundBank makes, bit for bit. Counts are of the usable files; damage
// only decoding finds is named at first use and the sound plays as absent (from where the damage
// was found, for a streamed one). Main thread only; cached per process like LoadSoundBank's
// tables.
class LazySoundBank {
public:
    // Throws "Invalid or missing PCM sound: <path>" as LoadSoundBank does.
    LazySoundBank(const std::string& folder, const std::vector<std::string>& names, int variants);
    ~LazySoundBank();
    LazySoundBank(const LazySoundBank&) = delete;
    LazySoundBank& operator=(const LazySoundBank&) = delete;

    // The table; an entry is filled only once its sound was loaded or streamed.
    const SampleTable& Table() const { return samples_; }
    const std::vector<int32_t>& Counts() const { return counts_; }
    // Every variant of the sound whole (a streaming one is decoded to its end).
    void Load(int sound);
    void LoadAll();
    bool IsWhole(int sound) const;
    // Variant 0 at least `frames` frames in (all of it when it cannot stream); the other variants
    // follow once it is whole.
    void Stream(int sound, uint64_t frames);
    // Frames of variant 0 decoded so far.
    uint64_t StreamedFrames(int sound) const;

private:
    struct Sound;
    bool LoadVariant(const std::string& name, int variant, std::vector<float>& entry);
    void FinishVariants(int sound);

    std::string folder_;
    std::vector<std::string> names_;
    int variants_ = 1;
    SampleTable samples_;
    std::vector<int32_t> counts_;
    std::vector<std::unique_ptr<Sound>> sounds_;
};

// The process-wide lazy bank for these names (opened once; a failed open is not kept).
LazySoundBank* OpenSoundBank(const std::string& folder, const std::vector<std::string>& names, int variants);

// Decodes one WAV file's bytes; returns an empty string on success, else the error message
// (which names path).
std::string DecodeSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples);
// Decodes one Ogg Vorbis file's bytes the same way: "Invalid or missing PCM sound: <path>" for a
// file that is not 44100 Hz Vorbis or is longer than MaxOggSoundFrames, "Truncated sound: <path>"
// for one damaged before its end or holding no samples.
std::string DecodeOggSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples);

// "cannot use music <path>: <reason>" for a name whose last part begins with "music", else
// "cannot use sound <path>: <reason>".
std::string UnusableSoundNotice(const std::string& name, const std::string& path, const std::string& reason);

}  // namespace Vorn::Audio

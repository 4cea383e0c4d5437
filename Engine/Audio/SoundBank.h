#pragma once
// The sound bank: every variant of every sound name of a session, decoded once per process.
//
// Files are "<folder>/<name>_<variant>.wav": mono, 16-bit PCM, 44100 Hz, the canonical 44-byte
// header, at most 64 s. Where that file is absent, "<name>_<variant>.ogg" (Ogg Vorbis at 44100 Hz,
// a stereo file mixed down to mono, at most MaxOggSoundFrames frames) stands in, so long loops stay small
// on disk. A name beginning with "?" is optional (no file leaves its samples empty). A missing
// variant from 1 up is a copy of variant 0. A bank that fails to load is not cached.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Audio/Device.h"

namespace Vorn::Audio {

constexpr uint32_t MaxSoundBytes = 5644800;  // 64 s of mono 16-bit samples
constexpr size_t MaxOggSoundFrames = size_t(44100) * 300;  // 5 minutes

// Returns the cached table (names x variants entries, entry sound * variants + variant); copies
// how many variant files each name has into variantCounts when given. Throws std::runtime_error
// "Invalid or missing PCM sound: <path>" or "Truncated sound: <path>". Each file read advances
// the loading screen by one unit.
const SampleTable* LoadSoundBank(const std::string& folder, const std::vector<std::string>& names, int variants,
                                 std::vector<int32_t>* variantCounts = nullptr);

// Decodes one WAV file's bytes; returns an empty string on success, else the error message
// (which names path).
std::string DecodeSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples);
// Decodes one Ogg Vorbis file's bytes the same way: "Invalid or missing PCM sound: <path>" for a
// file that is not 44100 Hz Vorbis or is longer than MaxOggSoundFrames, "Truncated sound: <path>"
// for one damaged before its end or holding no samples.
std::string DecodeOggSoundFile(const std::string& bytes, const std::string& path, std::vector<float>& samples);

}  // namespace Vorn::Audio

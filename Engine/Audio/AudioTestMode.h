#pragma once
// The audio test of `vorn --audio-test` (five seconds of muted output with sound triggers, a
// continuity check, then six open-close cycles that must release every output resource), and
// the play run's audio decision.
#include <string>
#include <vector>

namespace Vorn::Audio {

// gameId decides the loop buses (lower-cased by the caller or not: compared without case);
// folder is the game's "Audio" folder and names its sound names. Prints the test's lines on
// standard output and returns 0; a failure throws std::runtime_error with the message.
int RunAudioTest(const std::string& gameId, const std::string& folder, const std::vector<std::string>& names);

// Whether a play run's session opens sound output: a visible run unless silent; a hidden run
// only with --benchmark-audio and not silent.
constexpr bool SessionGetsAudio(bool hidden, bool benchmarkAudio, bool silent) {
    return !silent && (!hidden || benchmarkAudio);
}

}  // namespace Vorn::Audio

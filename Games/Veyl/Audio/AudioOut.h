#pragma once
// The game's own sound output. For now it holds what the session hands it (the latch and hint
// sounds, the master volume, the hint now playing); the mixer thread comes with the sound work.
#include <atomic>
#include <vector>

namespace Veyl {

class AudioOut {
public:
    using Samples = std::vector<float>;

    void Open(bool enabled) { open = enabled; }
    void Close() { open = false; }

    bool open = false;
    std::atomic<const Samples*> latchSound{nullptr};
    std::atomic<float> latchGain{0.0f};
    const Samples* hintSounds[4] = {nullptr, nullptr, nullptr, nullptr};
    std::atomic<float> masterVolume{0.7f};
    // The phone booth hint now playing: index, gain and its sound (none when null).
    std::atomic<int> hintIndex{0};
    std::atomic<float> hintGain{0.0f};
    std::atomic<const Samples*> hintSound{nullptr};
    // The one-shot cue other parts of the game write (1..15, 0 none).
    std::atomic<int> cue{0};
};

}  // namespace Veyl

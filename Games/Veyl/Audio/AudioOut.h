#pragma once
// The game's own sound output. For now it holds what the session hands it (the latch and hint
// sounds, the master volume, the hint now playing); the mixer thread comes with the sound work.
#include <atomic>
#include <vector>

namespace Veyl {

class AudioOut {
public:
    using Samples = std::vector<float>;

    void Open(bool on) {
        enabled.store(on);
        open = on;
    }
    void Close() { open = false; }

    bool open = false;
    // Control fields the frame update publishes; the mixer reads each once per block.
    std::atomic<bool> enabled{false};
    std::atomic<int> scene{0};
    std::atomic<float> lampLevel{0.4f}, edgeLevel{0.0f}, suspicion{0.0f}, ringLevel{0.0f}, humGain{0.0f};
    std::atomic<bool> clockSnapped{false}, muffled{false}, tapePlaying{false}, bellOn{false}, switched{false};
    std::atomic<float> beepHz{0.0f}, beepSec{0.0f}, beepGain{0.0f}, switchSec{0.0f}, switchGain{0.0f};
    std::atomic<float> handsetToneGain{0.0f};
    // Mailboxes: -1 (footstep, transition) or 0 (cue) when empty.
    std::atomic<int> footstep{-1}, transitionSound{-1};
    std::atomic<const Samples*> latchSound{nullptr};
    std::atomic<float> latchGain{0.0f};
    const Samples* hintSounds[4] = {nullptr, nullptr, nullptr, nullptr};
    std::atomic<float> masterVolume{0.72f};
    // The phone booth hint now playing: index, gain and its sound (none when null).
    std::atomic<int> hintIndex{0};
    std::atomic<float> hintGain{0.0f};
    std::atomic<const Samples*> hintSound{nullptr};
    // The one-shot cue other parts of the game write (1..15, 0 none).
    std::atomic<int> cue{0};
};

}  // namespace Veyl

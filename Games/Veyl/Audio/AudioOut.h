#pragma once
// The game's own sound output: one mono sink and a mixer thread that synthesises every sample
// from a few control fields (set by the main thread each frame) and three mailboxes (footstep,
// transition sound, cue). The only recorded sounds are the booth hints and the door latch.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Vorn::Audio {
class Output;
}

namespace Veyl {

class AudioOut {
public:
    using Samples = std::vector<float>;
    static constexpr int kBlock = 512;

    AudioOut();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Stores enabled; with true opens the sink and starts the mixer thread. No sink: silent.
    void Open(bool on);
    // Stops the thread and closes the sink; safe to call twice.
    void Close();
    // One block of kBlock samples from the control fields and the mailboxes.
    void MixBlock(int16_t* out);
    bool Running() const { return running_.load(); }

    bool open = false;  // the sink is open and the thread runs
    // Control fields the frame update publishes; the mixer reads each once per block.
    std::atomic<bool> enabled{false};
    std::atomic<int> scene{0};
    std::atomic<float> lampLevel{0.4f}, edgeLevel{0.0f}, suspicion{0.0f}, ringLevel{0.0f}, humGain{0.0f};
    std::atomic<bool> clockSnapped{false}, muffled{false}, tapePlaying{false}, bellOn{false}, switched{false};
    std::atomic<float> beepHz{0.0f}, beepSec{0.0f}, beepGain{0.0f}, switchSec{0.0f}, switchGain{0.0f};
    std::atomic<float> handsetToneGain{0.0f};
    std::atomic<float> masterVolume{0.72f};
    std::atomic<const Samples*> latchSound{nullptr};
    std::atomic<float> latchGain{0.0f};
    // The four booth hint clips; hintSound is the one playing in the handset (none when null).
    std::atomic<const Samples*> hintSounds[4] = {};
    std::atomic<int> hintIndex{0};
    std::atomic<float> hintGain{0.0f};
    std::atomic<const Samples*> hintSound{nullptr};
    // Mailboxes: footstep and transition -1 when empty (else a code), cue 0 (else an id).
    std::atomic<int> footstep{-1}, transitionSound{-1};
    std::atomic<int> cue{0};

private:
    void ThreadMain();

    std::unique_ptr<Vorn::Audio::Output> output_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    int wakeFd_ = -1;

    // Mixer state, kept from block to block.
    double t_ = 0.0;
    uint32_t noise_ = 0x12345678u;
    float brown_ = 0, low_ = 0, mid_ = 0;
    float beds_[6] = {1, 0, 0, 0, 0, 0};
    int footCount_ = 0, footCode_ = 0, transCount_ = 0, transCode_ = 0;
    int cueId_ = 0, cueLength_ = 0, cueLeft_ = 0;
    const Samples* cueLatch_ = nullptr;
    float cueLatchGain_ = 0, cueGain_ = 0, cueFreq_ = 0;
    const Samples* hintSeen_ = nullptr;
    size_t hintPos_ = 0;
    int64_t toneCount_ = 0, bellCount_ = 0;
    float hum_ = 0, gain_ = 0.82f;
};

}  // namespace Veyl

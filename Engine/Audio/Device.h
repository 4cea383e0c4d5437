#pragma once
// Vorn::Audio::Device: one session's sound output.
//
//   DeviceConfig, PlayRequest, BusEffectSettings   what callers pass in
//   Device                                         bank, voices, loops, decks, gains and the output thread
//     Trigger / Play / SetVoiceGains               requests through bounded single-producer rings
//     SetBusVolume / SetBusEffect                  per-sound loop levels and effects (atomic fields)
//     WriteMusic / SetMusicDeck                    the two music decks (see MusicDeck.h)
//     Render / MixVoices                           the mixer (Mixer.cpp); offline callers use these
//
// The main thread and the output thread share only the rings and atomics below; neither locks.
// The output goes to ALSA, or to a clock-paced null sink when no sound device opens (Output.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Audio/Compressor.h"

namespace Vorn::Music { class Deck; }

namespace Vorn::Audio {

class Output;
class LazySoundBank;

constexpr int SampleRate = 44100;
constexpr int BufferFrames = 512;
constexpr int BufferCount = 6;
constexpr int MaxVoices = 64;
constexpr int MaxTriggeredVoices = 32;
constexpr uint32_t TriggerRingSize = 128;
constexpr uint32_t PlayRingSize = 256;
constexpr uint32_t GainRingSize = 256;
constexpr int StopAllCommand = -1;
constexpr int FadeAllCommand = -2;
constexpr float FadeAllRate = 0.0009070295f;  // 40 / 44100: silent within 25 ms

// Per sound, per variant: mono samples in -1..1 (owned by the bank cache, SoundBank.h).
using SampleTable = std::vector<std::vector<float>>;

struct DeviceConfig {
    int32_t channels = 1;  // clamped to 1..2
    int32_t variants = 1;  // numbered files per sound name, at least 1
    bool softClip = false;
    bool compressor = false;
    float threshold = -24.0f;
    float knee = 30.0f;
    float ratio = 12.0f;
    float attack = 0.003f;
    float release = 0.25f;
    // Sounds are checked when the device opens (a damaged file is named then) but decoded when
    // first used (a loop streams its file ahead of the mixer); the samples played are the same
    // (LazySoundBank, SoundBank.h).
    bool decodeOnFirstUse = false;
};

struct PlayRequest {
    int32_t sound = 0;
    int32_t variant = -1;  // negative: the sound's round-robin counter chooses
    float left = 1.0f;
    float right = 1.0f;
    float pitch = 1.0f;    // source frames per output frame, clamped to 0.05..8
    int32_t group = -1;
    int32_t groupLimit = 0;  // below 1: no limit
    float stealFade = 0.02f; // seconds over which a voice cut by the group limit fades
    uint32_t voiceId = 0;    // written by Play
};

struct Voice {
    int32_t sample = 0;
    double position = 0.0;
    float left = 1.0f, right = 1.0f, pitch = 1.0f;
    int32_t group = -1;
    uint32_t sequence = 0;
    float volume = 1.0f;
    float fade = 0.0f;  // subtracted from volume per output frame; 0 = not fading
    uint32_t voiceId = 0;
};

struct Loop {
    int32_t sound = 0;
    int32_t sample = 0;
    uint64_t position = 0;
    float gain = 0.0f, gainTarget = 0.0f, pan = 0.0f, cutoff = 0.0f;
    double z1 = 0.0, z2 = 0.0;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    int32_t counter = 0;
    bool effectEnabled = false;

    // Resonant low-pass at cutoff Hz (resonance in dB acts as Q); pass-through when off or open.
    void SetLowpass(float cutoffHz, float resonanceDb);
};

// Written field by field with atomic stores by the session, read by the mixer without a lock.
struct BusEffect {
    std::atomic<float> gain{0.0f};
    std::atomic<float> pan{0.0f};
    std::atomic<float> cutoff{0.0f};     // Hz; 0 = no filter
    std::atomic<float> resonance{0.0f};  // dB
    std::atomic<float> gainTime{0.15f};
    std::atomic<float> panTime{0.2f};
    std::atomic<float> cutoffTime{0.3f};
    std::atomic<float> start{0.0f};      // seconds into the sample where the loop begins
    std::atomic<int32_t> constantPowerPan{0};
    std::atomic<int32_t> enabled{0};
};

struct BusEffectSettings {
    float gain = 0.0f;
    float pan = 0.0f;
    float unused = 0.0f;
    float cutoff = 0.0f;
    float resonance = 0.0f;
    float gainTime = 0.15f;
    float panTime = 0.2f;
    float cutoffTime = 0.3f;
    float start = 0.0f;
    bool constantPowerPan = false;
};

struct VoiceGains {
    uint32_t voiceId = 0;
    float left = 0.0f;
    float right = 0.0f;
};

// One music deck: a single-producer single-consumer ring of stereo float frames.
struct DeckState {
    std::vector<float> ring;  // two floats per frame
    uint64_t capacity = 0;    // frames
    std::atomic<uint64_t> write{0};
    std::atomic<uint64_t> read{0};
    std::atomic<float> volumeTarget{0.0f};
    std::atomic<float> smoothingTime{0.5f};
    float volume = 0.0f;  // mixer only
    std::atomic<int32_t> active{0};
    std::atomic<int32_t> starved{0};
};

class Device {
public:
    // Loads the bank (its errors propagate) and, when audio is true, opens the output and starts
    // the output thread. An output that cannot open leaves the device closed, without an exception.
    Device(bool audio, const std::string& folder, const std::vector<std::string>& names, DeviceConfig config);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void Close();
    bool HasResources() const;

    void Trigger(int value);
    uint32_t Play(PlayRequest& request);
    void SetVoiceGains(uint32_t voiceId, float left, float right);
    void SetBusVolume(int sound, float level);
    void SetBusEffect(int sound, const BusEffectSettings& settings);
    void Pause();
    void Resume();

    // Gives deck 0 or 1 a ring of the given length for callers that mix their own frames (a
    // music deck otherwise opens through Vorn::Music::Deck). A deck that has its ring keeps it.
    // False for a deck out of range or a length under one frame.
    bool OpenMusicRing(int deck, double seconds);
    int WriteMusic(int deck, const float* frames, int count);
    void SetMusicDeck(int deck, float volume, float time);

    void Render(int16_t* out, int frames);
    void MixVoices(int16_t* out, int frames);

    // Read-only views for sessions and status lines.
    int SoundCount() const { return soundCount_; }
    int Variants() const { return variants_; }
    int Channels() const { return config_.channels; }
    // Both load what they return first when sounds decode on first use (main thread).
    const SampleTable& Samples() const;
    const std::vector<float>& Sample(int sound, int variant) const;
    // The loop level last stored by SetBusVolume (0 for an index outside the list).
    float BusVolume(int sound) const {
        return sound >= 0 && sound < soundCount_ ? loopLevels_[size_t(sound)].load() : 0.0f;
    }
    uint64_t MusicBuffered(int deck) const;
    const DeckState& MusicDeck(int deck) const { return decks_[deck & 1]; }
    int32_t MusicStarved(int deck) const;
    bool OutputIsNullSink() const;

    // Fields shared with the session (see the table in the module notes of each writer).
    std::atomic<bool> running{false};
    std::atomic<bool> paused{false};
    // Set by the output thread while it holds for `paused` (it writes nothing until it clears it
    // again on the way out), so a caller can tell when a Pause has taken effect.
    std::atomic<bool> pauseHeld{false};
    bool offline = false;
    std::atomic<float> masterVolume{0.45f};
    std::atomic<float> volumeTarget{1.0f}, volumeTime{0.04f};
    std::atomic<float> duckTarget{1.0f}, duckTime{0.25f};
    std::atomic<float> loopGroupTarget{1.0f}, loopGroupTime{0.2f};
    std::atomic<float> voiceGroupTarget{1.0f}, voiceGroupTime{0.05f};
    std::atomic<float> musicGroupTarget{1.0f}, musicGroupTime{0.2f};
    std::atomic<float> lowpassTarget{0.0f}, lowpassTime{0.12f};
    std::vector<int32_t> variantCounts;
    std::atomic<uint32_t> buffersWritten{0};
    std::atomic<uint32_t> underruns{0};
    std::atomic<float> peak{0.0f};
    std::atomic<uint32_t> clips{0};
    std::atomic<uint32_t> voicesStarted{0};
    std::atomic<uint32_t> voicesStolen{0};
    std::atomic<uint32_t> activeVoices{0};
    // While set, every one-shot voice keeps its place: the mixer neither plays nor advances it.
    // Unlike `paused`, loops and music still sound.
    std::atomic<bool> voicePaused{false};

    // For tests and offline callers on the thread that mixes: the active one-shot voices (with
    // their cursors) and the loops.
    std::vector<Voice>& ActiveVoices() { return voices_; }
    std::vector<Loop>& ActiveLoops() { return loops_; }

private:
    friend class Vorn::Music::Deck;
    friend void AudioThread(Device* device);

    void ConsumeRings();
    template <class Mix>
    void HoldVoices(const Mix& mix);
    void SyncLoops(bool withEffects);
    void RemoveFinished();
    void StartVoice(int32_t sample, float left, float right, float pitch, int32_t group, uint32_t voiceId);
    void MixMono(int16_t* out, int frames);
    void MixStereo(int16_t* out, int frames);
    // MixStereo's parts (Mixer.cpp), in its order.
    struct MixTargets {
        float master = 1.0f, cVolume = 0.0f, cDuck = 0.0f, cLoopGroup = 0.0f, cVoiceGroup = 0.0f, cMusicGroup = 0.0f;
        float tVolume = 0.0f, tDuck = 0.0f, tLoopGroup = 0.0f, tVoiceGroup = 0.0f, tMusicGroup = 0.0f;
        float lpTarget = 22000.0f, lpC16 = 0.0f;
    };
    struct DeckCall {  // a deck's ring position and volume over one call
        bool active = false;
        uint64_t read = 0, available = 0;
        float target = 0.0f, c = 0.0f;
        int32_t starved = 0;
    };
    MixTargets ReadMixTargets() const;
    void MixLoops(const SampleTable& table, int n);
    void MixDeck(int k, DeckCall& dc, int n);
    void SumGroups(const MixTargets& m, int n);
    void WritePcm(int16_t* out, int done, int n, float& peakValue, uint32_t& clipCount);
    void UpdateMasterLowpass(float target, float c16);
    void Wake();
    // Decodes what a request of the sound plays, before the request reaches the mixer.
    void Ready(int sound);
    void ReadyLoop(int sound);

    std::unique_ptr<Output> output_;
    int wakeFd_ = -1;
    std::vector<int16_t> buffer_;  // one buffer of BufferFrames x 2 channels

    DeviceConfig config_;
    int variants_ = 1;
    const SampleTable* samples_ = nullptr;
    LazySoundBank* lazy_ = nullptr;
    std::vector<uint64_t> streamFrom_;  // per sound: frames rendered when its loop first streamed
    int soundCount_ = 0;
    std::vector<int32_t> roundRobin_;
    std::vector<Voice> voices_;
    std::vector<Loop> loops_;
    std::vector<int32_t> loopOf_;  // per sound: index into loops_, or -1
    std::unique_ptr<std::atomic<float>[]> loopLevels_;

    std::array<int32_t, TriggerRingSize> triggerRing_{};
    std::atomic<uint32_t> triggerRead_{0}, triggerWrite_{0};
    std::unique_ptr<BusEffect[]> busEffects_;
    std::array<PlayRequest, PlayRingSize> playRing_{};
    std::atomic<uint32_t> playRead_{0}, playWrite_{0};
    std::array<VoiceGains, GainRingSize> gainRing_{};
    std::atomic<uint32_t> gainRead_{0}, gainWrite_{0};
    std::atomic<uint32_t> voiceIdCounter_{1};

    float volumeGain_ = 1.0f, duckGain_ = 1.0f, loopGain_ = 1.0f, voiceGain_ = 1.0f, musicGain_ = 1.0f;

    float lowpassCurrent_ = 22000.0f;
    float lpB0_ = 1.0f, lpB1_ = 0.0f, lpB2_ = 0.0f, lpA1_ = 0.0f, lpA2_ = 0.0f;
    double lpZ_[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    uint32_t lowpassCounter_ = 0;

    DeckState decks_[2];
    Compressor compressor_;
    uint32_t sequence_ = 1;
    float peakValue_ = 0.0f;  // mixer's running copy of peak

    // Per-chunk sums of the mixer (one output buffer long).
    std::array<float, BufferFrames> voiceL_{}, voiceR_{}, loopL_{}, loopR_{}, musicL_{}, musicR_{};

    std::thread thread_;
};

// The output thread: renders one buffer at a time into the output while the device runs.
void AudioThread(Device* device);

}  // namespace Vorn::Audio

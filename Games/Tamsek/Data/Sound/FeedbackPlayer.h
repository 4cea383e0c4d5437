#pragma once
// The kitchen session's sound conductor: plays catalogue sounds with one speech channel free of
// overlapping voices, sets the ambience, fire, extinguisher and music loop levels every frame
// from the kitchen, and speaks the chef's seven lines through a small queue with priorities,
// cooldowns and expiry times (tuned by "voices.lua").
//
// Main thread only; the device's master level is the one value the audio thread reads.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Engine/Audio/Device.h"
#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/KitchenEvents.h"
#include "Games/Tamsek/Data/Sound/KitchenFacts.h"

namespace Tamsek {

inline constexpr int kChefVoices = 7;

// The session state the player reads, kept by the session and written each frame.
struct FeedbackSession {
    bool playScreen = false;
    bool paused = false;
    bool waitingForPad = false;
    int32_t introTip = -1;
    bool settingsOpen = false;
    bool studioHosting = false;
    bool invitePending = false;
    bool guestHostPaused = false;
    double clock = 0;     // seconds of frame time since the session started
    float duck = 0;       // seconds the music stays lowered
    float cueFlash = 0;
    float masterVolume = 0.25f, ambienceVolume = 0.65f, musicVolume = 0.45f;
};

struct ChefVoice {
    float cooldown = 10;
    int32_t priority = 1;
    bool enabled = true;
};

struct VoiceTable {
    bool chefEnabled = false;
    std::array<ChefVoice, kChefVoices> voices{};
};

namespace VoiceRules {
// Reads "voices.lua" into the table; rows read before a failing row keep their values.
// Throws std::runtime_error with the message.
void Load(const std::filesystem::path& file, VoiceTable& table);
void Load(const Vorn::Games::GameSpec& spec, VoiceTable& table);
}  // namespace VoiceRules

class FeedbackPlayer {
public:
    struct QueuedVoice {
        int32_t voice = 0;
        double expiry = 0;
    };
    struct Snapshot {
        bool valid = false;
        bool practice = false, powerCut = false, fire = false, scolded = false;
        uint8_t phase = 0;
        int32_t serves = 0;
        int32_t lifting = -1;
        int32_t fallen = -1;
        int64_t returnEnd = 0;
    };

    FeedbackPlayer(Vorn::Audio::Device& device, FeedbackSession& session) : device(device), session(session) {}

    void Start();
    void Play(int index);
    void UpdateMusic();
    void Tick(float dt);
    void VoiceTriggers();
    bool NextVoice(int voice);
    // The sound of a simulation event: its default, or a customer voice.
    int SoundFor(const SimEvent& event) const;

    // The kitchen the player reads (none between shifts) and whether it runs.
    HeardKitchen sim;
    bool KitchenRunning() const;

    Vorn::Audio::Device& device;
    FeedbackSession& session;
    VoiceTable voices;
    std::array<double, kChefVoices> nextAllowed{};
    std::vector<QueuedVoice> queue;
    float busy = 0;
    int32_t lastVoice = -1;
    bool openingSpoken = false;
    Snapshot previous;

private:
    Snapshot Take() const;
    bool HasSamples(int index) const;
    float LengthOf(int index) const;
};

}  // namespace Tamsek

#pragma once
// The winter game's sound front: named cues from audio.lua with variant choice, rate limits and
// a little random variation, world panning, the day and night music decks, the bus effects of
// the sound scene, and a WAV capture of the mix when the game runs without a device.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Audio/Device.h"
#include "Engine/Audio/MusicDeck.h"

namespace Nivo {

struct CueParams {
    bool positional = false;
    double x = 0, y = 0;
    double volume = 1, pitch = 1;
    static CueParams At(double x, double y, double volume) {
        CueParams p;
        p.positional = true;
        p.x = x;
        p.y = y;
        p.volume = volume;
        return p;
    }
};

// One frame's sound scene: listener, mood kind 0..5, the bus-effect values and the day-to-night mix.
struct SoundScene {
    double x = 0, y = 0;
    int32_t mood = 0;
    double wind = 0, crackle = 0, fire = 0, hum = 0, cutoff = 6000, cutoff2 = 2000, pan = 0, warmth = 0;
    double night = 0;
};

// Left and right gains of a world point heard from the listener.
void PanGains(double x, double y, double lx, double ly, double& left, double& right);

// The largest sample count whose WAV data stays below the 32-bit size limit of the header.
constexpr uint64_t kMaxWavSamples = (0xFFFFFFFFull - 36) / 2 - 1;

namespace Sound {

class Front {
public:
    std::unique_ptr<Vorn::Audio::Device> device;
    std::string deviceError;
    std::map<std::string, int32_t> cueIndex;
    int32_t cues = 0, beds = 0;
    std::vector<std::string> bedNames;
    struct CueState {
        double last = -2e8;
        int32_t variant = -1;
        int32_t plays = 0;
    };
    std::map<std::string, CueState> cueState;
    struct Placed {
        uint32_t voice = 0;
        double x = 0, y = 0, volume = 1, end = 0;
    };
    std::vector<Placed> placed;
    std::mt19937 rng{31311};
    double clock = 0;
    double listenerX = 0, listenerY = 0, panRefresh = 0.1;
    bool wet = false;
    double volumes[4] = {1, 1, 1, 1};
    std::unique_ptr<Vorn::Music::Deck> decks[2];
    std::string musicError;
    double bus[4] = {6000, 2000, 0, 0.35};
    std::string capturePath;
    std::vector<int16_t> captured;
    bool capturing = true;  // off: the capture skips what is rendered (a clip's frames with rec=0)
    uint64_t captureLimit = 0;
    uint64_t rendered = 0;
    double frameDebt = 0;
    bool paused = false;

    Front() = default;
    Front(bool audio, const Vorn::Games::GameSpec& spec);
    ~Front();
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    bool PlayCue(const std::string& name, const CueParams& params = {});
    void Update(double dt, const SoundScene& scene);
    void SetVolumes(double main, double second, double third, double fourth);
    bool IsMuted() const { return volumes[0] <= 0; }
    void SetCapture(const std::string& path, double seconds);
    // False when the file could not be written; `result` then holds why.
    static bool WriteWav(const std::string& path, const std::vector<int16_t>& samples,
                         Vorn::Util::AtomicResult* result = nullptr);
    void Pause();
    void Resume();
    std::string StatusLine() const;
    std::string StatusJson() const;
    int32_t TotalPlays() const;

private:
    double Random();
};

}  // namespace Sound
}  // namespace Nivo

#pragma once
// The rooftop game's sound: 32 cues on the engine's device, cues from each fixed step's events,
// footsteps and two movement loops from the player's state, a radio that plays the .ogg files of
// the game's and the player's Radio folders as stations, and a boss theme on the second deck.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Audio/Device.h"
#include "Engine/Audio/MusicDeck.h"
#include "Games/Corvane/Play/World.h"
#include "Games/Corvane/Course/CourseConfig.h"

namespace Corvane {

enum Cue : int {
    kCueStep = 0, kCueDash, kCueSkid, kCueWallPlant, kCueWallLaunch, kCueWallSpark, kCueVjetLoop, kCueRailLoop,
    kCueVault, kCueWallKick, kCueRefund, kCuePopOff, kCueLand, kCueCanKick, kCueRefill, kCueBusterShot,
    kCueBusterCharge, kCueEnemyHit, kCueEnemyPop, kCueLockOn, kCueShardPick, kCuePlayerHit, kCueDiveKick,
    kCueDodgeRoll, kCueMeleePunch, kCueSpreaderShot, kCueBeaconBreak, kCueBossAlarm, kCueBossStomp,
    kCueMissionClear, kCueJumpPad, kCueBoostRing,
};
inline constexpr int kCueCount = 32;
extern const std::array<const char*, kCueCount> kCueNames;

// The cues an event of this kind plays, in order (kind 0, the placed warning, is not in the table).
std::vector<int> CuesForEvent(int kind, int value);
// The placed warning of kind 0 heard from listener facing yawDegrees.
Vorn::Audio::PlayRequest WarningRequest(const GameEvent& event, Vec3 listener, float yawDegrees, const Travel& travel);

struct MusicLevels {
    float radio = 0.0f, boss = 0.0f;
};
MusicLevels MusicLevelsFor(bool tuning, bool paused, int missionState, float speedShare, float flowLift);
// Footsteps per second while running at horizontal speed v; 0 when no step plays.
float FootstepRate(const Player& player, float v, const Tuning& tuning, const Travel& travel);

namespace Radio {
struct Station {
    std::string name;
    std::filesystem::path file;
    bool fromPlayer = false;
};
std::string StationName(const std::filesystem::path& path);
}  // namespace Radio

class Sound {
public:
    std::unique_ptr<Vorn::Audio::Device> device;
    std::unique_ptr<Vorn::Music::Deck> radioDeck, bossDeck;
    std::vector<Radio::Station> stations;
    int current = 0;
    int pending = -1;
    float tuningLeft = 0.0f;
    std::string message;
    float messageLeft = 0.0f;
    float stepPhase = 0.0f;
    bool gaugeWasFull = true;

    ~Sound();
    void Init(bool audioOn, const Vorn::Games::GameSpec& spec);
    static std::vector<std::string> LoadCues();
    void LoadStations(const Vorn::Games::GameSpec& spec);
    bool Play(int index);
    void Tune(int delta);
    std::string CurrentName() const;
    void PlayEventCues(const std::vector<GameEvent>& events, Vec3 listener, float yaw, const CourseConfig& config);
    void UpdateMusic(const Player& player, int missionState, bool paused, float dt, const CourseConfig& config);
    void Trigger(int cue);
    void Close();
};

}  // namespace Corvane

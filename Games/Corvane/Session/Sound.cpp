// The rooftop game's cues, footsteps, loops, radio stations and boss theme.
#include "Engine/Platform/Ascii.h"
#include "Games/Corvane/Session/Sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>

#include "Engine/Platform/Util.h"

namespace fs = std::filesystem;

namespace Corvane {

// Turns game events and player state into sound on one audio device that takes its cues by index.
// Init creates the device, lists the stations, starts the first and opens the boss deck; after
// that PlayEventCues handles batches of events, while UpdateMusic finishes tuning, pumps both
// decks, sets levels and times footsteps. Tune only records a choice in pending, and UpdateMusic
// carries it out through Play once tuningLeft runs out. The free functions hold the arithmetic and
// never touch the device. The names are handed over in this order, so each must sit at the
// position of its Cue value, such as "rail_loop" at 7.
const std::array<const char*, kCueCount> kCueNames = {
    "step",         "dash",          "skid",         "wall_plant",    "wall_launch", "wall_spark",  "vjet_loop",
    "rail_loop",    "vault",         "wall_kick",    "refund",        "pop_off",     "land",        "can_kick",
    "refill",       "buster_shot",   "buster_charge", "enemy_hit",    "enemy_pop",   "lock_on",     "shard_pick",
    "player_hit",   "dive_kick",     "dodge_roll",   "melee_punch",   "spreader_shot", "beacon_break", "boss_alarm",
    "boss_stomp",   "mission_clear", "jump_pad",     "boost_ring",
};

// A kind without an entry gives an empty list, so the loop in PlayEventCues plays nothing for it.
// Only kind 40 looks at value: 1 gives the refund cue, 0 the vault cue.
std::vector<int> CuesForEvent(int kind, int value) {
    switch (kind) {
        case 1: return {kCueWallPlant};
        case 2: return {kCueWallLaunch};
        case 3: return {kCueWallSpark};
        case 4: return {kCueVault};
        case 5: return {kCueWallKick};
        case 6: return {kCueRefund};
        case 7: return {kCuePopOff};
        case 8: return {kCueLand};
        case 9: return {kCueDash};
        case 10: return {kCueSkid};
        case 11: return {kCueCanKick};
        case 12: return {kCueBusterShot};
        case 13: return {kCueBusterCharge};
        case 14: return {kCueSpreaderShot};
        case 16: return {kCueEnemyHit};
        case 17:
        case 18: return {kCueEnemyPop};
        case 19: return {kCueLockOn};
        case 20: return {kCueShardPick};
        case 21: return {kCuePlayerHit};
        case 22: return {kCueDiveKick};
        case 23: return {kCueMeleePunch, kCueWallKick};
        case 24: return {kCueDodgeRoll};
        case 25: return {kCueMeleePunch};
        case 26: return {kCueEnemyHit};
        case 27: return {kCueBeaconBreak};
        case 28: return {kCueBossAlarm};
        case 29: return {kCueBusterCharge};
        case 30: return {kCueWallSpark};
        case 31: return {kCueBossStomp};
        case 32: return {kCueBeaconBreak};
        case 33: return {kCueMissionClear};
        case 34: return {kCueJumpPad};
        case 35: return {kCueBoostRing};
        case 36: return {kCueSkid};
        case 37: return {kCueRefund};
        case 38: return {kCueLand, kCuePopOff};
        case 39: return {kCueBoostRing, kCueWallSpark};
        case 40: return {value != 0 ? kCueRefund : kCueVault};
        case 41: return {kCueRefill, kCueShardPick};
        case 42: return {kCuePopOff};
        case 43: return {kCueShardPick};
        case 44: return {kCueWallSpark};
        case 45: return {kCueBoostRing, kCueRefill};
        case 46: return {kCueBossAlarm};
        default: return {};  // 15 and anything past 46
    }
}

Vorn::Audio::PlayRequest WarningRequest(const GameEvent& event, Vec3 listener, float yawDegrees, const Travel& travel) {
    const float dx = event.x - listener.x, dy = event.y - listener.y, dz = event.z - listener.z;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float yaw = yawDegrees * 0.017453292f;
    // The offset is projected on the listener's right-hand side, so p runs from -1 (left) to 1
    // (right); height only lengthens r. The floor of 0.01 avoids 0/0 when the event is at the
    // listener, and the clamp stops rounding from putting a negative number under the square roots
    // below.
    const float p = std::clamp((std::sin(yaw) * dx - std::cos(yaw) * dy) / std::max(r, 0.01f), -1.0f, 1.0f);
    // Gain is threat_gain at distance 0 and half of it at threat_range.
    const float g = travel.threat_gain / (r / travel.threat_range + 1.0f);
    Vorn::Audio::PlayRequest request;
    request.sound = event.value != 0 ? kCueBossAlarm : kCueLockOn;
    request.variant = -1;
    // The squares of left and right add up to 2g² for any p, so panning does not change the total
    // power. Straight ahead, both sides get g.
    request.left = g * std::sqrt(1.0f - p);
    request.right = g * std::sqrt(1.0f + p);
    request.pitch = 1.0f;
    request.group = -1;
    request.groupLimit = 0;
    request.stealFade = 0.02f;
    request.voiceId = 0;
    return request;
}

// The order of the tests matters: tuning silences the radio whatever else is going on, but leaves
// the boss theme of mission state 1 playing, and pausing then overrides the mission levels. In
// free play a speedShare of 0.5 with a flowLift of 0.1 gives 0.5 * 0.1 + 0.26 = 0.31.
MusicLevels MusicLevelsFor(bool tuning, bool paused, int missionState, float speedShare, float flowLift) {
    if (tuning) return {0.0f, missionState == 1 ? (paused ? 0.05f : 0.29f) : 0.0f};
    if (paused) return missionState == 1 ? MusicLevels{0.0f, 0.05f} : MusicLevels{0.05f, 0.0f};
    if (missionState == 1) return {0.0f, 0.29f};
    if (missionState == 2) return {0.22f, 0.0f};
    return {std::clamp(speedShare, 0.0f, 1.0f) * flowLift + 0.26f, 0.0f};
}

float FootstepRate(const Player& player, float v, const Tuning& tuning, const Travel& travel) {
    // Written as !(v > 1.4f) so that exactly 1.4, and also NaN, count as standing still.
    if (!player.grounded || !(v > 1.4f) || player.skidTimer > 0.0f) return 0.0f;
    if (player.state == PlayerState::GroundDash)
        return std::clamp(v / tuning.dash_speed, 0.9f, 1.4f) * 2.0f / travel.dash_cycle;
    // A cycle holds two steps, hence the 2. At run_speed with a run_cycle of 0.6 this gives 2 /
    // 0.6, about 3.3 steps per second; the clamp keeps very slow or fast movement near a natural
    // cadence.
    return std::clamp(v / tuning.run_speed, 0.55f, 1.38f) * 2.0f / travel.run_cycle;
}

std::string Radio::StationName(const fs::path& path) {
    std::string stem = path.stem().string();
    // Drops a two-digit ordering prefix, so "02-night-drive" starts at "night". The minimum of 4
    // characters means something is left after the cut: "01_" stays whole. One digit is not
    // enough, so "7_night" becomes "7 Night".
    if (stem.size() >= 4 && Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(stem[0])) &&
        Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(stem[1])) && (stem[2] == '_' || stem[2] == '-'))
        stem = stem.substr(3);
    bool upper = true;
    for (char& c : stem) {
        if (c == '_' || c == '-') {
            c = ' ';
            upper = true;
        } else if (upper) {
            // Only the first character after a separator is raised and the rest keep their case,
            // so "mIxed_caSe" gives "MIxed CaSe". The ASCII helper keeps the result independent of
            // the current locale.
            c = Vorn::Util::AsciiUpper(c);
            upper = false;
        }
    }
    return stem.empty() ? "Veder Radio" : stem;
}

Sound::~Sound() { Close(); }

// The decks were opened on the device, so they are released before it. A second call, such as the
// destructor's after an explicit Close, finds null pointers and does nothing.
void Sound::Close() {
    radioDeck.reset();
    bossDeck.reset();
    if (device) device->Close();
    device.reset();
}

std::vector<std::string> Sound::LoadCues() { return std::vector<std::string>(kCueNames.begin(), kCueNames.end()); }

// Call this before the other playing methods. With audioOn false a device is still created; only
// an exception from its constructor leaves it null, and then no stations are listed either and the
// methods that need a device return early.
void Sound::Init(bool audioOn, const Vorn::Games::GameSpec& spec) {
    const fs::path audio = spec.dir / "Audio";
    Vorn::Audio::DeviceConfig config;
    config.channels = 2;
    config.variants = 3;
    config.softClip = true;
    try {
        device = std::make_unique<Vorn::Audio::Device>(audioOn, audio.string(), LoadCues(), config);
    } catch (const std::exception&) {
        device.reset();
        return;
    }
    LoadStations(spec);
    if (!stations.empty()) Play(0);
    fs::path boss = audio / "Radio" / "04_riot_squad_boss.ogg";
    std::error_code ec;
    // The numbered file in Radio is preferred and music_boss.ogg is the fallback. With neither,
    // bossDeck stays null and UpdateMusic skips it.
    if (!fs::exists(boss, ec)) boss = audio / "music_boss.ogg";
    if (fs::exists(boss, ec)) {
        auto deck = std::make_unique<Vorn::Music::Deck>();
        // The deck is stored only once it has opened, so a non-null bossDeck is a usable one. A
        // failure costs the boss theme but not the rest of the sound.
        if (deck->Open(*device, 1, boss.string(), 1.5f)) bossDeck = std::move(deck);
        else std::cout << "Corvane boss music open warning: " << deck->error << std::endl;
    }
    if (radioDeck) device->SetMusicDeck(0, 0.26f, 0.6f);
    // The boss deck starts at level 0 and is heard once UpdateMusic raises it in mission state 1.
    if (bossDeck) device->SetMusicDeck(1, 0.0f, 0.2f);
}

static std::vector<fs::path> OggFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads report through ec instead of throwing, so a missing folder, normal
    // for a player without own stations, yields an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = Vorn::Util::ToAsciiLower(it->path().extension().string());
        if (ext == ".ogg" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the number prefixes decide the station order.
    std::sort(files.begin(), files.end());
    return files;
}

// Station indexes follow this order: the game's files, the player's, then the harbor track, so
// Init's Play(0) prefers a game file. The "boss" filter applies to the game's folder alone; a
// player's file with that word in its name is kept.
void Sound::LoadStations(const Vorn::Games::GameSpec& spec) {
    stations.clear();
    const fs::path audio = spec.dir / "Audio";
    for (const fs::path& f : OggFiles(audio / "Radio"))
        if (f.stem().string().find("boss") == std::string::npos) stations.push_back({Radio::StationName(f), f, false});
    for (const fs::path& f : OggFiles(Vorn::Util::UserDataFolder("Corvane") / "Radio"))
        stations.push_back({Radio::StationName(f), f, true});
    std::error_code ec;
    if (fs::exists(audio / "music_harbor.ogg", ec))
        stations.push_back({"Veder Harbor Classic", audio / "music_harbor.ogg", false});
}

bool Sound::Play(int index) {
    if (!device || stations.empty()) return false;
    const int n = static_cast<int>(stations.size());
    // Wraps either way, because % keeps the sign of a negative index: with 3 stations, -1 becomes
    // (-1 + 3) % 3 = 2.
    index = ((index % n) + n) % n;
    auto deck = std::make_unique<Vorn::Music::Deck>();
    if (!deck->Open(*device, 0, stations[size_t(index)].file.string(), 1.2f)) {
        std::cout << "Corvane radio open warning (" << stations[size_t(index)].name << "): " << deck->error
                  << std::endl;
        return false;
    }
    // Reached only after a successful open; on failure radioDeck, current and message keep their
    // earlier values.
    radioDeck = std::move(deck);
    current = index;
    message = "NOW PLAYING   /   " + stations[size_t(index)].name;
    messageLeft = 4.2f;
    return true;
}

void Sound::Tune(int delta) {
    if (!device || stations.size() < 2) return;
    const int n = static_cast<int>(stations.size());
    // Counting from a choice still pending lets quick presses add up: from station 0, two presses
    // of +1 reach 2. Each press also restarts the 0.14 s wait, so stations passed over are not
    // opened.
    const int from = pending >= 0 ? pending : current;
    pending = (((from + delta) % n) + n) % n;
    tuningLeft = 0.14f;
    device->SetMusicDeck(0, 0.0f, 0.08f);
    Trigger(kCueLockOn);
    message = "TUNING   /   " + stations[size_t(pending)].name;
    messageLeft = 3.8f;
}

std::string Sound::CurrentName() const {
    if (stations.empty()) return "Veder Radio";
    const int i = pending >= 0 ? pending : current;
    // current is not adjusted when LoadStations rebuilds the list, so the index is clamped to what
    // is there now.
    return stations[size_t(std::clamp(i, 0, static_cast<int>(stations.size()) - 1))].name;
}

void Sound::Trigger(int cue) {
    if (device) device->Trigger(cue);
}

void Sound::PlayEventCues(const std::vector<GameEvent>& events, Vec3 listener, float yaw,
                          const CourseConfig& config) {
    if (!device) return;
    for (const GameEvent& e : events) {
        // Kind 0 needs its own left and right gains from the listener's position, so it bypasses
        // the table, which would return nothing for it.
        if (e.kind == 0) {
            Vorn::Audio::PlayRequest request = WarningRequest(e, listener, yaw, config.travel);
            device->Play(request);
            continue;
        }
        for (int cue : CuesForEvent(e.kind, e.value)) device->Trigger(cue);
    }
}

void Sound::UpdateMusic(const Player& player, int missionState, bool paused, float dt, const CourseConfig& config) {
    // Comes before the device check so that a message still expires without sound.
    messageLeft = std::max(0.0f, messageLeft - dt);
    if (!device) return;
    if (pending >= 0) {
        tuningLeft -= dt;
        if (tuningLeft <= 0.0f) {
            const int next = pending;
            // Cleared before Play, so a station that fails to open is not tried again on the next
            // frame, and so that tuning below is already false and the radio gets its normal level
            // back.
            pending = -1;
            Play(next);
        }
    }
    if (radioDeck) radioDeck->Pump(0.45f);
    if (bossDeck) bossDeck->Pump(0.65f);

    const float v = std::sqrt(player.vel.x * player.vel.x + player.vel.y * player.vel.y);
    // A carry_cap of zero or less gives a share of 0 instead of a division by zero.
    const float share = config.travel.carry_cap > 0.0f ? std::clamp(v / config.travel.carry_cap, 0.0f, 1.0f) : 0.0f;
    const bool tuning = pending >= 0;
    const MusicLevels levels = MusicLevelsFor(tuning, paused, missionState, share, config.travel.flow_lift);
    if (radioDeck) device->SetMusicDeck(0, levels.radio, tuning ? 0.08f : 0.35f);
    if (bossDeck) device->SetMusicDeck(1, levels.boss, 0.4f);

    float jet = 0.0f, rail = 0.0f;
    if (!paused) {
        const PlayerState s = player.state;
        if (s == PlayerState::GroundDash || s == PlayerState::Manual) jet = 0.22f;
        else if (s == PlayerState::WallSprintVJet || s == PlayerState::WallLateral) jet = config.travel.jet_gain;
        if (s == PlayerState::RailGrind) rail = config.travel.rail_gain;
    }
    // Set on every call, also with 0, which is what silences a loop when its state ends or the
    // game pauses.
    device->SetBusVolume(kCueVjetLoop, jet);
    device->SetBusVolume(kCueRailLoop, rail);

    const float rate = paused ? 0.0f : FootstepRate(player, v, config.tuning, config.travel);
    if (rate > 0.0f) {
        stepPhase += rate * dt;
        if (stepPhase >= 1.0f) {
            // Subtracting 1 instead of clearing keeps the overshoot, so the average cadence
            // matches rate at any frame time. At most one step is played per call.
            stepPhase -= 1.0f;
            device->Trigger(kCueStep);
        }
    } else {
        // Standing, airborne, skidding or paused resets the stride to 0.6, so the first step comes
        // after 0.4 of a stride: 0.2 s at 2 steps per second.
        stepPhase = 0.6f;
    }

    const bool full = player.gauge >= 0.995f;
    if (!paused && full && !gaugeWasFull && player.grounded) device->Trigger(kCueRefill);
    // Updated even when paused or airborne, so a gauge that fills in the air plays no refill cue
    // on landing.
    gaugeWasFull = full;
}

}  // namespace Corvane

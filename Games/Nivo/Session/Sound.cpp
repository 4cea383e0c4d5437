/*
 * Plays the game's cues, ambience beds and two music decks through one audio device, and writes
 * captured sound as WAV. The constructor opens the device and decks; after that Update is called
 * each frame to advance the clock, take over the scene and, on an offline device, render the sound
 * itself. PlayCue relies on what the last Update left behind: the clock for repeat gaps, the
 * listener for panning and the wet flag for extra voices. Without a device the object still works,
 * but PlayCue returns false and Update does nothing.
 */
#include "Games/Nivo/Session/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Loader.h"
#include "Engine/Platform/AtomicFile.h"

namespace Nivo {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Fetched anew at each call, so cue limits and music_level are read from what NewestScripts
// returns then. The cue indexes and bed names are copies made in the constructor and stay as they
// were.
const AudioData& Audio() { return NewestScripts().audio; }

// Low byte first whatever the host's byte order, as WAV needs: 44100 (0xAC44) becomes 44 AC 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

// Positions are divided by 100, and 10.24 (3.2 squared) keeps the source off the listener, so the
// angle is defined even at the same spot. There both gains are about 0.66. A source 320 units
// toward positive x gives an angle of 45 degrees, attenuation 0.63, left 0.24 and right 0.58.
void PanGains(double x, double y, double lx, double ly, double& left, double& right) {
    const double dx = (x - lx) / 100, dy = (y - ly) / 100;
    const double h2 = dx * dx + 10.24;
    const double distance = std::clamp(std::sqrt(dy * dy + h2), 3.0, 60.0);
    const double attenuation = 3 / ((distance - 3) * 1.15 + 3);
    const double h = std::sqrt(h2);
    const double angle = h == 0 ? 90.0 : std::acos(std::clamp(dx / h, -1.0, 1.0)) * 180 / kPi;
    const double a = (180 - angle) / 180 * kPi / 2;
    left = std::cos(a) * attenuation;
    right = std::sin(a) * attenuation;
}

namespace Sound {

// A device that cannot be made leaves its reason in deviceError and a null device, which the other
// methods check for, so the failure does not leave the constructor.
Front::Front(bool audio, const Vorn::Games::GameSpec& spec) {
    const std::vector<std::string> files = FileList();
    const std::string folder = (spec.dir / "Audio").string();
    Vorn::Audio::DeviceConfig config;
    config.channels = 2;
    config.variants = 2;
    config.softClip = true;
    try {
        device = std::make_unique<Vorn::Audio::Device>(audio, folder, files, config);
    } catch (const std::exception& e) {
        deviceError = e.what();
        device.reset();
        return;
    }
    // A device that is not running is kept as offline: Update then pulls the sound from it in step
    // with dt.
    if (!device->running.load()) device->offline = true;
    device->masterVolume.store(0.9f);
    const AudioData& data = Audio();
    for (size_t i = 0; i < data.cues.size(); ++i) cueIndex[data.cues[i]] = static_cast<int32_t>(i);
    cues = static_cast<int32_t>(data.cues.size());
    beds = static_cast<int32_t>(data.beds.size());
    bedNames = data.beds;
    SoundScene first;
    // With dt 0 this renders nothing and leaves the clock alone; it only gives the device the
    // default scene's levels before the decks open.
    Update(0, first);
    const char* names[2] = {"music_day.ogg", "music_night.ogg"};
    for (int d = 0; d < 2; ++d) {
        auto deck = std::make_unique<Vorn::Music::Deck>();
        if (!deck->Open(*device, d, folder + "/" + names[d], 2.0f)) {
            musicError = deck->error.empty() ? std::string(names[d]) + " did not open" : deck->error;
            // One failed deck ends the loop. Music counts as on only when both decks are there,
            // and cues and beds go on without it.
            break;
        }
        decks[d] = std::move(deck);
    }
}

// The device is closed and freed first, so the decks opened on it outlive it.
Front::~Front() {
    if (device) device->Close();
    device.reset();
    decks[0].reset();
    decks[1].reset();
}

double Front::Random() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

bool Front::PlayCue(const std::string& name, const CueParams& params) {
    if (!device) return false;
    auto found = cueIndex.find(name);
    if (found == cueIndex.end()) return false;
    const AudioData& data = Audio();
    auto limitIt = data.limits.find(name);
    const CueLimit limit = limitIt == data.limits.end() ? data.default_limit : limitIt->second;
    CueState& state = cueState[name];
    const double now = clock * 1000;
    // The clock is in milliseconds here and limit.gap in seconds: with a gap of 0.1, a cue last
    // played at 2000 is refused at 2050. A last value at or below -1e8 means there is no earlier
    // play to wait for.
    if (state.last > -1e8 && now - state.last < limit.gap * 1000) return false;
    state.last = now;
    const int32_t index = found->second;
    int32_t n = index < static_cast<int32_t>(device->variantCounts.size()) ? device->variantCounts[size_t(index)] : 0;
    n = std::max(n, 1);
    int32_t u = static_cast<int32_t>(std::floor(Random() * n));
    // Avoids the same variant twice running: with three variants, drawing 1 after 1 gives 2. A
    // single variant has to repeat.
    if (n >= 2 && u == state.variant) u = (u + 1) % n;
    state.variant = u;
    // Small random changes keep repeats from sounding alike: pitch moves by up to 3.5 percent
    // either way, volume falls by up to 11 percent and is capped at 1.4.
    const double pitch = ((Random() - 0.5) * 0.07 + 1) * params.pitch;
    const double volume = std::min((Random() * 0.11 + 0.89) * params.volume, 1.4);
    Vorn::Audio::PlayRequest request;
    request.sound = index;
    request.variant = u;
    request.pitch = static_cast<float>(pitch);
    if (params.positional) {
        double l = 0, r = 0;
        PanGains(params.x, params.y, listenerX, listenerY, l, r);
        request.left = static_cast<float>(l * volume);
        request.right = static_cast<float>(r * volume);
        // Positional cues all share one group of 10 voices, whatever their own limit.voices says;
        // the others are limited per cue.
        request.group = 1000;
        request.groupLimit = 10;
        request.stealFade = 0.03f;
    } else {
        request.left = request.right = static_cast<float>(volume);
        request.group = index;
        request.groupLimit = limit.voices;
        request.stealFade = 0.02f;
    }
    const uint32_t voice = device->Play(request);
    if (params.positional && voice != 0) {
        const auto& sample = device->Sample(index, u);
        // Remembered so Update can pan the voice again as the listener moves. The end time allows
        // for pitch plus a 0.05 s margin: 44100 samples at pitch 2 started at clock 3 end at 3.55.
        placed.push_back({voice, params.x, params.y, volume,
                          static_cast<double>(sample.size()) / 44100.0 / pitch + clock + 0.05});
    }
    if (!params.positional && wet) {
        for (int32_t b = 0; b < beds; ++b) {
            if (bedNames[size_t(b)] != name) continue;
            for (int side = 0; side < 2; ++side) {
                Vorn::Audio::PlayRequest w;
                // Sound indexes run cues, then beds, then a left and right pair for each bed. With
                // 10 cues and 4 beds, bed 1 uses 16 and 17. Only a cue that shares a bed's name
                // gets this pair, each side at 0.45 of its volume.
                w.sound = cues + beds + 2 * b + side;
                w.left = side == 0 ? static_cast<float>(0.45 * volume) : 0.0f;
                w.right = side == 0 ? 0.0f : static_cast<float>(0.45 * volume);
                w.pitch = static_cast<float>(pitch);
                w.group = (side == 0 ? 2000 : 2100) + b;
                w.groupLimit = 3;
                w.stealFade = 0.02f;
                device->Play(w);
            }
        }
    }
    ++state.plays;
    return true;
}

void Front::Update(double dt, const SoundScene& scene) {
    if (!device) return;
    clock += dt;
    for (auto& deck : decks)
        if (deck) deck->Pump(1.0f);
    if (device->offline && dt > 0) {
        // The fraction of a frame is carried over so that rendered time keeps up with dt: 0.0101 s
        // is 445.41 frames, so 445 are rendered and 0.41 waits.
        frameDebt += dt * 44100;
        const int frames = static_cast<int>(std::floor(frameDebt));
        frameDebt -= frames;
        if (frames > 0) {
            std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
            device->Render(out.data(), frames);
            rendered += static_cast<uint64_t>(frames);
            if (capturing && !capturePath.empty() && captured.size() < captureLimit) {
                const size_t take = static_cast<size_t>(std::min<uint64_t>(out.size(), captureLimit - captured.size()));
                captured.insert(captured.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(take));
            }
        }
    }
    panRefresh -= dt;
    if (panRefresh <= 0) {
        // Listener and voice gains move about ten times a second, not every frame. Ended voices
        // are dropped first so no gains are sent for them.
        panRefresh = 0.1;
        listenerX = scene.x;
        listenerY = scene.y;
        placed.erase(std::remove_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.end < clock; }),
                     placed.end());
        for (const Placed& p : placed) {
            double l = 0, r = 0;
            PanGains(p.x, p.y, listenerX, listenerY, l, r);
            device->SetVoiceGains(p.voice, static_cast<float>(l * p.volume), static_cast<float>(r * p.volume));
        }
    }
    wet = scene.mood == 5;
    const double main = scene.mood == 2 ? 0.3 : scene.mood == 1 ? 0.55 : (scene.mood == 3 || scene.mood == 4) ? 0.6 : 1;
    device->duckTarget.store(static_cast<float>(main));
    // The 1 / main cap keeps main times this first factor at 1 or below: mood 1 gives 0.55 * 1.5 =
    // 0.825, mood 2 gives 0.3 * 1.8 = 0.54.
    const double boost = std::min(scene.mood == 1 ? 1.5 : scene.mood == 2 ? 1.8 : 1.0, 1 / main) *
                         (scene.mood == 5 ? 0.55 : 1);
    // Cosine and sine keep the summed power of the two decks constant: night 0 is deck 0 alone,
    // 0.5 gives each about 0.71 before the boost.
    const double m = std::clamp(scene.night, 0.0, 1.0) * kPi / 2;
    device->SetMusicDeck(0, static_cast<float>(std::cos(m) * boost), 2.5f);
    device->SetMusicDeck(1, static_cast<float>(std::sin(m) * boost), 2.5f);
    bus[0] = scene.cutoff;
    bus[1] = scene.cutoff2;
    bus[2] = scene.warmth;
    bus[3] = 0.35;
    // The beds follow the scene: wind, fire, cave and sea in audio.lua's order.
    const double levels[4] = {scene.wind, scene.fire, scene.mood == 5 ? scene.crackle : 0, scene.hum};
    // Stops at four because levels has four entries; further beds get no effect set here.
    for (int32_t b = 0; b < beds && b < 4; ++b) {
        Vorn::Audio::BusEffectSettings effect;
        effect.gain = static_cast<float>(levels[b]);
        effect.pan = static_cast<float>(scene.pan);
        effect.cutoff = static_cast<float>(b == 1 ? scene.cutoff2 : scene.cutoff);
        device->SetBusEffect(cues + b, effect);
    }
}

void Front::SetVolumes(double main, double second, double third, double fourth) {
    volumes[0] = std::clamp(main, 0.0, 1.0);
    volumes[1] = std::clamp(second, 0.0, 1.0);
    volumes[2] = std::clamp(third, 0.0, 1.0);
    volumes[3] = std::clamp(fourth, 0.0, 1.0);
    if (!device) return;
    device->volumeTime.store(0.04f);
    device->volumeTarget.store(static_cast<float>(volumes[0] * volumes[0]));
    device->voiceGroupTime.store(0.05f);
    device->voiceGroupTarget.store(static_cast<float>(volumes[1] * volumes[1]));
    device->loopGroupTime.store(0.2f);
    device->loopGroupTarget.store(static_cast<float>(volumes[2] * volumes[2]));
    device->musicGroupTime.store(0.2f);
    device->musicGroupTarget.store(static_cast<float>(volumes[3] * volumes[3] * Audio().music_level));
}

void Front::SetCapture(const std::string& path, double seconds) {
    capturePath = path;
    // Counted in samples, two per stereo frame: 2 seconds is 176400. The comparison is made in
    // double, before the cast, because a huge value would not fit the integer.
    const double wanted = std::max(seconds, 0.0) * 44100 * 2;
    // The header's sizes are 32-bit: keep the data below 2^32 - 36 bytes whatever was asked.
    captureLimit = wanted >= static_cast<double>(kMaxWavSamples) ? kMaxWavSamples & ~1ull : static_cast<uint64_t>(wanted);
    captured.clear();
}

// Expects interleaved stereo at 44100 Hz, since the header states just that. Samples past the size
// limit are left out; result may be null.
bool Front::WriteWav(const std::string& path, const std::vector<int16_t>& samples, Vorn::Util::AtomicResult* result) {
    const uint64_t count = std::min<uint64_t>(samples.size(), kMaxWavSamples & ~1ull);
    const uint32_t bytes = static_cast<uint32_t>(count * 2);
    std::string head = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the data plus 36 of the 44 header
    // bytes.
    PutU32(head, bytes + 36);
    head += "WAVEfmt ";
    PutU32(head, 16);
    PutU16(head, 1);
    PutU16(head, 2);
    PutU32(head, 44100);
    PutU32(head, 176400);
    PutU16(head, 4);
    PutU16(head, 16);
    head += "data";
    PutU32(head, bytes);
    std::string body = std::move(head);
    body.reserve(body.size() + bytes);
    for (uint64_t i = 0; i < count; ++i) PutU16(body, static_cast<uint16_t>(samples[size_t(i)]));
    const Vorn::Util::AtomicResult written = Vorn::Util::WriteNamedOutputFile(path, body);
    if (result) *result = written;
    return written.Ok();
}

// The flag lets repeated calls through to the device only once, and it changes even when there is
// no device.
void Front::Pause() {
    if (device && !paused) device->Pause();
    paused = true;
}

void Front::Resume() {
    if (device && paused) device->Resume();
    paused = false;
}

// Counts accepted PlayCue calls; the extra wet voices are not included.
int32_t Front::TotalPlays() const {
    int32_t total = 0;
    for (const auto& [name, s] : cueState) total += s.plays;
    return total;
}

std::string Front::StatusLine() const {
    if (!device) return "unavailable (" + deviceError + ")";
    double decoded = 0;
    uint32_t underruns = device->underruns.load();
    for (const auto& deck : decks)
        if (deck) decoded += static_cast<double>(deck->delivered) / 44100.0;
    // The error text is shown if either deck is absent. The decoded seconds are the sum of both
    // decks.
    const std::string music = decks[0] && decks[1] ? "on" : "off: " + musicError;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s, %d cues, peak %.3f, clipped %u, voices %u (stolen %u), music %s (%.0f s decoded, %u underruns)",
                  device->offline ? "offline" : "device", TotalPlays(), static_cast<double>(device->peak.load()),
                  device->clips.load(), device->voicesStarted.load(), device->voicesStolen.load(), music.c_str(),
                  decoded, underruns);
    return buf;
}

std::string Front::StatusJson() const {
    // Without a device the result is still whole: ready and device are false, and plays is written
    // while the device's own figures are left out.
    std::ostringstream o;
    o << "{\"ready\":" << (device ? "true" : "false") << ",\"device\":" << (device && !device->offline ? "true" : "false");
    if (device) {
        o << ",\"peak\":" << device->peak.load() << ",\"clipped\":" << device->clips.load()
          << ",\"voices\":" << device->voicesStarted.load() << ",\"stolen\":" << device->voicesStolen.load()
          << ",\"rendered_seconds\":" << static_cast<double>(rendered) / 44100.0;
        o << ",\"music\":{\"ready\":" << (decks[0] && decks[1] ? "true" : "false") << ",\"decoded_seconds\":["
          << (decks[0] ? decks[0]->delivered / 44100.0 : 0.0) << "," << (decks[1] ? decks[1]->delivered / 44100.0 : 0.0)
          << "],\"loops\":[" << (decks[0] ? decks[0]->loops : 0) << "," << (decks[1] ? decks[1]->loops : 0)
          << "],\"underruns\":" << device->underruns.load() << "}";
        o << ",\"variants\":{";
        bool first = true;
        for (const auto& [name, index] : cueIndex) {
            const int32_t n = index < static_cast<int32_t>(device->variantCounts.size()) ? device->variantCounts[size_t(index)] : 0;
            o << (first ? "" : ",") << "\"" << name << "\":" << n;
            first = false;
        }
        o << "}";
    }
    o << ",\"plays\":{";
    bool first = true;
    for (const auto& [name, s] : cueState) {
        o << (first ? "" : ",") << "\"" << name << "\":" << s.plays;
        first = false;
    }
    o << "}}";
    return o.str();
}

}  // namespace Sound
}  // namespace Nivo

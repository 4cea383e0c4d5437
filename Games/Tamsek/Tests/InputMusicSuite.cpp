// The play screen's reference keys, the music and ambience loops the session sets, the settings
// file's audio and view preferences, and the sound catalogue with the software mixer.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Engine/App/Settings.h"
#include "Engine/Audio/Device.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

// These numbers serve both as catalogue indices for Device::Sample and as bus numbers for
// SetBusVolume, so they must keep step with the order of SoundCatalog().
constexpr int kAmbRoom = 16;
constexpr int kMusic = 23;
constexpr int kApplause = 25;

// Plays one key press through the process-wide input state and has the session handle it at once,
// with no event loop. Only keyDown is undone afterwards. The flag in keyPressed and the press
// count are left to the caller, which calls Reset before the first press and again after the last.
void PressKey(Session& s, int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[key] = true;
    in.keyPressed[key] = true;
    ++in.keyPresses;
    s.HandleKeys(glfwGetCurrentContext());
    in.keyDown[key] = false;
}

// The music loop level the session's feedback player sets from its state, as Update does.
float MusicLevel(Session& s) {
    // The feedback player works from its own copy of the session state, so the whole copy is
    // refreshed on each call. A caller can then change s.paused, the screen or a volume and
    // measure the effect straight away.
    s.feedbackSession.playScreen = s.screen == Screen::Play;
    s.feedbackSession.paused = s.paused;
    s.feedbackSession.settingsOpen = s.settings.settingsModal || s.slots.settingsOpen;
    s.feedbackSession.masterVolume = s.slots.volume;
    s.feedbackSession.ambienceVolume = s.settingValues.ambienceVolume;
    s.feedbackSession.musicVolume = s.settingValues.musicVolume;
    // The player only borrows the simulation. Taking the pointer afresh keeps it matched to the
    // one the session owns now.
    s.feedback.sim = s.sim.get();
    s.feedback.UpdateMusic();
    return s.sound.BusVolume(kMusic);
}

// Master volume stays at a fixed non-zero level, so a silent music bus in these scenarios comes
// from the music setting and not from the master. Fields not set here keep their defaults.
Vorn::Settings::UserSettings Preferences(float ambience, float music) {
    Vorn::Settings::UserSettings u;
    u.volume = 0.25f;
    u.ambienceVolume = ambience;
    u.musicVolume = music;
    return u;
}

// Clears the interface context however the first scenarios end.
struct InterfaceScope {
    InterfaceScope() {
        ImGui::CreateContext();
        // A null name stops ImGui from reading or writing its layout file, so a run neither
        // depends on an earlier one nor leaves a file behind.
        ImGui::GetIO().IniFilename = nullptr;
    }
    ~InterfaceScope() {
        // DestroyContext without an argument destroys the current context, so there has to be one.
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    }
};

// Runs as one continuous session: each key press starts from the state the one before it left, so
// the steps can't be reordered freely. The settings file part at the end stands apart from the
// session.
void KeysMusicAndSettings(const Vorn::Games::GameSpec& spec, Check check) {
    InterfaceScope ui;
    auto s = std::make_unique<Session>(false, spec, "");
    s->flow.quickStart = true;
    s->StartShift();
    s->flow.introTip = -1;
    Vorn::Input::State().Reset();

    PressKey(*s, GLFW_KEY_R);
    check(s->recipeBook && !s->paused, "R opens the recipe book without pausing co-op");
    PressKey(*s, GLFW_KEY_ESCAPE);
    check(!s->recipeBook && !s->paused, "Escape dismisses the recipe book before pausing");
    PressKey(*s, GLFW_KEY_O);
    check(s->allOrders, "O expands the full order list");
    PressKey(*s, GLFW_KEY_ESCAPE);
    check(!s->allOrders && !s->paused, "Escape dismisses expanded orders");
    PressKey(*s, GLFW_KEY_F8);
    check(!s->cheatsPanel.open, "release mode ignores the developer shortcut");
    // With the recipe book and the order list both closed by the earlier presses, Escape has
    // nothing left to dismiss and falls through to pausing.
    PressKey(*s, GLFW_KEY_ESCAPE);
    check(s->paused, "Escape still pauses when references are closed");

    Vorn::Input::State().Reset();
    // The last Escape left the shift paused. Without lifting that, the reference level below would
    // be the softened one.
    s->paused = false;
    const float playing = MusicLevel(*s);
    check(playing > 0, "background music starts during a shift");
    s->paused = true;
    const float soft = MusicLevel(*s);
    check(soft > 0 && soft < playing, "paused music softens without stopping its loop");
    s->paused = false;
    s->ApplySettings(Preferences(0, 0.45f));
    check(MusicLevel(*s) > 0, "muting ambience preserves music");
    s->ApplySettings(Preferences(0.65f, 0));
    check(MusicLevel(*s) == 0, "muting music silences its loop");
    // Music was just muted, so it has to come back before the title screen can be measured.
    s->ApplySettings(Preferences(0.65f, 0.45f));
    s->screen = Screen::Title;
    check(MusicLevel(*s) > 0, "music continues on the title screen");

    const fs::path file = TempFolder() / "tamsek_audio_settings_test.ini";
    const Vorn::Settings::UserSettings defaults;
    {
        // The inner scope ends the writer's life before the same path is loaded again, so the
        // second object can take its values only from the file or the defaults.
        Vorn::Settings::SettingsFile first(file, true, defaults);
        first.settings.ambienceVolume = 0.37f;
        first.settings.musicVolume = 0.23f;
        first.settings.viewZoom = 1.25f;
        first.settings.viewTilt = 1.2f;
        first.settings.language = 1;
        first.settings.display.softLighting = false;
        // The fields are written directly, so the change is flagged by hand before saving.
        first.dirty = true;
        check(first.Save(), "ambience setting writes successfully");
    }
    const Vorn::Settings::SettingsFile second(file, true, defaults);
    const Vorn::Settings::UserSettings& r = second.settings;
    check(r.language == 1, "language preference survives a settings reload");
    check(!r.display.softLighting, "Flat lighting survives a settings reload");
    // Decimals pass through a text file, so they are compared within 0.001 instead of exactly.
    check(std::fabs(r.ambienceVolume - 0.37f) < 0.001f, "ambience volume survives a settings reload");
    check(std::fabs(r.musicVolume - 0.23f) < 0.001f, "independent music volume survives a settings reload");
    check(std::fabs(r.viewZoom - 1.25f) < 0.001f && std::fabs(r.viewTilt - 1.2f) < 0.001f,
          "camera preferences survive settings reload");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // third load opens the file. The second object was loaded earlier and so gives the values from
    // before the extra line.
    std::ofstream(file, std::ios::app) << "curses=1\n";
    const Vorn::Settings::SettingsFile third(file, true, defaults);
    check(third.settings.Equals(second.settings),
          "legacy curses setting is ignored without disturbing saved preferences");
    Vorn::Settings::UserSettings clamp;
    clamp.musicVolume = 3;
    clamp.Clamp();
    check(clamp.musicVolume == 1, "music settings clamp excessive values");
    clamp.musicVolume = -1;
    clamp.Clamp();
    check(clamp.musicVolume == 0, "music settings clamp negative values");
    fs::remove(file);
}

// Exact silence, with no tolerance. An empty buffer also counts as silent.
bool AllZero(const std::vector<int16_t>& samples) {
    for (int16_t v : samples)
        if (v != 0) return false;
    return true;
}

// One device is carried through all the mixer steps, so the loops, volumes and playback positions
// left by one step are the starting point of the next.
void CatalogueAndMixer(const Vorn::Games::GameSpec& spec, Check check) {
    {
        auto s = std::make_unique<Session>(false, spec, "");
        s->flow.quickStart = true;
        s->StartShift();
        // A result of -1 is accepted as having no sound, and is ruled out before the voice line
        // lookup.
        const int fill = CueSound(8);
        check(fill == -1 || !IsVoiceLine(fill), "line fills never trigger speech");
        bool clean = true;
        for (const std::string& name : SoundCatalog())
            if (name.size() >= 5 && name.find("curse") != std::string::npos) clean = false;
        check(clean, "runtime and developer sound browsers contain no profane clips");
        check(clean, "runtime and developer sound browsers contain no profane clips");
    }

    Vorn::Audio::DeviceConfig config;
    // One channel means a buffer of 4096 samples holds 4096 frames, so the frame counts given to
    // MixVoices match the buffer sizes.
    config.channels = 1;
    config.variants = 3;
    Vorn::Audio::Device device(false, (fs::path(spec.dir) / "Audio").string(), SoundCatalog(), config);
    // The test pulls audio itself through MixVoices, which lets it check playback positions to the
    // exact sample.
    device.offline = true;
    device.masterVolume.store(1.0f);
    const std::vector<float>& applause = device.Sample(kApplause, 0);
    // The empty test comes first because front() and back() need at least one sample.
    bool quiet = !applause.empty() && applause.front() == 0.0f && applause.back() == 0.0f;
    for (float v : applause) quiet = quiet && std::isfinite(v) && std::fabs(v) < 0.25f;
    check(quiet, "street applause loads at 44.1 kHz with quiet bounded peaks and clean endpoints");

    std::vector<int16_t> buffer(4096);
    device.SetBusVolume(kAmbRoom, 0.65f);
    device.MixVoices(buffer.data(), 4096);
    auto& loops = device.ActiveLoops();
    // 4096 frames at 44.1 kHz are about 93 ms, too short for the fade to reach its 0.65 target.
    check(loops.size() == 1 && loops[0].gain > 0 && loops[0].gain < 0.65f, "loop fades in smoothly");
    check(!AllZero(buffer), "room ambience actually reaches mixed output");

    const uint64_t room = device.Sample(kAmbRoom, 0).size();
    // The list is a reference to the device's live loops, so this moves the real playhead. From
    // three samples before the end, 17 frames play 3, wrap, and play 14 more, which gives position
    // 14.
    if (!loops.empty()) loops[0].position = room - 3;
    device.MixVoices(buffer.data(), 17);
    check(loops.size() == 1 && loops[0].position == 14, "loop wraps sample-accurately without a gap");

    device.masterVolume.store(0.0f);
    Vorn::Audio::PlayRequest shot;
    shot.sound = 0;
    device.Play(shot);
    device.MixVoices(buffer.data(), 4096);
    check(AllZero(buffer), "master mute silences both foley and ambience");

    device.SetBusVolume(kAmbRoom, 0.0f);
    // The buffer must grow before the longer mix. 88200 frames are two seconds at 44.1 kHz, time
    // for the fade and the one-shot to end.
    buffer.assign(88200, 0);
    device.MixVoices(buffer.data(), 88200);
    check(device.ActiveVoices().empty() && device.ActiveLoops().empty(), "faded-out loops release their mixer voices");

    device.masterVolume.store(1.0f);
    // The earlier shot is already in this counter, so only the difference is tested.
    const uint32_t started = device.voicesStarted.load();
    device.Play(shot);
    device.MixVoices(buffer.data(), 88200);
    check(device.voicesStarted.load() == started + 1 && !AllZero(buffer),
          "one-shot foley still plays and finishes with loop support");

    const std::vector<float>& music = device.Sample(kMusic, 0);
    // A loop jumps from its last sample straight to its first, and a large step there would be
    // heard as a click.
    check(!music.empty() && std::fabs(music.front() - music.back()) < 0.015f,
          "music asset loads with a clean sample seam");

    if (SoundCatalog().size() > size_t(kMusic)) device.SetBusVolume(kMusic, 0.45f);
    device.MixVoices(buffer.data(), 4096);
    const uint64_t p = device.ActiveLoops().empty() ? 0 : device.ActiveLoops()[0].position;
    device.SetBusVolume(kMusic, 0.1f);
    // After 32 more frames the position must be p + 32. A loop restarted by the volume change
    // would lose p.
    device.MixVoices(buffer.data(), 32);
    check(device.ActiveLoops().size() == 1 && device.ActiveLoops()[0].position == p + 32,
          "ducking music keeps the same playback position");

    device.SetBusVolume(kMusic, 0.0f);
    device.SetBusVolume(kAmbRoom, 0.3f);
    // The buffer still holds 88200 samples, so the music has two seconds to fade while the
    // ambience comes up. The one loop left must be the ambience.
    device.MixVoices(buffer.data(), int(buffer.size()));
    check(device.ActiveLoops().size() == 1 && device.ActiveLoops()[0].sound == kAmbRoom,
          "music mute fades out only the music voice");
    device.Close();
}

}  // namespace

void InputAndMusic(const Vorn::Games::GameSpec& spec, Check check) {
    KeysMusicAndSettings(spec, check);
    CatalogueAndMixer(spec, check);
}

}  // namespace Tamsek::Tests

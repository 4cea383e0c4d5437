/*
 * Starts a game session and handles its settings, pause, progress reset and palette. The
 * constructor works in a fixed order: sound and paths, then the shift list, the game data, the
 * save checked against that data, the renderer and interface, and last the kitchen shown behind
 * the menus. Display changes travel from settings.pendingDisplay to slots.display, with
 * settings.previousDisplay kept as the way back while a trial runs. Closing the settings or
 * letting the trial time out restores the previous display.
 */
#include "Games/Tamsek/Session/Session.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Engine/App/AppShell.h"
#include "Engine/App/GameFactory.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/DiscordPipe.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/LoadingPulse.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Room/NetworkConfig.h"
#include "Games/Tamsek/Session/SessionFiles.h"
#include "Games/Tamsek/Session/SessionInterface.h"

namespace Tamsek {

namespace fs = std::filesystem;

namespace {

Vorn::Audio::DeviceConfig KitchenSoundConfig() {
    Vorn::Audio::DeviceConfig c;
    c.variants = 3;
    c.softClip = true;
    c.decodeOnFirstUse = true;  // the music alone is 98 s; a shift starts without decoding it
    return c;
}

Vorn::Settings::DisplaySettings BaseDisplay() {
    Vorn::Settings::DisplaySettings d;
    d.mode = -1;
    d.width = 1280;
    d.height = 720;
    d.vsync = true;
    d.frameLimit = 0;
    d.msaa = 0;
    d.brightness = 1.0f;
    d.softLighting = true;
    d.crt = false;
    return d;
}

// Loose files of the game folder, as an absolute path.
fs::path GameFile(const Vorn::Games::GameSpec& spec, const fs::path& rel) {
    return (Vorn::Package::AssetPath(spec.dir) / rel).lexically_normal();
}

// A decimal number from the start of the text; 0 when it does not start with one.
float LeadingNumber(const std::string& text) {
    // The classic locale keeps the dot as the decimal mark whatever the machine's language, so
    // "0.5 s" reads as 0.5.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float v = 0;
    if (!(in >> v)) return 0;
    return v;
}

}  // namespace

// Gives names in the form that spec.level is compared with, such as "shifts/q02.lua", and leaves
// out dot files. Directory order is unspecified, so the list is sorted to keep shift indices
// stable. A missing folder gives an empty list.
std::vector<std::string> ListShiftFiles(const fs::path& folder) {
    std::vector<std::string> list;
    const fs::file_status st = fs::status(folder);  // throws for anything but a missing folder
    if (!fs::is_directory(st)) return list;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        const fs::path name = it->path().filename();
        const std::string text = name.string();
        if (name.extension() != ".lua" || text.empty() || text[0] == '.') continue;
        list.push_back("shifts/" + text);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Reads triples of a word and two numbers. The word "hand" sets the hand's spot and any other word
// the arrow's; a later triple replaces an earlier one. Reading stops at the first malformed triple
// and keeps what came before, and a file that does not open leaves the defaults.
CursorSpots ReadCursorSpots(const fs::path& file) {
    CursorSpots spots;
    std::ifstream in(file);
    if (!in) return spots;
    in.imbue(std::locale::classic());
    std::string word;
    float x = 0, y = 0;
    while (in >> word >> x >> y) {
        if (word == "hand") {
            spots.handX = x;
            spots.handY = y;
        } else {
            spots.arrowX = x;
            spots.arrowY = y;
        }
    }
    return spots;
}

// The sound folder is built from the member spec, because gameSpec has been moved from by then.
// Members are initialised in the order of their declaration, so spec must stay declared before
// sound.
Session::Session(bool audio, Vorn::Games::GameSpec gameSpec, const std::string& saveFile)
    : spec(std::move(gameSpec)),
      sound(audio, (Vorn::Package::AssetPath(spec.dir) / "Audio").string(), SoundCatalog(), KitchenSoundConfig()) {
    slots.volume = 1.0f;
    slots.settingsOpen = false;
    slots.display = BaseDisplay();
    slots.crtStrength = 1.0f;
    settings.pendingDisplay = settings.previousDisplay = slots.display;
    room.SetRelayAddress(NetworkConfig::kDefaultRelay);
    presenceLink.StartClock();
    loop.cueCooldowns.assign(SoundCatalog().size(), 0);

    Vorn::Loading::Step("tamsek sounds");
    sound.masterVolume.store(slots.volume);
    // The game's own files refused at start are the player's to mend: start-up says why and
    // stops, with no crash report.
    Vorn::Games::RefuseOnError([&] { VoiceRules::Load(spec, feedback.voices); });

    savePath = saveFile.empty() ? CampaignProfile::DefaultPath() : fs::path(saveFile);

    presenceLink.presence.config = Vorn::Discord::ReadConfig(GameFile(spec, "discord.cfg"));
    shiftPath = spec.level;
    {
        std::ifstream in(GameFile(spec, "network.cfg"));
        const NetworkConfig net = NetworkConfig::Read(in);
        room.SetRelayAddress(net.relayAddress);
        // A new-game run starts no update check here and, further down, loads no save.
        if (!spec.newGame) updates.Start(net.updateFeed);
    }
    shiftList = ListShiftFiles(GameFile(spec, "Scripts/shifts"));
    if (!shiftList.empty()) {
        const auto at = std::find(shiftList.begin(), shiftList.end(), shiftPath);
        if (at != shiftList.end()) shiftIndex = int32_t(at - shiftList.begin());
    }
    Vorn::Loading::Step("tamsek save and shift list");

    Vorn::Games::RefuseOnError([&] {
        DataSet::Load(data, spec, shiftPath);
        CheckFeelRules(data);
    });
    if (!spec.newGame) {
        // Read once the data is known, so a save naming what the game lacks is refused.
        CampaignLimits limits;
        // Limits hold bare ids, so "shifts/q02.lua" goes in as "q02". A shift is known if it has a
        // file, stands in the campaign or is the one loaded now.
        for (const std::string& file : shiftList) limits.shifts.insert(fs::path(file).stem().string());
        limits.shifts.insert(data.campaign.begin(), data.campaign.end());
        limits.shifts.insert(data.shift.id);
        for (const UpgradeDef& u : data.upgrades) limits.upgrades.insert(u.id);
        for (const AchievementDef& a : data.achievements) limits.trophies.insert(a.id);
        for (const auto& [id, kitchen] : data.kitchens) limits.kitchens.insert(id);
        std::string saveNotice;
        profile = CampaignProfile::LoadAtStart(savePath, saveNotice, &limits);
        if (!saveNotice.empty()) AddToast(saveNotice, 8.0f);
    }
    if (auto it = spec.gameArgs.find("tamsek.audio-record"); it != spec.gameArgs.end()) {
        // Recording switches the sound to offline, so it is refused while the device is running.
        if (sound.running.load())
            throw Vorn::Util::UsageError("tamsek.audio-record is for hidden runs (--hidden), where the sound device is off");
        recorder.path = it->second;
        sound.offline = true;
    }
    room.SetOnlineCheck(spec.gameArgs.count("tamsek.online-check") != 0);
    if (auto it = spec.gameArgs.find("tamsek.transition"); it != spec.gameArgs.end())
        transitionSeconds = LeadingNumber(it->second);
    Vorn::Loading::Step("tamsek data");

    Vorn::Games::RefuseOnError([&] { renderer.Init(spec); });
    Vorn::Loading::Step("tamsek shaders");

    // Without an ImGui context the session still starts, but loads no fonts, brand art, menu skin
    // or icons.
    const bool interface = ImGui::GetCurrentContext() != nullptr;
    if (interface) {
        Vorn::Games::RefuseOnError([&] {
            LoadFontsAndLocale();
            LoadBrandArt(brandArt, spec.dir);
            LoadMenuSkin(GameFile(spec, "Art/Menu"));
            LoadFolderTextures(GameFile(spec, "Art/Icons"));
        });
    }
    StartInterface(*this);
    // There is no sim yet, so this only sets the colours and lights; the kitchen is built with
    // them below.
    SetPalette(Palettes::IndexOf(spec.artStyle));
    const CursorSpots spots = ReadCursorSpots(GameFile(spec, "Art/Cursor/cursor.txt"));
    Vorn::Window::SetCustomCursor(0, GameFile(spec, "Art/Cursor/arrow.png").string(), spots.arrowX, spots.arrowY);
    Vorn::Window::SetCustomCursor(7, GameFile(spec, "Art/Cursor/hand.png").string(), spots.handX, spots.handY);
    Vorn::Loading::Step("tamsek fonts and art");

    sim = MakeSim();
    // The layout handed to BuildKitchen comes from the sim, so the shift has to start first.
    sim->StartShift(data, 1, {}, 1, nullptr);
    renderer.BuildKitchen(data, sim->Layout());
    Vorn::Loading::Step("tamsek kitchen");

    // The menus show a kitchen that cooks forever: nothing finishes or burns behind them.
    for (Station& s : sim->stations) {
        if (s.component < 0 || s.kind == uint8_t(StationKind::Supply)) continue;
        s.state = uint8_t(CookState::Cooking);
        s.deadline = 1199880;
    }
    sim->chefs[0].facing = 0.8f;

    if (spec.editor) spec.dev = true;
    fixture.pending = spec.uiScreen;
    // A fixture shows no fade unless its name asks for a live one.
    fixture.shown = !spec.uiScreen.empty();
    CheckProgressTrophies();
}

// StopInterface runs only while a GL context is current, so the session must be destroyed before
// its window's context goes.
Session::~Session() {
    if (glfwGetCurrentContext()) {
        StopInterface(*this);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings, pause and display trial

Vorn::Settings::DisplaySettings Session::DisplaySettings() const {
    // During a trial this still gives the previous display. ReadSettings goes through it, so a
    // mode the player has not confirmed is not handed out for keeping.
    return settings.displayTrial ? settings.previousDisplay : slots.display;
}

// The time must come from the same clock as the one given to ApplySettingsNow, which set the
// deadline.
void Session::DisplayTrialTimeout(double now) {
    if (settings.displayTrial && now >= settings.trialDeadline) CancelDisplayTrial();
}

std::string Session::WindowTitleSuffix() const { return data.shift.name.empty() ? "Koshary" : data.shift.name; }

std::string Session::ReadyLine() const {
    return "shift " + data.shift.id + " '" + data.shift.name + "', " + std::to_string(data.stations.size()) +
           " station kinds, " + std::to_string(data.recipes.size()) + " recipes, " +
           std::to_string(data.customers.size()) + " customer types.";
}

// ReadSettings is the counterpart: a setting added here must be added there too, or it is lost on
// the way back. The volume goes to two places, the slot that is read back and the mixer that
// plays.
void Session::ApplySettings(const Vorn::Settings::UserSettings& s) {
    slots.volume = s.volume;
    sound.masterVolume.store(s.volume);
    settingValues.language = s.language;
    SetInterfaceLanguage(settingValues.language);
    sensitivity = s.sensitivity;
    settingValues.ambienceVolume = s.ambienceVolume;
    settingValues.musicVolume = s.musicVolume;
    settingValues.viewZoom = s.viewZoom;
    settingValues.viewTilt = s.viewTilt;
    settingValues.screenShake = s.screenShake;
    settingValues.reducedEffects = s.reducedEffects;
    slots.display = s.display;
}

Vorn::Settings::UserSettings Session::ReadSettings() const {
    Vorn::Settings::UserSettings s;
    s.volume = slots.volume;
    s.language = settingValues.language;
    s.sensitivity = sensitivity;
    s.ambienceVolume = settingValues.ambienceVolume;
    s.musicVolume = settingValues.musicVolume;
    s.viewZoom = settingValues.viewZoom;
    s.viewTilt = settingValues.viewTilt;
    s.screenShake = settingValues.screenShake;
    s.reducedEffects = settingValues.reducedEffects;
    s.display = DisplaySettings();
    return s;
}

bool Session::IsPaused() { return paused || screen != Screen::Play; }

const Vorn::Post::PostEffects* Session::PaletteEffects() const {
    const Palette& p = Palettes::All()[size_t(paletteIndex)];
    if (p.post.pixelRows > 0 || !p.post.palette.empty()) return &p.post;
    return nullptr;
}

// Frames are cleared so that a movement held on opening does not carry on. The old pause state is
// noted in pausedBeforeSettings, but CloseSettings does not put it back.
void Session::OpenSettings() {
    settings.settingsModal = true;
    settings.resetConfirm = false;
    settings.pendingDisplay = slots.display;
    settings.settingsStatus.clear();
    InputFrames::Clear(seats.frames);
    if (screen == Screen::Play) {
        settings.pausedBeforeSettings = paused;
        paused = true;
    }
}

void Session::ApplySettingsNow(double now) {
    settings.pendingDisplay.Clamp();
    settings.previousDisplay = slots.display;
    const Vorn::Settings::DisplaySettings& pending = settings.pendingDisplay;
    const Vorn::Settings::DisplaySettings& shown = slots.display;
    // Here shown refers to slots.display itself, so the comparison must come before the assignment
    // below, or no change would be found. Only mode, width and height start a trial: going from
    // 1280x720 to 1920x1080 at now = 100 runs until 115, while a new brightness applies at once.
    const bool trial = pending.mode != shown.mode || pending.width != shown.width || pending.height != shown.height;
    slots.display = settings.pendingDisplay;
    settings.displayTrial = trial;
    settings.trialFocus = trial;
    settings.trialDeadline = now + 15.0;
    settings.settingsStatus = trial ? "" : "Settings applied.";
}

void Session::KeepDisplaySettings() {
    // Ending the trial is what makes DisplaySettings give the new mode.
    settings.displayTrial = false;
    settings.pendingDisplay = slots.display;
    settings.settingsStatus = "Display settings saved.";
}

void Session::CancelDisplayTrial() {
    // Outside a trial, previousDisplay may be older than what is shown. Without this check,
    // closing the settings would undo a change that needed no trial, such as brightness.
    if (!settings.displayTrial) return;
    settings.displayTrial = false;
    slots.display = settings.previousDisplay;
    settings.pendingDisplay = settings.previousDisplay;
    settings.settingsStatus = "Previous display settings restored.";
}

void Session::CloseSettings() {
    CancelDisplayTrial();
    settings.settingsModal = false;
    settings.resetConfirm = false;
    // The key or button that closed the settings may still be down; this keeps it from acting in
    // the kitchen.
    seats.ResetLocalInput();
}

// Pausing on the title leads to the lobby. Unpausing also closes the settings, which cancels a
// running display trial. Clicks, scrolling and keys are wiped both ways, so input meant for one
// side does not reach the other.
void Session::SetPaused(GLFWwindow*, bool pause) {
    if (screen == Screen::Title && pause) screen = Screen::Lobby;
    paused = pause;
    screenTime = 0;
    InputFrames::Clear(seats.frames);
    if (!pause) CloseSettings();
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.leftClick = in.rightClick = false;
    in.scrollTotal = 0;
    in.scrollSteps = 0;
    in.wheelDelta = 0;
    std::fill(std::begin(in.keyDown), std::end(in.keyDown), false);
    std::fill(std::begin(in.keyPressed), std::end(in.keyPressed), false);
}

// Works only offline and after resetConfirm has been set; without it the call returns false and
// leaves the status text alone.
bool Session::ResetProgress() {
    if (room.Online() != 0) {
        settings.settingsStatus = "Leave the online room before resetting progress.";
        return false;
    }
    if (!settings.resetConfirm) return false;
    // The cleared copy is saved before it replaces the profile, so a failed save leaves the
    // progress in memory as it was.
    CampaignProfile cleared = profile.ClearedProgress();
    if (!cleared.Save(savePath)) {
        settings.settingsStatus = "Could not reset progress. Your progress has been kept.";
        return false;
    }
    profile = std::move(cleared);
    if (sim) {
        sim->result.voided = 1;
        sim->finished = 1;
    }
    screen = Screen::Title;
    paused = false;
    seatKeys.padLostPause = false;
    flow.introTip = -1;
    toasts.clear();
    flow.bannerTimer = 0;
    // This also clears resetConfirm, so another reset has to be confirmed anew.
    CloseSettings();
    if (sound.running.load() || !recorder.path.empty()) {
        Vorn::Audio::PlayRequest r;
        r.sound = 49;
        sound.Play(r);
    }
    return true;
}

// An index out of range is clamped, so -1 gives 0 and 5 gives 1. The renderer gets its palette
// before the kitchen is rebuilt, so that the rebuild can use it.
void Session::SetPalette(int index) {
    paletteIndex = std::clamp(index, 0, 1);
    const Palette& p = Palettes::All()[size_t(paletteIndex)];
    renderer.palette = KitchenPalette::From(p);
    renderer.toon = p.toonShading;
    renderer.sunTintScale = p.sunTint;
    renderer.ambientScale = p.ambient;
    SetInterfacePalette(p);
    if (sim) renderer.BuildKitchen(data, sim->Layout());
}

void PostSoundEvent(Session& session, int32_t event) {
    // Events are dropped when neither the device nor a recording would play them. When the queue
    // is full the new event is dropped and the waiting ones stay.
    if (!session.sound.running && session.recorder.path.empty()) return;
    std::deque<int32_t>& ring = session.soundEvents.events;
    if (ring.size() < SoundEventRing::kSize) ring.push_back(event);
}

}  // namespace Tamsek

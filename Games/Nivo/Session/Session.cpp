/*
 * Builds a session from its start options, answers the shell's calls for settings, pausing,
 * suspending and screenshots, and keeps the progress file and the daily gift. The constructor does
 * most of the work in a strict order: options, save path, save, stats, scripts, graphics and
 * title, and then the options that open a screen or act on a run. Random numbers come from two
 * streams, one for presentation and one for what decides a run, and both repeat in deterministic
 * mode. Progress goes to disk through SaveProgress, which uses the path chosen in the constructor.
 */
#include "Games/Nivo/Session/Session.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Util.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Script/Views.h"

namespace fs = std::filesystem;

namespace Nivo {

namespace {

// A missing key and an empty value both read as an empty string; Has tells them apart.
std::string Arg(const Vorn::Games::GameSpec& spec, const std::string& key) {
    auto it = spec.gameArgs.find(key);
    return it == spec.gameArgs.end() ? std::string() : it->second;
}
bool Has(const Vorn::Games::GameSpec& spec, const std::string& key) { return spec.gameArgs.count(key) > 0; }
// Only the exact text "1" switches a flag on; "true" or "01" leaves it off.
bool Flag(const Vorn::Games::GameSpec& spec, const std::string& key) { return Arg(spec, key) == "1"; }
// Leading digits, as the standard conversions read them; 0 when there are none.
int32_t Int(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }
double Num(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

Session::Session(bool audio, GameSpec givenSpec, const std::string& givenSavePath) : spec(std::move(givenSpec)) {
    Lua::EnsureScripts();
    user = Vorn::Settings::DefaultsFor("nivo");
    sound = std::make_unique<Sound::Front>(audio, spec);
    // The driver receives a session whose options are not read yet, so its construction must not
    // rely on them.
    if (DriverMaker()) driver = DriverMaker()(*this);

    // Options, in the table's order.
    autoplay = Flag(spec, "nivo.autoplay");
    if (Has(spec, "nivo.autoplay-until")) autoplayUntil = Num(Arg(spec, "nivo.autoplay-until"));
    if (Has(spec, "nivo.now")) now = static_cast<int64_t>(std::strtoll(Arg(spec, "nivo.now").c_str(), nullptr, 10));
    // An explicit day wins over the day worked out from nivo.now. With neither option, today is
    // left as it was, and a negative value makes the daily checks ask the system clock.
    if (Has(spec, "nivo.today")) today = Int(Arg(spec, "nivo.today"));
    else if (now >= 0) today = LocalDay(now);
    medal = Arg(spec, "nivo.medal");
    seedOverride = Int(Arg(spec, "nivo.seed"));
    gift = Flag(spec, "nivo.gift");
    lite.ms = Num(Arg(spec, "nivo.lite-ms"));
    controllerCheck = Flag(spec, "nivo.controller-check");
    lifecycleCheck = Flag(spec, "nivo.lifecycle-check");
    volcanoCheck = Flag(spec, "nivo.volcano-check");
    // Text that is not a number reads as 0 and ends up as 0.5. Without the option the override
    // keeps its initial 0.
    if (Has(spec, "nivo.dpr")) dprOverride = std::clamp(Num(Arg(spec, "nivo.dpr")), 0.5, 4.0);
    reportPath = Arg(spec, "nivo.report");
    if (Has(spec, "nivo.trace")) {
        const std::string path = Arg(spec, "nivo.trace");
        const Vorn::Lifecycle::Doing doing("writing the trace to " + path);
        const Vorn::Util::AtomicResult opened = trace.Open(path);
        // A trace that cannot be opened stops the start. The destructor does not run after a throw
        // from the constructor, so this comes before the private folder is made and leaves no
        // folder behind.
        if (!opened.Ok())
            throw Vorn::Util::OutputRefusal("--game-arg nivo.trace", "trace", path, opened.code, opened.message);
    }
    if (Has(spec, "nivo.shot-every")) {
        // At least 1, because a value above 0 is also what marks the option as given in the checks
        // below.
        shotEvery = std::max(Int(Arg(spec, "nivo.shot-every")), 1);
        if (Has(spec, "nivo.shot-dir")) shotDir = Arg(spec, "nivo.shot-dir");
    }
    if (Has(spec, "nivo.audio-record")) {
        audioRecord = Arg(spec, "nivo.audio-record");
        const double seconds = Has(spec, "nivo.audio-record-seconds") ? Num(Arg(spec, "nivo.audio-record-seconds")) : 600;
        sound->SetCapture(audioRecord, seconds);
    }
    // Comes before quiet is worked out, since quiet depends on captureOn.
    if (Has(spec, "nivo.capture") && driver) driver->ReadCapture(Arg(spec, "nivo.capture"), Arg(spec, "nivo.capture-out"));
    quiet = captureOn || autoplay || trace.IsOpen() || !reportPath.empty() || Has(spec, "nivo.screen") ||
            shotEvery > 0 || spec.newGame;

    // Automation that runs without a save path of its own keeps its progress in a private
    // folder, so a check or a tour never writes into the player's save.
    const bool automation = quiet && !spec.newGame;
    if (givenSavePath.empty() && (automation || controllerCheck || lifecycleCheck || volcanoCheck)) {
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable string
        // of our own.
        std::string pattern = (fs::temp_directory_path() / "nivo-run-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) {
            privateDir = made;
            fs::permissions(privateDir, fs::perms::owner_all, fs::perm_options::replace);
        }
    }
    // A seed of 0 is the same as no seed, so nivo.seed=0 does not fix the frames by itself.
    fixedFrames = automation || controllerCheck || lifecycleCheck || volcanoCheck || seedOverride != 0;
    if (fixedFrames) {
        deterministic = true;
        // Both streams start from the same number but advance separately, so extra particles do
        // not change the seed of the next run.
        randomState = playRandomState = seedOverride != 0 ? static_cast<uint32_t>(seedOverride) : 20261018u;
    }
    if (!givenSavePath.empty()) savePath = givenSavePath;
    else if (!privateDir.empty()) savePath = (privateDir / "save.ini").string();
    else savePath = NivoSave::Path().string();
    std::string saveNotice;
    if (!spec.newGame) save = NivoSave::ReadAtStart(savePath, saveNotice);

    const std::string statsUrl = Arg(spec, "nivo.stats-url");
    stats = std::make_unique<StatsClient>(savePath, statsUrl);
    // Giving a stats address lifts the hold for automation, but not for a new-game start.
    statsHeldOff = spec.newGame || (statsUrl.empty() && (captureOn || autoplay || trace.IsOpen() || !reportPath.empty() ||
                                                         Has(spec, "nivo.screen") || shotEvery > 0));
    if (statsHeldOff || save.stats_off) stats->SetOff(true);
    // Follows only the player's saved choice; the hold for automation does not enter here.
    Vorn::Analytics::SetEnabled(!save.stats_off);
    leaderboard.SetUpBoard(Arg(spec, "nivo.board-url"), Arg(spec, "nivo.social-name"), quiet);

    Lua::InstallUiHook(gate);
    // EnsureScripts has already run by now, so the sets it loaded are bound here, and uiBound
    // keeps a set from being bound twice.
    for (auto& set : Lua::ScriptSets())
        if (set && !set->uiBound) gate.BindUi(*set);
    InitGraphics();
    ShowCard("title");
    title.BuildTitleCamp();
    RefreshRunHeaders();
    if (!saveNotice.empty()) PushBanner("", "Progress file damaged", saveNotice, true);

    if (Arg(spec, "nivo.start") == "play") {
        RunConfig config;
        config.second = true;  // a played run frees its survivors through rescue games
        // PlayRandom stays below 1, so the drawn seed lies between 0 and 999999999 and fits 32
        // bits.
        StartGame(seedOverride != 0 ? seedOverride : static_cast<int32_t>(std::floor(PlayRandom() * 1e9)), false, config);
        ShowCard("");
    }
    // The start options in the table's order: what opens a screen or starts a run comes before
    // what works on it (a skip needs the run that nivo.screen starts).
    if (Has(spec, "nivo.hearth")) {
        OpenHearth();
        HearthOptions();
    }
    if (Has(spec, "nivo.scroll") && screen == "hearth") scroll = std::max(0.0, Num(Arg(spec, "nivo.scroll")));
    substitutes.InstallSubstitutes(spec.gameArgs, [this] {
        feats.socialScoresSent.clear();
        feats.socialProgressSent.clear();
    });
    if (Has(spec, "nivo.screen")) OpenScreenOption(Arg(spec, "nivo.screen"));
    // The title camp is also a simulation, so a live one is not enough: the skip must not run on
    // the title's background.
    if (Has(spec, "nivo.skip") && simLive && !titleCamp) SkipTo(Num(Arg(spec, "nivo.skip")), Arg(spec, "nivo.pick") == "bot");
    if (Arg(spec, "nivo.at") == "hearth" && simLive && !titleCamp) CameraAtHearth();
    if (Flag(spec, "nivo.end") && simLive && !titleCamp && runActive && sim.result == 0 && !rulesFailed) {
        sim.result = 2;  // a run that the skip left without a result counts as lost
        EndRun();
    }
    if (Has(spec, "nivo.look")) {
        const std::string look = Arg(spec, "nivo.look");
        const size_t comma = look.find(',');
        // Num stops at the comma: "120,-40" gives x 120 and y -40, and "120" alone gives y 0. The
        // camera is set as well, so the view starts at that point.
        lookX = Num(look);
        lookY = comma == std::string::npos ? 0 : Num(look.substr(comma + 1));
        lookOn = true;
        cameraX = lookX;
        cameraY = lookY;
    }
    if (Flag(spec, "nivo.pause") && mode == 1) SetPaused(nullptr, true);
    if (!Arg(spec, "nivo.settings").empty()) {
        if (mode == 1) Pause();
        settingsScreen.OpenSettings();
        settingsScreen.settings.settingsTab = std::clamp(Int(Arg(spec, "nivo.settings")), 0, 3);
    }
    testToasts = std::max(Int(Arg(spec, "nivo.toasts")), 0);
    testToastsAt = Num(Arg(spec, "nivo.toasts-at"));
    if (testToasts > 0 && testToastsAt <= 0) ShowTestToasts();
    if (stats) stats->Flush();
    feats.CheckMetaFeats();
    CheckComeback();
}

// nivo.hearth's tab and nivo.sheet's item on the open hearth: "N" or "N:M" (index 0 without a colon).
void Session::HearthOptions() {
    hearthTab = std::clamp(Int(Arg(spec, "nivo.hearth")), 0, 4);
    if (!Has(spec, "nivo.sheet")) return;
    const std::string sheet = Arg(spec, "nivo.sheet");
    // "3:12" gives kind 3 and index 12, since Int stops at the colon. "7" gives kind 7 and index
    // 0, and "99" is held to kind 10.
    const size_t colon = sheet.find(':');
    hearthKind = std::clamp(Int(sheet), 0, 10);
    hearthIndex = colon == std::string::npos ? 0 : std::clamp(Int(sheet.substr(colon + 1)), 0, 1000);
    sheetOpen = true;
}

// nivo.skip: fixed steps with bot input up to the sim time `until`; it stops at a boat offer and,
// unless the bot picks, at a boon offer. It shows nothing but still counts what happened.
void Session::SkipTo(double until, bool botPicks) {
    // The rules run in Lua and can fail at any step. The error is handed to RulesFailed here, so
    // it does not escape through the constructor.
    try {
        while (sim.t < until && sim.result == 0 && !sim.boat_pending && (!sim.boon_pending || botPicks)) {
            // Open choices are answered before the step, so the simulation does not advance with a
            // boon or a survivor still waiting.
            if (sim.boon_pending) sim.ChooseBoon(sim.RarestOffer());
            if (sim.pending_pick >= 0) sim.FreeSurvivor(sim.pending_pick);
            sim.Step(kStep, sim.AutoInput(bot));
            // Events are counted and then cleared after each step; left in the list, they would be
            // counted again after the next one. The range check protects the index into EvNames.
            for (const SimEvent& e : sim.events)
                if (e.kind >= 0 && e.kind < kEvCount) ++eventCounts[EvNames[static_cast<size_t>(e.kind)]];
            sim.events.clear();
        }
    } catch (const Lua::Error& e) {
        RulesFailed(e.what());
    }
}

// nivo.at=hearth: the camera beside the hearth nearest to it; the look point follows it.
void Session::CameraAtHearth() {
    const Building* nearest = nullptr;
    double best = 0;
    for (const Building& b : sim.buildings) {
        if (b.kind != BuildKind::hearth) continue;
        const double d = std::hypot(b.x - cameraX, b.y - cameraY);
        if (!nearest || d < best) nearest = &b, best = d;
    }
    if (!nearest) return;
    // For a hearth at (200, 300) the camera goes to (160, 370) and the look point to (160, 330).
    // Without a hearth the camera stays where it was.
    cameraX = nearest->x - 40;
    cameraY = nearest->y + 70;
    lookOn = true;
    lookX = cameraX;
    lookY = cameraY - 40;
}

void Session::ShowTestToasts() {
    for (int32_t i = 0; i < testToasts; ++i)
        PushToast("test", "Test toast " + std::to_string(i + 1), "A toast shown for a test", 0);
    // Set to zero so that the same batch is not shown a second time.
    testToasts = 0;
}

Session::~Session() {
    // The substitutes and the scripts' tie to the gate are released while the session's members
    // still exist, because member destruction starts only after this body.
    substitutes.RemoveSubstitutes();
    Lua::ReleaseUi(gate);
    trace.Finish();
    sound.reset();
    if (!privateDir.empty()) {
        std::error_code ec;
        // The form with an error code does not throw on a file system error, which matters in a
        // destructor. It runs after the trace is finished and the sound is gone.
        fs::remove_all(privateDir, ec);
    }
}

std::function<std::unique_ptr<SessionDriver>(Session&)>& Session::DriverMaker() {
    // Made on the first call, so the entry code can set it at any point of the program's start.
    // All sessions share it, and an empty maker means no driver.
    static std::function<std::unique_ptr<SessionDriver>(Session&)> maker;
    return maker;
}

void Session::VerifyTour(int tourKind, int frames, int flagACount, int flagBCount) {
    if (driver) driver->VerifyTour(tourKind, frames, flagACount, flagBCount);
}

std::unique_ptr<IGame> Session::CreateSession(bool audio, const GameSpec& spec, const std::string& savePath) {
    // Must come before the constructor, which calls EnsureScripts and would otherwise start with
    // the folder set earlier.
    Lua::UseScriptsIn(spec.dir / "Scripts");
    return std::make_unique<Session>(audio, spec, savePath);
}

// An unconfirmed display trial never reaches the settings file.
Vorn::Settings::DisplaySettings Session::GetDisplaySettings() {
    return settingsScreen.settings.trial ? settingsScreen.settings.previous : display;
}
std::string Session::TitleSuffix() { return "Chapters"; }

std::string Session::ReadyText() {
    return "Hollowmere (NIVO) 0.8.3 on Vorn 0.5.0, " + std::to_string(sim.trees.size()) + " trees, audio " +
           sound->StatusLine();
}

void Session::ApplySettings(const Vorn::Settings::UserSettings& settings) {
    user = settings;
    // Clamped before the volumes are copied, so the sound gets values within their limits.
    user.Clamp();
    volume = user.volume;
    sound->SetVolumes(user.volume, user.effectsVolume, user.ambienceVolume, user.musicVolume);
}

Vorn::Settings::UserSettings Session::GetSettings() {
    Vorn::Settings::UserSettings s = user;
    // Taken through GetDisplaySettings, so during a trial the result carries the earlier display
    // and not the one being tried.
    s.display = GetDisplaySettings();
    return s;
}

// Only two states count as running: mode 1 when not paused, and mode 4 with an active round, no
// card over it and no capture. Everything else, the title included, reports as paused.
bool Session::IsPaused() {
    if (mode == 1 && !paused) return false;
    if (mode == 4 && rescue.roundActive && screen.empty() && !captureOn) return false;
    return true;
}

void Session::SetPaused(GLFWwindow*, bool pause) {
    // Unpausing works only from the pause card itself. With another screen open in mode 2 the
    // request is ignored.
    if (pause) Pause();
    else if (mode == 2 && screen == "pause") Resume();
}

Vorn::Input::PlayerInput Session::TourInput(int tourKind, int) {
    if (tourKind == 2 && !lifecycleCheck && !volcanoCheck) autoplay = true;
    return Vorn::Input::DefaultPlayerInput();
}

void Session::DrawDebugRows() {}

void Session::OnSuspend() {
    ++suspends;
    sound->Pause();
    // The run is saved before anything else is scheduled, since a system may end a suspended
    // program without calling it again.
    SaveRunOnLeave();
    reminderService.ScheduleReminders();
    if (mode == 1) SetPaused(nullptr, true);
}

void Session::OnResume() {
    ++resumes;
    sound->Resume();
    const int32_t day = today >= 0 ? today : LocalDay(static_cast<int64_t>(std::time(nullptr)));
    // Returning on the day already noted does nothing; the gift check runs again only after the
    // date has changed.
    if (day != save.open_last) CheckComeback();
}

std::string Session::TakeScreenshotPath() {
    std::string path;
    // The swap leaves pendingShot empty, so each requested path is handed out once.
    path.swap(pendingShot);
    return path;
}

// An empty name means no card. The serial rises even when the same name is shown again, so a
// reopened card counts as a new one.
void Session::ShowCard(const std::string& name) {
    screen = name;
    ++screenSerial;
    ++hearth.changeCount;
    focusIndex = -1;
}

namespace {
// The state moves by a fixed amount and is then scrambled. The 32-bit wraparound is part of the
// result, and dividing by 2^32 keeps it below 1. A change here alters everything drawn from a
// fixed seed.
double Mix(uint32_t& state) {
    state += 0x6D2B79F5u;
    uint32_t a = state;
    a = (a ^ (a >> 15)) * (a | 1u);
    a ^= a + (a | 0x3Du) * (a ^ (a >> 7));
    return static_cast<double>((a >> 14) ^ a) / 4294967296.0;
}
}  // namespace

double Session::Random() {
    if (deterministic) return Mix(randomState);
    const uint32_t p = rng();
    const uint32_t q = rng();
    // Joins 53 random bits, as many as a double holds exactly: q supplies the upper 32 and the top
    // 21 bits of p the rest. Dividing by 2^53 keeps the result below 1.
    return (static_cast<double>(q) * 2097152.0 + static_cast<double>(p >> 11)) / 9007199254740992.0;
}

double Session::PlayRandom() {
    if (deterministic) return Mix(playRandomState);
    return Random();
}

void Session::CheckComeback() {
    if (quiet && !gift) return;
    const int32_t day = today >= 0 ? today : LocalDay(static_cast<int64_t>(std::time(nullptr)));
    bool changed = false;
    // Covers a save without a first day and one whose first day lies in the future, as after the
    // clock was set back. Counting starts again today, so no gift is due until tomorrow.
    if (save.first_day <= 0 || save.first_day > day) {
        save.first_day = day;
        changed = true;
    }
    if (save.open_last != day) {
        save.open_last = day;
        changed = true;
    }
    const std::vector<int32_t>& gifts = CurrentData().comeback;
    // At most one gift a day, from the day after the first, until the list is used up. With
    // first_day 19999, day 20000, gifts 0 and gift_last 0, the first entry is paid, gifts becomes
    // 1 and gift_last 20000, so a second call that day pays nothing.
    if (save.first_day < day && save.gift_last < day && save.gifts >= 0 &&
        save.gifts < static_cast<int32_t>(gifts.size())) {
        const int32_t embers = gifts[static_cast<size_t>(save.gifts)];
        save.embers += embers;
        save.embers_total += embers;
        ++save.gifts;
        save.gift_last = day;
        PushBanner("comeback", gate.UiTextV("texts", "comeback.title", false), gate.UiTextV("texts", "comeback.sub", false), 0);
        changed = true;
    }
    if (changed) SaveProgress();
}

bool Session::SaveProgress() {
    // Raised even when the write fails, because the progress in memory may have changed all the
    // same.
    ++hearth.changeCount;
    std::string error;
    const bool written = save.Write(savePath, &error);
    // A full or read-only data folder: said once per failing stretch, and the game plays on.
    static bool said = false;
    if (!written && !said)
        std::fprintf(stderr, "NIVO: progress not saved to %s: %s\n", savePath.c_str(), error.c_str());
    // A success clears the mark: two failures, a success and another failure print two messages.
    // The mark is static, so all sessions in the process share it.
    said = !written;
    return written;
}

}  // namespace Nivo

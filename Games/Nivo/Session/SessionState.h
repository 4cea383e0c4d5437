#pragma once
// Nivo::SessionState: the winter game's session's state, one record the session keeps as a
// private base. The session's own members and its three answer adapters read it by name; the
// drivers in Games/Nivo/Automation, which play the session from outside, reach it as friends of
// the session; tests and benches reach it through Probe (SessionTestProbe.h). The screens and
// the HUD see none of it: each is handed a view (PartViews.cpp).
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Platform/AtomicFile.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Saves/RunSave.h"
#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"
#include "Games/Nivo/Services/Completions.h"
#include "Games/Nivo/Services/Stats.h"
#include "Games/Nivo/Services/Substitutes.h"
#include "Games/Nivo/Session/CampSights.h"
#include "Games/Nivo/Session/Glyphs.h"
#include "Games/Nivo/Session/LiteWatch.h"
#include "Games/Nivo/Session/Navigation.h"
#include "Games/Nivo/Session/Overlays.h"
#include "Games/Nivo/Session/RunRecords.h"
#include "Games/Nivo/Session/Sound.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

struct SessionState {
    // The play view's state (CampSession.cpp, CampEvents.cpp, CampDraw.cpp).
    int snowImage = -1;
    double uiSize = 1, worldZoom = 1, labelScale = 1, panelScale = 1;
    double shake = 0, shakeLength = 0;
    CampSights sights;
    int32_t coldHearths = 0;
    std::string objectiveText;  // the objective line the HUD shows
    int32_t bites = 0, plunges = 0, raids = 0, darkFreezes = 0;
    // The world labels of the last frame, for the state report.
    bool guideShown = false;
    int32_t edgePinCount = 0;
    std::vector<WorldLabelHit> worldLabelHits;

    // The menu frame (MenuFrame.cpp): the current screen's or card's buttons, the cards, the
    // navigation between screens and the notices; the glyphs queued over it.
    Menus::Frame menus;
    std::vector<QueuedGlyph> glyphs;

    Sim sim;
    bool simLive = false;
    bool titleCamp = false;
    AutoPlan bot;
    int32_t mode = 0;
    double stepAccum = 0;
    bool rescuePending = false;
    double rescueDelay = 0;
    int32_t rescueSurvivor = -1;
    int32_t today = -1;
    int64_t now = -1;
    std::string medal;
    Vorn::Canvas2D::Context canvas;
    bool graphicsReady = false;
    std::array<int, 4> fonts{-1, -1, -1, -1};
    double viewW = 1.0, viewH = 1.0, ratio = 1.0;
    double insets[4] = {0, 0, 0, 0};  // safe area: top, right, bottom, left
    int32_t fbW = 0, fbH = 0;
    double clock = 0, prevClock = 0, frameDt = 0;
    // Automation (the bot, checks, reports, traces, set screens) steps 1/60 s a frame and draws
    // its randomness from a seeded mixer, so a run ends the same on any machine and window
    // (the session's fixedFrames).
    std::mt19937 rng{std::random_device{}()};
    bool deterministic = false;
    uint32_t randomState = 0, playRandomState = 0;
    std::string screen, returnScreen;
    int32_t focusIndex = -1;
    std::string pendingFocus;
    int32_t screenSerial = 0;
    std::vector<NoticeRecord> toasts, banners;
    bool rulesFailed = false;
    std::string rulesError, lastScriptError;
    int32_t reloads = 0;
    NivoSave save;
    std::string savePath;
    std::filesystem::path privateDir;  // automation's own save folder, removed with the session
    bool quiet = false;
    bool gift = false;
    // The lite check (LiteWatch.h).
    LiteWatch lite;
    Vorn::Settings::UserSettings user;
    std::unique_ptr<Sound::Front> sound;
    double cameraX = 0, cameraY = 0;
    bool glyphZoom = false;
    bool hud = true;
    bool paused = false;
    // automation
    bool autoplay = false;
    double autoplayUntil = 1e18;
    bool captureOn = false, captureHold = false;
    bool controllerCheck = false, lifecycleCheck = false, volcanoCheck = false;
    // The state trace, one line every other frame; read at its path while the run goes on.
    Vorn::Util::NamedOutputStream trace;
    std::string pendingShot;
    int32_t frame = 0;
    int32_t suspends = 0, resumes = 0;
    std::array<uint8_t, 4> perks{};  // coat, axe, coals, shoes
    std::map<std::string, int32_t> eventCounts;
    RescueTally rescues;
    // Navigation state: the laid-out buttons of the open screen, its scroll view and focus.
    std::vector<UiButton> layout;
    ScreenRect scrollView, sheetRect;
    double scroll = 0, scrollLimit = 0, rowStep = 40;
    bool sheetOpen = false;
    int32_t boardTab = 0, hearthTab = 0;
    bool keysInUse = true, padInUse = false;  // until the pointer is used, keys drive the menus
    int32_t hover = -1, pressed = -1;
    NavMemory navMemory;
    int32_t padFamily = 0;
    std::vector<std::string> activated;

    // Run flow state.
    ChapterPick pick;
    int32_t playChapter = 0;
    bool endlessPlay = false, stormPlay = false;
    bool runActive = false;
    bool attract = false;  // the demo camp that plays itself; the title camp behind the menus is not one
    bool noSave = false;
    bool introRescue = false;
    bool pauseFromRound = false;
    RunHeader endlessHeader;
    std::array<RunHeader, 9> chapterHeaders{};
    int32_t rescueCount = 0, seedCounter = 0;
    bool endlessOpenedNotice = false;
    EndCard endCard;
    std::vector<StatEvent> statEvents;
    std::vector<std::string> cueLog;
    std::vector<Burst> bursts;
    std::string hearthNote;

    Completions completions;
    // The reminders and social services the session plays itself for automated runs.
    ServiceSubstitutes substitutes;

    // Feats, trophies and the board.
    bool fireRelit = false;  // the run went on after its fire went out
    RescueTally runStartRescues;
    std::vector<FlyingEmber> embers;
    ContentArea content;
    std::unique_ptr<StatsClient> stats;

    // The on-screen stick of a pointer held down in a run: its anchor and its point (UI units).
    TouchStick stick;
    int32_t touchStickMode = 0;  // 1: a fixed stick in the corner; otherwise it starts where pressed
    double touchStickSize = 1.0;

    // What the UI scripts' views read beyond the run and the save.
    CardFit cardFit;
    int32_t hearthKind = 0, hearthIndex = 0;
    bool dailyDoubled = false;
    bool relightUsed = false, challengeOn = false;
    int32_t dailyGot = 0;
    double adElapsed = 0;
    bool adEndPlain = false;
    std::vector<RunTrophy> runTrophies;
    // The in-run banner.
    RunBanner runBanner;
    std::string lastPressed, remindThen;
    uint32_t uiGeneration = 0;
    HapticLog haptics;

    bool statsHeldOff = false;  // automation and new games send no stats whatever the player chose
};

}  // namespace Nivo

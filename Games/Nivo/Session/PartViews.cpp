// What the session hands each of its parts: the fields the part reads and edits, and the calls
// for what it changes in the session beyond them.
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

SettingsSessionView Session::SettingsSees() {
    return SettingsSessionView{
        .menus = menus,
        .canvas = canvas,
        .gate = gate,
        .keysInUse = keysInUse,
        .padInUse = padInUse,
        .padFamily = padFamily,
        .screen = screen,
        .mode = mode,
        .display = display,
        .user = user,
        .glyphs = Glyphs(),
        .cue = [this](const std::string& name) { Cue(name); },
        .showScreen = [this](const std::string& name) { ShowScreen(name); },
        .focus = [this](int32_t index) { focusIndex = index; },
        .focusLater = [this](const std::string& id) { pendingFocus = id; },
        .pointerUsed = [this] { keysInUse = padInUse = false; },
        .applyVolumes =
            [this] {
                volume = user.volume;
                if (sound) sound->SetVolumes(user.volume, user.effectsVolume, user.ambienceVolume, user.musicVolume);
            },
    };
}

TitleSessionView Session::TitleSees() {
    return TitleSessionView{
        .menus = menus,
        .canvas = canvas,
        .gate = gate,
        .uiW = [this] { return UiW(); },
        .uiH = [this] { return UiH(); },
        .insets = insets,
        .ratio = ratio,
        .clock = clock,
        .padInUse = padInUse,
        .padFamily = padFamily,
        .user = user,
        .mode = mode,
        .titleCamp = titleCamp,
        .simLive = simLive,
        .glyphs = Glyphs(),
        .save = save,
        .sim = sim,
        .lookAt =
            [this](double x, double y) {
                cameraX = x;
                cameraY = y;
            },
        .clearRunSteps =
            [this] {
                stepAccum = 0;
                rescuePending = false;
                rescueSurvivor = -1;
            },
        .campBuilt =
            [this](int32_t decorSeed) {
                bot = AutoPlan{};
                ScatterDecor(decorSeed);
                bursts.clear();
                sights.particles.clear();
                sights.footprints.clear();
                sights.floatTexts.clear();
                sights.wolfGaits.clear();
                mode = 0;
                simLive = true;
                titleCamp = true;
                objectiveText.clear();
            },
        .campFailed =
            [this] {
                mode = 0;
                simLive = false;
                titleCamp = true;
            },
        .checkMetaFeats = [this] { feats.CheckMetaFeats(); },
    };
}

ChaptersSessionView Session::ChaptersSees() {
    return ChaptersSessionView{
        .menus = menus,
        .canvas = canvas,
        .gate = gate,
        .save = save,
        .pick = pick,
        .frameDt = frameDt,
        .clock = clock,
        .padInUse = padInUse,
        .padFamily = padFamily,
        .pressed = pressed,
        .release = [this] { pressed = -1; },
        .glyphs = Glyphs(),
        .chapterOpen = [this](int32_t chapter) { return ChapterOpen(chapter); },
        .chapterAdUnlock = [this](int32_t chapter) { return ChapterAdUnlock(chapter); },
        .today = [this] { return Today(); },
        .showCard = [this](const std::string& name) { ShowCard(name); },
        .cue = [this](const std::string& name) { Cue(name); },
        .activate = [this](const std::string& id) { Activate(id); },
        .art = [this](int chapter, double x, double y, double w, double h, double t) { DrawChapterArt(chapter, x, y, w, h, t); },
    };
}

ScrollLayer Session::LayerSees() {
    return ScrollLayer{
        .layout = layout,
        .content = content,
        .compact = compact,
        .scroll = scroll,
        .scrollLimit = scrollLimit,
        .scrollView = scrollView,
        .focusIndex = focusIndex,
        .pressed = pressed,
        .keysInUse = keysInUse,
        .padInUse = padInUse,
        .viewW = viewW,
        .viewH = viewH,
        .insets = insets,
        .layoutMenuBar = [this](const std::string& title) { return LayoutMenuBar(title); },
        .mirrorLayout = [this] { MirrorLayout(); },
    };
}

TrophiesSessionView Session::TrophiesSees() {
    return TrophiesSessionView{
        .layer = LayerSees(),
        .menus = menus,
        .canvas = canvas,
        .gate = gate,
        .save = save,
        .clock = clock,
        .openCard =
            [this] {
                returnScreen = screen.empty() ? "title" : screen;
                pendingFocus.clear();
                ShowCard("trophies");
                focusIndex = pressed = hover = -1;
                scroll = 0;
                scrollDrag = scrollMoved = false;
                navMemory.dragAnchorY = -1;
                layout.clear();
            },
    };
}

HudSessionView Session::HudSees() {
    return HudSessionView{
        .canvas = canvas,
        .gate = gate,
        .menus = menus,
        .layout = layout,
        .sim = sim,
        .runBanner = runBanner,
        .objectiveText = objectiveText,
        .screen = screen,
        .mode = mode,
        .simLive = simLive,
        .rulesFailed = rulesFailed,
        .captureOn = captureOn,
        .attract = attract,
        .insets = insets,
        .ratio = ratio,
        .clock = clock,
        .keysInUse = keysInUse,
        .padInUse = padInUse,
        .padFamily = padFamily,
        .hover = hover,
        .focusIndex = focusIndex,
        .pressed = pressed,
        .user = user,
        .rescue = rescue,
        .adPending = [this] { return adService.adPending; },
        .uiW = [this] { return UiW(); },
        .uiH = [this] { return UiH(); },
        .uiZoom = [this] { return UiZoom(); },
        .glyphs = Glyphs(),
        .rulesFailedWith = [this](const std::string& message) { RulesFailed(message); },
        .layoutFromButtons = [this] { LayoutFromButtons(); },
    };
}

HearthSessionView Session::HearthSees() {
    return HearthSessionView{
        .menus = menus,
        .canvas = canvas,
        .gate = gate,
        .save = save,
        .hearthTab = hearthTab,
        .hearthKind = hearthKind,
        .hearthIndex = hearthIndex,
        .sheetOpen = sheetOpen,
        .hearthNote = hearthNote,
        .scroll = scroll,
        .scrollLimit = scrollLimit,
        .scrollView = scrollView,
        .sheetRect = sheetRect,
        .clock = clock,
        .frameDt = frameDt,
        .padInUse = padInUse,
        .padFamily = padFamily,
        .glyphs = Glyphs(),
        .today = [this] { return Today(); },
        .saveProgress = [this] { return SaveProgress(); },
        .cue = [this](const std::string& name) { Cue(name); },
        .drawCampScene = [this](const HItem& item, double x, double y, double w, double h,
                                bool next) { DrawCampScene(item, x, y, w, h, next); },
    };
}

}  // namespace Nivo

// What the session hands each of its parts: the fields the part reads and edits, and the calls
// for what it changes in the session beyond them.
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Fills the bundles through which the session's parts reach it: each method but the last builds
// one view struct from session members and lambdas that capture the session by pointer. KitSees
// makes the kit nested in the settings, title, chapters, trophies, hud and hearth views, and
// LayerSees the scrolling layer nested in the trophies view. A lambda stands where a change must
// touch chosen fields together or run a session method. Because the lambdas hold a bare this, none
// may be called after the session is destroyed. ShowLayerCard opens the trophies card with its
// scroll and input state put back to the start.
ScreenKit Session::KitSees() {
    return ScreenKit{
        .menus = menus,
        .canvas = canvas,
        .gate = gate,
        .clock = clock,
        .keysInUse = keysInUse,
        .padInUse = padInUse,
        .padFamily = padFamily,
        .glyphs = Glyphs(),
    };
}

// focus sets the index at once, while focusLater leaves an id in pendingFocus for when the index
// is not known yet. lastPressed gives an empty string when nothing has been activated, since
// back() on an empty container is undefined.
SettingsSessionView Session::SettingsSees() {
    return SettingsSessionView{
        .kit = KitSees(),
        .screen = screen,
        .mode = mode,
        .display = display,
        .user = user,
        .cue = [this](const std::string& name) { Cue(name); },
        .showScreen = [this](const std::string& name) { ShowScreen(name); },
        .focus = [this](int32_t index) { focusIndex = index; },
        .focusLater = [this](const std::string& id) { pendingFocus = id; },
        .lastPressed = [this] { return activated.empty() ? std::string() : activated.back(); },
        .pointerUsed = [this] { keysInUse = padInUse = false; },
        .applyVolumes =
            [this] {
                // The session holds its own volume beside the user's setting, so it is brought
                // into line here even when there is no sound object to tell.
                volume = user.volume;
                if (sound) sound->SetVolumes(user.volume, user.effectsVolume, user.ambienceVolume, user.musicVolume);
            },
    };
}

// uiW and uiH are calls, so the title gets the size at the moment it asks and not the one from
// when the view was built. campBuilt and campFailed both end in mode 0 with titleCamp set; simLive
// tells them apart.
TitleSessionView Session::TitleSees() {
    return TitleSessionView{
        .kit = KitSees(),
        .uiW = [this] { return UiW(); },
        .uiH = [this] { return UiH(); },
        .insets = insets,
        .ratio = ratio,
        .user = user,
        .mode = mode,
        .titleCamp = titleCamp,
        .simLive = simLive,
        .save = save,
        .sim = sim,
        .lookAt =
            [this](double x, double y) {
                cameraX = x;
                cameraY = y;
            },
        .clearRunSteps =
            [this] {
                // A rescue still waiting from an earlier run must not reach the camp; -1 stands
                // for no survivor, as in NewRun.
                stepAccum = 0;
                rescuePending = false;
                rescueSurvivor = -1;
            },
        .campBuilt =
            [this](int32_t decorSeed) {
                bot = AutoPlan{};
                ScatterDecor(decorSeed);
                // Effects left from the world shown before would otherwise be drawn over the new
                // camp, so they go before it is marked live.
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

// chapterOpen and chapterAdUnlock work out their answer on each call, so they follow a chapter
// that opens while the screen is up. release sets pressed to -1, which means no button.
ChaptersSessionView Session::ChaptersSees() {
    return ChaptersSessionView{
        .kit = KitSees(),
        .save = save,
        .pick = pick,
        .frameDt = frameDt,
        .pressed = pressed,
        .release = [this] { pressed = -1; },
        .chapterOpen = [this](int32_t chapter) { return ChapterOpen(chapter); },
        .chapterAdUnlock = [this](int32_t chapter) { return ChapterAdUnlock(chapter); },
        .today = [this] { return Today(); },
        .showCard = [this](const std::string& name) { ShowCard(name); },
        .cue = [this](const std::string& name) { Cue(name); },
        .activate = [this](const std::string& id) { Activate(id); },
        .art = [this](int chapter, double x, double y, double w, double h, double t) { DrawChapterArt(chapter, x, y, w, h, t); },
    };
}

// Carries the same scroll, focus and press members that ShowLayerCard resets, so a card opened
// through it starts at the top with nothing focused or pressed.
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
        .kit = KitSees(),
        .layer = LayerSees(),
        .save = save,
        .openCard =
            [this] {
                // An empty screen name means no card is up, which gives Back nothing to return to,
                // so the title stands in. Opened from the hearth, the card returns to the hearth.
                returnScreen = screen.empty() ? "title" : screen;
                // Back lands on the button that opened the card, as from the hearth.
                menus.returnFocusId = activated.empty() ? std::string() : activated.back();
                // An id left waiting by the screen underneath must not take the focus on this
                // card.
                pendingFocus.clear();
                ShowLayerCard("trophies");
                // Drops the previous screen's buttons, which do not belong to the card now shown.
                layout.clear();
            },
    };
}

// The pending ad, the size and the zoom are calls, so each read gives the present value.
// rulesFailedWith leads to the same handler that ChooseBoon uses when a script throws.
HudSessionView Session::HudSees() {
    return HudSessionView{
        .kit = KitSees(),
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
        .hover = hover,
        .focusIndex = focusIndex,
        .pressed = pressed,
        .user = user,
        .rescue = rescue,
        .adPending = [this] { return adService.adPending; },
        .uiW = [this] { return UiW(); },
        .uiH = [this] { return UiH(); },
        .uiZoom = [this] { return UiZoom(); },
        .rulesFailedWith = [this](const std::string& message) { RulesFailed(message); },
        .layoutFromButtons = [this] { LayoutFromButtons(); },
    };
}

// saveProgress hands back what SaveProgress returns. drawCampScene goes through the session's
// method, which adds the canvas, save, clock and reduced effects setting, so the hearth passes
// only the item and its place.
HearthSessionView Session::HearthSees() {
    return HearthSessionView{
        .kit = KitSees(),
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
        .frameDt = frameDt,
        .today = [this] { return Today(); },
        .saveProgress = [this] { return SaveProgress(); },
        .cue = [this](const std::string& name) { Cue(name); },
        .drawCampScene = [this](const HItem& item, double x, double y, double w, double h,
                                bool next) { DrawCampScene(item, x, y, w, h, next); },
    };
}

// ShowCard runs first, so whatever it leaves in these fields is overwritten by the resets and not
// the other way round.
void Session::ShowLayerCard(const std::string& name) {
    ShowCard(name);
    focusIndex = pressed = hover = -1;
    scroll = 0;
    scrollDrag = scrollMoved = false;
    navMemory.dragAnchorY = -1;
}

}  // namespace Nivo

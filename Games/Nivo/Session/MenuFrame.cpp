// The session's side of the menu frame: it hands the frame the view, the clock and its
// callbacks, asks ui/cards.lua for cards, and carries the frame's navigation back into the
// session's screen and focus fields.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// Keeps two parallel sets of menu state in step: the session's fields and the frame's. An
// operation that navigates copies the session's state in with ToFrame, lets the frame act, then
// takes screen, focus and sheet state back with FromFrame. Layout flows both ways: card screens
// are laid out by the frame and copied into the session's list, while screens the session lays out
// itself are mirrored into the frame. Leaving the board goes round the frame and restores the
// place remembered on opening. Banners and toasts are recorded in the session as well as pushed to
// the frame.
bool FullMenu(const std::string& s) { return Menus::Frame::FullMenu(s); }

}  // namespace

// The fields below the hooks are overwritten on each call, so a change made in the frame lasts
// only if FromFrame or the caller copies it to the session first.
void Session::ToFrame() {
    Menus::Frame& f = menus;
    // The card hook marks whether the whole set is installed, so this block runs once. The lambdas
    // capture this and hold only while the session stays at its address.
    if (!f.hooks.card) {
        f.hooks.card = [this](const std::string& name, const Menus::CardContext& ctx, double width, bool compact,
                              std::vector<CardItem>& items, std::vector<Menus::UiBtn>& buttons, UiCardFlags& flags) {
            return UiCard(name, ctx, width, compact, items, buttons, flags);
        };
        f.hooks.lastError = [this] { return gate.lastUiError; };
        f.hooks.cue = [this](const std::string& name, double volume, double pitch) {
            cueLog.push_back(name);
            CueParams p;
            p.volume = volume;
            p.pitch = pitch;
            if (sound) sound->PlayCue(name, p);
        };
        // Maps a continuous strength to three steps: 0.6 and up gives 2, 0.3 up to 0.6 gives 1,
        // anything lower gives 0. A strength of 0.45 therefore gives 1.
        f.hooks.haptic = [this](double strength) { Haptic(strength >= 0.6 ? 2 : strength >= 0.3 ? 1 : 0); };
        f.hooks.menusText = [this](const std::string& key) { return gate.UiTextV("menus", key, false); };
        f.hooks.toastEyebrow = [this](int kind) { return gate.ToastEyebrow(kind); };
        f.hooks.chapterArt = [this](Vorn::Canvas2D::Context&, int picture, double x, double y, double w, double h, double t) {
            DrawChapterArt(picture, x, y, w, h, t);
        };
        // The cached items serve only the tab they were built for; for another tab the gate is
        // asked, and the answer is not stored here.
        f.hooks.hearthItems = [this](int tab) { return hearth.hearthScreen.hearthCache.key.tab == tab ? hearth.hearthScreen.hearthCache.items : gate.HearthItems(tab); };
        f.hooks.glyph = [this](int glyph, double x, double y, double size, uint32_t colour) {
            QueueGlyph(glyph, x, y, size, colour);
        };
        // Only these six screens have a layout of their own here; for another name the hook does
        // nothing.
        f.hooks.layoutScreen = [this] {
            if (screen == "title") title.LayoutTitle();
            else if (screen == "settings") settingsScreen.LayoutSettings();
            else if (screen == "chapters") chaptersScreen.LayoutChapters();
            else if (screen == "hearth") hearth.LayoutHearth();
            else if (screen == "trophies") trophies.LayoutTrophies();
            else if (screen == "board") leaderboard.LayoutBoard();
        };
        f.hooks.drawScreen = [this] {
            if (screen == "title") title.DrawTitle();
            else if (screen == "settings") settingsScreen.DrawSettings();
            else if (screen == "chapters") chaptersScreen.DrawChapters();
            else if (screen == "hearth") hearth.DrawHearth();
            else if (screen == "trophies") trophies.DrawTrophies();
            else if (screen == "board") leaderboard.DrawBoard();
        };
    }
    // The serial is compared as well as the name, so showing the same screen again still counts as
    // a switch. ScreenSwitch runs while the frame still holds the old name and counter.
    if (f.screen != screen || f.screenCounter != screenSerial) {
        f.ScreenSwitch();
        f.screen = screen;
        f.screenCounter = screenSerial;
    }
    f.canvas = &canvas;
    f.scale = ratio;
    // Framebuffer pixels over the ratio give layout units: 2560 pixels at a ratio of 2 are 1280
    // wide. A ratio of zero or less falls back to the view size, which also avoids the division.
    f.W = ratio > 0 ? fbW / ratio : viewW;
    f.H = ratio > 0 ? fbH / ratio : viewH;
    std::copy(std::begin(insets), std::end(insets), f.insets);
    f.dt = frameDt;
    f.clock = clock;
    f.reducedMotion = user.reducedEffects;
    f.capture = captureOn;
    f.mode = mode;
    f.embers = save.embers;
    f.focused = focusIndex;
    f.pressed = pressed;
    f.hovered = hover;
    f.focusShown = keysInUse || padInUse;
    f.padGlyphs = padInUse;
    f.padFamily = padFamily;
    f.pendingFocus = pendingFocus;
    f.returnScreen = returnScreen;
    f.lastActivated = activated.empty() ? std::string() : activated.back();
    f.sheet.open = sheetOpen;
    f.hearthTab = hearthTab;
    f.runOn = runActive;
    f.attractCamp = attract;
}

void Session::FromFrame() {
    const Menus::Frame& f = menus;
    // A screen changed by the frame gets a new serial here, and the frame's counter is set to
    // match. Without that, the next ToFrame would take the frame's own move for another switch and
    // call ScreenSwitch again.
    if (screen != f.screen) {
        screen = f.screen;
        ++screenSerial;
        menus.screenCounter = screenSerial;
    }
    focusIndex = f.focused;
    pressed = f.pressed;
    hover = f.hovered;
    pendingFocus = f.pendingFocus;
    returnScreen = f.returnScreen;
    sheetOpen = f.sheet.open;
}

bool Session::UiCard(const std::string& name, const Menus::CardContext& ctx, double width, bool compact,
                     std::vector<CardItem>& items, std::vector<Menus::UiBtn>& buttons, UiCardFlags& flags) {
    return gate.CallUiScript("cards", name, [&](Lua::Tables& set, int cards) {
        lua_State* L = set.lua.lua_state();
        // The bound view; the card reads its room from v.card.
        lua_rawgeti(L, LUA_REGISTRYINDEX, set.viewRef);
        // A view that is not a table is replaced by an empty one, so the card can still read
        // v.card.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
        }
        // An absolute index, because the pushes that follow would shift a relative one.
        const int view = lua_gettop(L);
        lua_pushliteral(L, "card");
        lua_createtable(L, 0, 4);
        lua_pushnumber(L, ctx.mainW);
        lua_setfield(L, -2, "main_w");
        lua_pushnumber(L, ctx.sideW);
        lua_setfield(L, -2, "side_w");
        lua_pushnumber(L, ctx.level);
        lua_setfield(L, -2, "level");
        lua_pushboolean(L, ctx.side);
        lua_setfield(L, -2, "side");
        // Takes the key and the table pushed above off the stack, bypassing metamethods. The entry
        // is written into the bound view itself and is not removed after the call; the next card
        // replaces it.
        lua_rawset(L, view);
        Menus::CardRead how;
        how.canvas = &canvas;
        how.set = &set;
        how.width = width;
        how.compact = compact;
        Menus::CardFromScript(L, cards, view, name, how, items, buttons, flags);
    });
}

void Session::LayoutMenus() {
    ToFrame();
    menus.LayoutMenus();
    // Done before the copy back, so the session receives the focus as it stands after the pending
    // one is applied.
    menus.ApplyPendingFocus();
    FromFrame();
    // The trophies, board and settings screens keep their own lists.
    if (FullMenu(screen) && screen != "chapters" && screen != "hearth") return;
    LayoutFromButtons();
}

// Pointer and pad input read the session's list, copied from the frame's buttons.
void Session::LayoutFromButtons() {
    layout.clear();
    for (const Menus::Button& b : menus.buttons) {
        UiButton u;
        u.id = b.id;
        u.x = b.x;
        u.y = b.y;
        u.w = b.w;
        u.h = b.h;
        // Hidden and disabled buttons stay in the list as inert entries instead of being skipped.
        // The focus, press and hover indices are shared with the frame, so both lists need the
        // same order and length.
        u.inert = b.hidden || b.disabled;
        u.scrolls = b.scrolls;
        layout.push_back(u);
    }
}

void Session::DrawMenuScreens() {
    ToFrame();
    menus.DrawMenuScreens();
}

void Session::DrawNotices(double dt) {
    menus.DrawNotices(dt);
}

double Session::LayoutMenuBar(const std::string& title) {
    // The screens lay out in the session's view; the frame's bar follows it.
    menus.canvas = &canvas;
    menus.W = viewW;
    menus.H = viewH;
    std::copy(std::begin(insets), std::end(insets), menus.insets);
    menus.embers = save.embers;
    // Emptied first, so the list holds only what the back button's layout adds; the read of back()
    // below needs it to add one.
    menus.buttons.clear();
    const double bottom = menus.LayoutBackButton("back", title, true);
    const Menus::Button& b = menus.buttons.back();
    UiButton back;
    back.id = b.id;
    back.x = b.x;
    back.y = b.y;
    back.w = b.w;
    back.h = b.h;
    // Goes in at index 0 and moves the session's other buttons up by one, so an index taken before
    // this call no longer fits. MirrorLayout counts on this place.
    layout.insert(layout.begin(), back);
    return bottom;
}

void Session::MirrorLayout() {
    // The frame keeps the back button it laid out; the rest are the session's buttons.
    menus.buttons.resize(std::min<size_t>(menus.buttons.size(), 1));
    // Starts after the kept back button so it is not copied twice: with one kept and five in the
    // layout, indices 1 to 4 are added. Both lists then agree index by index.
    for (size_t i = menus.buttons.size(); i < layout.size(); ++i) {
        const UiButton& u = layout[i];
        Menus::Button b;
        b.id = u.id;
        b.x = u.x;
        b.y = u.y;
        b.w = u.w;
        b.h = u.h;
        b.disabled = u.inert;
        b.scrolls = u.scrolls;
        menus.buttons.push_back(std::move(b));
    }
}

// A point 30 in from the bar's right edge at half its height: a bar at 0, 0 measuring 1280 by 60
// gives 1250, 30. It follows the bar as last laid out.
std::pair<double, double> Session::EmberTarget() const {
    const Menus::TopBar& bar = menus.bar;
    return {bar.x + bar.w - 30, bar.y + bar.h / 2};
}

void Session::OpenHearth() {
    ToFrame();
    menus.OpenHearth();
    FromFrame();
    // FromFrame does not carry the scroll, so the old screen's offset and drag are cleared here.
    scroll = 0;
    scrollDrag = scrollMoved = false;
}

// The chapters' Back, Escape and the pad's B: the title, with Play focused.
void Session::LeaveChapters() {
    ShowCard("title");
    pressed = -1;
    scroll = 0;
    pendingFocus = "play";
}

void Session::CloseMenu() {
    // The chapters card keeps no return screen of its own: a menu opened from it set one.
    if (screen == "chapters") return LeaveChapters();
    ToFrame();
    menus.CloseMenu();
    FromFrame();
}

void Session::CloseBoard() {
    const Remembered& from = leaderboard.boardScreen.boardFrom;
    // Copied by value, with the title standing in when no screen was remembered.
    const std::string back = from.screen.empty() ? "title" : from.screen;
    ShowCard(back);
    focusIndex = pressed = hover = -1;
    scrollDrag = scrollMoved = false;
    returnScreen = from.returnScreen;
    pendingFocus = from.returnFocusId;
    scroll = from.scroll;
    scrollLimit = from.scrollLimit;
    scrollView = from.view;
    // The trophies are laid out at once and the remembered scroll is held to the limit as it
    // stands afterwards: 300 against a limit of 220 becomes 220.
    if (back == "trophies") {
        trophies.LayoutTrophies();
        scroll = std::clamp(from.scroll, 0.0, scrollLimit);
    }
    // Focus returns only for keys or a pad. If the id is not in the current layout it becomes the
    // pending focus, replacing the one set above.
    if (keysInUse || padInUse) {
        const std::string id = from.focusId.empty() ? "play" : from.focusId;
        for (size_t i = 0; i < layout.size(); ++i)
            if (layout[i].id == id) focusIndex = static_cast<int32_t>(i);
        if (focusIndex < 0) pendingFocus = id;
    }
}

void Session::LeaveSheet() {
    ToFrame();
    // ToFrame copies only whether the sheet is open, so the item it shows is handed over
    // separately.
    menus.sheet.item = HItem{hearthKind, hearthIndex, ""};
    menus.LeaveSheet();
    FromFrame();
    hearthNote.clear();
    hearth.hearthScreen.hearthNoticeTime = -1;
}

void Session::HearthBrowse(int32_t step) {
    ToFrame();
    menus.sheet.item = HItem{hearthKind, hearthIndex, ""};
    menus.HearthBrowse(step);
    FromFrame();
    // The frame may have stepped to another item, and FromFrame leaves the item out, so it is read
    // back here.
    hearthKind = menus.sheet.item.kind;
    hearthIndex = menus.sheet.item.i;
    hearthNote.clear();
    hearth.hearthScreen.hearthNoticeTime = -1;
}

void Session::PushBanner(const std::string& key, const std::string& title, const std::string& text, bool urgent) {
    NoticeRecord n;
    n.key = key;
    n.title = title;
    n.text = text;
    n.tone = urgent ? 2 : 0;
    n.at = clock;
    banners.push_back(n);
    // No ToFrame runs on this path, so the capture flag is refreshed by hand before the push.
    menus.capture = captureOn;
    menus.PushBanner(key, title, text, urgent);
}

// Under the progress guard nothing is recorded or shown, so a caller can tell from the size of
// toasts whether one was taken. A muted toast is still recorded and passed to the frame.
void Session::PushToast(const std::string& key, const std::string& title, const std::string& text, int32_t icon) {
    if (feats.progressGuard) return;
    NoticeRecord n;
    n.muted = feats.lookToastMute;
    n.key = key;
    n.title = title;
    n.text = text;
    n.icon = icon;
    n.at = clock;
    toasts.push_back(n);
    menus.capture = captureOn;
    menus.mode = mode;
    menus.runOn = runActive;
    menus.attractCamp = attract;
    // A toast without an eyebrow of its own is a trophy's: its eyebrow comes from the texts.
    if (key.empty()) menus.PushTrophyToast(title, text, -1, icon);
    else menus.PushToast(key, title, text, icon);
}

}  // namespace Nivo

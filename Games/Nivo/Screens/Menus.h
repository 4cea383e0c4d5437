#pragma once
// The winter game's menu frame: the laid-out buttons of the current screen or card, the cards
// that ui/cards.lua describes, the chrome the full-screen menus share (top bar, tabs, scroll
// view, entrance motion, focus search), the navigation between screens and the notice queue.
// The session owns one Frame and feeds it the view, the clock and a few callbacks each frame.
//
//   MenuCalls.cpp    the protected ui/menus.lua call and the stack guard
//   CardReader.cpp   a card table into items, buttons and flags
//   Cards.cpp        card layout and painting, the dispatcher and the veil
//   Chrome.cpp       motion, top bar, tabs, scrolling, focus search
//   ScreenNav.cpp    hearth, menu and sheet navigation
//   Notices.cpp      toasts and banners
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Simulation/UiArg.h"
#include "Games/Nivo/UI/NivoUi.h"
#include "Games/Nivo/UI/ScreenItems.h"

struct lua_State;

namespace Nivo {

// Where a screen queues a glyph (a key or pad cap) to be drawn over the frame.
using GlyphQueue = std::function<void(int32_t glyph, double x, double y, double size, uint32_t colour)>;

// A box of the view in UI units.
struct ScreenRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool Holds(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

namespace Lua {
struct Tables;

// Puts the stack top back to where it was when the guard was made.
class TopGuard {
public:
    TopGuard(lua_State* L, int top) : L_(L), top_(top) {}
    ~TopGuard();
    TopGuard(const TopGuard&) = delete;
    TopGuard& operator=(const TopGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};
}  // namespace Lua

// A card item (see the reader for which fields each kind uses).
struct CardItem {
    int kind = 0;  // 0 mark, 1 title or text, 2 eyebrow, 5 stats, 6 feature, 7 art, 8 goal, 9 tiles, 10 recap, 11 stars
    int value = 0, extra = 0, lost = 0;
    std::vector<std::string> lines;
    CssText style;
    double y = 0, height = 0;
    double marginTop = 0, marginBottom = 0;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<int> icons, tiers;
    std::vector<Vorn::Canvas2D::Rgba> inks;
    std::string recapEyebrow, recapMore, recapNext, recapNextShort;
    double frac = 0;
    bool wraps = false, right = false;
    double colX = 0, colW = 0;
};

struct UiCardFlags {
    bool tighter = false, recaps = false, side = false;
};

namespace Menus {

using Vorn::Canvas2D::Context;

struct UiBtn {
    Button b;
    bool half = false;
    std::string row;
};

// ---- Script calls ----

// The ui/menus.lua function at path of the ui table on top of... the given module table: called
// protected with g and args; the table it returns is handed to read at its stack index. Throws
// Lua::Error; the stack is as before on return and on throw.
void CallMenusScript(lua_State* L, int uiTable, int gTable, const std::string& path, const std::string& description,
                     const std::vector<UiArg>& args, const std::function<void(lua_State*, int)>& read);
// "expected the list of tabs".
std::runtime_error ListError();

// What a card table is read with: the canvas the texts measure on, the card's text width, the
// compact flag and the set's named styles.
struct CardRead {
    Context* canvas = nullptr;
    const Lua::Tables* set = nullptr;
    double width = 0;
    bool compact = false;
};
// cards[name](view) read into items, buttons and flags (all emptied first). The view table is
// at stack index view (0: nil). Throws Lua::Error with the file and path in the message.
void CardFromScript(lua_State* L, int cardsTable, int view, const std::string& name, const CardRead& how,
                    std::vector<CardItem>& items, std::vector<UiBtn>& buttons, UiCardFlags& flags);

// ---- Notices ----

struct Notice {
    std::string title, text;
    int kind = -2;  // -2 banner, -3 look or growth toast, -1 or 0+ trophy toast (its tile style)
    int icon = 17;
    double age = 0;
    std::string eyebrow;
    bool urgent = false, earned = false;
};

struct NoticePlacement {
    int mode = 0;  // -1 hidden, 0 full at the top or given spot, 1 full above the card, 2 compact
    double x = -1, y = -1;
    double drawnX = 0, drawnY = 0, drawnW = 0, drawnH = 0;
};

// ---- The frame ----

struct CardLayout {
    double x = 0, y = 0, w = 0, h = 0;
    double padTop = 0, padX = 0, padBottom = 0, gap = 0;
    double inner = 0, mainCol = 0, sideCol = 0, buttonTop = 0;
    std::vector<CardItem> items;
    std::vector<UiBtn> buttons;
    UiCardFlags flags;
    int level = 0;
    double areaH = 0;
    bool twoColumns = false, shortView = false;
};

struct CardMotion {
    std::string name;
    double shown = 0, target = 0, openTime = 0;
    bool laidOut = false;
};

struct CardContext {
    double mainW = 0, sideW = 0;
    int level = 0;
    bool side = false;
};

struct TabName {
    std::string label;
    int icon = 0;
    std::string shortLabel;
};

struct TopBar {
    double x = 0, y = 0, w = 0, h = 0, backW = 0;
    std::string title;
    bool embers = false;
    int backIndex = -1;
};

struct TabRow {
    double x = 0, y = 0, w = 0, h = 0;
    std::string prefix;
    std::vector<TabName> tabs;
    bool shortRow = false;
    std::vector<double> xs, ws;
};

struct ScrollView {
    double x = 0, top = 0, w = 0, h = 0, scroll = 0, maxScroll = 0;
};

struct GlideState {
    std::string key;
    double x = 0, w = 0;
    bool set = false;
};

// What the frame asks of the session.
struct Hooks {
    // cards[name] read into the outputs; false when no script set answered (the error text is
    // then the session's last UI error).
    std::function<bool(const std::string& name, const CardContext& ctx, double width, bool compact,
                       std::vector<CardItem>& items, std::vector<UiBtn>& buttons, UiCardFlags& flags)>
        card;
    std::function<std::string()> lastError;
    std::function<void(const std::string& cue, double volume, double pitch)> cue;
    std::function<void(double strength)> haptic;
    std::function<std::string(const std::string& key)> menusText;  // "back" and the like
    std::function<std::string(int kind)> toastEyebrow;
    std::function<std::vector<HItem>(int tab)> hearthItems;
    std::function<void(Context&, int picture, double x, double y, double w, double h, double t)> chapterArt;
    std::function<void()> layoutScreen;  // full-screen menus other than the frame's own
    std::function<void()> drawScreen;
    // Queues a key or pad glyph (box top-left and text size in UI units, colour 0xAABBGGRR).
    std::function<void(int glyph, double x, double y, double size, uint32_t colour)> glyph;
};

class Frame {
public:
    Frame();

    // View, clock and settings, set by the session every frame.
    Context* canvas = nullptr;
    double scale = 1;  // canvas units per UI pixel
    double W = 1, H = 1;
    double insets[4] = {0, 0, 0, 0};  // top, right, bottom, left
    double dt = 0, clock = 0;
    bool reducedMotion = false, capture = false;
    int mode = 0;
    bool vibration = false, padDrives = false;
    // Pad glyphs are shown (a pad drives the interface) and the pad's family: 1 and 2 the two
    // families with their own face-button glyphs, anything else the generic ones.
    bool padGlyphs = false;
    int padFamily = 0;
    int64_t embers = 0;
    // The HUD's notice slot this frame (y < 0: none) and whether the HUD was laid out.
    bool hudLaidOut = false;
    double hudSlotY = -1;
    bool runOn = false, attractCamp = false, rewarding = false;
    // The title layout's tagline anchor and bottom panel top (set by the title's layout).
    double titleAnchor = 0, titlePanelTop = 0;

    Hooks hooks;

    // Buttons and focus.
    std::string screen;
    std::vector<Button> buttons;
    int focused = -1, pressed = -1, hovered = -1;
    bool focusShown = false;
    std::string pendingFocus;
    int screenCounter = 0;
    // The screen counter whose first buttons have been given the opening focus.
    int openedFocusFor = -1;
    double screenClock = 0, itemClock = 0;
    int startedCues = 0;
    std::string returnScreen, returnFocusId, lastActivated;

    // Chrome.
    TopBar bar;
    TabRow tabs;
    ScrollView view;
    GlideState glide;
    double shownEmbers = -1;
    double entranceOffset = 0;
    bool scrollLayered = false;  // BeginScroll's content is going into the offscreen layer

    // Cards.
    CardContext cardCtx;
    CardLayout card;
    CardMotion motion;
    std::string rememberedCard;

    // Veil.
    double veil = 0;
    int veilKind = 0;
    bool cardLayered = false;

    // Notices.
    std::deque<Notice> notices;
    NoticePlacement placement;
    std::vector<Notice> earnedList;
    int trophyToasts = 0, pulses = 0;

    // Hearth sheet state the navigation works.
    struct Sheet {
        bool open = false;
        HItem item;
        std::string notice;
        double noticeTime = -1;
    } sheet;
    int hearthTab = 0;
    std::string hearthNotice;
    int cardToFocus = -1;
    bool focusFirst = false;
    ScrollView hearthView;

    bool MotionOff() const { return reducedMotion || capture; }
    static bool FullMenu(const std::string& name);

    // Dispatcher and painter.
    void LayoutMenus();
    void ApplyPendingFocus();
    void DrawMenuScreens();
    void DrawVeil();

    // Cards.
    void CardCallback(int level, bool side);
    void LayoutCard();
    void LayoutCardItems();
    int GroupButtons(size_t first) const;
    void DrawCard();

    // Motion and chrome.
    double EntryProgress() const;
    double EntryRise(int i) const;
    double EntryFade() const;
    std::pair<double, double> Glide(const std::string& key, double x, double w);
    double BackButtonWidth(const std::string& label, const std::string& title, bool showEmbers);
    double LayoutBackButton(const std::string& id, const std::string& title, bool showEmbers);
    void DrawTopBar();
    double LayoutTabs(const std::string& prefix, const std::vector<TabName>& names, double y, double x, double w);
    void DrawTabs(int selected);
    void ScrollToSelected();
    // The scrolled content of a full menu: drawn into the offscreen layer between the two calls,
    // then cut to the view, faded in with the entrance and given its scroll bar.
    void BeginScroll();
    void MaskScrollEdges();
    int NeighbourButton(int current, int dx, int dy) const;

    // Navigation.
    void ScreenSwitch();
    void OpenHearth();
    void CloseMenu();
    void LeaveSheet();
    void HearthBrowse(int step);

    // Notices.
    void PushTrophyToast(const std::string& title, const std::string& text, int kind, int icon);
    void PushBanner(const std::string& eyebrow, const std::string& title, const std::string& text, bool urgent);
    void PushToast(const std::string& eyebrow, const std::string& title, const std::string& text, int icon);
    std::pair<double, double> LayoutNotices(int mode);
    void HideNotices();
    void PromoteBanner();
    void DrawNotices(double dt);
    // The show amount of a notice of that age and hold time.
    static double ShowAmount(double age, double hold);
    static double HoldTime(const Notice& n);

    // The canvas transform: the UI scale, shifted down by the entrance offset when asked.
    void ReadyCanvas(bool shifted = false);
    // The card's button rows: indices of the card buttons, hidden ones left out.
    std::vector<std::vector<size_t>> ButtonRows() const;
};

// The score NeighbourButton ranks with, for a list of buttons.
int NeighbourIn(const std::vector<Button>& buttons, int current, int dx, int dy);

}  // namespace Menus
}  // namespace Nivo

// Moving between the menu screens and working the hearth's detail sheet.
#include <algorithm>

#include "Games/Nivo/Screens/Menus.h"

namespace Nivo::Menus {

namespace {

// Finds an item by kind and i in a freshly fetched list; -1 when it is no longer there.
int PositionOf(const std::vector<HItem>& items, const HItem& item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == item.kind && items[i].i == item.i) return static_cast<int>(i);
    return -1;
}

}  // namespace

// The three indices point into the old screen's buttons and must not carry over. Callers set the
// wanted focus after this call.
void Frame::ScreenSwitch() {
    focused = pressed = hovered = -1;
    ++screenCounter;
    screenClock = 0;
    startedCues = 0;
    itemClock = 0;
    glide.set = false;
    shownEmbers = -1;
}

void Frame::OpenHearth() {
    // Must be read before screen is overwritten. With no screen open, the hearth returns to the
    // pause card in mode 2 and otherwise to the title.
    returnScreen = !screen.empty() ? screen : mode == 2 ? "pause" : "title";
    returnFocusId = lastActivated;
    screen = "hearth";
    ScreenSwitch();
    sheet.open = false;
    hearthNotice.clear();
    hearthView = {};
    focusFirst = focusShown;
}

void Frame::CloseMenu() {
    screen = returnScreen.empty() ? "title" : returnScreen;
    ScreenSwitch();
    if (focusShown) pendingFocus = returnFocusId.empty() ? "play" : returnFocusId;
}

void Frame::LeaveSheet() {
    if (!sheet.open) return;
    sheet.open = false;
    sheet.notice.clear();
    sheet.noticeTime = -1;
    pressed = hovered = -1;
    const std::vector<HItem> items = hooks.hearthItems ? hooks.hearthItems(hearthTab) : std::vector<HItem>{};
    const int i = PositionOf(items, sheet.item);
    // The cards' focus indices start at 6, so the first item gives 6. An item that has left the
    // list gives no card to focus.
    cardToFocus = focusShown && i >= 0 ? i + 6 : -1;
    if (!focusShown) focused = -1;
}

void Frame::HearthBrowse(int step) {
    std::vector<HItem> items = hooks.hearthItems ? hooks.hearthItems(hearthTab) : std::vector<HItem>{};
    // Items of kind 7 are skipped when browsing. With fewer than two others left there is nowhere
    // to step.
    items.erase(std::remove_if(items.begin(), items.end(), [](const HItem& h) { return h.kind == 7; }), items.end());
    const int count = static_cast<int>(items.size());
    if (count < 2) return;
    const int c = std::max(0, PositionOf(items, sheet.item));
    // The step comes from scripts and may be any size: a true modulo keeps the index in the list.
    const int next = ((c + step) % count + count) % count;
    // With 5 items, c = 1 and a step of -7, the remainder is -1, and adding 5 makes it item 4.
    sheet.item = items[static_cast<size_t>(next)];
    sheet.notice.clear();
    sheet.noticeTime = -1;
    if (hooks.cue) hooks.cue("ui_tap", 1, 1);
}

}  // namespace Nivo::Menus

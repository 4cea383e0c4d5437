// The settings screen laid out every frame from ui/settings.lua's rows and driven by pointer,
// keys and pad; the painter draws from the view filled here.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "Engine/Platform/Input.h"
#include "Games/Nivo/Screens/SettingsView.h"
#include "Games/Nivo/Services/Json.h"
#include "Games/Nivo/Session/SettingsScreen.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Context;

namespace {

// The layout measures and wraps with these same styles, so a row's height always goes with the
// line count it was wrapped to.
const CssText& kLabel = SettingsText().label;
const CssText& kHint = SettingsText().hint;
const CssText& kNote = SettingsText().note;
const CssText& kTab = SettingsText().tab;

}  // namespace

// Works from the outside in: bar, card sizes, row heights, scroll, and only then zones and
// buttons, because their positions subtract the final scroll. Everything DrawSettings, SettingsHit
// and SettingsMoveFocus use comes from this pass, so changed rows or a changed tab need another
// layout before input is matched against them.
void SettingsScreen::LayoutSettings() {
    Menus::Frame& f = s.kit.menus;
    SettingsState& st = settings;
    Context& c = s.kit.canvas;
    // Comes before the rows are read, so a draft the player has not edited has already taken over
    // a window resized by hand.
    FollowResize();
    st.title = s.kit.gate.UiTextV("settings", "title", true);
    st.back = s.kit.gate.BackLabel();
    const double W = f.W, H = f.H;
    const double top = f.insets[0], right = f.insets[1], bottom = f.insets[2], left = f.insets[3];
    // The limit is inclusive: a height of 560 is compact, 561 is not.
    const bool compact = H <= 560;
    st.compact = compact;

    // The shared top bar; its back button is "done".
    f.bar.y = top + (compact ? 8 : 14);
    f.bar.h = compact ? 42 : 48;
    f.bar.x = left + 16;
    f.bar.w = W - f.bar.x - (right + 16);
    f.bar.title = st.title;
    f.bar.embers = false;
    f.bar.backW = f.BackButtonWidth(st.back, st.title, false);
    st.doneX = f.bar.x;
    st.doneY = f.bar.y;
    st.doneW = f.bar.backW;
    st.doneH = f.bar.h;

    const double bodyTop = f.bar.y + f.bar.h + (compact ? 8 : 12);
    const double roomW = W - (left + 16) - (right + 16);
    const double roomH = H - bodyTop - (compact ? 8 : 14) - bottom;
    // Compact does not imply short. At H = 560 without insets bodyTop is 8 + 42 + 8 = 58 and roomH
    // is 560 - 58 - 8 = 494; a compact screen gets here only below H = 366.
    st.shortRoom = roomH < 300;
    const bool shortRoom = st.shortRoom;
    const double gap = shortRoom ? 6 : compact ? 8 : 12;
    st.sideMargin = compact ? 18 : 24;
    st.panelW = std::min(roomW, 560.0);
    // The 4 is 2 px on each side of the card, the same 2 that contentX adds below. A full 560 px
    // card leaves 508 px of content, or 520 when compact.
    st.contentW = st.panelW - 4 - 2 * st.sideMargin;
    st.tabH = shortRoom ? 38 : compact ? 42 : 56;
    const double above = shortRoom ? 8 : compact ? 10 : 14;
    const double below = shortRoom ? 8 : compact ? 10 : 16;
    const double B = compact ? 9 : 12;
    st.rowMargin = B;
    const double extra = compact ? 0 : 4;
    const double cw = st.contentW;
    const double valueBase = cw < 280 ? 80 : cw < 340 ? 88 : 108;

    st.tabs = SettingsTabNames();
    st.rows = SettingsRows();
    settings.settingsRowCount = static_cast<int32_t>(st.rows.size());
    const double labelLine = Ui::LineHeight(c, kLabel);
    double y = 0;
    for (SetRow& r : st.rows) {
        // Row positions count from the top of the content, not the screen; listTop and scroll are
        // added wherever a screen position is needed.
        r.y = y;
        r.labelLines.clear();
        r.hintLines.clear();
        r.stacked = r.overflow = false;
        r.valueWidth = 0;
        if (r.kind == SetRow::Note) {
            // A note's text goes into hintLines and its labelLines stay empty, so code that counts
            // label lines sees none for a note.
            r.hintLines = Ui::WrapBalanced(c, r.label, kNote, cw, true);
            r.height = static_cast<double>(r.hintLines.size()) * kNote.line + 1.5 * B;
        } else if (r.kind == SetRow::Primary || r.kind == SetRow::Secondary) {
            // 72 px, or 62 when compact. The margins B are part of the height, and the row's hit
            // zone takes them off again.
            r.height = 44 + 2 * B + extra;
        } else {
            const bool stepper = r.kind == SetRow::Stepper;
            // A stepper's width is the value text plus 34 px at each end for the arrows; the 50 px
            // arrow zones below reach 8 px past those ends.
            r.valueWidth = stepper ? valueBase + 68 : 50;
            const double block = stepper ? 34 : 28;
            const double column = cw - r.valueWidth - 12;
            // The value moves under the label when the label's column gets too narrow. On a 300 px
            // wide, tall screen cw is 216 and a stepper takes 80 + 68 = 148, which leaves 216 -
            // 148 - 12 = 56 px, below 96.
            bool wide = column < 96;
            std::istringstream words(r.label);
            // One word wider than the column is reason enough to stack, since wrapping between
            // words could not make it fit. The loop ends at the first such word.
            for (std::string w; !wide && words >> w;) wide = Ui::MeasureText(c, w, kLabel) > column;
            r.stacked = wide;
            const double labelW = r.stacked ? cw : column;
            r.labelLines = Ui::WrapWords(c, r.label, kLabel, labelW);
            if (!r.hint.empty()) r.hintLines = Ui::WrapWords(c, r.hint, kHint, cw);
            const double labelBlock = static_cast<double>(r.labelLines.size()) * labelLine;
            const double upper = r.stacked ? labelBlock + 6 + block : std::max(labelBlock, block);
            const double hintPart = r.hintLines.empty() ? 0 : static_cast<double>(r.hintLines.size()) * kHint.line + 3;
            r.height = upper + B + hintPart + B;
            // Half a pixel is allowed for rounding in the measured widths. The flag changes
            // nothing in the layout; SettingsJson reports it. Notes and button rows are not
            // measured and keep it false.
            for (const std::string& l : r.labelLines) r.overflow = r.overflow || Ui::MeasureText(c, l, kLabel) > labelW + 0.5;
            for (const std::string& l : r.hintLines) r.overflow = r.overflow || Ui::MeasureText(c, l, kHint) > cw + 0.5;
        }
        y += r.height;
    }
    const double content = y;

    const double head = above + 2 + st.tabH + gap + below + 2;
    // The view is as tall as the content if that fits, else the room left under the tabs, but not
    // below 96 px unless the content itself is shorter. With 500 px of rows and 420 px of room it
    // is 420 and maxScroll is 80; with 60 px of room it is 96 and the card runs past the room.
    st.viewH = std::max(std::min(content, roomH - head), std::min(content, 96.0));
    st.panelH = head + st.viewH;
    st.panelX = left + 16 + (roomW - st.panelW) / 2;
    st.panelY = bodyTop;
    st.contentX = st.panelX + 2 + st.sideMargin;
    st.tabsY = bodyTop + 2 + above;
    st.listTop = st.tabsY + st.tabH + gap;
    st.maxScroll = std::max(content - st.viewH, 0.0);

    const int32_t n = static_cast<int32_t>(st.rows.size());
    // Focus counts -1 for none, 0 for the tab bar, 1 to n for the rows and n + 1 for done. If the
    // list shrinks under it, focus falls back to done: 6 becomes 4 when only 3 rows are left.
    if (st.focus >= n + 2) st.focus = n + 1;
    if (st.scrollToFocus && st.focus >= 1 && st.focus <= n) {
        const SetRow& r = st.rows[static_cast<size_t>(st.focus - 1)];
        // First brings the row's top into view, then its bottom. For a row taller than the view
        // the bottom wins, as it is set last.
        st.scroll = std::min(st.scroll, r.y);
        if (r.y + r.height > st.scroll + st.viewH) st.scroll = r.y + r.height - st.viewH;
    }
    st.scrollToFocus = false;
    // Has to follow every change of scroll and of maxScroll, and come before the zones and buttons
    // are placed from it.
    st.scroll = std::clamp(st.scroll, 0.0, st.maxScroll);

    // Tabs.
    st.tabRects.clear();
    const size_t tabCount = st.tabs.size();
    std::vector<std::string> labels, shorts;
    for (const UiTabName& t : st.tabs) {
        labels.push_back(t.name);
        shorts.push_back(t.shortName);
    }
    // Takes off 4 px at each end of the bar and 4 px between tabs: four tabs in 508 px share 508 -
    // 8 - 12 = 488.
    const double tabRoom = cw - 8 - 4 * static_cast<double>(tabCount - 1);
    CssText tabStyle = kTab;
    std::vector<double> widths = Ui::TabWidths(c, labels, tabRoom, tabStyle, st.tabH < 50 ? 34 : 8, 10.5, shorts);
    // If the count of widths differs from the count of tabs, the tabs share the room equally, so
    // widths[i] below stays in range.
    if (widths.size() != tabCount) widths.assign(tabCount, tabRoom / static_cast<double>(std::max<size_t>(tabCount, 1)));
    double run = st.contentX + 4;
    for (size_t i = 0; i < tabCount; ++i) {
        st.tabRects.push_back({run, st.tabsY + 4, widths[i], st.tabH - 8});
        run += widths[i] + 4;
    }

    // Hit zones: tabs, the stepper arrows, the rows, done.
    st.zones.clear();
    for (size_t i = 0; i < tabCount; ++i) {
        const ScreenRect& t = st.tabRects[i];
        // PressSettings reads the number after the prefix back as the tab's index, so it must
        // match the order of st.tabs.
        st.zones.push_back({"tab:" + std::to_string(i), t.x, t.y - 2, t.w, t.h + 4, false});
    }
    const double textBlock16 = Ui::TextAscent(c, 16) + Ui::TextDescent(c, 16);
    // The arrows are pushed in a pass of their own, ahead of the rows: they overlap their row, and
    // SettingsZoneAt returns the first zone that contains the point.
    for (const SetRow& r : st.rows) {
        if (r.kind != SetRow::Stepper) continue;
        const double T = st.listTop + r.y - st.scroll;
        const double vt = SettingsValueTop(r, T, B, static_cast<double>(r.labelLines.size()) * textBlock16);
        const double vx = r.stacked ? st.contentX : st.contentX + cw - r.valueWidth;
        st.zones.push_back({"dec:" + r.id, vx - 8, vt - 8, 50, 50, true});
        st.zones.push_back({"inc:" + r.id, vx + r.valueWidth - 42, vt - 8, 50, 50, true});
    }
    // Disabled rows get a zone as well, so a tap can focus them. Notes get none, and buttons
    // answer only on their face, without the margins B above and below.
    for (const SetRow& r : st.rows) {
        const double T = st.listTop + r.y - st.scroll;
        if (r.kind == SetRow::Stepper || r.kind == SetRow::Switch)
            st.zones.push_back({"row:" + r.id, st.contentX, T, cw, r.height, true});
        else if (r.kind != SetRow::Note)
            st.zones.push_back({"row:" + r.id, st.contentX, T + B, cw, r.height - 2 * B, true});
    }
    st.zones.push_back({"done", st.doneX, st.doneY, st.doneW, st.doneH, false});
    // Both are indexes into the zones just rebuilt, and the new list may be shorter than the one
    // they were taken from.
    if (st.hover >= static_cast<int32_t>(st.zones.size())) st.hover = -1;
    if (st.pressed >= static_cast<int32_t>(st.zones.size())) st.pressed = -1;

    // The dispatcher's list: the tab bar, the rows, done.
    Menus::Button tabsButton;
    tabsButton.id = "tabs";
    tabsButton.label = "Tabs";
    tabsButton.x = st.contentX;
    tabsButton.y = st.tabsY;
    tabsButton.w = cw;
    tabsButton.h = st.tabH;
    f.buttons.push_back(tabsButton);
    // Row i must land at index i + 1, after the tab bar, to agree with st.focus. That is why notes
    // are added too, as hidden buttons, instead of being left out.
    for (const SetRow& r : st.rows) {
        Menus::Button b;
        b.id = "row:" + r.id;
        b.label = r.label;
        b.x = st.contentX;
        b.y = st.listTop + r.y - st.scroll;
        b.w = cw;
        b.h = r.height;
        b.primary = r.kind == SetRow::Primary;
        b.hidden = r.kind == SetRow::Note;
        b.disabled = !r.enabled;
        b.scrolls = true;
        f.buttons.push_back(std::move(b));
    }
    Menus::Button done;
    done.id = "done";
    done.label = st.back;
    done.x = st.doneX;
    done.y = st.doneY;
    done.w = st.doneW;
    done.h = st.doneH;
    done.iconOff = 0;
    // Taken before the push, so it is the index that done is about to get.
    f.bar.backIndex = static_cast<int>(f.buttons.size());
    f.buttons.push_back(std::move(done));
}

// Paints what the last LayoutSettings left in the state. The hovered zone is handed over as its
// id, or as an empty string when the index is -1 or out of range.
void SettingsScreen::DrawSettings() {
    SettingsState& st = settings;
    SettingsView view(s.kit.menus, st);
    view.hoverId = st.hover >= 0 && st.hover < static_cast<int32_t>(st.zones.size()) ? st.zones[static_cast<size_t>(st.hover)].id : "";
    view.tab = settings.settingsTab;
    view.keysInUse = s.kit.keysInUse;
    view.padInUse = s.kit.padInUse;
    view.touch = Vorn::Input::State().touchMode;
    view.padFamily = s.kit.padFamily;
    view.queueGlyph = s.kit.glyphs;
    PaintSettings(s.kit.canvas, view);
}

// Takes the id of a hit zone and tries its prefix: "dec:zoom" steps the row zoom by -1, "inc:zoom"
// by 1. An id with no known prefix does nothing.
void SettingsScreen::PressSettings(const std::string& id) {
    if (id == "done") {
        s.cue("ui_tap");
        CloseSettings();
        return;
    }
    const std::string tab = SettingsIdAfter(id, "tab:");
    if (!tab.empty()) {
        const int32_t n = static_cast<int32_t>(std::strtol(tab.c_str(), nullptr, 10));
        // Tapping the tab already shown is ignored, since selecting a tab resets the focus and
        // clears the notice.
        if (n != settings.settingsTab) SelectSettingsTab(n);
        return;
    }
    if (const std::string row = SettingsIdAfter(id, "dec:"); !row.empty()) return SettingsStep(row, -1);
    if (const std::string row = SettingsIdAfter(id, "inc:"); !row.empty()) return SettingsStep(row, 1);
    const std::string row = SettingsIdAfter(id, "row:");
    if (row.empty()) return;
    // A copy, so the loop does not depend on settings.rows staying unchanged while SettingsStep
    // runs.
    const std::vector<SetRow> rows = settings.rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != row) continue;
        // The focus moves even to a disabled row. A stepper's body only takes the focus, because
        // its arrows do the stepping; switches and buttons are activated with a delta of 0.
        settings.focus = static_cast<int32_t>(i) + 1;
        if (rows[i].enabled && rows[i].kind != SetRow::Stepper && rows[i].kind != SetRow::Note) SettingsStep(row, 0);
    }
}

// Returns the first zone containing the point, or -1. Rows scrolled out of view keep their zones,
// so those count only while the point is inside the list's window; the 8 px at its sides let the
// arrow zones reach past the content.
int32_t SettingsScreen::SettingsZoneAt(double x, double y) const {
    const SettingsState& st = settings;
    const bool inList = x >= st.contentX - 8 && x <= st.contentX + st.contentW + 8 && y >= st.listTop && y <= st.listTop + st.viewH;
    for (size_t i = 0; i < st.zones.size(); ++i) {
        const SettingsZone& z = st.zones[i];
        if (z.inList && !inList) continue;
        if (x >= z.x && x <= z.x + z.w && y >= z.y && y <= z.y + z.h) return static_cast<int32_t>(i);
    }
    return -1;
}

// Takes the pointer's current state and finds press and release by comparing held with the last
// call. A tap acts on release, and only if the zone under the pointer is the one that was pressed.
void SettingsScreen::SettingsHit(bool held, bool inside, double x, double y, double wheel) {
    SettingsState& st = settings;
    const bool touch = Vorn::Input::State().touchMode;
    // The keys' focus is the one ring while they drive the screen (see PointerStep).
    st.hover = inside && !touch && !st.dragging && !NavInUse() ? SettingsZoneAt(x, y) : -1;
    const bool wasHeld = st.heldLast;
    st.heldLast = held;
    if (held && inside) {
        if (!wasHeld) {
            s.pointerUsed();
            st.pressed = SettingsZoneAt(x, y);
            st.pressY = y;
            st.scrollAtPress = st.scroll;
            st.dragging = false;
            st.pressInList = x >= st.contentX - 8 && x <= st.contentX + st.contentW + 8 && y >= st.listTop &&
                             y <= st.listTop + st.viewH;
        } else {
            // Exactly 8 px still counts as a tap, 9 px starts a drag. Clearing pressed cancels the
            // tap.
            if (st.pressInList && st.maxScroll > 0 && !st.dragging && std::fabs(y - st.pressY) > 8) {
                st.dragging = true;
                st.pressed = -1;
            }
            // Measured from the scroll at the press, so repeated calls do not add up: pressed at
            // scroll 20 and moved 9 px up gives 29.
            if (st.dragging) st.scroll = std::clamp(st.scrollAtPress - (y - st.pressY), 0.0, st.maxScroll);
        }
    } else if (!held && wasHeld) {
        const int32_t under = inside ? SettingsZoneAt(x, y) : -1;
        const int32_t pressedZone = st.pressed;
        const bool dragged = st.dragging;
        // The press is cleared before PressSettings runs, as that may close the screen or change
        // the tab.
        st.pressed = -1;
        st.dragging = false;
        if (!dragged && under >= 0 && under == pressedZone) PressSettings(st.zones[static_cast<size_t>(under)].id);
    }
    // One wheel step is a fifth of the view held to 12 to 48 px: 40 px for a 200 px view, 48 for
    // 300. A positive wheel scrolls towards the top.
    if (wheel != 0 && st.maxScroll > 0)
        st.scroll = std::clamp(st.scroll - std::clamp(st.viewH / 5, 12.0, 48.0) * wheel, 0.0, st.maxScroll);
}

void SettingsScreen::SettingsMoveFocus(int32_t direction) {
    SettingsState& st = settings;
    const int32_t n = static_cast<int32_t>(st.rows.size()), places = n + 2;
    int32_t at = st.focus;
    // With no focus yet the walk starts at the opposite end, so the first step forward tries row 1
    // and the first step back tries row n.
    if (at < 0 || at >= places) at = direction < 0 ? n + 1 : 0;
    for (int32_t k = 0; k < places; ++k) {
        // Adding places before the second % keeps the result positive: with 7 places, one step
        // back from 0 gives 6.
        at = ((at + direction) % places + places) % places;
        // The tab bar and done accept the focus in any case, so the walk ends even when no row is
        // usable.
        if (at == 0 || at == n + 1) break;
        const SetRow& r = st.rows[static_cast<size_t>(at - 1)];
        if (r.enabled && r.kind != SetRow::Note) break;
    }
    st.focus = at;
    st.scrollToFocus = true;
}

void SettingsScreen::SettingsPadNav(const SettingsNav& nav) {
    SettingsState& st = settings;
    const int32_t n = static_cast<int32_t>(st.rows.size());
    // Null for the tab bar, done, no focus and disabled rows, so the branches below need no range
    // checks of their own.
    const auto usableRow = [&](int32_t focus) -> const SetRow* {
        if (focus < 1 || focus > n) return nullptr;
        const SetRow& r = st.rows[static_cast<size_t>(focus - 1)];
        return r.enabled ? &r : nullptr;
    };
    // A tab switch ends the handling here; moves or activation in the same nav are dropped.
    if (nav.previous || nav.next) {
        SelectSettingsTab(settings.settingsTab + (nav.next ? 1 : -1));
        return;
    }
    if (nav.step) SettingsMoveFocus(nav.backwards ? -1 : 1);
    // Up and down held together cancel out, as do left and right below. Without a focus the first
    // press only shows it on row 1, even if that is a note.
    if (nav.up != nav.down) {
        if (st.focus < 0) {
            st.focus = 1;
            st.scrollToFocus = true;
        } else {
            SettingsMoveFocus(nav.up ? -1 : 1);
        }
    }
    if (nav.left != nav.right) {
        const int32_t d = nav.left ? -1 : 1;
        if (st.focus == 0) {
            SelectSettingsTab(settings.settingsTab + d);
        } else if (const SetRow* r = usableRow(st.focus); r && (r->kind == SetRow::Stepper || r->kind == SetRow::Switch)) {
            SettingsStep(r->id, d);
        } else if (st.focus < 0) {
            st.focus = 1;
            st.scrollToFocus = true;
        }
    }
    if (nav.activate) {
        if (st.focus < 0) {
            st.focus = 1;
            st.scrollToFocus = true;
        } else if (st.focus == 0) {
            SelectSettingsTab(settings.settingsTab + 1);
        } else if (st.focus == n + 1) {
            s.cue("ui_tap");
            CloseSettings();
            // Returns so that a back in the same nav does not close the settings a second time.
            return;
        } else if (const SetRow* r = usableRow(st.focus); r && r->kind != SetRow::Note) {
            SettingsStep(r->id, 0);
        }
    }
    if (nav.back) {
        s.cue("ui_tap");
        CloseSettings();
    }
}

// The hits carry screen positions with the scroll already taken off, as of the last layout, so
// rows out of view are listed too, at positions outside "view".
std::string SettingsScreen::SettingsJson() const {
    const SettingsState& st = settings;
    std::ostringstream o;
    o << "{\"tab\":" << settings.settingsTab << ",\"focus\":" << st.focus << ",\"scroll\":" << JsonNumber(st.scroll)
      << ",\"max_scroll\":" << JsonNumber(st.maxScroll) << ",\"preview\":" << (st.trial ? 1 : 0) << ",\"view\":["
      << JsonNumber(st.contentX) << ',' << JsonNumber(st.listTop) << ',' << JsonNumber(st.contentW) << ','
      << JsonNumber(st.viewH) << "],\"card\":[" << JsonNumber(st.panelW) << ',' << JsonNumber(st.panelH)
      << "],\"notice\":\"" << JsonEscape(settingsNotice) << "\",\"hits\":[";
    for (size_t i = 0; i < st.zones.size(); ++i) {
        const SettingsZone& z = st.zones[i];
        o << (i ? "," : "") << "{\"id\":\"" << JsonEscape(z.id) << "\",\"x\":" << JsonNumber(z.x) << ",\"y\":" << JsonNumber(z.y)
          << ",\"w\":" << JsonNumber(z.w) << ",\"h\":" << JsonNumber(z.h) << '}';
    }
    o << "],\"rows\":[";
    for (size_t i = 0; i < st.rows.size(); ++i) {
        const SetRow& r = st.rows[i];
        o << (i ? "," : "") << "{\"id\":\"" << JsonEscape(r.id) << "\",\"value\":\"" << JsonEscape(r.value)
          << "\",\"enabled\":" << (r.enabled ? 1 : 0) << ",\"lines\":" << (r.labelLines.size() + r.hintLines.size())
          << ",\"stacked\":" << (r.stacked ? 1 : 0) << ",\"overflow\":" << (r.overflow ? 1 : 0) << '}';
    }
    o << "]}";
    return o.str();
}

}  // namespace Nivo

// The menu dispatcher, the script-driven cards (layout and painting) and the veil under menus.
#include <algorithm>
#include <cmath>

#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/Menus.h"

namespace Nivo::Menus {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

// The colour arrives by value, so fading a shared palette entry such as Ui::Gold leaves the
// original untouched.
Rgba Alpha(Rgba c, double a) {
    c.a = static_cast<float>(a);
    return c;
}

// Channels are given as 0 to 255, but alpha is already a fraction from 0 to 1.
Rgba Rgb(int r, int g, int b, double a) { return Rgba::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a)); }

// A colour as 0xAABBGGRR.
uint32_t Packed(const Rgba& c) {
    // Clamping comes before rounding so that a channel outside 0 to 1 cannot spill into the
    // neighbouring byte. A value of 0.5 becomes 128, or 0x80.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// A four-pointed twinkle of half-length r.
void Twinkle(Context& c, double x, double y, double r, const Rgba& colour) {
    // Each curve's control point lies 0.28 r from the centre on both axes, which bends the sides
    // inwards. For r = 10 the middle of a side is 3.9 out on each axis, where a straight edge
    // would be 5. A larger factor makes the arms fatter.
    const double k = 0.28 * r;
    c.SetFillStyle(Paint::Solid(colour));
    c.BeginPath();
    c.MoveTo(x, y - r);
    c.QuadraticCurveTo(x + k, y - k, x + r, y);
    c.QuadraticCurveTo(x + k, y + k, x, y + r);
    c.QuadraticCurveTo(x - k, y + k, x - r, y);
    c.QuadraticCurveTo(x - k, y - k, x, y - r);
    c.Fill();
}

// A star won on this card: a pulsing gold glow behind it (steady with motion off).
void StarGlow(Context& c, double x, double y, double r, double clock, bool still) {
    // The pulse runs from 0 to 1 about every 1.5 seconds. The still value of 0.5 is its midpoint,
    // giving a glow of 1.85 r at alpha 0.55.
    const double pulse = still ? 0.5 : 0.5 + 0.5 * std::sin(clock * 4.2);
    const double outer = r * (1.75 + 0.2 * pulse);
    Gradient g = Gradient::Radial(x, y, r * 0.4, x, y, outer);
    g.AddColorStop(0, Alpha(Ui::Gold, 0.45 + 0.2 * pulse));
    g.AddColorStop(1, Alpha(Ui::Gold, 0));
    c.SetFillStyle(Paint::FromGradient(g));
    Draw::FillCircle(c, x, y, outer);
}

// The six gold sparkles a star throws as it grows in, t seconds after it started.
void StarSparkles(Context& c, double x, double y, double r, double t) {
    // The burst lasts 0.6 seconds; after that the function returns before it touches the canvas
    // state.
    const double u = std::clamp(t / 0.6, 0.0, 1.0);
    if (u >= 1) return;
    // Ease-out: halfway through the burst the sparkles have already covered three quarters of
    // their way, from 1.1 r to 2.6 r.
    const double ease = 1 - (1 - u) * (1 - u);
    for (int k = 0; k < 6; ++k) {
        // Starts about 30 degrees round and steps by 60, so the six sparkles are evenly spaced.
        const double a = 0.52 + k * 1.0471975511965976;
        const double d = r * (1.1 + 1.5 * ease);
        c.SetGlobalAlpha(1 - u);
        Twinkle(c, x + std::cos(a) * d, y + std::sin(a) * d, 2 + 3.5 * (1 - u), Ui::Gold);
    }
    // Global alpha is set directly, without Save and Restore, so it must be put back or whatever
    // is drawn next would be faded too.
    c.SetGlobalAlpha(1);
}

}  // namespace

Frame::Frame() = default;

// Any other non-empty name except "title" is laid out and painted as a card. The layout, the
// opening focus and the veil all branch on this test, so a new full-screen menu has to be added
// here.
bool Frame::FullMenu(const std::string& name) {
    return name == "hearth" || name == "trophies" || name == "board" || name == "settings" || name == "chapters";
}

// Replaces the whole transform instead of adding to it, so it can be called repeatedly without
// drift. The translation is in device pixels, which is why the entrance offset is multiplied by
// the scale.
void Frame::ReadyCanvas(bool shifted) {
    if (canvas) canvas->SetTransform(scale, 0, 0, scale, 0, shifted ? entranceOffset * scale : 0);
}

// Rebuilds the button list from nothing, so indices into it hold only until the next layout, and
// resets the notice placement before choosing between no menu, the title, a full menu and a card.
void Frame::LayoutMenus() {
    buttons.clear();
    bar.backIndex = -1;
    placement = {};
    placement.mode = 0;
    motion.laidOut = false;
    if (screen.empty()) {
        rememberedCard.clear();
        // With no menu open, mode 4 hides the notices unless the front one is urgent and of kind
        // -2.
        if (mode == 4 && !notices.empty() && !(notices.front().kind == -2 && notices.front().urgent)) HideNotices();
        return;
    }
    if (screen == "title") {
        if (hooks.layoutScreen) hooks.layoutScreen();
        if (notices.empty() || titlePanelTop <= 0) return;
        // The notice has to fit between the title anchor and the panel, 10 below one and 12 above
        // the other.
        const double top = titleAnchor + 10, limit = titlePanelTop - 12;
        // Tries the two notice forms in turn and takes the first that fits both ways. With top 200
        // and limit 260, a form 70 high is passed over and one 50 high is used. Form 1 is recorded
        // here as mode 0, while LayoutCard records it as 1.
        for (int m = 1; m <= 2; ++m) {
            const auto [w, h] = LayoutNotices(m);
            if (top + h > limit) continue;
            const double x = (W - w) / 2;
            if (x >= insets[3] + 12) {
                placement.mode = m == 1 ? 0 : 2;
                placement.x = x;
                placement.y = top;
                return;
            }
        }
        // Reached when neither form fits the gap.
        HideNotices();
        return;
    }
    if (FullMenu(screen)) {
        if (hooks.layoutScreen) hooks.layoutScreen();
        PromoteBanner();
        return;
    }
    LayoutCard();
}

// Focus is an index into the freshly built buttons, so this must run after the layout. A requested
// id that matches no button is dropped, not kept for later, and if several buttons share the id
// the last one wins.
void Frame::ApplyPendingFocus() {
    if (!pendingFocus.empty()) {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].id == pendingFocus) focused = static_cast<int>(i);
        pendingFocus.clear();
    }
    // The title opens on its first button and the cards on their main (primary) one, else their
    // first, so Enter, Space and the pad's A press it before any arrow key: a card that takes
    // something away (resetting the settings) opens on keeping it. The full menus keep their own
    // opening focus.
    if (openedFocusFor == screenCounter || screen.empty() || FullMenu(screen)) return;
    // A focus that is already set counts as this screen's opening focus, so the default below will
    // not replace it.
    if (focused >= 0) {
        openedFocusFor = screenCounter;
        return;
    }
    int first = -1, main = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].hidden || buttons[i].disabled) continue;
        if (first < 0) first = static_cast<int>(i);
        if (main < 0 && buttons[i].primary && screen != "title") main = static_cast<int>(i);
    }
    // With no usable button the screen is not marked as done, so a later call can still choose
    // once a button appears.
    if (first < 0) return;
    focused = main >= 0 ? main : first;
    openedFocusFor = screenCounter;
}

// ---- Cards ----

void Frame::CardCallback(int level, bool side) {
    cardCtx.level = level;
    cardCtx.side = side;
    cardCtx.mainW = side ? card.mainCol : card.inner;
    cardCtx.sideW = side ? card.sideCol : card.inner;
    if (screen != "rulesError" && hooks.card &&
        hooks.card(screen, cardCtx, cardCtx.mainW, card.shortView, card.items, card.buttons, card.flags))
        return;
    // Whatever the hook added before returning false is thrown away, so the error card never mixes
    // with half a script card.
    card.items.clear();
    card.buttons.clear();
    card.flags = {};
    // Wrapping needs the canvas to measure text; without one the card stays empty.
    if (!canvas) return;
    CardItem title;
    title.kind = 1;
    title.style = TextStyle(800, 30, Ui::Terra);
    title.lines = Ui::WrapWords(*canvas, "Script error", title.style, cardCtx.mainW);
    title.height = Ui::LineHeight(*canvas, title.style) * static_cast<double>(title.lines.size());
    CardItem text;
    text.kind = 1;
    text.style = TextStyle(400, 14, Ui::Muted);
    text.style.line = 20.3;
    text.lines = Ui::WrapWords(*canvas, hooks.lastError ? hooks.lastError() : std::string(), text.style, cardCtx.mainW);
    text.height = 20.3 * static_cast<double>(text.lines.size());
    card.items.push_back(std::move(title));
    card.items.push_back(std::move(text));
    UiBtn back;
    back.b.id = "scriptError";
    back.b.label = "Back to the title";
    back.b.primary = true;
    back.b.icon = Ui::IconHome;
    card.buttons.push_back(std::move(back));
}

// Counts the visible buttons that share a row, beginning at first, which the caller makes sure is
// visible. Past the end it returns 0.
int Frame::GroupButtons(size_t first) const {
    const auto& bs = card.buttons;
    if (first >= bs.size()) return 0;
    if (bs[first].row.empty()) {
        // Without a row name, two half buttons pair up only when they are direct neighbours. A
        // hidden button between them breaks the pair, and each then gets a row of its own.
        const bool pair = first + 1 < bs.size() && bs[first].half && bs[first + 1].half && !bs[first + 1].b.hidden &&
                          bs[first + 1].row.empty();
        return pair ? 2 : 1;
    }
    int n = 1;
    // Named rows step over hidden buttons and stop at the first visible one with another name.
    // Rows "a", hidden, "a", "b" give 2.
    for (size_t i = first + 1; i < bs.size(); ++i) {
        if (bs[i].b.hidden) continue;
        if (bs[i].row != bs[first].row) break;
        ++n;
    }
    return n;
}

// Returns indices into card.buttons, leaving hidden buttons out. The height sum in LayoutCardItems
// and the placement in LayoutCard both use this grouping, which keeps the card's height in step
// with the buttons placed in it.
std::vector<std::vector<size_t>> Frame::ButtonRows() const {
    std::vector<std::vector<size_t>> rows;
    const auto& bs = card.buttons;
    size_t i = 0;
    while (i < bs.size()) {
        if (bs[i].b.hidden) {
            ++i;
            continue;
        }
        const int n = GroupButtons(i);
        std::vector<size_t> row{i};
        size_t j = i + 1;
        // Collects until the row holds the n visible buttons counted above, so hidden ones inside
        // the group are passed without taking a slot.
        while (static_cast<int>(row.size()) < n && j < bs.size()) {
            if (!bs[j].b.hidden) row.push_back(j);
            ++j;
        }
        i = j;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Stacks the items and measures the card. Positions are relative to the padded content corner, so
// the card can be moved afterwards without laying the items out again.
void Frame::LayoutCardItems() {
    double mainH = 0, sideH = 0;
    bool mainAny = false, sideAny = false;
    for (CardItem& it : card.items) {
        const bool side = card.twoColumns && it.right;
        double& colH = side ? sideH : mainH;
        bool& any = side ? sideAny : mainAny;
        // The gap goes only between items, and margins add to it instead of merging. With a gap of
        // 12, a first item 30 high and a second with a top margin of 4, the second starts at 46.
        it.y = (any ? card.gap : 0) + it.marginTop + colH;
        colH = it.y + it.height + it.marginBottom;
        any = true;
        it.colX = side ? card.mainCol + 20 : 0;
        it.colW = card.twoColumns ? (side ? card.sideCol : card.mainCol) : card.inner;
    }
    // Height of all the button rows: 52 for a row holding a primary button, 46 otherwise, with 10
    // between rows. A primary row over a plain one takes 108. LayoutCard repeats these numbers
    // when it places the buttons, so change both together.
    double block = 0;
    const auto rows = ButtonRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        bool primary = false;
        for (size_t i : rows[r]) primary = primary || card.buttons[i].b.primary;
        block += (primary ? 52 : 46) + (r ? 10 : 0);
    }
    double content = 0;
    if (!card.twoColumns) {
        card.buttonTop = (card.items.empty() ? 0 : card.gap) + mainH + 4;
        content = card.buttonTop + block;
    } else {
        // In two columns the buttons sit under the side items, and the shorter column is centred
        // against the taller. With 300 on the left and 200 on the right, the right column moves
        // down by 50.
        const double sideGap = sideAny ? card.gap : 0;
        const double right = sideGap + sideH + block;
        const double tallest = std::max(right, mainH);
        for (CardItem& it : card.items) it.y += (card.twoColumns && it.right) ? (tallest - right) / 2 : (tallest - mainH) / 2;
        card.buttonTop = (tallest - right) / 2 + sideH + sideGap;
        content = tallest;
    }
    // The 2 at top and bottom is the card's edge, outside the padding; DrawCard and the button
    // placement add the same 2.
    card.h = card.padTop + 2 + content + card.padBottom + 2;
}

// Sizes the card to the view, asks for its content at rising levels until it fits, makes room for
// a notice above it and finally places the buttons in canvas coordinates. It also advances the
// card's motion by dt, so it should run once per frame.
void Frame::LayoutCard() {
    const bool shortView = H <= 560, wide = W > 1.15 * H;
    card.shortView = shortView;
    card.padTop = shortView ? 16 : 24;
    card.padX = shortView ? 20 : 24;
    card.padBottom = shortView ? 16 : 22;
    card.gap = shortView ? 9 : 12;
    double margin = 16;
    if (!wide && W < 300) {
        margin = 10;
        card.padX = 16;
    }
    // The view width less margins and insets, capped at 360 for a tall view, 480 for a wide one
    // and 560 for a wide but short one.
    const double width =
        std::min(W - (margin + insets[3]) - (margin + insets[1]), wide ? (shortView ? 560.0 : 480.0) : 360.0);
    card.w = width;
    // Takes off both edges of 2 and both paddings: a 360 card with padding 24 leaves 308.
    card.inner = width - 4 - 2 * card.padX;
    // The main column is rounded down and the side column takes the remainder, so the two and
    // their gutter of 20 add up exactly to the inner width.
    card.mainCol = std::floor((card.inner - 20) / 2);
    card.sideCol = card.inner - 20 - card.mainCol;
    // Whether the card wants a side column is known only once its content has been produced, so a
    // two-column card runs the callback twice per level, the second time to wrap text to the
    // column widths.
    const auto pass = [&](int level) {
        card.level = level;
        CardCallback(level, false);
        if (wide && card.flags.side) {
            CardCallback(level, true);
            card.twoColumns = true;
        } else {
            card.twoColumns = false;
        }
        LayoutCardItems();
    };
    pass(0);
    const double left = margin + insets[3], top = insets[0] + 16;
    const double areaW = W - left - (margin + insets[1]);
    const double areaH = H - top - (insets[2] + 16);
    // Goes on only while the latest content says it can be tighter, for at most eleven more
    // passes. The card may still be too tall when this ends.
    for (int level = 1; card.h > areaH && card.flags.tighter && level <= 11; ++level) pass(level);
    cardCtx = {card.inner, card.inner, 0, false};
    card.areaH = areaH;
    card.x = left + (areaW - width) / 2;
    // A card that fits is centred inside the margins. A taller one gives up the vertical margins
    // and is centred between the insets, but never starts above the top one. With H = 600 and no
    // insets, a height of 580 gives y = 10 and 620 gives y = 0.
    card.y = card.h <= areaH ? top + (areaH - card.h) / 2 : insets[0] + std::max((H - insets[0] - insets[2] - card.h) / 2, 0.0);

    // A different screen name starts the motion afresh, which also forgets the room the previous
    // card had made for a notice.
    if (motion.name != screen) {
        motion = {};
        motion.name = screen;
    }
    motion.laidOut = true;
    motion.openTime += dt;
    if (card.flags.recaps)
        notices.erase(std::remove_if(notices.begin(), notices.end(), [](const Notice& n) { return n.earned; }), notices.end());

    // Room above the card for the front notice.
    const double y = card.y;
    // The lowest the card may slide while its bottom stays inside the area. For an oversized card
    // this is y itself, so it cannot move.
    const double low = std::max(top + areaH - card.h, y);
    bool dropped = false;
    // Looks for a form of the front notice that fits above the card when it is pushed down. A
    // notice 60 high with no inset needs the card at 82 or lower. If neither form fits, a notice
    // of age 0 stays queued with mode -1, while one that has already aged is removed and the next
    // is tried.
    while (!notices.empty()) {
        placement.mode = -1;
        for (int m = 1; m <= 2; ++m) {
            const double need = insets[0] + 10 + LayoutNotices(m).second + 12;
            if (low + 0.01 >= need) {
                placement.mode = m;
                // The target only grows here, so the card does not jump back up when a taller
                // notice gives way to a shorter one.
                motion.target = std::max(need - y, motion.target);
                break;
            }
        }
        if (placement.mode != -1) break;
        if (notices.front().age == 0) break;
        notices.pop_front();
        dropped = true;
    }
    // The loop left mode at -1 for the last notice it removed; with the queue empty it returns to
    // 0.
    if (notices.empty() && dropped) placement.mode = 0;
    // The card's height may have changed since the target was set, so it is held to the room there
    // is now.
    motion.target = std::clamp(motion.target, 0.0, std::max(0.0, low - y));
    // True on the first layout after a screen change, when openTime equals dt: the card opens in
    // its final place instead of sliding there.
    if (motion.openTime <= dt + 1e-9 || MotionOff()) {
        motion.shown = motion.target;
    } else {
        // Exponential easing depends on elapsed time, not on the frame count. At 60 frames a
        // second it closes about 23 percent of the distance per frame, and the snap below ends the
        // tail.
        motion.shown += (motion.target - motion.shown) * (1 - std::exp(-16 * dt));
        if (std::fabs(motion.target - motion.shown) < 0.25) motion.shown = motion.target;
    }
    card.y += std::min(low - y, motion.shown);

    const auto rows = ButtonRows();
    double rowY = card.y + 2 + card.padTop + card.buttonTop;
    const double colW = card.twoColumns ? card.sideCol : card.inner;
    const double colX = card.x + 2 + card.padX + (card.twoColumns ? card.mainCol + 20 : 0);
    for (const auto& row : rows) {
        bool primary = false;
        for (size_t i : row) primary = primary || card.buttons[i].b.primary;
        const double rh = primary ? 52 : 46;
        const double n = static_cast<double>(row.size());
        // Shares the column evenly with gaps of 10: two buttons in 308 are 149 wide each.
        const double bw = (colW - (n - 1) * 10) / n;
        for (size_t k = 0; k < row.size(); ++k) {
            // Works on a copy, so the card's own button keeps no position. Hidden buttons are in
            // no row and never reach this list, so its indices can differ from those of
            // card.buttons.
            Button b = card.buttons[row[k]].b;
            b.x = colX + static_cast<double>(k) * (bw + 10);
            b.y = rowY;
            b.w = bw;
            b.h = rh;
            buttons.push_back(std::move(b));
        }
        rowY += rh + 10;
    }
}

// Paints the items at the positions LayoutCard worked out, choosing the drawing by kind, and then
// the buttons. It is not purely drawing: new stars on the "end" screen also set off their sound
// and haptic cues from here.
void Frame::DrawCard() {
    if (!canvas) return;
    Context& c = *canvas;
    Ui::Card(c, card.x, card.y, card.w, card.h, 16, Ui::Line, 1.5);
    const double ox = card.x + 2 + card.padX, oy = card.y + 2 + card.padTop;
    // Counts the new stars across the whole card, so they appear one after another even when split
    // over several items.
    int starIndex = 0;
    for (const CardItem& it : card.items) {
        const double x = ox + it.colX, y = oy + it.y, w = it.colW, h = it.height;
        switch (it.kind) {
        case 0: {
            const double small = card.shortView ? 13 : 16, big = card.shortView ? 34 : 46;
            const CssText top = TextStyle(800, small, Ui::Ice, 0.32 * small), bottom = TextStyle(800, big, Ui::Ink, 0.06 * big);
            const double wTop = Ui::MeasureText(c, "HOLLOW", top) + 0.16 * small, wBottom = Ui::MeasureText(c, "MERE", bottom);
            // The emblem takes the first 46 units and the wider of the two words sets the rest, so
            // picture and text are centred as one block.
            const double total = 46 + std::max(wTop, wBottom);
            const double gx = x + (w - total) / 2;
            const double lt = Ui::LineHeight(c, top), lb = Ui::LineHeight(c, bottom);
            const double block = lt + lb - 4, ty = y + (h - block) / 2;
            // The emblem: a flame over a leaf.
            c.SetFillStyle(Paint::Solid(Ui::HexColour("5E9E45")));
            Draw::FillEllipse(c, gx + 20, ty + block - 8, 14, 5);
            c.SetFillStyle(Paint::Solid(Ui::Gold));
            c.BeginPath();
            c.MoveTo(gx + 20, ty + 4);
            c.BezierCurveTo(gx + 36, ty + block * 0.45, gx + 32, ty + block - 6, gx + 20, ty + block - 6);
            c.BezierCurveTo(gx + 8, ty + block - 6, gx + 4, ty + block * 0.45, gx + 20, ty + 4);
            c.Fill();
            c.SetFillStyle(Paint::Solid(Ui::Terra));
            Draw::FillEllipse(c, gx + 20, ty + block - 16, 6, 9);
            Ui::DrawText(c, "HOLLOW", top, gx + 46 + 0.16 * small, ty, wTop, 0, 1);
            Ui::DrawText(c, "MERE", bottom, gx + 46, ty + lt - 4, wBottom + 4, 0, 1);
            break;
        }
        case 1:
        case 2: {
            const double lh = Ui::LineHeight(c, it.style);
            for (size_t i = 0; i < it.lines.size(); ++i)
                Ui::DrawText(c, it.lines[i], it.style, x, y + lh * static_cast<double>(i), w, 1, 1);
            break;
        }
        case 5: {
            const CssText label = TextStyle(400, 16, Ui::Muted), value = TextStyle(700, 16, Ui::Ink);
            const double lh = Ui::LineHeight(c, label);
            for (size_t i = 0; i < it.pairs.size(); ++i) {
                const double ry = y + static_cast<double>(i) * (lh + 7);
                if (it.icons[i]) Ui::DrawIcon(c, it.icons[i], x, ry + (lh - 18) / 2, 18, Ui::Ice, Ui::Paper);
                const double vw = Ui::MeasureText(c, it.pairs[i].second, value);
                const double room = w - 26;
                // The label gets what the value leaves, but at least 40 percent of the room. With
                // 282 of room, a value 60 wide leaves the label 214, while one 200 wide leaves it
                // 112.8 and has the remaining 169.2 to itself.
                const double lw = std::max(room * 0.4, room - vw - 8);
                Ui::DrawText(c, it.pairs[i].first, label, x + 26, ry, lw, 0, 1);
                Ui::DrawText(c, it.pairs[i].second, value, x + 26 + lw, ry, room - lw, 2, 1);
            }
            break;
        }
        case 6: {
            const double r = h / 2, cx = x + w / 2, cy = y + r;
            c.SetFillStyle(Paint::Solid(Ui::Cream));
            Draw::FillCircle(c, cx, cy, r);
            c.SetStrokeStyle(Paint::Solid(Ui::Line));
            c.SetLineWidth(1.5);
            c.BeginPath();
            // The radius is reduced by half the line width so the outline stays within the disc.
            c.Arc(cx, cy, r - 0.75, 0, 6.283185307179586);
            c.Stroke();
            Ui::DrawIcon(c, it.value, cx - 16, cy - 16, 32, it.value == Ui::IconSnow ? Ui::HexColour("5E8FA0") : Ui::Ice, Ui::Cream);
            break;
        }
        case 7: {
            // The clip gives the art its rounded corners and must be undone before the outline,
            // which would otherwise be cut off along with everything drawn later.
            c.Save();
            Draw::RoundRectPath(c, x, y, w, h, 12);
            c.Clip();
            if (hooks.chapterArt) hooks.chapterArt(c, it.value, x, y, w, h, clock);
            c.Restore();
            Draw::StrokeRoundRect(c, x + 0.75, y + 0.75, w - 1.5, h - 1.5, 11.25, Ui::Line, 1.5);
            break;
        }
        case 8: {
            Draw::FillRoundRect(c, x, y, w, h, 12, Ui::Cream);
            Draw::StrokeRoundRect(c, x + 1, y + 1, w - 2, h - 2, 11, Ui::Line, 2);
            const double lh = Ui::LineHeight(c, it.style);
            Ui::DrawIcon(c, it.value, x + 12, y + (h - 20) / 2, 20, it.value == Ui::IconFlag ? Ui::Terra : Ui::Ice, Ui::Cream);
            for (size_t i = 0; i < it.lines.size(); ++i)
                Ui::DrawText(c, it.lines[i], it.style, x + 44, y + 12 + lh * static_cast<double>(i), w - 56, 0, 1);
            break;
        }
        case 9: {
            // At least one tile is assumed, so an empty item does not divide by zero. Three tiles
            // in 308 are about 97 wide each.
            const double n = static_cast<double>(std::max<size_t>(1, it.pairs.size()));
            const double tw = (w - (n - 1) * 8) / n;
            for (size_t i = 0; i < it.pairs.size(); ++i) {
                const double tx = x + static_cast<double>(i) * (tw + 8);
                Draw::FillRoundRect(c, tx, y, tw, h, 12, Ui::Cream);
                Draw::StrokeRoundRect(c, tx + 0.75, y + 0.75, tw - 1.5, h - 1.5, 11.25, Ui::Line, 1.5);
                // The loop below shrinks the value by half a unit at a time until it fits beside
                // the icon, stopping at size 8 even if it is still too wide.
                CssText value = TextStyle(800, h < 60 ? 17 : 19, Ui::Ink);
                while (value.size > 8 && Ui::MeasureText(c, it.pairs[i].second, value) > tw - 30) value.size -= 0.5;
                if (it.icons[i]) Ui::DrawIcon(c, it.icons[i], tx + 8, y + 9, 16, it.inks[i], Ui::Cream);
                Ui::DrawText(c, it.pairs[i].second, value, tx + 26, y + 6, tw - 30, 0, 1);
                const CssText label = TextStyle(600, 11.5, Ui::Muted);
                Ui::DrawText(c, Ui::Ellipsize(c, it.pairs[i].first, label, tw - 12), label, tx + 6, y + h - 6 - Ui::LineHeight(c, label),
                             tw - 12, 1, 1);
            }
            break;
        }
        case 10: {
            Draw::FillRoundRect(c, x, y, w, h, 12, Ui::Cream);
            Draw::StrokeRoundRect(c, x + 0.75, y + 0.75, w - 1.5, h - 1.5, 11.25, Ui::Line, 1.5);
            const double ix = x + 12, iw = w - 24;
            double ry = y + 10;
            Ui::DrawText(c, it.recapEyebrow, TextStyle(800, 11.5, Ui::Ice, 0.92), ix, ry, iw, 0, 1);
            // An extra of 1 shows the next goal with a progress bar; any other value lists the
            // pairs as medals, one every 28 units.
            if (it.extra == 1) {
                ry += 18;
                const Ui::FittedText next = Ui::FitText(c, {it.recapNext, it.recapNextShort}, TextStyle(700, 15, Ui::Ink), iw, 12.5);
                Ui::DrawFitted(c, next, next.style, ix, ry, iw, 0, 1);
                ry += 24;
                Draw::FillRoundRect(c, ix, ry, iw, 8, 4, Ui::Line);
                // The fill is at least 8 wide, equal to its height, so that even zero progress
                // shows a complete round end. EntryFade makes the bar grow as the card enters.
                Draw::FillRoundRect(c, ix, ry, std::max(8.0, std::clamp(it.frac, 0.0, 1.0) * iw * EntryFade()), 8, 4, Ui::Gold);
                break;
            }
            ry += 18;
            for (size_t i = 0; i < it.pairs.size(); ++i) {
                Ui::Medal(c, ix + 11, ry + 10, 10.5, it.tiers[i], true, it.icons[i]);
                const CssText kind = TextStyle(600, 12.5, Ui::Muted);
                // The right-hand text may take up to 40 percent of the width, and the name is
                // shortened to fit what is left.
                const double kw = std::min(Ui::MeasureText(c, it.pairs[i].second, kind), iw * 0.4);
                Ui::DrawText(c, Ui::Ellipsize(c, it.pairs[i].first, TextStyle(700, 15, Ui::Ink), iw - 30 - kw - 6), TextStyle(700, 15, Ui::Ink),
                             ix + 30, ry, iw - 30 - kw - 6, 0, 1);
                Ui::DrawText(c, Ui::Ellipsize(c, it.pairs[i].second, kind, kw), kind, ix + iw - kw, ry + 2, kw, 2, 1);
                ry += 28;
            }
            if (!it.recapMore.empty()) Ui::DrawText(c, it.recapMore, TextStyle(600, 12.5, Ui::Muted), ix, ry, iw, 0, 1);
            break;
        }
        case 11: {
            const double third = w / 3;
            for (int k = 0; k < 3; ++k) {
                // Each mask holds one bit per star, lowest bit first: a value of 5 means the first
                // and third are earned. The item must carry three pairs, since the labels are read
                // by star number.
                const bool earned = (it.value >> k) & 1, fresh = (it.extra >> k) & 1, lost = (it.lost >> k) & 1;
                double grow = 1, since = -1;
                if (fresh && screen == "end" && !MotionOff()) {
                    // New stars start at 0.55, 0.95 and 1.35 seconds and take 0.36 seconds to
                    // grow.
                    const double start = std::max(0.55 + 0.4 * starIndex, 0.22);
                    // The card is repainted every frame, so startedCues remembers how many cues
                    // have fired and each star sounds once. After a long frame, several that are
                    // due fire in order.
                    if (screenClock >= start && startedCues <= starIndex) {
                        ++startedCues;
                        if (hooks.cue) hooks.cue("trophy", 0.6, 1 + 0.12 * starIndex);
                        if (hooks.haptic) hooks.haptic(3);
                    }
                    grow = std::clamp((screenClock - start) / 0.36, 0.0, 1.0);
                    since = screenClock - start;
                    ++starIndex;
                }
                const double cx = x + third * (k + 0.5), cy = y + 16, r = 14 * grow;
                // A star that has not started yet skips its label as well, so the two appear
                // together.
                if (r <= 0.1) continue;
                if (fresh) StarGlow(c, cx, cy, r, clock, MotionOff());
                if (since >= 0) StarSparkles(c, cx, cy, 14, since);
                // Set after the sparkles, because StarSparkles can leave the alpha at 1; it is
                // reset before the label so that the text of a lost star stays at full strength.
                c.SetGlobalAlpha(lost ? 0.45 : 1);
                c.SetFillStyle(Paint::Solid(earned ? Ui::HexColour("9C6E22") : Rgb(24, 43, 44, 0.08)));
                Draw::FillStar(c, cx, cy + 1.5, r, 0);
                c.SetFillStyle(Paint::Solid(earned ? Ui::Gold : Ui::Line));
                Draw::FillStar(c, cx, cy, r, 0);
                if (earned) {
                    // A small light highlight on the upper left arm.
                    c.SetFillStyle(Paint::Solid(Rgba::Floats(1, 1, 1, 0.45f)));
                    Draw::FillEllipse(c, cx - 0.28 * r, cy - 0.3 * r, 0.16 * r, 0.1 * r);
                }
                if (fresh) {
                    // Adding k shifts the phase, so neighbouring stars do not twinkle in unison.
                    const double twinkle = MotionOff() ? 1 : 0.75 + 0.25 * std::sin(clock * 5.3 + k);
                    Twinkle(c, cx + 0.62 * r, cy - 0.66 * r, 0.36 * r * twinkle, Ui::Paper);
                }
                c.SetGlobalAlpha(1);
                const double lh = h > 55 ? 12.5 : 11.5;
                const CssText label = TextStyle(700, lh, Ui::Muted);
                const Ui::FittedText fit = Ui::FitText(c, {it.pairs[size_t(k)].first}, label, third - 4, 10);
                Ui::DrawFitted(c, fit, label, x + third * k + 2, cy + 18, third - 4, 1, 1);
                if (!it.pairs[size_t(k)].second.empty())
                    Ui::DrawText(c, it.pairs[size_t(k)].second, TextStyle(700, h > 55 ? 11.5 : 10.5, Ui::Ink), x + third * k + 2,
                                 cy + 18 + Ui::LineHeight(c, label), third - 4, 1, 1);
            }
            break;
        }
        default: break;
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        if (b.hidden) continue;
        Ui::ButtonLook look;
        const bool isPressed = static_cast<int>(i) == pressed && !b.disabled;
        look.pressed = isPressed;
        // A pressed button also looks focused, even while the focus marker is not being shown.
        look.focused = isPressed || (static_cast<int>(i) == focused && focusShown);
        look.disabled = b.disabled;
        look.accent = b.accent;
        look.primary = b.primary;
        look.gold = b.gold;
        look.icon = b.disabled ? b.iconOff : b.icon;
        // Below 180 wide the icon is dropped to leave space for the label, except on a primary
        // button that is not gold.
        if (b.w < 180 && (!b.primary || b.gold)) look.icon = 0;
        look.radius = 14;
        Ui::Button(c, b.x, b.y, b.w, b.h, b.label, look);
        if (b.gold) Ui::Shine(c, b.x, b.y, b.w, b.h, 14, clock, 3.4, 0, 1);
        if (static_cast<int>(i) == focused && padGlyphs && hooks.glyph) {
            // The pad's confirm button at the focused button's right end.
            const int glyph = padFamily == 2 ? 24 : padFamily == 1 ? 15 : 33;
            const double size = 18;
            const double gx = b.x + b.w - 12 - Vorn::Input::KeyCapWidth(glyph, static_cast<float>(size));
            // The glyph hook is given coordinates and not the canvas, so the entrance shift, which
            // the button gets from the transform, is added by hand.
            const double gy = b.y + (b.h - Vorn::Input::GlyphHeight(static_cast<float>(size))) / 2 + entranceOffset;
            hooks.glyph(glyph, gx, gy, size, Packed(Ui::Ink));
        }
    }
}

// ---- Painter ----

void Frame::DrawVeil() {
    if (veil <= 0 || veilKind == 0 || !canvas) return;
    Context& c = *canvas;
    // Uses the unshifted transform, so the veil covers the whole view and does not slide with the
    // entering card.
    ReadyCanvas();
    if (veilKind == 2) {
        Gradient g = Gradient::Linear(0, 0, 0, H);
        g.AddColorStop(0, Rgb(16, 30, 32, 0.74 * veil));
        g.AddColorStop(1, Rgb(16, 30, 32, 0.6 * veil));
        c.SetFillStyle(Paint::FromGradient(g));
    } else {
        c.SetFillStyle(Paint::Solid(Rgb(25, 44, 39, 0.5 * veil)));
    }
    c.FillRect(0, 0, W, H);
}

// Advances the veil and the screen clocks, then paints whatever is open. It relies on the layout
// for the current screen having been done already, since cards are drawn from stored positions.
void Frame::DrawMenuScreens() {
    const bool full = FullMenu(screen);
    const double target = screen.empty() || screen == "title" ? 0 : 1;
    // The kind changes only while a veil is wanted, so one that is fading out after its menu
    // closes keeps the look it had.
    if (target > 0) veilKind = full ? 2 : 1;
    if (MotionOff()) {
        veil = target;
    } else {
        // Fades out slightly faster than it fades in, and snaps at the end so that it really
        // reaches 0 and DrawVeil can return early.
        const double r = target > veil ? 13 : 16;
        veil += (target - veil) * (1 - std::exp(-r * dt));
        if (std::fabs(target - veil) < 0.01) veil = target;
    }
    if (screen.empty()) {
        DrawVeil();
        return;
    }
    screenClock += dt;
    itemClock += dt;
    ReadyCanvas();
    if (screen == "title") {
        if (hooks.drawScreen) hooks.drawScreen();
        // On the title the veil is painted last, so one still fading from an earlier menu lies
        // over the title; every other screen is drawn on top of it.
        DrawVeil();
        return;
    }
    DrawVeil();
    const double p = EntryProgress();
    // The screen rises the last 14 units into place: at half progress it is still 7 too low.
    entranceOffset = (1 - p) * 14;
    if (full) {
        ReadyCanvas(true);
        if (hooks.drawScreen) hooks.drawScreen();
        if (scrollLayered) MaskScrollEdges();  // a painter that stopped between the two calls
        // The offset is cleared before the transform is set again, so nothing painted later
        // inherits the entrance shift.
        entranceOffset = 0;
        ReadyCanvas();
        return;
    }
    // During the entrance the card is painted into a layer and faded as one picture. Fading each
    // shape separately would let the parts underneath show through. Once progress reaches 1 it is
    // drawn directly.
    cardLayered = p < 1 && canvas;
    if (cardLayered) canvas->BeginLayer();
    ReadyCanvas(true);
    DrawCard();
    if (cardLayered) {
        canvas->Flush();
        canvas->EndLayer();
        canvas->CompositeLayer(p);
    }
    entranceOffset = 0;
    ReadyCanvas();
}

}  // namespace Nivo::Menus

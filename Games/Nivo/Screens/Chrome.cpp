// What the full-screen menus share: the entrance motion, the gliding tab highlight, the top bar
// with its back button and ember count, the tab row, the scroll view and the focus search.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/Menus.h"

namespace Nivo::Menus {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

Rgba Rgb(int r, int g, int b, double a) { return Rgba::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a)); }


// Callers pass a box grown by 2.5 px, so the 3 px stroke covers 1 to 4 px outside the button and
// leaves a thin gap.
void Ring(Context& c, double x, double y, double w, double h, double r) {
    c.SetStrokeStyle(Paint::Solid(Ui::Gold));
    c.SetLineWidth(3);
    Draw::RoundRectPath(c, x, y, w, h, r);
    c.Stroke();
}

double Cube(double c) { return (1 - c) * (1 - c) * (1 - c); }

}  // namespace

// Runs from 0 to 1 over 0.22 seconds. It is also the opacity MaskScrollEdges gives the finished
// scroll layer.
double Frame::EntryProgress() const {
    if (MotionOff()) return 1;
    return 1 - Cube(std::clamp(screenClock / 0.22, 0.0, 1.0));
}

double Frame::EntryRise(int i) const {
    if (MotionOff()) return 0;
    const double c = std::clamp((itemClock - std::min(i, 12) * 0.028) / 0.24, 0.0, 1.0);
    return 12 * Cube(c);
}

// Waits 0.1 seconds and then fades in over half a second.
double Frame::EntryFade() const {
    if (MotionOff()) return 1;
    return 1 - Cube(std::clamp((screenClock - 0.1) * 2, 0.0, 1.0));
}

// Moves the stored highlight a step towards its target and answers where it now stands, so it
// should run once a frame. Only one glide is kept: a new key, the first call or motion switched
// off puts it straight on the target.
std::pair<double, double> Frame::Glide(const std::string& key, double x, double w) {
    if (MotionOff() || !glide.set || glide.key != key) {
        glide = {key, x, w, true};
        return {x, w};
    }
    // The exponential makes the speed independent of the frame rate, as two half steps cover the
    // same ground as one whole step. At 60 frames a second about a third of the gap closes each
    // frame.
    const double k = std::exp(-24 * dt);
    glide.x += (x - glide.x) * (1 - k);
    glide.w += (w - glide.w) * (1 - k);
    // Without this snap the highlight would keep creeping towards the target by ever smaller
    // amounts.
    if (std::fabs(glide.x - x) < 0.4 && std::fabs(glide.w - w) < 0.4) {
        glide.x = x;
        glide.w = w;
    }
    return {glide.x, glide.w};
}

// The back button carries its label only if the title still fits uncut beside it and the ember
// pill; otherwise it falls back to a square as wide as the bar is high. It is square too when
// there is no canvas to measure with. In a 608 px bar without embers, a 40 px label makes a 92 px
// button and leaves the title 506 px.
double Frame::BackButtonWidth(const std::string& label, const std::string& title, bool showEmbers) {
    if (!canvas) return bar.h;
    const bool shortBar = H < 560;
    const CssText labelStyle{700, shortBar ? 15.0 : 16.0, 0, 0, Ui::Ink};
    const double m = Ui::MeasureText(*canvas, label, labelStyle);
    const double e = showEmbers ? Ui::EmberPillWidth(*canvas, embers, bar.h - 8) + 10 : 0;
    const double room = bar.w - (m + 52) - 10 - e;
    const CssText titleStyle{800, shortBar ? 21.0 : 25.0, 0, 0, Ui::Paper};
    if (room <= 0 || Ui::FitText(*canvas, {title}, titleStyle, room, 15).cut) return bar.h;
    return m + 52;
}

// Sets up the bar, adds its back button and answers the bar's bottom edge, from which the caller
// can place the rest. On a 640 x 400 screen without insets the bar is 608 x 42 at (16, 8) and the
// answer is 50.
double Frame::LayoutBackButton(const std::string& id, const std::string& title, bool showEmbers) {
    const bool shortBar = H < 560;
    bar.y = insets[0] + (shortBar ? 8 : 14);
    bar.h = shortBar ? 42 : 48;
    bar.x = insets[3] + 16;
    bar.w = W - bar.x - (insets[1] + 16);
    bar.title = title;
    bar.embers = showEmbers;
    const std::string label = hooks.menusText ? hooks.menusText("back") : "Back";
    // Has to follow the lines that set bar.w and bar.h, since the width is worked out from both.
    bar.backW = BackButtonWidth(label, title, showEmbers);
    // Taken before the push, so it is the new button's index. DrawTopBar finds the button by it,
    // so the list must keep its order until then.
    bar.backIndex = static_cast<int>(buttons.size());
    Button b;
    b.id = id;
    b.label = label;
    b.x = bar.x;
    b.y = bar.y;
    b.w = bar.backW;
    b.h = bar.h;
    b.iconOff = 0;
    buttons.push_back(std::move(b));
    return bar.y + bar.h;
}

void Frame::DrawTopBar() {
    if (!canvas) return;
    Context& c = *canvas;
    const bool shortBar = H < 560;
    const double bottom = bar.y + bar.h;
    Gradient shade = Gradient::Linear(0, 0, 0, bottom + 30);
    shade.AddColorStop(0, Rgb(16, 30, 30, 0.55));
    shade.AddColorStop(1, Rgb(16, 30, 30, 0));
    c.SetFillStyle(Paint::FromGradient(shade));
    c.FillRect(0, 0, W, bottom + 30);
    double backW = 0;
    if (bar.backIndex >= 0 && bar.backIndex < static_cast<int>(buttons.size())) {
        const Button& b = buttons[static_cast<size_t>(bar.backIndex)];
        backW = b.w;
        const bool lit = bar.backIndex == pressed || (bar.backIndex == focused && focusShown);
        Draw::FillRoundRect(c, b.x, b.y + 3, b.w, b.h, b.h / 2, Rgb(24, 43, 39, 0.25));
        Draw::FillRoundRect(c, b.x, b.y, b.w, b.h, b.h / 2, lit ? Ui::Sand : Ui::Paper);
        if (lit) Ring(c, b.x - 2.5, b.y - 2.5, b.w + 5, b.h + 5, b.h / 2 + 2.5);
        // The same square that BackButtonWidth falls back to: the icon is centred and the label
        // left out.
        const bool square = b.w <= b.h + 0.5;
        Ui::DrawIcon(c, Ui::IconBack, square ? b.x + b.w / 2 - 10 : b.x + 14, b.y + b.h / 2 - 10, 20, Ui::Ink, Ui::Paper);
        if (!square) {
            const double size = shortBar ? 15 : 16;
            const CssText label{700, size, 0, 0, Ui::Ink};
            const double text = Ui::TextAscent(c, size) + Ui::TextDescent(c, size);
            Ui::DrawText(c, b.label, label, b.x + 38, b.y + (b.h - text) / 2, b.w - 44, 0, 1);
        }
    }
    double pillW = 0;
    if (bar.embers) {
        // A negative count means nothing has been shown yet, so the first draw takes the real
        // number. Later changes roll towards it: at 60 frames a second, going from 100 to 200
        // shows about 110 after one frame. Within 0.6 of the goal it lands exactly.
        if (shownEmbers < 0 || MotionOff()) {
            shownEmbers = static_cast<double>(embers);
        } else {
            shownEmbers += (static_cast<double>(embers) - shownEmbers) * (1 - std::exp(-6 * dt));
            if (std::fabs(shownEmbers - static_cast<double>(embers)) < 0.6) shownEmbers = static_cast<double>(embers);
        }
        const double right = bar.x + bar.w;
        pillW = right - Ui::EmberPill(c, right, bar.y + bar.h / 2, static_cast<int64_t>(std::llround(shownEmbers)), bar.h - 8);
    }
    const CssText title{800, shortBar ? 21.0 : 25.0, 0, 0, Ui::Paper};
    const double emberW = bar.embers ? pillW : 0;
    const double s = std::max(backW, emberW);
    // To centre the title in the whole bar, the wider of the two sides is reserved on both. With a
    // 608 px bar, a 92 px button and a 70 px pill, 404 px remain.
    const double centred = bar.w - 2 * (s + 10);
    Ui::FittedText fit = Ui::FitText(c, {bar.title}, title, centred, 17);
    const double lh = Ui::LineHeight(c, fit.style);
    const double ty = bar.y + bar.h / 2 - lh / 2;
    if (!fit.cut && centred > 0) {
        Ui::DrawFitted(c, fit, title, bar.x + s + 10, ty, centred, 1, 1);
        return;
    }
    // When the centred title would be cut, it is set from the left between the button and the
    // pill, where the narrower side's spare room counts too, and may shrink further. With 40 px or
    // less left there is no title.
    const double left = bar.x + backW + 10;
    const double right = bar.embers ? bar.x + bar.w - pillW - 10 : bar.x + bar.w;
    if (right - left > 40) {
        fit = Ui::FitText(c, {bar.title}, title, right - left, 14);
        if (fit.cut) Ui::CutTexts.push_back(bar.title);
        Ui::DrawFitted(c, fit, title, left, bar.y + bar.h / 2 - Ui::LineHeight(c, fit.style) / 2, right - left, 0, 1);
    }
}

// Rebuilds the tab row, adds one button per tab and answers the row's bottom edge. The buttons'
// ids are the prefix and the tab's index, which is how DrawTabs finds them again.
double Frame::LayoutTabs(const std::string& prefix, const std::vector<TabName>& names, double y, double x, double w) {
    const bool shortRow = H < 560;
    tabs = {};
    tabs.x = x;
    tabs.y = y;
    tabs.w = w;
    tabs.h = shortRow ? 40 : 54;
    tabs.prefix = prefix;
    tabs.tabs = names;
    tabs.shortRow = shortRow;
    const size_t n = names.size();
    if (n == 0) return y + tabs.h;
    std::vector<std::string> labels, shorts;
    for (const TabName& t : names) {
        labels.push_back(t.label);
        shorts.push_back(t.shortLabel.empty() ? t.label : t.shortLabel);
    }
    CssText style{700, shortRow ? 13.0 : 13.5, 0, 0, Ui::Ink};
    std::vector<double> widths;
    if (canvas)
        widths = Ui::TabWidths(*canvas, labels, w - 8 - static_cast<double>(n - 1) * 4, style, shortRow ? 34 : 8, 10.5, shorts);
    // Without a canvas, or with an answer of the wrong length, the tabs share the row equally.
    // Five tabs in 608 px lose 8 px of padding and four 4 px gaps, which gives 116.8 px each.
    if (widths.size() != n) widths.assign(n, (w - 8 - static_cast<double>(n - 1) * 4) / static_cast<double>(n));
    double run = x + 4;
    for (size_t i = 0; i < n; ++i) {
        tabs.xs.push_back(run);
        tabs.ws.push_back(widths[i]);
        Button b;
        b.id = prefix + std::to_string(i);
        b.label = names[i].label;
        b.x = run;
        b.y = y + 4;
        b.w = widths[i];
        b.h = tabs.h - 8;
        buttons.push_back(std::move(b));
        run += widths[i] + 4;
    }
    return y + tabs.h;
}

void Frame::DrawTabs(int selected) {
    if (tabs.tabs.empty() || !canvas) return;
    Context& c = *canvas;
    Draw::FillRoundRect(c, tabs.x, tabs.y + 3, tabs.w, tabs.h, 16, Rgb(24, 43, 39, 0.2));
    Draw::FillRoundRect(c, tabs.x, tabs.y, tabs.w, tabs.h, 16, Ui::Cream);
    bool highlight = false;
    double hx = 0, hw = 0;
    if (selected >= 0 && selected < static_cast<int>(tabs.tabs.size())) {
        std::tie(hx, hw) = Glide(tabs.prefix, tabs.xs[size_t(selected)], tabs.ws[size_t(selected)]);
        highlight = true;
        Draw::FillRoundRect(c, hx, tabs.y + 4, hw, tabs.h - 8, 12, Ui::Ice);
    }
    for (size_t i = 0; i < tabs.tabs.size(); ++i) {
        const double tx = tabs.xs[i], tw = tabs.ws[i], centre = tx + tw / 2;
        int index = -1;
        // The buttons are searched by id because other buttons may stand before the tabs in the
        // list.
        for (size_t k = 0; k < buttons.size(); ++k)
            if (buttons[k].id == tabs.prefix + std::to_string(i)) index = static_cast<int>(k);
        // The ink follows the gliding highlight, not the selection: a label turns light once the
        // highlight covers its centre, so it stays readable during the glide.
        const bool under = highlight && centre >= hx && centre <= hx + hw;
        const bool lit = index >= 0 && (index == pressed || (index == focused && focusShown));
        if (!under && lit && static_cast<int>(i) != selected) Draw::FillRoundRect(c, tx, tabs.y + 4, tw, tabs.h - 8, 12, Ui::Sand);
        if (lit) Ring(c, tx - 2.5, tabs.y + 1.5, tw + 5, tabs.h - 3, 14.5);
        const Rgba ink = under ? Ui::Paper : Ui::Ink, second = under ? Ui::Ice : Ui::Cream;
        const TabName& t = tabs.tabs[i];
        if (tabs.shortRow) {
            const CssText style{700, 13, 0, 0, ink};
            const double lw = Ui::MeasureText(c, t.label, style);
            const double lh = Ui::LineHeight(c, style);
            // In the short row the icon appears only if the whole label fits beside it: 18 px for
            // the icon, 6 for the gap and 6 to spare. A 60 px label needs a tab wider than 90 px;
            // otherwise the text stands alone and may shrink.
            if (tw > lw + 18 + 6 + 6) {
                const double ix = tx + (tw - lw - 24) / 2;
                Ui::DrawIcon(c, t.icon, ix, tabs.y + (tabs.h - 18) / 2, 18, ink, second);
                Ui::DrawText(c, t.label, style, ix + 24, tabs.y + (tabs.h - lh) / 2, lw + 1, 0, 1);
            } else {
                const Ui::FittedText fit =
                    Ui::FitText(c, {t.label, t.shortLabel.empty() ? t.label : t.shortLabel}, style, tw - 6, 10);
                Ui::DrawFitted(c, fit, style, tx + 3, tabs.y + (tabs.h - Ui::LineHeight(c, fit.style)) / 2, tw - 6, 1, 1);
            }
        } else {
            Ui::DrawIcon(c, t.icon, centre - 10, tabs.y + 8, 20, ink, second);
            const CssText style{700, 13.5, 0, 0, ink};
            const Ui::FittedText fit = Ui::FitText(c, {t.label, t.shortLabel.empty() ? t.label : t.shortLabel}, style, tw - 6, 10);
            const double lh = Ui::LineHeight(c, fit.style);
            Ui::DrawFitted(c, fit, style, tx + 3, tabs.y + tabs.h - 4 - 3 - lh, tw - 6, 1, 1);
        }
    }
}

// Scrolls just far enough to bring the focused button 6 px inside the view. With the view from 100
// to 300 and a button from 280 to 320, the scroll grows by 26. Only the scroll changes here; the
// buttons keep their places until they are laid out again.
void Frame::ScrollToSelected() {
    if (focused < 0 || focused >= static_cast<int>(buttons.size())) return;
    const Button& b = buttons[static_cast<size_t>(focused)];
    if (!b.scrolls || view.maxScroll <= 0) return;
    if (b.y < view.top + 6) view.scroll -= view.top + 6 - b.y;
    else if (b.y + b.h > view.top + view.h - 6) view.scroll += b.y + b.h - (view.top + view.h - 6);
    view.scroll = std::clamp(view.scroll, 0.0, view.maxScroll);
}

// Opens a layer for the scrolled content, which MaskScrollEdges must close. The flag keeps a
// second call from opening another.
void Frame::BeginScroll() {
    if (!canvas) return;
    if (!scrollLayered) canvas->BeginLayer();
    scrollLayered = true;
    ReadyCanvas(true);
}

void Frame::MaskScrollEdges() {
    if (!canvas) return;
    Context& c = *canvas;
    if (scrollLayered) {
        // Erase what lies above and below the view, in the plain UI space the view is given in.
        ReadyCanvas(true);
        c.SetCompositeMode(2);
        c.SetFillStyle(Paint::Solid(Rgba::Floats(0, 0, 0, 1)));
        c.FillRect(0, 0, W, view.top);
        c.FillRect(0, view.top + view.h, W, H - view.top - view.h + 1);
        // The normal mode must return before the layer is composited and the scroll bar drawn, or
        // they would erase as well.
        c.SetCompositeMode(0);
        c.Flush();
        c.EndLayer();
        // Fading the finished layer as one picture keeps overlapping items from showing through
        // each other during the entrance.
        c.CompositeLayer(EntryProgress());
        scrollLayered = false;
    }
    ReadyCanvas(true);
    if (view.maxScroll > 0) {
        // The bar is to the view as the view is to the whole content, but at least 36 px long. A
        // 200 px view with 300 px to scroll gets 80 px, which stands 60 px down at scroll 150. The
        // test above also keeps the next line from dividing by zero.
        const double length = std::max(36.0, view.h * view.h / (view.h + view.maxScroll));
        const double y = view.top + (view.h - length) * std::clamp(view.scroll, 0.0, view.maxScroll) / view.maxScroll;
        Draw::FillRoundRect(c, view.x + view.w + 4, y, 4, length, 2, Rgba::Floats(Ui::Paper.r, Ui::Paper.g, Ui::Paper.b, 0.5f));
    }
}

// Answers the index of the best button in the direction (dx, dy): -1 for an empty list, 0 when
// current is out of range, and current itself when nothing lies that way.
int NeighbourIn(const std::vector<Button>& list, int current, int dx, int dy) {
    if (list.empty()) return -1;
    if (current < 0 || current >= static_cast<int>(list.size())) return 0;
    const Button& at = list[static_cast<size_t>(current)];
    const double cx = at.x + at.w / 2, cy = at.y + at.h / 2;
    int best = current;
    double bestScore = 0;
    bool found = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const Button& b = list[i];
        if (static_cast<int>(i) == current || b.hidden) continue;
        const double ddx = b.x + b.w / 2 - cx, ddy = b.y + b.h / 2 - cy;
        const double along = dx * ddx + dy * ddy;
        // A button must lie at least 4 px ahead, so those level with this one or behind it are
        // passed over.
        if (along < 4) continue;
        const double across = std::abs(dx) * std::fabs(ddy) + std::abs(dy) * std::fabs(ddx);
        const bool overlap = dx != 0 ? (b.y <= at.y + at.h && at.y <= b.y + b.h) : (b.x <= at.x + at.w && at.x <= b.x + b.w);
        // Lower is better. Buttons in the same row or column count sideways distance at half; the
        // others pay 2.5 times and 400 more. Going right, an overlapping button 200 px ahead and
        // 10 px off scores 205 and beats one 100 px ahead and 60 px off without overlap, which
        // scores 650.
        const double score = along + across * (overlap ? 0.5 : 2.5) + (overlap ? 0 : 400);
        // The strict comparison lets the earlier button in the list win a tie.
        if (!found || score < bestScore) {
            found = true;
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int Frame::NeighbourButton(int current, int dx, int dy) const { return NeighbourIn(buttons, current, dx, dy); }

}  // namespace Nivo::Menus

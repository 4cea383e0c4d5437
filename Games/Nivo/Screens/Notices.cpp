// Toasts and banners: one first-in, first-out queue whose front notice slides in, stays, fades
// out and is dropped, placed where the current screen leaves room.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/Menus.h"

namespace Nivo::Menus {

using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

const CssText kEyebrow{800, 11.5, 0.92, 0, Ui::Ice};
const CssText kTitle{800, 17, 0, 0, Ui::Ink};
const CssText kText{600, 13, 0, 0, Ui::Muted};

Rgba Rgb(int r, int g, int b, double a) { return Rgba::Floats(r / 255.0f, g / 255.0f, b / 255.0f, static_cast<float>(a)); }


}  // namespace

// Ignored while capture is set, so neither the queue nor the counters change. A toast is earned
// when rewarding is set, or when a run is on that is not the attract camp and mode is 1 to 5. An
// earned one is also copied into earnedList, which keeps it after the queue has dropped it. The
// kind goes in unchanged: DrawNotices takes 0 to 3 as the medal's tier.
void Frame::PushTrophyToast(const std::string& title, const std::string& text, int kind, int icon) {
    if (capture) return;
    Notice n;
    n.title = title;
    n.text = text;
    n.kind = kind;
    n.icon = icon;
    n.earned = rewarding || (runOn && !attractCamp && mode >= 1 && mode <= 5);
    notices.push_back(n);
    ++trophyToasts;
    if (n.earned) earnedList.push_back(n);
}

// Kind -2 marks a banner for the layout, the hold time and the drawing. Age 0 is the test for
// "still waiting", and HideNotices sets the front notice back to age 0, so a banner that was
// hidden early counts as waiting again and gives way to the new one.
void Frame::PushBanner(const std::string& eyebrow, const std::string& title, const std::string& text, bool urgent) {
    if (capture) return;
    // A new banner replaces the banners still waiting; one already showing stays.
    notices.erase(std::remove_if(notices.begin(), notices.end(), [](const Notice& n) { return n.kind == -2 && n.age == 0; }),
                  notices.end());
    Notice n;
    n.eyebrow = eyebrow;
    n.title = title;
    n.text = text;
    n.kind = -2;
    n.icon = 17;
    n.urgent = urgent;
    notices.push_back(n);
}

void Frame::PushToast(const std::string& eyebrow, const std::string& title, const std::string& text, int icon) {
    if (capture) return;
    Notice n;
    n.eyebrow = eyebrow;
    n.title = title;
    n.text = text;
    n.kind = -3;
    n.icon = icon;
    n.earned = rewarding;
    notices.push_back(n);
}

// Size of the front notice for mode m, where 2 is the compact form without body text; {0, 0} with
// an empty queue or no canvas. The paddings taken off before wrapping (36 for a banner, 84 for a
// toast) must match the text widths in DrawNotices, or the lines drawn would not fit the height
// worked out here. With W 1280 and no insets, room is 1248, a banner is 560 wide and its text
// wraps at 524.
std::pair<double, double> Frame::LayoutNotices(int m) {
    if (notices.empty() || !canvas) return {0, 0};
    Context& c = *canvas;
    const Notice& n = notices.front();
    const double room = W - 32 - insets[3] - insets[1];
    const double lh = Ui::LineHeight(c, kText);
    if (n.kind == -2) {
        const double w = std::min(560.0, room);
        if (m == 2) return {w, 50};
        const size_t lines = n.text.empty() ? 0 : Ui::WrapWords(c, n.text, kText, w - 36).size();
        return {w, static_cast<double>(std::min<size_t>(lines, 6)) * lh + 50};
    }
    const std::string eyebrow = n.kind == -3 || !hooks.toastEyebrow ? n.eyebrow : hooks.toastEyebrow(n.kind);
    const double ew = Ui::MeasureText(c, eyebrow, kEyebrow), tw = Ui::MeasureText(c, n.title, kTitle);
    if (m == 2) return {std::min(std::max(ew, tw) + 76, room), 50};
    const double xw = Ui::MeasureText(c, n.text, kText);
    const double w = std::min(std::max({tw, xw, ew}) + 96, room);
    const size_t lines = n.text.empty() ? 0 : Ui::WrapWords(c, n.text, kText, w - 84).size();
    // A toast is 70 high with no text or one line and grows by one line height for a second;
    // further lines add nothing because DrawNotices folds them into the second.
    return {w, static_cast<double>(std::clamp<size_t>(lines, 1, 2) - 1) * lh + 70};
}

// Takes the notices off the screen. A front notice older than 1.32, a full second past its
// slide-in, counts as seen and is dropped; a younger one goes back to age 0 and plays again from
// the start, cue included. Mode -1 keeps DrawNotices from ageing or drawing the queue until a
// placement is set again.
void Frame::HideNotices() {
    while (!notices.empty() && notices.front().age > 1.32) notices.pop_front();
    if (!notices.empty()) notices.front().age = 0;
    placement.mode = -1;
}

// Brings the first waiting banner to the front, under the bar. Without a banner the notices are
// hidden, and a banner already in front plays on undisturbed.
void Frame::PromoteBanner() {
    const auto it = std::find_if(notices.begin(), notices.end(), [](const Notice& n) { return n.kind == -2; });
    if (it == notices.end()) {
        HideNotices();
    } else if (it != notices.begin()) {
        // The copy comes before the erase, which ends the iterator. HideNotices then has to run
        // before push_front, so that it settles the notice that was in front and not the banner,
        // and before mode is set, because it leaves mode at -1.
        Notice banner = *it;
        notices.erase(it);
        HideNotices();
        placement.mode = 0;
        notices.push_front(banner);
    }
    placement.y = bar.y + bar.h + 8;
}

double Frame::HoldTime(const Notice& n) { return n.kind == -2 ? (n.urgent ? 8.0 : 3.0) : 3.4; }

// How far the notice is in: 0 is away, 1 is in place. The entry overshoots before it settles: age
// 0 gives 0, age 0.16 gives about 1.09, the peak is about 1.1 and age 0.32 gives 1. Callers must
// expect values above 1.
double Frame::ShowAmount(double age, double hold) {
    if (age < 0.32) {
        const double w = age / 0.32 - 1;
        return 1 + 2.70158 * w * w * w + 1.70158 * w * w;
    }
    if (age > hold + 0.32) {
        // Eases from 1 to 0 in two parabolas that meet at 0.5. Past b = 1 the second would climb
        // again, so DrawNotices has to drop the notice by then.
        const double b = (age - 0.32 - hold) / 0.3;
        return b < 0.5 ? 1 - 2 * b * b : (2 - 2 * b) * (2 - 2 * b) / 2;
    }
    return 1;
}

void Frame::DrawNotices(double step) {
    // Cleared before the early returns, so a width of 0 tells readers of placement that no notice
    // was drawn in this call.
    placement.drawnW = 0;
    if (notices.empty() || placement.mode < 0) return;
    Notice& n = notices.front();
    // Age 0 marks the first step of a toast, so this must come before the age moves on. Banners
    // make no cue or pulse here. The pulse is counted even when no haptic hook is set.
    if (n.kind != -2 && n.age == 0) {
        if (hooks.cue) hooks.cue("trophy", 1, 1);
        if (vibration && !padDrives) {
            ++pulses;
            if (hooks.haptic) hooks.haptic(1);
        }
    }
    n.age += step;
    const double hold = HoldTime(n);
    // The next notice waits for the next call, which starts it at age 0. Ageing and dropping come
    // before the canvas test, so the queue also runs down without a canvas.
    if (n.age > hold + 0.32 + 0.3) {
        notices.pop_front();
        return;
    }
    if (!canvas) return;
    Context& c = *canvas;
    ReadyCanvas();
    const double l = ShowAmount(n.age, hold);
    const bool inHud = hudLaidOut && hudSlotY >= 0 && screen.empty() && mode == 1;
    const bool compact = placement.mode == 2;
    const auto [w, h] = LayoutNotices(compact ? 2 : 1);
    const bool given = placement.y >= 0;
    const double x = given && placement.x >= 0 ? placement.x : (W - w) / 2;
    double y;
    // A given or HUD place needs just a short slide of 8 or 14, since the notice fades as well.
    // Otherwise it comes from above the top edge: at l = 0 its bottom lies 10 above the top inset,
    // at l = 1 its top lies 10 below it.
    if (given) y = placement.y - (1 - l) * 8;
    else if (inHud) y = hudSlotY - (1 - l) * 14;
    else y = insets[0] + 10 - (h + 20) * (1 - l);
    // In modes 1 and 2 the notice keeps 12 clear above the card. At a given place the minimum
    // stops the overshoot, which at l = 1.1 would push it 0.8 below placement.y.
    if ((placement.mode == 1 || placement.mode == 2) && !given && motion.laidOut) y = std::min(y, card.y - 12 - h);
    else if (given) y = std::min(y, placement.y);
    // The clamp is needed because the entry's overshoot takes l above 1.
    if (given || inHud) c.SetGlobalAlpha(std::clamp(l, 0.0, 1.0));
    placement.drawnX = x;
    placement.drawnY = y;
    placement.drawnW = w;
    placement.drawnH = h;

    Draw::FillRoundRect(c, x, y + 5, w, h, 18, Rgb(24, 43, 39, 71.0 / 255));
    Draw::FillRoundRect(c, x, y, w, h, 18, inHud ? Rgb(255, 252, 240, 242.0 / 255) : Ui::Paper);
    c.SetStrokeStyle(Paint::Solid(n.kind == -2 && n.urgent ? Ui::Terra : Ui::Gold));
    c.SetLineWidth(2.5);
    // The 2.5 wide line is inset by half its width, and the radius shrinks from 18 to 16.75 with
    // it, so the border stays inside the filled shape.
    Draw::RoundRectPath(c, x + 1.25, y + 1.25, w - 2.5, h - 2.5, 16.75);
    c.Stroke();
    const double lh = Ui::LineHeight(c, kText);
    if (n.kind != -2) {
        const double cx = x + (compact ? 31 : 38), cy = y + h / 2 - (compact ? 2 : 3);
        const double size = compact ? 16 : 21;
        // Nine dots fly outward from the medal for the first 1.2 while they fade and shrink, on a
        // ring flattened to 0.7 of its width.
        if (n.age < 1.2) {
            const double o = 1 - n.age / 1.2;
            c.SetFillStyle(Paint::Solid(Rgb(246, 200, 110, o)));
            for (int i = 0; i < 9; ++i) {
                const double a = i * 6.283185307179586 / 9 + 0.3, d = n.age * 40 + (compact ? 14 : 18);
                Draw::FillCircle(c, cx + std::cos(a) * d, cy + 3 + std::sin(a) * d * 0.7, o * 2.2 + 0.4);
            }
        }
        // Plain toasts have kind -3 and no tier of their own, so they get medal 2.
        const int tier = n.kind >= 0 ? n.kind : 2;
        Ui::Medal(c, cx, cy, size, std::clamp(tier, 0, 3), true, n.icon);
        const double tx = x + (compact ? 58 : 70), tw = w - (compact ? 72 : 84);
        const std::string eyebrow = n.kind == -3 || !hooks.toastEyebrow ? n.eyebrow : hooks.toastEyebrow(n.kind);
        Ui::DrawText(c, eyebrow, kEyebrow, tx, y + (compact ? 9 : 11), tw, 0, 1);
        const Ui::FittedText title = Ui::FitText(c, {n.title}, kTitle, tw, 14);
        // FitText may pick a smaller style for a long title. Half the difference in line height
        // moves it down, so it stays centred on the line the full size would fill.
        const double shift = (Ui::LineHeight(c, kTitle) - Ui::LineHeight(c, title.style)) / 2;
        Ui::DrawFitted(c, title, kTitle, tx, y + (compact ? 23 : 26) + shift, tw, 0, 1);
        if (!compact && !n.text.empty()) {
            std::vector<std::string> lines = Ui::WrapWords(c, n.text, kText, tw);
            // The height allows two lines. All words after the first line are joined again and cut
            // with an ellipsis, so the cut falls at the end of the second line, and the full text
            // is noted in CutTexts.
            if (lines.size() >= 3) {
                std::string rest = lines[1];
                for (size_t i = 2; i < lines.size(); ++i) rest += " " + lines[i];
                lines.resize(2);
                lines[1] = Ui::Ellipsize(c, rest, kText, tw);
                Ui::CutTexts.push_back(n.text);
            }
            for (size_t i = 0; i < lines.size(); ++i) Ui::DrawText(c, lines[i], kText, tx, y + 47 + static_cast<double>(i) * lh, tw, 0, 1);
        }
    } else {
        CssText eyebrow = kEyebrow;
        if (n.urgent) eyebrow.color = Ui::Terra;
        Ui::DrawText(c, n.eyebrow, eyebrow, x + 18, y + (compact ? 9 : 11), w - 36, 0, 1);
        const Ui::FittedText title = Ui::FitText(c, {n.title}, kTitle, w - 36, 14);
        Ui::DrawFitted(c, title, kTitle, x + 18, y + (compact ? 23 : 26), w - 36, 0, 1);
        if (!compact && !n.text.empty()) {
            std::vector<std::string> lines = Ui::WrapWords(c, n.text, kText, w - 36);
            // The same limit of six lines that LayoutNotices used for the height.
            if (lines.size() > 6) lines.resize(6);
            for (size_t i = 0; i < lines.size(); ++i)
                Ui::DrawText(c, lines[i], kText, x + 18, y + 47 + static_cast<double>(i) * lh, w - 36, 0, 1);
        }
    }
    // Puts back full opacity, which a fading notice has lowered, so that later drawing on this
    // canvas is not faded too.
    c.SetGlobalAlpha(1);
}

}  // namespace Nivo::Menus

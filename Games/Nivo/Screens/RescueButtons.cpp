// The two buttons at the foot of a rescue game: "insta" frees the survivor at once, and
// "bathRestart" starts a bath game over. They go into the button list so that pointer, keys
// and pad reach them by id.
#include <algorithm>
#include <cmath>

#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

int PadGlyph(int family, int hint) {
    const int base = family == 2 ? 24 : family == 1 ? 15 : 33;
    return base + std::clamp(hint, 0, 3);
}

double CapWidth(int glyph, double size) {
    const double n = static_cast<double>(Vorn::Input::KeyName(glyph).size());
    return std::max(0.43 * n + 0.48, 1.18) * size;
}

}  // namespace

void Session::ButtonPadHint(int32_t hint, const Menus::Button& b) {
    if (!padInUse) return;
    const int glyph = PadGlyph(padFamily, hint);
    QueueGlyph(glyph, b.x + b.w - 12 - CapWidth(glyph, 18), b.y + (b.h - 20.88) / 2, 18, 0xFF363927u);
}

void Session::DrawInstaCard() {
    const bool running = mode == 4 && roundActive && !round.ended && screen.empty() && !attract && !adPending;
    const bool isBath = round.kind == BonusRounds::kBath;
    const bool restartAllowed = isBath && round.bath.dug;
    const bool insta = running && round.plan.survivor >= 0;
    const bool restart = running && restartAllowed;
    if (!insta && !restart) return;
    menus.buttons.clear();
    layout.clear();
    const double W = UiW(), H = UiH();
    const double b = insta && restart ? 52 : 168;
    const double gap = insta && restart ? 10 : 0;
    const double c = insta ? std::min(W - 32 - insets[3] - insets[1] - b - gap, 260.0) : 0;
    const double y = H - insets[2] - 12 - 52;
    const double left = (W - (gap + c + (restart ? b : 0))) / 2;
    auto add = [&](Menus::Button button) {
        UiButton u;
        u.id = button.id;
        u.x = button.x;
        u.y = button.y;
        u.w = button.w;
        u.h = button.h;
        layout.push_back(u);
        menus.buttons.push_back(std::move(button));
    };
    if (insta) {
        Menus::Button i;
        i.id = "insta";
        i.label = UiTextV("texts", "rescue.insta", false);
        i.x = restart ? left + b + gap : left;
        i.y = y;
        i.w = c;
        i.h = 52;
        i.gold = true;
        add(i);
    }
    if (restart) {
        Menus::Button r;
        r.id = "bathRestart";
        r.label = UiTextV("texts", "rescue.start_over", false);
        r.x = left;
        r.y = y;
        r.w = b;
        r.h = 52;
        add(r);
    }
    const bool stuck = round.bath.flowing && round.still_time > 1.5;
    const bool pulse = restartAllowed && stuck && !round.ended && round.t > 1.5;
    Vorn::Canvas2D::Context& cv = canvas;
    cv.SetTransform(ratio, 0, 0, ratio, 0, 0);
    const bool focusNav = keysInUse || padInUse;
    for (size_t k = 0; k < menus.buttons.size(); ++k) {
        const Menus::Button& bt = menus.buttons[k];
        const int i = static_cast<int>(k);
        Ui::ButtonLook look;
        look.focused = hover == i || (focusNav && focusIndex == i);
        look.pressed = pressed == i && hover == i;
        look.size = 17;
        look.radius = 12;
        if (bt.id == "insta") {
            look.gold = true;
            look.icon = Ui::IconPlay;
            Ui::Button(cv, bt.x, bt.y, bt.w, bt.h, bt.label, look);
            ButtonPadHint(3, bt);
            continue;
        }
        if (pulse) {
            cv.SetStrokeStyle(Paint::Solid(CRgba::Floats(0xDE / 255.0f, 0xA7 / 255.0f, 0x4B / 255.0f,
                                                        static_cast<float>(std::sin(5 * clock) * 0.3 + 0.35))));
            cv.SetLineWidth(4);
            cv.BeginPath();
            cv.RoundRectRadius(bt.x - 5, bt.y - 5, bt.w + 10, bt.h + 10, bt.h / 2 + 5);
            cv.Stroke();
        }
        look.gold = pulse;
        look.radius = bt.h / 2;
        if (bt.w > 100) {
            look.icon = Ui::IconRestart;
            Ui::Button(cv, bt.x, bt.y, bt.w, bt.h, bt.label, look);
            ButtonPadHint(1, bt);
            continue;
        }
        Ui::Button(cv, bt.x, bt.y, bt.w, bt.h, "", look);
        Ui::DrawIcon(cv, Ui::IconRestart, bt.x + bt.w / 2 - 11, bt.y + (bt.h - 3) / 2 - 11, 22, Ui::Ink,
                     pulse ? Ui::HexColour("FFF2D6") : Ui::Cream);
        if (padInUse) {
            const int glyph = PadGlyph(padFamily, 1);
            QueueGlyph(glyph, bt.x + (bt.w - CapWidth(glyph, 16)) / 2, bt.y - 6 - 18.56, 16, 0xFFF0FCFFu);
        }
    }
}

}  // namespace Nivo

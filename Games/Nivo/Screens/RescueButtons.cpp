// The foot buttons of a rescue game, laid out and drawn from what the session hands over.
#include "Games/Nivo/Screens/RescueButtons.h"

#include <algorithm>
#include <cmath>

#include "Engine/Platform/KeyNames.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// The glyphs of a pad family are four codes in a row, picked by the hint; a hint out of range is
// clamped to stay in its family. Family 1 with hint 3 gives 18.
int PadGlyph(int family, int hint) {
    const int base = family == 2 ? 24 : family == 1 ? 15 : 33;
    return base + std::clamp(hint, 0, 3);
}

// Width of the drawn key cap, from the length of the key's name. The minimum of 1.18 matters for
// names of one character: at size 18 such a cap is 21.24 wide, and one of three characters 31.86.
double CapWidth(int glyph, double size) {
    const double n = static_cast<double>(Vorn::Input::KeyName(glyph).size());
    return std::max(0.43 * n + 0.48, 1.18) * size;
}

void ButtonPadHint(const RescueFoot& foot, int32_t hint, const Menus::Button& b) {
    if (!foot.padInUse) return;
    const int glyph = PadGlyph(foot.padFamily, hint);
    foot.queueGlyph(glyph, b.x + b.w - 12 - CapWidth(glyph, 18), b.y + (b.h - 20.88) / 2, 18, 0xFF363927u);
}

}  // namespace

// Both buttons share one centred row: a 52 wide restart button on the left, a gap of 10 and insta
// up to 260 wide. At W 640 without insets that makes 322, so restart starts at 159 and insta at
// 221. A lone restart button is 168 wide and starts at 236. Insta comes first in the list although
// it stands on the right. foot.text must be set whenever a button shows.
std::vector<Menus::Button> RescueFootButtons(const RescueFoot& foot) {
    std::vector<Menus::Button> buttons;
    const bool insta = foot.insta, restart = foot.restart;
    if (!insta && !restart) return buttons;
    const double W = foot.W, H = foot.H;
    const double* insets = foot.insets;
    const double b = insta && restart ? 52 : 168;
    const double gap = insta && restart ? 10 : 0;
    const double c = insta ? std::min(W - 32 - insets[3] - insets[1] - b - gap, 260.0) : 0;
    const double y = H - insets[2] - 12 - 52;
    const double left = (W - (gap + c + (restart ? b : 0))) / 2;
    if (insta) {
        Menus::Button i;
        i.id = "insta";
        i.label = foot.text("rescue.insta");
        i.x = restart ? left + b + gap : left;
        i.y = y;
        i.w = c;
        i.h = 52;
        i.gold = true;
        buttons.push_back(std::move(i));
    }
    if (restart) {
        Menus::Button r;
        r.id = "bathRestart";
        r.label = foot.text("rescue.start_over");
        r.x = left;
        r.y = y;
        r.w = b;
        r.h = 52;
        buttons.push_back(std::move(r));
    }
    return buttons;
}

// The hover, pressed and focus numbers in foot are indices into buttons, so the list must keep the
// order RescueFootButtons gave it.
void DrawRescueFoot(Vorn::Canvas2D::Context& cv, const RescueFoot& foot, const std::vector<Menus::Button>& buttons) {
    const bool pulse = foot.pulse;
    cv.SetTransform(foot.ratio, 0, 0, foot.ratio, 0, 0);
    for (size_t k = 0; k < buttons.size(); ++k) {
        const Menus::Button& bt = buttons[k];
        const int i = static_cast<int>(k);
        Ui::ButtonLook look;
        look.focused = foot.hover == i || (foot.focusNav && foot.focusIndex == i);
        // A press shows just while the pointer is still over the button it began on.
        look.pressed = foot.pressed == i && foot.hover == i;
        look.size = 17;
        look.radius = 12;
        if (bt.id == "insta") {
            look.gold = true;
            look.icon = Ui::IconPlay;
            Ui::Button(cv, bt.x, bt.y, bt.w, bt.h, bt.label, look);
            ButtonPadHint(foot, 3, bt);
            continue;
        }
        // A ring 5 outside the button, its opacity swinging between 0.05 and 0.65 with the clock.
        if (pulse) {
            cv.SetStrokeStyle(Paint::Solid(CRgba::Floats(0xDE / 255.0f, 0xA7 / 255.0f, 0x4B / 255.0f,
                                                        static_cast<float>(std::sin(5 * foot.clock) * 0.3 + 0.35))));
            cv.SetLineWidth(4);
            cv.BeginPath();
            cv.RoundRectRadius(bt.x - 5, bt.y - 5, bt.w + 10, bt.h + 10, bt.h / 2 + 5);
            cv.Stroke();
        }
        look.gold = pulse;
        look.radius = bt.h / 2;
        // Tells the lone 168 wide button, which has room for label and hint, from the 52 wide
        // round one beside insta. The round one gets its icon drawn by hand and its pad hint above
        // it.
        if (bt.w > 100) {
            look.icon = Ui::IconRestart;
            Ui::Button(cv, bt.x, bt.y, bt.w, bt.h, bt.label, look);
            ButtonPadHint(foot, 1, bt);
            continue;
        }
        Ui::Button(cv, bt.x, bt.y, bt.w, bt.h, "", look);
        Ui::DrawIcon(cv, Ui::IconRestart, bt.x + bt.w / 2 - 11, bt.y + (bt.h - 3) / 2 - 11, 22, Ui::Ink,
                     pulse ? Ui::HexColour("FFF2D6") : Ui::Cream);
        if (foot.padInUse) {
            const int glyph = PadGlyph(foot.padFamily, 1);
            foot.queueGlyph(glyph, bt.x + (bt.w - CapWidth(glyph, 16)) / 2, bt.y - 6 - 18.56, 16, 0xFFF0FCFFu);
        }
    }
}

}  // namespace Nivo

// The pins rescue screen: backdrop, frame, the board fitted under it, and the bottom line.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;
using namespace Rescue;

// Draws one frame of the pins round, from the backdrop to the bottom line, reading the round's
// state without advancing it. The header and status are laid out first because their returned
// heights decide where the board can begin. The board is then fitted into what is left, and
// everything between Save and the last Restore is drawn in board units, 360 wide by 610 high.
// Within it, later layers cover earlier ones: panel, pits, walls, survivor, balls, effects, pins.
// The bottom line goes back to view units, and its content follows from whether the round has
// ended, a pin was pulled or the keys are in use.
void RescueGame::RenderPins(double t) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const double s = UiScale(), W = frame.viewW, H = frame.viewH;
    const SkyLook sky = DrawRescueBackdrop(t, false);

    const int32_t need = round.need;
    const double header = DrawRescueHeader(RescueEyebrow(round.pin_level->eyebrow), round.pin_level->title,
                                           [&](double x, double y) {
                                               // The count stops at the need, so 23 delivered of 20
                                               // reads 20/20.
                                               const std::string count = std::to_string(std::min(round.delivered, need)) +
                                                                         "/" + std::to_string(need);
                                               Say(canvas, count, x, y - 6 * s, Ui::Terra, 800, 18 * s, 2, 1);
                                               Say(canvas, RescueText("rescue.heat", {}), x, y + 12 * s, Ui::Muted, 600,
                                                   11 * s, 2, 1);
                                           });
    const double y0 = DrawRescueStatus(header);

    const bool survivorRescue = round.plan.survivor >= 0 && !frame.autoplay;
    // Height kept free below the board. With s = 1, no inset and lowerCard at 1, a survivor's
    // rescue reserves 170 and one without a survivor 100.
    const double reserve = (frame.autoplay ? 46 : 100) * s + frame.insets[2] + (survivorRescue ? 70 * lowerCard : 0);
    const double avail = H - (12 * s + y0) - reserve;
    // The tighter of the two fits wins. An 800 x 800 view with y0 = 100, s = 1 and a reserve of
    // 100 leaves 588, so the scale is 588 / 610, about 0.96, rather than 780 / 360. The 0.01 floor
    // keeps the scale positive when no room is left.
    const double scale = std::max(0.01, std::min(avail / 610, (W - 20) / 360));
    // Spare height is split evenly above and below. The max with 0 keeps the board from sliding up
    // over the header.
    const double bx = (W - 360 * scale) / 2, by = 12 * s + y0 + std::max((avail - 610 * scale) / 2, 0.0);
    // boardView holds the same scale and offset as the canvas transform below: view = offset +
    // scale * board. Change both together, or the stored mapping no longer matches the picture.
    boardView.scale = scale;
    boardView.x = bx;
    boardView.y = by;
    boardView.valid = true;

    canvas.Save();
    canvas.Translate(bx, by);
    canvas.Transform(scale, 0, 0, scale, 0, 0);
    // Back panel and its snow dots.
    Draw::RoundRectPath(canvas, 30, 30, 300, 550, 10);
    canvas.SetFillStyle(Paint::FromGradient(Gradient::Linear(0, 30, 0, 580).AddColorStop(0, sky.top).AddColorStop(1, sky.bottom)));
    canvas.Fill();
    // Positions come from the index alone, so the dots stay put between frames. For i = 5 the
    // centre is (125, 165) and the radius 4. The moduli keep each dot inside the panel.
    for (int i = 0; i < 40; ++i)
        FillCircle(canvas, (73 * i) % 280 + 40, (131 * i) % 530 + 40, i % 3 + 2, Colour(255, 255, 255, 13.0 / 255));
    const BonusRounds::PinLevel& level = *round.pin_level;
    // Pits, walls and the target share one rectangle type but use its numbers differently. A pit
    // is two opposite corners, a wall is the two ends of a line, and the target is a corner with a
    // width and height.
    for (const BonusRounds::Rect& p : level.pits) {
        canvas.SetFillStyle(Paint::FromGradient(Gradient::Linear(0, p.b, 0, p.d)
                                                    .AddColorStop(0, Hex("081012", 51.0 / 255))
                                                    .AddColorStop(1, Hex("081012", 217.0 / 255))));
        canvas.FillRect(p.a, p.b, p.c - p.a, p.d - p.b);
    }
    canvas.SetLineCap(Vorn::Canvas2D::kRoundCap);
    for (const BonusRounds::Rect& w : level.walls) {
        Line(canvas, w.a, w.b, w.c, w.d, Hex("5E594F"), 18);
        Line(canvas, w.a, w.b, w.c, w.d, Hex("A39C8C"), 12);
        // Snow lies on walls that are not too steep: 40 across and 50 down gets a cap (60 > 50),
        // 30 across and 50 down does not (45 < 50).
        if (std::fabs(w.c - w.a) * 1.5 > std::fabs(w.d - w.b))
            Line(canvas, w.a + 2, w.b - 6, w.c - 2, w.d - 6, Hex("F7FBFA", 217.0 / 255), 3);
    }
    // The survivor at the middle of the target's bottom edge.
    {
        const BonusRounds::Rect& tg = level.target;
        Draw::PersonStyle style;
        Draw::SurvivorStyle(style, round.plan.survivor >= 0 ? round.plan.survivor : 8);
        style.time = t;
        // Winning is not enough by itself; the round must also have ended before the figure thaws.
        // It then walks on the spot until after_end reaches 1.5.
        const bool freed = round.ended && round.won;
        style.frozen = !freed;
        style.walking = freed && round.after_end < 1.5;
        style.walkPhase = round.after_end * 10;
        canvas.Save();
        canvas.Translate(tg.a + tg.c / 2, tg.b + tg.d);
        canvas.Transform(1.35, 0, 0, 1.35, 0, 0);
        Draw::Person(canvas, 0, 0, style);
        // Drawn after the person so that it lies over the figure. 5 of 20 delivered passes 0.2,
        // and the value stops at 0.8. The max with 1 avoids dividing by a need of zero.
        if (!freed) Draw::FrostShell(canvas, 0, 0, 0.8 * std::min(static_cast<double>(round.delivered) / std::max(1, need), 1.0), t);
        canvas.Restore();
    }
    for (const BonusRounds::Ball& b : round.balls) {
        if (b.kind == 1) {
            canvas.SetCompositeMode(1);
            canvas.BeginPath();
            Circle(canvas, b.x, b.y, 16);
            canvas.SetFillStyle(Paint::FromGradient(Gradient::Radial(b.x, b.y, 0, b.x, b.y, 16)
                                                        .AddColorStop(0, Hex("F0963C", 115.0 / 255))
                                                        .AddColorStop(1, Hex("F0963C", 0))));
            canvas.Fill();
            // The glow's composite mode must be put back before the ball's core, or the rest of
            // the board would be painted with it too.
            canvas.SetCompositeMode(0);
            canvas.BeginPath();
            Circle(canvas, b.x, b.y, 6.5);
            canvas.SetFillStyle(Paint::FromGradient(Gradient::Radial(b.x - 2, b.y - 2, 0, b.x, b.y, 6.5)
                                                        .AddColorStop(0, Hex("FFE3A0"))
                                                        .AddColorStop(0.6, Hex("F0A040"))
                                                        .AddColorStop(1, Hex("C8552E"))));
            canvas.Fill();
        } else {
            FillCircle(canvas, b.x, b.y, 6.5, Hex("F7FBFA"));
            FillCircle(canvas, b.x + 1.5, b.y + 2, 3.575, Hex("A0BEC3", 115.0 / 255));
        }
    }
    for (const BonusRounds::Effect& e : round.fx) {
        // Fades from 1 to 0 as the age reaches 0.7. An 's' effect at age 0.35 has risen 14, has
        // radius 13 and opacity 0.3.
        const double f = 1 - e.age / 0.7;
        if (e.kind == 's') FillCircle(canvas, e.x, e.y - 40 * e.age, 20 * e.age + 6, Hex("E6F0F2", 0.6 * f));
        else if (e.kind == 'a') FillCircle(canvas, e.x, e.y + 30 * e.age, std::max(0.0, 6.5 * f), Hex("4E5654", f));
        else
            for (int k = 0; k < 4; ++k)
                FillCircle(canvas, e.x + 30 * e.age * std::cos(1.6 * k), e.y - 30 * e.age + 12 * e.age * std::sin(1.6 * k), 2,
                           Hex("FAD278", f));
    }
    for (size_t i = 0; i < round.pin_states.size(); ++i) {
        const BonusRounds::PinState& p = round.pin_states[i];
        if (p.slide >= 1) continue;
        // The ring names the end the pin is pulled by, and the direction runs from the other end
        // toward it. A pin of zero length gets a zero direction instead of a division by zero.
        const bool a = p.ring == 'a';
        double x1 = p.x1, y1 = p.y1, x2 = p.x2, y2 = p.y2;
        const double dx = a ? x1 - x2 : x2 - x1, dy = a ? y1 - y2 : y2 - y1, len = std::hypot(dx, dy);
        const double ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
        // Slow at both ends of the slide: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
        // The travel is the pin's length plus 40, so a pin clears its old place before it stops
        // being drawn.
        const double sl = p.slide, e = sl < 0.5 ? 2 * sl * sl : 1 - (2 - 2 * sl) * (2 - 2 * sl) / 2;
        const double move = (len + 40) * e;
        x1 += ux * move, y1 += uy * move, x2 += ux * move, y2 += uy * move;
        canvas.SetGlobalAlpha(1 - 0.6 * sl);
        Line(canvas, x1, y1, x2, y2, Hex("8A6420"), 11);
        Line(canvas, x1, y1, x2, y2, Hex("DEA74B"), 7);
        Line(canvas, x1, y1 - 2, x2, y2 - 2, Hex("FFF0C8", 153.0 / 255), 2);
        // Taken from the shifted ends, so the ring travels with its pin, 14 beyond the end.
        const double rx = (a ? x1 : x2) + ux * 14, ry = (a ? y1 : y2) + uy * 14;
        if (!p.pulled && static_cast<int32_t>(i) == pinFocus && !frame.autoplay) {
            StrokeCircle(canvas, rx, ry, 19, Ui::Paper, 3);
            StrokeCircle(canvas, rx, ry, 23, Ui::Ice, 2);
        }
        StrokeCircle(canvas, rx, ry, 10, Hex("8A6420"), 8);
        StrokeCircle(canvas, rx, ry, 10, Hex("DEA74B"), 5);
        // Until the first pull, the halos pulse between 0 and 0.7 opacity, with the index
        // offsetting each pin's phase.
        if (!round.pulled_any && !p.pulled)
            StrokeCircle(canvas, rx, ry, 17, Hex("FFFCF0", std::clamp(0.35 + 0.35 * std::sin(static_cast<double>(i) + 5 * t), 0.0, 1.0)), 2);
        canvas.SetGlobalAlpha(1);
    }
    canvas.SetLineCap(Vorn::Canvas2D::kButtCap);
    canvas.Restore();

    // The bottom line.
    const double bottom = H - frame.insets[2] - (survivorRescue ? 70 * lowerCard : 0) - 24 * s;
    const bool focusShown = pinFocus >= 0 && (frame.keysInUse || frame.padInUse) && !frame.autoplay;
    if (!round.ended && !round.pulled_any && !frame.autoplay) {
        // The font must be set before wrapping, and its weight and size must match the Say call
        // below, or the lines would be broken for a different width.
        SetFontWeight(canvas, 600, 13.5 * s);
        const std::vector<std::string> lines = WrapLines(canvas, level.text, std::min(420 * s, W - 32));
        // Lines stack upward from the bottom: with three lines and s = 1 they sit 38, 19 and 0
        // above it.
        for (size_t i = 0; i < lines.size(); ++i)
            Say(canvas, lines[i], W / 2, bottom - 19 * s * static_cast<double>(lines.size() - 1 - i), Hex("FFFCF0", 209.0 / 255),
                600, 13.5 * s, 1, 1);
    } else if (!round.ended && focusShown) {
        DrawRescueKeys(W / 2, bottom, false);
    } else {
        std::string line;
        if (round.ended) {
            // The script's entry may be null, which gives an empty line.
            const char* won = NewestScripts().rescues.results[0];
            line = round.won ? (won ? won : "") : round.result_text;
        } else {
            line = RescueText("rescue.pins_hint", {Flag(pinFocus >= 0), Flag(round.pulled_any)});
        }
        Say(canvas, line, W / 2, bottom, Ui::Paper, 700, 14 * s, 1, 1);
    }
}

}  // namespace Nivo

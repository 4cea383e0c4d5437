// The frame every rescue screen shares: the header card with its eyebrow and title, the status
// row with the reward and clock pills, the key hints, and the texts under a tall board.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "Engine/Platform/Ascii.h"
#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Rescue::Colour;

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;

using Rescue::Hex;
using Rescue::Say;
using Rescue::WrapLines;

namespace {

void FillWith(Vorn::Canvas2D::Context& c, const Colour& colour) {
    c.SetFillStyle(Paint::Solid(colour));
    c.Fill();
}

// Kinds 0, 1 and 2 have their own names, and other values read as "nails". The word goes into the
// eyebrow and reward texts as an argument.
const char* KindName(int32_t kind) {
    return kind == 0 ? "pins" : kind == 1 ? "run" : kind == 2 ? "bath" : "nails";
}

}  // namespace

double RescueGame::UiScale() const { return Rescue::UiScaleOf(frame.viewW, frame.viewH); }

// The frame is taken from the host once, before anything is drawn, because UiScale and the drawing
// helpers read the member rather than the host. Calling a helper without this step would lay it
// out for the previous view.
void RescueGame::RenderRescue(double t) {
    frame = host.Frame();
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    Rescue::Said.clear();
    // This replaces the transform instead of multiplying it, so nothing left by earlier drawing
    // adds up. With a ratio of 2, a point at 100 in view units lands on pixel 200. Alpha, dashes
    // and joins are reset for the same reason.
    canvas.SetTransform(frame.ratio, 0, 0, frame.ratio, 0, 0);
    canvas.SetGlobalAlpha(1);
    canvas.SetLineDash({});
    canvas.lineJoin = Vorn::Canvas2D::kMiterJoin;
    switch (round.kind) {
        case BonusRounds::kPins: RenderPins(t); break;
        case BonusRounds::kBath: RenderCarve(t); break;
        case BonusRounds::kNails: RenderNails(t); break;
        default: RenderRun(t); break;
    }
    canvas.ResetTransform();
}

// The survivor's name stays empty when the plan has no survivor, the sim is not live, or the
// chapter or survivor lies outside the name table.
std::string RescueGame::RescueEyebrow(const std::string& levelEyebrow) {
    const Sim& sim = host.RescueSim();
    const int32_t who = round.plan.survivor;
    std::string name;
    if (who >= 0 && host.SimLive()) {
        const auto& names = CurrentData().survivor_names;
        // Endless runs take the last row of names: with five rows that is index 4. An empty table
        // gives -1, which the range check below turns away.
        const int32_t chapter = sim.config.endless ? static_cast<int32_t>(names.size()) - 1 : sim.config.chapter;
        if (chapter >= 0 && chapter < static_cast<int32_t>(names.size()) &&
            who < static_cast<int32_t>(names[static_cast<size_t>(chapter)].size()))
            name = names[static_cast<size_t>(chapter)][static_cast<size_t>(who)];
    }
    return RescueText("rescue.eyebrow", {Str(KindName(round.kind)), Num(who), Num(round.plan.rescue + 1),
                                         Num(static_cast<double>(sim.survivors.size())), Str(name), Str(levelEyebrow)});
}

Rescue::SkyLook RescueGame::RescueSky(bool night) const {
    const Sim& sim = host.RescueSim();
    // For survivor -2 the night flag is ignored. Adding 8 between the two remainders keeps the
    // index within 0 to 7 even for a negative day: day 20000 gives 0, and day -3 gives -3, then 5.
    if (round.plan.survivor == -2) return Rescue::SkyOf(((host.RescueDay() % 8) + 8) % 8, false);
    return Rescue::SkyOf(sim.config.endless ? 0 : sim.config.chapter, night);
}

Rescue::SkyLook RescueGame::DrawRescueBackdrop(double t, bool night) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const Rescue::SkyLook sky = RescueSky(night);
    Rescue::WideBackdrop(canvas, frame.viewW, frame.viewH, sky);
    if (sky.snowing) Rescue::SnowFall(canvas, frame.viewW, frame.viewH, t);
    return sky;
}

void RescueGame::OpenTallBoard(const BoardView& view, const Rescue::SkyLook& sky, double dotAlpha) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    canvas.Save();
    // From here on coordinates are board units. The outer save covers this transform and the inner
    // one only the clip, so after one restore the caller can still draw in board units outside the
    // panel.
    canvas.Translate(view.x, view.y);
    canvas.Transform(view.scale, 0, 0, view.scale, 0, 0);
    canvas.Save();
    Draw::RoundRectPath(canvas, 30, 30, 300, 546, 10);
    canvas.Clip();
    canvas.SetFillStyle(Paint::FromGradient(Gradient::Linear(0, 30, 0, 576).AddColorStop(0, sky.top).AddColorStop(1, sky.bottom)));
    canvas.FillRect(30, 30, 300, 546);
    // The dots are computed from k alone, so they stay put from frame to frame. Dot 1 sits at
    // (113, 171) with radius 3. The remainders keep centres within 40 to 319 across and 40 to 569
    // down, inside the panel.
    for (int k = 0; k < 40; ++k) Rescue::FillCircle(canvas, (73 * k) % 280 + 40, (131 * k) % 530 + 40, k % 3 + 2, Colour(255, 255, 255, dotAlpha));
}

// G is the height left under the header and R the part of it kept free at the bottom. The board
// takes the largest scale at which 312 x 558 units fit both ways, with 10 view units kept at
// either side.
RescueGame::BoardView RescueGame::FitTallBoard(double top, double banner, bool noBanner, double& panel) const {
    const double u = UiScale(), W = frame.viewW, H = frame.viewH;
    const double head = 12 * u + top, G = H - head;
    double R = (noBanner ? 46 : 100) * u + frame.insets[2] + banner;
    double P = 0;
    // On a wide view the texts can stand beside the board, so less height is reserved below it.
    // With u = 1, a 1280 x 720 view, top at 70 and no insets or banner, G is 638, s2 is 624 / 558
    // = 1.118 and room is about 863, so the panel gets its limit of 340. With less than 200 * u of
    // room the narrow layout stays.
    if (W > 1.15 * H) {
        const double R2 = frame.insets[2] + banner + 14 * u;
        const double s2 = std::min((G - R2) / 558, (W - 20) / 312);
        const double room = W - frame.insets[1] - frame.insets[3] - 312 * s2 - 28 * u - 40 * u;
        if (room >= 200 * u) {
            P = std::min(room, 340 * u);
            R = R2;
        }
    }
    // The floor keeps the scale positive when the header and the reserve take more height than the
    // view has.
    const double s = std::max(0.01, std::min((G - R) / 558, (W - 20) / 312));
    // The board spans 24 to 336 across and 24 to 582 down in its own units, so its middle is at
    // 180 and its top at 24. Subtracting these, scaled, turns the wanted screen position into an
    // origin. With a side panel, board, gap and panel are centred as one group.
    const double x0 = (P > 0 ? (W - 312 * s - 28 * u - P) / 2 + 156 * s : W / 2) - 180 * s;
    const double y0 = std::max(0.0, (G - R - 558 * s) / 2) + head - 24 * s;
    panel = P;
    return {s, x0, y0, 1, true};
}

// Returns the card's bottom edge, so that a following row can be placed under it. The optional
// callback draws at the right end and receives the inner right edge and the card's vertical
// middle.
double RescueGame::DrawRescueHeader(const std::string& eyebrow, const std::string& title,
                                 const std::function<void(double, double)>& right) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const double s = UiScale(), W = frame.viewW;
    const double w = std::min(440 * s, W - 24), h = 58 * s, x = (W - w) / 2, y = frame.insets[0] + 12 * s, r = 14 * s;
    // The shadow goes first and 4 * s lower, so the card painted next leaves only its lower rim
    // showing.
    Draw::RoundRectPath(canvas, x, y + 4 * s, w, h, r);
    FillWith(canvas, Colour(0x18, 0x2B, 0x27, 46.0 / 255));
    Draw::RoundRectPath(canvas, x, y, w, h, r);
    FillWith(canvas, Ui::Paper);
    canvas.SetStrokeStyle(Paint::Solid(Ui::Line));
    canvas.SetLineWidth(2);
    // Filling leaves the path in place, so the outline follows the card just filled.
    canvas.Stroke();
    const std::string upper = Vorn::Util::ToAsciiUpper(eyebrow);
    Say(canvas, upper, x + 16 * s, y + 22 * s, Ui::Ice, 700, 11.5 * s, 0, 0);
    Say(canvas, title, x + 16 * s, y + 45 * s, Ui::Ink, 800, 19 * s, 0, 0);
    if (right) right(x + w - 16 * s, y + h / 2);
    return y + h;
}

double RescueGame::DrawRescueStatus(double y) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const NivoSave& save = host.RescueSave();
    const int32_t who = round.plan.survivor;
    // Without a survivor there is no row, and y comes back unchanged, so whatever follows moves
    // up. The value -2 still gets its reward text.
    if (who < 0 && who != -2) return y;
    const double s = UiScale(), W = frame.viewW;
    const int32_t day = host.RescueDay();
    // This is the streak as it counts today. With a last day of 19999 and a streak of 3, day 20000
    // shows 4. If the last day is already 20000 it shows 3, and after a gap it starts again at 1.
    const int32_t streak = day == save.daily_last + 1 ? save.daily_streak + 1 : day == save.daily_last ? save.daily_streak : 1;
    const GameData& data = CurrentData();
    // The streak is held between 1 and daily_max_days before it pays. With a base of 10, 5 per day
    // and a limit of 7 days, a streak of 9 gives 10 + 5 * 7 = 45.
    const int32_t embers = data.daily_base + data.daily_per_day * std::min(std::max(streak, 1), data.daily_max_days);
    UiArg gift;
    if (round.plan.gift > 0) {
        // Gifts 1 to 4 read their own row, and higher numbers fall back to row 0. A null entry
        // becomes an empty text, because a string must not be built from a null pointer.
        const auto& perk = NewestScripts().rescues.perks[static_cast<size_t>(round.plan.gift < 5 ? round.plan.gift : 0)];
        gift = Str(perk[0] ? perk[0] : "");
    }
    const std::string text = RescueText("rescue.reward", {Str(KindName(round.kind)), Flag(who == -2), Num(embers),
                                                          Num(streak), gift, Num(round.plan.logs), Num(round.plan.cap)});
    const double ph = 26 * s, cy = y + 8 * s + 13 * s;
    SetFontWeight(canvas, 700, 13 * s);
    const bool hasFont = canvas.font >= 0 && canvas.font < static_cast<int>(canvas.fonts.size());
    const double rw = (hasFont ? canvas.MeasureText(text) : 0) + 30 * s;
    const bool hasClock = round.clock > 0;
    // The reward pill moves left by half of the gap plus the clock pill, 43 * s, so that the two
    // together are centred in the view.
    const double rc = hasClock ? W / 2 - (8 * s + 78 * s) / 2 : W / 2;
    Draw::Panel(canvas, rc, cy, rw, ph, Ui::HexColour("FFF2D6"), Ui::Gold, 0);
    Say(canvas, text, rc, cy + 0.5, Ui::Ink, 700, 13 * s, 1, 1);
    if (hasClock) {
        // Once the round has ended the clock stands at the moment of its end, even if round.t
        // moves on.
        const double spent = round.ended ? round.end_t : round.t;
        const double remaining = std::max(0.0, round.clock - spent);
        // The warning colours come at 6 or less remaining. A won round turns calm again whatever
        // was left, while a lost one keeps the warning but no longer pulses.
        const bool calm = remaining > 6 || (round.ended && round.won);
        const Colour ink = calm ? Ui::Ice : Ui::Terra;
        const Colour fill = calm ? Ui::Paper : Ui::HexColour("FBE3DA");
        const double left = rc + rw / 2 + 8 * s, pw = 78 * s, pcx = left + pw / 2;
        canvas.Save();
        if (!calm && !round.ended) {
            // Cutting off the negative half of the sine makes the pill swell by up to 6 percent
            // and then rest. Moving to its centre before scaling, and back after, keeps it from
            // sliding across the screen.
            const double k = 1 + 0.06 * std::max(std::sin(9 * frame.clock), 0.0);
            canvas.Translate(pcx, cy);
            canvas.Transform(k, 0, 0, k, 0, 0);
            canvas.Translate(-pcx, -cy);
        }
        Draw::Panel(canvas, pcx, cy, pw, ph, fill, Ui::Line, 0);
        if (calm) {
            // A clock of 30 with 15 remaining fills half the bar. The division cannot meet zero,
            // since hasClock requires a clock above 0.
            const double f = std::clamp(remaining / round.clock, 0.0, 1.0);
            const double bh = ph - 6 * s;
            if ((pw - 6 * s) * f > 0) {
                Draw::RoundRectPath(canvas, left + 3 * s, cy - ph / 2 + 3 * s, (pw - 6 * s) * f, bh, bh / 2);
                FillWith(canvas, Colour(0x28, 0x74, 0xAE, 0.14));
            }
        }
        const double fx = left + 15 * s;
        canvas.SetStrokeStyle(Paint::Solid(ink));
        canvas.SetLineWidth(1.8 * s);
        canvas.BeginPath();
        // Each stroke runs through the centre to the opposite side, so three angles 60 degrees
        // apart draw a star of six arms.
        for (double deg : {90.0, 150.0, 210.0}) {
            const double a = deg * 3.14159265358979 / 180;
            canvas.MoveTo(fx + std::cos(a) * 6.5 * s, cy + std::sin(a) * 6.5 * s);
            canvas.LineTo(fx - std::cos(a) * 6.5 * s, cy - std::sin(a) * 6.5 * s);
        }
        canvas.Stroke();
        Say(canvas, Rescue::ClockText(remaining), pcx + 9 * s, cy, ink, 800, 14 * s, 1, 1);
        canvas.Restore();
    }
    return y + 8 * s + 26 * s;
}

void RescueGame::DrawRescueKeys(double x, double y, bool bath) {
    if (bath) DrawKeyHints(x, y, 37, "Hold to dig", "Move");
    else DrawKeyHints(x, y, 38, "Pull", "Select pin");
}

// The side layout is placed from bathView, so that view must be current before this call. P above
// 0 selects the side panel; otherwise the texts stand at the foot, above a banner of height a.
void RescueGame::DrawRescueTexts(bool titleShown, const std::string& title, const std::string& message, const Colour& ink,
                                 bool prompt, double P, double a) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const double u = UiScale(), W = frame.viewW, H = frame.viewH;
    const double s = bathView.scale, x0 = bathView.x, y0 = bathView.y;
    const double width = P > 0 ? P : std::min(420 * u, W - 32);
    // WrapLines gets no font of its own, so the weight and size each text is drawn with are set
    // before it is wrapped.
    SetFontWeight(canvas, 600, 13.5 * u);
    const std::vector<std::string> titleLines = titleShown ? WrapLines(canvas, title, width) : std::vector<std::string>{};
    SetFontWeight(canvas, 700, 14 * u);
    const std::vector<std::string> lines = prompt ? std::vector<std::string>{} : WrapLines(canvas, message, width);
    const double step = 19 * u;
    if (P > 0) {
        const double X = x0 + 336 * s + 28 * u;
        const double n = static_cast<double>(titleLines.size()) + (prompt ? 1 : static_cast<double>(lines.size()));
        const double gap = titleLines.empty() ? 0 : 10 * u;
        // The block is centred on unit 303, the middle of the board's height. Two title lines and
        // one message line at u = 1 take 3 * 19 + 10 = 67, so the first line sits 24 above that
        // middle.
        double y = y0 + 303 * s - (step * n + gap) / 2 + step / 2;
        for (const std::string& l : titleLines) Say(canvas, l, X, y, Hex("FFFCF0", 209.0 / 255), 600, 13.5 * u, 0, 1), y += step;
        y += gap;
        if (prompt) DrawRescueKeys(X + P / 2, y, true);
        for (const std::string& l : lines) Say(canvas, l, X, y, ink, 700, 14 * u, 0, 1), y += step;
    } else {
        const double Y = H - frame.insets[2] - a - 24 * u;
        if (prompt) DrawRescueKeys(W / 2, Y, true);
        const double n = static_cast<double>(lines.size());
        // Lines stack upwards from Y, so the last one keeps its place however many there are. With
        // two lines and a step of 19 they stand at Y - 19 and Y, and the title ends at Y - 38.
        for (size_t i = 0; i < lines.size(); ++i)
            Say(canvas, lines[i], W / 2, Y - step * (n - 1 - static_cast<double>(i)), ink, 700, 14 * u, 1, 1);
        const double firstY = Y - step * std::max(0.0, n - 1) - (lines.empty() ? 0 : step);
        for (size_t i = 0; i < titleLines.size(); ++i)
            Say(canvas, titleLines[i], W / 2, firstY - step * static_cast<double>(titleLines.size() - 1 - i), Hex("FFFCF0", 209.0 / 255),
                600, 13.5 * u, 1, 1);
    }
}

void RescueGame::DrawKeyHints(double x, double y, int32_t hint, const std::string& first, const std::string& second) {
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    const double s = UiScale();
    const double cap = 33 * s / 1.45;
    // Hint 37: dig and move; 38: pull and select. Keys on a keyboard, face buttons on a pad.
    const bool pad = frame.padInUse && activePad >= 0;
    const std::string firstKey = pad ? "A" : Vorn::Input::KeyName(GLFW_KEY_SPACE);
    const std::string secondKey = pad ? (hint == 37 ? "L" : "<>") : (hint == 37 ? "WASD" : "\xE2\x86\x90\xE2\x86\x92");
    SetFontWeight(canvas, 700, 13 * s);
    const bool hasFont = canvas.font >= 0 && canvas.font < static_cast<int>(canvas.fonts.size());
    const auto width = [&](const std::string& t) { return hasFont ? canvas.MeasureText(t) : 0.0; };
    // A key is at least cap wide and grows with its label. At s = 1 cap is about 22.8, so a label
    // 9 wide keeps that width and one 40 wide gets 52.
    const double capW1 = std::max(cap, width(firstKey) + 12 * s), capW2 = std::max(cap, width(secondKey) + 12 * s);
    const double gap = 8 * s;
    // This sum must match the steps of "at" below, piece by piece, or the hints drift off centre
    // in their pill.
    const double total = capW1 + gap + width(first) + 3 * gap + capW2 + gap + width(second);
    const double h = std::max(cap, 22 * s) + 10 * s;
    Draw::RoundRectPath(canvas, x - total / 2 - 12 * s, y - h / 2, total + 24 * s, h, h / 2);
    FillWith(canvas, Ui::Paper);
    double at = x - total / 2;
    // Draws one key at the running position and moves it past the key and its gap, so the calls
    // must follow the order on screen.
    const auto key = [&](const std::string& label, double w) {
        Draw::RoundRectPath(canvas, at, y - cap / 2, w, cap, 6 * s);
        FillWith(canvas, Ui::Line);
        Say(canvas, label, at + w / 2, y, Ui::Ink, 700, 12 * s, 1, 1);
        at += w + gap;
    };
    key(firstKey, capW1);
    Say(canvas, first, at, y, Ui::Ink, 700, 13 * s, 0, 1);
    at += width(first) + 3 * gap;
    key(secondKey, capW2);
    Say(canvas, second, at, y, Ui::Ink, 700, 13 * s, 0, 1);
}

}  // namespace Nivo

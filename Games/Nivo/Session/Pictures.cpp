// The session's pictures: the lone medal of the nivo.medal option, the chapter pictures and the
// hearth item pictures on the session's canvas.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Engine/Platform/Ascii.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/ChapterArt.h"
#include "Games/Nivo/Screens/HearthPreview.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Gradient;
using Vorn::Canvas2D::Paint;

// Paints the session's own pictures: one large medal on a pale backdrop, the embers that fly to a
// target, and the chapter and camp scenes, which are passed on to their painters. ReadMedal turns
// the option text into a tier and an icon for DrawMedal. DrawFlyingEmbers also ages and removes
// the embers it draws, so calling it twice in a frame would make them fly twice as fast.
MedalChoice ReadMedal(const std::string& text) {
    static const int chapters[9] = {11, 28, 29, 15, 19, 16, 34, 8, 3};
    static const int boards[3] = {8, 24, 16};
    static const int feats[16] = {12, 22, 24, 14, 28, 29, 16, 7, 3, 27, 9, 15, 7, 20, 11, 8};
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text, so a kind alone works and
    // number stays 0.
    const std::string kind = text.substr(0, colon);
    long number = 0;
    if (colon != std::string::npos) {
        size_t i = colon + 1;
        while (i < text.size() && Vorn::Util::IsAsciiSpace(static_cast<unsigned char>(text[i]))) ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        // Stops once number reaches 1000000, so it ends at 9999999 at most and cannot overflow;
        // text after the digits is ignored.
        while (i < text.size() && Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(text[i])) && number < 1000000)
            number = number * 10 + (text[i++] - '0');
        if (negative) number = -number;
    }
    // Numbers outside the table take its nearest end: chapter:12 reads the last of the nine
    // entries and chapter:-4 the first.
    auto pick = [&](const int* table, long size) { return table[std::clamp<long>(number, 0, size - 1)]; };
    if (kind == "chapter") return {2, pick(chapters, 9)};
    if (kind == "board") return {1, pick(boards, 3)};
    return {3, pick(feats, 16)};
}

void Session::DrawMedal() {
    using Rgba = Vorn::Canvas2D::Rgba;
    const double W = viewW, H = viewH, S = std::min(W, H), R = 0.3 * S;
    Gradient back = Gradient::Radial(W / 2, 0.42 * H, 0, W / 2, 0.42 * H, 0.75 * S);
    back.AddColorStop(0, Rgba::FromHex("E8F2F9", 1));
    back.AddColorStop(1, Rgba::FromHex("9FC2DE", 1));
    canvas.SetFillStyle(Paint::FromGradient(back));
    canvas.FillRect(0, 0, W, H);
    canvas.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 0.55)));
    for (int i = 0; i < 26; ++i) {
        // The turn is close to the golden angle, so the dots do not line up in spokes. f spreads
        // their distance from 0.2 to 0.47 of S: for i = 2 it is 1.236 - 1 = 0.236, and d is about
        // 0.264 S.
        const double a = 2.399 * i, f = 0.618 * i - std::floor(0.618 * i);
        const double d = (0.2 + 0.27 * f) * S, r = (0.004 + 0.004 * (i % 3)) * S;
        Draw::FillCircle(canvas, W / 2 + d * std::cos(a), H / 2 + d * std::sin(a), r);
    }
    const MedalChoice m = ReadMedal(medal);
    Ui::Medal(canvas, W / 2, H / 2 - 0.2 * R, R, m.tier, true, m.icon);
}

void Session::DrawFlyingEmbers(double dt) {
    using Rgba = Vorn::Canvas2D::Rgba;
    if (embers.empty()) return;
    canvas.SetCompositeMode(1);
    for (FlyingEmber& e : embers) {
        e.time += dt;
        // Below 0 the ember is still waiting out its delay: it ages but is not drawn.
        const double t = (e.time - e.delay) / 0.75;
        if (t < 0) continue;
        // u takes the ember from start to burst point in the first third, while s eases it towards
        // the target. At a = 0.5, u is 1 and s is 0.5: halfway to the target, at the top of the
        // arc, 40 up.
        const double a = std::min(t, 1.0), s = a * a * (3 - 2 * a), u = std::min(3 * a, 1.0);
        const double px = e.startX + (e.burstX - e.startX) * u, py = e.startY + (e.burstY - e.startY) * u;
        const double x = px + (e.targetX - px) * s;
        const double y = py + (e.targetY - py) * s - 40 * std::sin(3.14159265358979323846 * s);
        canvas.SetFillStyle(Paint::Solid(Rgba(246, 190, 90, std::clamp(0.9 * (1 - 0.4 * a), 0.0, 1.0))));
        Draw::FillCircle(canvas, x, y, 3.4 * (1 - 0.5 * a));
        canvas.SetFillStyle(Paint::Solid(Rgba(246, 190, 90, 0.25)));
        Draw::FillCircle(canvas, x, y, 8 * (1 - 0.5 * a));
    }
    canvas.SetCompositeMode(0);
    // The same 0.75 as above, so an ember goes after the pass that drew it at its target with t
    // past 1.
    std::erase_if(embers, [](const FlyingEmber& e) { return e.time - e.delay > 0.75; });
}

void Session::DrawChapterArt(int chapter, double x, double y, double w, double h, double t) {
    ChapterArt::PaintChapter(canvas, chapter, x, y, w, h, t);
}

void Session::DrawCampScene(const HItem& item, double x, double y, double w, double h, bool next) {
    ::Nivo::DrawCampScene(canvas, save, item, x, y, w, h, next, clock, user.reducedEffects);
}

}  // namespace Nivo

// The UI kit's cost in a hearth-like frame. One GL context at 1280 x 720 (run under Xvfb).
//
// Kit frame: 60 buttons (140 px wide) whose two-line labels need shrinking to fit, 40 icons of
// every kind and 12 medals. Yardstick: the same 60 labels, both lines, drawn by the canvas's
// own DrawText at their starting sizes, no fitting, no button faces. Both frames use the same
// canvas, target, Begin and End and the same clock; they alternate after warm-up, so the glyph
// atlas is warm for both. Measured is the main thread's CPU time from Begin to End. Printed are
// min, median and max of the kit frame, the plain frame and the ratio kit / plain, then the
// medians of the calls before End alone (text layout, paths, tessellation: the kit's own work).
// Under Xvfb, End runs Mesa's software rasteriser on this thread, which the kit frame's many
// more vertices pay for.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/UI/NivoUi.h"

using namespace Nivo::Ui;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

void LoadUiFonts(Context& canvas) {
    const std::filesystem::path dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Fonts";
    FaceRegular = canvas.LoadFont((dir / "OpenSans-Regular.ttf").string());
    FaceSemibold = canvas.LoadFont((dir / "OpenSans-Semibold.ttf").string());
    FaceBold = canvas.LoadFont((dir / "OpenSans-Bold.ttf").string());
    FaceExtraBold = canvas.LoadFont((dir / "OpenSans-ExtraBold.ttf").string());
}

double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::vector<std::string> Labels() {
    static const char* mains[] = {"Stacked Logs", "Warm Coat", "Sharp Axe", "Slow Coals", "Fleet Boots",
                                  "Torch Staff", "Ice Spikes", "Oil Lamp", "Wind Cloak", "Snow Horn"};
    static const char* subs[] = {"Level 3 of 5, next 120 embers", "Owned: in use since the storm",
                                 "Locked until the frozen lake", "Watch an ad to unlock it"};
    std::vector<std::string> out;
    for (int i = 0; i < 60; ++i)
        out.push_back(std::string(mains[i % 10]) + " " + std::to_string(i + 1) + "\n" + subs[i % 4]);
    return out;
}

void KitFrame(Context& c, const std::vector<std::string>& labels, double t) {
    for (int i = 0; i < 60; ++i) {
        ButtonLook look;
        look.primary = i % 5 == 0;
        look.accent = i % 5 == 1;
        look.gold = i % 7 == 3;
        look.focused = i == 7;
        look.icon = 1 + i % 41;
        look.radius = 12;
        Button(c, 10 + (i % 8) * 158, 10 + (i / 8) * 62, 140, 56, labels[static_cast<size_t>(i)], look);
    }
    for (int k = 0; k < 40; ++k) DrawIcon(c, 1 + k % 41, 10 + k * 31, 520, 28, Ink, Paper);
    for (int m = 0; m < 12; ++m) Medal(c, 60 + m * 100, 620, 36, m % 4, m % 3 != 0, 1 + (m * 7) % 41);
    (void)t;
}

void PlainFrame(Context& c, const std::vector<std::string>& labels) {
    c.SetFillStyle(Paint::Solid(Ink));
    for (int i = 0; i < 60; ++i) {
        const std::string& l = labels[static_cast<size_t>(i)];
        const size_t feed = l.find('\n');
        const double x = 10 + (i % 8) * 158, y = 10 + (i / 8) * 62;
        c.font = FaceBold;
        c.fontSize = 17;
        c.DrawText(l.substr(0, feed), x + 16, y + 24, c.fillStyle, 0);
        c.font = FaceSemibold;
        c.fontSize = 12.5;
        c.DrawText(l.substr(feed + 1), x + 16, y + 42, c.fillStyle, 0);
    }
}

struct Stats {
    double min, median, max;
};
Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main() {
    if (!Vorn::Testing::HaveDisplay()) {
        std::printf("UiBench: no display\n");
        return 0;
    }
    Vorn::Testing::GLTestContext gl(kWidth, kHeight);
    Context canvas;
    LoadUiFonts(canvas);
    const std::vector<std::string> labels = Labels();
    double callsMs = 0;
    size_t lastVertices = 0, lastCommands = 0;
    auto run = [&](bool kit, double t) {
        gl.BindOffscreen();
        glClear(GL_COLOR_BUFFER_BIT);
        const double start = ThreadMs();
        canvas.Begin(kWidth, kHeight, static_cast<int>(gl.OffscreenFramebuffer()), 1);
        if (kit)
            KitFrame(canvas, labels, t);
        else
            PlainFrame(canvas, labels);
        callsMs = ThreadMs() - start;
        lastVertices = canvas.vertices.size();
        lastCommands = canvas.commands.size();
        canvas.End();
        const double ms = ThreadMs() - start;
        glFinish();
        CutTexts.clear();
        return ms;
    };
    for (int i = 0; i < 30; ++i) run(true, i * 0.016), run(false, i * 0.016);
    {
        // The kit frame's pixels as a digest: a faster kit must leave them as they were.
        run(true, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.OffscreenFramebuffer());
        uint64_t digest = 1469598103934665603ull;
        for (uint8_t b : gl.ReadPixels()) digest = (digest ^ b) * 1099511628211ull;
        std::printf("UiBench: kit frame digest %016llx\n", static_cast<unsigned long long>(digest));
    }
    std::vector<double> kitMs, plainMs, ratio, kitCalls, plainCalls, callsRatio;
    for (int i = 0; i < 300; ++i) {
        const double a = run(true, i * 0.016);
        kitCalls.push_back(callsMs);
        if (i == 0) std::printf("UiBench: kit frame holds %zu vertices in %zu draw commands\n", lastVertices, lastCommands);
        const double b = run(false, i * 0.016);
        plainCalls.push_back(callsMs);
        callsRatio.push_back(kitCalls.back() / std::max(plainCalls.back(), 1e-6));
        kitMs.push_back(a);
        plainMs.push_back(b);
        ratio.push_back(a / std::max(b, 1e-6));
    }
    const Stats k = Summary(kitMs), p = Summary(plainMs), r = Summary(ratio);
    const Stats kc = Summary(kitCalls), pc = Summary(plainCalls), cr = Summary(callsRatio);
    std::printf("UiBench: kit frame (60 fitted buttons, 40 icons, 12 medals) CPU ms min %.3f median %.3f max %.3f\n",
                k.min, k.median, k.max);
    std::printf("UiBench: plain DrawText of the same labels CPU ms min %.3f median %.3f max %.3f\n", p.min, p.median,
                p.max);
    std::printf("UiBench: ratio kit / plain min %.2f median %.2f max %.2f (aim: kit <= 2 ms and <= 4x)\n", r.min,
                r.median, r.max);
    std::printf("UiBench: of which the calls before End: kit median %.3f ms, plain median %.3f ms\n", kc.median,
                pc.median);
    // The calls before End are the kit's own processor work; End is mostly the software driver's.
    std::printf("UiBench: the kit's own part (calls before End) CPU ms min %.3f median %.3f max %.3f; ratio kit / "
                "plain min %.2f median %.2f max %.2f (aim: <= 2 ms and <= 4x)\n",
                kc.min, kc.median, kc.max, cr.min, cr.median, cr.max);
    return 0;
}

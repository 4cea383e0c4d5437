// The camp painters' cost in a full camp frame. One GL context at 1280 x 720 (run under Xvfb).
//
// Yardstick: the same frame with only the ground fill: the same canvas, target, Begin and End,
// read-back fence (glFinish) and clock. The camp frame adds the furnace, the banner, 40
// buildings of every kind (huts, towers, sheds, torches, cook houses, roads), 24 people with
// animated coat patterns, 120 trees, the camp pile and 8 outlines with their logs. The two
// frames alternate after warm-up; printed are min, median and max over the rounds of the
// painters' cost (camp minus ground, in ms) and of the ratio camp / ground. The time given to
// the painters is the same in both and moves each round so the animations run. The calls up to
// the canvas's End (the CPU part: path building and tessellation) are printed on their own for
// both frames too; under Xvfb the GL part runs in Mesa's software rasteriser.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"

using namespace Nivo::Draw;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPatterns[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

double Hash(int i) { return std::fmod(std::sin(i * 12.9898) * 43758.5453, 1.0) * 0.5 + 0.5; }

void Ground(Context& c) {
    c.SetTransform(1, 0, 0, 1, 0, 0);
    c.SetFillStyle(Paint::Solid(Rgba(221, 231, 234, 1)));
    c.FillRect(0, 0, kWidth, kHeight);
}

void Camp(Context& c, double t) {
    Ground(c);
    // The world view: the camp fire at the centre, 0.55 pixels a unit.
    c.SetTransform(0.55, 0, 0, 0.55, kWidth / 2.0, kHeight / 2.0);
    for (int i = 0; i < 120; ++i) {
        const double a = i * 2.399, r = 520 + 540 * Hash(i);
        Tree(c, std::cos(a) * r * 1.6, std::sin(a) * r * 0.9, 0.8 + 0.4 * Hash(i + 7), i % 9 == 0, i % 13 == 0 ? 0.6 : 1,
             i % 17 == 0 ? 0.5 : 0, t);
    }
    CampFire(c, FurnaceLook{2, 1, 20}, t);
    Banner(c, -88, 14, t);
    CampPile(c, 14);
    for (int i = 0; i < 40; ++i) {
        const double a = i * 0.157 + 0.3, r = 260 + 160 * (i % 3);
        const double x = std::cos(a) * r * 1.5, y = std::sin(a) * r * 0.8;
        switch (i % 6) {
            case 0: CabinAt(c, x, y, 2, i % 4, true); break;
            case 1: TowerAt(c, x, y, 2, true, t); break;
            case 2: ShedAt(c, x, y, 2); break;
            case 3: TorchAt(c, x, y, 2, i % 4 == 0 ? 0 : 3, 6, t, true); break;
            case 4: CookfireAt(c, x, y, 2, true, t); break;
            default: Road(c, x, y, x + 120, y + 30, 22); break;
        }
    }
    for (int i = 0; i < 8; ++i)
        OutlinePadAt(c, OutlineLook{-500.0 + i * 140, 560, 110, 90, 10, i, i % 7}, t, i == 3 ? 1 : 0);
    for (int i = 0; i < 24; ++i) {
        PersonStyle s;
        SurvivorStyle(s, i);
        s.pattern = kPatterns[i % 18];
        s.patternColor = Rgba::FromHex("FAF5E6", 1);
        s.time = t + i;
        s.walking = i % 2 == 0;
        s.walkPhase = t * 13 + i;
        s.facing = i % 3 - 1;
        s.logs = i % 5 == 0 ? 6 : 0;
        s.hatKind = i % 5;
        const double a = i * 0.7, r = 150 + 12 * i;
        Person(c, std::cos(a) * r, std::sin(a) * r * 0.6, s);
    }
}

double lastDrawMs = 0;  // the painters' calls alone, before the canvas hands its batch to GL
size_t lastTriangles = 0;

double Frame(Context& c, unsigned target, bool camp, double t) {
    const auto start = Vorn::Testing::ProcessCpuClock::now();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    c.Begin(kWidth, kHeight, static_cast<int>(target), 1);
    if (camp)
        Camp(c, t);
    else
        Ground(c);
    lastTriangles = c.indices.size() / 3;
    lastDrawMs = std::chrono::duration<double, std::milli>(Vorn::Testing::ProcessCpuClock::now() - start).count();
    c.End();
    glFinish();
    return std::chrono::duration<double, std::milli>(Vorn::Testing::ProcessCpuClock::now() - start).count();
}

void Print(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%-22s min %8.3f  median %8.3f  max %8.3f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Vorn::Testing::GLTestContext gl(kWidth, kHeight);
    gl.BindOffscreen();
    Context canvas;
    const unsigned target = gl.OffscreenFramebuffer();
    for (int i = 0; i < 10; ++i) Frame(canvas, target, true, i / 60.0), Frame(canvas, target, false, i / 60.0);

    std::vector<double> cost, ratio, campMs, groundMs, drawMs, groundDrawMs;
    for (int i = 0; i < rounds; ++i) {
        const double t = 1 + i / 60.0;
        const double a = Frame(canvas, target, true, t);
        drawMs.push_back(lastDrawMs);
        const size_t triangles = lastTriangles;
        const double b = Frame(canvas, target, false, t);
        groundDrawMs.push_back(lastDrawMs);
        if (i == 0) std::printf("camp frame: %zu triangles in the canvas batch\n", triangles);
        campMs.push_back(a), groundMs.push_back(b);
        cost.push_back(a - b), ratio.push_back(a / b);
    }
    std::printf("Nivo camp painters, %d rounds, %dx%d\n", rounds, kWidth, kHeight);
    Print("camp frame", campMs, "ms");
    Print("ground-only frame", groundMs, "ms");
    Print("painters' cost", cost, "ms (budget 8 ms)");
    Print("camp / ground", ratio, "x");
    // The same split on both sides: the calls up to End (path building and tessellation on the
    // CPU), without the GL work that End hands to the driver.
    Print("camp calls", drawMs, "ms");
    Print("ground calls", groundDrawMs, "ms");
    std::sort(cost.begin(), cost.end());
    return cost[cost.size() / 2] <= 8 ? 0 : 1;
}

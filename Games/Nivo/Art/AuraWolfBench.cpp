// Wolves and auras in a frame, and the gait's cost. One GL context at 1280 x 720 (run under Xvfb).
//
// Frame yardstick: the same frame with only the ground fill (same canvas, target, Begin and
// End, glFinish and clock). The measured frame adds 16 wolves posed by their gait and two worn
// auras of 64 particles a layer (rise, orbit, whirl, spiral, burst and a frost ring with a glow),
// painted in all three passes. Rounds alternate after warm-up; printed are min, median and max
// of the added cost (ms), of the ratio, and of the calls up to End on both sides. The gait
// yardstick is nothing: BuildPoses for 64 moving wolves is timed on its own (ms a call).
// Most of the added cost is the software rasteriser's, so the processor's part gets its own
// line: the main thread's CPU time in the frame less its time inside OpenGL calls (the painters,
// paths and tessellation, without the driver's vertex work), full frame less ground frame. A last
// line times the same painting into a canvas without OpenGL at all.
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Games/Nivo/Art/NivoAura.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"

using namespace Nivo::Draw;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
using Clock = Vorn::Testing::ProcessCpuClock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

Nivo::AuraLook MakeAura(float hue) {
    using K = Nivo::AuraLayerKind;
    Nivo::AuraLook aura;
    auto layer = [&](K kind, int shape) {
        Nivo::AuraLayer l;
        l.kind = static_cast<int32_t>(kind);
        l.shape = shape;
        l.count = 64, l.size = 2.4, l.radius = 34, l.height = 70, l.y = 30, l.speed = 0.6, l.light = true;
        l.color = {1, hue, 0.3f, 1};
        l.color2 = {0.4f, 0.7f, 1, 1};
        return l;
    };
    aura.layers = {layer(K::glow, 0), layer(K::rise, 1), layer(K::orbit, 4), layer(K::whirl, 0), layer(K::spiral, 5), layer(K::burst, 2)};
    aura.layers[0].count = 1, aura.layers[0].alpha = 0.3, aura.layers[0].squash = 1;
    aura.layers[3].inner = 20, aura.layers[3].width = 1.4, aura.layers[3].size = 1.6;
    Nivo::AuraLayer ring = layer(K::ground, 13);
    ring.style = static_cast<int32_t>(Nivo::RingStyle::frost);
    aura.layers.push_back(ring);
    return aura;
}

std::vector<WolfTrack> Wolves(int n, double t) {
    std::vector<WolfTrack> wolves(n);
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.39 + 0.2 * t, r = 300 + 40 * (i % 4);
        wolves[i].x = std::cos(a) * r * 1.6, wolves[i].y = std::sin(a) * r * 0.8;
        wolves[i].vx = -std::sin(a) * r * 0.2 * 1.6, wolves[i].vy = std::cos(a) * r * 0.2 * 0.8;
        wolves[i].facing = wolves[i].vx < 0 ? -1 : 1;
        wolves[i].attacking = i % 5 == 0;
    }
    return wolves;
}

void Ground(Context& c) {
    c.SetTransform(1, 0, 0, 1, 0, 0);
    c.SetFillStyle(Paint::Solid(Rgba(221, 231, 234, 1)));
    c.FillRect(0, 0, kWidth, kHeight);
}

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double lastCalls = 0;
double lastOwn = 0;  // the main thread's CPU time in the frame outside OpenGL calls

// What a frame paints: the ground, and for a full frame the wolves and the auras' three passes.
void Scene(Context& c, bool full, double t, std::vector<WolfGaitState>& states, int32_t& counter,
           const Nivo::AuraLook* auras) {
    Ground(c);
    if (full) {
        c.SetTransform(0.7, 0, 0, 0.7, kWidth / 2.0, kHeight / 2.0);
        WolfScene scene;
        scene.dt = 1.0 / 60, scene.time = t, scene.night = true;
        BuildPoses(states, Wolves(16, t), scene, counter);
        const std::vector<WolfTrack> wolves = Wolves(16, t);
        for (size_t i = 0; i < wolves.size(); ++i) Wolf(c, wolves[i].x, wolves[i].y, states[i].pose);
        AuraState state;
        state.time = t, state.night = 0.5;
        for (int k = 0; k < 2; ++k) {
            const double x = k == 0 ? -120 : 120;
            Aura(c, &auras[k], x, 0, AuraPass::behind, state);
            Aura(c, &auras[k], x, 0, AuraPass::front, state);
        }
        state.lightPass = 0.7;
        for (int k = 0; k < 2; ++k) Aura(c, &auras[k], k == 0 ? -120 : 120, 0, AuraPass::light, state);
    }
}

double Frame(Context& c, unsigned target, bool full, double t, std::vector<WolfGaitState>& states, int32_t& counter,
             const Nivo::AuraLook* auras) {
    const auto start = Clock::now();
    const double cpu = ThreadMs();
    Vorn::Gl::DriverClock::Reset();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    c.Begin(kWidth, kHeight, static_cast<int>(target), 1);
    Scene(c, full, t, states, counter, auras);
    lastCalls = Ms(start, Clock::now());
    c.End();
    glFinish();
    lastOwn = Vorn::Gl::DriverClock::OwnMs(ThreadMs() - cpu);
    return Ms(start, Clock::now());
}

void Print(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%-24s min %8.3f  median %8.3f  max %8.3f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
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
    const Nivo::AuraLook auras[2] = {MakeAura(0.8f), MakeAura(0.4f)};
    std::vector<WolfGaitState> states;
    int32_t counter = 0;
    for (int i = 0; i < 10; ++i) {
        Frame(canvas, target, true, i / 60.0, states, counter, auras);
        Frame(canvas, target, false, i / 60.0, states, counter, auras);
    }
    {
        // What the frames look like, as digests of their pixels at four moments: a faster painter
        // must leave them as they were (the gait states are copied so the rounds start alike).
        std::vector<WolfGaitState> shown = states;
        int32_t shownCounter = counter;
        std::printf("frame digests:");
        for (double t : {0.5, 1.25, 2.0, 3.75}) {
            Frame(canvas, target, true, t, shown, shownCounter, auras);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
            uint64_t digest = 1469598103934665603ull;
            for (uint8_t b : gl.ReadPixels()) digest = (digest ^ b) * 1099511628211ull;
            std::printf(" %016llx", static_cast<unsigned long long>(digest));
        }
        std::printf("\n");
    }
    Vorn::Gl::DriverClock::Install();
    std::vector<double> cost, ratio, calls, groundCalls, ownCost;
    for (int i = 0; i < rounds; ++i) {
        const double t = 1 + i / 60.0;
        const double a = Frame(canvas, target, true, t, states, counter, auras);
        calls.push_back(lastCalls);
        const double own = lastOwn;
        const double b = Frame(canvas, target, false, t, states, counter, auras);
        groundCalls.push_back(lastCalls);
        ownCost.push_back(own - lastOwn);
        cost.push_back(a - b), ratio.push_back(a / b);
    }
    std::printf("Nivo wolves and auras, %d rounds, %dx%d\n", rounds, kWidth, kHeight);
    Print("added cost", cost, "ms (budget 4 ms)");
    Print("frame / ground", ratio, "x");
    Print("wolf and aura calls", calls, "ms");
    Print("ground calls", groundCalls, "ms");
    Print("added processor part", ownCost, "ms (budget 4 ms; main thread CPU outside OpenGL)");

    {
        // The same painting into a canvas that never made its program, so its flushes only empty
        // the batch: our code's CPU time alone, without the driver's calls, their clock readings
        // and what they do to the caches (a steadier figure of the same work; not the budget line).
        Context offline;
        std::vector<WolfGaitState> offStates = states;
        int32_t offCounter = counter;
        auto paint = [&](bool full, double t) {
            const double cpu = ThreadMs();
            offline.SetTransform(1, 0, 0, 1, 0, 0);
            Scene(offline, full, t, offStates, offCounter, auras);
            offline.Flush();
            offline.ClearRampRows();
            return ThreadMs() - cpu;
        };
        for (int i = 0; i < 10; ++i) paint(true, i / 60.0), paint(false, i / 60.0);
        std::vector<double> own;
        for (int i = 0; i < rounds; ++i) {
            const double t = 1 + i / 60.0;
            const double a = paint(true, t);
            own.push_back(a - paint(false, t));
        }
        Print("added part without GL", own, "ms (our code alone, no driver)");
    }

    std::vector<WolfGaitState> many;
    int32_t manyCounter = 0;
    WolfScene scene;
    scene.dt = 1.0 / 60;
    std::vector<double> gait;
    for (int i = 0; i < 200; ++i) {
        scene.time = i / 60.0;
        const std::vector<WolfTrack> wolves = Wolves(64, scene.time);
        const auto s = Clock::now();
        BuildPoses(many, wolves, scene, manyCounter);
        gait.push_back(Ms(s, Clock::now()));
    }
    gait.erase(gait.begin(), gait.begin() + 20);
    Print("BuildPoses, 64 wolves", gait, "ms (budget 0.2 ms)");
    return 0;
}

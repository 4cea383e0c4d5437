// What the sun's shadow map costs the world pass: 600 frames of the courtyard at 1280 x 720 with
// the shadow pass and 600 with the shadow-ready flag cleared (the pass's own no-shadow path),
// interleaved in rounds of 20 so both sides see the same warm driver. Each frame is timed from
// the start of RenderWorld to the end of glFinish. Aim: with shadows at most twice the time.
// On a software OpenGL driver that time is mostly the driver's, so the processor's part (the main
// thread's processor time less its time inside OpenGL calls) is printed beside it, per round.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Corvane/Session/Session.h"

namespace {

constexpr int kW = 1280, kH = 720, kRounds = 30, kPerRound = 20;

namespace GlClock = Vorn::Gl::DriverClock;

double ownMs = 0;  // the processor's part of the frames since it was last cleared

double RenderMs(Corvane::Session& s) {
    GlClock::Reset();
    const double cpu0 = GlClock::ThreadMs();
    const auto t0 = Vorn::Testing::ProcessCpuClock::now();
    s.Update(1.0f / 60.0f, {}, true);
    s.RenderWorld(kW, kH);
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(Vorn::Testing::ProcessCpuClock::now() - t0).count();
    ownMs += GlClock::OwnMs(GlClock::ThreadMs() - cpu0);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    if (!Vorn::Testing::HaveDisplay()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Vorn::Testing::GLTestContext context(kW, kH);
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    Vorn::Games::GameSpec spec;
    spec.id = "corvane";
    spec.dir = "Games/Corvane";
    spec.level = "courtyard.lua";
    Corvane::Session session(false, spec, (Vorn::Testing::ScratchDataFolder() / "bench-records.txt").string());
    const bool shadows = session.shadowReady;
    if (!shadows) {
        std::fprintf(stderr, "the shadow map is not available here\n");
        return 1;
    }
    for (int i = 0; i < 10; ++i) RenderMs(session);  // warm both paths
    session.shadowReady = false;
    for (int i = 0; i < 10; ++i) RenderMs(session);
    GlClock::Install();  // both paths have drawn: epoxy has resolved their entry points

    std::vector<double> with, without, ratios, ownWith, ownWithout, ownRatios;
    for (int round = 0; round < kRounds; ++round) {
        double a = 0, b = 0;
        session.shadowReady = true;
        ownMs = 0;
        for (int i = 0; i < kPerRound; ++i) {
            const double ms = RenderMs(session);
            with.push_back(ms);
            a += ms;
        }
        const double ownA = ownMs / kPerRound;
        session.shadowReady = false;
        ownMs = 0;
        for (int i = 0; i < kPerRound; ++i) {
            const double ms = RenderMs(session);
            without.push_back(ms);
            b += ms;
        }
        const double ownB = ownMs / kPerRound;
        ratios.push_back(a / b);
        ownWith.push_back(ownA);
        ownWithout.push_back(ownB);
        ownRatios.push_back(ownA / ownB);
    }
    session.shadowReady = true;
    std::printf("render_ms per frame, %d frames each, %dx%d, courtyard.lua\n", kRounds * kPerRound, kW, kH);
    std::printf("  %-12s %10s %10s\n", "", "shadows", "none");
    std::printf("  %-12s %10.2f %10.2f\n", "min", *std::min_element(with.begin(), with.end()),
                *std::min_element(without.begin(), without.end()));
    std::printf("  %-12s %10.2f %10.2f\n", "median", Median(with), Median(without));
    std::printf("  %-12s %10.2f %10.2f\n", "max", *std::max_element(with.begin(), with.end()),
                *std::max_element(without.begin(), without.end()));
    std::printf("ratio (shadows / none) per round: min %.2f median %.2f max %.2f (aim: at most 2)\n",
                *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("processor's part a frame, mean of each round: shadows median %.3f ms, none median %.3f ms\n",
                Median(ownWith), Median(ownWithout));
    std::printf("processor's part (shadows / none) per round: min %.2f median %.2f max %.2f (aim: at most 2)\n",
                *std::min_element(ownRatios.begin(), ownRatios.end()), Median(ownRatios),
                *std::max_element(ownRatios.begin(), ownRatios.end()));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    return Median(ratios) <= 2.0 ? 0 : 2;
}

// What the frame loop costs around a session that does nothing, against a bare GLFW loop that
// clears and swaps the same hidden window: both run the same number of frames at the same size,
// without vsync. Rounds alternate between the three; prints min, median and max of each rate and
// of the ratios (loop / bare), each ratio taken within one round.
//
// On a software driver most of a frame is the driver's (the swap's copy, the clears and the
// interface pass rasterised). The processor line compares each side's own part: main-thread CPU
// less the time inside OpenGL calls and inside the swap, which is what a frame costs on a GPU.
//
//   vorn_app_FrameLoopBench [frames a round] [rounds]   (under a display)
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <dlfcn.h>
#include <time.h>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <memory>

#include "Engine/App/FrameLoop.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Window.h"
#include "Engine/Graphics/GlDriverClock.h"

namespace Clock = Vorn::Gl::DriverClock;

namespace {
double g_swapMs = 0;  // main-thread CPU inside the swap since the last reset
}

// Stands in for GLFW's own, so both sides' swaps are timed (the loop swaps inside the engine).
extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    using Swap = void (*)(GLFWwindow*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    const double start = Clock::ThreadMs();
    real(window);
    g_swapMs += Clock::ThreadMs() - start;
}

namespace {

double ProcessMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Round {
    double rate = 0;       // frames a second of the whole process's CPU (the driver's threads too)
    double ownMs = 0;      // the processor's own part a frame
    double processMs = 0;  // the whole process's CPU a frame (the driver's threads too)
};

// Starts a round's clocks; Finish turns them into the round's figures.
struct RoundClock {
    double cpu = (Clock::Reset(), g_swapMs = 0, Clock::ThreadMs());
    double process = ProcessMs();
    Round Finish(int frames) const {
        const double cpuMs = Clock::ThreadMs() - cpu;
        const double processMs = ProcessMs() - process;
        return {frames / (processMs / 1000.0), (Clock::OwnMs(cpuMs) - g_swapMs) / frames, processMs / frames};
    }
};

class EmptySession : public IGame {
public:
    std::string TitleSuffix() override { return ""; }
    std::string ReadyText() override { return ""; }
    void ApplySettings(const Vorn::Settings::UserSettings&) override {}
    Vorn::Settings::UserSettings GetSettings() override { return {}; }
    bool IsPaused() override { return false; }
    void SetPaused(GLFWwindow*, bool) override {}
    void HandleKeys(GLFWwindow*) override {}
    void Update(float, const Vorn::Input::PlayerInput&, bool) override {}
    void RenderWorld(int, int) override {}  // the pass has cleared the frame already
    void DrawUi() override {}
};

Round Bare(GLFWwindow* window, int frames, bool withInterface) {
    const RoundClock clock;
    for (int i = 0; i < frames; ++i) {
        glfwPollEvents();
        Vorn::Window::BindScreenFramebuffer();
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (withInterface) {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        }
        glfwSwapBuffers(window);
    }
    glFinish();
    return clock.Finish(frames);
}

Round Loop(const std::shared_ptr<Vorn::App::LoopState>& state, int frames) {
    state->frameCount = 0;
    state->frameLimit = frames;
    const RoundClock clock;
    while (Vorn::App::Frame(state)) {
    }
    glFinish();
    return clock.Finish(frames);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    auto state = std::make_shared<Vorn::App::LoopState>();
    state->settingsFile = std::make_unique<Vorn::Settings::SettingsFile>("", false, Vorn::Settings::UserSettings());
    state->window = std::make_unique<Vorn::Window::Window>();
    state->window->Create(false, false, 640, 360);
    Vorn::Present::SetSwapInterval(0);
    state->initStages.reset(new Vorn::App::InitStages());
    Vorn::App::StartImGui(state->window->handle, true, *state->initStages);
    state->game = std::make_unique<EmptySession>();
    state->game->display.vsync = false;
    state->window->display.vsync = false;
    state->postProcess = std::make_unique<Vorn::Post::PostProcess>();
    state->postProcess->retro = false;
    state->hidden = true;
    Vorn::Input::RestartFrameClock();

    Bare(state->window->handle, frames / 10, true);  // warm every path up
    Loop(state, frames / 10);
    Clock::Install();
    Clock::Calibrate();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<double> bare, bareUi, loop, ratio, ratioUi, ownBare, ownUi, ownLoop, ownRatio;
    for (int round = 0; round < rounds; ++round) {  // interleaved, so drift on a shared machine hits all alike
        const Round b = Bare(state->window->handle, frames, false);
        const Round u = Bare(state->window->handle, frames, true);
        const Round l = Loop(state, frames);
        bare.push_back(b.rate);
        bareUi.push_back(u.rate);
        loop.push_back(l.rate);
        ratio.push_back(l.rate / b.rate);
        ratioUi.push_back(l.rate / u.rate);
        ownBare.push_back(b.ownMs);
        ownUi.push_back(u.ownMs);
        ownLoop.push_back(l.ownMs);
        ownRatio.push_back(u.ownMs / l.ownMs);
    }
    std::printf("%d frames of 640x360 hidden a round, %d rounds: min / median / max\n", frames, rounds);
    auto print = [](const char* what, std::vector<double> v, const char* format) {
        std::sort(v.begin(), v.end());
        std::printf("%-52s", what);
        std::printf(format, v.front(), v[v.size() / 2], v.back());
    };
    // By the process's CPU a frame, the driver's threads included: the same work whatever the
    // load, where a wall rate would follow it (the display server's turn comes into each swap).
    print("bare GLFW (frames a processor second)", bare, "%8.0f %8.0f %8.0f\n");
    print("bare GLFW with an empty ImGui frame", bareUi, "%8.0f %8.0f %8.0f\n");
    print("frame loop", loop, "%8.0f %8.0f %8.0f\n");
    print("rate ratio by process CPU, loop / bare (aim 0.85)", ratio, "%8.3f %8.3f %8.3f\n");
    print("rate ratio by process CPU, loop / bare with ImGui", ratioUi, "%8.3f %8.3f %8.3f\n");
    std::printf("processor's own part (CPU outside OpenGL and the swap), ms a frame:\n");
    print("  bare GLFW", ownBare, "%8.4f %8.4f %8.4f\n");
    print("  bare GLFW with an empty ImGui frame", ownUi, "%8.4f %8.4f %8.4f\n");
    print("  frame loop", ownLoop, "%8.4f %8.4f %8.4f\n");
    print("  rate ratio loop / bare with ImGui (aim 0.9)", ownRatio, "%8.3f %8.3f %8.3f\n");
    return 0;
}

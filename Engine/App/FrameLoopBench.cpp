// What the frame loop costs around a session that does nothing, against a bare GLFW loop that
// clears and swaps the same hidden window: both run the same number of frames at the same size,
// without vsync. Rounds alternate between the three; prints min, median and max of each rate and
// of the ratios (loop / bare), each ratio taken within one round.
//
//   vorn_app_FrameLoopBench [frames a round] [rounds]   (under a display)
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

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

namespace {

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

double Bare(GLFWwindow* window, int frames, bool withInterface) {
    const double start = glfwGetTime();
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
    return frames / (glfwGetTime() - start);
}

double Loop(const std::shared_ptr<Vorn::App::LoopState>& state, int frames) {
    state->frameCount = 0;
    state->frameLimit = frames;
    const double start = glfwGetTime();
    while (Vorn::App::Frame(state)) {
    }
    glFinish();
    return frames / (glfwGetTime() - start);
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
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<double> bare, bareUi, loop, ratio, ratioUi;
    for (int round = 0; round < rounds; ++round) {  // interleaved, so drift on a shared machine hits all alike
        bare.push_back(Bare(state->window->handle, frames, false));
        bareUi.push_back(Bare(state->window->handle, frames, true));
        loop.push_back(Loop(state, frames));
        ratio.push_back(loop.back() / bare.back());
        ratioUi.push_back(loop.back() / bareUi.back());
    }
    std::printf("%d frames of 640x360 hidden a round, %d rounds: min / median / max\n", frames, rounds);
    auto print = [](const char* what, std::vector<double> v, const char* format) {
        std::sort(v.begin(), v.end());
        std::printf("%-46s", what);
        std::printf(format, v.front(), v[v.size() / 2], v.back());
    };
    print("bare GLFW (frames/s)", bare, "%8.0f %8.0f %8.0f\n");
    print("bare GLFW with an empty ImGui frame (frames/s)", bareUi, "%8.0f %8.0f %8.0f\n");
    print("frame loop (frames/s)", loop, "%8.0f %8.0f %8.0f\n");
    print("ratio frame loop / bare", ratio, "%8.3f %8.3f %8.3f\n");
    print("ratio frame loop / bare with ImGui", ratioUi, "%8.3f %8.3f %8.3f\n");
    return 0;
}

// The play HUD's cost in a busy kitchen: eight chefs each carrying a finished dish, twelve
// waiting guests and the recipe book open, at 1600 x 900 on one real session. The yardstick is
// the same interface frame without the HUD (NewFrame, Render and the OpenGL back end's
// submission, timed as main-thread CPU time; the GPU work is finished outside the timed span).
// The two alternate frame by frame; the aim is at most 1.7 ms above the bare frame, a tenth of
// a 60 Hz frame.
//
//   tamsek_play_PlayHudBench [frames]   (run under a display, e.g. xvfb-run)
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Session/Session.h"

namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One interface frame's CPU time; `build` gets the share up to the end of DrawPlay (the rest is ImGui
// and the OpenGL driver's submission of the draw commands).
double Frame(Tamsek::Session* s, double* build = nullptr) {
    const double start = ThreadMs();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    if (s) s->DrawPlay();
    if (build) *build = ThreadMs() - start;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const double ms = ThreadMs() - start;
    glFinish();
    return ms;
}

// Eight chefs on the floor, each with a finished dish of the day in the right hand, and twelve
// guests waiting with one to three lines each.
void MakeBusy(Tamsek::Session& s) {
    Tamsek::Sim& sim = *s.sim;
    const std::vector<int32_t>& menu = s.data.shift.recipes;
    sim.clockHeld = 0;
    sim.phase = 1;
    sim.chefCount = sim.crewSize = 8;  // as a shift of eight starts: eight card slots
    for (int32_t i = 0; i < 8; ++i) {
        Tamsek::Chef& c = sim.chefs[size_t(i)];
        c.active = c.present = 1;
        c.seat = i;
        c.position = {1.0f + 0.9f * float(i), 2.0f + 0.4f * float(i % 3)};
        const int32_t r = menu[size_t(i) % menu.size()];
        Tamsek::Dish& dish = sim.CreateDish(s.data.recipes[size_t(r)].container, 0);
        dish.recipe = r;
        dish.finished = 1;
        for (const auto& n : s.data.recipes[size_t(r)].need) dish.AddCount(n.component, n.count);
        c.hands = {dish.id, -1};
    }
    sim.customers.clear();
    for (int32_t g = 0; g < 12; ++g) {
        Tamsek::Customer c;
        c.id = sim.nextCustomerId++;
        c.state = 1;
        for (int32_t l = 0; l <= g % 3; ++l) c.lines.push_back({menu[size_t(g + l) % menu.size()], l % 2, 0, 0, 0});
        c.patienceTicks = 12000;
        c.patienceDeadline = sim.tick + 2000 + 500 * g;
        sim.customers.push_back(c);
    }
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-28s min %8.3f  median %8.3f  max %8.3f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 300;
    Vorn::Testing::GLTestContext gl(1600, 900);
    gl.BindOffscreen();
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    Vorn::Testing::TempDir dir("tamsek-hud-bench");

    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 900);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_Init("#version 330 core");
    {
        Tamsek::Session s(false, spec, (dir / "campaign.ini").string());
        s.shiftPath = "shifts/b01.lua";
        s.flow.quickStart = true;
        s.StartShift();
        s.flow.introTip = -1;
        MakeBusy(s);
        s.recipeBook = true;
        glViewport(0, 0, 1600, 900);
        for (int i = 0; i < 10; ++i) Frame(&s), Frame(nullptr);  // fonts, pictures and buffers warm

        std::vector<double> hud, bare, extra, ratio, build;
        for (int i = 0; i < frames; ++i) {
            double own = 0;
            const double h = Frame(&s, &own), b = Frame(nullptr);
            build.push_back(own);
            hud.push_back(h);
            bare.push_back(b);
            extra.push_back(h - b);
            ratio.push_back(h / std::max(b, 1e-6));
        }
        std::printf("busy kitchen: %d chefs, %zu guests, book %s; %d frame pairs, CPU ms per frame\n",
                    s.sim->chefCount, s.sim->customers.size(), s.recipeBook ? "open" : "closed", frames);
        {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui::NewFrame();
            s.DrawPlay();
            ImGui::Render();
            const ImDrawData* d = ImGui::GetDrawData();
            int commands = 0;
            for (int i = 0; i < d->CmdListsCount; ++i) commands += d->CmdLists[i]->CmdBuffer.Size;
            std::printf("the HUD's frame: %d draw commands, %d vertices\n", commands, d->TotalVtxCount);
        }
        Print("with the HUD", hud);
        Print("of which building it", build);
        Print("bare interface frame", bare);
        Print("HUD above the bare frame", extra);
        Print("with the HUD / bare", ratio);
        std::sort(extra.begin(), extra.end());
        std::printf("aim: at most 1.7 ms above the bare frame: %s\n", extra[extra.size() / 2] <= 1.7 ? "met" : "missed");
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
    return 0;
}

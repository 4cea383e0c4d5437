// The whole food sheet drawn every frame at 1600 x 900, in the classic palette (vector shapes)
// and in the warm palette (the pixel cache, after its first frame), interleaved in one run on
// one real session. The yardstick is the main thread's CPU time for a whole interface frame:
// NewFrame, DrawSheets, Render and the OpenGL back end's submission of the draw data (the GPU
// work is finished outside the timed span). Also the warm sheet's first frame, which paints
// every picture into the cache, in the processor time of every thread. The processor's own part of a frame gets its own
// lines, as that is what a GPU leaves of the frame: NewFrame, DrawSheets and Render, less any
// time inside OpenGL calls there, without the back end's submission (where the software driver
// does the vertex work of the draw data).
//
//   tamsek_menus_SheetsBench [frames]   (run under a display, e.g. xvfb-run)
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Session.h"

namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void UsePalette(int index) {
    const Tamsek::Palette& p = Tamsek::Palettes::All()[size_t(index)];
    Tamsek::UI::Theme = Tamsek::UI::ThemeFromPalette(p);
    Tamsek::UI::SelectFonts(p.pixelFont);
}

struct Cost {
    double frame = 0, sheet = 0;  // CPU ms: the whole interface frame, and DrawSheets within it
    double own = 0;               // up to the submission, less its time inside OpenGL calls
};

Cost Frame(Tamsek::Session& s, bool sheet = true) {
    Cost cost;
    Vorn::Gl::DriverClock::Reset();
    const double start = ThreadMs();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const double at = ThreadMs();
    if (sheet) s.DrawSheets();
    cost.sheet = ThreadMs() - at;
    ImGui::Render();
    cost.own = Vorn::Gl::DriverClock::OwnMs(ThreadMs() - start);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    cost.frame = ThreadMs() - start;
    glFinish();
    return cost;
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-32s min %9.3f  median %9.3f  max %9.3f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 150;
    Vorn::Testing::GLTestContext gl(1600, 900);
    gl.BindOffscreen();
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games" / "Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    Vorn::Testing::TempDir dir("tamsek-sheets-bench");

    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 900);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_Init("#version 330 core");
    {
        Tamsek::Session s(false, spec, (dir / "campaign.ini").string());
        s.fixture.foodSheet = true;
        glViewport(0, 0, 1600, 900);

        UsePalette(0);
        Frame(s);  // warms the fonts and the vector path
        UsePalette(1);
        const auto first = Vorn::Testing::ProcessCpuClock::now();
        Frame(s);
        glFinish();
        const double firstMs = std::chrono::duration<double, std::milli>(Vorn::Testing::ProcessCpuClock::now() - first).count();

        Vorn::Gl::DriverClock::Install();
        std::vector<double> classic, warm, ratio, classicSheet, warmSheet, sheetRatio, empty, overRatio, classicOwn,
            warmOwn, ownRatio, bestRatio, bestOwnRatio;
        // Rounds of ten frame pairs, the order alternating; besides each pair's ratio, each
        // round compares the best frame of each side, which a busy machine slows on neither side
        // alone (a frame the scheduler or a neighbour's cache traffic slowed is not the best).
        constexpr int kPairs = 10;
        for (int round = 0; round * kPairs < frames; ++round) {
            double bestClassic = 1e9, bestWarm = 1e9, bestClassicOwn = 1e9, bestWarmOwn = 1e9;
            for (int pair = 0; pair < kPairs; ++pair) {
                const double e = Frame(s, false).frame;
                empty.push_back(e);
                Cost c, w;
                if (pair % 2 == 0) {
                    UsePalette(0);
                    c = Frame(s);
                    UsePalette(1);
                    w = Frame(s);
                } else {
                    UsePalette(1);
                    w = Frame(s);
                    UsePalette(0);
                    c = Frame(s);
                }
                classic.push_back(c.frame);
                warm.push_back(w.frame);
                ratio.push_back(c.frame / std::max(w.frame, 1e-6));
                classicSheet.push_back(c.sheet);
                warmSheet.push_back(w.sheet);
                sheetRatio.push_back(c.sheet / std::max(w.sheet, 1e-6));
                overRatio.push_back((c.frame - e) / std::max(w.frame - e, 1e-3));
                classicOwn.push_back(c.own);
                warmOwn.push_back(w.own);
                ownRatio.push_back(c.own / std::max(w.own, 1e-6));
                bestClassic = std::min(bestClassic, c.frame);
                bestWarm = std::min(bestWarm, w.frame);
                bestClassicOwn = std::min(bestClassicOwn, c.own);
                bestWarmOwn = std::min(bestWarmOwn, w.own);
            }
            bestRatio.push_back(bestClassic / std::max(bestWarm, 1e-6));
            bestOwnRatio.push_back(bestClassicOwn / std::max(bestWarmOwn, 1e-6));
        }
        UsePalette(1);
        std::printf("food sheet, %zu dishes, %zu foods, %zu vessels, %d frame pairs, CPU ms per frame\n",
                    s.data.recipes.size(), s.data.components.size(), s.data.containers.size(), frames);
        Print("classic (vector shapes)", classic);
        Print("warm (pixel cache)", warm);
        Print("classic / warm", ratio);
        Print("empty interface frame", empty);
        Print("above the empty frame, c / w", overRatio);
        Print("DrawSheets alone, classic", classicSheet);
        Print("DrawSheets alone, warm", warmSheet);
        Print("DrawSheets alone, classic / warm", sheetRatio);
        Print("own part (to Render), classic", classicOwn);
        Print("own part (to Render), warm", warmOwn);
        Print("own part, classic / warm", ownRatio);
        Print("best of each round, classic / warm", bestRatio);
        Print("own part, best of each round, c / w", bestOwnRatio);
        std::sort(ratio.begin(), ratio.end());
        std::sort(overRatio.begin(), overRatio.end());
        std::sort(ownRatio.begin(), ownRatio.end());
        std::sort(bestOwnRatio.begin(), bestOwnRatio.end());
        std::printf("warm first frame, painting every picture: %.1f ms of processor time (limit 250)\n", firstMs);
        std::printf("cached sheet %.1fx cheaper per whole frame, %.1fx above the empty frame (at least 5x wanted)\n",
                    ratio[ratio.size() / 2], overRatio[overRatio.size() / 2]);
        std::printf("own part %.1fx cheaper, %.1fx by each round's best frames (at least 5x wanted)\n",
                    ownRatio[ownRatio.size() / 2], bestOwnRatio[bestOwnRatio.size() / 2]);
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
    return 0;
}

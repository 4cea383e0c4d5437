// Pixel pictures: a frame that draws 200 distinct dish and food pictures for the first time (each
// painted, read back and reduced into the atlas) beside the next frame, which draws the same 200
// from the cache. Both frames build the same draw list on the same thread; the yardstick is the
// baking frame. Each round uses new keys, so every baking frame really bakes. The hit frame
// should cost under a thousandth of the baking frame and under 0.5 ms.
//
//   tamsek_rendering_PixelPictureBench [rounds]   (run under a display, e.g. xvfb-run)
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Tamsek/Rendering/PixelPicture.h"

namespace {

struct BenchCanvas {
    float scale = 1, offsetX = 0, offsetY = 0;
    ImDrawList* list = nullptr;
    explicit BenchCanvas(bool) {}
    void DrawImage(uint32_t, float, float, float) {}
};

// A plate with a few foods on it, varied by the picture's number.
struct BenchPen {
    const BenchCanvas& c;
    float x, y, u;
    BenchPen(const BenchCanvas& canvas, float px, float py, float unit, uint32_t, bool) : c(canvas), x(px), y(py), u(unit) {}
    ImVec2 At(float ux, float uy) const { return ImVec2(c.offsetX + (x + ux * u) * c.scale, c.offsetY + (y + uy * u) * c.scale); }
    void Draw(int k) const {
        const float s = u * c.scale;
        c.list->AddCircleFilled(At(24, 28), 18 * s, IM_COL32(240, 236, 226, 255), 32);
        for (int i = 0; i < 4; ++i) {
            const float a = float(k * 7 + i) * 1.3f;
            c.list->AddCircleFilled(At(24 + 9 * std::cos(a), 26 + 7 * std::sin(a)), (4 + float((k + i) % 4)) * s,
                                    IM_COL32(60 + (k * 37) % 180, 40 + (i * 53) % 160, 30 + (k * 11) % 120, 255), 16);
        }
        c.list->AddRectFilled(At(14, 8), At(34, 12 + float(k % 5)), IM_COL32(120, 80, 40, 255), 2 * s);
    }
};

double FrameMs(const std::string& prefix, int count) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    BenchCanvas canvas(true);
    canvas.list = ImGui::GetBackgroundDrawList();
    const Tamsek::UI::PictureFlags flags{true, false};
    const auto start = Vorn::Testing::ThreadCpuClock::now();
    for (int i = 0; i < count; ++i) {
        const float x = float(i % 20) * 60, y = float(i / 20) * 60;
        const std::string key = (i % 2 ? "food:" : "dish:") + prefix + std::to_string(i);
        Tamsek::UI::PictureOn<BenchPen>(canvas, flags, key, x, y, 48, [i](BenchPen& pen) { pen.Draw(i); });
    }
    const double ms = std::chrono::duration<double, std::milli>(Vorn::Testing::ThreadCpuClock::now() - start).count();
    ImGui::EndFrame();
    return ms;
}

struct Spread {
    double min, median, max;
};
Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Vorn::Testing::GLTestContext gl(1280, 720);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return 1;
    FrameMs("warm:", 200);  // warm both paths: the atlas's GL objects and the cache's map
    FrameMs("warm:", 200);

    std::vector<double> bake, hit, ratio;
    for (int r = 0; r < rounds; ++r) {
        const std::string prefix = "round" + std::to_string(r) + ":";
        const double b = FrameMs(prefix, 200);
        const double h = FrameMs(prefix, 200);
        bake.push_back(b);
        hit.push_back(h);
        ratio.push_back(h / b);
    }
    const Spread sb = Of(bake), sh = Of(hit), sr = Of(ratio);
    std::printf("200 pixel pictures, %d rounds: min / median / max\n", rounds);
    std::printf("baking frame (ms)        %10.3f %10.3f %10.3f\n", sb.min, sb.median, sb.max);
    std::printf("cache-hit frame (ms)     %10.4f %10.4f %10.4f\n", sh.min, sh.median, sh.max);
    std::printf("hit / baking             %10.6f %10.6f %10.6f\n", sr.min, sr.median, sr.max);
    const bool ok = sr.median < 0.001 && sh.median < 0.5;
    std::printf("hit frame under 1/1000 of the baking frame and under 0.5 ms: %s\n", ok ? "yes" : "no");
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    return ok ? 0 : 1;
}

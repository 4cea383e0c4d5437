// CPU cost of one interface frame through the kit: 300 labels through the whole text pipeline
// (half of them Arabic with control prompts), 60 buttons and 20 panels, against the yardstick of
// the same 300 label strings in ASCII through plain ImDrawList::AddText. Both sides build their
// draw lists inside an ImGui frame with a warm text cache; the two are interleaved and the ratio
// is printed as min, median and max. Timed in processor time (the thread's CPU clock), as the
// aim asks: on a shared machine wall time adds whatever else ran meanwhile.
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Text/TextEngine.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace UI = Tamsek::UI;

namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

std::vector<std::string> Labels() {
    const char* english[] = {"Hold E / A to mop", "Koshary", "Esc / Start: back", "Tea", "Ful sandwich",
                             "F / B: leave",     "Served", "Q / LB: swap",      "Pickles", "Rice pudding"};
    const char* arabic[] = {"\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 E / A \xD8\xB9\xD8\xB4\xD8\xA7\xD9\x86 \xD8\xAA\xD9\x85\xD8\xB3\xD8\xAD",
                            "\xD9\x83\xD8\xB4\xD8\xB1\xD9\x8A", "Esc / Start: \xD8\xB1\xD8\xAC\xD9\x88\xD8\xB9",
                            "\xD8\xB4\xD8\xA7\xD9\x8A", "F / B: \xD8\xA7\xD8\xAE\xD8\xB1\xD8\xAC"};
    std::vector<std::string> out;
    for (int i = 0; i < 300; ++i)
        out.push_back(i % 2 == 0 ? std::string(english[(i / 2) % 10]) + " " + std::to_string(i % 7)
                                 : std::string(arabic[(i / 2) % 5]) + " " + std::to_string(i % 7));
    return out;
}

// labelsOnly: the 300 labels alone, the part the plain frame does too. shift moves the whole
// screen by that much (a fraction of a pixel: a screen sliding in, or a scrolled list).
double KitFrame(const std::vector<std::string>& labels, bool labelsOnly = false, float shift = 0.0f) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    UI::BeginScreenWindow("##bench", false);
    const double start = ThreadMs();
    UI::Canvas canvas(true);
    for (int i = 0; i < (labelsOnly ? 0 : 20); ++i)
        canvas.Panel(shift + 20.0f + float(i % 5) * 310, shift + 20.0f + float(i / 5) * 210, 290, 190, UI::Theme.PanelFill);
    for (int i = 0; i < (labelsOnly ? 0 : 60); ++i)
        UI::Button(canvas, "b" + std::to_string(i), shift + 30.0f + float(i % 10) * 155, shift + 700.0f + float(i / 10) * 30,
                   150, 28, i % 3 == 0 ? "Start" : "Back", i % 4 == 0);
    for (size_t i = 0; i < labels.size(); ++i)
        UI::DrawText(canvas, shift + 20.0f + float(i % 6) * 260, shift + 20.0f + float(i / 6) * 13, labels[i], 18,
                     UI::Theme.Ink);
    const double ms = ThreadMs() - start;
    UI::EndScreenWindow();
    ImGui::Render();
    return ms;
}

double PlainFrame(const std::vector<std::string>& labels, float shift = 0.0f) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    UI::BeginScreenWindow("##plain", false);
    const double start = ThreadMs();
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImFont* font = UI::TextFont();
    for (size_t i = 0; i < labels.size(); ++i)
        list->AddText(font, 18, ImVec2(shift + 20.0f + float(i % 6) * 260, shift + 20.0f + float(i / 6) * 13),
                      UI::Theme.Ink, labels[i].c_str());
    const double ms = ThreadMs() - start;
    UI::EndScreenWindow();
    ImGui::Render();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    Vorn::Testing::GLTestContext gl(1600, 900);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 900);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_Init("#version 330 core");
    Tamsek::LanguageCatalogue::Load(std::string(VORN_SOURCE_DIR) + "/Games/Tamsek/Locales/ar-EG.tsv");
    UI::Language = 0;

    const std::vector<std::string> kit = Labels();
    std::vector<std::string> ascii;
    for (const std::string& s : kit) {
        std::string a;
        for (unsigned char c : s) a += c < 0x80 ? char(c) : 'x';
        ascii.push_back(a);
    }
    for (int i = 0; i < 30; ++i) {  // warm the layout cache and the textures
        KitFrame(kit);
        PlainFrame(ascii);
    }
    std::vector<double> kitMs, labelMs, plainMs, ratios, labelRatios, movingMs, movingPlainMs, movingRatios;
    for (int i = 0; i < rounds; ++i) {
        const double k = KitFrame(kit), p = PlainFrame(ascii), l = KitFrame(kit, true);
        // Moved by a new fraction of a pixel each frame, both sides alike.
        const float shift = float((i * 37) % 64 + 1) / 128.0f;
        const double mk = KitFrame(kit, false, shift), mp = PlainFrame(ascii, shift);
        kitMs.push_back(k);
        labelMs.push_back(l);
        plainMs.push_back(p);
        ratios.push_back(k / std::max(p, 1e-6));
        labelRatios.push_back(l / std::max(p, 1e-6));
        movingMs.push_back(mk);
        movingPlainMs.push_back(mp);
        movingRatios.push_back(mk / std::max(mp, 1e-6));
    }
    auto stats = [](std::vector<double> v, const char* name) {
        std::sort(v.begin(), v.end());
        std::printf("%-28s min %.3f  median %.3f  max %.3f\n", name, v.front(), v[v.size() / 2], v.back());
    };
    stats(kitMs, "kit frame (ms)");
    stats(plainMs, "plain AddText frame (ms)");
    stats(labelMs, "kit labels only (ms)");
    stats(ratios, "ratio kit / plain");
    stats(labelRatios, "ratio labels / plain");
    stats(movingMs, "moving kit frame (ms)");
    stats(movingPlainMs, "moving plain frame (ms)");
    stats(movingRatios, "ratio moving kit / plain");
    std::printf("aim: kit median at most 1 ms, 3x the plain frame still and 2.5x moving (processor time)\n");
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    return 0;
}

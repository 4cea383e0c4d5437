// The bath soil picture: repainting and uploading the whole picture (a round's first frame, 4550
// cells) against the repaint after one dig (the cells round it, one sub-rectangle upload). Both
// on the same session, canvas and image, one thread, interleaved, both warm; each sample waits
// for the GPU with glFinish. Prints min, median and max of whole / partial, then both whole
// bath frames (RenderWorld) for the same two cases. Run under Xvfb.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestProbe.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ProcessCpuClock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Report(const char* what, std::vector<double> v, const char* unit, double scale) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.3f%s, median %.3f%s, max %.3f%s\n", what, v.front() * scale, unit, v[v.size() / 2] * scale, unit,
                v.back() * scale, unit);
}

}  // namespace

int main() {
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    constexpr int W = 400, H = 700;
    Vorn::Testing::GLTestContext gl(W, H);
    const fs::path dir = fs::temp_directory_path() / "nivo-soil-bench";
    fs::create_directories(dir);
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = {{"nivo.report", (dir / "r.json").string()}};
    Nivo::Session s(false, spec, (dir / "save.ini").string());
    if (!Probe(s).graphicsReady) {
        std::fprintf(stderr, "no fonts: cannot draw\n");
        return 1;
    }
    Nivo::BonusRounds::Plan plan(Nivo::BonusRounds::kBath, 0, 0, 0);
    plan.survivor = -1;
    s.rescue.StartBonus(plan);
    gl.BindOffscreen();
    s.RenderWorld(W, H);  // makes the image
    glFinish();

    // One dig's worth of marked cells, the way the frame marks them.
    const auto digMarks = [&] {
        s.rescue.round.bath.dug_cells.clear();
        s.rescue.round.Dig(180, 160);
        std::vector<uint8_t> marked(Nivo::BonusRounds::kBathCells, 0);
        for (int32_t cell : s.rescue.round.bath.dug_cells)
            for (int dr = -2; dr <= 2; ++dr)
                for (int dc = -2; dc <= 2; ++dc) {
                    const int32_t c = cell % 50 + dc, r = cell / 50 + dr;
                    if (c >= 0 && c < 50 && r >= 0 && r < 91) marked[static_cast<size_t>(c + r * 50)] = 1;
                }
        s.rescue.round.bath.dug_cells.clear();
        return marked;
    };
    const std::vector<uint8_t> marked = digMarks();
    int cells = 0;
    for (uint8_t m : marked) cells += m;

    std::vector<double> ratios, whole, part;
    for (int rep = 0; rep < 25; ++rep) {
        auto t0 = Clock::now();
        s.rescue.PaintBathSoil({});
        glFinish();
        auto t1 = Clock::now();
        s.rescue.PaintBathSoil(marked);
        glFinish();
        auto t2 = Clock::now();
        whole.push_back(Seconds(t0, t1));
        part.push_back(Seconds(t1, t2));
        ratios.push_back(Seconds(t0, t1) / Seconds(t1, t2));
    }
    std::printf("soil repaint and upload: whole picture (4550 cells) against one dig (%d cells)\n", cells);
    // The picture itself, whole and after more digs on every level: a faster repaint keeps it.
    uint64_t digest = 1469598103934665603ull;
    for (size_t level = 0; level < Nivo::NewestScripts().rescues.baths.size(); ++level) {
        Nivo::BonusRounds::Plan p(Nivo::BonusRounds::kBath, static_cast<int32_t>(level), 0, 0);
        Nivo::BonusRounds::Round r = Nivo::BonusRounds::Round::Reset(p);
        std::vector<uint8_t> pixels;
        int32_t box[4];
        for (int dig = 0; dig < 6; ++dig) {
            std::vector<uint8_t> mark;
            if (dig > 0) {
                r.bath.dug_cells.clear();
                r.Dig(60 + 37 * dig, 100 + 71 * dig);
                mark.assign(Nivo::BonusRounds::kBathCells, 0);
                for (int32_t cell : r.bath.dug_cells)
                    for (int dr = -2; dr <= 2; ++dr)
                        for (int dc = -2; dc <= 2; ++dc) {
                            const int32_t c = cell % 50 + dc, rr = cell / 50 + dr;
                            if (c >= 0 && c < 50 && rr >= 0 && rr < 91) mark[static_cast<size_t>(c + rr * 50)] = 1;
                        }
                if (r.bath.dug_cells.empty()) continue;
            }
            Nivo::Rescue::PaintSoil(r.bath.cells, mark, pixels, box);
            for (uint8_t b : pixels) digest = (digest ^ b) * 1099511628211ull;
        }
    }
    std::printf("soil picture digest over every level, whole and after digs: %016llx\n",
                static_cast<unsigned long long>(digest));
    Report("  whole", whole, " ms", 1000);
    Report("  after a dig", part, " ms", 1000);
    Report("  whole / after a dig", ratios, "x", 1);

    // Whole frames: a round's first frame (the picture repainted whole) against a frame after a dig.
    std::vector<double> first, after;
    for (int rep = 0; rep < 15; ++rep) {
        s.rescue.soil.repaintAll = true;
        auto t0 = Clock::now();
        s.RenderWorld(W, H);
        glFinish();
        auto t1 = Clock::now();
        s.rescue.round.Dig(120 + rep * 4, 140);
        s.RenderWorld(W, H);
        glFinish();
        auto t2 = Clock::now();
        first.push_back(Seconds(t0, t1));
        after.push_back(Seconds(t1, t2));
    }
    Report("bath frame, first of a round", first, " ms", 1000);
    Report("bath frame, after a dig", after, " ms", 1000);
    return 0;
}

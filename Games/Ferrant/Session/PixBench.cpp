// Two measurements of the pixel canvas.
//
// 1. Batching: one draw hook making 100,000 pix.image quads from Lua, all of one 1 x 1 picture
//    (one batch, drawn past every 60,000 vertices), against the same calls and quads alternating
//    two 1 x 1 pictures (a draw for every quad). Same Lua, same vertices, same target; each run
//    ends with glFinish; the two are interleaved. Aim: the batch at least 20x faster. Then the
//    batched side once more as 100,000 pix.rect calls.
// 2. Warming: 64 pictures of 512 x 512 loaded synchronously one after the other (the yardstick,
//    all decodes and uploads on the main thread), against the same pictures queued with
//    QueuePictures and taken up by UploadReadyPictures(2) once a frame. Aim: no warm frame
//    longer than a tenth of the synchronous load. Both start from a fresh renderer with the
//    files in the page cache.
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Session/Session.h"

namespace fs = std::filesystem;

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(Vorn::Testing::ProcessCpuClock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Png(const fs::path& path, int w, int h, unsigned seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < px.size(); i += 4) {
        const uint32_t v = rng();
        px[i] = uint8_t(v), px[i + 1] = uint8_t(v >> 8), px[i + 2] = uint8_t(v >> 16), px[i + 3] = 255;
    }
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
}

}  // namespace

int main(int argc, char** argv) {
    const bool batchOnly = argc > 1 && std::string(argv[1]) == "--batch-only";
    Vorn::Testing::GLTestContext gl(640, 360);
    gl.BindOffscreen();
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Crash::UploadEnabled = false;
    Vorn::Testing::TempDir dir("ferrant-pix-bench");
    fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Ferrant/Shaders", dir / "Shaders");
    fs::create_directories(dir / "Art");
    Png(dir / "Art/a.png", 1, 1, 1);
    Png(dir / "Art/b.png", 1, 1, 2);
    Vorn::Testing::WriteBytes(dir / "Scripts/main.lua", R"(
      alternate, rects = false, false
      return { frame = function() end, ui = function() end, draw = function()
        pix.target("bench", 320, 180)
        if rects then
          for i = 1, 100000 do pix.rect(i % 320, math.floor(i / 320) % 180, 1, 1, 0xffffff) end
          return
        end
        for i = 1, 100000 do
          local name = (alternate and i % 2 == 0) and "b" or "a"
          pix.image(name, 0, 0, 1, 1, i % 320, math.floor(i / 320) % 180, 1, 1)
        end
      end }
    )");

    Vorn::Games::GameSpec spec;
    spec.id = "ferrant";
    spec.dir = dir.Path();
    Ferrant::Session session(false, spec, (dir / "save.txt").string());
    double finishMs = 0;  // of the last frame, the wait in glFinish
    auto frame = [&](bool alternate, bool rects = false) {
        session.host->lua["alternate"] = alternate;
        session.host->lua["rects"] = rects;
        const long long draws = session.renderer.drawCalls;
        const double t0 = NowMs();
        session.RenderWorld(640, 360);
        const double t1 = NowMs();
        glFinish();
        const double ms = NowMs() - t0;
        finishMs = NowMs() - t1;
        if (!session.scriptError.empty()) std::printf("the draw failed: %s\n", session.scriptError.c_str());
        return std::make_pair(ms, session.renderer.drawCalls - draws);
    };
    frame(false);
    frame(true);  // both warm
    std::vector<double> one, two, ratio;
    long long drawsOne = 0, drawsTwo = 0;
    for (int round = 0; round < 8; ++round) {
        const bool first = round % 2 == 0;
        const auto a = frame(!first), b = frame(first);
        const auto& single = first ? a : b;
        const auto& alternating = first ? b : a;
        one.push_back(single.first);
        two.push_back(alternating.first);
        drawsOne = single.second;
        drawsTwo = alternating.second;
        ratio.push_back(alternating.first / single.first);  // how many times faster the batch is
    }
    std::printf("100000 pix.image quads from Lua: one picture %.2f ms (%lld draws), alternating two %.2f ms (%lld "
                "draws) (medians)\n",
                Median(one), drawsOne, Median(two), drawsTwo);
    std::printf("ratio alternating/one: min %.1f  median %.1f  max %.1f (aim: at least 20)\n",
                *std::min_element(ratio.begin(), ratio.end()), Median(ratio),
                *std::max_element(ratio.begin(), ratio.end()));
    // The same with the batched side as pix.rect calls (the white texture, fewer arguments and no
    // picture to look up), against the alternating pictures above.
    std::vector<double> rects, rectRatio, rectFinish;
    for (int round = 0; round < 8; ++round) {
        const bool first = round % 2 == 0;
        const auto a = first ? frame(false, true) : frame(true), b = first ? frame(true) : frame(false, true);
        const auto& batched = first ? a : b;
        const auto& alternating = first ? b : a;
        rects.push_back(batched.first);
        rectFinish.push_back(first ? 0 : finishMs);
        rectRatio.push_back(alternating.first / batched.first);
    }
    std::erase(rectFinish, 0.0);
    std::printf("100000 pix.rect calls from Lua: %.2f ms (median, of which %.2f ms waiting for the GL to finish); "
                "alternating pictures/rects: min %.1f  median %.1f  max %.1f\n",
                Median(rects), Median(rectFinish), *std::min_element(rectRatio.begin(), rectRatio.end()), Median(rectRatio),
                *std::max_element(rectRatio.begin(), rectRatio.end()));

    if (batchOnly) return 0;

    // Warming.
    constexpr int kPictures = 64;
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i) {
        names.push_back("warm" + std::to_string(i));
        Png(dir / "Art" / (names.back() + ".png"), 512, 512, 100 + i);
    }
    for (const std::string& n : names) Vorn::Testing::ReadBytes(dir / "Art" / (n + ".png"));  // page cache
    std::vector<double> syncs, worst, ratios;
    for (int round = 0; round < 3; ++round) {
        double syncMs = 0, worstMs = 0;
        {
            Ferrant::Renderer r;
            r.LoadShaders(dir.Path());
            const double t0 = NowMs();
            for (const std::string& n : names) r.LoadPicture(n);
            glFinish();
            syncMs = NowMs() - t0;
        }
        {
            Ferrant::Renderer r;
            r.LoadShaders(dir.Path());
            r.QueuePictures(names, false);
            int frames = 0;
            while (r.pictures.size() < names.size() && frames < 100000) {
                const double t0 = NowMs();
                r.UploadReadyPictures(2.0);
                glFinish();
                worstMs = std::max(worstMs, NowMs() - t0);
                ++frames;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the rest of a frame
            }
        }
        syncs.push_back(syncMs);
        worst.push_back(worstMs);
        ratios.push_back(worstMs / syncMs);
    }
    std::printf("64 pictures of 512 x 512: synchronous load %.1f ms; warmed, the longest frame %.2f ms (medians)\n",
                Median(syncs), Median(worst));
    std::printf("longest warm frame / synchronous load: min %.3f  median %.3f  max %.3f (aim: at most 0.1)\n",
                *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

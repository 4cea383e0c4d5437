// The text engine's layout miss against a minimal layout of the same strings, inside interface
// frames as a game runs it.
//
// Every frame is a Dear ImGui frame (so the cache stamps and evicts by frame) in which 250 new
// mixed Arabic and Latin strings are laid out, while 20 strings drawn every frame are requested
// too. The yardstick lays out the same 250 strings the least way that gives shaped bidirectional
// text: FriBidi levels, runs of one level and script, the same face per run as the engine picks
// (the first face of its chain that has the run's first character) and HarfBuzz shaping of each
// run, and the glyphs placed and kept: a miss's output is kept in the engine's cache, so the
// yardstick keeps its glyphs (id, face, pen position) too, in as many slots as the cache holds,
// reused in turn. Both sides are warm (faces loaded, buffers made) and run alternately, frame by
// frame, on one thread; the ratios are printed as min, median and max over the frames. A cache
// hit is timed over the same strings requested again in their frame.
#include "Engine/Text/Fonts.h"
#include "Engine/Text/TextEngine.h"
#include "Engine/Text/Unicode.h"

#include <fribidi.h>
#include <hb.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Vorn::Text;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPerFrame = 250;
constexpr int kSteady = 20;
constexpr float kSize = 24;

double Us(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::micro>(to - from).count(); }

std::string MakeString(int i) {
    static const char* arabic[] = {"\xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a", "\xd8\xa7\xd9\x84\xd9\x85\xd8\xb7\xd8\xa8\xd8\xae",
                                   "\xd8\xb2\xd8\xa8\xd8\xa7\xd9\x8a\xd9\x86", "\xd9\x84\xd9\x84\xd8\xb2\xd8\xa8\xd9\x88\xd9\x86",
                                   "\xd9\x88\xd9\x82\xd8\xaa\xd9\x83"};
    static const char* latin[] = {"Chef", "order", "tea", "kitchen", "table"};
    return std::string(arabic[i % 5]) + " " + latin[(i / 5) % 5] + " " + std::to_string(i) + " / " +
           arabic[(i / 25) % 5] + " " + latin[i % 3];
}

// One face for the yardstick, made from the same file the engine uses.
struct HbFace {
    std::string data;
    hb_font_t* font = nullptr;
    hb_face_t* face = nullptr;
    bool Load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data.empty()) return false;
        hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                                         nullptr, nullptr);
        face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        font = hb_font_create(face);
        return true;
    }
    bool Has(hb_codepoint_t c) const {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(font, c, &glyph);
    }
    ~HbFace() {
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
    }
};

struct MinimalLayout {
    std::vector<std::unique_ptr<HbFace>> faces;  // the engine's chain order
    hb_buffer_t* buffer = hb_buffer_create();
    hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
    std::vector<FriBidiChar> cps;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<hb_script_t> scripts;
    unsigned glyphs = 0;
    // With keep set, each string's glyphs are placed (pen positions at the engine's size) and
    // kept in one of as many slots as the engine's cache holds, reused in turn: the output a
    // caller can draw, written to memory last touched as long ago as a reused cache entry.
    struct Placed {
        uint32_t glyph;
        int face;
        float x, y;
    };
    bool keep = false;
    std::vector<std::vector<Placed>> kept = std::vector<std::vector<Placed>>(TextEngine::kCacheLimit);
    size_t nextSlot = 0;

    ~MinimalLayout() { hb_buffer_destroy(buffer); }

    void Lay(const std::string& utf8) {
        const std::u16string text = Utf8ToUtf16(utf8, false);
        cps.assign(text.begin(), text.end());  // the benchmark's strings have no surrogates
        const int n = static_cast<int>(cps.size());
        types.resize(n);
        brackets.resize(n);
        levels.assign(n, 0);
        scripts.resize(n);
        fribidi_get_bidi_types(cps.data(), n, types.data());
        fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
        FriBidiParType direction = IsRightToLeft(text) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()))
            std::fill(levels.begin(), levels.end(), 0);
        std::vector<Placed>* out = nullptr;
        if (keep) {
            out = &kept[nextSlot];
            nextSlot = (nextSlot + 1) % kept.size();
            out->clear();
        }
        float pen = 0;
        hb_script_t last = HB_SCRIPT_COMMON;
        for (int k = 0; k < n; ++k) {
            const hb_script_t s = hb_unicode_script(ucd, cps[k]);
            scripts[k] = (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED) ? last : s;
            last = scripts[k];
        }
        for (int k = 0; k < n;) {
            int e = k + 1;
            while (e < n && levels[e] == levels[k] && scripts[e] == scripts[k]) ++e;
            const HbFace* face = faces.front().get();
            int faceIndex = 0;
            for (size_t f = 0; f < faces.size(); ++f)
                if (faces[f]->Has(cps[k])) {
                    face = faces[f].get();
                    faceIndex = static_cast<int>(f);
                    break;
                }
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()),
                                static_cast<unsigned>(k), e - k);
            hb_buffer_set_direction(buffer, (levels[k] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, scripts[k]);
            hb_buffer_set_language(buffer, hb_language_from_string("ar-EG", -1));
            hb_shape(face->font, buffer, nullptr, 0);
            glyphs += hb_buffer_get_length(buffer);
            if (out) {
                unsigned count = 0;
                const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
                const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
                const float scale = kSize / static_cast<float>(hb_face_get_upem(face->face));
                for (unsigned g = 0; g < count; ++g) {
                    out->push_back({infos[g].codepoint, faceIndex, pen + positions[g].x_offset * scale,
                                    -positions[g].y_offset * scale});
                    pen += positions[g].x_advance * scale;
                }
            }
            k = e;
        }
    }
};

struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void Print(const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = SpreadOf(v);
    std::printf("%-44s min %8.3f  median %8.3f  max %8.3f%s\n", what, s.min, s.median, s.max, unit);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(4, std::atoi(argv[1])) : 40;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the folder the benchmark runs from
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60;
    unsigned char* atlas = nullptr;
    int aw = 0, ah = 0;
    io.Fonts->GetTexDataAsAlpha8(&atlas, &aw, &ah);

    // "bare" as the second argument times the yardstick without placing and keeping its glyphs,
    // as it was first measured.
    const bool bare = argc > 2 && std::string(argv[2]) == "bare";
    MinimalLayout minimal;
    minimal.keep = !bare;
    for (int kind : {Vorn::Fonts::Regular, Vorn::Fonts::ArabicRegular}) {
        const auto path = Vorn::Fonts::ResolveFont(kind);
        auto face = std::make_unique<HbFace>();
        if (path && face->Load(*path)) minimal.faces.push_back(std::move(face));
    }
    if (minimal.faces.empty()) {
        std::printf("no interface font installed\n");
        return 1;
    }

    TextEngine& engine = TextEngine::Instance();
    std::vector<std::string> steady;
    for (int i = 0; i < kSteady; ++i) steady.push_back("Score " + std::to_string(i) + " \xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a");
    // Warm: the faces of both sides loaded, buffers grown, one frame of each.
    int next = 1000000;
    for (int w = 0; w < 2; ++w) {
        ImGui::NewFrame();
        for (int i = 0; i < kPerFrame; ++i) {
            const std::string s = MakeString(next++);
            engine.Layout(s, kSize, 0, false);
            minimal.Lay(s);
        }
        ImGui::EndFrame();
    }

    std::vector<double> missUs, minimalUs, hitUs, missRatio, hitRatio;
    size_t maxCache = 0;
    int steadyLaidOut = 0;
    std::vector<TextLayout*> steadyLayouts(kSteady, nullptr);
    std::vector<std::string> batch(kPerFrame);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < kPerFrame; ++i) batch[i] = MakeString(f * kPerFrame + i);
        ImGui::NewFrame();
        for (int i = 0; i < kSteady; ++i) {
            TextLayout* l = engine.Layout(steady[i], kSize, 0, false);
            steadyLaidOut += l != steadyLayouts[i];
            steadyLayouts[i] = l;
        }
        double engineTime = 0, minimalTime = 0;
        const auto runEngine = [&] {
            const auto t0 = Clock::now();
            for (const std::string& s : batch) engine.Layout(s, kSize, 0, false);
            engineTime = Us(t0, Clock::now()) / kPerFrame;
        };
        const auto runMinimal = [&] {
            const auto t0 = Clock::now();
            for (const std::string& s : batch) minimal.Lay(s);
            minimalTime = Us(t0, Clock::now()) / kPerFrame;
        };
        if (f % 2 == 0) {
            runEngine();
            runMinimal();
        } else {
            runMinimal();
            runEngine();
        }
        const auto t0 = Clock::now();
        for (const std::string& s : batch) engine.Layout(s, kSize, 0, false);
        const double hitTime = Us(t0, Clock::now()) / kPerFrame;
        maxCache = std::max(maxCache, engine.CacheSize());
        ImGui::EndFrame();
        missUs.push_back(engineTime);
        minimalUs.push_back(minimalTime);
        hitUs.push_back(hitTime);
        missRatio.push_back(engineTime / minimalTime);
        hitRatio.push_back(engineTime / hitTime);
    }

    std::printf("%d frames of %d new strings (and %d drawn every frame); cache at most %zu entries (limit %zu)\n", frames,
                kPerFrame, kSteady, maxCache, TextEngine::kCacheLimit);
    std::printf("texts drawn every frame laid out again: %d\n", steadyLaidOut - kSteady);
    Print("engine layout miss", missUs, " us");
    Print(bare ? "minimal layout, nothing kept" : "minimal layout (FriBidi, runs, HarfBuzz, kept)", minimalUs,
          " us");
    Print("engine cache hit", hitUs, " us");
    Print("ratio miss / minimal layout", missRatio, "");
    Print("ratio miss / hit (how much cheaper a hit is)", hitRatio, "");

    TextEngine::Destroy();
    ImGui::DestroyContext();
    return 0;
}

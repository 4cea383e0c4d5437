// Lays out and renders 1,000 distinct mixed Arabic/Latin strings, requests them again from the
// cache, and compares both with a plain HarfBuzz shaping loop over the same strings.
#include "Engine/Text/Fonts.h"
#include "Engine/Text/TextEngine.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <hb.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Vorn::Text;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::vector<std::string> MakeStrings(int count) {
    const char* arabic[] = {"\xd8\xa7\xd9\x84\xd8\xb4\xd8\xa7\xd9\x8a", "\xd8\xa7\xd9\x84\xd9\x85\xd8\xb7\xd8\xa8\xd8\xae",
                            "\xd8\xb2\xd8\xa8\xd8\xa7\xd9\x8a\xd9\x86", "\xd9\x84\xd9\x84\xd8\xb2\xd8\xa8\xd9\x88\xd9\x86",
                            "\xd9\x88\xd9\x82\xd8\xaa\xd9\x83"};
    const char* latin[] = {"Chef", "order", "tea", "kitchen", "table"};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::string(arabic[i % 5]) + " " + latin[(i / 5) % 5] + " " + std::to_string(i) + " / " +
                      arabic[(i / 25) % 5] + " " + latin[i % 3]);
    return out;
}

}  // namespace

int main() {
    const int kCount = 1000;
    const std::vector<std::string> strings = MakeStrings(kCount);

    GLFWwindow* window = nullptr;
    if (glfwInit()) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        window = glfwCreateWindow(64, 64, "text bench", nullptr, nullptr);
        if (window) glfwMakeContextCurrent(window);
    }
    if (!window) std::printf("no OpenGL context: rendering is left out\n");

    TextEngine& engine = TextEngine::Instance();
    engine.Layout("warm up", 24, 0, false);

    auto start = Clock::now();
    std::vector<TextLayout*> layouts;
    for (const std::string& s : strings) layouts.push_back(engine.Layout(s, 24, 0, false));
    const double layoutTime = Seconds(start);

    start = Clock::now();
    if (window)
        for (TextLayout* layout : layouts) engine.Render(*layout);
    const double renderTime = Seconds(start);

    const int kRounds = 20;
    start = Clock::now();
    size_t hits = 0;
    for (int r = 0; r < kRounds; ++r)
        for (const std::string& s : strings) hits += engine.Layout(s, 24, 0, false) != nullptr;
    const double hitTime = Seconds(start) / kRounds;

    // The same strings shaped by HarfBuzz alone, in one run each with guessed properties.
    const auto path = Vorn::Fonts::ResolveFont(Vorn::Fonts::Regular);
    double shapeTime = 0;
    if (path) {
        std::ifstream in(*path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                                         nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(face);
        hb_buffer_t* buffer = hb_buffer_create();
        start = Clock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const std::string& s : strings) {
                hb_buffer_clear_contents(buffer);
                hb_buffer_add_utf8(buffer, s.data(), static_cast<int>(s.size()), 0, -1);
                hb_buffer_guess_segment_properties(buffer);
                hb_shape(font, buffer, nullptr, 0);
            }
        shapeTime = Seconds(start) / kRounds;
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    std::printf("strings: %d (cache %zu entries, %zu hits)\n", kCount, engine.CacheSize(), hits);
    std::printf("layout (miss):   %.0f layouts/s, %.2f us each\n", kCount / layoutTime, layoutTime / kCount * 1e6);
    if (window) std::printf("render + upload: %.0f textures/s, %.2f us each\n", kCount / renderTime, renderTime / kCount * 1e6);
    std::printf("cache hit:       %.3f us each\n", hitTime / kCount * 1e6);
    if (path)
        std::printf("plain HarfBuzz:  %.2f us per string; a cache hit costs %.1f%% of shaping\n", shapeTime / kCount * 1e6,
                    100.0 * hitTime / shapeTime);

    TextEngine::Destroy();
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

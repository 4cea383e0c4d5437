#pragma once
// For the painter tests: one hidden GL context per test program, a canvas drawn into an offscreen
// target and read back, and the shipped scripts loaded for the painters that read camp data.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Testing {

struct Px {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Px&) const = default;
};

// Makes the shipped script set the live one (the camp data the painters read).
inline void UseShippedScripts() {
    if (Lua::ScriptsLoaded) return;
    Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Lua::EnsureScripts();
}

class ArtFixture : public ::testing::Test {
protected:
    static constexpr int W = 256, H = 256;

    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay() && !gl) gl = std::make_unique<Vorn::Testing::GLTestContext>(W, H);
    }
    static void TearDownTestSuite() { gl.reset(); }
    void SetUp() override {
        if (!gl) GTEST_SKIP() << "no display";
        UseShippedScripts();
        Draw::InitPalette();
        canvas = std::make_unique<Vorn::Canvas2D::Context>();
    }
    void TearDown() override {
        canvas.reset();
        Draw::InitPalette();
    }

    // Clears to transparent black and draws one frame with the origin at (ox, oy), scaled by k.
    void Render(const std::function<void(Vorn::Canvas2D::Context&)>& draw, double ox = W / 2.0, double oy = H / 2.0,
                double k = 1) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        canvas->Begin(W, H, static_cast<int>(gl->OffscreenFramebuffer()), 1);
        canvas->SetTransform(k, 0, 0, k, ox, oy);
        draw(*canvas);
        canvas->End();
        pixels = gl->ReadPixels();
        origin = {ox, oy};
        zoom = k;
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // A pixel by device position, y down from the top.
    Px Device(int x, int y) const {
        if (x < 0 || y < 0 || x >= W || y >= H) return {};
        const uint8_t* p = &pixels[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel under a point in the drawing's own units.
    Px At(double ux, double uy) const {
        return Device(static_cast<int>(std::floor(origin[0] + ux * zoom)), static_cast<int>(std::floor(origin[1] + uy * zoom)));
    }
    int Painted() const {
        int n = 0;
        for (size_t i = 3; i < pixels.size(); i += 4) n += pixels[i] != 0;
        return n;
    }
    // The smallest device rectangle holding every painted pixel: x0, y0, x1, y1 (exclusive).
    std::array<int, 4> Bounds() const {
        std::array<int, 4> b{W, H, 0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Device(x, y).a != 0) {
                    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x + 1), b[3] = std::max(b[3], y + 1);
                }
        return b;
    }

    // The last frame as a binary PPM over a light grey ground, for a person to look at.
    void SavePpm(const std::filesystem::path& path) const {
        std::string out = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Px p = Device(x, y);
                for (int v : {p.r, p.g, p.b}) out.push_back(static_cast<char>(v + (255 - p.a) * 200 / 255));
            }
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        if (!f) return;
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Vorn::Canvas2D::Context> canvas;
    std::vector<uint8_t> pixels;
    std::array<double, 2> origin{};
    double zoom = 1;
};

// Opaque pixels over transparent black hold their colour; tolerance in bytes.
inline bool Near(const Px& p, uint32_t rgb, int tolerance = 3) {
    return std::abs(p.r - static_cast<int>((rgb >> 16) & 255)) <= tolerance &&
           std::abs(p.g - static_cast<int>((rgb >> 8) & 255)) <= tolerance &&
           std::abs(p.b - static_cast<int>(rgb & 255)) <= tolerance;
}

inline uint32_t Rgb(const Vorn::Canvas2D::Rgba& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace Nivo::Testing

/*
 * Lets a test draw on a real canvas and check the resulting pixels. One GL context serves a whole
 * suite, while each test gets a fresh canvas with the fonts loaded. Render draws through a
 * callback, keeps the pixels for Device and Painted, and returns a copy, so that two renders can
 * be compared with Differ. Without a display the tests are skipped.
 */
#pragma once
// For the picture tests: a 640 x 360 hidden GL target with the shipped scripts and the UI faces.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/UI/UiFixture.h"

namespace Nivo::Testing {

class PicturesFixture : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 360;

    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay() && !gl) gl = std::make_unique<Vorn::Testing::GLTestContext>(W, H);
    }
    static void TearDownTestSuite() { gl.reset(); }
    // A skip here leaves canvas null and the test body unrun; TearDown still follows, and
    // resetting a null pointer is harmless.
    void SetUp() override {
        if (!gl) GTEST_SKIP() << "no display";
        UseShippedScripts();
        Draw::InitPalette();
        canvas = std::make_unique<Vorn::Canvas2D::Context>();
        LoadUiFonts(*canvas);
    }
    void TearDown() override {
        canvas.reset();
        Draw::InitPalette();
    }

    std::vector<uint8_t> Render(const std::function<void(Vorn::Canvas2D::Context&)>& draw) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        canvas->Begin(W, H, static_cast<int>(gl->OffscreenFramebuffer()), 1);
        draw(*canvas);
        canvas->End();
        pixels = gl->ReadPixels();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }
    Px Device(int x, int y) const {
        // Points outside the target give a default Px, so tests may probe past the edge after a
        // Render. From has no such check, and its callers must stay inside the image.
        if (x < 0 || y < 0 || x >= W || y >= H) return {};
        // GL hands back rows from the bottom up, four bytes a pixel, while tests count y from the
        // top. Device pixel (10, 0) is therefore in row 359, at byte (359 * 640 + 10) * 4 =
        // 919080.
        const uint8_t* p = &pixels[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static Px From(const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = &image[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int Painted(int x0 = 0, int y0 = 0, int x1 = W, int y1 = H) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Device(x, y).a != 0;
        return n;
    }
    // Pixels of a and b (device rectangles of the same size) that differ by more than tol.
    static int Differ(const std::vector<uint8_t>& a, int ax, int ay, const std::vector<uint8_t>& b, int bx, int by,
                      int w, int h, int tol = 8) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Px p = From(a, ax + x, ay + y), q = From(b, bx + x, by + y);
                // The channel tests join into one bool, so a pixel adds 1 however many of its
                // channels differ.
                n += std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol ||
                     std::abs(p.a - q.a) > tol;
            }
        return n;
    }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Vorn::Canvas2D::Context> canvas;
    std::vector<uint8_t> pixels;
};

}  // namespace Nivo::Testing

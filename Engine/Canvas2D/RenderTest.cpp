// Drawing for real: every test renders into an offscreen target under Xvfb and reads it back.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"

using namespace Vorn::Canvas2D;

namespace {

// Draws small scenes through Context into a 128 × 128 offscreen framebuffer, reads the bytes back
// and compares pixels and channel sums with values worked out by hand. One GL context serves the
// whole suite, while each test gets its own canvas. Scenes passed to Render are bracketed by Begin
// and End, and the result stays in pixels for At, Red, Alpha and Sum. Tests that change GL state
// themselves have to put it back, as the next test runs on the same context. Several tests write
// Context's own fields to force a path, such as a full atlas or a spent glyph budget.
constexpr int W = 128, H = 128;
// The text tests load exactly this path, so the font has to be installed there on the machine that
// runs them.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Channels are widened from bytes to int, 0 to 255, so that gtest prints them as numbers and not
// as characters.
struct Px {
    int r, g, b, a;
};

// The canvas has to go before the GL context it draws with. gtest's hooks give that order:
// TearDown drops the canvas after each test, TearDownTestSuite deletes gl once at the end.
class RenderTest : public ::testing::Test {
protected:
    // Without a display gl stays null, which SetUp turns into a skip instead of a failure.
    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay()) gl = new Vorn::Testing::GLTestContext(W, H);
    }
    static void TearDownTestSuite() {
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the lines below never see a null gl. gtest then leaves
        // out the test's body but still calls TearDown, where resetting an empty pointer does
        // nothing.
        if (!gl) GTEST_SKIP() << "no display";
        gl->BindOffscreen();
        canvas = std::make_unique<Context>();
    }
    void TearDown() override { canvas.reset(); }

    // Clears the target to transparent black and draws one frame into it.
    void Render(const std::function<void(Context&)>& draw, bool clear = true) {
        // glClear works on whatever framebuffer is bound, and a test may have bound another one
        // since SetUp, so the target is bound again for each frame.
        gl->BindOffscreen();
        if (clear) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // A scale of 1 makes canvas units equal to pixels, so the coordinates in the scenes can be
        // checked directly with At.
        canvas->Begin(W, H, static_cast<int>(gl->OffscreenFramebuffer()), 1);
        draw(*canvas);
        canvas->End();
        // Scenes do not have to flush for themselves, so the pixels are read only once End has
        // finished the frame.
        pixels = gl->ReadPixels();
        // GL keeps an error until it is asked for, so this also reports one raised by the test's
        // own calls before the frame.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // x right, y down from the top-left corner, like the canvas.
    Px At(int x, int y) const {
        // Rows come back bottom first, so y is turned over: At(15, 15) reads row 112, at byte (112
        // × 128 + 15) × 4 = 57404. Both coordinates must lie inside the target.
        const uint8_t* p = &pixels[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int Red(int x, int y) const { return At(x, y).r; }
    int Alpha(int x, int y) const { return At(x, y).a; }
    // The far edges x1 and y1 are exclusive. An opaque white pixel counts 255 × 4 = 1020, and
    // since no channel is negative a sum of 0 proves that the area is wholly untouched.
    long Sum(int x0, int y0, int x1, int y1) const {
        long s = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) s += At(x, y).r + At(x, y).g + At(x, y).b + At(x, y).a;
        return s;
    }
    // Static, so that scenes without a capture can call it. It sets the fill only; a scene that
    // strokes in white sets the stroke style itself.
    static void White(Context& c) { c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1))); }

    static Vorn::Testing::GLTestContext* gl;
    std::unique_ptr<Context> canvas;
    // Four bytes a pixel, from the last Render. A test that compares two frames has to copy this
    // before it renders the second.
    std::vector<uint8_t> pixels;
};

Vorn::Testing::GLTestContext* RenderTest::gl = nullptr;

// The tolerance is in steps of 255 and applies to each channel alone. A failure is reported at the
// line in here that names the channel, not at the caller's line.
void ExpectPx(const Px& p, int r, int g, int b, int a, int tolerance = 2) {
    EXPECT_NEAR(p.r, r, tolerance);
    EXPECT_NEAR(p.g, g, tolerance);
    EXPECT_NEAR(p.b, b, tolerance);
    EXPECT_NEAR(p.a, a, tolerance);
}

}  // namespace

TEST_F(RenderTest, FillsAreCoveredWithAnAntialiasedEdge) {
    Render([](Context& c) {
        White(c);
        c.FillRect(10, 10, 20, 20);
        c.FillRect(60.5, 10, 20, 20);  // edge through pixel centres
        // Concave L: the notch stays empty.
        c.BeginPath();
        c.MoveTo(10, 50);
        c.LineTo(50, 50);
        c.LineTo(50, 70);
        c.LineTo(30, 70);
        c.LineTo(30, 90);
        c.LineTo(10, 90);
        c.ClosePath();
        c.Fill();
    });
    ExpectPx(At(15, 15), 255, 255, 255, 255);
    ExpectPx(At(10, 10), 255, 255, 255, 255);
    // Edges on whole coordinates do not bleed: the square from 10 to 30 covers pixels 10 to 29, so
    // 9 and 30 stay empty.
    ExpectPx(At(9, 15), 0, 0, 0, 0);
    ExpectPx(At(30, 15), 0, 0, 0, 0);
    // The edge at 60.5 leaves half of pixel 60 covered, 255 / 2 ≈ 128, and pixel 61 is wholly
    // inside.
    EXPECT_NEAR(Red(60, 15), 128, 3);
    EXPECT_EQ(Red(61, 15), 255);
    EXPECT_EQ(Red(45, 60), 255);
    EXPECT_EQ(Red(20, 85), 255);
    EXPECT_EQ(Red(40, 80), 0);
    // The L has 40 × 20 + 20 × 20 = 1200 pixels, so the sum is 1,224,000. A seam between its
    // triangles, a soft edge or a touch of paint in the notch would change it.
    EXPECT_EQ(Sum(10, 50, 50, 90), 255L * 4 * (40 * 20 + 20 * 20));
}

TEST_F(RenderTest, SubpathsPaintOverEachOtherWithoutHoles) {
    Render([](Context& c) {
        // Half alpha makes the number of coats readable: one gives 128, two give 192, none gives
        // 0.
        c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 0.5)));
        c.RoundRectRadius(10, 10, 100, 100, 0);
        c.RoundRectRadius(40, 40, 40, 40, 0);  // same orientation
        c.BeginPath();
        c.RoundRectRadius(10, 10, 100, 100, 0);
        double radii[4] = {0, 0, 0, 0};
        // The negative width walks from x = 80 back to 40: the same area as a 40 × 40 square at
        // (40, 40), wound the other way. Under the non-zero rule the two windings would cancel and
        // leave a hole.
        c.RoundRect(80, 40, -40, 40, radii);  // the other orientation
        c.Fill();
        // A bow-tie with zero net area is not drawn.
        c.BeginPath();
        // The shoelace terms of the four edges are −1792, −240, 2032 and 0, which add up to zero
        // although the two halves each have an area.
        c.MoveTo(0, 112);
        c.LineTo(16, 127);
        c.LineTo(16, 112);
        c.LineTo(0, 127);
        c.Fill();
    });
    EXPECT_NEAR(Alpha(20, 20), 128, 2);
    // Neither non-zero nor even-odd: each subpath is painted, so the middle is darker, not cut out.
    EXPECT_NEAR(Alpha(60, 60), 192, 2);  // 128 + 128 × (1 − 128/255)
    EXPECT_GT(Alpha(60, 60), Alpha(20, 20));
    EXPECT_EQ(Sum(0, 112, 16, 128), 0);
}

TEST_F(RenderTest, StrokesCapsJoinsAndDashes) {
    Render([](Context& c) {
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c.SetLineWidth(4);
        const int caps[3] = {kButtCap, kRoundCap, kSquareCap};
        for (int i = 0; i < 3; ++i) {
            c.SetLineCap(caps[i]);
            c.BeginPath();
            // The lines lie at y 10, 22 and 34. Their bands of 8 to 12, 20 to 24 and 32 to 36 do
            // not touch, so each cap can be checked alone.
            c.MoveTo(10, 10 + 12 * i);
            c.LineTo(50, 10 + 12 * i);
            c.Stroke();
        }
        // A right-angle turn is mitred: the outer corner is filled square.
        c.SetLineCap(kButtCap);
        // Half the width is 5, so the turn at (110, 20) has its outer corner at (115, 15) and the
        // upright leg covers x 105 to 115.
        c.SetLineWidth(10);
        c.BeginPath();
        c.MoveTo(70, 20);
        c.LineTo(110, 20);
        c.LineTo(110, 60);
        c.Stroke();
        // Dashes of 10 on, 10 off.
        c.SetLineWidth(4);
        // The pattern begins at the start of the path, x = 0. Dashes lie at 0 to 10, 20 to 30 and
        // so on up to 80 to 90, and the last stretch, 90 to 100, is a gap.
        c.SetLineDash({10, 10});
        c.BeginPath();
        c.MoveTo(0, 100);
        c.LineTo(100, 100);
        c.Stroke();
    });
    // The band covers y 8..12 for the line at y 10.
    for (int y : {8, 9, 10, 11}) EXPECT_EQ(Red(30, y), 255) << y;
    EXPECT_EQ(Red(30, 7), 0);
    EXPECT_EQ(Red(30, 12), 0);
    // Ends: butt stops at x = 10, round and square reach 2 pixels further; only square fills the corner.
    EXPECT_EQ(Red(9, 10), 0);
    EXPECT_EQ(Red(9, 22), 255);
    EXPECT_EQ(Red(9, 34), 255);
    // The pixel's centre (8.5, 20.5) is 2.12 away from the cap's centre (10, 22), just outside the
    // radius of 2, so less than half of it is covered.
    EXPECT_LT(Red(8, 20), 128);
    EXPECT_EQ(Red(8, 32), 255);
    EXPECT_EQ(Red(50, 22), 255);
    EXPECT_EQ(Red(51, 34), 255);
    EXPECT_EQ(Red(50, 10), 0);
    // Miter corner at (115, 15).
    EXPECT_EQ(Red(114, 15), 255);
    EXPECT_EQ(Red(112, 40), 255);
    EXPECT_EQ(Red(117, 15), 0);
    // Dashes.
    for (int x : {1, 5, 9, 21, 25, 85}) EXPECT_EQ(Red(x, 100), 255) << x;
    for (int x : {11, 15, 19, 35, 95}) EXPECT_EQ(Red(x, 100), 0) << x;
}

TEST_F(RenderTest, RoundJoinsRoundTheCornerAndCoverEachPixelOnce) {
    Render([](Context& c) {
        // With half alpha an overlap between a join and its two segments would show as 192 instead
        // of 128.
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 0.5)));
        c.SetLineWidth(20);
        c.SetLineJoin(kRoundJoin);
        // An open right-angle turn and, below it, a closed triangle.
        c.BeginPath();
        c.MoveTo(20, 30);
        c.LineTo(60, 30);
        c.LineTo(60, 70);
        c.Stroke();
        c.BeginPath();
        c.MoveTo(20, 110);
        c.LineTo(100, 110);
        c.LineTo(60, 80);
        c.ClosePath();
        c.Stroke();
    });
    const auto alpha = [&](int x, int y) { return At(x, y).a; };
    // Half alpha everywhere on the band, the corner included: nothing is painted twice.
    for (auto [x, y] : {std::pair{40, 30}, {60, 50}, {60, 30}, {55, 35}, {65, 25}, {66, 24}, {52, 38}})
        EXPECT_NEAR(alpha(x, y), 128, 2) << x << "," << y;
    // The outer corner is round: the mitre's tip stays empty, the quarter disc is filled.
    EXPECT_EQ(alpha(69, 21), 0);
    // The nearest corner of this pixel is 8 right and 7 up from the join at (60, 30). That is a
    // distance of 10.6 against a radius of 10, so not even a soft edge may reach it.
    EXPECT_EQ(alpha(68, 22), 0);
    // Here the centre is 7.4 from the join, inside the quarter disc but outside both segments.
    EXPECT_NEAR(alpha(63, 23), 128, 2);
    // Closed paths are joined round at every corner too.
    EXPECT_NEAR(alpha(60, 110), 128, 2);
    // This is the corner where the path starts and is closed again. It gets a single coat like the
    // others.
    EXPECT_NEAR(alpha(20, 110), 128, 2);
    // A mitre at this sharp corner would run out to (−10, 120) and cover the pixel; the round join
    // ends 10 away from (20, 110).
    EXPECT_EQ(alpha(7, 118), 0);
    // Miter stays the default.
    EXPECT_EQ(State{}.lineJoin, kMiterJoin);
}

TEST_F(RenderTest, ThinStrokesFade) {
    Render([](Context& c) {
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        for (int i = 0; i < 3; ++i) {
            const double widths[3] = {1, 0.5, 0.25};
            c.SetLineWidth(widths[i]);
            c.BeginPath();
            // The line is centred on a pixel row: a width of 1 at y = 20.5 fills row 20 exactly
            // instead of half of two rows.
            c.MoveTo(10, 20.5 + 20 * i);
            c.LineTo(100, 20.5 + 20 * i);
            c.Stroke();
        }
    });
    EXPECT_NEAR(Alpha(50, 20), 255, 2);
    // Below one pixel the width turns into opacity: 255 × 0.5 ≈ 128 here and 255 × 0.25 ≈ 64 in
    // the next line.
    EXPECT_NEAR(Alpha(50, 40), 128, 2);
    EXPECT_NEAR(Alpha(50, 60), 64, 2);
    EXPECT_EQ(Alpha(50, 42), 0);
}

TEST_F(RenderTest, Gradients) {
    Render([](Context& c) {
        Gradient lin = Gradient::Linear(0, 0, 100, 0);
        lin.AddColorStop(0, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 255, 1));
        c.SetFillStyle(Paint::FromGradient(lin));
        c.FillRect(0, 0, 100, 10);
        // Gradient coordinates follow the transform current when drawing.
        c.Save();
        c.Translate(0, 20);
        c.FillRect(0, 0, 100, 10);
        c.Restore();

        Gradient rad = Gradient::Radial(40, 80, 0, 40, 80, 40);
        rad.AddColorStop(0, Rgba(255, 255, 255, 1)).AddColorStop(1, Rgba(0, 0, 0, 1));
        c.SetFillStyle(Paint::FromGradient(rad));
        c.FillRect(0, 40, 80, 80);

        // Two equal circles: points off the tube between them have no solution.
        Gradient tube = Gradient::Radial(90, 100, 5, 120, 100, 5);
        tube.AddColorStop(0, Rgba(0, 255, 0, 1)).AddColorStop(1, Rgba(0, 255, 0, 1));
        c.SetFillStyle(Paint::FromGradient(tube));
        // The rectangle spans y 80 to 120, but circles of radius 5 moving along y = 100 sweep only
        // 95 to 105. The samples at y 100 and 85 lie on either side of that limit.
        c.FillRect(85, 80, 40, 40);
    });
    // The colour is taken at the pixel's centre: x = 0.5 gives a position of 0.005 and a red of
    // 255 × 0.995 ≈ 254.
    ExpectPx(At(0, 5), 254, 0, 1, 255, 3);
    ExpectPx(At(99, 5), 1, 0, 254, 255, 3);
    // The centre at 50.5 gives 0.505: red 255 × 0.495 ≈ 126, blue 255 × 0.505 ≈ 129.
    ExpectPx(At(50, 5), 126, 0, 129, 255, 4);
    ExpectPx(At(50, 25), 126, 0, 129, 255, 4);
    EXPECT_GE(Red(40, 80), 248);
    // The centre of this pixel is 20.5 from (40, 80), just over half the radius of 40, which gives
    // about 124. The tolerance of 6 allows for that.
    EXPECT_NEAR(Red(60, 80), 128, 6);
    EXPECT_NEAR(Red(40, 100), 128, 6);
    ExpectPx(At(5, 45), 0, 0, 0, 255);  // beyond the end circle: the last colour
    ExpectPx(At(105, 100), 0, 255, 0, 255);
    ExpectPx(At(105, 85), 0, 0, 0, 0);  // transparent where the circles never pass
}

// Each flush draws with a program built for the paint kinds it holds; the pixels are those of
// the program that knows every kind, batch by batch and for every mix of kinds.
TEST_F(RenderTest, ProgramForTheBatchKindsDrawsTheSamePixels) {
    canvas->LoadFont(kSans);
    std::vector<uint8_t> checker(4 * 4 * 4);
    // Adding the row number i / 4 shifts the pattern by one texel a row: the first row begins 60,
    // 255 and the second 255, 60. Only red and alpha are set; green and blue stay 0.
    for (int i = 0; i < 16; ++i) checker[4 * i] = checker[4 * i + 3] = (i + i / 4) % 2 ? 255 : 60;
    const int image = canvas->UploadImage(4, 4, checker.data());
    // The scenes hold solid paint alone, a linear gradient with solid, a radial gradient with a
    // pattern and text, and a composited layer, so that the flushes see different mixes of kinds.
    const std::vector<std::function<void(Context&)>> scenes = {
        [](Context& c) {
            c.SetFillStyle(Paint::Solid(Rgba(200, 30, 90, 0.7)));
            c.Arc(60, 60, 40, 0, 6);
            c.Fill();
        },
        [](Context& c) {
            Gradient lin = Gradient::Linear(0, 0, 120, 40);
            lin.AddColorStop(0, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 255, 0.5));
            c.SetFillStyle(Paint::FromGradient(lin));
            c.FillRect(5, 5, 110, 50);
            c.SetFillStyle(Paint::Solid(Rgba(0, 255, 0, 0.5)));
            c.FillRect(30, 30, 60, 60);
        },
        [&](Context& c) {
            Gradient rad = Gradient::Radial(64, 64, 5, 70, 60, 50);
            rad.AddColorStop(0, Rgba(255, 255, 255, 1)).AddColorStop(1, Rgba(0, 0, 0, 0.2));
            c.SetFillStyle(Paint::FromGradient(rad));
            c.FillRect(0, 0, 128, 128);
            c.SetFillStyle(Paint::Pattern(image));
            c.FillRect(10, 70, 50, 50);
            White(c);
            c.fontSize = 20;
            c.FillText("Kind", 40, 40);
        },
        [](Context& c) {
            c.BeginLayer();
            c.SetFillStyle(Paint::Solid(Rgba(0, 0, 255, 1)));
            c.FillRect(20, 20, 80, 80);
            c.EndLayer();
            c.CompositeLayer(0.5);
        },
    };
    for (size_t i = 0; i < scenes.size(); ++i) {
        Render(scenes[i]);
        // Copied, because the second Render overwrites pixels.
        const std::vector<uint8_t> chosen = pixels;
        // Two blank frames would be equal as well, so the scene has to have drawn something.
        EXPECT_GT(Sum(0, 0, W, H), 0) << "scene " << i;
        // A pending count that does not match makes the flush fall back to every kind.
        Render([&](Context& c) {
            scenes[i](c);
            // Set after the scene's last call, since drawing adds to the count. One more than the
            // number of pending vertices cannot match when End flushes.
            c.batchKindVertices = c.vertices.size() + 1;
        });
        EXPECT_TRUE(pixels == chosen) << "scene " << i;
    }
}

TEST_F(RenderTest, ClippingNarrowsFillsOnly) {
    Render([](Context& c) {
        White(c);
        c.Save();
        c.RoundRectRadius(0, 0, 32, 128, 0);
        c.Clip();
        c.FillRect(10, 10, 40, 20);
        c.BeginPath();
        // A second Clip narrows the first instead of replacing it: x 0 to 32 and x 20 to 84 leave
        // 20 to 32. The next fill therefore shows at 25 but not at 10 or 40.
        c.RoundRectRadius(20, 0, 64, 128, 0);
        c.Clip();
        c.FillRect(0, 40, 128, 20);
        // Strokes and text are not clipped.
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c.BeginPath();
        c.MoveTo(0, 70.5);
        c.LineTo(120, 70.5);
        c.Stroke();
        c.Restore();
        c.FillRect(60, 100, 20, 20);  // the clip went with the restore

        c.Save();
        c.BeginPath();
        c.RoundRectRadius(0, 0, 10, 10, 0);
        c.Clip();
        c.BeginPath();
        c.RoundRectRadius(100, 100, 10, 10, 0);
        c.Clip();
        c.FillRect(0, 0, 128, 128);  // empty region: nothing
        c.Restore();
    });
    EXPECT_EQ(Red(20, 20), 255);
    EXPECT_EQ(Red(31, 20), 255);
    EXPECT_NEAR(Red(32, 20), 0, 1);
    EXPECT_EQ(Red(40, 20), 0);
    EXPECT_EQ(Red(10, 50), 0);
    EXPECT_EQ(Red(25, 50), 255);
    EXPECT_EQ(Red(40, 50), 0);
    EXPECT_EQ(Red(100, 70), 255);
    EXPECT_EQ(Red(70, 110), 255);
    // This pixel lies inside the first of the two disjoint clips and would be white if the second
    // had been ignored.
    EXPECT_EQ(Red(5, 5), 0);
}

TEST_F(RenderTest, CompositeModes) {
    Render([](Context& c) {
        c.SetFillStyle(Paint::Solid(Rgba(128, 128, 128, 1)));
        c.FillRect(0, 0, 40, 40);
        c.SetCompositeMode(kAdditive);
        c.FillRect(20, 0, 40, 40);
        c.SetCompositeMode(kErase);
        c.SetFillStyle(Paint::Solid(Rgba(0, 0, 0, 0.5)));
        c.FillRect(0, 60, 40, 20);
        c.SetCompositeMode(kSourceOver);
        White(c);
        c.FillRect(80, 60, 20, 20);
        c.SetCompositeMode(kErase);
        c.SetFillStyle(Paint::Solid(Rgba(0, 0, 0, 1)));
        // The eraser covers x 90 to 110 at full alpha, so the white square from 80 to 100 keeps
        // its left half and loses its right half in every channel.
        c.FillRect(90, 60, 20, 20);
    });
    ExpectPx(At(10, 10), 128, 128, 128, 255);
    // In the overlap 128 + 128 = 256 is held at 255; at x = 50 the same fill lies on empty ground
    // and stays 128.
    ExpectPx(At(30, 10), 255, 255, 255, 255);
    ExpectPx(At(50, 10), 128, 128, 128, 255);
    ExpectPx(At(85, 70), 255, 255, 255, 255);
    ExpectPx(At(95, 70), 0, 0, 0, 0);
}

TEST_F(RenderTest, LayersCompositeWithTheirOwnOpacity) {
    Render([](Context& c) {
        c.BeginLayer();
        c.SetFillStyle(Paint::Solid(Rgba(255, 0, 0, 1)));
        c.FillRect(10, 10, 30, 30);
        c.EndLayer();
        // The global alpha, the additive mode and the translation are set to show that
        // CompositeLayer heeds none of them. The red square stays where it was drawn and comes out
        // at 255 × 0.5 ≈ 128.
        c.SetGlobalAlpha(0.2);
        c.SetCompositeMode(kAdditive);
        c.Translate(50, 50);
        c.CompositeLayer(0.5);
        c.ResetTransform();
        // A second layer in the frame starts cleared; the first composite keeps the first picture.
        c.BeginLayer();
        c.SetGlobalAlpha(1);
        c.SetFillStyle(Paint::Solid(Rgba(0, 255, 0, 1)));
        c.FillRect(70, 70, 20, 20);
        c.EndLayer();
        c.SetGlobalAlpha(0.2);
        c.CompositeLayer(1);
    });
    ExpectPx(At(20, 20), 128, 0, 0, 128);
    ExpectPx(At(80, 80), 0, 255, 0, 255);
    // Moved by 50, the red square would cover 60 to 90 and this pixel with it.
    ExpectPx(At(60, 60), 0, 0, 0, 0);
    EXPECT_EQ(canvas->layer.Width(), W);

    unsigned texture = canvas->layer.ColourTexture();
    Render([](Context& c) { c.EnsureLayerTarget(); });
    // The same texture name shows that a target of the right size is used again and not made anew.
    EXPECT_EQ(canvas->layer.ColourTexture(), texture);
    EXPECT_EQ(canvas->layer.Width(), W);
    Render([](Context& c) {
        c.frameWidth = 64;  // as if the frame had begun at another size
        c.frameHeight = 32;
        c.EnsureLayerTarget();
        // The true size goes back before Render calls End, which still has to finish this frame at
        // W × H.
        c.frameWidth = W;
        c.frameHeight = H;
    });
    EXPECT_EQ(canvas->layer.Width(), 64);
    EXPECT_EQ(canvas->layer.Height(), 32);
}

TEST_F(RenderTest, ImagesAsPatterns) {
    // 8 × 4: a red top row over blue rows, then a green square put in with a wide stride.
    std::vector<uint8_t> img(8 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &img[(y * 8 + x) * 4];
            p[0] = y == 0 ? 255 : 0;
            p[2] = y == 0 ? 0 : 255;
            p[3] = 255;
        }
    int image = canvas->UploadImage(8, 4, img.data());
    std::vector<uint8_t> patch(4 * 2 * 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) patch[(y * 4 + x) * 4 + 1] = patch[(y * 4 + x) * 4 + 3] = 255;
    patch[2 * 4 + 0] = 255;  // beyond the width of the first row: ignored
    // The stride of 4 counts pixels, so the second row starts at byte 16 of the patch. Read as
    // tightly packed rows it would start at byte 8, on the stray red texel.
    canvas->UpdateImage(image, 5, 2, 2, 2, patch.data(), 4);
    // A number that no image was given and, in the next line, a width of 0. Neither call may
    // disturb the image, which the pixel checks below would show.
    canvas->UpdateImage(99, 0, 0, 2, 2, patch.data(), 2);
    canvas->UpdateImage(image, 0, 0, 0, 2, patch.data(), 2);

    int drawn = canvas->CreateImage(16, 16, [](Context& c) {
        c.SetFillStyle(Paint::Solid(Rgba(255, 255, 0, 1)));
        c.FillRect(0, 0, 16, 8);
    });
    // Image numbers are handed out one after the other.
    EXPECT_EQ(drawn, image + 1);
    // CreateImage needs a frame of its own and has to close it, or the Begin in the next Render
    // would throw.
    EXPECT_FALSE(canvas->frameActive);

    Render([&](Context& c) {
        c.SetFillStyle(Paint::Pattern(image));
        c.FillRect(0, 0, 8, 4);
        c.Save();
        c.Translate(20, 0);
        c.FillRect(0, 0, 8, 4);  // the pattern moves with the transform
        c.Restore();
        c.SetFillStyle(Paint::Pattern(drawn));
        // The pattern starts over every 16 rows: y 2 and 18 fall in its yellow upper half, y 12
        // and 28 in the empty lower half.
        c.FillRect(40, 0, 32, 32);  // a drawn image repeats
        // The refusal must leave the open frame intact, because Render still calls End on it and
        // the fills above are checked.
        EXPECT_THROW(c.CreateImage(4, 4, [](Context&) {}), std::runtime_error);
    });
    for (int x : {0, 3, 7}) ExpectPx(At(x, 0), 255, 0, 0, 255, 3);
    ExpectPx(At(1, 2), 0, 0, 255, 255, 3);
    ExpectPx(At(1, 3), 0, 0, 255, 255, 3);
    ExpectPx(At(5, 2), 0, 255, 0, 255, 3);
    ExpectPx(At(6, 3), 0, 255, 0, 255, 3);
    ExpectPx(At(20, 0), 255, 0, 0, 255, 3);
    ExpectPx(At(21, 3), 0, 0, 255, 255, 3);
    ExpectPx(At(44, 2), 255, 255, 0, 255, 3);
    ExpectPx(At(44, 12), 0, 0, 0, 0, 3);
    ExpectPx(At(60, 18), 255, 255, 0, 255, 3);
    ExpectPx(At(60, 28), 0, 0, 0, 0, 3);

    try {
        canvas->Begin(W, H, -1, 1);
        canvas->CreateImage(4, 4, [](Context&) {});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The message is Begin's, so the refusal comes from the frame that CreateImage tries to
        // open inside this one.
        EXPECT_STREQ(e.what(), "Canvas2D::Begin while a frame is active");
    }
    EXPECT_TRUE(canvas->frameActive);
    canvas->End();
}

// Warming the pattern's draw code changes no pixel of the target, leaves the image list as it
// was and puts back every binding the caller had.
TEST_F(RenderTest, WarmPatternDrawsDrawNoPixelAndKeepTheCallersBindings) {
    const int tile = canvas->CreateImage(8, 8, [](Context& c) {
        White(c);
        c.FillRect(0, 0, 4, 4);
    });
    gl->BindOffscreen();
    // Three different channel values, so that a stray black, white or transparent pixel could not
    // pass for the background.
    glClearColor(40 / 255.0f, 80 / 255.0f, 120 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    canvas->Begin(W, H, -1, 1);
    canvas->SetFillStyle(Paint::Pattern(tile));
    canvas->FillRect(0, 0, W / 2, H);
    canvas->End();
    const std::vector<uint8_t> before = gl->ReadPixels();

    std::array<GLuint, 4> textures{};
    glGenTextures(4, textures.data());
    for (int u = 0; u < 4; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, textures[u]);
    }
    // Unit 2 is left active, so code that simply ended on unit 0 would be noticed.
    glActiveTexture(GL_TEXTURE2);
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A program other than 0 is needed here: with none in use, a reset to 0 would look like a
    // proper restore.
    glUseProgram(canvas->program);
    // Colour and alpha get different factors, so all four have to be saved. Putting the colour
    // pair back for both would leave alpha at GL_ONE, GL_ZERO.
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ONE);
    glViewport(0, 0, W, H);
    const size_t images = canvas->images.size();

    canvas->WarmPatternDraws(16, 16);

    GLint binding = 0, active = 0, program = 0, boundVao = 0, boundBuffer = 0, blend[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundBuffer);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
    EXPECT_EQ(binding, static_cast<GLint>(gl->OffscreenFramebuffer()));
    EXPECT_EQ(active, GL_TEXTURE2);
    EXPECT_EQ(program, static_cast<GLint>(canvas->program));
    EXPECT_EQ(boundVao, static_cast<GLint>(vao));
    EXPECT_EQ(boundBuffer, static_cast<GLint>(buffer));
    EXPECT_EQ((std::array<GLint, 4>{blend[0], blend[1], blend[2], blend[3]}),
              (std::array<GLint, 4>{GL_ONE, GL_ZERO, GL_ZERO, GL_ONE}));
    for (int u = 0; u < 4; ++u) {
        GLint texture = 0;
        // The texture query answers for the active unit, so each unit is made active in turn. The
        // caller's active unit had to be read before this loop changes it.
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_EQ(texture, static_cast<GLint>(textures[u])) << "unit " << u;
    }
    EXPECT_EQ(canvas->images.size(), images) << "the warm-up's image is not kept";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Wrapped in EXPECT_TRUE, so that a mismatch prints the message and not the bytes of both
    // frames.
    EXPECT_TRUE(gl->ReadPixels() == before) << "a pixel changed";

    canvas->Begin(W, H, -1, 1);
    EXPECT_THROW(canvas->WarmPatternDraws(16, 16), std::runtime_error);
    canvas->End();

    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(4, textures.data());
    // The context lives on into other tests, and FrameRestoresTheGlState expects this pair of
    // factors without setting it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(RenderTest, FrameRestoresTheGlState) {
    GLuint other = 0, tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glClearColor(0, 0, 0, 0);
    // The clear has to come before the scissor test is switched on: glClear obeys the scissor and
    // would reach a single pixel.
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(1, 2, 30, 40);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    // Left on during the frame, this 1 × 1 scissor would hide the fill that is read back below.
    glScissor(0, 0, 1, 1);
    glDisable(GL_BLEND);

    // Framebuffer −1: whatever is bound now.
    canvas->Begin(W, H, -1, 2);
    EXPECT_EQ(canvas->frameTarget, other);
    EXPECT_EQ(canvas->frameScale, 2);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    White(*canvas);
    canvas->FillRect(0, 0, 10, 10);
    // A second Begin throws and leaves the first frame open, so the End below still finishes that
    // one.
    EXPECT_THROW(canvas->Begin(W, H, -1, 1), std::runtime_error);
    EXPECT_TRUE(canvas->frameActive);
    canvas->End();

    GLint binding = 0, viewport[4] = {}, src = 0, dst = 0, program = 0, vao = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_EQ(binding, static_cast<GLint>(other));
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<GLint, 4>{1, 2, 30, 40}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vao, 0);
    uint8_t p[4] = {};
    glDisable(GL_SCISSOR_TEST);
    // glReadPixels counts rows from the bottom: H − 6 = 122 is canvas row 5, inside the square
    // drawn at the top left.
    glReadPixels(5, H - 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(p[0], 255);  // drawn into the framebuffer that was bound

    // Culling that was off stays off; the canvas's own culling change never leaks.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    canvas->Begin(W, H, -1, 1);
    canvas->End();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
    glDeleteTextures(1, &tex);
    // The viewport and blending were changed for this test alone and go back for the tests that
    // share the context.
    glViewport(0, 0, W, H);
    glEnable(GL_BLEND);
}

TEST_F(RenderTest, RestoreReappliesTheScissor) {
    Render([](Context& c) {
        White(c);
        c.Save();
        c.scissorEnabled = true;
        c.scissorRect = {0, 0, W, 64};  // framebuffer pixels: the lower half
        c.Save();
        c.scissorEnabled = false;
        c.FillRect(0, 0, 20, 128);  // recorded without scissor, flushed before it changes
        c.Restore();
        // GL itself is asked, not the field: Restore has to pass the scissor on at once.
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        c.FillRect(40, 0, 20, 128);
        c.Flush();
        c.Restore();
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        c.FillRect(80, 0, 20, 128);
    });
    EXPECT_EQ(Red(10, 10), 255);
    EXPECT_EQ(Red(10, 120), 255);
    // Canvas row 10 is framebuffer row 117, outside the scissor's rows 0 to 63, while canvas row
    // 120 is row 7 and inside.
    EXPECT_EQ(Red(50, 10), 0);
    EXPECT_EQ(Red(50, 120), 255);
    EXPECT_EQ(Red(90, 10), 255);
}

TEST_F(RenderTest, TextThroughTheAtlas) {
    canvas->LoadFont(kSans);
    auto text = [](Context& c) {
        White(c);
        c.fontSize = 24;
        c.FillText("Hg", 10, 40);
    };
    Render(text);
    const long drawn = Sum(0, 0, W, H);
    const long top = Sum(0, 0, W, 22);
    // At least as much paint as 50 opaque white pixels, which a blank or barely visible text would
    // not reach.
    EXPECT_GT(drawn, 255L * 4 * 50);
    EXPECT_EQ(Sum(0, 0, W, 15), 0);      // nothing above the capitals
    EXPECT_EQ(Sum(50, 0, W, H), 0);      // nor right of the text
    EXPECT_GT(Sum(10, 20, 30, 40), 0);   // the H
    EXPECT_GT(Sum(26, 40, 50, 48), 0);   // the descender of the g
    // The middle of the H's left stem is solid.
    bool solid = false;
    // The exact column of the stem is the font's business, so any column from 10 to 15 may hold
    // it.
    for (int x = 10; x < 16; ++x) solid = solid || Red(x, 32) == 255;
    EXPECT_TRUE(solid);

    // Growing the atlas mid-frame keeps the glyphs placed before and after it.
    std::vector<uint8_t> before = pixels;
    Render([&](Context& c) {
        text(c);
        GlyphBitmap filler;
        filler.width = filler.height = 600;
        // Zero coverage: the filler only takes up room in the atlas.
        filler.pixels.assign(600 * 600, 0);
        for (int i = 0; i < 3; ++i) {
            filler.key = {99, i, 0, 0, 0};
            c.AtlasInsert(filler);
        }
        // Two bitmaps of 600 need 1200 pixels side by side or stacked, more than 1024, while 2048
        // has room for all three.
        EXPECT_EQ(c.atlasSize, 2048);
        // The first text is wiped before it is drawn again. Left in place, its soft edges would be
        // blended twice and could not equal a single drawing.
        c.SetCompositeMode(kErase);
        c.FillRect(0, 0, W, H);
        c.SetCompositeMode(kSourceOver);
        text(c);
    });
    EXPECT_EQ(pixels, before);

    // At the maximum size a full atlas is cleared and the glyphs rasterised again.
    canvas->atlasMaxSize = 2048;
    Render([&](Context& c) {
        GlyphBitmap filler;
        // 1500 cannot fit beside the three fillers: even in a single row of height 600 they leave
        // only 1448 of the 2048 pixels.
        filler.width = filler.height = 1500;
        filler.pixels.assign(1500 * 1500, 0);
        filler.key = {99, 7, 0, 0, 0};
        c.AtlasInsert(filler);
        // The entries from before the insert are gone; apart from the new bitmap there is room for
        // one more at most.
        EXPECT_LE(c.atlasEntries.size(), 2u);
        text(c);
    });
    EXPECT_EQ(pixels, before);

    // Stroked text is the same glyphs grown outward.
    Render([](Context& c) {
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c.SetLineWidth(4);
        c.fontSize = 24;
        c.StrokeText("Hg", 10, 40);
    });
    EXPECT_GT(Sum(0, 0, W, H), drawn);
    EXPECT_GT(Sum(0, 0, W, 22), top);
}

TEST_F(RenderTest, GlyphsFromTheWorkerArriveTheNextFrame) {
    canvas->LoadFont(kSans);
    canvas->glyphBudgetMs = 2;
    auto text = [](Context& c) {
        White(c);
        c.fontSize = 40;
        c.glyphTimeMs = 5;  // this frame's budget is spent
        c.FillText("W", 20, 60);
    };
    Render(text);
    EXPECT_EQ(Sum(0, 0, W, H), 0);
    // Nothing was drawn, but the glyph was handed on: one request is waiting for the worker.
    EXPECT_EQ(canvas->glyphPending.size(), 1u);
    // Waits up to 500 × 10 ms = 5 s. Running out of time is not reported here; the checks after
    // the second Render fail instead.
    for (int i = 0; i < 500; ++i) {
        {
            // The worker fills glyphDone from its own thread. The lock is let go at the end of
            // this block, before the sleep, so that the worker can get in.
            std::lock_guard<std::mutex> lock(canvas->glyphMutex);
            if (!canvas->glyphDone.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The scene spends the budget again, so the glyph can only come from the worker's result and
    // not from rasterising it in this frame.
    Render(text);
    EXPECT_TRUE(canvas->glyphPending.empty());
    EXPECT_GT(Sum(20, 20, 60, 60), 255L * 4 * 100);
}

TEST_F(RenderTest, DegenerateInputDrawsNothingWrong) {
    Render([](Context& c) {
        White(c);
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c.SetLineCap(kRoundCap);
        for (double bad : {double(NAN), double(INFINITY)}) {
            c.BeginPath();
            c.MoveTo(bad, 10);
            c.LineTo(10, bad);
            c.Arc(bad, 50, 10, 0, 7);
            c.Fill();
            c.Stroke();
            c.FillRect(bad, 0, 10, 10);
            c.FillRect(0, 0, bad, bad);
        }
        c.BeginPath();
        c.Fill();
        c.Stroke();
        // Written to the field itself, so that the NaN reaches Stroke whatever the setter accepts.
        c.lineWidth = NAN;
        c.BeginPath();
        c.MoveTo(10, 10);
        c.LineTo(50, 50);
        c.Stroke();
        // A transform of all zeros maps every point to (0, 0), so the rectangle has no area left.
        c.SetTransform(0, 0, 0, 0, 0, 0);
        c.FillRect(0, 0, 100, 100);
        c.ResetTransform();
        c.Flush();
        // The second Flush finds nothing pending and must do no harm.
        c.Flush();
    });
    EXPECT_EQ(Sum(0, 0, W, H), 0);

    // A huge rectangle covers the whole target, and nothing else.
    Render([](Context& c) {
        White(c);
        c.FillRect(-1e30, -1e30, 2e30, 2e30);
    });
    // All 128 × 128 pixels at 1020 give 16,711,680, so the target's border may not show even a
    // slightly soft edge.
    EXPECT_EQ(Sum(0, 0, W, H), 255L * 4 * W * H);
    // Strokes and circles far larger than the target.
    Render([](Context& c) {
        c.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c.SetLineWidth(10);
        c.BeginPath();
        c.MoveTo(-1e30, 64);
        c.LineTo(1e30, 64);
        c.Stroke();
        c.SetLineWidth(1e20);
        c.BeginPath();
        c.MoveTo(-1e9, 1e9);
        // This band covers every x of the target but begins at y = 1e9, far below it, so row 10
        // must stay empty.
        c.LineTo(-1e9, 2e9);
        c.Stroke();
        White(c);
        c.BeginPath();
        // The top of the circle is at y = 100, nearly flat across the target. A float steps by
        // 65536 near 1e12 and would lose the 100, so such coordinates need double until they are
        // cut down.
        c.Arc(64, 1e12 + 100, 1e12, 0, 7);
        c.Fill();
    });
    EXPECT_EQ(Red(64, 10), 0);
    EXPECT_EQ(Red(10, 61), 255);
    EXPECT_EQ(Red(120, 66), 255);
    EXPECT_EQ(Red(64, 120), 255);
}

// A canvas left drawing for a long run: the stores it keeps from frame to frame (the path's point
// arrays, kept shapes, the glyph atlas, fonts' look-ups, images, the batch, working arrays) stay
// bounded. Real frames under Xvfb.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"

using namespace Vorn::Canvas2D;

namespace {

// Drawn at half size: the pixels are not what is checked.
constexpr int W = 80, H = 60;
constexpr double kPi = std::numbers::pi;
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One frame of a busy screen: every kind of shape, each both as one that comes back the same
// every frame (kept) and as one that moves (never kept).
class Screen {
public:
    Screen(Context& c, int image) : c_(c), image_(image) {}

    // The most subpaths one path has had so far.
    size_t mostSubpaths = 0;

    void Draw(int frame) {
        const double moving = (frame % 97) * 0.37;
        c_.Save();  // never restored: the frame's start drops it
        c_.SetTransform(0.5, 0, 0, 0.5, 0, 0);
        Rounded(10, 10, 60, 24, 6, 6, 6, 6, true);        // a button, the same every frame
        Rounded(12 + moving, 40, 50, 20, 4, 8, 2, 0, true);  // one that slides
        Rounded(80, 10, 40, 16, 0, 0, 0, 0, true);         // square corners
        Rounded(80, 30, 30, 30, 30, 30, 30, 30, false);    // radii larger than the sides, stroked only

        // Several subpaths in one path: two rectangles and a ring, filled and dashed.
        c_.BeginPath();
        c_.RoundRectRadius(5, 70, 30, 20, 5);
        c_.RoundRectRadius(40 + moving, 70, 30, 20, 5);
        c_.Arc(100, 80, 12, 0, 2 * kPi);
        c_.ClosePath();
        c_.MoveTo(120, 70);
        c_.LineTo(150, 95);
        c_.QuadraticCurveTo(140, 110, 120, 100);
        c_.BezierCurveTo(110, 90, 115, 80, 120, 70);
        Note();
        c_.SetFillStyle(Paint::Solid(Rgba(40, 120, 200, 0.8)));
        c_.Fill();
        c_.SetLineDash({4, 3});
        c_.SetLineDashOffset(frame % 7);
        c_.SetStrokeStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c_.Stroke();
        c_.SetLineDash({});

        // A concave outline with round caps and joins, once kept and once moving.
        for (double dx : {0.0, moving}) {
            c_.BeginPath();
            c_.MoveTo(20 + dx, 100);
            for (int k = 1; k < 14; ++k) c_.LineTo(20 + dx + 4 * k, 100 + (k % 2 ? 8 : -4));
            Note();
            c_.SetLineCap(kRoundCap);
            c_.SetLineJoin(kRoundJoin);
            c_.SetLineWidth(3);
            c_.Stroke();
            c_.SetLineJoin(0);
            c_.SetLineCap(kButtCap);
            c_.Fill();
        }

        // A clip, a gradient and a pattern inside it.
        c_.Save();
        c_.BeginPath();
        c_.RoundRectRadius(90, 60, 60, 50, 8);
        Note();
        c_.Clip();
        Gradient g = Gradient::Linear(90, 60, 150, 110);
        g.AddColorStop(0, Rgba(255, 0, 0, 1)).AddColorStop(1, Rgba(0, 0, 255, frame % 2 ? 1.0 : 0.5));
        c_.SetFillStyle(Paint::FromGradient(g));
        c_.FillRect(90, 60, 60, 50);
        c_.SetFillStyle(Paint::Pattern(image_));
        c_.FillRect(95 + moving * 0.1, 65, 20, 20);
        c_.Restore();

        // Text: a fixed label, a counter, a label whose size changes every frame (spaces in it
        // take no room in the atlas), stroked text and text in a script of its own.
        c_.fontSize = 12;
        c_.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c_.FillText("Play again", 12, 26);
        char counter[16];
        std::snprintf(counter, sizeof counter, "%05d", frame % 100000);
        c_.FillText(counter, 100, 20);
        c_.fontSize = 8 + (frame % 4000) * 0.01;
        c_.FillText("a b  c", 10 + moving, 115);
        c_.fontSize = 14;
        c_.SetLineWidth(2);
        c_.StrokeText("Score", 60, 60);
        c_.MeasureText("Score");
        // One code point after another, beyond what any font maps.
        std::string far;
        const uint32_t code = 0x4E00 + static_cast<uint32_t>(frame) * 7;
        far += static_cast<char>(0xF0 | (code >> 18));
        far += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        far += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        far += static_cast<char>(0x80 | (code & 0x3F));
        c_.FillText(far, 140, 40);

        if (frame % 500 == 0) {
            c_.BeginLayer();
            c_.FillRect(0, 0, 20, 20);
            c_.EndLayer();
            c_.CompositeLayer(0.5);
        }
    }

private:
    void Note() { mostSubpaths = std::max(mostSubpaths, c_.subpaths.size()); }

    void Rounded(double x, double y, double w, double h, double r0, double r1, double r2, double r3, bool fill) {
        c_.BeginPath();
        double radii[4] = {r0, r1, r2, r3};
        c_.RoundRect(x, y, w, h, radii);
        Note();
        if (fill) {
            c_.SetFillStyle(Paint::Solid(Rgba(200, 80, 40, 1)));
            c_.Fill();
        }
        c_.SetStrokeStyle(Paint::Solid(Rgba(0, 0, 0, 1)));
        c_.SetLineWidth(1.5);
        c_.Stroke();
    }

    Context& c_;
    int image_;
};

// A canvas drawing into an offscreen framebuffer of W x H.
class CanvasStores : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        // Mesa's software renderer spends most of such small frames handing them between its
        // threads; on the calling thread alone the run takes half the time.
        setenv("LP_NUM_THREADS", "0", 0);
        gl.emplace(W, H);
        gl->BindOffscreen();
        canvas = std::make_unique<Context>();
    }
    void Begin() { canvas->Begin(W, H, static_cast<int>(gl->OffscreenFramebuffer()), 1); }

    std::optional<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Context> canvas;
};

TEST_F(CanvasStores, LongRunKeepsEveryStoreBounded) {
    Context& c = *canvas;
    c.LoadFont(kSans);
    c.glyphBudgetMs = 2;  // as the delivery game runs it: late glyphs go to the worker
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    const int image = c.UploadImage(16, 16, pixels.data());
    Screen screen(c, image);

    constexpr int kFrames = 20000, kWarm = 2000;
    Context::StoreSizes warm;
    for (int frame = 0; frame < kFrames; ++frame) {
        Begin();
        ASSERT_EQ(c.Stores().savedStates, 0u) << "frame " << frame;
        screen.Draw(frame);
        if (frame % 1000 == 0) c.UpdateImage(image, 0, 0, 16, 16, pixels.data(), 16);
        c.End();
        const Context::StoreSizes s = c.Stores();
        // Every subpath's array is either in the path or in the pool, and none is made while the
        // pool has one: together never more than the largest path.
        ASSERT_LE(s.pooledArrays + s.subpaths, screen.mostSubpaths) << "frame " << frame;
        if (frame == kWarm) warm = s;
    }
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Context::StoreSizes end = c.Stores();

    EXPECT_LE(end.shapes, ShapeCache::kMaxEntries);
    EXPECT_LE(end.shapeBytes, ShapeCache::kMaxBytes);
    EXPECT_GT(end.shapes, 0u) << "the screen's still shapes are kept";
    EXPECT_LE(end.atlasEntries, kAtlasMaxEntries);
    EXPECT_LE(end.atlasBytes, size_t(kAtlasLimit) * kAtlasLimit);
    EXPECT_LE(end.glyphsPending, 512u) << "the worker's glyphs are taken in frame after frame";
    EXPECT_LE(end.glyphIndices, Font::kGlyphIndexCacheLimit);
    EXPECT_LE(end.measuredWidths, MeasuredWidths::kMax);
    EXPECT_EQ(end.fonts, 1u);
    EXPECT_EQ(end.images, 1u);
    EXPECT_LE(end.capSlots, Context::CapTable::kSlots / 2);
    // Frames alike from the warm-up on: the arrays kept for their storage hold what they held.
    EXPECT_EQ(end.pooledPoints, warm.pooledPoints);
    EXPECT_EQ(end.scratchPoints, warm.scratchPoints);
    EXPECT_EQ(end.vertexCapacity, warm.vertexCapacity);
    EXPECT_EQ(end.indexCapacity, warm.indexCapacity);
    EXPECT_EQ(end.commandCapacity, warm.commandCapacity);
    EXPECT_LE(end.capNumbers, 2 * warm.capNumbers + 1024);

    // The launcher's warm-up of pattern draws gives back the image it makes.
    for (int i = 0; i < 50; ++i) c.WarmPatternDraws(16, 16);
    EXPECT_EQ(c.Stores().images, 1u);
}

// A banner that pops in now and then (its text scaled from 0.6 to 1 over a few frames, each pop
// at sizes of its own) beside a label that never changes: the atlas fills slowly with glyphs
// drawn once, and starts afresh at its size instead of growing; the label is drawn the same.
TEST_F(CanvasStores, TextWhoseSizeMovesKeepsTheAtlasAtItsSize) {
    Context& c = *canvas;
    c.LoadFont(kSans);
    // The label's rows, read back.
    auto label = [&] {
        std::vector<uint8_t> rows(static_cast<size_t>(W) * 20 * 4);
        glReadPixels(0, H - 20, W, 20, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        return rows;
    };
    std::vector<uint8_t> before;
    int resetFrame = -1;
    constexpr int kFrames = 12000, kEvery = 60, kPop = 14;
    for (int frame = 0; frame < kFrames; ++frame) {
        Begin();
        c.SetFillStyle(Paint::Solid(Rgba(0, 0, 0, 1)));
        c.FillRect(0, 0, W, H);
        c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
        c.fontSize = 12;
        c.FillText("Play again", 2, 14);
        const int pop = frame / kEvery, into = frame % kEvery;
        if (into < kPop) {
            const double t = std::min(1.0, (into + (pop * 0.37 - static_cast<int>(pop * 0.37))) / kPop);
            const double scale = 0.6 + 0.4 * (1 - (1 - t) * (1 - t) * (1 - t));
            c.Save();
            c.SetTransform(scale, 0, 0, scale, 2, 40);
            c.fontSize = 20;
            c.FillText("The cold bites less.", 0, 0);
            c.Restore();
        }
        const int resets = c.atlasResets;
        c.End();
        ASSERT_EQ(c.atlasSize, kAtlasStartSize) << "frame " << frame;
        if (resets == 0) before = label();
        else if (resetFrame < 0) resetFrame = frame;
        else if (frame == resetFrame + 1) EXPECT_EQ(label(), before) << "the label after the atlas started afresh";
    }
    EXPECT_GE(c.atlasResets, 2) << "the banner's sizes fill the atlas over and over";
    EXPECT_GT(resetFrame, static_cast<int>(Context::kAtlasRefillFrames));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

// A screen that reaches a new mix of paint kinds late (a night falls, a pattern comes on) links
// no program for it: past the canvas's first frames every mix is drawn by a program it has.
TEST_F(CanvasStores, EveryMixOfKindsAfterTheWarmUpLinksNoProgram) {
    Context& c = *canvas;
    // One batch of the given kinds, three vertices of no area.
    auto drawMix = [&c](unsigned kinds) {
        const uint32_t base = c.BeginBatch(kSourceOver, -1, false);
        for (int k = 0; k < kVertexKinds; ++k) {
            if (!(kinds & (1u << k))) continue;
            Vertex v{};
            v.p0[3] = static_cast<float>(k);
            c.AddVertex(v);
        }
        while (c.vertices.size() < base + 3) c.AddVertex(c.vertices[base]);
        c.PushTriangle(base, base + 1, base + 2);
        c.Flush();
    };
    // The warm-up: solid fills and text, as a title draws them.
    for (uint64_t frame = 0; frame < Context::kVariantWarmFrames + 10; ++frame) {
        Begin();
        drawMix(1u << kVertexSolid);
        drawMix(1u << kVertexSolid | 1u << kVertexGlyph);
        c.End();
    }
    const size_t warm = c.Stores().programs;
    EXPECT_EQ(warm, 3u) << "every kind, solid, solid with text";
    for (int round = 0; round < 3; ++round) {
        Begin();
        for (unsigned kinds = 0; kinds <= kAllVertexKinds; ++kinds) {
            drawMix(kinds);
            ASSERT_EQ(c.Stores().programs, warm) << "kinds " << kinds;
        }
        c.End();
    }
    c.WarmPatternDraws(16, 16);
    EXPECT_EQ(c.Stores().programs, warm);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

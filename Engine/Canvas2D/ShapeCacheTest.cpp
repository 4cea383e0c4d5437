// Kept shapes and measured widths: what a replay appends is byte for byte what drawing appends,
// checked on the vertex, index and command arrays (no GL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"

using namespace Vorn::Canvas2D;

namespace {

constexpr double kPi = std::numbers::pi;

// The batch and every path built, as bytes.
struct Snapshot {
    std::string vertices, indices, commands, paths;
    unsigned kinds = 0;
    size_t kindVertices = 0;
};

template <class T>
void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendPaths(Context& c, std::string& out) {
    for (const Subpath& s : c.subpaths) {
        Append(out, s.points.size());
        out.append(reinterpret_cast<const char*>(s.points.data()), s.points.size() * sizeof(Point));
        for (double v : {s.startX, s.startY, s.currentX, s.currentY}) Append(out, v);
        Append(out, s.closed);
    }
}

Snapshot Take(Context& c, const std::string& paths) {
    Snapshot s;
    s.vertices.assign(reinterpret_cast<const char*>(c.vertices.data()), c.vertices.size() * sizeof(Vertex));
    s.indices.assign(reinterpret_cast<const char*>(c.indices.data()), c.indices.size() * sizeof(uint32_t));
    for (const DrawCommand& d : c.commands)
        for (int64_t v : {int64_t(d.mode), int64_t(d.image), int64_t(d.separate), int64_t(d.first), int64_t(d.count)})
            Append(s.commands, v);
    s.paths = paths;
    s.kinds = c.batchKinds;
    s.kindVertices = c.batchKindVertices;
    return s;
}

void ExpectSame(const Snapshot& want, const Snapshot& got, const std::string& what) {
    EXPECT_EQ(want.vertices.size(), got.vertices.size()) << what;
    EXPECT_TRUE(want.vertices == got.vertices) << what << ": vertices differ";
    EXPECT_TRUE(want.indices == got.indices) << what << ": indices differ";
    EXPECT_TRUE(want.commands == got.commands) << what << ": commands differ";
    EXPECT_TRUE(want.paths == got.paths) << what << ": paths differ";
    EXPECT_EQ(want.kinds, got.kinds) << what;
    EXPECT_EQ(want.kindVertices, got.kindVertices) << what;
}

void ResetBatch(Context& c) {
    c.vertices.clear();
    c.indices.clear();
    c.commands.clear();
    c.batchKinds = 0;
    c.batchKindVertices = 0;
    static_cast<State&>(c) = State{};
}

void Rounded(Context& c, std::string& paths, double x, double y, double w, double h, double r0, double r1 = -1) {
    c.BeginPath();
    double radii[4] = {r0, r1 < 0 ? r0 : r1, r0, r1 < 0 ? r0 : r1};
    c.RoundRect(x, y, w, h, radii);
    for (double r : radii) Append(paths, r);
    AppendPaths(c, paths);
}

// Shapes in pairs that differ in one input only (transform, colour, alpha, mode, clip, width,
// cap, join, mitre limit, closing), with gradients, dashes, guard-crossing, degenerate and
// small shapes between them, which are never kept.
void Scene(Context& c, std::string& paths) {
    c.SetFillStyle(Paint::Solid(Rgba(40, 90, 200, 1)));
    for (double r : {0.0, 1.0, 6.0, 12.0, 40.0}) {
        Rounded(c, paths, 10, 10, 140, 56, r);
        c.Fill();
        c.Translate(0.25, 3);  // the same arguments under a moved transform
        Rounded(c, paths, 10, 10, 140, 56, r);
        c.Fill();
    }
    c.Save();
    c.Rotate(0.2);
    c.Transform(1.5, 0, 0, 1.5, 0, 0);
    Rounded(c, paths, 10, 10, 140, 56, 12);
    c.Fill();
    c.Restore();
    Rounded(c, paths, 150, 80, -60, -30, 8, 2);  // negative sides swap the radii
    c.Fill();
    Rounded(c, paths, 30, 30, 90, 50, 12);
    c.SetFillStyle(Paint::Solid(Rgba(40, 90, 201, 1)));
    c.Fill();
    c.SetGlobalAlpha(0.5);
    c.Fill();
    c.SetGlobalAlpha(1);
    c.SetCompositeMode(kAdditive);
    c.Fill();
    c.SetCompositeMode(kSourceOver);
    c.Fill();

    // A gradient fill between kept ones: drawn every time.
    Gradient g = Gradient::Linear(0, 0, 0, 50);
    g.AddColorStop(0, Rgba(255, 0, 0, 1));
    g.AddColorStop(1, Rgba(0, 0, 255, 1));
    c.SetFillStyle(Paint::FromGradient(g));
    c.Fill();
    c.SetFillStyle(Paint::Solid(Rgba(200, 30, 30, 0.8)));

    // The same star with and without a clip, then under another clip.
    auto star = [&] {
        c.BeginPath();
        for (int k = 0; k < 16; ++k) {
            const double a = k * kPi / 8, rr = k % 2 ? 12 : 30;
            c.LineTo(60 + rr * std::cos(a), 60 + rr * std::sin(a));
        }
        c.ClosePath();
        AppendPaths(c, paths);
    };
    star();
    c.Fill();
    for (double side : {50.0, 35.0}) {
        c.Save();
        c.BeginPath();
        c.RoundRectRadius(40, 40, side, side, 0);
        c.Clip();
        star();
        c.Fill();
        c.Restore();
    }

    // Strokes: one input changed at a time.
    c.SetStrokeStyle(Paint::Solid(Rgba(10, 120, 60, 1)));
    auto bent = [&](bool closed) {
        c.BeginPath();
        c.MoveTo(20, 120);
        c.LineTo(80, 100);
        c.LineTo(90, 160);
        c.BezierCurveTo(100, 200, 140, 120, 160, 170);
        if (closed) c.ClosePath();
        AppendPaths(c, paths);
    };
    for (double w : {0.5, 1.0, 2.0, 3.5}) {
        c.SetLineWidth(w);
        bent(false);
        c.Stroke();
    }
    for (int cap : {kButtCap, kRoundCap, kSquareCap})
        for (int join : {kMiterJoin, kRoundJoin}) {
            c.SetLineCap(cap);
            c.SetLineJoin(join);
            bent(false);
            c.Stroke();
            bent(true);
            c.Stroke();
        }
    c.SetLineJoin(kMiterJoin);
    c.SetLineCap(kButtCap);
    for (double limit : {10.0, 2.0}) {
        c.miterLimit = limit;
        c.BeginPath();
        for (int k = 0; k < 14; ++k) c.LineTo(20 + 6 * k, k % 2 ? 100 : 130);
        c.Stroke();
    }
    c.miterLimit = 10;
    Rounded(c, paths, 12, 12, 120, 40, 10);
    c.SetLineWidth(2);
    c.Stroke();
    c.SetStrokeStyle(Paint::Solid(Rgba(10, 120, 61, 1)));
    c.Stroke();

    // Never kept: a dashed line, a line leaving the guard square, a gradient stroke.
    c.SetLineDash({6, 3});
    bent(false);
    c.Stroke();
    c.SetLineDash({});
    c.BeginPath();
    c.MoveTo(10, 10);
    c.LineTo(3e6, 20);
    c.LineTo(30, 40);
    c.Stroke();
    c.SetStrokeStyle(Paint::FromGradient(g));
    bent(false);
    c.Stroke();
    c.SetStrokeStyle(Paint::Solid(Rgba(10, 120, 60, 1)));

    // Degenerate: nothing to fill, a dot with a round cap and without, points that are not finite.
    c.BeginPath();
    c.MoveTo(5, 5);
    c.LineTo(5, 5);
    c.LineTo(6, 5);
    c.Fill();
    c.SetLineCap(kRoundCap);
    c.Stroke();
    c.SetLineCap(kButtCap);
    c.Stroke();
    c.BeginPath();
    c.MoveTo(std::numeric_limits<double>::quiet_NaN(), 4);
    c.LineTo(50, 60);
    c.LineTo(std::numeric_limits<double>::infinity(), 70);
    c.LineTo(10, 90);
    c.Fill();
    c.Stroke();

    // Two subpaths in one path, a rotated circle and one too large to keep.
    c.BeginPath();
    c.Ellipse(100, 100, 20, 10, 0.3, 0, 2 * kPi);
    c.MoveTo(150, 150);
    c.Arc(150, 150, 25, 0, 1.5 * kPi);
    c.ClosePath();
    c.Fill();
    c.Stroke();
    c.BeginPath();
    c.Arc(0, 0, 1e5, 0, 2 * kPi);
    c.SetLineWidth(3);
    c.Stroke();
    c.Fill();
    c.BeginPath();
    for (int k = 0; k < 900; ++k) c.LineTo(k * 0.5, k % 2 ? 10 : 30);
    c.SetLineJoin(kRoundJoin);
    c.Stroke();
    c.SetLineJoin(kMiterJoin);
}

TEST(ShapeCache, ReplayedShapesAppendWhatDrawingAppends) {
    Context plain;
    plain.keepShapes = false;
    std::string plainPaths;
    Scene(plain, plainPaths);
    const Snapshot once = Take(plain, plainPaths);
    // Drawn twice in one batch: the second scene's indices start past the first's vertices.
    plainPaths.clear();
    ResetBatch(plain);
    Scene(plain, plainPaths);
    static_cast<State&>(plain) = State{};
    Scene(plain, plainPaths);
    const Snapshot twice = Take(plain, plainPaths);
    EXPECT_EQ(plain.shapeCache.Size(), 0u);

    Context kept;
    size_t entries = 0;
    // Frames: keys met, kept, replayed; a run of new keys makes most shapes skip the look-up
    // until one is found, so a few frames pass before every shape is kept. The last frame draws
    // the scene twice.
    constexpr int kFrames = 8;
    for (int frame = 0; frame < kFrames; ++frame) {
        ResetBatch(kept);
        std::string paths;
        Scene(kept, paths);
        if (frame == kFrames - 1) {
            static_cast<State&>(kept) = State{};
            Scene(kept, paths);
        }
        ExpectSame(frame == kFrames - 1 ? twice : once, Take(kept, paths), "frame " + std::to_string(frame));
        if (frame == kFrames - 3) entries = kept.shapeCache.Size();
        if (frame > kFrames - 3) EXPECT_EQ(kept.shapeCache.Size(), entries) << "frame " << frame;
    }
    // The scene's solid fills and strokes and its rounded rectangles were kept.
    EXPECT_GT(entries, 45u);
}

TEST(ShapeCache, FullCacheStartsAfreshAndShapesThatMoveAreNotKept) {
    // More rounded rectangles than the cache holds, and one that moves every frame.
    auto frame = [](Context& c, int n, std::string& paths) {
        ResetBatch(c);
        c.SetFillStyle(Paint::Solid(Rgba(90, 90, 30, 1)));
        for (int i = 0; i < 2600; ++i) {
            Rounded(c, paths, i % 50 * 10, i / 50 * 10, 8, 8, 2);
            c.Fill();
        }
        Rounded(c, paths, n * 1.5, 3, 40, 20, 5);
        c.Fill();
    };
    Context plain, kept;
    plain.keepShapes = false;
    for (int n = 0; n < 4; ++n) {
        std::string a, b;
        frame(plain, n, a);
        frame(kept, n, b);
        ExpectSame(Take(plain, a), Take(kept, b), "frame " + std::to_string(n));
        EXPECT_LE(kept.shapeCache.Size(), ShapeCache::kMaxEntries);
    }
}

TEST(MeasuredWidths, AreTheWidthsMeasuredAfresh) {
    const std::string font = (std::filesystem::path(VORN_SOURCE_DIR) / "Games/Launcher/Fonts/DejaVuSans.ttf").string();
    const std::vector<std::string> texts = {"",          "A",    "AV",   "To Wave",      "Level 3 of 5, next 120 embers",
                                            "\xC3\x9C" "ber \xE2\x80\xA6", std::string(300, 'W') + "AV"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> sizes = {12.5, 17, 0, -0.0, 1e-300, nan};
    const std::vector<double> spacings = {0, -0.0, 0.7, -1.25, nan};
    auto all = [&](Context& c) {
        std::vector<double> out;
        for (const std::string& t : texts)
            for (double size : sizes)
                for (double spacing : spacings) {
                    c.fontSize = size;
                    c.letterSpacing = spacing;
                    out.push_back(c.MeasureText(t));
                }
        return out;
    };
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    Context fresh;
    fresh.LoadFont(font);
    const std::vector<double> want = all(fresh);
    Context warm;
    warm.LoadFont(font);
    for (int round = 0; round < 3; ++round) {
        const std::vector<double> got = all(warm);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(same(want[i], got[i])) << "round " << round << " case " << i;
        // Past the limit the kept widths are dropped, and measured again.
        warm.fontSize = 9;
        warm.letterSpacing = 0;
        for (size_t i = 0; i < MeasuredWidths::kMax + 10; ++i) warm.MeasureText(std::to_string(i));
        EXPECT_LE(warm.fonts[0]->measured.Size(), MeasuredWidths::kMax);
    }
}

}  // namespace

// The chapter pictures drawn for real: every scene, how a rectangle crops the design space, the
// art switches put back, and pieces that read their values when they run.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Games/Nivo/Screens/ChapterArt.h"
#include "Games/Nivo/Screens/PicturesFixture.h"
#include "Games/Nivo/Simulation/Sim.h"

using namespace Nivo;
using Nivo::Testing::PicturesFixture;
using Vorn::Canvas2D::Context;

namespace {

class ChapterPictures : public PicturesFixture {};

TEST_F(ChapterPictures, EveryChapterPaintsAndPutsEverythingBack) {
    std::vector<std::vector<uint8_t>> shots;
    for (int chapter : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 40}) {
        Draw::Palette.skyKind = 3;
        Draw::Palette.coal = false;
        Render([&](Context& c) {
            ChapterArt::PaintChapter(c, chapter, 0, 0, W, H, 1.7);
            EXPECT_TRUE(c.stateStack.empty()) << chapter;
            EXPECT_EQ(c.transform, Vorn::Canvas2D::Transform2D{}) << chapter;
            EXPECT_EQ(c.compositeMode, 0) << chapter;
        });
        EXPECT_EQ(Draw::Palette.skyKind, 3) << chapter;
        EXPECT_FALSE(Draw::Palette.coal) << chapter;
        EXPECT_GT(Painted(), W * H / 2) << chapter;
        shots.push_back(pixels);
    }
    for (size_t a = 0; a < 9; ++a)
        for (size_t b = a + 1; b < 10; ++b) EXPECT_GT(Differ(shots[a], 0, 0, shots[b], 0, 0, W, H), 1000) << a << " " << b;
    // 9 and 40 are the night valley with tree look 1; -1 is the same valley with the trees of
    // its own sky palette.
    EXPECT_EQ(Differ(shots[9], 0, 0, shots[11], 0, 0, W, H), 0);
    EXPECT_LT(Differ(shots[9], 0, 0, shots[10], 0, 0, W, H), W * H / 10);
}

TEST_F(ChapterPictures, RectanglesCoverAndCropAboutTheCentre) {
    const double t = 0.8;
    for (int chapter : {0, 6}) {
        const auto full = Render([&](Context& c) { ChapterArt::PaintChapter(c, chapter, 0, 0, 640, 360, t); });
        // 640 x 180: scale 2, the whole design width across the 640 pixels, cut above and below.
        const auto wide = Render([&](Context& c) { ChapterArt::PaintChapter(c, chapter, 0, 90, 640, 180, t); });
        EXPECT_LE(Differ(full, 0, 0, wide, 0, 0, W, H), W * H / 500) << chapter;
        // 320 x 360: scale 2 about design x = 160, both sides cut alike.
        const auto tall = Render([&](Context& c) { ChapterArt::PaintChapter(c, chapter, 0, 0, 320, 360, t); });
        EXPECT_LE(Differ(full, 160, 0, tall, 0, 0, 320, H), 320 * H / 500) << chapter;
        // 320 x 180 at the origin: scale 1, the design space as it is.
        Render([&](Context& c) { ChapterArt::PaintChapter(c, chapter, 0, 0, 320, 180, t); });
        if (chapter == 0) EXPECT_EQ(Painted(0, 0, 320, 180), 320 * 180);
        // Layers reach 10 units past the right edge; nothing paints further out.
        EXPECT_EQ(Painted(345, 0, W, H), 0);
    }
}

TEST_F(ChapterPictures, TheMineLeavesTreesAndLogsAsTheyWere) {
    const auto alone = Render([&](Context& c) { ChapterArt::PaintChapter(c, 0, 0, 0, W, H, 2); });
    for (const bool coal : {false, true}) {
        Draw::Palette.skyKind = 0;
        Draw::Palette.coal = coal;
        const auto both = Render([&](Context& c) {
            ChapterArt::PaintChapter(c, 4, 0, 0, W, H, 2);
            ChapterArt::PaintChapter(c, 0, 0, 0, W, H, 2);
        });
        EXPECT_EQ(Draw::Palette.skyKind, 0);
        EXPECT_EQ(Draw::Palette.coal, coal);
        if (!coal) EXPECT_EQ(Differ(alone, 0, 0, both, 0, 0, W, H, 2), 0);
    }
}

TEST_F(ChapterPictures, PiecesReadTheirValuesWhenTheyRun) {
    Draw::PersonStyle figure;
    Draw::PlayerStyle(figure);
    const ChapterArt::Painter piece = ChapterArt::PersonPiece(*canvas, figure);
    const auto before = Render([&](Context& c) { ChapterArt::DrawScaled(c, 320, 250, 2, piece); });
    figure.logs = 6;
    figure.facing = -1;
    const auto after = Render([&](Context& c) { ChapterArt::DrawScaled(c, 320, 250, 2, piece); });
    const auto direct = Render([&](Context& c) {
        c.Save();
        c.Translate(320, 250);
        c.Transform(2, 0, 0, 2, 0, 0);
        Draw::Person(c, 0, 0, figure);
        c.Restore();
    });
    EXPECT_EQ(Differ(after, 0, 0, direct, 0, 0, W, H, 0), 0);
    EXPECT_GT(Differ(before, 0, 0, after, 0, 0, W, H), 50);

    // The shifted torch shows the flame of a second later; time is read when the piece runs.
    Building torch;
    torch.kind = BuildKind::torch;
    torch.fuel = torch.cap = 1;
    double time = 0;
    const ChapterArt::Painter shifted = ChapterArt::TorchPiece(*canvas, torch, time, 1);
    const auto a = Render([&](Context& c) { ChapterArt::DrawScaled(c, 320, 300, 3, shifted); });
    time = 5;
    const auto b = Render([&](Context& c) { ChapterArt::DrawScaled(c, 320, 300, 3, shifted); });
    const auto later = Render([&](Context& c) {
        ChapterArt::DrawScaled(c, 320, 300, 3, [&] { Draw::Torch(c, torch, 6, true); });
    });
    EXPECT_EQ(Differ(b, 0, 0, later, 0, 0, W, H, 0), 0);
    EXPECT_GT(Differ(a, 0, 0, b, 0, 0, W, H), 0);
}

TEST_F(ChapterPictures, TheVolcanoBreathesFromHalfActivity) {
    EXPECT_DOUBLE_EQ(ChapterArt::VolcanoActivity(0), 0.5);
    EXPECT_NEAR(ChapterArt::VolcanoActivity(std::numbers::pi / 2.6), 1, 1e-12);
    double time = 0;
    const auto piece = Render([&](Context& c) {
        ChapterArt::DrawScaled(c, 320, 250, 0.6, ChapterArt::VolcanoPiece(c, time));
    });
    const auto half = Render([&](Context& c) {
        ChapterArt::DrawScaled(c, 320, 250, 0.6, [&] { Draw::Volcano(c, 0, 0, 0.5, 0); });
    });
    EXPECT_EQ(Differ(piece, 0, 0, half, 0, 0, W, H, 0), 0);
    EXPECT_GT(Painted(), 1000);
}

}  // namespace

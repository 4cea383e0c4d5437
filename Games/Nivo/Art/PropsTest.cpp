// Piles, log pictures, building symbols, outlines and the world-UI shapes drawn for real.
#include <gtest/gtest.h>

#include <vector>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

class Props : public ArtFixture {
protected:
    void Pile(int count) {
        Render([count](Context& c) { LogPile(c, 0, 0, count); }, 128, 200, 3);
    }
    // Only fully opaque pixels count, which leaves out the soft edges of the shapes where they
    // meet the empty background.
    int CountNear(uint32_t rgb, int tolerance = 3) const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += Near(Device(x, y), rgb, tolerance) && Device(x, y).a == 255;
        return n;
    }
    // Separate blobs of pixels far brighter than coal and tray: the glints.
    int BrightBlobs() const {
        std::vector<int> seen(W * H, 0);
        int blobs = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (seen[y * W + x] || !Bright(x, y)) continue;
                ++blobs;
                std::vector<std::pair<int, int>> stack{{x, y}};
                // Pixels are marked when pushed, not when popped, so none enters the stack twice
                // and the fill ends.
                seen[y * W + x] = 1;
                while (!stack.empty()) {
                    auto [px, py] = stack.back();
                    stack.pop_back();
                    // Only the four direct neighbours join a blob; bright pixels that touch at a
                    // corner count as separate.
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = px + dx, ny = py + dy;
                        // The bounds have to be tested before seen is indexed with nx and ny.
                        if (nx < 0 || ny < 0 || nx >= W || ny >= H || seen[ny * W + nx] || !Bright(nx, ny)) continue;
                        seen[ny * W + nx] = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
        return blobs;
    }
    bool Bright(int x, int y) const {
        const Px p = Device(x, y);
        // The tray's colours add up to 192 at most and the coal to 90, while a 0.6 white glint on
        // coal reaches about 495, so 400 separates them.
        return p.r + p.g + p.b > 400;
    }
};

TEST_F(Props, TheWoodRackHoldsAPyramidOfTwentyOneAtMost) {
    Pile(0);
    EXPECT_EQ(CountNear(0xE2BF8F), 0);  // no log ends on an empty rack
    EXPECT_GT(CountNear(0x6E4430), 200);  // but the sill and posts
    Pile(1);
    const int one = CountNear(0xE2BF8F);
    EXPECT_GT(one, 50);
    Pile(20);
    const int twenty = CountNear(0xE2BF8F);
    Pile(21);
    // Copied, since the Pile calls below overwrite pixels.
    const std::vector<uint8_t> full = pixels;
    EXPECT_GT(CountNear(0xE2BF8F), twenty);
    // The rim of a neighbour reaches to 9 - 5.6 = 3.4 from a log's centre and so cuts into its
    // pale face of radius 4.2; hence 0.8 and not the full sum.
    EXPECT_GT(CountNear(0xE2BF8F), 0.8 * 21 * one);  // the ends touch and overlap a little
    for (int count : {22, 60}) {
        Pile(count);
        EXPECT_EQ(pixels, full) << count;
    }
}

TEST_F(Props, TheCoalTrayShowsAtMostNineGlints) {
    Palette.coal = true;
    Pile(0);
    EXPECT_EQ(CountNear(0x1C1D21), 0);  // the empty tray has no mound
    EXPECT_GT(CountNear(0x5E3A28), 200);
    Pile(3);
    EXPECT_EQ(BrightBlobs(), 3);
    Pile(9);
    EXPECT_EQ(BrightBlobs(), 9);
    Pile(40);
    EXPECT_EQ(BrightBlobs(), 9);
    EXPECT_GT(CountNear(0x1C1D21), 300);
}

TEST_F(Props, APanelWithoutAStrokeHasNoOutline) {
    const Rgba fill = Rgba::FromHex("F0F0F0", 1), stroke = Rgba::FromHex("E01010", 1);
    Render([&](Context& c) { Panel(c, 0, 0, 160, 60, fill, stroke, 1); });
    // The wide tolerance also takes in border pixels blended with the fill.
    EXPECT_GT(CountNear(0xE01010, 40), 200);
    EXPECT_TRUE(Near(At(0, 0), 0xF0F0F0, 2));
    // The panel ends at y = 30 and its shadow, moved down by 3, at 33, so this point meets the
    // shadow alone.
    EXPECT_GT(At(0, 32).a, 0);  // the drop shadow below
    Render([&](Context& c) { Panel(c, 0, 0, 160, 60, fill, std::nullopt, 1); });
    EXPECT_EQ(CountNear(0xE01010, 60), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Px p = Device(x, y);
            // Fill and shadow are neutral greys, so red above green could only come from a stroke.
            ASSERT_LE(p.r - p.g, 2) << x << "," << y;  // nothing red at the edge either
        }
}

TEST_F(Props, ItemPicturesCoverTheKindsAndNothingElse) {
    for (int kind = 0; kind <= 14; ++kind) {
        Render([kind](Context& c) {
            c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
            ItemIcon(c, kind, 0, 0, 4);
        });
        // Kinds 13 and 14 have no picture and must leave the canvas untouched.
        const bool known = kind <= 12;
        EXPECT_EQ(Painted() > 500, known) << kind;
        if (!known) EXPECT_EQ(Painted(), 0) << kind;
    }
    // 6 belongs to ItemIcon's own switch, so ItemIconMore on its own has to ignore it like an
    // unknown kind.
    for (int kind : {6, 13, -1}) {
        Render([kind](Context& c) {
            c.SetFillStyle(Paint::Solid(Rgba(255, 255, 255, 1)));
            ItemIconMore(c, kind);
        }, 128, 128, 4);
        EXPECT_EQ(Painted(), 0) << kind;
    }
}

TEST_F(Props, LogPicturesTurnToCoal) {
    Render([](Context& c) { LogIcon(c, 0, 0, 8); });
    // At scale 8 this is (-0.5, 0) inside the icon: on the bark, clear of the pale end and, for
    // coal, clear of the highlight.
    EXPECT_TRUE(Near(At(-4, 0), 0x8B5A3A, 2));
    Palette.coal = true;
    Render([](Context& c) { LogIcon(c, 0, 0, 8); });
    EXPECT_TRUE(Near(At(-4, 0), 0x1C1D21, 2));
}

}  // namespace

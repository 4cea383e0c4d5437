// The hearth item pictures drawn for real: every kind, the next level, locked tools, the empty
// banner, indexes past the data's lists, and the art's look switches put back.
#include <gtest/gtest.h>

#include <cstring>

#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/HearthPreview.h"
#include "Games/Nivo/Screens/PicturesFixture.h"

using namespace Nivo;
using Nivo::Testing::Near;
using Nivo::Testing::PicturesFixture;
using Vorn::Canvas2D::Context;

namespace {

// The card the tests draw into.
constexpr double X = 20, Y = 20, CW = 300, CH = 200;

// Draws through the real entry point and compares pixels. The save starts at its defaults, and a
// test changes it between two Scene calls to see what that does to the picture.
class HearthPictures : public PicturesFixture {
protected:
    // Each render also checks that the canvas comes back as it was: no saved states left, an
    // identity transform and composite mode 0. A scene with an unmatched Save or Additive thus
    // fails in whichever test draws it.
    std::vector<uint8_t> Scene(int kind, int i, bool next = false, double t = 0.7, double w = CW, double h = CH) {
        return Render([&](Context& c) {
            DrawCampScene(c, save, HItem{kind, i, ""}, X, Y, w, h, next, t, false);
            EXPECT_TRUE(c.stateStack.empty());
            EXPECT_EQ(c.transform, Vorn::Canvas2D::Transform2D{});
            EXPECT_EQ(c.compositeMode, 0);
        });
    }
    // Compares the whole canvas, not just the card; 0 means the two pictures match.
    int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
        return Differ(a, 0, 0, b, 0, 0, W, H, 0);
    }
    NivoSave save;
};

bool SamePalette(const Draw::ArtPalette& a, const Draw::ArtPalette& b) {
    auto same = [](const Vorn::Canvas2D::Rgba& p, const Vorn::Canvas2D::Rgba& q) {
        // Compares bytes, so a colour put back with the slightest rounding counts as changed.
        return std::memcmp(&p, &q, sizeof p) == 0;
    };
    return same(a.fireCore, b.fireCore) && same(a.fireMid, b.fireMid) && same(a.fireTip, b.fireTip) &&
           same(a.cabinWall, b.cabinWall) && same(a.cabinDoor, b.cabinDoor) && a.bannerIndex == b.bannerIndex &&
           same(a.bannerCloth, b.bannerCloth) && same(a.bannerTrim, b.bannerTrim) && a.skyKind == b.skyKind &&
           a.coal == b.coal && a.hatKind == b.hatKind;
}

TEST_F(HearthPictures, EveryKindPaintsInsideItsCardAndLeavesTheLooksAlone) {
    // Unusual values on purpose: a scene that reset the palette to its defaults, instead of
    // restoring what it found, would go unnoticed otherwise.
    Draw::Palette.bannerIndex = 2;
    Draw::Palette.fireCore = Vorn::Canvas2D::Rgba(1, 2, 3, 1);
    const Draw::ArtPalette worn = Draw::Palette;
    // Runs past the kinds with a scene of their own, so 7, 9 and 11 take the default branch too.
    for (int kind = 0; kind <= 11; ++kind)
        for (int i : {0, 1, 2, 3, 4}) {
            Scene(kind, i);
            EXPECT_TRUE(SamePalette(Draw::Palette, worn)) << kind << " " << i;
            // The card has 60000 pixels and at least 58200 must be painted. The slack covers the
            // rounded corners, which take off roughly 124 at radius 12.
            EXPECT_GT(Painted(static_cast<int>(X), static_cast<int>(Y), static_cast<int>(X + CW), static_cast<int>(Y + CH)),
                      static_cast<int>(0.97 * CW * CH))
                << kind << " " << i;
            // Clipped to the card.
            EXPECT_EQ(Painted(0, 0, W, static_cast<int>(Y) - 1) + Painted(static_cast<int>(X + CW) + 1, 0, W, H), 0)
                << kind << " " << i;
        }
    // The looks differ from one another.
    EXPECT_GT(Changed(Scene(2, 0), Scene(2, 1)), 100);
    EXPECT_GT(Changed(Scene(5, 0), Scene(5, 1)), 100);
}

TEST_F(HearthPictures, NextAtTheLastLevelIsTheSamePicture) {
    const GameData& d = CurrentData();
    // Stops at five because the preview has five head start scenes and five save slots.
    for (size_t k = 0; k < d.head_starts.size() && k < 5; ++k) {
        // From level 0 one step up must show, so an upgrade whose scene ignores its level or value
        // fails here.
        save.level[k] = 0;
        EXPECT_GT(Changed(Scene(0, static_cast<int>(k), false), Scene(0, static_cast<int>(k), true)), 0) << k;
        // At the last level both calls resolve to the same level, so not one pixel may differ.
        save.level[k] = d.head_starts[k].levels;
        EXPECT_EQ(Changed(Scene(0, static_cast<int>(k), false), Scene(0, static_cast<int>(k), true)), 0) << k;
    }
    // Unlocks the tools first, so the comparisons see the scenes without the veil.
    save.valley_wins.fill(1);
    for (size_t k = 0; k < d.kit_tools.size() && k < 5; ++k) {
        save.kit[k] = 0;
        EXPECT_GT(Changed(Scene(1, static_cast<int>(k), false), Scene(1, static_cast<int>(k), true)), 0) << k;
        save.kit[k] = static_cast<int32_t>(d.kit_tools[k].levels.size());
        EXPECT_EQ(Changed(Scene(1, static_cast<int>(k), false), Scene(1, static_cast<int>(k), true)), 0) << k;
    }
}

TEST_F(HearthPictures, LockedToolsShowTheVeilAndTheLock) {
    const GameData& d = CurrentData();
    int tool = -1;
    // Keeps the last tool that needs a chapter; the assertion below stops the test before -1 could
    // be used as an index.
    for (size_t k = 0; k < d.kit_tools.size() && k < 5; ++k)
        if (d.kit_tools[k].opens > 0) tool = static_cast<int>(k);
    ASSERT_GE(tool, 0);
    const int chapter = d.kit_tools[static_cast<size_t>(tool)].opens;
    ASSERT_FALSE(save.Unlocked(chapter));
    // Repeats the scene's own placing of the lock: 0.2 of the height is 40, capped at 22. Change
    // both together.
    const double cx = X + CW / 2, cy = Y + CH / 2, r = std::min(0.2 * CH, 22.0);
    const auto locked = Scene(1, tool);
    EXPECT_TRUE(Near(Device(static_cast<int>(cx), static_cast<int>(cy)), 0x6F786B));            // the lock
    // The icon ends 0.58 r below the centre, so 0.85 r down hits bare disc.
    EXPECT_TRUE(Near(Device(static_cast<int>(cx), static_cast<int>(cy + 0.85 * r)), 0xFFFCF0));  // its disc
    // A win in that valley opens the chapter, and the same tool is drawn again for comparison.
    save.valley_wins[static_cast<size_t>(chapter)] = 1;
    const auto open = Scene(1, tool);
    EXPECT_FALSE(Near(Device(static_cast<int>(cx), static_cast<int>(cy + 0.85 * r)), 0xFFFCF0));
    // The veil lightens the scene away from the lock.
    const auto a = From(locked, static_cast<int>(X + 12), static_cast<int>(Y + 12));
    // A point near the card's corner, well clear of the disc, so the veil alone accounts for the
    // difference.
    const auto b = From(open, static_cast<int>(X + 12), static_cast<int>(Y + 12));
    EXPECT_GT(a.r + a.g + a.b, b.r + b.g + b.b);
}

TEST_F(HearthPictures, BannerZeroIsACentredNoEntrySign) {
    Scene(4, 0);
    // The scale Fit(140, 0.78) gives for this card: min(2.14, 1.114) = 1.114. The sign's centre,
    // 60 units above the ground line, then falls at y = 133 and the ring at 28 pixels.
    const double k = std::min(0.9 * CW / (0.9 * 140), 0.78 * CH / 140);
    const int cx = static_cast<int>(X + CW / 2), cy = static_cast<int>(Y + 0.9 * CH - 60 * k);
    const int ring = static_cast<int>(26 * k);
    // Probing left, right, top and bottom shows the ring is centred: a shift of 10 units, as the
    // banners get, would miss it at the sides.
    for (auto [dx, dy] : {std::pair{-ring, 0}, {ring, 0}, {0, -ring}, {0, ring}}) {
        const auto p = Device(cx + dx, cy + dy);
        EXPECT_LT(p.r, 200) << dx << "," << dy;  // grey over the pale ground
        EXPECT_NEAR(p.r, p.b, 40);
    }
    // The bar crosses the middle of the sign.
    EXPECT_LT(Device(cx, cy).r, 200);
    EXPECT_GT(Changed(Scene(4, 0), Scene(4, 1)), 100);
}

TEST_F(HearthPictures, IndexesPastTheListsAreHeldToTheirEnds) {
    const GameData& d = CurrentData();
    // Tools as the data allows them.
    EXPECT_EQ(Changed(Scene(1, 7), Scene(1, 4)), 0);
    EXPECT_EQ(Changed(Scene(1, -3), Scene(1, 0)), 0);
    struct Case {
        int kind;
        size_t count;
    };
    for (const Case k : {Case{0, d.head_starts.size()}, Case{2, d.fires.size()}, Case{3, d.cabins.size()},
                         Case{4, d.banners.size()}, Case{5, d.coats.size()}, Case{6, d.hats.size()}}) {
        ASSERT_GT(k.count, 0u);
        // Taken from the loaded data, so the test keeps working when entries are added.
        const int last = static_cast<int>(k.count) - 1;
        EXPECT_EQ(Changed(Scene(k.kind, 1000), Scene(k.kind, last)), 0) << k.kind;
        EXPECT_EQ(Changed(Scene(k.kind, -5), Scene(k.kind, 0)), 0) << k.kind;
    }
    // Auras past the list show none.
    EXPECT_EQ(Changed(Scene(10, 1000), Scene(10, 0)), 0);
}

TEST_F(HearthPictures, WideCoatCardsShowFrontAndBack) {
    // A ratio of 2.5 is above the 1.4 needed for two figures; the 200 by 200 card is below it.
    const auto wide = Scene(5, 1, false, 0.7, 300, 120);
    const auto square = Scene(5, 1, false, 0.7, 200, 200);
    // Two figures in the wide card: paint on both sides of its middle.
    auto figure = [&](const std::vector<uint8_t>& img, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto p = From(img, x, y);
                // The card's background sums to about 685 at its darkest, so 450 separates clothes
                // and outlines from it.
                n += p.r + p.g + p.b < 450;  // darker than the pale ground
            }
        return n;
    };
    const int mid = static_cast<int>(X + 150);
    // The scale here is about 1.09, which puts the figures some 33 pixels either side of the
    // middle, inside both windows. The 10 pixel gap keeps one figure from counting for both.
    EXPECT_GT(figure(wide, mid - 60, mid - 10, 30, 130), 50);
    EXPECT_GT(figure(wide, mid + 10, mid + 60, 30, 130), 50);
    const int smid = static_cast<int>(X + 100);
    EXPECT_GT(figure(square, smid - 20, smid + 20, 60, 200), 100);
}

}  // namespace

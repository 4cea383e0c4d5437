// The UI icons drawn for real and read back, and the name table.
#include <gtest/gtest.h>

#include <cstring>

#include "Games/Nivo/UI/UiFixture.h"

using namespace Nivo::Ui;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Nivo::Testing::UiFixture;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

// Draws icons through the fixture's canvas and checks the pixels and drawing state that come back,
// then checks the icon name table in both directions. Draw hands back the pixels of one render, so
// two pictures can be compared whole; other tests render through their own lambda because they
// inspect the Context while it is still in use. The pixel probes are read right after the render
// they judge, so a draw put in between would change what a test measures.
class Icons : public UiFixture {
protected:
    std::vector<uint8_t> Draw(int kind, const Rgba& colour, const Rgba& back, double x = 16, double y = 16,
                              double size = 96) {
        Render([&](Context& c) { DrawIcon(c, kind, x, y, size, colour, back); }, 0, 0);
        return pixels;
    }
};

TEST_F(Icons, EveryKindPaintsInsideItsSquareAndRestoresTheState) {
    for (int kind = 1; kind < IconCount; ++kind) {
        Render([&](Context& c) {
            // A width set by hand shows that DrawIcon puts back the caller's value, not just some
            // default. An empty state stack at the end means each save was matched by a restore.
            c.SetLineWidth(7);
            DrawIcon(c, kind, 40, 40, 96, Ink, Paper);
            EXPECT_EQ(c.lineWidth, 7) << kind;
            EXPECT_EQ(c.lineCap, 0) << kind;
            EXPECT_EQ(c.globalAlpha, 1) << kind;
            EXPECT_TRUE(c.stateStack.empty()) << kind;
        }, 0, 0);
        EXPECT_GT(Painted(), 300) << IconNameOf(kind);
        // The square runs from 40 to 40 + 96 = 136 on both axes. With 6 px of slack the painted
        // bounds must lie between 34 and 142.
        const auto b = Bounds();
        // Strokes may reach a little past the grid.
        EXPECT_GE(b[0], 40 - 6) << IconNameOf(kind);
        EXPECT_GE(b[1], 40 - 6) << IconNameOf(kind);
        EXPECT_LE(b[2], 136 + 6) << IconNameOf(kind);
        EXPECT_LE(b[3], 136 + 6) << IconNameOf(kind);
    }
}

TEST_F(Icons, PlayAtSize48SitsOnItsGrid) {
    Render([&](Context& c) { DrawIcon(c, IconPlay, 10, 20, 48, Ink, Paper); }, 0, 0);
    const auto b = Bounds();
    // The triangle's left edge is at 10 + 8 units of 2 px; its round outline of 2.4 units
    // reaches 1.2 units (2.4 px) further. The corners' joins stay near the 48 px square.
    EXPECT_NEAR(b[0], 26 - 2.4, 1);
    EXPECT_GE(b[1], 20 - 2);
    EXPECT_LE(b[2], 58 + 2);
    EXPECT_LE(b[3], 68 + 2);
    // Row 44 is the icon's middle, 20 + 24. Column 27 is just inside the edge at 26, while column
    // 22 lies beyond the outline's reach of about 23.6, so it must stay fully clear.
    EXPECT_TRUE(Near(Device(27, 44), 0x273936));
    EXPECT_EQ(Device(22, 44).a, 0);
}

TEST_F(Icons, FixedColourIconsIgnoreTheirColours) {
    for (int kind : {IconEmber, IconSun, IconLog, IconSprout}) {
        const auto a = Draw(kind, Ink, Paper);
        const auto b = Draw(kind, Terra, Ice);
        EXPECT_EQ(a, b) << IconNameOf(kind);
    }
    // Others follow their colour.
    EXPECT_NE(Draw(IconMoon, Ink, Paper), Draw(IconMoon, Terra, Paper));
    // The ember's core is Terra, its flame Gold.
    Draw(IconEmber, Ink, Paper);
    // At size 96 a grid unit is 4 px and Draw starts at 16, so unit (12, 17) is read at pixel (64,
    // 84).
    EXPECT_TRUE(Near(At(16 + 12 * 4, 16 + 17 * 4), 0xBB5336));
    EXPECT_TRUE(Near(At(16 + 18 * 4, 16 + 14 * 4), 0xDEA74B));
}

TEST_F(Icons, HomeAndHouseAreOnePicture) {
    EXPECT_EQ(Draw(IconHome, Ice, Cream), Draw(IconHouse, Ice, Cream));
    // The door shows the back colour.
    Draw(IconHouse, Ice, Cream);
    EXPECT_TRUE(Near(At(16 + 12 * 4, 16 + 18 * 4), 0xFAF5E6));
    EXPECT_TRUE(Near(At(16 + 7 * 4, 16 + 15 * 4), 0x2874AE));
}

TEST_F(Icons, KindZeroTouchesNothingAndUnknownKindsDrawNothing) {
    Render([&](Context& c) {
        c.SetFillStyle(Paint::Solid(Terra));
        c.SetLineWidth(5);
        c.SetLineCap(2);
        c.Transform(2, 0, 0, 2, 3, 4);
        // The transform, width and cap were moved off their defaults first, so a reset would show
        // up as clearly as a leftover change.
        const Vorn::Canvas2D::State before = c;
        DrawIcon(c, 0, 10, 10, 48, Ink, Paper);
        EXPECT_EQ(c.transform, before.transform);
        EXPECT_EQ(c.lineWidth, 5);
        EXPECT_EQ(c.lineCap, 2);
        EXPECT_EQ(std::memcmp(&c.fillStyle.color, &before.fillStyle.color, sizeof(Rgba)), 0);
        // Kinds run from 0 to 41, so 42 is the first one past the end and -1 the first one below.
        for (int kind : {42, -1, 1000}) {
            DrawIcon(c, kind, 10, 10, 48, Ink, Paper);
            EXPECT_EQ(c.transform, before.transform);
            EXPECT_EQ(c.lineCap, 2);
            EXPECT_TRUE(c.stateStack.empty());
        }
    }, 0, 0);
    EXPECT_EQ(Painted(), 0);
}

TEST(IconNamesTest, FortyTwoNamesLookedUpExactly) {
    const auto& names = IconNames();
    ASSERT_EQ(names.size(), 42u);
    for (size_t i = 0; i < names.size(); ++i) {
        // A kind is also its row in the table, so a name inserted out of order breaks this check.
        EXPECT_EQ(names[i].kind, static_cast<int>(i));
        EXPECT_EQ(IconByName(names[i].name), static_cast<int>(i));
        EXPECT_STREQ(IconNameOf(static_cast<int>(i)), names[i].name);
    }
    EXPECT_STREQ(names[0].name, "none");
    EXPECT_STREQ(names[41].name, "horn");
    EXPECT_EQ(IconByName("lock"), IconLock);
    EXPECT_EQ(IconByName("gale"), 40);
    for (const char* bad : {"Lock", "lock ", "", "embers", "LOCK"}) EXPECT_EQ(IconByName(bad), -1) << bad;
    // The two lookups fail differently: an unknown kind gives the name "none", an unknown name
    // gives -1.
    EXPECT_STREQ(IconNameOf(42), "none");
    EXPECT_STREQ(IconNameOf(-3), "none");
}

}  // namespace

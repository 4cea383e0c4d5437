// The widgets drawn for real and read back: buttons and their fitting, the light sweep, tab
// widths, medals, segments, rings, cards and counters.
#include <gtest/gtest.h>

#include <numeric>

#include "Games/Nivo/UI/UiFixture.h"

using Nivo::CssText;
using namespace Nivo::Ui;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Nivo::Testing::UiFixture;
using Vorn::Canvas2D::Context;

namespace {

class Widgets : public UiFixture {};

// A 160 x 50 button at (40, 60) without a label; its middle column is x = 120.
constexpr double BX = 40, BY = 60, BW = 160, BH = 50;

TEST_F(Widgets, DisabledButtonsAreFlatWithoutRingGlossOrEdge) {
    ButtonLook look;
    look.disabled = look.focused = look.pressed = look.primary = look.gold = true;
    look.radius = 10;
    Render([&](Context& c) { Button(c, BX, BY, BW, BH, "", look); }, 0, 0);
    EXPECT_EQ(Device(120, 57).a, 0);                  // no focus ring
    EXPECT_TRUE(Near(Device(120, 60), 0x6F786B));     // border at the very top: the face did not sink
    EXPECT_TRUE(Near(Device(120, 63), 0xE0DAC7));     // no gloss on the face
    EXPECT_TRUE(Near(Device(120, 109), 0x6F786B));    // the face reaches the bottom: border, no edge
    EXPECT_EQ(Device(120, 110).a, 0);

    look.disabled = look.pressed = false;
    look.gold = look.primary = false;
    Render([&](Context& c) { Button(c, BX, BY, BW, BH, "", look); }, 0, 0);
    EXPECT_TRUE(Near(Device(120, 57), 0xDEA74B));  // the ring
    EXPECT_FALSE(Near(Device(120, 64), 0xEFE1C5, 2));  // gloss over the focused face
}

TEST_F(Widgets, PressedFacesSinkTwoPixelsOverOnePixelOfEdge) {
    ButtonLook look;
    look.radius = 10;
    Render([&](Context& c) { Button(c, BX, BY, BW, BH, "", look); }, 0, 0);
    EXPECT_TRUE(Near(Device(120, 60), 0x6F786B));
    for (int row : {107, 108, 109}) EXPECT_TRUE(Near(Device(120, row), 0x9AA196)) << row;
    EXPECT_TRUE(Near(Device(120, 106), 0x6F786B));

    look.pressed = true;
    Render([&](Context& c) { Button(c, BX, BY, BW, BH, "", look); }, 0, 0);
    EXPECT_EQ(Device(120, 60).a, 0);
    EXPECT_EQ(Device(120, 61).a, 0);
    EXPECT_TRUE(Near(Device(120, 62), 0x6F786B));
    EXPECT_TRUE(Near(Device(120, 108), 0x6F786B));
    EXPECT_TRUE(Near(Device(120, 109), 0x9AA196));
    EXPECT_EQ(Device(120, 110).a, 0);
}

// The shortest prefix of a long label whose bold width at 17 px lies in (lo, hi].
std::string LabelBetween(Context& c, double lo, double hi) {
    const std::string words = "Gather the firewood before the storm comes down the valley tonight";
    const CssText s{700, 17};
    for (size_t n = 1; n <= words.size(); ++n) {
        const std::string l = words.substr(0, n);
        if (l.back() == ' ') continue;
        const double w = MeasureText(c, l, s);
        if (w > lo && w <= hi) return l;
    }
    return {};
}

TEST_F(Widgets, ButtonMarginsAndTheIconDropWhileFitting) {
    Context& c = *canvas;
    ButtonLook plain;
    EXPECT_EQ(FitButton(c, 140, "Go", plain).margin, 16);
    const ButtonFit roomy = FitButton(c, 200, "Go", plain);
    EXPECT_EQ(roomy.margin, 32);
    EXPECT_EQ(roomy.main.size, 17);
    // At 200 px the room is 164 with the wide margin; a label that only fits at 13 px or less
    // (it would need 180 px at 13) gets the narrow margin once the size reaches 13.
    const std::string label = LabelBetween(c, 164 * 17 / 13.5, 180 * 17 / 13.0);
    ASSERT_FALSE(label.empty());
    const ButtonFit tight = FitButton(c, 200, label, plain);
    EXPECT_EQ(tight.margin, 16);
    EXPECT_EQ(tight.main.size, 13);
    EXPECT_LE(MeasureText(c, label, tight.main), 200 - 4 - 16);
    // A label that cannot fit at 14 px beside its icon loses the icon and starts again at 17.
    ButtonLook withIcon;
    withIcon.icon = IconPlay;
    const std::string wide = LabelBetween(c, 150 * 17 / 14.0 + 30, 250);
    ASSERT_FALSE(wide.empty());
    const ButtonFit dropped = FitButton(c, 200, wide, withIcon);
    EXPECT_FALSE(dropped.icon);
    EXPECT_EQ(dropped.iconRoom, 0);
    const ButtonFit kept = FitButton(c, 200, "Play", withIcon);
    EXPECT_TRUE(kept.icon);
    EXPECT_EQ(kept.iconRoom, 18 + 8);
    // A line feed splits the label; the sub line is 12.5 px and one line height below.
    const ButtonFit two = FitButton(c, 200, "Play\nNight 3\nmore", plain);
    EXPECT_EQ(two.mainText, "Play");
    EXPECT_EQ(two.subText, "Night 3\nmore");
    EXPECT_EQ(two.sub.size, 12.5);
}

TEST_F(Widgets, ShineSweepsOnlyInTheFirstSecondOfItsPeriod) {
    struct Case {
        double t;
        bool lit;
    };
    for (const Case k : {Case{0.55, true}, Case{1.0, true}, Case{1.15, false}, Case{3.3, false}, Case{3.95, true}}) {
        Render([&](Context& c) {
            Shine(c, 20, 20, 200, 40, 10, k.t, 3.4, 0, 1);
            EXPECT_EQ(c.compositeMode, 0);
            EXPECT_TRUE(c.stateStack.empty());
        }, 0, 0);
        EXPECT_EQ(Painted() > 0, k.lit) << k.t;
        if (k.lit) {
            const auto b = Bounds();
            EXPECT_GE(b[0], 20);
            EXPECT_LE(b[2], 220);
        }
    }
}

TEST_F(Widgets, TabWidthsFillTheRow) {
    Context& c = *canvas;
    CssText style{700, 13.5};
    auto equal = TabWidths(c, {"Kit", "Looks", "Fire"}, 300, style, 8, 10.5, {});
    ASSERT_EQ(equal.size(), 3u);
    for (double w : equal) EXPECT_DOUBLE_EQ(w, 100);
    EXPECT_EQ(style.size, 13.5);

    const std::vector<std::string> labels{"Head starts", "Everything for the camp", "Looks"};
    auto uneven = TabWidths(c, labels, 240, style, 8, 10.5, {});
    EXPECT_NEAR(std::accumulate(uneven.begin(), uneven.end(), 0.0), 240, 1e-9);
    EXPECT_GT(uneven[1], uneven[2]);
    EXPECT_LT(style.size, 13.5);
    EXPECT_GE(style.size, 10.5);
    // Short labels stand in when even the smallest size is too wide.
    CssText small{700, 13};
    auto shorter = TabWidths(c, labels, 120, small, 34, 10.5, {"Starts", "Camp", ""});
    EXPECT_NEAR(std::accumulate(shorter.begin(), shorter.end(), 0.0), 120, 1e-9);
    EXPECT_TRUE(TabWidths(c, {}, 100, small, 8, 10.5, {}).empty());
}

TEST_F(Widgets, MedalsByTierAndEarning) {
    // r = 60 at (128, 100): a ribbon point, the face, and the house icon's wall.
    auto draw = [&](int tier, bool earned) {
        Render([&](Context& c) { Medal(c, 128, 100, 60, tier, earned, IconHouse); }, 0, 0);
    };
    draw(3, true);
    EXPECT_TRUE(Near(Device(83, 166), 0xBB5336));
    EXPECT_TRUE(Near(Device(172, 166), 0xBB5336));
    EXPECT_TRUE(Near(Device(170, 100), 0xD9643A));
    EXPECT_TRUE(Near(Device(115, 108), 0xFFFCF0));
    for (int tier : {0, 1, 2}) {
        draw(tier, true);
        EXPECT_TRUE(Near(Device(83, 166), 0x2874AE)) << tier;
    }
    draw(2, true);
    EXPECT_TRUE(Near(Device(170, 100), 0xDEA74B));
    EXPECT_TRUE(Near(Device(128 + 56, 100), 0x9C6E22));  // rim
    EXPECT_FALSE(Near(Device(115, 60), 0xDEA74B, 6));    // gleam over the upper left of the face
    draw(7, true);                                       // held to tier 3
    EXPECT_TRUE(Near(Device(170, 100), 0xD9643A));
    draw(3, false);
    EXPECT_EQ(Device(83, 166).a, 0);
    EXPECT_TRUE(Near(Device(128, 145), 0xD9D4C4));
    EXPECT_TRUE(Near(Device(115, 60), 0xD9D4C4));  // no gleam
    EXPECT_TRUE(Near(Device(115, 108), 0xA6A090));
    EXPECT_TRUE(Near(Device(128 + 56, 100), 0xB9B4A4));
}

TEST_F(Widgets, SegmentsGapsAndWidths) {
    struct Case {
        int total;
        double span;  // n s + (n - 1) g
    };
    for (const Case k : {Case{10, 10 * 16 + 9 * 3}, Case{8, 8 * 16 + 7 * 4}, Case{5, 5 * 16 + 4 * 4}}) {
        Render([&](Context& c) { Segments(c, 128, 100, 240, 2, k.total); }, 0, 0);
        const auto b = Bounds();
        EXPECT_NEAR(b[2] - b[0], k.span, 1.01) << k.total;
        EXPECT_NEAR((b[0] + b[2]) / 2.0, 128, 1) << k.total;
        EXPECT_TRUE(Near(Device(b[0] + 8, 100), 0xDEA74B));
        EXPECT_TRUE(Near(Device(b[2] - 8, 100), 0xE0DAC7));
    }
    // Narrow rows squeeze the segments: 10 in 100 px are (100 - 27) / 10 wide.
    Render([&](Context& c) { Segments(c, 128, 100, 100, 0, 10); }, 0, 0);
    const auto b = Bounds();
    EXPECT_NEAR(b[2] - b[0], 100, 1.01);
}

TEST_F(Widgets, ProgressRingsFromTheTopClockwise) {
    auto ring = [&](double f) {
        Render([&](Context& c) {
            ProgressRing(c, 128, 128, 60, f, Terra, 8);
            EXPECT_EQ(c.lineCap, 0);
        }, 0, 0);
    };
    ring(0);
    EXPECT_TRUE(Near(Device(128, 188), 0xE0DAC7));
    EXPECT_TRUE(Near(Device(188, 128), 0xE0DAC7));
    ring(0.5);
    EXPECT_TRUE(Near(Device(188, 128), 0xBB5336));  // the right side comes first
    EXPECT_TRUE(Near(Device(68, 128), 0xE0DAC7));
    ring(1.5);
    for (auto [x, y] : {std::pair{128, 188}, {68, 128}, {188, 128}, {128, 68}})
        EXPECT_TRUE(Near(Device(x, y), 0xBB5336)) << x << "," << y;
}

TEST_F(Widgets, CardsCountersAndPills) {
    Render([&](Context& c) {
        Card(c, 20, 20, 200, 100, 16, Ice, 1.5);
        SmallCard(c, 40, 150, 80, 60, true, true, 12);
    }, 0, 0);
    EXPECT_TRUE(Near(Device(20, 70), 0x2874AE, 40));  // the border lies inside the card
    EXPECT_EQ(Device(19, 70).a, 0);
    EXPECT_TRUE(Near(Device(120, 70), 0xFFFCF0));
    EXPECT_TRUE(Near(Device(41, 180), 0x2874AE));   // selected border
    EXPECT_TRUE(Near(Device(38, 180), 0xDEA74B));   // focus ring outside

    double left = 0, width = 0;
    Render([&](Context& c) {
        width = EmberPillWidth(c, 1234, 30);
        left = EmberPill(c, 230, 50, 1234, 30);
        Pill(c, 20, 120, 90, 28, 40, true);
        Pill(c, 130, 120, 90, 28, 40, false);
        Badge(c, 60, 200, "12", Terra);
        Chip(c, 120, 185, 100, 30, "NEW", IconStar, Gold, Ink);
    }, 0, 0);
    EXPECT_DOUBLE_EQ(left, 230 - width);
    EXPECT_EQ(Device(static_cast<int>(left) - 2, 50).a, 0);
    EXPECT_TRUE(Near(Device(static_cast<int>(left) + 3, 50), 0xFFFCF0));
    EXPECT_TRUE(Near(Device(24, 134), 0x2874AE));   // affordable price
    EXPECT_TRUE(Near(Device(134, 134), 0xE0DAC7));  // too dear
    EXPECT_TRUE(Near(Device(60, 190), 0xBB5336, 40));
    EXPECT_TRUE(Near(Device(123, 200), 0xDEA74B));
    EXPECT_EQ(canvas->letterSpacing, 0);
}

TEST_F(Widgets, MilestoneTilesFillToTheirFraction) {
    Render([&](Context& c) {
        MilestoneArt(c, 20, 20, 100, 0.5, true, 0);
        MilestoneArt(c, 140, 20, 100, 2, false, 0);
    }, 0, 0);
    EXPECT_TRUE(Near(Device(35, 70), 0xB9852E));
    EXPECT_TRUE(Near(Device(105, 70), 0xE0DAC7));
    EXPECT_TRUE(Near(Device(225, 70), 0x6F786B));  // held to full
}

TEST_F(Widgets, LabelsAndIconsSitInTheFace) {
    ButtonLook look;
    look.primary = true;
    look.icon = IconPlay;
    look.radius = 12;
    Render([&](Context& c) { Button(c, 20, 60, 216, 60, "Play\nNight 3", look); }, 0, 0);
    // Paper label and icon on the Ice face, all inside it.
    int paper = 0;
    for (int y = 60; y < 117; ++y)
        for (int x = 20; x < 236; ++x) paper += Near(Device(x, y), 0xFFFCF0, 8);
    EXPECT_GT(paper, 150);
    EXPECT_TRUE(CutTexts.empty());
}

// Buttons of every look with cut labels, every icon and the medals, as a menu draws them frame
// after frame while the focus moves (the same faces in other colours): the frames whose shapes
// are replayed from kept ones are the pixels of a canvas that works every shape out anew.
TEST_F(Widgets, KeptShapesDrawTheSameFrames) {
    auto frame = [](int focus) {
        return [focus](Context& c) {
            for (int i = 0; i < 16; ++i) {
                ButtonLook look;
                look.primary = i % 5 == 0;
                look.accent = i % 5 == 1;
                look.gold = i % 7 == 3;
                look.focused = i == focus;
                look.pressed = i == 9;
                look.disabled = i == 11;
                look.icon = 1 + i % 41;
                look.radius = 6 + i % 3 * 4;
                Button(c, 4 + (i % 4) * 62, 4 + (i / 4) * 30, 58, 26,
                       "Stacked Logs " + std::to_string(i) + "\nLocked until the frozen lake", look);
            }
            for (int k = 0; k < 41; ++k) DrawIcon(c, 1 + k, 4 + (k % 14) * 18, 128 + (k / 14) * 18, 16, Ink, Paper);
            for (int m = 0; m < 8; ++m) Medal(c, 16 + m * 30, 232, 12, m % 4, m % 3 != 0, 1 + (m * 7) % 41);
        };
    };
    std::unique_ptr<Context> plain = std::make_unique<Context>();
    plain->keepShapes = false;
    Nivo::Testing::LoadUiFonts(*plain);
    for (int focus : {7, 7, 2, 3, 7, 2}) {
        std::swap(canvas, plain);
        CutTexts.clear();
        Render(frame(focus), 0, 0);
        const std::vector<uint8_t> drawn = pixels;
        const size_t cut = CutTexts.size();
        EXPECT_GT(cut, 0u);
        EXPECT_GT(Painted(), W * H / 3);
        std::swap(canvas, plain);
        CutTexts.clear();
        Render(frame(focus), 0, 0);
        EXPECT_TRUE(pixels == drawn) << "focus " << focus;
        EXPECT_EQ(CutTexts.size(), cut);
    }
    EXPECT_GT(canvas->shapeCache.Size(), 100u);
    EXPECT_EQ(plain->shapeCache.Size(), 0u);
}

}  // namespace

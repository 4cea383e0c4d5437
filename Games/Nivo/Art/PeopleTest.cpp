// People: the palettes of the player and the survivors, and the figure drawn for real.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Games/Nivo/Art/ArtFixture.h"

using namespace Nivo::Draw;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Near;
using Nivo::Testing::Px;
using Nivo::Testing::Rgb;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

namespace {

// Swaps the camp data's survivor colour lists for the test's own and puts them back after.
class CampLists {
public:
    CampLists(std::vector<const char*> coats, std::vector<const char*> hats) {
        Nivo::Testing::UseShippedScripts();
        auto& s = Nivo::LiveTuning().survivors;
        savedCoats_ = s.coats, savedHats_ = s.hats;
        s.coats = std::move(coats), s.hats = std::move(hats);
    }
    ~CampLists() {
        auto& s = Nivo::LiveTuning().survivors;
        s.coats = savedCoats_, s.hats = savedHats_;
    }

private:
    std::vector<const char*> savedCoats_, savedHats_;
};

PersonStyle Survivor(int n) {
    PersonStyle s;
    SurvivorStyle(s, n);
    return s;
}

const std::vector<const char*> kFiveCoats = {"#101010", "202020", "#303030", "404040", "#505050"};
const std::vector<const char*> kFiveHats = {"#A01010", "A02020", "#A03030", "A04040", "#A05050"};

TEST(SurvivorPalette, NumbersWrapOverTheCoatList) {
    CampLists lists(kFiveCoats, kFiveHats);
    const std::pair<int, int> cases[] = {{0, 0}, {4, 4}, {5, 0}, {7, 2}, {-1, 4}, {-5, 0}, {-6, 4}, {-12, 3}};
    for (const auto& [n, entry] : cases) {
        const PersonStyle s = Survivor(n);
        EXPECT_EQ(s.index, entry) << n;
        EXPECT_EQ(Rgb(s.coat), 0x101010u * (entry + 1)) << n;
        EXPECT_EQ(Rgb(s.hat), 0xA00000u + 0x1010u * (entry + 1)) << n;
    }
}

TEST(SurvivorPalette, EmptyAndShortListsStayInside) {
    {
        CampLists lists({}, {});
        for (int n : {0, 3, -7}) {
            const PersonStyle s = Survivor(n);
            EXPECT_EQ(s.index, 0);
            EXPECT_EQ(Rgb(s.coat), 0xE2722Au);  // the base coat and hat
            EXPECT_EQ(Rgb(s.hat), 0x2874AEu);
        }
    }
    CampLists lists(kFiveCoats, {"#A01010", "#A02020"});
    EXPECT_EQ(Rgb(Survivor(3).hat), 0xA02020u);  // the hat list wraps on its own length
    EXPECT_EQ(Rgb(Survivor(4).hat), 0xA01010u);
}

TEST(SurvivorPalette, SkinHairAndScarfByIndex) {
    CampLists lists(kFiveCoats, kFiveHats);
    struct Case {
        int n;
        uint32_t skin, hair, scarf;
    };
    // Tones at (5b + 1) mod 6, hair at (3b + 2) mod 5, scarves at (b + b div 4) mod 4.
    const Case cases[] = {{0, 0xE3B48C, 0xA0643A, 0xFAF5E6}, {1, 0xF1C9A2, 0x5A3B2A, 0xDEA74B},
                          {2, 0x8C5A3C, 0xD9B061, 0xBB5336}, {4, 0xA86F4C, 0x7A4A2E, 0xDEA74B}};
    for (const Case& c : cases) {
        const PersonStyle s = Survivor(c.n);
        EXPECT_EQ(Rgb(s.skin), c.skin) << c.n;
        EXPECT_EQ(Rgb(s.hair), c.hair) << c.n;
        EXPECT_EQ(Rgb(s.scarf), c.scarf) << c.n;
    }
}

TEST(SurvivorPalette, AScarfMatchingTheHatMovesOn) {
    // Same red and green as the first scarf (FAF5E6), blue apart: the next scarf is taken.
    CampLists lists({"#101010", "#202020"}, {"#FAF500", "#DEA700"});
    EXPECT_EQ(Rgb(Survivor(0).scarf), 0xDEA74Bu);
    EXPECT_EQ(Rgb(Survivor(1).scarf), 0xBB5336u);
}

TEST(PlayerPalette, TakesTheWornLooks) {
    InitPalette();
    Palette.coat = Rgba::FromHex("123456", 1);
    Palette.hat = Rgba::FromHex("654321", 1);
    Palette.coatPat = Rgba::FromHex("ABCDEF", 1);
    Palette.hatKind = 3;
    Palette.pattern = CoatPattern::galaxy;
    PersonStyle s;
    PlayerStyle(s);
    EXPECT_EQ(Rgb(s.coat), 0x123456u);
    EXPECT_EQ(Rgb(s.hat), 0x654321u);
    EXPECT_EQ(Rgb(s.patternColor), 0xABCDEFu);
    EXPECT_EQ(s.hatKind, 3);
    EXPECT_EQ(s.pattern, CoatPattern::galaxy);
    EXPECT_EQ(Rgb(s.scarf), 0xDEA74Bu);
    EXPECT_EQ(Rgb(s.skin), 0xF1C9A2u);
    EXPECT_EQ(Rgb(s.hair), 0x5A3B2Au);
    InitPalette();
}

class People : public ArtFixture {
protected:
    // A still figure: no breath (sin(2.1 t) = 0), eyes open, seen from the front.
    static PersonStyle Still() {
        PersonStyle s;
        BaseStyle(s);
        s.time = std::numbers::pi / 2.1;
        return s;
    }
    // The head fills the upper target: 4 device pixels a unit.
    void Draw(const PersonStyle& s, double zoom = 4) {
        Render([&](Context& c) { Person(c, 0, 0, s); }, 128, 54 * zoom + 40, zoom);
    }
    static int Brightness(const Px& p) { return p.r + p.g + p.b; }
};

TEST_F(People, SeenFromBehindShowsNoFace) {
    PersonStyle s = Still();
    Draw(s);
    EXPECT_TRUE(Near(At(-4.4, -49.2), 0x253331, 6));  // an open eye
    EXPECT_TRUE(Near(At(4.2, -25.8), 0xF3E2BF, 6));   // a toggle
    EXPECT_FALSE(Near(At(0, -30), 0xE2722A, 10));    // the front line
    EXPECT_LT(Brightness(At(0, -46.85)), Brightness(At(0, -44.9)) - 100);  // the mouth
    s.fromBehind = true;
    Draw(s);
    // The lower cuff of the hat and the hair behind cover where the face was.
    EXPECT_TRUE(Near(At(-4.4, -49.2), 0x236699, 2));
    EXPECT_TRUE(Near(At(4.4, -49.2), 0x236699, 2));
    EXPECT_TRUE(Near(At(-8, -47.2), 0x236699, 2));
    EXPECT_TRUE(Near(At(4.2, -25.8), 0xE2722A, 2));  // no toggle, no front line
    EXPECT_TRUE(Near(At(0, -30), 0xE2722A, 2));
}

TEST_F(People, FrozenFiguresAreIcyWithClosedEyesAndNoPatternOrMouth) {
    PersonStyle s = Still();
    s.pattern = CoatPattern::stripes;
    s.patternColor = Rgba::FromHex("30C040", 1);
    Draw(s);
    EXPECT_TRUE(Near(At(-8, -31), 0x30C040, 2));
    const Px mouth = At(0, -46.85);
    s.frozen = true;
    Draw(s);
    EXPECT_TRUE(Near(At(-8, -31), 0x9DB2B7, 2));      // the coat, no stripe
    EXPECT_TRUE(Near(At(-4.4, -49.2), 0xCBD9DB, 2));  // icy skin where an open eye would be
    EXPECT_TRUE(Near(At(0, -46.85), 0xCBD9DB, 2));    // no mouth
    EXPECT_FALSE(Near(mouth, 0xEDC49C, 40));

    s.frozen = false;
    s.eyesClosed = true;
    Draw(s);
    EXPECT_TRUE(Near(At(-4.4, -49.2), 0xEDC49C, 2));
}

TEST_F(People, HeavyLoadsStraightenTheMouth) {
    PersonStyle s = Still();
    s.logs = 14;
    Draw(s, 8);
    const int smile = Brightness(At(1.68, -47.5));
    s.logs = 15;
    Draw(s, 8);
    const int straight = Brightness(At(1.68, -47.5));
    EXPECT_LT(smile, straight - 150);
    EXPECT_TRUE(Near(At(1.68, -47.5), 0xEDC49C, 4));
    EXPECT_LT(Brightness(At(0, -47)), straight - 150);  // the straight mouth itself
}

TEST_F(People, TheWarmingPileBurnsOnceGivenReachesTheCost) {
    Palette.fireMid = Rgba::FromHex("10E020", 1);
    const std::pair<int, bool> cases[] = {{2, false}, {3, true}, {9, true}};
    for (const auto& [given, flame] : cases) {
        Render([given](Context& c) { WarmingPile(c, 0, 0, given, 3, 0); }, 128, 128, 4);
        EXPECT_EQ(Near(At(0, -15), 0x10E020, 2), flame) << given;
        EXPECT_TRUE(Near(At(-8, -4), 0x7A4B33, 2));  // the crossed logs
    }
}

TEST_F(People, AMeltedShellShrinksAndFadesButItsSnowStaysOpaque) {
    Render([](Context& c) { FrostShell(c, 0, 0, 0, 2); }, 128, 200, 2);
    const auto full = Bounds();
    const int blockAlpha = At(-10, -40).a;
    Render([](Context& c) { FrostShell(c, 0, 0, 1, 2); }, 128, 200, 2);
    const auto melted = Bounds();
    EXPECT_NEAR(200 - melted[1], 0.65 * (200 - full[1]), 2.5);
    EXPECT_NEAR(blockAlpha, 140, 3);
    EXPECT_NEAR(At(-10 * 0.65, -40 * 0.65).a, 70, 3);
    EXPECT_EQ(At(0, 1.3).a, 255);
    EXPECT_TRUE(Near(At(0, 1.3), 0xFFFFFF, 1));
}

}  // namespace

// The play view's pure rules: decor, view metrics, darkness, fog, the label layout, the edge
// nudge and the aura's light pools.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Builds seed 0 twice to prove repetition and seed 1 once to prove that the seed matters.
TEST(CampView, DecorRingRepeatsForASeed) {
    EXPECT_EQ(DecorStart(0), 49297);
    int32_t zero = -1;
    // Searches for a seed with a zero remainder instead of naming one. 9301 shares no factor with
    // 233280, so one full period of seeds meets each remainder once and the search must succeed.
    for (int32_t seed = 0; seed < 233280 && zero < 0; ++seed)
        if ((int64_t(seed) * 9301 + 49297) % 233280 == 0) zero = seed;
    ASSERT_GE(zero, 0);
    EXPECT_EQ(DecorStart(zero), 1);
    EXPECT_EQ(DecorStart(-7), (-7 * 9301 + 49297) % 233280) << "the remainder keeps the dividend's sign";

    const auto a = DecorRing(0, 1000), b = DecorRing(0, 1000), c = DecorRing(1, 1000);
    ASSERT_EQ(a.size(), 420u);
    // The first point from s = 49297 by hand.
    const int64_t s1 = 49297LL * 16807 % 2147483647, s2 = s1 * 16807 % 2147483647, s3 = s2 * 16807 % 2147483647;
    const double angle = double(s1) / 2147483647 * 6.283185307179586, d = double(s2) / 2147483647 * 260 + 1030;
    EXPECT_DOUBLE_EQ(a[0].x, std::cos(angle) * d);
    EXPECT_DOUBLE_EQ(a[0].y, std::sin(angle) * d);
    EXPECT_DOUBLE_EQ(a[0].scale, double(s3) / 2147483647 * 0.5 + 0.9);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact equality is right here, since both rings come from the same arithmetic on the same
        // seed.
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        differs |= a[i].x != c[i].x;
        const double r = std::hypot(a[i].x, a[i].y);
        // The radius is rebuilt from a rounded cosine and sine, so the limits of 30 and 290 beyond
        // the world's edge need a little slack.
        EXPECT_GE(r, 1030 - 1e-9);
        EXPECT_LE(r, 1290 + 1e-9);
        EXPECT_GE(a[i].scale, 0.9);
        EXPECT_LE(a[i].scale, 1.4);
    }
    EXPECT_TRUE(differs);
}

TEST(CampView, ViewMetrics) {
    struct Scale {
        double dpr, content, want;
    };
    // A dpr above 0 is taken as it is, even 0.5; otherwise the content scale is held within 1 to
    // 4.
    for (const Scale c : {Scale{3, 1.25, 3}, Scale{0, 5, 4}, Scale{0, 0.8, 1}, Scale{0.5, 2, 0.5}, Scale{0, 1.5, 1.5}})
        EXPECT_DOUBLE_EQ(UiScaleFor(c.dpr, c.content), c.want) << c.dpr << " " << c.content;
    // 1100 x 616 is 677600, the area at which the factor is exactly 1.
    EXPECT_DOUBLE_EQ(ViewSizeFactor(1100, 616), 1);
    EXPECT_DOUBLE_EQ(ViewSizeFactor(400, 300), 0.5);
    EXPECT_DOUBLE_EQ(ViewSizeFactor(8000, 8000), 2.2);
    // Both scales follow the shorter side: 360 / 400 is just the lower limit 0.9, while 360 / 560
    // falls below 1 and is raised to it.
    EXPECT_DOUBLE_EQ(LabelScaleFor(720, 360), 0.9);
    EXPECT_DOUBLE_EQ(PanelScaleFor(720, 360), 1);
    EXPECT_DOUBLE_EQ(LabelScaleFor(1280, 500), 1.25);
    EXPECT_DOUBLE_EQ(PanelScaleFor(3000, 3000), 1.35);
}

// The darkness test reads the live tuning, so the script folder is set and the scripts are loaded
// before it runs. The plain tests here use functions that need no tuning.
class CampDark : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
};

// One simulation is changed step by step, so the order matters: day 3 stays set for the dusk case,
// and the lantern stays lit to the end.
TEST_F(CampDark, DarknessByTheHour) {
    Sim sim;
    sim.phase = 1;
    // Night 5 reaches the cap exactly, 0.64 + 4 x 0.04 = 0.8, and night 9 shows that it holds.
    for (const auto& [night, want] : std::vector<std::pair<int, double>>{{1, 0.64}, {2, 0.68}, {5, 0.8}, {9, 0.8}}) {
        sim.night = night;
        EXPECT_NEAR(PhaseDarkness(sim), want, 1e-12) << night;
    }
    sim.phase = 0;
    sim.day = 1;
    // One second lies inside the five-second morning fade, so only the day check can make the
    // result 0.
    sim.phase_t = 1;
    EXPECT_EQ(PhaseDarkness(sim), 0) << "no morning fade on day 1";
    sim.day = 3;
    sim.phase_t = 2.5;
    EXPECT_NEAR(PhaseDarkness(sim), 0.68 * 0.5, 1e-12) << "the last night fades out";
    sim.phase_t = 20;
    EXPECT_EQ(PhaseDarkness(sim), 0);
    // Half of the nine-second dusk is left, so day 3's coming night counts half of its 0.72.
    sim.phase_t = sim.PhaseLength() - 4.5;
    EXPECT_NEAR(PhaseDarkness(sim), 0.72 * 0.5, 1e-12) << "the coming night fades in";
    sim.params.lantern = true;
    sim.phase_t = 20;
    EXPECT_DOUBLE_EQ(PhaseDarkness(sim), 0.62);
    sim.phase = 1;
    sim.night = 1;
    // The lantern is a floor and not an addition: the night's 0.64 wins over 0.62.
    EXPECT_DOUBLE_EQ(PhaseDarkness(sim), 0.64);
    sim.spring = true;
    sim.spring_left = LiveTuning().world_spring_time / 2;
    EXPECT_NEAR(AmbientLight(sim), 0.32, 1e-12);
}

TEST(CampView, FogStrength) {
    EXPECT_DOUBLE_EQ(FogStrength(0, 0, false, false, true), 0.62);
    // 0.3 x 5 + 0.62 is limited to 1 and then to the overall cap of 0.95.
    EXPECT_DOUBLE_EQ(FogStrength(5, 0, false, false, true), 0.95);
    EXPECT_NEAR(FogStrength(5, 0.8, true, false, true), 0.57, 1e-12) << "reduced effects cap it at 0.57";
    EXPECT_NEAR(FogStrength(0, 0.8, false, true, true), 0.475, 1e-12);
    // Outside fog chapters the base 0.62 is scaled by 1.6 x 0.25 = 0.4.
    EXPECT_NEAR(FogStrength(0, 0.25, false, false, false), 0.62 * 0.4, 1e-12) << "a white night alone";
}

// Sets the push after the append, as AddWorldLabel takes none. The returned reference points into
// the vector, so a later append can invalidate it.
WorldLabel& Add(std::vector<WorldLabel>& list, double cx, double cy, double w, double h, int32_t pri, int32_t group = -1,
                double lift = 0, double push = 0) {
    AddWorldLabel(list, cx, cy, w, h, pri, [](double) {}, group, lift);
    list.back().push = push;
    return list.back();
}

TEST(CampView, LabelLayout) {
    // Margin 4, fade 12 and overlap 10 are the lengths behind the numbers in all the cases below.
    const LabelMetrics m{4, 12, 10};
    {
        std::vector<WorldLabel> l;
        Add(l, 0, 0, 10, 10, 50);
        Add(l, 100, 0, 10, 10, 50);
        Add(l, 200, 0, 10, 10, 90);
        EXPECT_EQ(LayOutLabels(l, {}, m), (std::vector<size_t>{2, 0, 1})) << "equal priorities keep their order";
    }
    // A label that cannot move fades by its penetration over the overlap length.
    for (const auto& [depth, alpha] : std::vector<std::pair<double, double>>{{10, 0}, {5, 0.5}, {0, 1}, {20, 0}}) {
        std::vector<WorldLabel> l;
        Add(l, 50, 50, 40, 20, 90);
        // The first label ends at 60 and this one starts at 60 - depth, so they overlap by exactly
        // depth; at 20 they coincide and the fade is clamped.
        Add(l, 50, 50 + 20 - depth, 40, 20, 80);
        LayOutLabels(l, {}, m);
        EXPECT_NEAR(l[1].alpha, alpha, 1e-12) << depth;
        EXPECT_EQ(l[0].alpha, 1);
    }
    {
        // Push: moved up to sit 2 px above the other when that is within its push ...
        std::vector<WorldLabel> l;
        Add(l, 50, 50, 40, 20, 90);
        // Its top is 50 and the other's is 40, so it needs 50 + 20 - 40 + 2 = 32, within its push
        // of 40.
        Add(l, 50, 60, 40, 20, 80, -1, 0, 40);
        LayOutLabels(l, {}, m);
        EXPECT_NEAR(l[1].y + l[1].offset + l[1].h, l[0].y - 2, 1e-9);
        EXPECT_EQ(l[1].alpha, 1);
        // ... else it stays and fades by twice the covered share of its area.
        std::vector<WorldLabel> k;
        Add(k, 50, 50, 40, 20, 90);
        // Clearing the other would take 27 against a push of 5, so it stays; 15 of its 20 rows are
        // covered, and twice that share is more than 1.
        Add(k, 50, 55, 40, 20, 80, -1, 0, 5);
        LayOutLabels(k, {}, m);
        EXPECT_EQ(k[1].offset, 0);
        EXPECT_NEAR(k[1].alpha, 0, 1e-12) << "three quarters covered";
        std::vector<WorldLabel> q;
        Add(q, 50, 50, 40, 20, 90);
        // Shifted by 30 of 40, it keeps a 10 wide strip under the other: a quarter of its area,
        // doubled to 0.5.
        Add(q, 50 + 30, 50, 40, 20, 80, -1, 0, 5);
        LayOutLabels(q, {}, m);
        EXPECT_NEAR(q[1].alpha, 0.5, 1e-12) << "a quarter covered";
    }
    {
        // Lift: moved down under the HUD, at most by its lift; the HUD fade at 10 px is 0.5.
        const std::vector<ViewBox> hud{{0, 0, 200, 40}};
        std::vector<WorldLabel> l;
        Add(l, 100, 30, 40, 20, 90, -1, 100);
        Add(l, 100, 30, 40, 20, 90, -1, 10);
        // Its top is 50, 10 under the HUD's edge, so the fade is (10 - 4) / 12. It lies to the
        // right of the two lifted labels, which leaves the HUD as the only cause.
        Add(l, 170, 40 + 10 + 10, 40, 20, 10);
        LayOutLabels(l, hud, m);
        EXPECT_NEAR(l[0].offset, 40 + 16 - 20, 1e-9);
        EXPECT_EQ(l[1].offset, 10);
        EXPECT_NEAR(l[2].alpha, 0.5, 1e-12);
    }
    {
        // The player's labels and the float texts neither fade nor push one another.
        for (int32_t g : {-2, -3}) {
            std::vector<WorldLabel> l;
            Add(l, 50, 50, 40, 20, 100, g);
            // Carries a push of 30, so an offset of 0 shows that the shared group stops it, not a
            // lack of push.
            Add(l, 50, 50, 40, 20, 100, g, 0, 30);
            Add(l, 50, 50, 40, 20, 95, g);
            LayOutLabels(l, {}, m);
            for (const WorldLabel& x : l) {
                EXPECT_EQ(x.alpha, 1) << g;
                EXPECT_EQ(x.offset, 0) << g;
            }
        }
        // An outline's name follows its marker's alpha.
        std::vector<WorldLabel> l;
        Add(l, 50, 50, 40, 20, 90);
        Add(l, 50, 65, 40, 20, 50, 3);
        // Touches nothing at this height, so its 0.5 can only come from the group.
        Add(l, 50, 200, 40, 20, 20, 3);
        LayOutLabels(l, {}, m);
        EXPECT_NEAR(l[1].alpha, 0.5, 1e-12);
        EXPECT_NEAR(l[2].alpha, 0.5, 1e-12);
    }
}

TEST(CampView, EdgeNudge) {
    // With radius 10 and clearance 2, the blocked stretch along x runs from 88 to 162.
    const std::vector<ViewBox> hud{{100, 0, 50, 30}};
    double x = 110, y = 10;
    EXPECT_TRUE(NudgeAlongEdge(x, y, true, 0, 1000, 10, 2, hud, {}));
    EXPECT_NEAR(x, 100 - 12 - 0.01, 1e-9) << "the nearer side";
    x = 145;
    EXPECT_TRUE(NudgeAlongEdge(x, y, true, 0, 1000, 10, 2, hud, {}));
    EXPECT_NEAR(x, 150 + 12 + 0.01, 1e-9);
    x = 110;
    EXPECT_TRUE(NudgeAlongEdge(x, y, true, 95, 1000, 10, 2, hud, {})) << "the low side lies out of bounds";
    EXPECT_NEAR(x, 162.01, 1e-9);
    x = 110;
    // 88 lies below the low limit and 162 above the high one, so no side is left.
    EXPECT_FALSE(NudgeAlongEdge(x, y, true, 95, 160, 10, 2, hud, {}));
    // Circles placed before push a pin along too.
    const std::vector<PointerCircle> circles{{300, 10, 20}};
    // The reach is 10 + 20 + 2 = 32, which blocks 268 to 332; from 305 the high side is nearer, 27
    // against 37.
    x = 305;
    EXPECT_TRUE(NudgeAlongEdge(x, y, true, 0, 1000, 10, 2, {}, circles));
    EXPECT_NEAR(x, 300 + 32 + 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(BackOut(1), 1);
    EXPECT_NEAR(BackOut(0), 0, 1e-12);
}

TEST(CampView, LabelCurves) {
    EXPECT_NEAR(ThanksAlpha(0.1), 0.5, 1e-12);
    // The note fades out over its last 0.4 seconds, and at 3.2 half of that remains.
    EXPECT_NEAR(ThanksAlpha(3.2), 0.5, 1e-12);
    EXPECT_EQ(ThanksAlpha(1), 1);
    EXPECT_NEAR(ThanksPop(0), 0.9, 1e-12);
    EXPECT_NEAR(ThanksPop(1), 1, 1e-12);
    EXPECT_NEAR(FloatTextAlpha(1.44), 0.5, 1e-12);
    EXPECT_EQ(FloatTextAlpha(0.5), 1);
    EXPECT_EQ(FeedMeCount(0), 9);
    // Half a second left still counts as 1, because the count rounds up.
    EXPECT_EQ(FeedMeCount(8.5), 1);
    EXPECT_EQ(FeedMeCount(9), 0);
    EXPECT_EQ(FeedMeCount(30), 0);
    // Two logs carried on the ice: holding 3 warns, 4 is safe, 1 is too little.
    EXPECT_EQ(IceTone(2, 3), 1);
    EXPECT_EQ(IceTone(2, 4), 0);
    EXPECT_EQ(IceTone(2, 1), 2);
}

TEST(CampView, AuraLightPools) {
    AuraLook look;
    AuraLayer rays;
    rays.kind = 1;
    rays.light = true;
    rays.radius = 40;
    rays.y = 10;
    // The other layers are copied from the rays after those are filled in, so each differs only in
    // the fields set on it.
    AuraLayer halo = rays;
    halo.kind = 11;
    halo.alpha = 0.2;
    AuraLayer dark = rays;
    dark.light = false;
    AuraLayer ring = rays;
    ring.kind = 5;
    look.layers = {rays, dark, halo, ring};
    std::vector<LightPool> pools;
    // A strength of 0.55 / 3 cancels the rays' factor of 3 and brings them to the 0.55 cap, while
    // the faint halo stays well below it.
    AuraLights(&look, 2, 0.55 / 3, 100, 200, [&](const LightPool& p) { pools.push_back(p); });
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_DOUBLE_EQ(pools[0].radius, 40 * 0.6 * 2);
    EXPECT_NEAR(pools[0].strength, 0.55, 1e-12);
    EXPECT_DOUBLE_EQ(pools[0].y, 190);
    EXPECT_DOUBLE_EQ(pools[1].radius, 40 * 1.5 * 2);
    EXPECT_NEAR(pools[1].strength, 0.2 * 1.3 * 0.55 / 3, 1e-12);
    pools.clear();
    // An unlit layer, a kind that casts no light and a null aura must each add no pool.
    look.layers = {dark, ring};
    AuraLights(&look, 1, 1, 0, 0, [&](const LightPool& p) { pools.push_back(p); });
    AuraLights(nullptr, 1, 1, 0, 0, [&](const LightPool& p) { pools.push_back(p); });
    EXPECT_TRUE(pools.empty());
    EXPECT_EQ(MinOf({3, -1, 2}), -1);
}

}  // namespace
}  // namespace Nivo

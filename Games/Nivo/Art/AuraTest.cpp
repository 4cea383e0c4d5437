// Auras: which layers paint in which pass, particle counts, the day and night split and the
// small shapes, drawn for real.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/Art/NivoAura.h"

using namespace Nivo::Draw;
using Nivo::AuraLayerKind;
using Nivo::AuraShape;
using Nivo::Testing::ArtFixture;
using Nivo::Testing::Px;
using Vorn::Canvas2D::Context;

namespace {

// Draws one aura layer at a time and reads the pixels back, so the tests judge what is painted
// rather than how. Layer gives a two-coloured layer of the wanted kind, a test sets the fields it
// needs, and Paint wraps the layer in a look and sends it to Aura for one pass. Blobs then turns
// the image into a count of separate painted spots, which stands for the number of particles,
// wedges or runes.
Nivo::AuraLayer Layer(AuraLayerKind kind) {
    Nivo::AuraLayer l;
    l.kind = static_cast<int32_t>(kind);
    l.color = {1, 0.8f, 0.3f, 1};
    l.color2 = {0.3f, 0.6f, 1, 1};
    return l;
}

class Auras : public ArtFixture {
protected:
    // The three expectations run inside the drawing callback, so every test that paints through
    // here also checks that Aura leaves no saved state, blend mode or dash pattern behind for the
    // next painter.
    void Paint(const Nivo::AuraLayer& layer, int pass, const AuraState& state, double zoom = 2, double oy = 200) {
        Render([&](Context& c) {
            Nivo::AuraLook aura;
            aura.layers = {layer};
            Aura(c, &aura, 0, 0, pass, state);
            EXPECT_TRUE(c.stateStack.empty());
            EXPECT_EQ(c.compositeMode, 0);
            EXPECT_TRUE(c.lineDash.empty());
        }, 128, oy, zoom);
    }
    // Counts regions by flood fill over pixels whose alpha reaches the threshold. Neighbours are
    // the four sides only, so spots touching at a corner count as two, while overlapping particles
    // merge into one. A higher threshold hides faint painting.
    int Blobs(int threshold = 40) const {
        std::vector<int> seen(W * H, 0);
        int blobs = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (seen[y * W + x] || Device(x, y).a < threshold) continue;
                ++blobs;
                std::vector<std::pair<int, int>> stack{{x, y}};
                // Pixels are marked when pushed, not when popped, so none gets onto the stack
                // twice.
                seen[y * W + x] = 1;
                while (!stack.empty()) {
                    auto [px, py] = stack.back();
                    stack.pop_back();
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= W || ny >= H || seen[ny * W + nx] || Device(nx, ny).a < threshold) continue;
                        seen[ny * W + nx] = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
        return blobs;
    }
};

// Entry 0 exists in the list but counts as no aura, as do negative numbers and those from the
// list's size up; number 1 gives the entry at index 1.
TEST_F(Auras, NumbersOutsideTheListPaintNothing) {
    const auto& auras = Nivo::CurrentData().auras;
    for (int n : {0, -1, -40, static_cast<int>(auras.size()), static_cast<int>(auras.size()) + 3}) EXPECT_EQ(AuraAt(n), nullptr) << n;
    if (auras.size() > 1) EXPECT_EQ(AuraAt(1), &auras[1]);
    Render([](Context& c) { Aura(c, nullptr, 0, 0, AuraPass::front, AuraState{}); });
    EXPECT_EQ(Painted(), 0);
}

TEST_F(Auras, ParticleCountsFollowDensityAndReducedMode) {
    Nivo::AuraLayer rise = Layer(AuraLayerKind::rise);
    rise.count = 8, rise.size = 2.5, rise.radius = 40, rise.height = 60, rise.speed = 0.1, rise.front = 1;
    AuraState state;
    state.time = 3;
    // Sets count, density and reduced mode on each call, so no case inherits a value from the one
    // before.
    auto drawn = [&](int count, double density, bool reduced) {
        rise.count = count;
        state.density = density;
        state.reduced = reduced;
        Paint(rise, AuraPass::front, state);
        return Blobs();
    };
    const int all = drawn(8, 1, false);
    EXPECT_GE(all, 7);  // two may touch
    EXPECT_LE(all, 8);
    // Reduced mode halves the particles: 8 become 4.
    EXPECT_EQ(drawn(8, 1, true), 4);
    // A count of 1 at density 0.3 still shows one particle, while a count of 0 stays at none.
    EXPECT_EQ(drawn(1, 0.3, false), 1);
    EXPECT_EQ(drawn(0, 1, false), 0);

    Nivo::AuraLayer rays = Layer(AuraLayerKind::rays);
    rays.count = 0, rays.radius = 60, rays.y = 40, rays.width = 0.2, rays.alpha = 0.8;
    state = AuraState{};
    state.night = 0;
    Paint(rays, AuraPass::behind, state);
    EXPECT_EQ(Blobs(), 1);  // still one wedge
}

TEST_F(Auras, TheLightPassSkipsGlowsRaysHalosAndUnlitLayers) {
    AuraState state;
    state.lightPass = 0.8;
    for (AuraLayerKind kind : {AuraLayerKind::glow, AuraLayerKind::rays, AuraLayerKind::halo}) {
        Nivo::AuraLayer l = Layer(kind);
        // The layer is marked as lit, so only its kind can be the reason the light pass leaves it
        // out. Painting the same layer in the behind pass then proves that its settings do show
        // something.
        l.light = true, l.size = 4, l.alpha = 1, l.radius = 30, l.count = 6;
        Paint(l, AuraPass::light, state);
        EXPECT_EQ(Painted(), 0);
        Paint(l, AuraPass::behind, AuraState{});
        EXPECT_GT(Painted(), 100);
    }
    Nivo::AuraLayer rise = Layer(AuraLayerKind::rise);
    rise.count = 8, rise.size = 3, rise.radius = 30, rise.height = 60;
    rise.light = false;
    Paint(rise, AuraPass::light, state);
    EXPECT_EQ(Painted(), 0);
    rise.light = true;
    Paint(rise, AuraPass::light, state);
    EXPECT_GT(Painted(), 100);
    // A light strength of 0.01 is too faint to bother with, so even a lit layer paints nothing.
    state.lightPass = 0.01;
    Paint(rise, AuraPass::light, state);
    EXPECT_EQ(Painted(), 0);
}

TEST_F(Auras, NightSplitsAGlowIntoNormalAndAddedPainting) {
    Nivo::AuraLayer glow = Layer(AuraLayerKind::glow);
    glow.radius = 40, glow.y = 40, glow.alpha = 0.3, glow.squash = 1;
    // At the centre: by day once normally at 0.6 strength, by night once added at full, halfway both.
    const std::pair<double, double> cases[] = {{0, 0.3 * 0.6}, {1, 0.3}, {0.5, 0.3 * 0.3 + 0.3 * 0.5}};
    // The three expected alphas are 0.18, 0.3 and 0.24, or about 46, 77 and 61 of 255. The last is
    // 0.09 from the normal painting plus 0.15 from the added one.
    for (const auto& [night, alpha] : cases) {
        AuraState state;
        state.night = night;
        Paint(glow, AuraPass::behind, state);
        // A layer's y counts upwards while the canvas counts downwards, so a glow at y 40 has its
        // centre at -40.
        EXPECT_NEAR(At(0, -40).a, alpha * 255, 4) << night;
    }
}

TEST_F(Auras, GroundRingStyles) {
    Nivo::AuraLayer ring = Layer(AuraLayerKind::ground);
    ring.radius = 50, ring.squash = 1, ring.width = 3, ring.alpha = 1, ring.count = 1, ring.size = 4;
    ring.style = static_cast<int32_t>(Nivo::RingStyle::dashed);
    Paint(ring, AuraPass::behind, AuraState{}, 2, 128);
    int lit = 0;
    // A squash of 1 makes the ring a true circle, so one sample per degree at radius 50 walks
    // along the line itself.
    for (int k = 0; k < 360; ++k) lit += At(50 * std::cos(k * M_PI / 180), 50 * std::sin(k * M_PI / 180)).a > 120;
    EXPECT_NEAR(lit, 180, 12);  // one dash of half the circumference
    ring.style = static_cast<int32_t>(Nivo::RingStyle::runes);
    ring.width = 0, ring.count = 6;
    Paint(ring, AuraPass::behind, AuraState{}, 2, 128);
    EXPECT_EQ(Blobs(80), 6);  // the disc is faint: only the six runes stand out, and no ring
    EXPECT_LT(At(0, 50).a, 80);
}

// Glyph numbers -1 and 5 lie six apart and must match pixel for pixel. A plain C++ remainder would
// keep -1 negative, so this covers the wrap below zero.
TEST_F(Auras, RuneGlyphsWrap) {
    Render([](Context& c) {
        c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(Rgba(255, 255, 255, 1)));
        Mote(c, static_cast<int32_t>(AuraShape::rune), 0, 0, 30, 0, Rgba(255, 255, 255, 1), 0, -1, false);
    });
    const std::vector<uint8_t> minusOne = pixels;
    Render([](Context& c) { Mote(c, static_cast<int32_t>(AuraShape::rune), 0, 0, 30, 0, Rgba(255, 255, 255, 1), 0, 5, false); });
    EXPECT_EQ(pixels, minusOne);
    // Two empty pictures would also be equal, so the glyph must really have painted something.
    EXPECT_GT(Painted(), 200);
}

TEST_F(Auras, AnOrbitShootsOneParticleEveryShootSeconds) {
    Nivo::AuraLayer orbit = Layer(AuraLayerKind::orbit);
    // With speed 0 the ring stands still, so any change between two pictures comes from the shot
    // alone.
    orbit.count = 6, orbit.radius = 30, orbit.y = 40, orbit.speed = 0, orbit.size = 3, orbit.squash = 0.32, orbit.shoot = 4;
    orbit.front = 1;
    AuraState state;
    state.time = 8.0;  // a new shot starts: every particle in place but the shooter, leaving
    Paint(orbit, AuraPass::front, state);
    const std::vector<uint8_t> start = pixels;
    state.time = 8.5;
    Paint(orbit, AuraPass::front, state);
    EXPECT_NE(pixels, start);
    state.time = 9.7;  // after 1.6 s everyone is back in place
    Paint(orbit, AuraPass::front, state);
    const std::vector<uint8_t> settled = pixels;
    // 3.9 s into the shot that began at 8, just before the next one at 12: the picture must equal
    // the one at 9.7.
    state.time = 11.9;
    Paint(orbit, AuraPass::front, state);
    EXPECT_EQ(pixels, settled);
}

}  // namespace

/*
 * Builds the motionless surroundings of a kitchen from coloured boxes, cylinders and spheres.
 * BuildBackdrop lays roads, pavement and two rows of buildings on the low x and low y sides, with
 * BuildFacade making each building, while BuildStreet furnishes the high x and high y sides and
 * plants them through BuildTree. Positions are offsets from the kitchen rectangle, with z pointing
 * up and the walking surface just below zero. Flat layers differ in height by millimetres so that
 * overlapping faces do not share a plane and flicker. Walkers and traffic are placed with matching
 * offsets, so a road or bench moved here must be moved for them too.
 */
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {
const glm::vec3 Cream{0.91f, 0.86f, 0.7f};
const glm::vec3 Iron{0.22f, 0.29f, 0.27f};
const glm::vec3 Green{0.25f, 0.43f, 0.38f};
}  // namespace

void Renderer::BuildBackdrop(Builder& b, const Kitchen& k) {
    const KitchenPalette& p = palette;
    const float x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
    // x = a and y = bb are the kerb lines: pavement lies on the kitchen side and a road 4.1 wide
    // on the other. With x0 = 0, a is -3.35 and that road covers x from -7.45 to -3.35.
    const float a = x0 - 3.35f, bb = y0 - 3.35f, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    BoxAt(b, {cx, cy, -0.27f}, {90, 90, 0.22f}, p.ground);
    BoxAt(b, {cx, bb - 2.05f, -0.125f}, {90, 4.1f, 0.07f}, p.road);
    // Lies 0.001 higher than the other road because the two overlap where they cross.
    BoxAt(b, {a - 2.05f, cy, -0.124f}, {4.1f, 90, 0.07f}, p.road);
    // The slab's top is at -0.085 + 0.065 = -0.02, the same level as the paving in BuildStreet, so
    // the two meet without a step.
    BoxAt(b, {(a + x1 + 2.3f) / 2, (bb + y1 + 2.3f) / 2, -0.085f}, {x1 + 2.3f - a, y1 + 2.3f - bb, 0.13f}, p.pavement);
    for (float x = a; x < x1 + 2.3f; x += 1) {
        BoxAt(b, {x + 0.48f, bb, -0.045f}, {0.94f, 0.19f, 0.2f}, p.kerb);
        if (x < x1 + 1.5f) {
            for (float y = bb + 0.2f; y < y1 + 1.5f; y += 1) {
                const float sx = x + 0.5f, sy = y + 0.5f;
                // A tile is judged by its centre, so tiles along the walls may reach slightly
                // under the kitchen, while those well inside it are left out.
                if (sx > x0 && sx < x1 && sy > y0 && sy < y1) continue;
                // Masking with 3 gives one of four shades from 0.98 to 1.025, for negative
                // coordinates as well. At x = 2, y = 1 the sum is 11, 11 & 3 is 3, and the tile
                // gets 1.025 times the pavement colour.
                const float v = 0.98f + 0.015f * static_cast<float>(static_cast<int>(5 * y + 3 * x) & 3);
                BoxAt(b, {x + 0.49f, y + 0.49f, -0.014f}, {0.965f, 0.965f, 0.008f}, v * p.pavement);
            }
        }
    }
    for (float y = bb + 0.2f; y < y1 + 2.3f; y += 1) BoxAt(b, {a, y + 0.48f, -0.045f}, {0.19f, 0.94f, 0.2f}, p.kerb);
    // The far pavements are 1.04 wide and touch the road's outer edge: bb - 4.62 + 0.52 is bb -
    // 4.1.
    BoxAt(b, {cx, bb - 4.62f, -0.1f}, {90, 1.04f, 0.15f}, 0.93f * p.pavement);
    BoxAt(b, {a - 4.62f, cy, -0.1f}, {1.04f, 90, 0.15f}, 0.93f * p.pavement);
    for (int i = -7; i <= 7; ++i) {
        const float x = cx + 3.1f * i;
        // Dashes are dropped where the other road crosses, with 0.6 to spare on both sides. A dash
        // is 1.15 long, so half of it (0.575) still fits inside that margin and no paint reaches
        // the crossing.
        if (!(a - 4.7f <= x && x <= a + 0.6f)) BoxAt(b, {x, bb - 2.05f, -0.083f}, {1.15f, 0.065f, 0.012f}, 0.78f * Cream);
        const float y = cy + 3.1f * i;
        if (!(bb - 4.7f <= y && y <= bb + 0.6f)) BoxAt(b, {a - 2.05f, y, -0.082f}, {0.065f, 1.15f, 0.012f}, 0.78f * Cream);
    }
    BoxAt(b, {x1 - 0.8f, bb - 0.43f, -0.08f}, {1.15f, 0.62f, 0.018f}, 0.83f * p.road);
    for (int i = 0; i < 7; ++i) BoxAt(b, {x1 - 1.27f + 0.155f * i, bb - 0.43f, -0.065f}, {0.065f, 0.49f, 0.022f}, Iron);
    CylinderAt(b, {x0 + 1.6f, bb - 2.5f, -0.073f}, {0.82f, 0.82f, 0.018f}, Iron, 16);
    BoxAt(b, {x0 + 1.6f, bb - 2.5f, -0.06f}, {0.38f, 0.045f, 0.012f}, 1.35f * p.road);
    // Buildings are 4 wide and 4.35 apart, which leaves narrow gaps. The quarter turn of the
    // second row points its fronts along +x, towards the kitchen, and the different number offset
    // (j + 3 against j + 2) keeps the rows from starting with the same style.
    for (int j = -2; j <= 2; ++j) {
        BuildFacade(b, {cx + 4.35f * j, bb - 6.4f, -0.02f}, 0, j + 2);
        BuildFacade(b, {a - 6.4f, cy + 4.35f * j, -0.02f}, -1.5707963f, j + 3);
    }
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(x1 + 3, bb - 3.45f, -0.05f));
    m = glm::rotate(m, 0.05f, glm::vec3(0, 0, 1));
    // A parked vehicle: its wheels have spin 0, and 0.15 is the lamp level that TrafficLane works
    // out for full daylight.
    Street::ThreeWheeler(b, m, {0.76f, 0.58f, 0.26f}, 0, 0.15f);
    for (glm::vec2 q : {glm::vec2(a + 0.3f, bb + 0.3f), glm::vec2(x1 + 2, bb + 0.3f)}) {
        CylinderAt(b, {q, 0.31f}, {0.16f, 0.16f, 0.65f}, Iron, 8);
        CylinderAt(b, {q, 0.57f}, {0.18f, 0.18f, 0.1f}, Cream, 8);
    }
    // 4.45 is more than the road width of 4.1, so the post stands on the far corner beyond both
    // roads, with its arm reaching back along +x.
    CylinderAt(b, {a - 4.45f, bb - 4.45f, 1.65f}, {0.1f, 0.1f, 3.3f}, Iron, 8);
    BoxAt(b, {a - 4.45f + 0.26f, bb - 4.45f, 3.3f}, {0.6f, 0.1f, 0.1f}, Iron);
    BoxAt(b, {a - 4.45f + 0.53f, bb - 4.45f, 3.24f}, {0.4f, 0.25f, 0.12f}, Cream);
}

// Works in the building's own axes: x runs along the front, +y points out of it and z goes up from
// base. The box helper applies the frame before its offset and size, so a single angle turns the
// whole building.
void Renderer::BuildFacade(Builder& b, const glm::vec3& base, float angle, int n) {
    glm::mat4 frame = glm::translate(glm::mat4(1), base);
    frame = glm::rotate(frame, angle, glm::vec3(0, 0, 1));
    auto box = [&](const glm::vec3& c, const glm::vec3& s, const glm::vec3& col) {
        b.Box(glm::scale(glm::translate(frame, c), s), col);
    };
    // Parity sets the height and the ground floor, n % 3 the wall colour, so looks repeat after
    // six numbers. For n = 4 the house is 3.95 high with the second colour. n should not be
    // negative, as a negative remainder would fall through to the third colour.
    const bool even = n % 2 == 0;
    const float H = even ? 3.95f : 3.45f;
    const glm::vec3 W = n % 3 == 0 ? glm::vec3(0.78f, 0.64f, 0.48f) : n % 3 == 1 ? glm::vec3(0.69f, 0.73f, 0.63f)
                                                                                   : glm::vec3(0.83f, 0.74f, 0.59f);
    box({0, 0, H / 2}, {4, 2.3f, H}, W);
    box({0, 1.18f, 0.24f}, {4.02f, 0.14f, 0.48f}, 0.76f * W);
    box({0, 0, H + 0.03f}, {4.16f, 2.46f, 0.16f}, 0.91f * Cream);
    // Details are stacked outward in y from the wall face at 1.15. This dark panel ends at 1.25
    // and the slats or glass that follow reach 1.30 or 1.29, so the later parts stay in front.
    box({0, 1.205f, 1.07f}, {2.45f, 0.09f, 1.61f}, Iron);
    if (even) {
        // Slats are 0.091 high at a pitch of 0.132, so strips of the dark panel show between them.
        // Each slat is slightly lighter than the one below.
        for (int i = 0; i < 10; ++i) box({-0.22f, 1.27f, 0.44f + 0.132f * i}, {1.83f, 0.06f, 0.091f}, (0.82f + 0.016f * i) * Green);
        box({1.52f, 1.2f, 0.9f}, {0.58f, 0.1f, 1.67f}, 0.83f * Iron);
        box({1.69f, 1.27f, 0.92f}, {0.045f, 0.045f, 0.16f}, Cream);
    } else {
        box({0, 1.26f, 1.1f}, {2.3f, 0.06f, 1.43f}, {0.4f, 0.52f, 0.46f});
        box({0, 1.31f, 1.1f}, {0.08f, 0.05f, 1.49f}, Cream);
        box({0, 1.31f, 0.79f}, {2.34f, 0.05f, 0.07f}, Cream);
    }
    box({0, 1.27f, 2.1f}, {2.8f, 0.15f, 0.43f}, even ? glm::vec3(0.61f, 0.32f, 0.23f) : Green);
    // Seven strips, each as wide as the 0.4 step, join into an awning 2.8 wide, the same width as
    // the sign beneath.
    for (int i = 0; i < 7; ++i) box({0.4f * i - 1.2f, 1.63f, 1.86f}, {0.4f, 0.84f, 0.11f}, i % 2 == 0 ? Green : Cream);
    // Upper windows and balconies are measured down from H, so they keep their distance to the
    // roof on both building heights.
    for (float wx : {-1.03f, 1.03f}) {
        box({wx, 1.19f, H - 0.75f}, {0.82f, 0.09f, 0.84f}, 0.9f * Cream);
        box({wx, 1.26f, H - 0.75f}, {0.66f, 0.05f, 0.69f}, Iron);
        // The two shutters are 0.23 wide and centred 0.19 from the middle, leaving a dark slit of
        // 0.15 between them.
        box({wx - 0.19f, 1.3f, H - 0.75f}, {0.23f, 0.05f, 0.7f}, 0.83f * Green);
        box({wx + 0.19f, 1.3f, H - 0.75f}, {0.23f, 0.05f, 0.7f}, 0.83f * Green);
        box({wx, 1.49f, H - 1.16f}, {1.02f, 0.57f, 0.11f}, Cream);
        for (int k = 0; k < 5; ++k) box({wx - 0.42f + 0.21f * k, 1.74f, H - 0.99f}, {0.035f, 0.035f, 0.38f}, Iron);
        box({wx, 1.74f, H - 0.81f}, {0.94f, 0.045f, 0.045f}, Iron);
    }
    box({1.78f, 1.21f, H - 0.8f}, {0.045f, 0.045f, H - 1.3f}, 0.68f * W);
    box({1.12f, -0.38f, H + 0.22f}, {0.69f, 0.52f, 0.35f}, 0.8f * Cream);
    for (int k = 0; k < 4; ++k) box({1.12f, -0.65f, H + 0.14f + 0.055f * k}, {0.5f, 0.03f, 0.018f}, Iron);
}

// s scales the widths, the upper trunk and the crown. The planter and the pale lower trunk keep
// fixed heights, so check that the trunk pieces still meet when choosing a very different s.
void Renderer::BuildTree(Builder& b, const glm::vec2& q, float s) {
    BoxAt(b, {q, 0.12f}, {0.95f * s, 0.95f * s, 0.24f}, {0.66f, 0.62f, 0.52f});
    BoxAt(b, {q, 0.25f}, {0.8f * s, 0.8f * s, 0.04f}, {0.4f, 0.3f, 0.2f});
    CylinderAt(b, {q, 0.55f}, {0.2f * s, 0.2f * s, 0.6f}, {0.93f, 0.92f, 0.86f}, 8);
    CylinderAt(b, {q, 1.45f * s}, {0.17f * s, 0.17f * s, 1.3f * s}, {0.45f, 0.33f, 0.22f}, 8);
    for (int i = 0; i < 6; ++i) {
        // 1.047 is about a sixth of a turn, so six spheres form a ring. Adding s as a starting
        // angle turns trees of different sizes differently, and odd spheres sit 0.18 * s higher to
        // break up the outline.
        const float ang = 1.047f * i + s;
        SphereAt(b, {q.x + std::cos(ang) * 0.45f * s, q.y + std::sin(ang) * 0.45f * s, (2.25f + 0.18f * (i & 1)) * s},
                 {1.05f * s, 1.05f * s, 0.85f * s}, glm::vec3(0.27f, 0.45f, 0.28f) * (0.88f + 0.05f * (i % 3)), 10);
    }
    // The top sphere fills the hole in the ring. Its colour is the ring's base green times 1.05,
    // lighter than the ring's brightest 0.98.
    SphereAt(b, {q, 2.65f * s}, {1.1f * s, 1.1f * s, 0.9f * s}, {0.2835f, 0.4725f, 0.294f}, 10);
}

// The fixed street scenery north and east of the kitchen.
void Renderer::BuildStreet(Builder& b, const Kitchen& k) {
    const float minX = k.x0, minY = k.y0, maxX = k.x1, maxY = k.y1;
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    // X1 and Y1 are the edges of the pavement laid by BuildBackdrop, and X2 and Y2 lie 10 further
    // out.
    const float X0 = minX - 3.35f, X1 = maxX + 2.3f, X2 = maxX + 12.3f, Y0 = minY - 3.35f, Y1 = maxY + 2.3f, Y2 = maxY + 12.3f;
    const glm::vec3 stone{0.66f, 0.64f, 0.56f}, joint{0.56f, 0.54f, 0.47f}, kerb = 0.9f * joint;
    const glm::vec3 wood{0.55f, 0.38f, 0.24f}, frameGrey{0.22f, 0.29f, 0.27f}, terracotta{0.66f, 0.38f, 0.25f};
    // Changes the gloss but passes on the builder's current second material value. The setting is
    // tied to the returned object, so it must be kept in a variable, and the inner blocks below
    // end one setting before the next starts.
    auto mat = [&](float gloss) { return MaterialScope(b, gloss, b.material.y); };

    // The first slab takes the whole width from X0 to X2 and the second stops at Y1, so together
    // they form an L without overlapping.
    BoxAt(b, {(X0 + X2) / 2, Y1 + 5, -0.07f}, {X2 - X0, 10, 0.1f}, stone);
    BoxAt(b, {X1 + 5, (Y0 + Y1) / 2, -0.07f}, {10, Y1 - Y0, 0.1f}, stone);
    for (float x = X0 + 0.45f; x < X2; x += 0.9f) BoxAt(b, {x, Y1 + 5, -0.018f}, {0.03f, 10, 0.006f}, joint);
    for (float y = Y1 + 0.45f; y < Y2; y += 0.9f) BoxAt(b, {(X0 + X2) / 2, y, -0.018f}, {X2 - X0, 0.03f, 0.006f}, joint);
    for (float y = Y0 + 0.45f; y < Y1; y += 0.9f) BoxAt(b, {X1 + 5, y, -0.018f}, {10, 0.03f, 0.006f}, joint);
    for (float x = X1 + 0.45f; x < X2; x += 0.9f) BoxAt(b, {x, (Y0 + Y1) / 2, -0.018f}, {0.03f, Y1 - Y0, 0.006f}, joint);
    BoxAt(b, {(X0 + X1) / 2, Y1 + 0.06f, -0.012f}, {X1 - X0, 0.12f, 0.02f}, kerb);
    BoxAt(b, {X1 + 0.06f, (Y0 + Y1) / 2, -0.012f}, {0.12f, Y1 - Y0, 0.02f}, kerb);

    for (int i = 0; i < 3; ++i) {
        const glm::vec2 q(maxX - 1.1f + 0.38f * i, maxY + 0.42f + 0.08f * (i & 1));
        {
            auto m = mat(0.34f);
            CylinderAt(b, {q, 0.28f}, {0.34f, 0.34f, 0.56f}, {0.36f, 0.47f, 0.57f}, 10);
        }
        auto m = mat(0.55f);
        CylinderAt(b, {q, 0.6f}, {0.1f, 0.1f, 0.08f}, {0.72f, 0.55f, 0.22f}, 8);
    }
    // Crates 0 and 1 share a position and are stacked: each is 0.27 high and their centres are
    // 0.28 apart. Crate 2 stands 0.6 to the side on the ground.
    static const float crateBase[3] = {0.14f, 0.42f, 0.14f};
    for (int v = 0; v < 3; ++v) {
        const glm::vec2 q(minX + 1.2f + (v == 2 ? 0.6f : 0), maxY + 0.4f);
        {
            auto m = mat(0.34f);
            BoxAt(b, {q, crateBase[v]}, {0.52f, 0.36f, 0.27f}, v == 1 ? glm::vec3(0.9f, 0.72f, 0.22f) : glm::vec3(0.74f, 0.18f, 0.15f));
        }
        auto m = mat(0.8f);
        // Three columns by two rows. For w = 4 the column is 4 % 3 - 1 = 0 and the row 4 / 3 - 0.5
        // = 0.5, an offset of (0, 0.075).
        for (int w = 0; w < 6; ++w)
            CylinderAt(b, {q.x + (w % 3 - 1) * 0.15f, q.y + (w / 3 - 0.5f) * 0.15f, crateBase[v] + 0.17f}, {0.07f, 0.07f, 0.1f},
                       {0.34f, 0.22f, 0.14f}, 6);
    }
    {
        const glm::vec3 B(minX + 3.1f, maxY + 0.34f, 0);
        const glm::mat4 m = glm::translate(glm::mat4(1), B);
        // Opposite spin values give the two standing wheels different spoke angles.
        Street::Wheel(b, m, {-0.5f, 0, 0.31f}, 0.31f, -0.5f);
        Street::Wheel(b, m, {0.5f, 0, 0.31f}, 0.31f, 0.5f);
        const glm::vec3 fc{0.62f, 0.2f, 0.16f};
        b.Rod(B + glm::vec3(-0.5f, 0, 0.31f), B + glm::vec3(-0.05f, 0, 0.64f), 0.1f, fc);
        b.Rod(B + glm::vec3(-0.05f, 0, 0.64f), B + glm::vec3(0.5f, 0, 0.31f), 0.1f, fc);
        b.Rod(B + glm::vec3(0.4f, 0, 0.31f), B + glm::vec3(0.44f, 0, 0.86f), 0.1f, fc);
        BoxAt(b, B + glm::vec3(0.44f, 0, 0.88f), {0.05f, 0.5f, 0.04f}, frameGrey);
        BoxAt(b, B + glm::vec3(-0.12f, 0, 0.72f), {0.26f, 0.12f, 0.05f}, frameGrey);
    }
    {
        const glm::vec2 S(cx - 1.4f, maxY + 1.88f);
        BoxAt(b, {S, 0.45f}, {1.05f, 0.44f, 0.06f}, wood);
        for (float sx : {-0.46f, 0.46f})
            for (float sy : {-0.18f, 0.18f}) BoxAt(b, {S.x + sx, S.y + sy, 0.22f}, {0.06f, 0.06f, 0.44f}, {0.44f, 0.304f, 0.192f});
        for (float jx : {-0.24f, 0.24f}) {
            SphereAt(b, {S.x + jx, S.y, 0.74f}, {0.42f, 0.42f, 0.52f}, terracotta, 12);
            CylinderAt(b, {S.x + jx, S.y, 1.01f}, {0.26f, 0.26f, 0.04f}, wood, 10);
        }
        auto m = mat(0.62f);
        CylinderAt(b, {S.x + 0.02f, S.y + 0.2f, 0.55f}, {0.09f, 0.09f, 0.1f}, {0.7f, 0.72f, 0.74f}, 8);
    }
    {
        // DrawSidewalkScene seats a man on this bench at (cx + 2, maxY + 1.78) and lays a flat box
        // beside him, so moving or lowering the bench leaves both in the air.
        const glm::vec2 q(cx + 2.3f, maxY + 1.88f);
        BoxAt(b, {q, 0.42f}, {1.7f, 0.44f, 0.07f}, wood);
        BoxAt(b, {q.x, q.y + 0.2f, 0.7f}, {1.7f, 0.06f, 0.36f}, {0.495f, 0.342f, 0.216f});
        for (float ex : {-0.75f, 0.75f}) BoxAt(b, {q.x + ex, q.y, 0.2f}, {0.08f, 0.4f, 0.4f}, frameGrey);
    }
    {
        const glm::vec2 K(minX + 0.4f, maxY + 3.5f);
        BoxAt(b, {K, 0.8f}, {1.5f, 1.2f, 1.6f}, {0.3f, 0.47f, 0.4f});
        BoxAt(b, {K.x, K.y - 0.62f, 0.95f}, {1.3f, 0.06f, 0.9f}, {0.18f, 0.2f, 0.2f});
        static const glm::vec3 goods[4] = {{0.9f, 0.72f, 0.22f}, {0.74f, 0.18f, 0.15f}, {0.25f, 0.45f, 0.8f}, {0.95f, 0.6f, 0.2f}};
        // Two rows of six. (7 * n) & 3 runs through the colours as 0, 3, 2, 1, and since six is
        // not a multiple of four the upper row starts at colour 2, so equal colours are not
        // stacked.
        for (int n = 0; n < 12; ++n)
            BoxAt(b, {K.x - 0.48f + (n % 6) * 0.19f, K.y - 0.66f, 0.72f + (n / 6) * 0.32f}, {0.15f, 0.03f, 0.22f}, goods[(7 * n) & 3]);
        for (int m = 0; m < 6; ++m)
            BoxAt(b, {K.x - 0.62f + 0.25f * m, K.y - 0.9f, 1.72f}, {0.25f, 0.6f, 0.06f},
                  m % 2 == 0 ? glm::vec3(0.69f, 0.29f, 0.2f) : glm::vec3(0.91f, 0.86f, 0.7f));
        BoxAt(b, {K, 1.66f}, {1.6f, 1.3f, 0.1f}, {0.819f, 0.774f, 0.63f});
        auto m = mat(0.8f);
        BoxAt(b, {K.x + 0.95f, K.y, 0.55f}, {0.4f, 0.5f, 1.1f}, {0.7f, 0.82f, 0.85f});
    }
    // Potted plants stand just outside the high x wall only when the kitchen has no exterior area.
    // With one, the tree placed at X1 below also moves out past patioWidth.
    if (!k.exterior) {
        for (glm::vec2 q : {glm::vec2(maxX + 1.75f, cy - 2.2f), glm::vec2(maxX + 1.75f, cy + 1.8f)}) {
            BoxAt(b, {q, 0.25f}, {0.62f, 0.62f, 0.5f}, terracotta);
            for (int i = 0; i < 4; ++i)
                SphereAt(b, {q.x + std::cos(1.6f * i) * 0.12f, q.y + std::sin(1.6f * i) * 0.12f, 0.66f}, {0.36f, 0.36f, 0.44f},
                         {0.26f, 0.44f, 0.27f}, 10);
        }
    }
    BuildTree(b, {minX + 1.2f, maxY + 5.6f}, 1);
    BuildTree(b, {cx + 3.8f, maxY + 7.7f}, 1.1f);
    BuildTree(b, {X1 + (k.exterior ? k.patioWidth + 1.2f : 3.6f), minY + 0.6f}, 1.05f);
    BuildTree(b, {maxX + 8.3f, cy + 2.6f}, 0.95f);
    const glm::vec3 wall{0.84f, 0.76f, 0.62f}, cap{0.8372f, 0.7912f, 0.644f};
    BoxAt(b, {(X0 + X2) / 2, maxY + 10.5f, 0.35f}, {X2 - X0, 0.35f, 0.7f}, wall);
    BoxAt(b, {(X0 + X2) / 2, maxY + 10.5f, 0.73f}, {X2 - X0 + 0.1f, 0.45f, 0.07f}, cap);
    // The side wall ends on the centre line of the back wall, so the corner is closed.
    const float L = (maxY + 10.5f) - Y0;
    BoxAt(b, {maxX + 10.5f, (Y0 + maxY + 10.5f) / 2, 0.35f}, {0.35f, L, 0.7f}, wall);
    BoxAt(b, {maxX + 10.5f, (Y0 + maxY + 10.5f) / 2, 0.73f}, {0.45f, L + 0.1f, 0.07f}, cap);
}

}  // namespace Tamsek

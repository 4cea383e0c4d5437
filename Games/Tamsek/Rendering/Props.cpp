// Tables with their guests' companions, the incident props and the spill.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

// Appends the tables, the breaker panel, the extinguisher and the incident scenes to the frame's
// Builder, reading the Sim without changing it. The value of sim.incident picks the scene: 1 trips
// the breakers, 2 brings the kid with the ball, 3 the fire, and 4 is handled by DrawSpill alone.
// Pulsing floor markers go to overlayBuilder instead, which may be null and is tested before each
// use. Motion comes from the renderer's time and the Sim's ticks, so nothing is stored between
// frames. Two kinds of figure are reshaped after being appended, which relies on noting the vertex
// count first.
void SeatedFold(VertexList& v, size_t first);

namespace {

const glm::vec3 kPanelDark{0.2f, 0.26f, 0.24f};
const glm::vec3 kCream{0.95f, 0.85f, 0.66f};
const glm::vec3 kWarning{0.9f, 0.36f, 0.14f};
const glm::vec3 kTableGreen{0.32f, 0.42f, 0.34f};

// Guards the station lookups below. Callers test it before indexing, since incidentStation may lie
// outside the list; with no stations it is false for every index.
bool ValidStation(const Sim& sim, int32_t i) { return i >= 0 && static_cast<size_t>(i) < sim.stations.size(); }

// The scale applies to x and y only, so a pulsing ring grows across the floor and keeps its
// height.
void Ring(Builder& b, const glm::vec3& at, float scale, const glm::vec3& c, int segments) {
    b.RingArc(PartMatrix(at, {scale, scale, 1}), c, 1, segments);
}


}  // namespace

// P is the foot point and the parts are placed upwards from it. The angle turns only the handle
// and the hose, whose end lies 0.24 out in that direction; the body and its band ignore it.
void Renderer::BuildExtinguisher(Builder& b, const glm::vec3& P, float a) {
    {
        MaterialScope m(b, 0.34f, 0);
        SphereAt(b, P + glm::vec3(0, 0, 0.27f), {0.23f, 0.23f, 0.46f}, {0.73f, 0.22f, 0.12f}, 12);
    }
    BoxAt(b, P + glm::vec3(0, 0, 0.28f), {0.24f, 0.24f, 0.12f}, kCream);
    BoxAt(b, P + glm::vec3(0, 0, 0.54f), {0.27f, 0.07f, 0.055f}, kPanelDark, a);
    b.Rod(P + glm::vec3(0, 0, 0.49f), P + glm::vec3(0.24f * std::cos(a), 0.24f * std::sin(a), 0.2f), 0.035f, kPanelDark);
}

void Renderer::DrawTablesAndIncidents(Builder& b, const DataSet& data, const Kitchen& k, const Sim& sim) {
    const float t = time;
    // Pulse between 0.1 and 1.0, shared by the markers so that they swell in step.
    const float p = 0.55f + 0.45f * std::sin(8 * t);
    Builder* o = overlayBuilder;

    // breaker panel
    const glm::vec2 B(k.x1 + k.breaker.x, k.y1 + k.breaker.y);
    BoxAt(b, {B, 0.53f}, {0.64f, 0.27f, 1.06f}, kPanelDark);
    BoxAt(b, {B.x, B.y - 0.16f, 0.65f}, {0.58f, 0.055f, 0.64f}, kCream);
    BoxAt(b, {B, 1.08f}, {0.6f, 0.3f, 0.035f}, kCream);
    const bool cut = sim.incident == 1;
    for (int i = 0; i < 3; ++i) {
        // Resets restore the switches from the left: with breakerResets at 1, switch 0 is green
        // while 1 and 2 stay tripped. Outside incident 1 none is tripped.
        const bool tripped = cut && i >= sim.breakerResets;
        const glm::vec3 c = tripped ? glm::vec3(0.8f, 0.34f, 0.16f) : glm::vec3(0.18f, 0.46f, 0.37f);
        const float x = B.x - 0.19f + 0.19f * i;
        BoxAt(b, {x, B.y, 1.12f}, {0.1f, 0.2f, 0.06f}, c);
        BoxAt(b, {x, B.y - 0.2f, 0.67f}, {0.1f, 0.075f, 0.22f}, c, tripped ? -0.25f : 0.25f);
    }
    if (cut && o) Ring(*o, {B, 0.05f}, 1.05f + 0.1f * p, kWarning, 24);

    // extinguisher stand and the extinguisher at rest
    const glm::vec2 E(k.x1 + k.extinguisher.x, k.y1 + k.extinguisher.y);
    BoxAt(b, {E, 0.2f}, {0.45f, 0.4f, 0.4f}, {0.65f, 0.35f, 0.25f});
    // A holder of -1 means nobody carries it, so it is drawn where it lies. A holder within the
    // seats is handled by the last block of this method, which keeps it from being drawn twice.
    if (sim.toolHolder == -1) {
        // The comparison is exact, so the tool counts as on the stand only when its spot equals
        // this very sum. The stand is 0.4 high, hence 0.42; anywhere else it sits on the floor.
        const bool onStand = sim.toolSpot.x == E.x && sim.toolSpot.y == E.y;
        BuildExtinguisher(b, {sim.toolSpot.x, sim.toolSpot.y, onStand ? 0.42f : 0.0f}, 0);
    }

    // tables
    const bool groups = data.shift.tableGroups;
    const bool caddy = sim.HasUpgrade("table_caddy"), shade = sim.HasUpgrade("patio_shade");
    const glm::vec3 legGreen = kTableGreen * 0.7f, chairTeal(0.2f, 0.43f, 0.37f);
    for (size_t j = 0; j < sim.tables.size(); ++j) {
        const Table& table = sim.tables[j];
        const Point T = TablePoint(k, static_cast<int32_t>(j));
        const float tx = T.x, ty = T.y;
        BoxAt(b, {tx, ty, 0.75f}, {1.3f, 1.2f, 0.12f}, kTableGreen);
        BoxAt(b, {tx, ty, 0.83f}, {1.22f, 1.12f, 0.045f}, {0.88f, 0.78f, 0.58f});
        for (float dx : {-0.48f, 0.48f})
            for (float dy : {-0.43f, 0.43f}) BoxAt(b, {tx + dx, ty + dy, 0.36f}, {0.08f, 0.08f, 0.72f}, legGreen);
        // Seats lie on the +y, -y and +x sides. Each back is offset further out from the table and
        // is thin along that same axis, so the three arrays must keep the same order.
        static const glm::vec2 centre[3] = {{0.12f, 0.83f}, {0.12f, -0.83f}, {0.83f, 0}};
        static const glm::vec2 back[3] = {{0, 0.21f}, {0, -0.21f}, {0.21f, 0}};
        static const glm::vec3 backSize[3] = {{0.5f, 0.075f, 0.58f}, {0.5f, 0.075f, 0.58f}, {0.075f, 0.5f, 0.58f}};
        const bool seated = table.state >= 1 && table.state <= 3;
        // Without table groups only seat 0 gets a chair. Three is also the length of the seat
        // arrays.
        for (int m = 0; m < (groups ? 3 : 1); ++m) {
            const glm::vec2 Q = glm::vec2(tx, ty) + centre[m];
            BoxAt(b, {Q, 0.41f}, {0.55f, 0.5f, 0.1f}, chairTeal);
            BoxAt(b, {Q + back[m], 0.73f}, backSize[m], chairTeal);
            for (float lx : {-0.2f, 0.2f})
                for (float ly : {-0.18f, 0.18f}) BoxAt(b, {Q.x + lx, Q.y + ly, 0.2f}, {0.05f, 0.05f, 0.4f}, kTableGreen);
            // Seat 0 never gets a companion here. A group of 2 fills seat 1, a group of 3 fills
            // seats 1 and 2, and a larger group adds no more.
            if (m >= 1 && m < table.group && seated) {
                // Must be taken before BuildFigure, so that the fold starts at the companion's
                // first vertex and not at the table and chairs already in the list.
                const size_t mark = b.out->size();
                // Depends only on table and seat, so a companion keeps its looks from frame to
                // frame.
                const int32_t seed = static_cast<int32_t>(j) + m;
                BuildFigure(b, Q, m == 1 ? 1.5708f : 3.14159f, {0.5f, 0.48f, 0.3f}, time, false, false, false, 0, false,
                            false, seed, 0, seed % 6, 0, {0.33f, 0.23f, 0.16f}, false);
                SeatedFold(*b.out, mark);
            }
        }
        if (caddy) {
            BoxAt(b, {tx - 0.39f, ty + 0.3f, 0.92f}, {0.24f, 0.24f, 0.18f}, {0.23f, 0.45f, 0.35f});
            BoxAt(b, {tx - 0.39f, ty + 0.3f, 1.02f}, {0.17f, 0.17f, 0.05f}, kCream);
        }
        if (shade) {
            BoxAt(b, {tx + 0.48f, ty + 0.35f, 1.15f}, {0.05f, 0.05f, 2.3f}, kTableGreen);
            for (int s = 0; s < 4; ++s)
                BoxAt(b, {tx - 0.52f + 0.35f * s, ty + 0.42f, 2.3f}, {0.35f, 0.65f, 0.075f},
                      s % 2 == 0 ? glm::vec3(0.27f, 0.51f, 0.42f) : kCream);
        }
        // State 5 is outside the seated range above, so its plates stay on the table after the
        // companions are gone, with crumbs in place of food.
        const bool plates = table.state == 2 || table.state == 3 || table.state == 5;
        // a table seats three at most; a larger group from a peer's snapshot gets no more plates
        const int32_t served = std::min(table.group, 3);
        for (int n = 0; plates && n < served; ++n) {
            const float px = tx - 0.32f + 0.32f * n;
            SphereAt(b, {px, ty, 0.88f}, {0.3f, 0.3f, 0.035f}, kCream, 12);
            if (table.state == 5) {
                for (int c = 0; c < 3; ++c) SphereAt(b, {px - 0.04f + 0.04f * c, ty, 0.905f}, {0.035f, 0.035f, 0.02f}, kTableGreen, 6);
            } else {
                SphereAt(b, {px, ty, 0.92f}, {0.2f, 0.15f, 0.07f}, {0.6f, 0.34f, 0.15f}, 10);
            }
        }
    }

    // football kid
    if (sim.incident == 2) {
        const glm::vec2 K(sim.incidentPoint.x, sim.incidentPoint.y);
        const int32_t stage = sim.incidentStage;
        const size_t mark = b.out->size();
        // Built at the origin because the loop below scales positions by 0.68 about that point.
        // Built at K, the figure's place in the kitchen would shrink too.
        BuildFigure(b, {0, 0}, sim.kidFacing, {0.77f, 0.44f, 0.18f}, time, sim.kidWalking != 0, false, stage == 3,
                    stage == 1 ? 0.4f : 0.0f, false, stage == 3, 7, 0, 2, 0, {0.33f, 0.23f, 0.16f}, false);
        for (size_t i = mark; i < b.out->size(); ++i) (*b.out)[i].position = 0.68f * (*b.out)[i].position + glm::vec3(K, 0);
        const glm::vec3 ball(sim.ballPoint.x, sim.ballPoint.y, sim.ballHeight);
        SphereAt(b, ball, glm::vec3(0.3f), kCream, 12);
        SphereAt(b, ball + glm::vec3(0, -0.1f, 0.08f), {0.12f, 0.06f, 0.1f}, kPanelDark, 8);
        if (o && !sim.ballKicked && ValidStation(sim, sim.incidentStation) && (stage == 0 || stage == 4)) {
            const Point S = sim.stations[static_cast<size_t>(sim.incidentStation)].position;
            const glm::vec2 d = glm::vec2(S.x, S.y) - K;
            const float L = glm::length(d);
            // The lower bound avoids a division by zero when the kid stands on the station's
            // point; u is then zero and no dashes are drawn.
            const glm::vec2 u = d / std::max(L, 0.01f);
            const glm::vec3 c = (1 - p) * glm::vec3(0.8f, 0.32f, 0.16f) + p * glm::vec3(0.96f, 0.52f, 0.22f);
            if (L - 0.55f > 0.5f) {
                const float turn = std::atan2(u.y, u.x);
                // Dashes start 0.5 from the kid and stop 0.55 short of the station. At L = 2 they
                // fall at 0.5, 0.92 and 1.34.
                for (float a = 0.5f; a < L - 0.55f; a += 0.42f) BoxAt(*o, {K + a * u, 0.04f}, {0.22f, 0.07f, 0.012f}, c, turn);
            }
            Ring(*o, {S.x, S.y, 0.05f}, 1.25f + 0.1f * p, c, 28);
        }
    }

    // fire
    if (sim.incident == 3 && ValidStation(sim, sim.incidentStation)) {
        const Point S = sim.stations[static_cast<size_t>(sim.incidentStation)].position;
        if (o) {
            Ring(*o, {S.x, S.y, 0.05f}, 1.25f + 0.1f * p, kWarning, 28);
            // Points out the extinguisher only while nobody carries it.
            if (sim.toolHolder == -1) Ring(*o, {sim.toolSpot.x, sim.toolSpot.y, 0.05f}, 0.85f + 0.08f * p, kWarning, 24);
        }
        // In any other stage the same five spots show flat grey puffs without glow or inner flame.
        const bool burning = sim.incidentStage == 1;
        for (int j = 0; j < 5; ++j) {
            const float q = 0.14f + 0.045f * std::sin(6 * t + 4.8f * j);
            // Each step turns 2 radians on a circle of radius 0.25 and climbs 0.1, so the flames
            // spread around the station instead of stacking.
            const glm::vec3 Pj(S.x + 0.25f * std::sin(2.0f * j), S.y + 0.25f * std::cos(2.0f * j), 1.22f + 0.1f * j);
            {
                MaterialScope m(b, 0, burning ? 0.82f : 0.0f);
                if (burning) SphereAt(b, Pj, {q, q, 0.48f}, {0.94f, 0.43f, 0.08f}, 9);
                else SphereAt(b, Pj, {q, q, 0.14f}, {0.51f, 0.51f, 0.45f}, 9);
            }
            if (burning) {
                MaterialScope m(b, 0, 0.92f);
                SphereAt(b, Pj - glm::vec3(0, 0, 0.1f), {0.6f * q, 0.6f * q, 0.24f}, {1, 0.76f, 0.25f}, 8);
            }
        }
    }

    // carried extinguisher and its foam
    if (sim.toolHolder >= 0 && sim.toolHolder < kSeats) {
        const Chef& c = sim.chefs[static_cast<size_t>(sim.toolHolder)];
        const float f = c.facing, x = c.position.x, y = c.position.y;
        BuildExtinguisher(b, {x + 0.35f * std::cos(f), y + 0.35f * std::sin(f), 0.57f}, f);
        // Inclusive, so foam still shows on the tick equal to sprayUntil.
        if (sim.sprayUntil >= sim.tick) {
            for (int j = 0; j < 14; ++j) {
                // The sideways sway w grows with j, so the jet is steady at the nozzle and loose
                // at its far end, 1.75 from the chef.
                const float w = 0.025f * j * std::sin(28 * t + j), d = 0.45f + 0.1f * j;
                SphereAt(b, {x + d * std::cos(f) - w * std::sin(f), y + d * std::sin(f) + w * std::cos(f), 0.88f + 0.018f * j},
                         glm::vec3(0.07f + 0.014f * j), {0.91f, 0.93f, 0.87f}, 7);
            }
        }
    }
}

void Renderer::DrawSpill(Builder& b, const Sim& sim) {
    if (sim.incident != 4) return;
    const float t = time;
    const float e = static_cast<float>(sim.tick - sim.incidentStart) / 120.0f;
    const float m = std::clamp(sim.incidentProgress / sim.MopSeconds(), 0.0f, 1.0f);
    // The puddle starts at 0.252 and reaches its full 0.72 once e passes about 0.295, on the 36th
    // tick.
    const float g = 0.72f * std::min(2.2f * e + 0.35f, 1.0f);
    // Mopping shrinks it to a fifth at most, so a puddle of radius 0.144 remains until the
    // incident itself ends.
    const float h = 1 - 0.8f * m, r = g * h;
    // Turns the whole pattern by the incident count, so successive spills look different while one
    // spill holds still.
    const float th = 1.7f * static_cast<float>(sim.incidentCount);
    const bool oil = ValidStation(sim, sim.incidentStation) && sim.stations[static_cast<size_t>(sim.incidentStation)].kind == 2;
    const glm::vec3 D = oil ? glm::vec3(0.7f, 0.52f, 0.14f) : glm::vec3(0.42f, 0.24f, 0.1f);
    const glm::vec3 L = oil ? glm::vec3(0.86f, 0.7f, 0.28f) : glm::vec3(0.6f, 0.37f, 0.16f);
    const glm::vec3 H(0.93f, 0.84f, 0.66f);
    const float sx = sim.incidentPoint.x, sy = sim.incidentPoint.y;
    {
        MaterialScope wet(b, 0.8f, 0);
        // The layers rise by small steps from 0.006 to 0.018, keeping the pale discs and
        // highlights above the dark ones instead of fighting for the same depth.
        CylinderAt(b, {sx, sy, 0.006f}, {2 * r, 1.7f * r, 0.012f}, D, 24, th);
        for (int i = 0; i < 5; ++i) {
            const float phi = th + 1.26f * i + (i % 2 == 1 ? 0.3f : 0.0f);
            const float q = (0.52f + 0.12f * (i % 3)) * r, k = (0.72f - 0.06f * i) * r;
            CylinderAt(b, {sx + q * std::cos(phi), sy + q * std::sin(phi), 0.007f}, {1.25f * k, 0.9f * k, 0.012f}, D, 16, phi);
            CylinderAt(b, {sx + 0.8f * q * std::cos(phi), sy + 0.8f * q * std::sin(phi), 0.01f}, {0.95f * k, 0.65f * k, 0.012f}, L,
                       14, phi);
        }
        CylinderAt(b, {sx, sy, 0.011f}, {1.45f * r, 1.15f * r, 0.012f}, L, 20, th);
        CylinderAt(b, {sx - 0.16f * h, sy + 0.12f * h, 0.018f}, {0.5f * r, 0.13f * r, 0.008f}, H, 12, th + 0.6f);
        CylinderAt(b, {sx + 0.22f * h, sy - 0.1f * h, 0.018f}, {0.2f * r, 0.08f * r, 0.008f}, H, 10, th + 0.9f);
        // The distance is fixed and not scaled by r, so this piece stays put while the puddle
        // shrinks.
        const glm::vec3 P(sx + 0.648f * std::cos(th + 2.6f), sy + 0.648f * std::sin(th + 2.6f), 0.085f);
        b.Rod(P, P + 0.28f * glm::vec3(std::cos(th + 0.5f), std::sin(th + 0.5f), 0), 0.085f, {0.88f, 0.92f, 0.9f});
    }
    if (e < 0.55f) {
        // Drops follow z = 3.2ef - 8e², and are skipped once at or below the floor. With f = 0.8 a
        // drop lands at e = 0.32, with f = 1.15 at 0.46.
        const float a = 3.2f * e, c = 8 * e * e;
        for (int i = 0; i < 9; ++i) {
            const float f = 0.8f + 0.35f * (i % 3), psi = 0.7f * i + th, z = a * f - c;
            if (z > 0) SphereAt(b, {sx + 2.1f * e * f * std::cos(psi), sy + 2.1f * e * f * std::sin(psi), z}, glm::vec3(0.08f), L, 6);
        }
    }
    if (overlayBuilder) {
        const float p = 0.55f + 0.45f * std::sin(8 * t);
        const glm::vec3 c(0.86f + 0.14f * p, 0.56f + 0.24f * p, 0.12f + 0.18f * p);
        // Uses g and not r, so the marker keeps its full size while the puddle is mopped.
        const float R = g + 0.14f;
        for (int i = 0; i < 18; ++i) {
            const float psi = i * 6.2831853f / 18 + 0.4f * t;
            BoxAt(*overlayBuilder, {sx + R * std::cos(psi), sy + R * std::sin(psi), 0.04f}, {0.07f, 0.2f * R, 0.014f}, c, psi);
        }
    }
    for (const Chef& c : sim.chefs) {
        if (!c.active || c.target != 2004 || c.actionTime <= 0 || !c.HandsEmpty()) continue;
        // The seat shifts the phase, so chefs mopping together don't sweep in step.
        const float f = c.facing, w = std::sin(10 * t + static_cast<float>(c.seat));
        const glm::vec2 X(c.position.x, c.position.y), u(std::cos(f), std::sin(f)), v(-std::sin(f), std::cos(f));
        const glm::vec2 M = X + 0.66f * u + 0.22f * w * v;
        b.Rod({X + 0.28f * u, 1.0f}, {M, 0.1f}, 0.03f, {0.32f, 0.42f, 0.34f});
        BoxAt(b, {M, 0.09f}, {0.09f, 0.42f, 0.06f}, {0.3f, 0.36f, 0.34f}, f);
        for (int i = 0; i < 6; ++i) {
            // Subtracting 2.5 centres the six strands on the mop head, from -0.175 to 0.175
            // across; odd ones sit slightly forward.
            const glm::vec2 q = M + (i - 2.5f) * 0.07f * v + (i % 2 == 1 ? 0.03f : 0.0f) * u;
            SphereAt(b, {q, 0.04f}, {0.13f, 0.1f, 0.08f}, {0.92f, 0.9f, 0.82f}, 6);
        }
    }
}

}  // namespace Tamsek

// Station machines on their worktops, the wandering machine's transform and the cooking effects.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {

// Slightly below pi, so the sine arcs that use it end a hair above zero and never dip below it.
constexpr float kPi = 3.14159f;

// Also lands in 0 to 1 for negative input: -0.25 gives 0.75.
float Fract(float x) { return x - std::floor(x); }
// Eases in and out with no slope at either end: 0.25 gives 0.156 and 0.5 gives 0.5. The input must
// already be within 0 to 1, since 2 would give -4.
float Smooth(float t) { return (3 - 2 * t) * t * t; }
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
glm::vec3 Tint(const Color& c) { return {c.r, c.g, c.b}; }

// Places parts relative to one floor point, so the tables below can use offsets from the station.
// It keeps a reference to the builder and must not outlive it. Each method sets the material
// before adding its shape, because the builder copies it into every vertex.
struct MachineParts {
    Builder& b;
    glm::vec3 p;
    void Box(const glm::vec3& size, const glm::vec3& at, const glm::vec3& c, glm::vec2 mat = {0, 0}, float turn = 0) {
        MaterialScope m(b, mat.x, mat.y);
        BoxAt(b, p + at, size, c, turn);
    }
    void Cylinder(int seg, const glm::vec3& size, const glm::vec3& at, const glm::vec3& c, glm::vec2 mat = {0, 0}) {
        MaterialScope m(b, mat.x, mat.y);
        CylinderAt(b, p + at, size, c, seg);
    }
    void Sphere(int seg, const glm::vec3& size, const glm::vec3& at, const glm::vec3& c, glm::vec2 mat = {0, 0}) {
        MaterialScope m(b, mat.x, mat.y);
        SphereAt(b, p + at, size, c, seg);
    }
};

// The second value is the glow, so metal parts have none.
const glm::vec2 kMetal{0.62f, 0};

}  // namespace

// Three kinds have a fixed shape and return early, and the others are told apart by id. Vertices
// are written in world space around point. FallenMachineMatrix subtracts the station's position
// again, so a machine that is to be moved must be built at that position.
void Renderer::BuildStationMachine(Builder& b, const StationDef& def, const glm::vec2& point) {
    MachineParts m{b, {point.x, point.y, 0}};
    const glm::vec3& steel = palette.steel;
    switch (def.kind) {
    case StationKind::Fryer:
        m.Box({0.72f, 0.64f, 0.25f}, {0, 0, 1.03f}, steel, kMetal);
        m.Box({0.58f, 0.5f, 0.02f}, {0, 0, 1.17f}, {0.3f, 0.2f, 0.07f}, {0.3f, 0});
        m.Box({0.42f, 0.1f, 0.1f}, {0.48f, 0, 1.14f}, {0.13f, 0.14f, 0.15f});
        return;
    case StationKind::Drinks: {
        m.Sphere(12, {0.6f, 0.6f, 0.56f}, {0, 0, 1.13f}, {0.83f, 0.59f, 0.25f}, {0.55f, 0});
        m.Box({0.42f, 0.13f, 0.14f}, {0.32f, 0, 1.17f}, steel, kMetal);
        // RingArc spans radii 0.32 to 0.5 before scaling, so 0.35 makes the ring 0.112 to 0.175
        // wide from its centre. The z scale stays 1 because a scale of 0 would leave the normal
        // without a length.
        const glm::mat4 ring = glm::scale(glm::translate(glm::mat4(1), m.p + glm::vec3(-0.25f, 0, 1.37f)), {0.35f, 0.35f, 1});
        b.RingArc(ring, palette.counterBody, 1, 20);
        return;
    }
    case StationKind::Oven:
        m.Sphere(12, {0.88f, 0.85f, 0.7f}, {0, 0, 1.1f}, {0.7f, 0.38f, 0.23f});
        m.Box({0.5f, 0.08f, 0.34f}, {0, 0.4f, 1.04f}, {0.13f, 0.09f, 0.07f});
        return;
    default:
        break;
    }
    const std::string& id = def.id;
    if (id == "salad_board") {
        m.Box({0.78f, 0.66f, 0.09f}, {0, 0, 0.97f}, {0.69f, 0.47f, 0.26f});
        // Integer division and remainder lay the pieces out in rows of three. Piece 4 gets column
        // 0 and row 1, which is x 0 and y 0.1, so the second row holds just two.
        for (int i = 0; i < 5; ++i)
            m.Sphere(8, {0.2f, 0.18f, 0.14f}, {((i % 3) - 1) * 0.18f, (i / 3) * 0.2f - 0.1f, 1.07f},
                     i % 2 == 0 ? glm::vec3(0.3f, 0.55f, 0.24f) : glm::vec3(0.67f, 0.2f, 0.12f));
        m.Box({0.3f, 0.06f, 0.03f}, {0.22f, 0.18f, 1.03f}, steel, kMetal, 0.4f);
    } else if (id == "grill_kofta") {
        m.Box({0.9f, 0.7f, 0.2f}, {0, 0, 0.98f}, {0.28f, 0.27f, 0.3f});
        m.Box({0.8f, 0.6f, 0.04f}, {0, 0, 1.09f}, {0.14f, 0.09f, 0.07f});
        // The same grid with two full rows, at y -0.13 and 0.13. The 0.58 makes the coals glow
        // even when nothing is cooking.
        for (int i = 0; i < 6; ++i)
            m.Sphere(8, {0.15f, 0.15f, 0.09f}, {((i % 3) - 1) * 0.24f, ((i / 3) - 0.5f) * 0.26f, 1.12f}, {0.82f, 0.32f, 0.1f},
                     {0, 0.58f});
        for (int k = 0; k < 3; ++k) {
            m.Cylinder(6, {1, 0.035f, 0.035f}, {0, (k - 1) * 0.2f, 1.22f}, {0.78f, 0.8f, 0.83f}, kMetal);
            m.Cylinder(8, {0.42f, 0.09f, 0.09f}, {-0.02f, (k - 1) * 0.2f, 1.24f}, {0.42f, 0.24f, 0.15f});
        }
    } else if (id == "jar_pickles") {
        const glm::vec3 fill[3] = {{0.45f, 0.7f, 0.3f}, {0.88f, 0.45f, 0.55f}, {0.85f, 0.55f, 0.2f}};
        // j runs from -1 to 1 and places the jars at x -0.28, 0 and 0.28, so j + 1 is the index
        // into the three fill colours. The filling is narrower than the jar around it.
        for (int j = -1; j <= 1; ++j) {
            m.Cylinder(10, {0.24f, 0.24f, 0.32f}, {j * 0.28f, 0, 1.04f}, {0.88f, 0.94f, 0.9f}, {0.8f, 0});
            m.Cylinder(10, {0.2f, 0.2f, 0.24f}, {j * 0.28f, 0, 1.01f}, fill[j + 1]);
            m.Cylinder(10, {0.26f, 0.26f, 0.05f}, {j * 0.28f, 0, 1.21f}, {0.72f, 0.55f, 0.22f}, {0.55f, 0});
        }
    } else if (id == "jar_dessert") {
        for (int j = -1; j <= 1; ++j) {
            m.Box({0.26f, 0.42f, 0.1f}, {j * 0.27f, 0, 1.0f}, {0.72f, 0.74f, 0.78f}, kMetal);
            m.Box({0.22f, 0.38f, 0.03f}, {j * 0.27f, 0, 1.06f}, {0.93f, 0.88f, 0.8f});
            m.Box({0.1f, 0.16f, 0.015f}, {j * 0.27f - 0.03f, 0.02f, 1.08f}, {0.75f, 0.55f, 0.3f});
        }
    } else if (id == "tray_filling") {
        m.Box({0.8f, 0.6f, 0.1f}, {0, 0, 1.0f}, {0.7f, 0.72f, 0.76f}, kMetal);
        // The low bit of i picks the column and the next bit the row: i = 2 gives x -0.21 and y
        // 0.16.
        for (int i = 0; i < 4; ++i)
            m.Sphere(10, {0.24f, 0.2f, 0.11f}, {((i & 1) - 0.5f) * 0.42f, ((i >> 1) - 0.5f) * 0.32f, 1.09f},
                     {0.55f, 0.22f, 0.16f});
        m.Box({0.1f, 0.1f, 0.07f}, {-0.3f, 0.2f, 1.06f}, {0.85f, 0.7f, 0.35f});
    } else {
        // Any id not matched above gets this pot, including the pot_ stations whose bubbles
        // BuildCookingEffects puts just above the inner disc.
        m.Cylinder(12, {0.62f, 0.62f, 0.3f}, {0, 0, 1.02f}, steel, kMetal);
        m.Box({0.91f, 0.1f, 0.1f}, {0, 0, 1.03f}, steel, kMetal);
        m.Cylinder(12, {0.5f, 0.5f, 0.015f}, {0, 0, 1.175f}, palette.potInside);
    }
}

bool Renderer::FallenMachineMatrix(glm::mat4& out, const Sim& sim, size_t k0) const {
    // The identity is written before the range check, so a caller that ignores the result still
    // gets a usable matrix. The overload that returns the matrix relies on this.
    out = glm::mat4(1);
    if (sim.machineStation < 0 || static_cast<size_t>(sim.machineStation) >= sim.stations.size()) return false;
    // Adding the fraction of the current tick keeps the motion smooth when frames fall between two
    // ticks.
    const float now = static_cast<float>(sim.tick) + tickFraction;
    const Point P = sim.stations[static_cast<size_t>(sim.machineStation)].position;
    // The machine turns about this point, 1.1 above the floor at its station. The last translation
    // below must subtract the same point.
    const glm::vec3 pivot(P.x, P.y, 1.1f);
    const glm::vec2 d(sim.machinePoint.x - P.x, sim.machinePoint.y - P.y);
    const float dl = glm::length(d);
    // This is the fall direction turned a quarter about z, so a positive angle tips the top
    // towards the landing point: a fall along +x gives the y axis. When both points nearly
    // coincide there is no direction to normalise, and y is used.
    const glm::vec3 axis = dl > 0.01f ? glm::vec3(-d.y, d.x, 0) / dl : glm::vec3(0, 1, 0);
    const glm::mat4 R = glm::rotate(glm::mat4(1), 1.35f, axis);
    // The vertices from k0 to the end are taken as the machine, so it has to be appended to
    // dynamicVerts last and before this call. They are tipped fully to find how far they reach
    // below the pivot. If that is -0.4, rest becomes 0.435 and the lowest vertex lies 0.035 above
    // the floor.
    float lowest = 0;
    const VertexList& v = dynamicVerts;
    for (size_t i = k0; i < v.size(); ++i) lowest = std::min(lowest, (R * glm::vec4(v[i].position - pivot, 1)).z);
    const float rest = 0.035f - lowest;

    glm::vec3 at;
    float tilt = 0;
    // A return wins over being carried, and both win over falling. The machine travels upright and
    // ends at P with height 1.1, where the whole matrix is the identity. The minimum of 1 avoids
    // dividing by zero when start and end share a tick.
    if (sim.machineLock > 0) {
        const float t = Clamp01((now - static_cast<float>(sim.machineReturnStart)) /
                                std::max(static_cast<float>(sim.machineLock - sim.machineReturnStart), 1.0f));
        const float w = Smooth(t);
        at = {P.x * w + sim.machineReturnFrom.x * (1 - w), P.y * w + sim.machineReturnFrom.y * (1 - w),
              std::sin(w * kPi) * 0.13f + sim.machineReturnHeight * (1 - w) + 1.1f * w};
    } else if (sim.machineCarrier >= 0 && sim.machineCarrier < kSeats) {
        // Lifting takes 30 ticks, since 30 / 120 * 4 is 1. Meanwhile the machine goes from its
        // resting place to a point 0.48 in front of the chef and straightens from 1.35 radians to
        // 0.
        const float w = Smooth(Clamp01((now - static_cast<float>(sim.machineLiftTick)) / 120.0f * 4));
        const Chef& c = sim.chefs[static_cast<size_t>(sim.machineCarrier)];
        const glm::vec2 hand(c.position.x + 0.48f * std::cos(c.facing), c.position.y + 0.48f * std::sin(c.facing));
        at = {hand.x * w + sim.machinePoint.x * (1 - w), hand.y * w + sim.machinePoint.y * (1 - w), rest * (1 - w) + 0.93f * w};
        tilt = 1.35f * (1 - w);
    } else {
        // Besides the fall itself this covers a machine already on the floor, because t then stays
        // at 1 and leaves it at machinePoint, fully tipped.
        const float t = Clamp01((now - static_cast<float>(sim.machineFallStart)) /
                                std::max(static_cast<float>(sim.machineFallEnd - sim.machineFallStart), 1.0f));
        at = {sim.machineFallFrom.x * (1 - t) + sim.machinePoint.x * t, sim.machineFallFrom.y * (1 - t) + sim.machinePoint.y * t,
              std::sin(t * kPi) * 0.24f + sim.machineFallHeight * (1 - t) + rest * t};
        tilt = 1.35f * Smooth(t);
        if (now >= static_cast<float>(sim.machineFallEnd)) {
            // The bounce starts at zero, so landing causes no jump, and it dies out quickly: after
            // 60 ticks q is 0.5 and less than 0.001 is left.
            const float q = (now - static_cast<float>(sim.machineFallEnd)) / 120.0f;
            at.z += std::fabs(std::sin(22 * q)) * std::exp(-10 * q) * 0.08f;
        }
    }
    // Read from right to left: the pivot moves to the origin, the machine tilts about it, and then
    // the pivot goes to its current place.
    out = glm::translate(glm::mat4(1), at) * glm::rotate(glm::mat4(1), tilt, axis) *
          glm::translate(glm::mat4(1), glm::vec3(-P.x, -P.y, -1.1f));
    return true;
}

glm::mat4 Renderer::FallenMachineMatrix(const Sim& sim, size_t k0) const {
    glm::mat4 m;
    // The result is dropped on purpose: with no machine out, m is already the identity.
    FallenMachineMatrix(m, sim, k0);
    return m;
}

void Renderer::BuildCookingEffects(Builder& b, Builder* o, const DataSet& data, const Station& s, const StationDef& def,
                                   const glm::vec2& point) {
    if (s.state < 2 || s.state > 4) return;
    const bool cooking = s.state == 2, ready = s.state == 3, burning = s.state == 4;
    const float sid = static_cast<float>(s.id);
    // The station id shifts the phase, so neighbouring stations do not bubble and steam in step.
    const float phase = sid * 1.37f + time;
    glm::vec3 c = Tint(def.tint);
    // The colour of the component in the station replaces the station's own tint, and an index out
    // of range keeps the station's tint.
    if (s.component >= 0 && static_cast<size_t>(s.component) < data.components.size())
        c = Tint(data.components[static_cast<size_t>(s.component)].tint);
    const glm::vec3 P(point.x, point.y, 0);
    // A repeatable scatter value from 0 up to 1 that depends only on n and the station id. Nothing
    // has to be stored between frames, yet each bubble keeps its spot.
    auto hash = [&](float n) { return Fract(std::fabs(std::sin(12.9898f * n + 78.233f * sid)) * 43758.547f); };
    auto bubbles = [&](int n, float rate, float spread, float height, const glm::vec3& colour, float size) {
        for (int i = 0; i < n; ++i) {
            const float fi = static_cast<float>(i);
            const float u = Fract(hash(fi) + rate * phase);
            // The square root spreads the bubbles evenly over the disc, where the bare value would
            // crowd them at the centre. Each one grows over 80% of its cycle and collapses in the
            // rest, so u = 0.4 and u = 0.9 both give half size.
            const float th = 6.283f * hash(fi + 7), rho = std::sqrt(hash(fi + 13));
            float e = u < 0.8f ? u / 0.8f : 1 - (u - 0.8f) / 0.2f;
            e = std::max(e, 0.0f);
            const float z = e * size;
            if (z > 0.004f)
                SphereAt(b, P + glm::vec3(std::cos(th) * rho * spread, std::sin(th) * rho * spread, height), {z, z, 0.7f * z},
                         colour, 6);
        }
    };
    const bool pot = def.id.rfind("pot_", 0) == 0;
    if (pot && cooking) bubbles(5, 1.3f, 0.19f, 1.215f, glm::min(glm::vec3(1), 1.18f * c + 0.06f), 0.075f);
    // A finished pot only simmers, with two bubbles during a quarter of each slow cycle.
    if (pot && ready && Fract(0.23f * phase) < 0.25f) bubbles(2, 0.9f, 0.15f, 1.21f, glm::min(glm::vec3(1), 1.1f * c), 0.05f);
    if (def.kind == StationKind::Fryer && (cooking || burning))
        bubbles(burning ? 9 : 6, burning ? 3.2f : 2.1f, 0.22f, 1.19f, {0.86f, 0.66f, 0.3f}, 0.045f);
    // Sparks go to the member overlayBuilder and not to the parameter o, and are left out when it
    // is null.
    if (def.kind == StationKind::Fryer && burning && overlayBuilder) {
        for (int i = 0; i < 3; ++i) {
            MaterialScope m(*overlayBuilder, 0, 0.552f);
            // The sparks run a third of a cycle apart. Each moves outwards from 0.18 to 0.36 while
            // it rises by up to 0.22 and comes down again.
            const float u = Fract(2.7f * phase + 0.33f * i), th = 6.283f * hash(static_cast<float>(i + 21));
            SphereAt(*overlayBuilder,
                     P + glm::vec3(std::cos(th) * 0.18f * (1 + u), std::sin(th) * 0.18f * (1 + u), 1.25f + 0.22f * std::sin(u * kPi)),
                     glm::vec3(0.03f), {1.0f, 0.86f, 0.45f}, 4);
        }
    }
    if (def.kind == StationKind::Drinks && cooking) {
        {
            MaterialScope m(b, 0.55f, 0);
            // The lid rattles at full strength for half of each cycle, up to 0.018, and at 0.3 of
            // that for the other half.
            const float k = Fract(phase) < 0.5f ? 1 : 0.3f;
            CylinderAt(b, P + glm::vec3(0, 0, 1.43f + std::fabs(std::sin(23 * phase)) * 0.018f * k), {0.16f, 0.16f, 0.05f},
                       {0.72f, 0.55f, 0.22f}, 10);
        }
        // Steam and smoke need the second builder, and without it the rest of the effects are
        // still built.
        if (o) {
            for (int i = 0; i < 3; ++i) {
                const float f = Fract(1.4f * phase + 0.33f * i);
                SphereAt(*o, P + glm::vec3(0.56f + 0.35f * f, 0.03f * std::sin(i + 3 * phase), 1.24f + 0.3f * f),
                         glm::vec3(0.05f + 0.07f * f), {0.93f, 0.94f, 0.88f}, 6);
            }
        }
    }
    const bool oven = def.kind == StationKind::Oven;
    if ((def.id == "grill_kofta" || oven) && (cooking || burning)) {
        if (o) {
            const float base = oven ? 1.55f : 1.28f;
            for (int i = 0; i < 4; ++i) {
                // Four puffs a quarter of a cycle apart make a steady column. The sideways drift
                // is multiplied by u, so each starts at the same point and wanders more as it
                // climbs, while it grows from 0.07 to 0.23.
                const float u = Fract(0.25f * i + 0.42f * phase);
                SphereAt(*o,
                         P + glm::vec3(0.12f * u * std::sin(1.7f * i + 0.8f * phase), 0.1f * u * std::cos(i + 0.6f * phase),
                                       base + 0.9f * u),
                         glm::vec3(0.07f + 0.16f * u), (1 - u) * glm::vec3(0.62f, 0.6f, 0.56f) + u * glm::vec3(0.8f, 0.8f, 0.76f), 6);
            }
        }
        if (oven) {
            // The sine keeps the glow between 0.6 and 1 times 0.58, so the fire flickers without
            // going out.
            MaterialScope m(b, 0, 0.58f * (0.8f + 0.2f * std::sin(6 * phase)));
            BoxAt(b, P + glm::vec3(0, 0.43f, 1.02f), {0.36f, 0.02f, 0.22f}, {0.95f, 0.46f, 0.16f});
        }
    }
}

}  // namespace Tamsek

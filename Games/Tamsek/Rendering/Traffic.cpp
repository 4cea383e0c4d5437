/*
 * Draws the moving traffic and builds its vehicles, along with the waving flag that walkers and
 * café guests share. DrawExterior sets up four lanes, and TrafficLane asks TrafficSlotOf which
 * time slots hold a vehicle, turns the clock into a distance and calls the matching builder in
 * Street. No vehicle is stored between frames: lane, slot number and time decide everything, so
 * the same moment gives the same traffic. Vehicles are modelled with x forward, y sideways and z
 * up, and a matrix places them on the road.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {
const glm::vec3 LampWhite{0.98f, 0.93f, 0.78f};
const glm::vec3 Tyre{0.13f, 0.18f, 0.17f};
const glm::vec3 Hub{0.62f, 0.6f, 0.54f};
const glm::vec3 SpokeBar{0.182f, 0.252f, 0.238f};
const glm::vec3 Trousers{0.15f, 0.22f, 0.21f};
constexpr float SlotSeconds = 3.4f;

// size is applied last, so it stretches the box only and leaves the offset at in the vehicle's own
// units.
void Part(Builder& b, const glm::mat4& m, const glm::vec3& at, const glm::vec3& size, const glm::vec3& c) {
    b.Box(glm::scale(glm::translate(m, at), size), c);
}
// Rods, spheres and flags take world positions, so points in vehicle axes pass through here first.
glm::vec3 At(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1)); }

// A material setting with no gloss and a glow of at most 0.92. It has to be a named variable in a
// block, because an unnamed one would end before the lamp is drawn.
struct Lamp : MaterialScope {
    Lamp(Builder& b, float glow) : MaterialScope(b, 0, 0.92f * std::clamp(glow, 0.0f, 1.0f)) {}
};
}  // namespace

// Uses unsigned arithmetic so that overflow and negative slots wrap in a defined way. The
// scrambling steps match Mix in the street figures' code.
uint32_t TrafficHash(int32_t lane, int64_t slot) {
    const uint32_t seed = static_cast<uint32_t>(lane) * 906844735u + 147926525u;
    uint32_t h = (static_cast<uint32_t>(slot) * 0x85EBCA77u + 0xC1CF3FC3u) ^ seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Reads 24 bits starting at bit k as a fraction from 0 to just under 1. Above k = 8 fewer than 24
// bits remain and high values would no longer occur. The windows used here (0, 3 and 7) overlap,
// but their leading bits differ, so the choices look unrelated.
float TrafficFraction(uint32_t h, int k) { return static_cast<float>((h >> k) & 0xFFFFFFu) / 16777216.0f; }

// The limits are running totals: 34, 28, 14, 16 and 8 percent. r = 0.8 gives 3, a scooter. The
// numbers must agree with the switch in TrafficLane, where 2 also selects the minibus wheel size
// and flag height.
int TrafficModel(float r) {
    if (r < 0.34f) return 0;
    if (r < 0.62f) return 1;
    if (r < 0.76f) return 2;
    if (r < 0.92f) return 3;
    return 4;
}

TrafficSlot TrafficSlotOf(int32_t lane, int64_t slot) {
    TrafficSlot s;
    s.hash = TrafficHash(lane, slot);
    s.occupied = TrafficFraction(s.hash, 0) <= 0.58f;
    // A delay below 0.45 of a slot keeps starts at least 0.55 * 3.4 = 1.87 seconds apart. At the
    // slowest lane speed of 3.5 that is about 6.5 units, over twice a minibus length, so vehicles
    // in one lane do not touch.
    s.startTime = (static_cast<float>(slot) + 0.45f * TrafficFraction(s.hash, 7)) * SlotSeconds;
    s.model = TrafficModel(TrafficFraction(s.hash, 3));
    return s;
}

// U must have length 1, as it turns distance into position and back. from and to hide the parts of
// the lane near its ends, or a crossing, without changing the timing.
void Renderer::TrafficLane(Builder& b, int32_t lane, const glm::vec2& S, const glm::vec2& U, float length, float speed,
                           float from, float to, const StreetState& street) {
    // The lane offset keeps the lanes from starting their slots at the same moment.
    const float f = lane * 17.3f + time;
    const int64_t last = static_cast<int64_t>(std::floor(f / SlotSeconds));
    // Covers each slot that could still be on the road, plus one spare. On lane 1 at time 100, f
    // is 117.3, and the loop runs from 27 to 34.
    const int64_t first = static_cast<int64_t>(std::floor((f - length / speed) / SlotSeconds)) - 1;
    for (int64_t i = first; i <= last; ++i) {
        const TrafficSlot slot = TrafficSlotOf(lane, i);
        if (!slot.occupied) continue;
        const float d = (f - slot.startTime) * speed;
        if (d < 0 || d > length) continue;
        const glm::vec2 P = S + d * U;
        const float along = glm::dot(P - S, U);
        if (along < from || along > to) continue;
        const glm::vec4 c = viewProj * glm::vec4(P, 0.8f, 1);
        // Written as a negated "inside" test so that an undefined result from the division also
        // counts as outside. The limit of 1.3 leaves room for vehicles partly in view.
        if (!(std::fabs(c.x / c.w) < 1.3f && std::fabs(c.y / c.w) < 1.3f)) continue;
        const float rho = slot.model == 2 ? 0.28f : 0.27f;
        // Rolling without slipping turns a wheel by distance over radius: 2.7 units at 0.27 is 10
        // radians. The sign is negative because Wheel's turned axis points to -y. The minibus uses
        // its exact radius, and 0.27 is near enough for the rest.
        const float spin = -d / rho;
        glm::mat4 M = glm::translate(glm::mat4(1), glm::vec3(P, -0.05f));
        M = glm::rotate(M, std::atan2(U.y, U.x), glm::vec3(0, 0, 1));
        // Lamps run from 0.15 by day to 0.9 at full glow.
        const float g = 0.75f * street.glow + 0.15f;
        const uint32_t h = slot.hash;
        static const glm::vec3 bodies[4] = {{0.76f, 0.58f, 0.26f}, {0.66f, 0.2f, 0.16f}, {0.2f, 0.38f, 0.56f}, {0.26f, 0.45f, 0.34f}};
        switch (slot.model) {
        // Colours and variants come from hash bits, so a vehicle keeps its look while it crosses
        // the scene.
        case 0: Street::ThreeWheeler(b, M, bodies[(h >> 11) & 3], spin, g); break;
        case 1: Street::Taxi(b, M, spin, g, h >> 13); break;
        case 2: Street::Minibus(b, M, spin, g, h >> 13); break;
        case 3: Street::Scooter(b, M, spin, g, h >> 13); break;
        default: Street::Bicycle(b, M, spin); break;
        }
        // After a goal, about half of the cars and minibuses fly a flag. Scooters and bicycles are
        // models 3 and 4 and have none.
        if (street.waveFlags && slot.model <= 2 && (h & (1u << 17)))
            WavingFlag(b, At(M, {0.2f, 0.55f, slot.model == 2 ? 1.2f : 0.95f}), 0.55f, static_cast<float>(i));
    }
}

StreetState Renderer::StreetFor(float x, bool goalOpen) {
    // A smooth ramp from 0 at x = 0.16 to 1 at x = 0.4, flat at both ends so lamps do not switch
    // on abruptly. x = 0.22 gives s = 0.25 and a glow of about 0.16.
    const float s = std::clamp((x - 0.16f) / 0.24f, 0.0f, 1.0f);
    return {s * s * (3 - 2 * s), goalOpen};
}

void Renderer::DrawExterior(Builder& b, const Kitchen& k, float x, bool goalOpen) {
    if (!k.streetBackdrop) return;
    // DrawStreetLife has already lowered the limit when it calls this, so the value restored here
    // is the caller's, whatever it was.
    const int32_t savedSegments = b.maxSegments;
    b.maxSegments = 6;
    const StreetState street = StreetFor(x, goalOpen);
    const float cx = (k.x0 + k.x1) / 2, cy = (k.y0 + k.y1) / 2, m = k.y0 - 3.35f, f = k.x0 - 3.35f;
    // Each lane lies on the right of its direction of travel. The two on the low y road run
    // straight through the crossing.
    TrafficLane(b, 0, {cx + 40, m - 1}, {-1, 0}, 80, 3.7f, 14, 66, street);
    TrafficLane(b, 1, {cx - 40, m - 2.3f}, {1, 0}, 80, 4.2f, 14, 66, street);
    // The side road's lanes stop and start at y = m + 0.9, just before the crossing, so their
    // vehicles do not drive through the others. The upper limit is that y turned into a distance
    // from the start at cy + 40.
    TrafficLane(b, 2, {f - 3.05f, cy + 40}, {0, -1}, 80, 3.5f, 14, cy + 40 - (m + 0.9f), street);
    TrafficLane(b, 3, {f - 1.05f, m + 0.9f}, {0, 1}, 60, 4, 0, 46, street);
    b.maxSegments = savedSegments;
}

// Compares the projected points 1.83 above the two guests' path positions. Equal heights give
// false both ways, which an ordering needs.
bool Renderer::GuestLabelAbove(const Kitchen& kitchen, const Sim::WalkState& a, const Sim::WalkState& b) const {
    const Point pa = GuestPathPoint(kitchen, a), pb = GuestPathPoint(kitchen, b);
    return WorldToScreen({pa.x, pa.y, 1.83f}).y < WorldToScreen({pb.x, pb.y, 1.83f}).y;
}

// The cloth extends along world +x whatever the vehicle's direction, and the sine sways the three
// stripes together by 0.06. phase keeps neighbouring flags out of step.
void Renderer::WavingFlag(Builder& b, const glm::vec3& P, float H, float phase) {
    b.Rod(P, P + glm::vec3(0, 0, H), 0.035f, {0.4f, 0.32f, 0.22f});
    const float w = std::sin(9 * time + phase);
    const glm::vec3 cols[3] = {{0.78f, 0.15f, 0.14f}, {0.95f, 0.94f, 0.9f}, {0.12f, 0.12f, 0.12f}};
    for (int k = 0; k < 3; ++k)
        BoxAt(b, {P.x + 0.2f, P.y + 0.06f * w, P.z + H - 0.06f - 0.09f * k}, {0.38f, 0.03f, 0.09f}, cols[k]);
}

namespace Street {

// Turns the cylinder's axis from z to sideways and centres it on p. Hub and bar are slightly
// thicker than the tyre (0.19 and 0.2 against 0.17), so they show on both faces. The bar is what
// makes the spin visible, since the round parts look the same at any angle.
void Wheel(Builder& b, const glm::mat4& m, const glm::vec3& p, float r, float s) {
    glm::mat4 W = glm::translate(m, p);
    W = glm::rotate(W, 1.5707964f, glm::vec3(1, 0, 0));
    b.Cylinder(glm::scale(W, glm::vec3(2 * r, 2 * r, 0.17f)), Tyre, 12);
    b.Cylinder(glm::scale(W, glm::vec3(0.85f * r, 0.85f * r, 0.19f)), Hub, 10);
    b.Box(glm::scale(glm::rotate(W, s, glm::vec3(0, 0, 1)), glm::vec3(1.5f * r, 0.07f, 0.2f)), SpokeBar);
}

// a is the seat height from which legs, body, arms and head are placed, while the feet stay at
// 0.3. hx is how far forward the hands reach, and should match the handlebar.
void Rider(Builder& b, const glm::mat4& m, const glm::vec3& shirt, const glm::vec3& skin, float a, float hx,
           const glm::vec3& hat, bool helmet) {
    for (float s : {-1.0f, 1.0f}) b.Rod(At(m, {-0.1f, 0.12f * s, a}), At(m, {0.22f, 0.16f * s, 0.3f}), 0.15f, Trousers);
    SphereAt(b, At(m, {-0.12f, 0, a + 0.28f}), {0.4f, 0.46f, 0.52f}, shirt, 10);
    for (float s : {-1.0f, 1.0f}) b.Rod(At(m, {hx, 0.22f * s, a + 0.3f}), At(m, {-0.06f, 0.2f * s, a + 0.44f}), 0.13f, shirt);
    SphereAt(b, At(m, {-0.08f, 0, a + 0.7f}), {0.34f, 0.33f, 0.34f}, skin, 10);
    if (helmet)
        SphereAt(b, At(m, {-0.09f, 0, a + 0.78f}), {0.38f, 0.38f, 0.26f}, hat, 10);
    else
        CylinderAt(b, At(m, {-0.09f, 0, a + 0.86f}), {0.3f, 0.3f, 0.08f}, hat, 10);
}

void ThreeWheeler(Builder& b, const glm::mat4& m, const glm::vec3& B, float spin, float glow) {
    auto part = [&](const glm::vec3& at, const glm::vec3& size, const glm::vec3& c) {
        // Gloss is derived from colour: the body colour or a strong red counts as paint, a strong
        // green as glass, and the rest is dull. The windscreen's green of 0.62 gives 0.8. Changing
        // a part's colour can therefore change its shine.
        const float gloss = (c.r > 0.7f || c == B) ? 0.34f : (c.g > 0.55f ? 0.8f : 0.0f);
        MaterialScope s(b, gloss, 0);
        Part(b, m, at, size, c);
    };
    part({0, 0, 0.49f}, {2.13f, 1.16f, 0.55f}, B);
    part({-0.36f, 0, 0.84f}, {1.35f, 1.17f, 0.23f}, Tyre);
    part({-0.38f, 0, 1.5f}, {1.55f, 1.3f, 0.17f}, Tyre);
    part({-0.99f, 0, 1.14f}, {0.12f, 1.16f, 0.66f}, Tyre);
    part({0.32f, -0.56f, 1.17f}, {0.06f, 0.06f, 0.68f}, Tyre);
    part({0.32f, 0.56f, 1.17f}, {0.06f, 0.06f, 0.68f}, Tyre);
    part({0.35f, 0, 1.24f}, {0.05f, 1, 0.42f}, {0.48f, 0.62f, 0.57f});
    part({0.8f, 0, 0.86f}, {0.54f, 0.74f, 0.16f}, B);
    {
        Lamp l(b, glow);
        Part(b, m, {1.08f, -0.36f, 0.55f}, {0.045f, 0.19f, 0.15f}, {0.91f, 0.86f, 0.7f});
        Part(b, m, {1.08f, 0.36f, 0.55f}, {0.045f, 0.19f, 0.15f}, {0.91f, 0.86f, 0.7f});
    }
    Wheel(b, m, {-0.69f, -0.62f, 0.25f}, 0.26f, spin);
    Wheel(b, m, {-0.69f, 0.62f, 0.25f}, 0.26f, spin);
    Wheel(b, m, {0.86f, 0, 0.25f}, 0.26f, spin);
}

void Taxi(Builder& b, const glm::mat4& m, float spin, float glow, uint32_t v) {
    const glm::vec3 light{0.92f, 0.91f, 0.86f}, dark{0.13f, 0.14f, 0.15f};
    // The lowest bit of v chooses a light taxi with a checked band or a dark one without it.
    const bool checker = (v & 1) != 0;
    {
        MaterialScope s(b, 0.34f, 0);
        Part(b, m, {0, 0, 0.47f}, {2.35f, 1.12f, 0.44f}, checker ? light : dark);
        Part(b, m, {-0.12f, 0, 0.9f}, {1.25f, 1.02f, 0.42f}, light);
    }
    {
        MaterialScope s(b, 0.8f, 0);
        Part(b, m, {0.5f, 0, 0.9f}, {0.06f, 0.92f, 0.34f}, {0.42f, 0.56f, 0.55f});
        Part(b, m, {-0.12f, 0, 0.9f}, {1, 1.035f, 0.3f}, {0.42f, 0.56f, 0.55f});
    }
    // Each check is one box through the whole car, 1.14 wide against the body's 1.12, so it shows
    // on both sides. The side windows and the minibus stripe work the same way.
    if (checker)
        for (int k = 0; k < 8; ++k) Part(b, m, {0.26f * k - 0.9f, 0, 0.6f}, {0.13f, 1.14f, 0.06f}, k % 2 == 0 ? light : dark);
    Part(b, m, {-0.12f, 0, 1.16f}, {0.42f, 0.2f, 0.12f}, {0.95f, 0.8f, 0.25f});
    {
        Lamp l(b, glow);
        Part(b, m, {1.18f, -0.38f, 0.52f}, {0.04f, 0.2f, 0.12f}, LampWhite);
        Part(b, m, {1.18f, 0.38f, 0.52f}, {0.04f, 0.2f, 0.12f}, LampWhite);
    }
    // The tail lights come after the Lamp block, so they do not glow.
    Part(b, m, {-1.18f, -0.4f, 0.52f}, {0.04f, 0.18f, 0.1f}, {0.72f, 0.16f, 0.12f});
    Part(b, m, {-1.18f, 0.4f, 0.52f}, {0.04f, 0.18f, 0.1f}, {0.72f, 0.16f, 0.12f});
    for (float x : {-0.72f, 0.74f})
        for (float y : {-0.56f, 0.56f}) Wheel(b, m, {x, y, 0.26f}, 0.26f, spin);
}

void Minibus(Builder& b, const glm::mat4& m, float spin, float glow, uint32_t v) {
    const glm::vec3 stripe = (v & 2) ? glm::vec3(0.2f, 0.38f, 0.62f) : glm::vec3(0.62f, 0.2f, 0.18f);
    {
        MaterialScope s(b, 0.34f, 0);
        Part(b, m, {0, 0, 0.92f}, {3.1f, 1.26f, 1.22f}, {0.9f, 0.9f, 0.86f});
        Part(b, m, {0, 0, 0.62f}, {3.12f, 1.28f, 0.14f}, stripe);
    }
    {
        MaterialScope s(b, 0.8f, 0);
        Part(b, m, {1.56f, 0, 1.12f}, {0.04f, 1.1f, 0.46f}, {0.36f, 0.5f, 0.5f});
        for (int k = 0; k < 4; ++k) Part(b, m, {0.62f * k - 1.05f, 0, 1.16f}, {0.46f, 1.285f, 0.38f}, {0.36f, 0.5f, 0.5f});
    }
    Part(b, m, {-0.3f, 0, 1.59f}, {2.2f, 1, 0.1f}, {0.26f, 0.24f, 0.22f});
    // Three pieces of luggage lie diagonally on the rack, from y = -0.22 to 0.22.
    for (int k = 0; k < 3; ++k)
        Part(b, m, {0.55f * k - 0.95f, 0.22f * (k - 1), 1.74f}, {0.42f, 0.34f, 0.22f},
             k == 1 ? glm::vec3(0.62f, 0.46f, 0.28f) : glm::vec3(0.55f, 0.3f, 0.24f));
    {
        Lamp l(b, glow);
        Part(b, m, {1.57f, -0.45f, 0.58f}, {0.04f, 0.2f, 0.12f}, LampWhite);
        Part(b, m, {1.57f, 0.45f, 0.58f}, {0.04f, 0.2f, 0.12f}, LampWhite);
    }
    for (float x : {-1.0f, 1.05f})
        for (float y : {-0.62f, 0.62f}) Wheel(b, m, {x, y, 0.28f}, 0.28f, spin);
}

void Scooter(Builder& b, const glm::mat4& m, float spin, float glow, uint32_t v) {
    static const glm::vec3 bodies[3] = {{0.72f, 0.16f, 0.12f}, {0.18f, 0.3f, 0.52f}, {0.13f, 0.14f, 0.15f}};
    // Shared by the rear box and the helmet, so both turn orange together when bit 2 of v is set.
    // For v = 13 the body is 13 % 3 = 1, blue, and bits 2 and 3 add the orange set and the teal
    // shirt.
    const glm::vec3 T{1, 0.36f, 0.055f};
    {
        MaterialScope s(b, 0.34f, 0);
        Part(b, m, {0, 0, 0.48f}, {0.95f, 0.26f, 0.26f}, bodies[v % 3]);
    }
    {
        MaterialScope s(b, 0.62f, 0);
        b.Rod(At(m, {0.4f, 0, 0.3f}), At(m, {0.52f, 0, 0.82f}), 0.06f, {0.62f, 0.63f, 0.63f});
    }
    Part(b, m, {0.52f, 0, 0.84f}, {0.06f, 0.56f, 0.05f}, {0.13f, 0.14f, 0.15f});
    Part(b, m, {-0.55f, 0, 0.84f}, {0.44f, 0.44f, 0.38f}, (v & 4) ? T : glm::vec3(0.86f, 0.8f, 0.64f));
    {
        Lamp l(b, glow);
        Part(b, m, {0.58f, 0, 0.66f}, {0.05f, 0.14f, 0.12f}, LampWhite);
    }
    Wheel(b, m, {-0.42f, 0, 0.27f}, 0.27f, spin);
    Wheel(b, m, {0.46f, 0, 0.27f}, 0.27f, spin);
    Rider(b, m, (v & 8) ? glm::vec3(0.28f, 0.48f, 0.52f) : glm::vec3(0.66f, 0.62f, 0.49f), {0.73f, 0.5f, 0.32f}, 0.62f, 0.5f,
          (v & 4) ? T : glm::vec3(0.3f, 0.32f, 0.3f), true);
}

void Bicycle(Builder& b, const glm::mat4& m, float spin) {
    const glm::vec3 frame{0.2f, 0.3f, 0.3f};
    Wheel(b, m, {-0.48f, 0, 0.3f}, 0.3f, spin);
    Wheel(b, m, {0.5f, 0, 0.3f}, 0.3f, spin);
    b.Rod(At(m, {-0.48f, 0, 0.3f}), At(m, {-0.05f, 0, 0.62f}), 0.05f, frame);
    b.Rod(At(m, {-0.05f, 0, 0.62f}), At(m, {0.5f, 0, 0.3f}), 0.05f, frame);
    b.Rod(At(m, {0.4f, 0, 0.3f}), At(m, {0.44f, 0, 0.82f}), 0.05f, frame);
    Part(b, m, {0.44f, 0, 0.84f}, {0.05f, 0.5f, 0.04f}, frame);
    // With the seat at 0.66 the cap's top is at 1.56, where the tray below rests. A change to the
    // seat height must also move the tray and its load.
    Rider(b, m, {0.92f, 0.9f, 0.84f}, {0.59f, 0.37f, 0.23f}, 0.66f, 0.42f, {0.92f, 0.9f, 0.84f}, false);
    Part(b, m, {-0.08f, 0, 1.58f}, {1.25f, 0.62f, 0.05f}, {0.62f, 0.44f, 0.26f});
    // Two rows of four. k = 5 lands at x = 0.3 - 0.52 = -0.22 and y = 0.5 * 0.28 = 0.14.
    for (int k = 0; k < 8; ++k)
        SphereAt(b, At(m, {(k % 4) * 0.3f - 0.52f, (k / 4 - 0.5f) * 0.28f, 1.65f}), {0.27f, 0.25f, 0.08f},
                 (0.92f + 0.03f * (k % 3)) * glm::vec3(0.8f, 0.6f, 0.35f), 10);
}

}  // namespace Street

}  // namespace Tamsek

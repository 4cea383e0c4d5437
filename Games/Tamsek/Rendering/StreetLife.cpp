// The moving street: televisions, passers-by, the bench, the dog, pigeons and the café terrace.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {

constexpr float kPi = 3.14159265f;

// Scrambles the bits so that neighbouring slot numbers give unrelated results. Shifts with xor and
// odd multipliers can be undone, so different inputs never collide. Changing a constant changes
// who appears on the street.
uint32_t Mix(uint32_t x) {
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
}

// Subtracting this multiple equals adding slot * 0x85EBCA77 in 32-bit arithmetic, so the slot term
// is the one TrafficHash uses. Negative slots wrap in a defined way.
uint32_t SlotB(int64_t slot) { return 0xC1CF3FC3u - static_cast<uint32_t>(slot) * 0x7A143589u; }

// Gives an id from 1 up to mod that never leaves remainder 5 when divided by 6: r = 4 would give 5
// and is moved to 6, the same id as r = 5. mod must not be zero.
int32_t StreetId(uint32_t n, uint32_t mod) {
    const uint32_t r = n % mod;
    return static_cast<int32_t>(r) + 1 + (r % 6 == 4 ? 1 : 0);
}

// A made-up walk state for a street figure (id, phase offset).
Sim::WalkState StreetFigure(int32_t id, int32_t phase) {
    Sim::WalkState w;
    w.customer = id;
    w.kind = 0;
    w.state = 0;
    w.slot = phase;
    w.table = -1;
    return w;
}

// A single default-built definition that lives until the program ends, so the returned reference
// stays valid.
const CustomerDef& NoType() {
    static const CustomerDef t;
    return t;
}

}  // namespace

// The lane enters through its own constants, which differ from those in TrafficHash, so walkers
// and vehicles with equal lane and slot numbers do not follow the same pattern.
uint32_t StreetHash(int32_t lane, int64_t slot) {
    const uint32_t A = static_cast<uint32_t>(lane) * 0x14D6AB49u + 0x538453D7u;
    return Mix(A ^ SlotB(slot));
}

// Projects the point and compares it with the frame, where 1 is the edge. Callers pass more than 1
// so that a figure whose test point is just outside, but whose body still shows, is drawn. The
// test for zero w avoids a division by zero.
bool Renderer::OnScreen(const glm::vec3& p, float share) const {
    const glm::vec4 c = viewProj * glm::vec4(p, 1);
    if (c.w == 0) return false;
    return std::fabs(c.x / c.w) < share && std::fabs(c.y / c.w) < share;
}

// Takes the lamp glow from StreetFor and fills in the match fields from the simulation.
StreetState Renderer::StreetStateOf(const DataSet& data, const Sim& sim, float night) const {
    StreetState s = StreetFor(night, false);
    s.matchDay = data.shift.worldEvents || data.shift.goalLesson;
    s.waveFlags = !sim.finished && sim.phase == 1 && sim.GoalWindowOpen();
    // Ticks become seconds at 120 per second, so 360 ticks are 3 seconds. Outside the goal window
    // the value is 0, which would look like a fresh goal, so waveFlags must be tested before it.
    s.windowSeconds = s.waveFlags ? static_cast<float>(sim.tick - sim.goalStart) / 120.0f : 0.0f;
    s.goals = sim.goalCount;
    return s;
}

void Renderer::DrawStreetLife(Builder& b, const DataSet& data, const Kitchen& k, const Sim& sim, float night) {
    const StreetState street = StreetStateOf(data, sim, night);
    // Televisions come before the early return, because they hang inside kitchens that may have no
    // street backdrop.
    for (const Station& s : sim.stations)
        if (s.kind == 7) DrawKitchenTv(b, s, street);
    if (!k.streetBackdrop) return;
    // The lower segment limit keeps the many small round shapes cheap. It must be put back at the
    // end, since the caller goes on using the same builder.
    const int32_t saved = b.maxSegments;
    b.maxSegments = 6;
    DrawSidewalkScene(b, data, k, street);
    DrawExterior(b, k, night, street.waveFlags);
    const float cx = (k.x0 + k.x1) / 2, cy = (k.y0 + k.y1) / 2;
    // Lanes 0 and 1 share the far pavement in opposite directions, 0.4 apart, and lane 2 uses the
    // one along the low x road. Figures are shown only between 8 and 52 of the 60 units, away from
    // the ends of the path.
    DrawWalkers(b, data, k, 0, {cx - 30, k.y0 - 7.77f}, {1, 0}, 60, 1.15f, 8, 52, street);
    DrawWalkers(b, data, k, 1, {cx + 30, k.y0 - 8.17f}, {-1, 0}, 60, 1.05f, 8, 52, street);
    DrawWalkers(b, data, k, 2, {k.x0 - 7.53f, cy - 30}, {0, 1}, 60, 1.1f, 8, 52, street);
    if (OnScreen({k.x0 - 8.05f, cy, 1}, 1.35f)) DrawCafe(b, data, k, {k.x0 - 8.65f, cy}, street);
    b.maxSegments = saved;
}

// With facing a, (k, s) points forward and (s, -k) to the right. The set hangs 0.86 to the
// station's right on a bracket that is turned a quarter to run along that direction.
void Renderer::DrawKitchenTv(Builder& b, const Station& st, const StreetState& street) {
    const float x = st.position.x, y = st.position.y, a = st.facing, s = std::sin(a), k = std::cos(a);
    BoxAt(b, {x + 0.62f * s, y - 0.62f * k, 1.62f}, {0.34f, 0.08f, 0.08f}, {0.2f, 0.22f, 0.22f}, a + kPi / 2);
    const glm::vec2 B(x + 0.86f * s + 0.1f * k, y - 0.86f * k + 0.1f * s);
    BoxAt(b, {B, 1.62f}, {0.42f, 0.66f, 0.52f}, {0.12f, 0.13f, 0.14f}, a);
    BoxAt(b, {B, 1.92f}, {0.02f, 0.02f, 0.14f}, {0.3f, 0.3f, 0.3f});
    // The case is 0.42 deep, so 0.215 puts the picture 0.005 in front of its face. The cross
    // product of the two axes passed here is (k, s, 0), so the picture looks forward.
    DrawMatchScreen(b, glm::vec3(B + glm::vec2(k, s) * 0.215f, 1.62f), {-s, k, 0}, {0, 0, 1}, 0.56f, 0.4f, street, 1);
}

// right and up must be perpendicular unit vectors with a cross product pointing at the viewer.
// seed shifts the players' movement so that two screens are not in step.
void Renderer::DrawMatchScreen(Builder& b, const glm::vec3& centre, const glm::vec3& right, const glm::vec3& up, float W,
                               float H, const StreetState& street, int seed) {
    const glm::vec3 n = glm::normalize(glm::cross(right, up));
    const glm::mat3 nm(1);
    MaterialScope m(b, 0, 0.506f);
    // Draws a flat tile at (u, v) from the screen's centre by writing the box matrix directly. d
    // lifts it towards the viewer, and the growing values (0, 0.004, 0.006, 0.008) fix which layer
    // covers which.
    auto element = [&](float u, float v, float w, float h, float d, const glm::vec3& c) {
        glm::mat4 M(1);
        M[0] = glm::vec4(right * w, 0);
        M[1] = glm::vec4(up * h, 0);
        M[2] = glm::vec4(n * 0.01f, 0);
        M[3] = glm::vec4(centre + right * u + up * v + n * d, 1);
        b.Box(M, c);
    };
    const float t = time, fs = static_cast<float>(seed);
    // For three seconds after a goal the screen flashes, changing colour every 0.2 seconds. After
    // that it shows the match, or two talking-head shapes when there is no match.
    if (street.waveFlags && street.windowSeconds < 3) {
        element(0, 0, W, H, 0, std::fmod(street.windowSeconds, 0.4f) < 0.2f ? glm::vec3(0.98f, 0.84f, 0.36f) : glm::vec3(0.95f, 0.95f, 0.9f));
        for (int i = -1; i <= 1; ++i) element(i * W * 0.26f, 0, 0.12f * W, 0.5f * H, 0.004f, {0.72f, 0.18f, 0.14f});
    } else if (street.matchDay) {
        element(0, 0, W, H, 0, {0.28f, 0.58f, 0.3f});
        element(0, 0, 0.02f * W, H, 0.004f, {0.86f, 0.92f, 0.84f});
        const float pace = street.waveFlags ? 2.2f : 1.0f;
        for (int i = 0; i < 6; ++i) {
            const float q = t * 0.9f * pace + 1.7f * i + fs;
            // The swing of 0.4 * W plus half a player's width gives 0.425 * W, below the screen's
            // half width, so players never leave the picture.
            element(std::sin(0.7f * q + i) * 0.4f * W, std::cos(2.0f * i + 0.9f * q) * 0.36f * H, 0.05f * W, 0.09f * H, 0.006f,
                    i % 2 == 1 ? glm::vec3(0.9f, 0.2f, 0.16f) : glm::vec3(0.96f, 0.96f, 0.96f));
        }
        element(std::sin(1.3f * t * pace + fs) * 0.44f * W, std::cos(1.7f * t * pace) * 0.38f * H, 0.03f * W, 0.05f * H, 0.008f,
                {1, 1, 1});
    } else {
        element(0, 0, W, H, 0, {0.52f, 0.42f, 0.46f});
        element(-0.18f * W, -0.05f * H, 0.18f * W, 0.55f * H, 0.004f, {0.8f, 0.62f, 0.48f});
        element(0.2f * W, std::sin(0.8f * t) * 0.03f * H - 0.05f * H, 0.18f * W, 0.55f * H, 0.004f, {0.7f, 0.56f, 0.46f});
    }
}

// Keeps no list of walkers: each frame works out from the time and a hash who is on the path and
// where. One slot starts every 2.6 seconds, and a slot gives the same person for its whole walk.
// dir must have length 1 for speed to hold.
void Renderer::DrawWalkers(Builder& b, const DataSet& data, const Kitchen& k, int lane, const glm::vec2& start,
                           const glm::vec2& dir, float length, float speed, float near, float far, const StreetState& street) {
    const float phase = lane * 11.1f + time;
    const int64_t newest = static_cast<int64_t>(std::floor(phase / 2.6f));
    // Goes back by the time needed to walk the whole path, plus one slot. At phase 100 on lane 0
    // the loop covers slots 17 to 38, and the distance test below drops those that have finished
    // or not begun.
    const int64_t oldest = static_cast<int64_t>(std::floor((phase - length / speed) / 2.6f)) - 1;
    const glm::vec2 left(-dir.y, dir.x);
    const float facing = std::atan2(dir.y, dir.x);
    for (int64_t slot = oldest; slot <= newest; ++slot) {
        const uint32_t h = StreetHash(lane, slot);
        // The low 24 bits become a fraction from 0 to just under 1, so about 55 percent of the
        // slots hold a walker.
        if (static_cast<float>(h & 0xFFFFFFu) / 16777216.0f > 0.55f) continue;
        // The start is delayed by up to 0.4 of a slot, which looks irregular yet keeps starts at
        // least 1.56 seconds apart. For slot 30 with fraction 0.5 the start is 30.2 * 2.6 = 78.52,
        // so at phase 100 and speed 1.15 the distance is about 24.7.
        const float D = (phase - (static_cast<float>(slot) + static_cast<float>((h >> 5) & 0xFFFFFFu) / 16777216.0f * 0.4f) * 2.6f) * speed;
        if (D < 0 || D > length || D < near || D > far) continue;
        const glm::vec2 P = start + dir * D;
        if (!OnScreen({P, 0.8f}, 1.12f)) continue;
        const bool cheering = street.waveFlags && street.windowSeconds < 15 && ((h >> 21) & 1u);
        GuestPose pose;
        pose.position = P;
        pose.facing = facing;
        pose.walking = !cheering;
        pose.cheering = cheering;
        DrawGuest(b, data, k, StreetFigure(StreetId(h >> 12, 997), static_cast<int32_t>((h >> 9) % 7)), NoType(), 0, false, &pose);
        // Three hash bits give eight cases: one carries a bag at the side, one a tray of flat
        // rounds at head height, and six carry nothing.
        const uint32_t thing = (h >> 23) & 7u;
        if (thing == 0) {
            BoxAt(b, {P + left * 0.36f + dir * 0.05f, 0.45f}, {0.22f, 0.12f, 0.3f}, {0.9f, 0.88f, 0.82f}, facing);
        } else if (thing == 1) {
            BoxAt(b, {P, 1.6f}, {0.7f, 0.45f, 0.04f}, {0.62f, 0.44f, 0.26f}, facing);
            for (int j = 0; j < 4; ++j)
                SphereAt(b, {P + dir * (((j & 1) - 0.5f) * 0.28f) + left * (((j >> 1) - 0.5f) * 0.18f), 1.66f}, {0.24f, 0.22f, 0.07f},
                         {0.8f, 0.6f, 0.35f}, 10);
        }
        if (cheering) WavingFlag(b, {P + left * 0.3f, 1.2f}, 0.6f, static_cast<float>(slot));
    }
}

void Renderer::DrawSidewalkScene(Builder& b, const DataSet& data, const Kitchen& k, const StreetState& street) {
    const float cx = (k.x0 + k.x1) / 2, o = k.y1 + 2.3f, t = time;
    const bool fans = street.waveFlags && street.windowSeconds < 12;

    // He sits on the bench built in BuildStreet, facing the kitchen, and stands to cheer for the
    // first 12 seconds after a goal. Id 29 leaves remainder 5 when divided by 6, so StreetId
    // cannot produce his double among the walkers.
    GuestPose man;
    man.position = {cx + 2, o - 0.52f};
    man.facing = -kPi / 2;
    man.cheering = fans;
    man.seated = !fans;
    DrawGuest(b, data, k, StreetFigure(29, 3), NoType(), 0, false, &man);
    if (!fans) BoxAt(b, {cx + 2.55f, o - 0.48f, 0.47f}, {0.36f, 0.28f, 0.02f}, {0.9f, 0.88f, 0.8f}, 0.2f);

    // the dog walks P0-P1-P2 and back
    const glm::vec2 P0(k.x0 + 0.5f, o + 1.3f), P1(k.x1 + 3.6f, o + 1.3f), P2(k.x1 + 3.6f, k.y0 + 1.5f);
    const float la = glm::length(P1 - P0), lb = glm::length(P2 - P1);
    // A round trip takes 20 seconds, and s is the distance covered, peeled off leg by leg. With la
    // = 10 and lb = 6, t = 15 gives 24, then 14, 8 and 2, so the dog is 2 units from P1 on its way
    // to P0.
    float s = std::fmod(t * 0.05f, 1.0f) * 2 * (la + lb);
    glm::vec2 from = P0, to = P1;
    float len = la;
    if (s >= la) {
        s -= la, from = P1, to = P2, len = lb;
        if (s >= lb) {
            s -= lb, from = P2, to = P1;
            if (s >= lb) s -= lb, from = P1, to = P0, len = la;
        }
    }
    // The lower limit on len prevents a division by zero when a leg has no length, and the next
    // line picks a fixed direction then, because normalising a zero vector gives no usable result.
    const glm::vec2 dogAt = glm::mix(from, to, std::clamp(s / std::max(len, 1e-4f), 0.0f, 1.0f));
    const glm::vec2 dd = glm::length(to - from) > 0 ? glm::normalize(to - from) : glm::vec2(1, 0);
    const bool sitting = std::fmod(t * 0.23f, 1.0f) < 0.35f;
    const glm::mat4 F = glm::rotate(glm::translate(glm::mat4(1), {dogAt, 0}), std::atan2(dd.y, dd.x), {0, 0, 1});
    // Turns a point given in the dog's axes into a world position. The shapes also need yaw, since
    // this moves only their centres.
    auto at = [&](const glm::vec3& p) { return glm::vec3(F * glm::vec4(p, 1)); };
    const float yaw = std::atan2(dd.y, dd.x);
    const glm::vec3 fur(0.78f, 0.52f, 0.26f);
    SphereAt(b, at({0, 0, sitting ? 0.2f : 0.24f}), {0.46f, 0.22f, sitting ? 0.26f : 0.2f}, fur, 10, yaw);
    const float headZ = sitting ? 0.38f : 0.32f;
    SphereAt(b, at({0.28f, 0, headZ}), {0.18f, 0.18f, 0.16f}, fur, 10, yaw);
    for (int e = -1; e <= 1; e += 2) BoxAt(b, at({0.28f, 0.06f * e, headZ + 0.1f}), {0.04f, 0.05f, 0.07f}, {0.624f, 0.416f, 0.208f}, yaw);
    if (!sitting) {
        for (int i = 0; i < 4; ++i) {
            const float x0 = i < 2 ? 0.15f : -0.15f, y0 = i % 2 == 0 ? -0.07f : 0.07f;
            b.Rod(at({x0, y0, 0.2f}), at({x0 + std::sin(i * 1.6f + 9 * t) * 0.05f, y0, 0.02f}), 0.12f, {0.702f, 0.468f, 0.234f});
        }
    }
    b.Rod(at({-0.22f, 0, sitting ? 0.16f : 0.26f}), at({-0.46f, std::sin(3.1f * t) * 0.175f, sitting ? 0.1f : 0.42f}), 0.1f,
          {0.663f, 0.442f, 0.221f});

    // pigeons
    for (int i = 0; i < 6; ++i) {
        const float a = i * 1.7f;
        glm::vec3 p;
        float heading, peck = 0;
        if (fans) {
            // Startled birds circle at radius 1.4 to 1.8, and a quarter turn added to the angle
            // makes them face along the circle.
            const float e = 1.4f * t + a, r = 1.4f + (i % 3) * 0.2f;
            p = {cx + 0.6f + std::cos(e) * r, o + 1.5f + std::sin(e) * r, 2.4f + 0.3f * std::sin(2 * e)};
            heading = e + kPi / 2;
        } else {
            p = {cx + 0.6f + std::cos(a) * 0.7f, o + 1.5f + std::sin(1.3f * a) * 0.5f, 0};
            heading = a + std::sin(0.6f * t + a) * 0.8f;
            // Cutting off the negative half of the sine makes the head dip, then rest for an equal
            // time.
            peck = std::max(std::sin(3 * a + 5 * t), 0.0f) * 0.06f;
        }
        const glm::mat4 G = glm::rotate(glm::translate(glm::mat4(1), p), heading, {0, 0, 1});
        auto g = [&](const glm::vec3& q) { return glm::vec3(G * glm::vec4(q, 1)); };
        SphereAt(b, g({0, 0, 0.1f}), {0.24f, 0.14f, 0.14f}, {0.56f, 0.58f, 0.62f}, 8, heading);
        SphereAt(b, g({0.12f, 0, 0.17f - peck}), {0.09f, 0.08f, 0.09f}, {0.448f, 0.464f, 0.496f}, 8, heading);
        if (fans)
            for (int w = -1; w <= 1; w += 2) BoxAt(b, g({0, 0.16f * w, 0.12f}), {0.16f, 0.22f, 0.02f}, {0.504f, 0.522f, 0.558f}, heading);
    }
}

void Renderer::DrawCafe(Builder& b, const DataSet& data, const Kitchen& k, const glm::vec2& c, const StreetState& street) {
    const float t = time;
    BoxAt(b, {c.x + 0.13f, c.y, 2.62f}, {0.14f, 0.1f, 0.1f}, {0.2f, 0.22f, 0.22f});
    BoxAt(b, {c.x + 0.3f, c.y, 2.62f}, {0.3f, 0.84f, 0.56f}, {0.12f, 0.13f, 0.14f});
    BoxAt(b, {c.x + 0.12f, c.y, 2.97f}, {0.08f, 1.3f, 0.14f}, {0.26f, 0.44f, 0.36f});
    DrawMatchScreen(b, {c.x + 0.455f, c.y, 2.62f}, {0, 1, 0}, {0, 0, 1}, 0.72f, 0.44f, street, 3);
    const bool cheering = street.waveFlags && street.windowSeconds < 15;
    for (int i = 0; i < 4; ++i) {
        const float px = c.x + 0.6f, py = c.y + (i - 1.5f) * 1.05f;
        if (i % 2 == 0) {
            {
                MaterialScope m(b, 0.62f, 0);
                CylinderAt(b, {px, py + 0.52f, 0.62f}, {0.46f, 0.46f, 0.04f}, {0.72f, 0.74f, 0.72f}, 6);
            }
            CylinderAt(b, {px, py + 0.52f, 0.31f}, {0.06f, 0.06f, 0.62f}, {0.3f, 0.3f, 0.3f}, 6);
            MaterialScope m(b, 0.8f, 0);
            CylinderAt(b, {px + 0.08f, py + 0.6f, 0.7f}, {0.07f, 0.07f, 0.12f}, {0.6f, 0.32f, 0.16f}, 6);
        }
        BoxAt(b, {px + 0.08f, py, 0.22f}, {0.4f, 0.4f, 0.06f}, {0.55f, 0.38f, 0.24f});
        for (float lx : {px - 0.14f, px + 0.26f})
            for (float ly : {py - 0.16f, py + 0.16f}) BoxAt(b, {lx, ly, 0.1f}, {0.04f, 0.04f, 0.2f}, {0.385f, 0.266f, 0.168f});
        // The fourth seat is taken only on match days. The check comes after the stool is drawn,
        // so the empty stool remains.
        if (i == 3 && !street.matchDay) continue;
        // The hash depends on the seat alone, so the same guest sits there in every frame.
        const uint32_t h = Mix(SlotB(i) ^ 0x076A0CDFu);
        GuestPose pose;
        pose.position = {px + (cheering ? -0.05f : 0.05f), py};
        pose.facing = kPi;
        pose.seated = !cheering;
        pose.cheering = cheering;
        // Remembers where the guest's vertices begin, so that the loop below can raise just this
        // guest and not the furniture. Indices are used because the buffer may move in memory as
        // it grows.
        const size_t mark = b.out->size();
        DrawGuest(b, data, k, StreetFigure(StreetId(h, 400), i), NoType(), 0, false, &pose);
        if (cheering) {
            // The absolute value keeps the jump between 0 and 0.22, so guests never sink below
            // their starting height.
            const float lift = std::fabs(std::sin(7 * t + 1.7f * i)) * 0.22f;
            for (size_t v = mark; v < b.out->size(); ++v) (*b.out)[v].position.z += lift;
            if (i % 2 == 1) WavingFlag(b, {px - 0.2f, py + 0.32f, 1.3f}, 0.6f, static_cast<float>(i));
        }
    }
    const glm::vec3 pipe(c.x + 0.55f, c.y - 2.15f, 0);
    {
        MaterialScope m(b, 0.8f, 0);
        SphereAt(b, pipe + glm::vec3(0, 0, 0.18f), {0.26f, 0.26f, 0.3f}, {0.5f, 0.64f, 0.6f}, 6);
    }
    {
        MaterialScope m(b, 0.55f, 0);
        CylinderAt(b, pipe + glm::vec3(0, 0, 0.52f), {0.07f, 0.07f, 0.44f}, {0.72f, 0.55f, 0.22f}, 6);
    }
    if (overlayBuilder) {
        for (int j = 0; j < 3; ++j) {
            // Each puff repeats about every 2.9 seconds, a third of a cycle from the next, rising
            // from 0.86 to 1.66 while growing from 0.1 to 0.26.
            const float f = std::fmod(0.33f * j + 0.35f * t, 1.0f);
            SphereAt(*overlayBuilder, {pipe.x + std::sin(t + j) * 0.1f, pipe.y, f * 0.8f + 0.86f}, glm::vec3(f * 0.16f + 0.1f),
                     {0.9f, 0.9f, 0.86f}, 8);
        }
    }
}

}  // namespace Tamsek

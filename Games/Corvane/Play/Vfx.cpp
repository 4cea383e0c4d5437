/*
 * Turns gameplay events and player movement into short-lived particles, sparks, rings and ribbon
 * trails, and draws them as textured quads cut from one atlas. Update only spawns effects;
 * UpdateTrails samples the trail and also ages, moves and removes everything spawned, so effects
 * expire only while it keeps being called. Draw calls Build, which turns the live effects into
 * world-space triangles in two vertex lists, one alpha blended and one additive, and then uploads
 * and draws each list that has vertices. Init has to succeed and find the atlas first, otherwise
 * Draw returns at once while spawning and ageing still work.
 */
#include "Games/Corvane/Play/Vfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {

using V3 = glm::vec3;
constexpr float kTau = 6.2831853f;
const V3 kUp(0, 0, 1), kWarm(1.0f, 0.98f, 0.92f), kOrange(1.0f, 0.42f, 0.14f), kIce(0.72f, 0.98f, 1.0f);

// A right-angled set of unit vectors: d along the requested axis, e1 and e2 spanning the plane
// across it. Bursts and sparks fan out in that plane, and rings lie in it.
struct Frame {
    V3 d, e1, e2;
};
// Only the direction of D survives, and a vector of length 0.1 or less counts as straight up, so
// an event with no direction still gets a usable frame.
Frame AxisFrame(V3 D) {
    const float len = glm::length(D);
    const V3 d = len > 0.1f ? D / len : kUp;
    // The helper axis must not be parallel to d, or the cross product would be zero and normalize
    // would divide by zero. For D = (0, 0, 0.55), d.z is 1, so X is chosen, giving e1 = (0, 1, 0)
    // and e2 = (-1, 0, 0).
    const V3 aux = std::abs(d.z) < 0.8f ? kUp : V3(1, 0, 0);
    const V3 e1 = glm::normalize(glm::cross(d, aux));
    return {d, e1, glm::cross(d, e1)};
}

// Drops the entries that have reached their life and keeps the order of the rest. It works on a
// vector of a type with age and life, which particles, sparks and rings share; the trail is
// trimmed from its old end instead.
template <class T>
void Compact(std::vector<T>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const T& r) { return r.age >= r.life; }), list.end());
}

}  // namespace

// The GL context that made these objects must still be current here. A zero name means Init never
// got as far as creating that object.
Vfx::~Vfx() {
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
}

// Steps a linear congruential generator and returns a float from 0 up to but not including 1. With
// a 32-bit state the shift leaves the upper 24 bits, which a float holds exactly, and the factor
// is 2^-24. The same state gives the same sequence, so adding or reordering calls changes the look
// of whatever spawns afterwards.
float Vfx::Random() {
    random = random * 1664525u + 1013904223u;
    return static_cast<float>(random >> 8) * (1.0f / 16777216.0f);
}

// Needs a current GL context. Exceptions derived from std::exception end here as a warning on
// stderr with ready false, so the game carries on without effects.
void Vfx::Init(const Vorn::Games::GameSpec& spec) {
    try {
        program = std::make_shared<ShaderProgram>();
        GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
        // Deletes both shader objects when the try block ends, including when loading, compiling
        // or linking throws. After a successful link the program keeps working, because GL holds
        // an attached shader until it is detached or its program goes away. The members are
        // references, so the ids used are those current at the end of the scope.
        struct Guard {
            GLuint& a;
            GLuint& b;
            ~Guard() {
                glDeleteShader(a);
                glDeleteShader(b);
            }
        } guard{vs, fs};
        const auto shaders = Vorn::Package::AssetPath(spec.dir / "Shaders");
        Vorn::Gl::LoadShaderSource(&vs, shaders / "corvane_vfx.vert");
        Vorn::Gl::LoadShaderSource(&fs, shaders / "corvane_vfx.frag");
        Vorn::Gl::CompileShader(&vs);
        Vorn::Gl::CompileShader(&fs);
        glAttachShader(program->program, vs);
        glAttachShader(program->program, fs);
        program->Link();
        const auto atlasPath = Vorn::Package::AssetPath(spec.dir / "Models" / "tex_vfx_atlas.png");
        // A missing atlas is not an error: the buffers below are still created, but ready ends up
        // false and nothing is drawn.
        if (Vorn::Package::Exists(atlasPath)) {
            atlas = std::make_unique<Texture2D>(atlasPath.string(), GL_RGBA);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, atlas->id);
            // Clamping stops filtering at the outer border of the atlas from wrapping round to the
            // opposite edge.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            Vorn::Gl::MakeMipChain();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glEnableVertexAttribArray(0);
        // The stride of 36 bytes is nine floats: position at 0, texture coordinates at 12, colour
        // with alpha at 20. This must match the member order and size of VfxVertex and the
        // attribute locations in the vertex shader. The vertex array remembers the buffer bound
        // during these calls, so the buffer has to be bound first.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Counted in vertices, six to a quad: room for 682 alpha quads and 1024 additive ones.
        // Build stretches the lists to this capacity every frame, so the reserve also sets how
        // much it can write before a list has to grow.
        alphaList.reserve(4096);
        additiveList.reserve(6144);
        ready = atlas != nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Corvane VFX init warning: %s\n", e.what());
        ready = false;
    }
}

// Removes all live effects and restarts the sampling timer. The random state is left alone, so the
// sequence continues across a clear.
void Vfx::Clear() {
    trail.clear();
    particles.clear();
    sparks.clear();
    rings.clear();
    trailTimer = 0.0f;
}

// Adds one additive camera-facing quad that grows from startSize to endSize, both half extents,
// over life seconds. It starts at a random angle and spins at up to 4 radians per second either
// way.
void Vfx::SpawnFlash(V3 p, V3 color, float startSize, float endSize, float life, int cell, float gain) {
    VfxParticle q;
    q.pos = p;
    q.color = color;
    q.life = life;
    q.startSize = startSize;
    q.endSize = endSize;
    q.gain = gain;
    q.drag = 1.0f;
    q.cell = cell;
    q.additive = true;
    q.angle = 6.283f * Random();
    q.spin = 8.0f * Random() - 4.0f;
    particles.push_back(q);
}

// The same as SpawnFlash with a gain of 1, but life comes before the sizes here and after them
// there. All are floats, so swapped arguments compile without complaint.
void Vfx::SpawnGlow(V3 p, V3 color, float life, float startSize, float endSize, int cell) {
    SpawnFlash(p, color, startSize, endSize, life, cell, 1.0f);
}

// Stores the ring as given; its frame is worked out from normal in Build, so normal need not have
// unit length.
void Vfx::SpawnRing(V3 p, V3 normal, V3 color, float life, float startSize, float endSize, float alpha) {
    VfxRing r;
    r.pos = p;
    r.normal = normal;
    r.color = color;
    r.life = life;
    r.startSize = startSize;
    r.endSize = endSize;
    r.alpha = alpha;
    rings.push_back(r);
}

// Throws count alpha-blended puffs outwards in a circle across axis, with a smaller push along it.
// A count of zero or less does nothing.
void Vfx::SpawnBurst(V3 p, V3 axis, V3 color, int count, float speed, float scale) {
    if (count <= 0) return;
    const Frame f = AxisFrame(axis);
    const int n = std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        // Puffs are spread evenly and then jittered by up to 0.22 radians, so the circle has no
        // large gaps. With a count of 10 the step is about 0.63 radians, wider than two opposite
        // jitters together, so neighbours keep their order.
        const float theta = 0.44f * Random() - 0.22f + kTau * i / n;
        const float s = (0.75f + 0.5f * Random()) * speed;
        const float h = 0.06f + 0.1f * Random();
        // The push along the axis is 18 to 42 percent of this puff's own outward speed, so fast
        // puffs also rise faster.
        const float k = (0.18f + 0.24f * Random()) * s;
        VfxParticle q;
        q.life = 0.3f + 0.16f * Random();
        q.angle = 6.283f * Random();
        q.spin = 4.8f * Random() - 2.4f;
        const V3 w = std::cos(theta) * f.e1 + std::sin(theta) * f.e2;
        q.pos = p + h * f.d + 0.08f * scale * w;
        q.vel = s * w + k * f.d;
        q.color = color;
        q.startSize = 0.26f * scale;
        q.endSize = 0.78f * scale;
        q.gain = 0.84f;
        // Strong drag makes the puffs shoot out and then hang: speed falls by a factor of e about
        // every 0.19 seconds, so one leaving at 4.4 covers roughly 0.85 units at most.
        q.drag = 5.2f;
        q.cell = i % 2 ? 1 : 7;
        q.additive = false;
        particles.push_back(q);
    }
}

// Sprays streaks in a hollow cone around axis, alternating the two colours with the even one
// first. Only the direction of axis counts, so callers aim the cone by adding vectors before the
// call.
void Vfx::SpawnSparks(V3 p, V3 axis, V3 odd, V3 even, int count, float minSpeed, float maxSpeed, float scale) {
    const Frame f = AxisFrame(axis);
    for (int i = 0; i < count; ++i) {
        const float theta = kTau * Random();
        // The sideways part q runs from 0.28 to 1.05 and the axial part v from 0.45 to 1.15, which
        // puts sparks between about 14 and 67 degrees off the axis. As v is never zero, the
        // normalize below never receives a zero vector.
        const float q = 0.28f + 0.77f * Random();
        const float v = 0.45f + 0.7f * Random();
        const float speed = minSpeed + Random() * (maxSpeed - minSpeed);
        VfxSpark s;
        s.life = 0.18f + 0.16f * Random();
        s.length = (0.36f + 0.26f * Random()) * scale;
        s.width = (0.065f + 0.045f * Random()) * scale;
        const V3 dir = glm::normalize(q * (std::cos(theta) * f.e1 + std::sin(theta) * f.e2) + v * f.d);
        s.pos = p + 0.05f * f.d;
        s.vel = dir * speed;
        s.color = i % 2 ? odd : even;
        s.gravity = 19.0f;
        sparks.push_back(s);
    }
}

// Maps each event's kind to a fixed recipe of spawns, with P as the place and D as the direction.
// What value means depends on the kind: a flag, a threshold, a level or a bit. Nothing is aged
// here.
void Vfx::Update(const std::vector<GameEvent>& events, const Style& st, const World& world) {
    const V3 hi = st.vfx_spark_hi, lo = st.vfx_spark_lo, dust = st.vfx_dust, cyan = st.vfx_cyan;
    const float F = world.travel.flash_size, G = world.travel.flash_gain;
    for (const GameEvent& e : events) {
        const V3 P(e.x, e.y, e.z), D(e.a, e.b, e.c);
        const bool v = e.value != 0;
        switch (e.kind) {
        case 1:
            SpawnBurst(P + V3(0, 0, 0.12f), kUp, dust, 10, 4.4f, 1.25f);
            SpawnSparks(P + V3(0, 0, 0.22f), D + V3(0, 0, 0.45f), hi, lo, 12, 4.5f, 9.5f, 0.95f);
            // Where F and G are passed, the flash takes its full size and gain from the travel
            // settings and starts at 28 percent of that size; the other flashes use fixed sizes.
            SpawnFlash(P + 0.1f * D + V3(0, 0, 0.25f), hi, 0.28f * F, F, 0.16f, 0, G);
            break;
        case 2:
            SpawnBurst(P + V3(0, 0, 0.15f), kUp, dust, 7, 3.2f, 1.05f);
            SpawnSparks(P + V3(0, 0, 0.3f), D + V3(0, 0, 0.8f), cyan, hi, 10, 4.0f, 8.5f, 0.9f);
            SpawnGlow(P + V3(0, 0, 0.35f), kIce, 0.16f, 0.3f, 1.1f, 4);
            break;
        case 3:
            SpawnFlash(P + 0.08f * D, hi, 0.28f * F, F, 0.12f, 0, G);
            // Subtracting from z tips the cone downwards. With D = (1, 0, 0) the axis becomes
            // (0.65, 0, -0.45), about 35 degrees below the horizontal.
            SpawnSparks(P + 0.06f * D, 0.65f * D - V3(0, 0, 0.45f), hi, kOrange, 9, 4.0f, 9.2f, 0.9f);
            break;
        case 4:
            SpawnFlash(P + V3(0, 0, 0.65f), hi, 0.45f, 1.45f, 0.2f, 4, 1.0f);
            SpawnSparks(P + V3(0, 0, 0.55f), D + V3(0, 0, 0.7f), cyan, hi, 12, 4.5f, 9.5f, 1.0f);
            SpawnBurst(P + V3(0, 0, 0.4f), D, dust, 6, 3.0f, 0.95f);
            break;
        case 5:
            SpawnRing(P + 0.12f * D, D, cyan, 0.26f, 0.3f, 2.25f, 0.8f);
            SpawnFlash(P + 0.08f * D, hi, 0.28f, 0.88f, 0.14f, 0, 0.82f);
            SpawnSparks(P, 1.1f * D + V3(0, 0, 0.55f), hi, cyan, 14, 5.5f, 11.5f, 1.0f);
            SpawnBurst(P, D, dust, 7, 3.6f, 0.95f);
            break;
        case 6:
            SpawnRing(P + 0.12f * D, D, cyan, 0.3f, 0.35f, 2.85f, 1.0f);
            SpawnGlow(P + 0.1f * D, kIce, 0.22f, 0.55f, 1.85f, 0);
            break;
        case 7: SpawnBurst(P, D, dust, 6, 2.6f, 0.9f); break;
        case 8: SpawnBurst(P + V3(0, 0, 0.08f), kUp, dust, 7, 2.9f, 0.92f); break;
        case 9:
            SpawnRing(P + V3(0, 0, 0.45f), kUp, cyan, 0.22f, 0.25f, 1.75f, 0.88f);
            SpawnGlow(P + V3(0, 0, 0.22f), kIce, 0.16f, 0.32f, 1.05f, 4);
            SpawnBurst(P + V3(0, 0, 0.1f), kUp, dust, 6, 2.8f, 0.88f);
            break;
        case 10:
            SpawnBurst(P + V3(0, 0, 0.08f), kUp, dust, 8, 3.6f, 1.1f);
            SpawnSparks(P + V3(0, 0, 0.12f), V3(0, 0, 0.55f), hi, kOrange, 14, 4.5f, 10.0f, 0.95f);
            SpawnFlash(P + V3(0, 0, 0.15f), hi, 0.28f, 0.9f, 0.15f, 0, 1.0f);
            break;
        case 11:
            SpawnFlash(P, hi, 0.28f, 0.9f, 0.14f, 4, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.7f), hi, kOrange, 8, 3.5f, 7.5f, 0.85f);
            break;
        case 12:
            SpawnFlash(P, kIce, 0.18f, 0.55f, 0.1f, 0, 1.0f);
            SpawnFlash(P, cyan, 0.24f, 0.62f, 0.11f, 5, 0.75f);
            break;
        case 13:
            SpawnRing(P, D, kIce, 0.24f, 0.22f, 1.85f, 0.95f);
            SpawnFlash(P, hi, 0.48f, 1.55f, 0.18f, 4, 1.0f);
            SpawnSparks(P, D, kIce, hi, 14, 5.5f, 11.5f, 1.0f);
            break;
        case 14:
            SpawnRing(P, D, hi, 0.2f, 0.2f, 1.5f, 0.9f);
            SpawnFlash(P, hi, 0.42f, 1.3f, 0.16f, 4, 1.0f);
            SpawnSparks(P, D, hi, kOrange, 12, 5.0f, 10.5f, 0.95f);
            break;
        case 15:
            if (v) {
                SpawnFlash(P + 0.06f * D, hi, 0.26f, 1.25f, 0.14f, 4, 1.0f);
                SpawnSparks(P, D, hi, kOrange, 12, 3.5f, 8.5f, 0.85f);
            } else {
                SpawnFlash(P + 0.06f * D, kIce, 0.26f, 0.72f, 0.14f, 4, 1.0f);
                SpawnSparks(P, D, kIce, kOrange, 6, 3.5f, 8.5f, 0.85f);
            }
            break;
        case 16:
            SpawnFlash(P, hi, 0.35f, v ? 1.45f : 0.95f, 0.16f, 4, 1.0f);
            SpawnSparks(P, D, hi, kOrange, v ? 14 : 8, 4.5f, 10.5f, 0.95f);
            break;
        case 17:
        case 18:
            SpawnRing(P, kUp, hi, 0.32f, 0.35f, 2.95f, 0.95f);
            SpawnFlash(P, kWarm, 0.65f, 2.35f, 0.24f, 4, 1.0f);
            SpawnFlash(P, kOrange, 0.85f, 2.8f, 0.28f, 5, 0.85f);
            SpawnSparks(P, V3(0, 0, 0.5f), hi, kOrange, 22, 6.0f, 14.0f, 1.15f);
            SpawnBurst(P, kUp, dust, 10, 4.8f, 1.35f);
            break;
        case 20: SpawnFlash(P, kIce, 0.28f, 0.92f, 0.16f, 0, 1.0f); break;
        case 21:
            SpawnFlash(P, kOrange, 0.45f, 1.4f, 0.2f, 4, 1.0f);
            SpawnSparks(P, D, kOrange, hi, 12, 4.0f, 9.5f, 0.95f);
            break;
        case 22:
            SpawnRing(P, D, hi, 0.22f, 0.24f, 1.65f, 0.9f);
            SpawnFlash(P, kOrange, 0.38f, 1.15f, 0.16f, 4, 1.0f);
            break;
        case 23:
            SpawnRing(P, kUp, hi, 0.32f, 0.4f, 3.2f, 1.0f);
            SpawnFlash(P, kWarm, 0.72f, 2.3f, 0.22f, 4, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.6f), hi, kOrange, 22, 6.5f, 14.5f, 1.2f);
            SpawnBurst(P, kUp, dust, 10, 5.2f, 1.3f);
            break;
        case 24:
            SpawnBurst(P, kUp, dust, 7, 3.6f, 0.95f);
            SpawnGlow(P + V3(0, 0, 0.2f), kIce, 0.14f, 0.24f, 0.78f, 0);
            break;
        case 25:
            // Here value is a threshold, not a flag: 0 to 2 give the small icy hit, 3 and above
            // the larger orange one with twice the sparks.
            if (e.value < 3) {
                SpawnFlash(P, kIce, 0.35f, 0.92f, 0.14f, 4, 1.0f);
                SpawnSparks(P, D, hi, kIce, 6, 4.0f, 9.0f, 0.9f);
            } else {
                SpawnFlash(P, kOrange, 0.35f, 1.45f, 0.14f, 4, 1.0f);
                SpawnSparks(P, D, hi, kOrange, 12, 4.0f, 9.0f, 0.9f);
            }
            break;
        case 26:
            SpawnFlash(P, kIce, 0.4f, 1.25f, 0.16f, 0, 1.0f);
            SpawnSparks(P, D, kIce, kWarm, 10, 4.5f, 10.0f, 0.95f);
            break;
        case 27:
            SpawnRing(P, kUp, kIce, 0.4f, 0.5f, 4.4f, 1.0f);
            SpawnFlash(P, kWarm, 0.9f, 3.0f, 0.3f, 4, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.8f), kIce, hi, 26, 7.0f, 16.0f, 1.3f);
            SpawnBurst(P, kUp, dust, 12, 5.6f, 1.45f);
            break;
        case 28:
            // The ring and the dust start 1.4 below the event point, while the flash stays on it.
            SpawnRing(P - V3(0, 0, 1.4f), kUp, kOrange, 0.45f, 0.75f, 5.5f, 1.0f);
            SpawnFlash(P, kOrange, 1.1f, 3.6f, 0.32f, 4, 1.0f);
            SpawnBurst(P - V3(0, 0, 1.4f), kUp, dust, 14, 6.8f, 1.65f);
            break;
        case 29:
            SpawnRing(P, D, hi, 0.32f, 0.4f, 3.1f, 1.0f);
            SpawnFlash(P, kWarm, 0.75f, 2.4f, 0.24f, 4, 1.0f);
            SpawnSparks(P, D, hi, kIce, 22, 6.5f, 15.0f, 1.25f);
            break;
        case 30:
            SpawnFlash(P, V3(0.72f, 0.88f, 1.0f), 0.25f, 0.78f, 0.13f, 0, 1.0f);
            SpawnSparks(P, D, V3(0.75f, 0.92f, 1.0f), kWarm, 7, 3.5f, 8.0f, 0.8f);
            break;
        case 31:
            SpawnFlash(P + V3(0, 0, 0.35f), hi, 0.9f, 2.9f, 0.26f, 4, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.75f), hi, kOrange, 26, 7.0f, 16.0f, 1.3f);
            SpawnBurst(P, kUp, dust, 14, 7.2f, 1.65f);
            break;
        case 32:
            SpawnRing(P, kUp, hi, 0.52f, 0.75f, 6.5f, 1.0f);
            SpawnRing(P + V3(0, 0, 0.6f), kUp, kIce, 0.44f, 0.55f, 5.2f, 0.95f);
            SpawnFlash(P, kWarm, 1.2f, 3.8f, 0.36f, 4, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.65f), hi, kIce, 32, 7.5f, 17.5f, 1.35f);
            SpawnBurst(P, kUp, dust, 14, 6.4f, 1.75f);
            break;
        case 33: SpawnSparks(P, kUp, hi, kIce, 20, 3.5f, 7.5f, 1.0f); break;
        case 34:
            SpawnRing(P, kUp, kIce, 0.34f, 0.45f, 3.6f, 1.0f);
            SpawnRing(P + V3(0, 0, 0.55f), kUp, hi, 0.28f, 0.3f, 2.6f, 0.92f);
            SpawnSparks(P, V3(0, 0, 1.6f), kIce, hi, 18, 6.5f, 14.5f, 1.15f);
            SpawnBurst(P, kUp, dust, 9, 4.4f, 1.2f);
            break;
        case 35:
            SpawnRing(P, D, hi, 0.34f, 0.95f, 4.2f, 1.0f);
            SpawnRing(P + 0.4f * D, D, kIce, 0.28f, 0.55f, 3.1f, 0.95f);
            SpawnFlash(P, kWarm, 0.7f, 2.2f, 0.2f, 4, 1.0f);
            SpawnSparks(P, 1.4f * D, hi, kIce, 20, 7.5f, 16.0f, 1.25f);
            break;
        case 36:
            SpawnRing(P, kUp, hi, 0.22f, 0.2f, 1.55f, 0.9f);
            SpawnFlash(P, hi, 0.28f * F, F, 0.16f, 0, G);
            SpawnSparks(P, V3(0, 0, 0.45f), hi, kOrange, 14, 4.8f, 10.5f, 1.0f);
            break;
        case 37:
            SpawnRing(P, kUp, kIce, 0.36f, 0.8f, 3.8f, 0.95f);
            SpawnFlash(P, kIce, 0.65f, 2.1f, 0.24f, 0, 1.0f);
            SpawnSparks(P, kUp, kIce, hi, 16, 5.5f, 12.0f, 1.15f);
            break;
        case 38: {
            const V3 foam(0.82f, 0.97f, 1.0f), sea(0.28f, 0.82f, 0.96f);
            SpawnRing(P + V3(0, 0, 0.08f), kUp, foam, 0.55f, 0.65f, 5.4f, 0.92f);
            SpawnRing(P + V3(0, 0, 0.14f), kUp, sea, 0.42f, 0.4f, 3.6f, 0.85f);
            SpawnBurst(P + V3(0, 0, 0.18f), kUp, foam, 12, 5.4f, 1.45f);
            SpawnSparks(P + V3(0, 0, 0.2f), V3(0, 0, 1.8f), foam, sea, 24, 6.0f, 14.0f, 1.1f);
            break;
        }
        case 39:
            SpawnRing(P, kUp, hi, 0.3f, 0.35f, 2.85f, 1.0f);
            SpawnFlash(P, kWarm, 0.55f, 1.65f, 0.18f, 0, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.85f), hi, kIce, 18, 6.0f, 13.5f, 1.1f);
            break;
        case 40: {
            const bool boosted = e.value >= 1;
            const V3 hue = boosted ? hi : kIce;
            SpawnRing(P, kUp, hue, 0.26f, 0.3f, boosted ? 2.6f : 1.7f, 0.92f);
            SpawnFlash(P, hue, 0.35f, boosted ? 1.55f : 0.95f, 0.16f, 0, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.7f), hue, kOrange, boosted ? 16 : 9, 4.5f, 10.5f, 0.95f);
            break;
        }
        case 41:
            SpawnRing(P, kUp, hi, 0.38f, 0.5f, 3.4f, 0.95f);
            SpawnSparks(P, V3(0, 0, 1.3f), hi, kIce, 20, 5.5f, 12.5f, 1.15f);
            break;
        case 43:
            SpawnRing(P, kUp, kIce, 0.24f, 0.25f, 1.85f, 0.9f);
            SpawnFlash(P, hi, 0.32f, 1.05f, 0.16f, 4, 1.0f);
            SpawnSparks(P, V3(0, 0, 0.8f), kIce, V3(1.0f, 0.42f, 0.18f), 12, 4.0f, 8.8f, 0.9f);
            break;
        case 44: {
            // Only the lowest bit of value picks the colour, so odd values give red-orange and
            // even ones ice.
            const V3 hue = (e.value & 1) ? V3(1.0f, 0.36f, 0.16f) : kIce;
            SpawnBurst(P, D, hue, 6, 3.4f, 0.95f);
            SpawnSparks(P, 1.4f * D + V3(0, 0, 0.4f), hue, hi, 14, 4.5f, 9.5f, 0.95f);
            break;
        }
        case 45: {
            // Levels 0, 1 and 2 or more scale sizes, burst speed and spark count together. The
            // count is truncated: 24, 30 and 37 sparks. The outer ring ends at a half extent of
            // 3.8, 4.75 or 5.89.
            const float q = e.value > 1 ? 1.55f : e.value == 1 ? 1.25f : 1.0f;
            SpawnRing(P, D, hi, 0.42f, 0.55f, 3.8f * q, 1.0f);
            SpawnRing(P + 0.2f * D, D, kIce, 0.34f, 0.35f, 2.7f * q, 0.95f);
            SpawnFlash(P, kWarm, 0.65f, 2.2f * q, 0.22f, 0, 1.0f);
            SpawnBurst(P, D, kIce, 10, 4.6f * q, 1.15f);
            SpawnSparks(P, 1.6f * D + V3(0, 0, 0.6f), V3(1.0f, 0.34f, 0.18f), hi, static_cast<int>(24.0f * q), 5.5f,
                        13.5f, 1.15f);
            break;
        }
        case 46:
            SpawnRing(P, kUp, V3(1.0f, 0.22f, 0.18f), 0.45f, 0.6f, 4.8f, 1.0f);
            SpawnSparks(P, kUp, V3(1.0f, 0.24f, 0.18f), hi, 18, 6.0f, 12.5f, 1.1f);
            break;
        default: break;  // 0, 19, 42 and anything else: no effect
        }
    }
}

// Records a trail sample while the player is in one of the listed states, then advances all
// effects by dt seconds in every state. Call it once per frame even when no trail is wanted, or
// particles, sparks and rings freeze in place.
void Vfx::UpdateTrails(const Player& player, V3 leftFoot, V3 rightFoot, V3 back, float dt) {
    const PlayerState s = player.state;
    // Foot states feed all three ribbons. The back-only states still store foot positions, but
    // BuildRibbon skips the foot ribbons for those samples.
    const bool foot = s == PlayerState::WallSprintVJet || s == PlayerState::WallLateral ||
                      s == PlayerState::DiveKick || s == PlayerState::RailGrind;
    const bool backOnly = s == PlayerState::GroundDash || s == PlayerState::RoofSideVault || s == PlayerState::DodgeRoll;
    if (foot || backOnly) {
        trailTimer += dt;
        // At most one sample is added per call, however large dt is, and the timer restarts from
        // zero. At 60 frames per second each frame passes the 0.012 threshold and adds one.
        if (trailTimer >= 0.012f) {
            trailTimer = 0.0f;
            TrailSample t;
            t.left = leftFoot;
            t.right = rightFoot;
            t.back = back;
            const bool wall = s == PlayerState::WallSprintVJet || s == PlayerState::WallLateral;
            if (wall) {
                const V3 n = player.wallNormal;
                t.normal = n;
                // Treats the wall as a plane 0.34 behind the player's position and lifts each foot
                // until it is at least 0.09 in front of it, so the ribbon does not sink into the
                // wall. A foot at depth 0.02 moves out by 0.07; one already beyond 0.09 stays put.
                const V3 plane = player.pos - 0.34f * n;
                for (V3* p : {&t.left, &t.right}) {
                    const float depth = glm::dot(*p - plane, n);
                    if (depth < 0.09f) *p += (0.09f - depth) * n;
                }
                if (s == PlayerState::WallSprintVJet) {
                    const float h = glm::length(glm::vec2(n.x, n.y));
                    // The horizontal direction along the wall: a normal of (1, 0, 0) gives (0, 1,
                    // 0). A purely vertical normal has no horizontal part to divide by, so X
                    // stands in.
                    const V3 tangent = h > 0.0f ? V3(-n.y, n.x, 0.0f) / h : V3(1, 0, 0);
                    t.spread = tangent;
                    // Feet that are close together or crossed along the tangent would merge their
                    // ribbons, so they are placed 0.3 apart around their midpoint. The tangent is
                    // perpendicular to the normal, so this keeps the wall clearance set just
                    // before.
                    if (glm::dot(t.right - t.left, tangent) < 0.26f) {
                        const V3 mid = 0.5f * (t.left + t.right);
                        t.left = mid - 0.15f * tangent;
                        t.right = mid + 0.15f * tangent;
                    }
                }
            }
            t.foot = foot;
            t.hot = s == PlayerState::DiveKick || s == PlayerState::RailGrind;
            t.life = foot ? 0.3f : 0.22f;
            // Newest samples go to the front, so the back is always the oldest. Both the trimming
            // below and the neighbour lookups in the ribbon code rely on this order.
            trail.push_front(t);
            if (trail.size() > 36) trail.pop_back();
        }
    }
    for (TrailSample& t : trail) {
        t.age += dt;
        // Pulls the two foot ribbons apart as they age, each by 2.2 units per second along spread,
        // or up to about 0.66 over a life of 0.3. Spread is assigned above only for
        // WallSprintVJet.
        if (t.foot && !t.hot) {
            t.left -= 2.2f * dt * t.spread;
            t.right += 2.2f * dt * t.spread;
        }
    }
    while (!trail.empty() && trail.back().age >= trail.back().life) trail.pop_back();
    // Drag is an exponential of dt, so two half steps slow a particle exactly as much as one full
    // step, and the frame rate does not change how fast it loses speed.
    for (VfxParticle& p : particles) {
        p.age += dt;
        p.pos += p.vel * dt;
        p.vel *= std::exp(-p.drag * dt);
        p.angle += p.spin * dt;
    }
    Compact(particles);
    const float k = std::exp(-2.0f * dt);
    // Gravity is added before the move, so it already bends the path in a spark's first step. All
    // sparks share one drag factor, computed once outside the loop.
    for (VfxSpark& s2 : sparks) {
        s2.age += dt;
        s2.vel.z -= s2.gravity * dt;
        s2.pos += s2.vel * dt;
        s2.vel *= k;
    }
    Compact(sparks);
    for (VfxRing& r : rings) r.age += dt;
    Compact(rings);
}

namespace {

// Six slots for one quad at the end of the written part of a list. The lists stand at their full
// capacity while a frame is built, so within the reserves this only hands out the next slots.
inline VfxVertex* Slots(std::vector<VfxVertex>& list, size_t& used) {
    // Growing may move the storage, so a pointer returned earlier is no longer valid after the
    // next call. With 4096 vertices and 4092 used, the next quad needs 4098, so the list doubles
    // to 8192; the larger capacity then serves later frames too.
    if (used + 6 > list.size()) list.resize(std::max(list.size() * 2, used + 6));
    VfxVertex* v = list.data() + used;
    used += 6;
    return v;
}

// Corners go round the quad in order, and the triangles are a, b, c and a, c, d. Corner a gets
// (u0, v0) and c gets (u1, v1), so a to b runs along u and a to d along v.
[[gnu::always_inline]] inline void PushQuad(std::vector<VfxVertex>& list, size_t& used, V3 a, V3 b, V3 c, V3 d, float u0, float v0, float u1,
                     float v1, glm::vec4 k) {
    VfxVertex* v = Slots(list, used);
    // The shared corners are written from their values, not copied back out of the list: a read
    // of a vertex just stored in pieces waits for those stores to land.
    const VfxVertex first{a.x, a.y, a.z, u0, v0, k.r, k.g, k.b, k.a};
    const VfxVertex third{c.x, c.y, c.z, u1, v1, k.r, k.g, k.b, k.a};
    v[0] = first;
    v[1] = {b.x, b.y, b.z, u1, v0, k.r, k.g, k.b, k.a};
    v[2] = third;
    v[3] = first;
    v[4] = third;
    v[5] = {d.x, d.y, d.z, u0, v1, k.r, k.g, k.b, k.a};
}

}  // namespace

// Returns the unit vector across ribbon k at sample j, where k is 0 for the left foot, 1 for the
// right and 2 for the back. The parameter dir is the segment's own direction, used at the ends of
// the trail or when the neighbours are unsuitable.
V3 Vfx::RibbonSide(int k, int j, V3 dir, V3 eye, V3 up, V3 right) const {
    const auto point = [&](int i) { return k == 0 ? trail[i].left : k == 1 ? trail[i].right : trail[i].back; };
    if (j > 0 && j < static_cast<int>(trail.size()) - 1) {
        // Taking the direction from both neighbours gives the two segments that meet at sample j
        // the same side vector, so their edges join without a crack. Neighbours that nearly
        // coincide or lie 4.5 or more apart are ignored.
        const V3 dd = point(j + 1) - point(j - 1);
        const float len = glm::length(dd);
        if (len > 0.01f && len < 4.5f) dir = dd / len;
    }
    V3 N = trail[j].normal;
    if (k == 2) {
        // The back ribbon turns its face to the camera, whereas the foot ribbons use the normal
        // stored with the sample.
        const V3 toEye = eye - trail[j].back;
        N = glm::length(toEye) > 0.0f ? glm::normalize(toEye) : kUp;
    }
    V3 side = glm::cross(dir, N);
    // The cross product vanishes when the ribbon runs along N or when N is zero. Camera up is
    // tried next, and the camera's right vector is the last resort, so the result is never a
    // division by zero.
    if (glm::length(side) < 0.05f) side = glm::cross(dir, up);
    const float len = glm::length(side);
    return len > 0.0001f ? side / len : right;
}

// Adds one additive quad per pair of neighbouring samples. Width, colour, opacity and texture
// position are computed at each end from that sample's own age, and the GPU blends between them.
void Vfx::BuildRibbon(int k, V3 colour, float newWidth, float oldWidth, float gain, V3 eye, V3 up, V3 right,
                      size_t& used) {
    const auto point = [&](int i) { return k == 0 ? trail[i].left : k == 1 ? trail[i].right : trail[i].back; };
    for (int i = 0; i + 1 < static_cast<int>(trail.size()); ++i) {
        // A foot segment needs foot samples at both ends, which keeps the ribbon from bridging
        // into a back-only move.
        if (k < 2 && !(trail[i].foot && trail[i + 1].foot)) continue;
        const V3 P[2] = {point(i), point(i + 1)};
        const float len = glm::length(P[1] - P[0]);
        // Very short segments have no reliable direction, and the check also keeps the division
        // below from dividing by zero. Long ones come from jumps in position or pauses in sampling
        // and would show as a stray streak.
        if (len < 0.006f || len > 2.8f) continue;
        const V3 dir = (P[1] - P[0]) / len;
        V3 lo[2], hiEdge[2];
        float u[2];
        glm::vec4 c[2];
        for (int s = 0; s < 2; ++s) {
            const TrailSample& t = trail[i + s];
            const float tj = std::clamp(t.age / std::max(t.life, 0.01f), 0.0f, 1.0f);
            // Half the width at this age. With 0.14 and 0.32, a sample halfway through its life
            // gets 0.115, a full width of 0.23.
            const float h = 0.5f * ((1.0f - tj) * newWidth + tj * oldWidth);
            const V3 side = RibbonSide(k, i + s, dir, eye, up, right);
            const V3 o = k < 2 ? 0.045f * t.normal : V3(0.0f);
            u[s] = 0.504f * (1.0f - tj) + 0.746f * tj;
            // Hot samples ignore the passed colour and cool from yellow to deep orange. This
            // applies to the back ribbon as well.
            const V3 col = t.hot ? V3(1.0f, 0.85f * (1.0f - tj) + 0.3f * tj, 0.3f * (1.0f - tj) + 0.12f * tj) : colour;
            c[s] = glm::vec4(col, (1.0f - tj) * gain);
            lo[s] = P[s] + o - h * side;
            hiEdge[s] = P[s] + o + h * side;
        }
        VfxVertex* v = Slots(additiveList, used);
        const VfxVertex first{lo[0].x, lo[0].y, lo[0].z, u[0], 0.008f, c[0].r, c[0].g, c[0].b, c[0].a};
        const VfxVertex third{hiEdge[1].x, hiEdge[1].y, hiEdge[1].z, u[1], 0.492f, c[1].r, c[1].g, c[1].b, c[1].a};
        v[0] = first;
        v[1] = {lo[1].x, lo[1].y, lo[1].z, u[1], 0.008f, c[1].r, c[1].g, c[1].b, c[1].a};
        v[2] = third;
        v[3] = first;
        v[4] = third;
        v[5] = {hiEdge[0].x, hiEdge[0].y, hiEdge[0].z, u[0], 0.492f, c[0].r, c[0].g, c[0].b, c[0].a};
    }
}

// Rebuilds both vertex lists from the live effects without changing those effects.
void Vfx::Build(const Style& st, const glm::mat4& view, V3 eye, const Boss& boss, const World& world) {
    // Both lists stand at their capacity while the frame is written, then are cut to what was used.
    alphaList.resize(alphaList.capacity());
    additiveList.resize(additiveList.capacity());
    size_t alphaUsed = 0, additiveUsed = 0;
    // The first two rows of the view rotation are the camera's right and up axes in world space.
    // GLM indexes by column first, so a row is collected across three columns.
    const V3 R(view[0][0], view[1][0], view[2][0]), U(view[0][1], view[1][1], view[2][1]);
    const float G = world.travel.flash_gain;
    // Age as a fraction of life, from 0 to 1. The floor of 0.01 prevents division by a zero life.
    const auto T = [](float age, float life) { return std::clamp(age / std::max(life, 0.01f), 0.0f, 1.0f); };
    if (trail.size() >= 2) {
        BuildRibbon(0, st.vfx_ribbon, 0.14f, 0.32f, world.travel.trail_gain, eye, U, R, additiveUsed);
        BuildRibbon(1, st.vfx_ribbon, 0.14f, 0.32f, world.travel.trail_gain, eye, U, R, additiveUsed);
        BuildRibbon(2, st.vfx_cyan, 0.26f, 0.06f, 0.8f, eye, U, R, additiveUsed);
    }
    for (const VfxParticle& p : particles) {
        const float t = T(p.age, p.life);
        // Additive quads stay bright for longer than dust: halfway through life the factor is 0.75
        // for them and 0.5 for dust.
        float alpha = p.additive ? (1.0f - t * t) * G : 1.0f - t;
        alpha *= p.gain;
        if (alpha <= 0.01f) continue;
        // Growth is fast at first and then slows: at half life s is already 0.75. Rings use the
        // same curve, so one going from 0.3 to 2.25 has reached about 1.76 by then.
        const float s = 1.0f - (1.0f - t) * (1.0f - t);
        const float size = (1.0f - s) * p.startSize + s * p.endSize;
        // A and B are the camera axes turned by the particle's angle and scaled, so the quad faces
        // the camera and is twice size along each side.
        const float ca = std::cos(p.angle) * size, sa = std::sin(p.angle) * size;
        const V3 A = ca * R + sa * U;
        const V3 B = ca * U - sa * R;
        // The atlas is four columns by two rows, with cells 0 to 3 at v from 0.5 to 1 and cells 4
        // to 7 below 0.5. Cell 5 gives u 0.254 to 0.496 and v 0.008 to 0.492; the small inset
        // keeps filtering from picking up neighbouring cells. Ribbons, sparks and rings have the
        // limits of cells 6, 2 and 3 written out as numbers.
        const int col = p.cell % 4;
        const float u0 = col * 0.25f + 0.004f, u1 = (col + 1) * 0.25f - 0.004f;
        const float vBase = p.cell < 4 ? 0.5f : 0.0f;
        PushQuad(p.additive ? additiveList : alphaList, p.additive ? additiveUsed : alphaUsed, p.pos - A - B, p.pos + A - B, p.pos + A + B, p.pos - A + B, u0,
                 vBase + 0.008f, u1, vBase + 0.5f - 0.008f, glm::vec4(p.color, alpha));
    }
    for (const VfxSpark& s : sparks) {
        const float t = T(s.age, s.life);
        const float speed = glm::length(s.vel);
        const V3 d = speed > 0.1f ? s.vel / speed : kUp;
        const V3 toEye = eye - s.pos;
        // Turns the streak about its own direction to face the camera. When it points almost
        // straight at or away from the eye the cross product is too short to trust, so the
        // camera's right vector is used.
        V3 side = glm::cross(d, glm::length(toEye) > 0.0f ? glm::normalize(toEye) : kUp);
        side = glm::length(side) < 0.05f ? R : glm::normalize(side);
        const float width = (1.0f - 0.35f * t) * s.width;
        // Faster sparks are drawn longer, but the speed part stops growing at 1.4, reached near
        // speed 16.5. At speed 10 a fresh spark is 1.4 times its stored length. The position lies
        // 28 percent back from the tip, so most of the streak trails behind.
        const float L = (std::min(0.085f * speed, 1.4f) + 0.55f) * s.length * (1.0f - 0.45f * t);
        const V3 backEnd = s.pos - 0.72f * L * d, front = s.pos + 0.28f * L * d;
        PushQuad(additiveList, additiveUsed, backEnd - width * side, front - width * side, front + width * side,
                 backEnd + width * side, 0.504f, 0.508f, 0.746f, 0.992f, glm::vec4(s.color, 1.0f - t * t));
    }
    // This marker is read from the world each frame and lies flat in the XY plane; it has no age
    // here and shows for as long as live is set.
    if (world.ring.live) {
        const V3 c = world.ring.centre;
        // The quad is larger than the ring, so that a point 0.78 of the way from centre to edge
        // falls on the radius: a radius of 3.9 needs a half side of 5.
        const float h = world.ring.radius / 0.78f;
        PushQuad(alphaList, alphaUsed, {c.x - h, c.y - h, c.z}, {c.x + h, c.y - h, c.z}, {c.x + h, c.y + h, c.z},
                 {c.x - h, c.y + h, c.z}, 0.754f, 0.508f, 0.996f, 0.992f, glm::vec4(st.hud_amber, 1.0f));
    }
    (void)boss;
    for (const VfxRing& r : rings) {
        const float t = T(r.age, r.life);
        const float alpha = (1.0f - t * t) * r.alpha;
        if (alpha <= 0.01f) continue;
        const float s = 1.0f - (1.0f - t) * (1.0f - t);
        const float size = (1.0f - s) * r.startSize + s * r.endSize;
        const Frame f = AxisFrame(r.normal);
        // Lifts the ring 0.05 along its normal, so it does not lie in exactly the same plane as
        // the surface it was spawned on.
        const V3 c = r.pos + 0.05f * f.d, a = f.e1 * size, b = f.e2 * size;
        PushQuad(additiveList, additiveUsed, c - a - b, c + a - b, c + a + b, c - a + b, 0.754f, 0.508f, 0.996f, 0.992f,
                 glm::vec4(r.color, alpha));
    }
    // Cuts off the slots not written this frame; Draw uses the list sizes as vertex counts.
    // Shrinking a vector keeps its capacity, which the next Build relies on.
    alphaList.resize(alphaUsed);
    additiveList.resize(additiveUsed);
}

// Leaves blending off, depth writes on, and the vertex array, array buffer and 2D texture unbound,
// whatever they were before. The shader program stays in use.
void Vfx::Draw(const Style& style, const glm::mat4& view, const glm::mat4& projection, V3 eye, const Boss& boss,
               const World& world) {
    if (!ready || !program || !atlas) return;
    Build(style, view, eye, boss, world);
    if (alphaList.empty() && additiveList.empty()) return;
    program->Use();
    const glm::mat4 vp = projection * view;
    glUniformMatrix4fv(program->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1i(program->Uniform("uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas->id);
    glBindVertexArray(vertexArray);
    // The array buffer binding is not part of the vertex array state, so it must be bound again
    // for the uploads below.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnable(GL_BLEND);
    // With depth writes off, overlapping effect quads do not cut each other out through the depth
    // buffer.
    glDepthMask(GL_FALSE);
    const auto drawList = [&](const std::vector<VfxVertex>& list) {
        // Both lists go through the same buffer. Each upload replaces its whole contents, and GL
        // ensures the earlier draw still reads the data it was issued with.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(VfxVertex)), list.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.size()));
    };
    // Dust goes first because alpha blending darkens what is behind it; additive light drawn
    // afterwards stays bright on top.
    if (!alphaList.empty()) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawList(alphaList);
    }
    if (!additiveList.empty()) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawList(additiveList);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace Corvane

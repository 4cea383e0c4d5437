/*
 * Spawn calls, and Update through the events it maps to them, append records to plain vectors,
 * while UpdateTrails keeps a separate deque of ribbon samples with the newest at the front. Build
 * empties and refills the two vertex lists from those records, and Draw puts them on screen.
 * Spawning advances one random state held in the object, so the same events from the same state
 * give the same effects.
 */
#pragma once
// The rooftop game's effects: puffs, flashes, sparks, rings and the hero's three ribbon trails,
// spawned from the world's events and drawn as quads cut from one 4 x 2 atlas in an
// alpha-blended and an additive vertex list. Main thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Engine/App/GameSpec.h"
#include "Games/Corvane/Play/Player.h"

struct ShaderProgram;
struct Texture2D;

namespace Corvane {

struct GameEvent;
struct Style;
struct Boss;
class World;

struct VfxParticle {
    glm::vec3 pos{0.0f}, vel{0.0f}, color{1.0f};
    float age = 0.0f, life = 0.0f, startSize = 0.0f, endSize = 0.0f, gain = 1.0f, angle = 0.0f, spin = 0.0f,
          drag = 1.0f;
    int32_t cell = 0;
    bool additive = false;
};
struct VfxSpark {
    glm::vec3 pos{0.0f}, vel{0.0f}, color{1.0f};
    float age = 0.0f, life = 0.0f, length = 0.0f, width = 0.0f, gravity = 19.0f;
};
struct VfxRing {
    glm::vec3 pos{0.0f}, normal{0.0f, 0.0f, 1.0f}, color{1.0f};
    float age = 0.0f, life = 0.0f, startSize = 0.0f, endSize = 0.0f, alpha = 1.0f;
};
// One moment of the trail. Two neighbouring samples make one quad, six vertices, in each ribbon,
// and a large jump between them breaks the ribbon instead of stretching it.
struct TrailSample {
    glm::vec3 left{0.0f}, right{0.0f}, back{0.0f}, spread{0.0f, 0.0f, 1.0f}, normal{0.0f, 0.0f, 1.0f};
    bool foot = false, hot = false;
    float age = 0.0f, life = 0.0f;
};
struct VfxVertex {
    float x, y, z, u, v, r, g, b, a;
    // Left uninitialised, so growing a list to write a quad costs no zero fill first.
    VfxVertex() {}  // NOLINT(modernize-use-equals-default)
    constexpr VfxVertex(float x_, float y_, float z_, float u_, float v_, float r_, float g_, float b_, float a_)
        : x(x_), y(y_), z(z_), u(u_), v(v_), r(r_), g(g_), b(b_), a(a_) {}
};
// Nine floats of 4 bytes give 36 with no padding, so a list can be copied as one block of bytes.
static_assert(sizeof(VfxVertex) == 36);

class Vfx {
public:
    Vfx() = default;
    ~Vfx();
    // A copy would hold the same vertex array and buffer names as its source, so an instance stays
    // the sole holder.
    Vfx(const Vfx&) = delete;
    Vfx& operator=(const Vfx&) = delete;

    void Init(const Vorn::Games::GameSpec& spec);
    void Clear();
    void Update(const std::vector<GameEvent>& events, const Style& style, const World& world);
    void UpdateTrails(const Player& player, glm::vec3 leftFoot, glm::vec3 rightFoot, glm::vec3 back, float dt);
    void Draw(const Style& style, const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye, const Boss& boss,
              const World& world);
    // Fills both vertex lists as Draw does, without touching GL.
    void Build(const Style& style, const glm::mat4& view, glm::vec3 eye, const Boss& boss, const World& world);

    void SpawnFlash(glm::vec3 p, glm::vec3 color, float startSize, float endSize, float life, int cell, float gain);
    void SpawnGlow(glm::vec3 p, glm::vec3 color, float life, float startSize, float endSize, int cell);
    void SpawnRing(glm::vec3 p, glm::vec3 normal, glm::vec3 color, float life, float startSize, float endSize,
                   float alpha);
    void SpawnBurst(glm::vec3 p, glm::vec3 axis, glm::vec3 color, int count, float speed, float scale);
    void SpawnSparks(glm::vec3 p, glm::vec3 axis, glm::vec3 odd, glm::vec3 even, int count, float minSpeed,
                     float maxSpeed, float scale);
    float Random();

    std::deque<TrailSample> trail;
    std::vector<VfxParticle> particles;
    std::vector<VfxSpark> sparks;
    std::vector<VfxRing> rings;
    float trailTimer = 0.0f;
    // Fixed start state. A flash takes two draws and a puff or spark seven, so changing a draw
    // count shifts every later effect in the sequence.
    uint32_t random = 0x5eed1234u;
    std::shared_ptr<ShaderProgram> program;
    std::unique_ptr<Texture2D> atlas;
    unsigned vertexArray = 0, vertexBuffer = 0;
    // Kept between builds for their capacity: the reserves are 4096 and 6144 vertices, or 682 and
    // 1024 whole quads, and a build within them allocates nothing.
    std::vector<VfxVertex> alphaList, additiveList;
    // While false, Draw returns with the lists and the GL state untouched.
    bool ready = false;

private:
    void BuildRibbon(int k, glm::vec3 colour, float newWidth, float oldWidth, float gain, glm::vec3 eye, glm::vec3 up,
                     glm::vec3 right, size_t& used);
    glm::vec3 RibbonSide(int k, int j, glm::vec3 dir, glm::vec3 eye, glm::vec3 up, glm::vec3 right) const;
};

}  // namespace Corvane

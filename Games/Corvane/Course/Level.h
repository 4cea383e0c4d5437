#pragma once
// The records a course's `level` table becomes. Defaults are those an element gets when the
// level leaves the field out.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace Corvane {

using Vec3 = glm::vec3;

enum ShapeCode : int32_t { kShapeBox = 0, kShapeCylinder = 1, kShapeSphere = 2, kShapeGableX = 5, kShapeGableY = 6, kShapeHip = 7 };

struct Block {
    int32_t id = 0;  // position in level.blocks, from 1
    Vec3 pos{0.0f};  // centre
    Vec3 size{0.0f};
    Vec3 color{0.0f};
    int32_t mat = 0;
    int32_t shape = kShapeBox;
    bool climb = true;
    bool solid = true;
    bool moving = false;
    Vec3 home{0.0f};  // where a moving block starts
    bool hidden = false;
    std::string tag;
};

struct Pennant {
    Vec3 a{0.0f};
    Vec3 b{0.0f};
    int32_t count = 8;
};

struct Prop {
    Vec3 pos{0.0f};
    float r = 0.0f;
    Vec3 color{0.0f};
    bool crate = false;  // else a can
};

struct EnemySpawn {
    std::string kind = "scout";  // "turret" exactly makes a turret
    Vec3 pos{0.0f};
    float hp = 0.0f;
    float patrol_r = 2.4f;
    float aggro = 18.0f;
    float yaw = -90.0f;
    int32_t heat = 0;  // 0: active from the start, else woken at that heat level
};

struct SceneryItem {
    std::string model;
    bool moving = false;
    std::string kind;
    Vec3 pos{0.0f};
    float yaw = 0.0f;
    Vec3 scale{1.0f};  // sx, sy, sz
};

struct BeaconSpawn {
    Vec3 pos{0.0f};
    float hp = 6.0f;
    std::string name = "Skyway Relay";
};

struct JumpPad {
    Vec3 pos{0.0f};
    float r = 1.45f;
    float impulse_z = 16.5f;
    float ix = 0.0f;
    float iy = 0.0f;
};

struct BoostRing {
    Vec3 pos{0.0f};
    Vec3 dir{0.0f, 0.98893635f, 0.14834045f};  // (0, 1, 0.15) normalised
    float r = 1.75f;
    float speed = 18.5f;
};

struct GrindRail {
    Vec3 a{0.0f};
    Vec3 b{0.0f};
    float speed = 14.5f;
    std::vector<Vec3> points;
    std::vector<float> lengths;  // cumulative, one per point
    float total = 0.0f;
    bool loop = false;

    // Two points from the ends when fewer are given, a closed loop, ends from the points,
    // segments of at least 0.01 m and a total of at least 0.5 m.
    void Build();
    // The point and unit tangent at an arc distance (wrapped on a loop, held to the ends otherwise).
    void Sample(float distance, Vec3& position, Vec3& direction, int32_t& segment) const;
    // The closest point of the rail to a point: its distance, arc length, tangent and segment.
    void Nearest(Vec3 point, float& distance, float& arc, Vec3& tangent, int32_t& segment) const;
    // Whether passing from one segment to the other turns enough to count as a corner.
    bool IsCorner(int32_t segmentA, int32_t segmentB) const;
};

struct Checkpoint {
    Vec3 pos{0.0f};
    float r = 2.6f;
    std::string name;
};

enum TagSize : int32_t { kTagSmall = 0, kTagMedium = 1, kTagLarge = 2 };

struct TagSpot {
    int32_t id = 0;  // position in level.graffiti, from 1
    std::string name;
    Vec3 pos{0.0f};
    Vec3 normal{0.0f, -1.0f, 0.0f};
    float w = 2.6f;
    float h = 1.55f;
    int32_t size = kTagSmall;
    std::string mural = "mural_corvane.png";
    int32_t rep = 10;
    std::vector<int32_t> pattern;  // stroke codes 0..3; empty for small spots
};

struct Turf {
    bool present = false;
    std::string district = "Veder Funk Plaza";
    int32_t target_rep = 140;
    int32_t rival_score = 25000;
    int32_t heat1 = 35;
    int32_t heat2 = 80;
    int32_t heat3 = 125;
};

struct BossSpawn {
    bool present = false;
    std::array<float, 4> bounds{};  // x min, x max, y min, y max
    Vec3 pos{0.0f, -4.2f, 0.0f};
    float hp = 28.0f;
    float yaw = -90.0f;
};

struct DeliveryStop {
    std::string action;
    Vec3 at{0.0f};
    Vec3 half{0.0f};
    bool ground = false;
    float yaw = 90.0f;
    bool yawGiven = false;
};

struct DeliveryRoute {
    std::string key;  // the course's word in records and ghost file names
    float travel = 0.0f;
    float period = 0.0f;
    float recovery_hint = 0.0f;
    float roof_pitch = 0.0f;
    std::vector<DeliveryStop> stops;
};

struct Paving {
    std::string texture;
    float metres = 0.0f;
};

struct Level {
    std::string title = "Corvane";
    Vec3 spawn{0.0f};
    float spawn_yaw = 0.0f;
    std::vector<Block> blocks;
    std::vector<Pennant> pennants;
    std::vector<Prop> props;
    std::vector<EnemySpawn> enemies;
    std::vector<SceneryItem> scenery;
    std::vector<BeaconSpawn> beacons;
    std::vector<JumpPad> jump_pads;
    std::vector<BoostRing> boost_rings;
    std::vector<GrindRail> grind_rails;
    std::vector<Checkpoint> checkpoints;
    std::vector<TagSpot> tag_spots;
    std::vector<Vec3> spray_cans;
    Turf turf;
    BossSpawn boss;
    DeliveryRoute delivery;
    std::array<float, 4> shore{};
    std::array<float, 4> hull{};
    Paving paving;

    bool HasRoute() const { return !delivery.stops.empty(); }
};

// True for 1 to 64 letters, digits, '_' or '-': a course key that is safe as part of a file name.
bool IsCourseKey(const std::string& key);

}  // namespace Corvane

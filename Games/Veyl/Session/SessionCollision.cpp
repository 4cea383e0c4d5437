// Keeping the player's body out of walls, props and NPCs; rays for sight lines and cameras;
// the model matrix of a prop and the primitive a prop shape is drawn with.
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

// A prop's collision box: centre, half extents and yaw.
struct PropBox {
    glm::vec3 centre, half;
    float yaw;
};

// Any positive collider component makes the collider replace the scale as the full size. A prop
// with a model has its origin at the base, so the centre is lifted by half the height: 2 high at y
// 0 is centred at y 1. Only the y rotation is kept.
PropBox BoxOf(const PropDef& p) {
    const bool collider = p.collider.x > 0 || p.collider.y > 0 || p.collider.z > 0;
    const glm::vec3 half = (collider ? V(p.collider) : V(p.scale)) * 0.5f;
    glm::vec3 centre = V(p.pos);
    if (!p.model.empty()) centre.y += half.y;
    return {centre, half, p.rot.y * kDegToRad};
}

// World to the box's frame and back, about the y axis.
glm::vec3 TurnY(const glm::vec3& v, float angle) {
    // Callers pass -yaw to enter the box's frame and +yaw to leave it. Plus 90 degrees takes +z to
    // +x.
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

}  // namespace

// While this holds, RayDistance ignores walls marked layer2020, and PushOutOfWalls is told the
// same, so sight and movement agree on the layer.
bool Session::Peeled() const {
    return (camcorderRaised && negativeOn) || data.scenes[static_cast<size_t>(sceneIndex)].peel_2020_always;
}

namespace {

struct NpcBody {
    glm::vec3 pos;
    float scale;
};

}  // namespace

// Collects the NPC bodies that can block right now, at their live positions, for both collision
// and rays. In tape scenes the observer is left out in some states: on tape 1 from state 3 up, on
// tape 2 outside the climax's states 1 and 2.
static std::vector<NpcBody> TakingPart(const Session& s) {
    std::vector<NpcBody> out;
    const SceneData& scene = s.data.scenes[static_cast<size_t>(s.sceneIndex)];
    for (const NpcDef& npc : scene.npcs) {
        glm::vec3 pos = V(npc.pos);
        if (npc.kind == "observer" && scene.tape_scene) {
            if (scene.tape_id == 1 && s.observerState >= 3) continue;
            if (scene.tape_id == 2 && !(s.climax && (s.observerState == 1 || s.observerState == 2))) continue;
            pos = s.observerPos;
        } else if (npc.kind == "trench" && s.sceneIndex == 1) {
            pos = s.callerPos;
        }
        out.push_back({pos, npc.scale});
    }
    return out;
}

// Moves pos out of walls, props and NPCs in place. Two passes are made because leaving one
// obstacle can push the player into another; the scene bounds come last and so have the final say.
void Session::ResolvePlayerCollision(glm::vec3& pos) {
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
    const float r = data.tuning.player_radius;
    const std::vector<NpcBody> npcs = TakingPart(*this);
    for (int pass = 0; pass < 2; ++pass) {
        if (map.loaded) map.PushOutOfWalls(pos, r, Peeled(), climax);
        for (const PropDef& prop : scene.props) {
            if (!prop.solid || !PropActive(prop)) continue;
            const PropBox box = BoxOf(prop);
            // The body counts from 0.14 to 1.72 above pos.y, so a prop lower than 0.14 is stepped
            // over and one above 1.72 is walked under.
            if (pos.y + 1.72f < box.centre.y - box.half.y || pos.y + 0.14f > box.centre.y + box.half.y) continue;
            const glm::vec3 local = TurnY(pos - box.centre, -box.yaw);
            // In the box's frame this is a circle against a rectangle: clamping finds the
            // rectangle's nearest point, and overlap means that point lies closer than r.
            const float nx = std::clamp(local.x, -box.half.x, box.half.x);
            const float nz = std::clamp(local.z, -box.half.z, box.half.z);
            const float dx = local.x - nx, dz = local.z - nz;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= r * r) continue;
            glm::vec3 push(0.0f);
            if (d2 > 0.000001f) {
                const float d = std::sqrt(d2);
                // With r 0.3 and the nearest point 0.2 away, the push is 0.1.
                push = glm::vec3(dx / d, 0, dz / d) * (r - d);
            } else {
                // The player's centre is inside the rectangle, so the nearest point gives no
                // direction. The way out is through the closer face, plus the radius.
                const float depthX = box.half.x - std::fabs(local.x), depthZ = box.half.z - std::fabs(local.z);
                if (depthX < depthZ)
                    push.x = (local.x < 0 ? -1.0f : 1.0f) * (depthX + r);
                else
                    push.z = (local.z < 0 ? -1.0f : 1.0f) * (depthZ + r);
            }
            pos += TurnY(push, box.yaw);
        }
        for (const NpcBody& npc : npcs) {
            // The NPC's radius is the player's times its scale: r 0.3 and scale 1.2 keep them 0.66
            // apart. Height isn't considered.
            const float reach = (npc.scale + 1.0f) * r;
            glm::vec2 d(pos.x - npc.pos.x, pos.z - npc.pos.z);
            const float len = glm::length(d);
            if (len >= reach) continue;
            // Standing exactly on the NPC leaves no direction to normalise, so +z is used.
            const glm::vec2 away = len <= 0.00001f ? glm::vec2(0, 1) : d / len;
            pos.x = npc.pos.x + away.x * reach;
            pos.z = npc.pos.z + away.y * reach;
        }
    }
    float minZ = scene.bounds_min.z;
    // The void's edge holds the player 0.6 back until the climax has begun and observerState has
    // left 0.
    if (scene.void_enabled && (!climax || observerState == 0)) minZ = std::max(minZ, scene.void_z + 0.6f);
    pos.x = std::clamp(pos.x, scene.bounds_min.x, scene.bounds_max.x);
    // The upper limit is raised to minZ if needed, since std::clamp requires low not above high.
    pos.z = std::clamp(pos.z, minZ, std::max(minZ, scene.bounds_max.z));
    // Each call closes 45% of the gap to the floor, which smooths steps: a 0.2 difference becomes
    // 0.11, then about 0.06.
    if (map.loaded) pos.y += (map.FloorHeight(pos.x, pos.z, pos.y) - pos.y) * 0.45f;
}

// Returns how far a ray gets before something solid, at most maxDist. Boxes are grown by radius,
// so the ray stands for a ball of that size. d should be unit length for the result to be a
// distance.
float Session::RayDistance(const glm::vec3& o, const glm::vec3& d, float maxDist, float radius, bool includeNpcs) {
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
    float t = maxDist;
    const bool peeled = Peeled();
    for (const WallBox& box : map.wallBoxes) {
        if ((box.layer2020 && peeled) || (box.voidSolid && climax)) continue;
        t = std::min(t, RayBoxDistance(o, d, t, box.min - radius, box.max + radius));
    }
    for (const PropDef& prop : scene.props) {
        // A player_barrier stops the player in ResolvePlayerCollision but lets sight and cameras
        // through.
        if (!prop.solid || prop.tag == "player_barrier" || !PropActive(prop)) continue;
        const PropBox box = BoxOf(prop);
        // The ray is turned into the box's frame instead of turning the box; rotation keeps
        // lengths, so t stays comparable between obstacles.
        const glm::vec3 lo = TurnY(o - box.centre, -box.yaw), ld = TurnY(d, -box.yaw);
        t = std::min(t, RayBoxDistance(lo, ld, t, -box.half - radius, box.half + radius));
    }
    // Sight lines pass radius 0 and skip this block, so NPCs, ceiling and floor don't stop them.
    if (radius > 0 && includeNpcs) {
        const float pr = data.tuning.player_radius, h = data.tuning.cam_height;
        for (const NpcBody& npc : TakingPart(*this)) {
            const float w = npc.scale * pr + radius;
            const glm::vec3 lo(npc.pos.x - w, npc.pos.y - radius, npc.pos.z - w);
            const glm::vec3 hi(npc.pos.x + w, npc.pos.y + npc.scale * h + pr * npc.scale + radius, npc.pos.z + w);
            t = std::min(t, RayBoxDistance(o, d, t, lo, hi));
        }
        if (d.y > 0) {
            const float hit = (scene.bounds_max.y - radius - o.y) / d.y;
            if (hit >= 0) t = std::min(t, hit);
        } else if (d.y < 0) {
            // The floor is a plane at the player's feet. From height 1.5 above it with radius 0.2
            // and d.y -0.5, the hit is at 2.6; a negative value lies behind the origin and is
            // ignored.
            const float hit = (playerPos.y + radius - o.y) / d.y;
            if (hit >= 0) t = std::min(t, hit);
        }
    }
    return std::max(t, 0.0f);
}

bool Session::SightBlocked(const glm::vec3& from, const glm::vec3& to) {
    const float d = glm::distance(from, to);
    // Within 0.12 nothing can block, which also keeps the division below away from zero. The same
    // slack lets a surface right at the target not count as an obstacle.
    if (d <= 0.12f) return false;
    return RayDistance(from, (to - from) / d, d, 0.0f, false) < d - 0.12f;
}

// Places a prop from its data plus live state: position first, then rotation, inspection tilt,
// handset pose, and scale last, so the scale doesn't stretch the rotations. viewer matters only to
// halos.
glm::mat4 Session::PropModelMatrix(const PropDef& prop, const glm::vec3& viewer) {
    glm::vec3 pos = V(prop.pos);
    float f = 0.0f;
    if (prop.tag == "player_shadow") pos += playerPos;
    if (prop.tag == "tape1_pickup" && inspectTimer > 0) {
        const float sec = data.tuning.inventory.inspect_sec;
        // A half sine over the inspection: 0 at the start and end, 1 halfway. A zero inspect_sec
        // gives 0.
        f = std::sin(std::clamp(sec > 0 ? inspectTimer / sec : 0.0f, 0.0f, 1.0f) * 3.14159265f);
        pos += f * V(data.tuning.inventory.lift);
    }
    if (prop.tag == "trench_shadow") {
        for (const NpcDef& npc : data.scenes[static_cast<size_t>(sceneIndex)].npcs)
            if (npc.kind == "trench") pos += sceneIndex == 1 ? callerPos : V(npc.pos);
    }
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
    if (prop.shape == "halo" && prop.model.empty()) {
        // A halo turns about the vertical axis to face the viewer, ignoring its own rotation.
        m = glm::rotate(m, std::atan2(viewer.x - pos.x, viewer.z - pos.z), glm::vec3(0, 1, 0));
    } else {
        // Each call multiplies on the right, so the z rotation acts on the model first, then x,
        // then y.
        if (prop.rot.y != 0) m = glm::rotate(m, prop.rot.y * kDegToRad, glm::vec3(0, 1, 0));
        if (prop.rot.x != 0) m = glm::rotate(m, prop.rot.x * kDegToRad, glm::vec3(1, 0, 0));
        if (prop.rot.z != 0) m = glm::rotate(m, prop.rot.z * kDegToRad, glm::vec3(0, 0, 1));
    }
    if (f > 0) {
        const Vec3& tilt = data.tuning.inventory.tilt;
        m = glm::rotate(m, f * tilt.x, glm::vec3(1, 0, 0));
        m = glm::rotate(m, f * tilt.y, glm::vec3(0, 1, 0));
        m = glm::rotate(m, f * tilt.z, glm::vec3(0, 0, 1));
    }
    // Runs before the scale is applied, so the scale is passed in to size the pose's offsets.
    if (prop.tag == "booth_handset") HandsetPose(m, m, V(prop.scale));
    return glm::scale(m, V(prop.scale));
}

void Session::DrawPrimitiveForShape(const std::string& shape) {
    // Any shape not named below falls back to primitive 0.
    const GpuMesh* mesh = primitives[0].get();
    if (shape == "quad" || shape == "halo") mesh = primitives[1].get();
    else if (shape == "floor_quad" || shape == "shadow") mesh = primitives[2].get();
    if (!mesh || mesh->indexCount == 0) return;
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// The quaternion (|a||b| + a·b, a×b) already points along the half-angle rotation, so normalising
// is enough and the inputs needn't be unit length. +x to +y gives w 1 and axis (0, 0, 1), which
// normalises to 90 degrees about z.
glm::quat RotationBetween(const glm::vec3& a, const glm::vec3& b) {
    const float k = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    float w = glm::dot(a, b) + k;
    glm::vec3 axis;
    if (w >= 0.000001f * k) {
        axis = glm::cross(a, b);
    } else {
        // Opposite vectors have no usable cross product, so a half turn about some perpendicular
        // axis is made. The choice by size keeps that axis from being zero.
        w = 0.0f;
        axis = std::fabs(a.x) > std::fabs(a.z) ? glm::vec3(-a.y, a.x, 0) : glm::vec3(0, -a.z, a.y);
    }
    glm::quat q(w, axis.x, axis.y, axis.z);
    const float len = glm::length(q);
    // Reached with a zero input vector, which gives no rotation.
    if (len == 0.0f) return glm::quat(1, 0, 0, 0);
    return q / len;
}

}  // namespace Veyl

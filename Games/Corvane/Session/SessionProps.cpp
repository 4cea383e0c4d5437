// The hero, its ghost and the world's small procedural things: stand-ins for missing models,
// relay and boss cores, shots, shards, grind rails, buoys, and the translucent blob shadows,
// beams and fountain. All drawn from built-in meshes through DrawMesh.
#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "Games/Corvane/Session/Session.h"

namespace Corvane {

namespace {

glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
glm::mat4 At(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }
// Multiplies on the right, so the scale acts in the mesh's own space before m turns and places it:
// Size(At(p), s) resizes the mesh about its origin and leaves p alone. RotZ composes the same way.
glm::mat4 Size(const glm::mat4& m, glm::vec3 s) { return glm::scale(m, s); }
// The axes need not be unit length. Callers put the size into them, so d * L as the first column
// stretches the mesh's x axis to L along d.
glm::mat4 Columns(glm::vec3 x, glm::vec3 y, glm::vec3 z, glm::vec3 o) {
    return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(o, 1));
}
glm::mat4 RotZ(const glm::mat4& m, float radians) { return glm::rotate(m, radians, glm::vec3(0, 0, 1)); }
constexpr float kPi = 3.14159265f;
bool Courtyard(const std::string& course) { return course == "courtyard.lua"; }

}  // namespace

// Runs under skinProgram, unlike the rest of the drawing here. The ghost is drawn by the hero's
// animator, hence the test for hero.loaded; when the hero did not load, nothing is drawn here and
// DrawProps puts up a box later.
void Session::DrawHeroAndGhost(float alpha) {
    ShaderProgram& skin = *skinProgram;
    const Player& pl = world.player;
    if (hero.loaded) {
        hero.Draw(pl, world.missionState, world.style, world, alpha, frameTime, clock, world.hitStop > 0.0f, skin);
    }
    if (world.level.HasRoute() && ghost.shown && world.missionState != 2 && ghost.IsPlayable() && hero.loaded) {
        const GhostPose g = ghost.SampleAt(world.runClock);
        if (g.valid) {
            const glm::vec3 colour = ghost.label == "PB" ? glm::vec3(0.08f, 0.88f, 1.0f) : glm::vec3(1.0f, 0.72f, 0.08f);
            const float d = glm::length(g.pos - Lerp(pl.prevPos, pl.pos, alpha));
            // The ghost's strength grows with its distance from the player, so it does not cover
            // the hero when the two run together: up to about 0.56 away it stays at 0.36, at 0.85
            // it is about 0.71, and from about 0.98 on it holds at 0.86.
            hero.DrawGhost(g, world, clock, colour, std::clamp((d - 0.25f) / 0.85f, 0.36f, 0.86f), skin);
        }
    }
}

// Besides drawing the box, this sets the feet and back points on the animator from the
// interpolated position, so whatever reads them follows the player without a model. The hand,
// forearm and muzzle points are not set here.
void Session::DrawFallbackHero(HeroAnimator& animator, const Player& player, const Style& style, float alpha) {
    const glm::vec3 p = Lerp(player.prevPos, player.pos, alpha);
    glm::mat4 m = RotZ(At({p.x, p.y, p.z + 0.85f}), glm::radians(player.yaw));
    DrawMesh(Size(m, {0.35f, 0.35f, 1.65f}), style.kite[kKiteJacket], 7, 1.0f, kMeshBox, 1);
    animator.leftFoot = {p.x, p.y + 0.12f, p.z + 0.1f};
    animator.rightFoot = {p.x, p.y - 0.12f, p.z + 0.1f};
    animator.backPoint = {p.x, p.y, p.z + 1.2f};
    animator.backPoint2 = {p.x, p.y, p.z + 1.15f};
}

// Expects mainProgram to be in use and depth writes to be on; DrawHeroAndProps sees to the
// program. Moving things are placed between their last two simulated positions by alpha, while
// pulses and spins follow clock.
void Session::DrawProps(float alpha) {
    const Style& st = world.style;
    const glm::vec3 spark = st.vfx_spark_hi, cyan = st.vfx_cyan;
    const float time = clock;
    const Player& pl = world.player;
    const glm::vec3 playerPos = Lerp(pl.prevPos, pl.pos, alpha);

    // Ghost marker.
    if (world.level.HasRoute() && ghost.shown && world.missionState != 2 && ghost.IsPlayable() && hero.loaded) {
        const GhostPose g = ghost.SampleAt(world.runClock);
        // Hides the ring while the ghost is within 0.6 of the player, where it would sit around
        // the hero's own feet.
        if (g.valid && glm::length(g.pos - playerPos) > 0.6f) {
            const glm::vec3 c = ghost.label == "PB" ? glm::vec3(0.14f, 0.94f, 1.0f) : glm::vec3(1.0f, 0.78f, 0.14f);
            const float s = 0.62f + 0.06f * std::sin(9.0f * time);
            DrawMesh(Size(At(g.pos + glm::vec3(0, 0, 0.08f)), {s, s, 0.12f}), c, 9, 0.85f, kMeshRing, 0);
        }
    }

    // Buster in hand.
    if (hero.loaded && hero.anchorsValid && (world.HasObjectives() || hero.aimWeight > 0.05f || pl.charge > 0.02f)) {
        // The barrel follows the forearm. If hand and forearm points nearly coincide, the
        // direction from 1.2 above the player's position to the aim point is used, and +Y if that
        // is zero as well, so a zero vector is not normalised into NaNs.
        glm::vec3 x = hero.handPoint - hero.forearmPoint;
        if (glm::length(x) > 0.04f) {
            x = glm::normalize(x);
        } else {
            const glm::vec3 aim = pl.aimPoint - (pl.pos + glm::vec3(0, 0, 1.2f));
            x = glm::length(aim) > 0.0f ? glm::normalize(aim) : glm::vec3(0, 1, 0);
        }
        // The cross product with world up vanishes as the arm nears vertical, so below 0.05
        // (within about 3 degrees) world X takes its place. For an arm along +Y this gives y = +X
        // and z = +Z, so z is the upper side of the barrel.
        glm::vec3 y = glm::cross(x, glm::vec3(0, 0, 1));
        if (glm::length(y) < 0.05f) y = glm::cross(x, glm::vec3(1, 0, 0));
        y = glm::normalize(y);
        const glm::vec3 z = glm::cross(y, x);
        const glm::mat4 B = Columns(x, y, z, Lerp(hero.forearmPoint, hero.handPoint, 0.74f));
        const glm::vec3 glow = pl.weapon == 1 || pl.charge >= 0.85f ? spark : cyan;
        // Widens the gap between the side strips and the width of the muzzle disc: a charge of 1
        // without recoil gives 1.28, and a recoil of 1 on top gives 1.46.
        const float k = 1.0f + 0.28f * pl.charge + 0.18f * pl.recoil;
        // A quarter turn about Y takes the mesh's z axis to x, so the cylinder's length, given as
        // its z size, runs along the arm.
        const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
        DrawMesh(Size(B * turned, {0.115f, 0.115f, 0.3f}), {0.18f, 0.22f, 0.28f}, 6, 1.0f, kMeshCylinder, 1);
        DrawMesh(Size(B * At({0.01f, 0, 0.055f}), {0.24f, 0.088f, 0.036f}), st.kite[kKiteJacket], 7, 1.0f, kMeshBox, 1);
        for (float e : {-1.0f, 1.0f})
            DrawMesh(Size(B * At({0.09f, 0.07f * e * k, 0}), {0.16f, 0.02f, 0.04f}), glow, 9, 1.0f, kMeshBox, 1);
        DrawMesh(Size(B * At({0.165f, 0, 0}) * turned, {0.095f * k, 0.095f * k, 0.05f}), glow, 9, 1.0f, kMeshCylinder, 1);
    }

    // Buoys.
    if (Courtyard(course)) {
        const glm::vec2 spots[2] = {{-7.5f, 80.5f}, {20.5f, 79.0f}};
        for (int i = 0; i < 2; ++i) {
            // The index shifts the phase of the bob, the tilt and the lamp, so the two buoys do
            // not move in step. The height swings between -2.71 and -2.39.
            const float z = -2.55f + 0.16f * std::sin(2.4f * i + 2.1f * time);
            const float tilt = std::sin(1.7f * i + 1.6f * time) * 7.0f;
            const glm::mat4 t = glm::rotate(At({spots[i].x, spots[i].y, z}), glm::radians(tilt),
                                            glm::normalize(glm::vec3(1.0f, 0.5f, 0.0f)));
            DrawMesh(Size(t, {0.85f, 0.85f, 1.35f}), {0.88f, 0.24f, 0.22f}, 7, 1.0f, kMeshCylinder, 0);
            // The white band is slightly wider than the body, 0.89 against 0.85, so its surface
            // stands clear and the two do not flicker through each other.
            DrawMesh(Size(t * At({0, 0, 0.42f}), {0.89f, 0.89f, 0.32f}), {0.96f, 0.96f, 0.94f}, 7, 1.0f,
                     kMeshCylinder, 0);
            // The sine is above 0.2 for about 44 percent of its cycle, so the lamp is dim a little
            // longer than it is bright.
            const glm::vec3 lamp = std::sin(3.8f * time + 3.1f * i) > 0.2f ? spark : glm::vec3(0.65f, 0.45f, 0.2f);
            DrawMesh(Size(t * At({0, 0, 0.85f}), glm::vec3(0.26f)), lamp, 9, 1.0f, kMeshSphere, 0);
        }
    }

    // Gulls.
    {
        glm::vec2 c(-2.0f, 20.0f);
        // Elsewhere the flock circles the centre of the 55-unit square the player is in: x = 60
        // gives 82.5 and x = -10 gives -27.5. The centre holds still inside a square and jumps
        // when the player crosses into the next.
        if (!Courtyard(course)) c = glm::floor(glm::vec2(pl.pos) / 55.0f) * 55.0f + 27.5f;
        // Keeps the flock at least 15 above the player and its base no lower than 21: a player at
        // height 4 gets 21, one at height 10 gets 25.
        const float base = std::max(pl.pos.z + 15.0f, 21.0f);
        for (int i = 0; i < 12; ++i) {
            // The remainders by 5 and 4 spread twelve gulls over five radii, from 22 to 60, and
            // four speeds and heights, so they do not read as one turning ring.
            const float r = 22.0f + 9.5f * (i % 5);
            const float a = (0.22f + 0.045f * (i % 4)) * time + 0.78f * i;
            const glm::vec3 pos(c.x + r * std::cos(a), c.y + 0.85f * r * std::sin(a),
                                base + 3.6f * (i % 4) + 0.9f * std::sin(1.4f * time + 1.3f * i));
            const float flap = glm::radians(std::sin(1.9f * i + 7.2f * time) * 26.0f);
            // A quarter turn past the orbit angle points the body's long x side along the
            // direction of flight.
            const glm::mat4 g = RotZ(At(pos), a + kPi / 2.0f);
            DrawMesh(Size(g, {0.72f, 0.16f, 0.12f}), {0.96f, 0.98f, 1.0f}, 9, 1.0f, kMeshBox, 0);
            for (float e : {1.0f, -1.0f}) {
                // The sign e mirrors both the offset and the angle, so the outer tips rise and
                // fall together. Each wing turns about its own middle, as the offset is applied
                // before the turn.
                const glm::mat4 w = glm::rotate(g * At({0, 0.42f * e, 0}), e * flap, glm::vec3(1, 0, 0));
                DrawMesh(Size(w, {0.24f, 0.84f, 0.04f}), {0.98f, 0.99f, 1.0f}, 9, 1.0f, kMeshBox, 0);
            }
        }
    }

    // Comes before the charge orb and the route markers but after the buster, and is the
    // counterpart of the model drawn in DrawHeroAndGhost.
    if (!hero.loaded) DrawFallbackHero(hero, pl, st, alpha);

    // Enemies.
    for (const Enemy& e : world.enemies) {
        if (!e.active || e.hp <= 0.0f) continue;
        const glm::vec3 tp = e.TargetPoint();
        const int slot = e.turret ? kEnemyTurret : kEnemyScout;
        // Just the body depends on the missing model; the pulsing ball below is drawn with or
        // without it.
        if (!loaded[slot]) {
            const glm::vec3 c = e.turret ? glm::vec3(0.75f, 0.25f, 0.28f) : glm::vec3(0.92f, 0.3f, 0.28f);
            DrawMesh(Size(At(tp), glm::vec3(1.7f * e.radius)), c, 7, 1.0f, e.turret ? kMeshBox : kMeshSphere, 0);
        }
        // While work[3] is above zero, a ball flickers 0.22 beyond the enemy's radius on the side
        // it faces, its size swinging between 0.10 and 0.38.
        if (e.work[3] > 0.0f) {
            const glm::vec3 d(std::cos(glm::radians(e.yaw)), std::sin(glm::radians(e.yaw)), 0.0f);
            DrawMesh(Size(At(tp + d * (e.radius + 0.22f)), glm::vec3(0.24f + 0.14f * std::sin(42.0f * time))),
                     {1.0f, 0.42f, 0.16f}, 9, 1.0f, kMeshSphere, 0);
        }
    }

    // Crates and cans.
    for (const PropState& prop : world.props) {
        const int slot = prop.crate ? kPropCrate : kPropCan;
        if (!prop.alive || loaded[slot]) continue;
        glm::mat4 m = glm::rotate(At(Lerp(prop.prevPos, prop.pos, alpha)), prop.spin,
                                  glm::normalize(glm::vec3(0.4f, 0.8f, 0.3f)));
        const glm::vec3 s = prop.crate ? glm::vec3(1.85f * prop.r) : glm::vec3(1.3f, 1.3f, 2.1f) * prop.r;
        DrawMesh(Size(m, s), prop.color, prop.crate ? 6 : 7, 1.0f, prop.crate ? kMeshBox : kMeshCylinder, 0);
    }

    // Relays.
    for (const Relay& r : world.relays) {
        if (!r.alive) continue;
        if (!loaded[kPropBeacon])
            DrawMesh(Size(At(r.pos + glm::vec3(0, 0, 1.2f)), {1.1f, 1.1f, 2.4f}), {0.28f, 0.36f, 0.46f}, 6, 1.0f,
                     kMeshCylinder, 0);
        // Adding the relay's id to the phase keeps neighbouring relays from pulsing together. The
        // pyramid is drawn even when the beacon model below it is loaded.
        const float f = 1.0f + 0.16f * std::sin(6.0f * time + r.id);
        DrawMesh(Size(RotZ(At(r.pos + glm::vec3(0, 0, 2.75f)), 2.2f * time), {0.42f * f, 0.42f * f, 0.68f * f}), cyan, 9,
                 1.0f, kMeshPyramid, 0);
    }

    // Boss.
    const Boss& bs = world.boss;
    if (bs.active && bs.alive) {
        if (!loaded[kBossSentinel])
            DrawMesh(Size(At(bs.CorePoint()), {2.2f, 2.2f, 3.2f}), {0.65f, 0.18f, 0.22f}, 7, 1.0f, kMeshBox, 0);
        // A staggered boss shows a clearly larger core: the factor swings between 1.14 and 1.42,
        // against 0.86 to 1.14 otherwise.
        const float q = (bs.staggerTimer > 0.0f ? 1.28f : 1.0f) + 0.14f * std::sin(14.0f * time);
        const glm::vec3 back = BossBackCore(alpha);
        DrawMesh(Size(RotZ(At(back), 3.0f * time), {0.56f * q, 0.56f * q, 0.82f * q}), bs.flash2 > 0.0f ? spark : cyan, 9,
                 1.0f, kMeshSphere, 0);
        DrawMesh(Size(At(back), glm::vec3(0.34f * q)), {0.92f, 1.0f, 1.0f}, 9, 1.0f, kMeshSphere, 0);
        if (bs.windup > 0.0f) {
            const glm::vec3 c = bs.pendingKind == 1 ? glm::vec3(1.0f, 0.65f, 0.16f) : glm::vec3(1.0f, 0.24f, 0.18f);
            DrawMesh(Size(At(bs.CorePoint() + bs.Facing() * 1.45f), glm::vec3(0.42f + 0.22f * std::sin(38.0f * time))),
                     c, 9, 1.0f, kMeshSphere, 0);
        }
    }

    // Shots.
    for (const Shot& s : world.shots) {
        if (!s.alive) continue;
        const glm::vec3 pos = Lerp(s.prevPos, s.pos, alpha);
        if (s.player) {
            // A shot that barely moves has no usable direction, so +Y is taken rather than
            // normalising a vector near zero.
            const glm::vec3 d = glm::length(s.vel) > 0.1f ? glm::normalize(s.vel) : glm::vec3(0, 1, 0);
            // The colours test charged first, but the sizes below test spread first. A shot with
            // both flags therefore gets the charged colours at the spread size, 1.05 by 0.34.
            const glm::vec3 core = s.charged ? glm::vec3(1.0f, 0.9f, 0.3f) : s.spread ? spark : glm::vec3(0.86f, 0.99f, 1.0f);
            const glm::vec3 glow = s.charged ? glm::vec3(1.0f, 0.42f, 0.12f) : s.spread ? cyan : glm::vec3(0.22f, 0.88f, 1.0f);
            const float L = s.spread ? 1.05f : s.charged ? 0.66f : 0.72f;
            const float W = s.spread ? 0.34f : s.charged ? 0.22f : 0.17f;
            glm::vec3 y = glm::cross(d, glm::vec3(0, 0, 1));
            if (glm::length(y) < 0.05f) y = glm::cross(d, glm::vec3(1, 0, 0));
            y = glm::normalize(y);
            const glm::vec3 z = glm::cross(y, d);
            DrawMesh(Columns(d * L, y * W, z * W, pos), core, 9, 1.0f, kMeshSphere, 0);
            // The glow's centre trails the core by 0.35 of its length: for a charged shot, 0.35 *
            // 0.66 is about 0.23 behind.
            DrawMesh(Size(At(pos - d * 0.35f * L), glm::vec3(1.15f * W)), glow, 9, 0.72f, kMeshSphere, 0);
        } else {
            DrawMesh(Size(At(pos), glm::vec3(2.1f * s.radius)), {1.0f, 0.24f, 0.18f}, 9, 1.0f, kMeshSphere, 0);
            DrawMesh(Size(At(pos), glm::vec3(1.1f * s.radius)), {1.0f, 0.92f, 0.55f}, 9, 1.0f, kMeshSphere, 0);
        }
    }

    // Shards.
    for (const Shard& s : world.shards) {
        if (!s.alive) continue;
        // The tilt is applied inside the spin, so the shard's leaning tip sweeps a circle around
        // the vertical.
        glm::mat4 m = glm::rotate(RotZ(At(Lerp(s.prevPos, s.pos, alpha)), s.spin), 0.6f, glm::vec3(1, 0, 0));
        DrawMesh(Size(m, {0.24f, 0.24f, 0.38f}), cyan, 9, 1.0f, kMeshPyramid, 0);
    }

    // Charge orb.
    if (pl.charge > 0.05f && hero.anchorsValid) {
        // Size runs from 0.1 to 0.32 with the charge, then pulses by 18 percent: half charge gives
        // 0.21, swinging between about 0.17 and 0.25.
        const float s = (0.1f + (0.32f - 0.1f) * pl.charge) * (1.0f + 0.18f * std::sin(34.0f * time));
        DrawMesh(Size(At(hero.muzzlePoint), glm::vec3(s)), pl.charge >= 0.85f ? spark : cyan, 9, 1.0f, kMeshSphere, 0);
    }

    DrawCourseMarkers();

    // Grind rails.
    for (const GrindRail& rail : world.level.grind_rails) {
        const size_t n = rail.points.size();
        // Written as i + 1 < n because n is unsigned: n - 1 would wrap to a huge count for a rail
        // without points.
        for (size_t i = 0; i + 1 < n; ++i) {
            const glm::vec3 a = rail.points[i], b = rail.points[i + 1];
            const float s = glm::length(b - a);
            // Skips very short segments, which also keeps the division by s below away from zero.
            if (s < 0.25f) continue;
            const glm::vec3 d = (b - a) / s;
            glm::vec3 side = glm::cross(d, glm::vec3(0, 0, 1));
            side = glm::length(side) < 0.05f ? glm::vec3(1, 0, 0) : glm::normalize(side);
            const glm::vec3 up = glm::cross(side, d);
            const glm::vec3 mid = (a + b) * 0.5f;
            // One box covers the segment: its first axis carries the full length and it is centred
            // on the midpoint. The cyan strip uses the same axes, moved 0.11 along up.
            DrawMesh(Columns(d * s, side * 0.18f, up * 0.18f, mid), {0.3f, 0.4f, 0.52f}, 6, 1.0f, kMeshBox, 0);
            DrawMesh(Columns(d * s, side * 0.07f, up * 0.06f, mid + up * 0.11f), cyan, 9, 1.0f, kMeshBox, 0);
        }
        // A loop's last point is taken as a repeat of its first, so it gets no second post. The
        // test on n keeps the subtraction from wrapping.
        const size_t posts = rail.loop && n > 0 ? n - 1 : n;
        for (size_t i = 0; i < posts; ++i) {
            // Posts stand at even indices and at the last one, so the end is held up whatever the
            // count: six posts give 0, 2, 4 and 5.
            if (i != 0 && i != posts - 1 && i % 2 != 0) continue;
            DrawMesh(Size(At(rail.points[i] - glm::vec3(0, 0, 0.45f)), {0.3f, 0.3f, 0.9f}), {0.82f, 0.64f, 0.24f}, 6,
                     1.0f, kMeshCylinder, 0);
        }
    }
    DrawTurfMarkers();
    DrawRouteStops();
}

namespace {

// The wall frame of a tag spot: side, up and the unit wall normal.
void SpotFrame(const TagSpot& spot, glm::vec3& s, glm::vec3& u, glm::vec3& n) {
    // Builds the axes that lay a tag on its surface. A zero normal counts as -Y, which gives side
    // +X and up +Z. On a floor or ceiling the cross product with world up vanishes, so side
    // becomes +X.
    n = glm::length(spot.normal) > 0.0f ? glm::normalize(spot.normal) : glm::vec3(0, -1, 0);
    s = glm::cross(glm::vec3(0, 0, 1), n);
    s = glm::length(s) < 0.05f ? glm::vec3(1, 0, 0) : glm::normalize(s);
    u = glm::cross(n, s);
}

}  // namespace

void Session::DrawTurfMarkers() {
    if (!world.IsTurf()) return;
    const Style& st = world.style;
    const float time = clock;
    const auto& cans = world.level.spray_cans;
    // Positions come from the level and availability from the world, so the loop stops at the
    // shorter of the two lists.
    for (size_t i = 0; i < cans.size() && i < world.sprayCans.size(); ++i) {
        if (!world.sprayCans[i].available) continue;
        const glm::vec3 c = cans[i];
        const float bob = 0.16f * std::sin(0.9f * i + 4.2f * time);
        glm::mat4 q = RotZ(At({c.x, c.y, c.z + bob}), 0.7f * i + 2.8f * time);
        q = glm::rotate(q, 0.24f, glm::vec3(1, 0, 0));
        const glm::vec3 colour = i % 3 == 0 ? st.vfx_cyan : i % 3 == 1 ? st.vfx_spark_hi : glm::vec3(1.0f, 0.36f, 0.16f);
        DrawMesh(Size(q, {0.26f, 0.26f, 0.54f}), colour, 7, 1.0f, kMeshCylinder, 0);
        DrawMesh(Size(q, {0.275f, 0.275f, 0.14f}), {0.06f, 0.14f, 0.24f}, 7, 1.0f, kMeshCylinder, 0);
        DrawMesh(Size(q * At({0, 0, 0.3f}), {0.22f, 0.22f, 0.14f}), {0.97f, 0.98f, 1.0f}, 9, 1.0f, kMeshSphere, 0);
        DrawMesh(Size(q * At({0, 0, 0.4f}), glm::vec3(0.09f)), st.vfx_spark_hi, 9, 1.0f, kMeshCylinder, 0);
        // Built from the bobbing position rather than from q, so the ring rises and falls with the
        // can but does not tilt or turn with it.
        DrawMesh(Size(At({c.x, c.y, c.z + bob - 0.3f}), {0.42f, 0.42f, 0.08f}), colour, 9, 0.85f, kMeshRing, 0);
    }
    const auto& spots = world.level.tag_spots;
    for (size_t j = 0; j < spots.size(); ++j) {
        // A spot without a state entry counts as untagged and keeps its frame, whereas DrawDecals
        // needs a state and skips it.
        if (j < world.tagStates.size() && world.tagStates[j].tagged) continue;
        glm::vec3 s, u, n;
        SpotFrame(spots[j], s, u, n);
        const glm::mat4 F = Columns(s, u, n, spots[j].pos + 0.07f * n);
        // Swings between 0.88 and 1, so the frame shrinks from the spot's full size and back: a
        // spot 2 wide pulses between 1.76 and 2.
        const float q = 0.94f + 0.06f * std::sin(6.5f * time + j);
        const float hw = 0.5f * spots[j].w * q, hh = 0.5f * spots[j].h * q;
        const glm::vec3 c = spots[j].size == 2 ? glm::vec3(1.0f, 0.32f, 0.16f)
                            : spots[j].size == 1 ? st.vfx_spark_hi
                                                 : st.vfx_cyan;
        for (float e : {1.0f, -1.0f}) {
            DrawMesh(Size(F * At({0, e * hh, 0}), {2.0f * hw, 0.11f, 0.06f}), c, 9, 1.0f, kMeshBox, 0);
            DrawMesh(Size(F * At({-e * hw, 0, 0}), {0.11f, 2.0f * hh, 0.06f}), c, 9, 1.0f, kMeshBox, 0);
        }
        DrawMesh(Size(RotZ(F * At({0, 0, 0.22f}), 2.6f * time + j), {0.42f, 0.42f, 0.16f}), c, 9, 1.0f, kMeshBox, 0);
    }
}

// Called from DrawTranslucentProps, so it runs with blending on and depth writes off. A spot whose
// mural has no texture is left out.
void Session::DrawDecals() {
    if (!world.IsTurf()) return;
    ShaderProgram& p = *mainProgram;
    const auto& spots = world.level.tag_spots;
    for (size_t j = 0; j < spots.size() && j < world.tagStates.size(); ++j) {
        const TagState& state = world.tagStates[j];
        if (!(state.reveal > 0.01f || state.tagged)) continue;
        auto it = graffitiTextures.find(spots[j].mural);
        if (it == graffitiTextures.end() || !it->second) continue;
        glm::vec3 s, u, n;
        SpotFrame(spots[j], s, u, n);
        it->second->Bind(4);
        glUniform1i(p.Uniform("uDecal"), 4);
        // A spray in progress is held between 0.05 and 1, so a reveal of 0.02 is drawn as 0.05. A
        // finished tag gets 1.01, just past that range.
        decalReveal = state.tagged ? 1.01f : std::clamp(state.reveal, 0.05f, 1.0f);
        glUniform1f(p.Uniform("uReveal"), decalReveal);
        // Makes unit 0 active again, so texture calls that do not choose a unit do not land on the
        // decal's.
        glActiveTexture(GL_TEXTURE0);
        const float f = 1.0f + 0.45f * state.flash;
        // Sits 0.095 off the wall, a little in front of the 0.07 used for the frames, so the
        // picture does not fight the wall for depth.
        DrawMesh(Columns(s * spots[j].w, u * spots[j].h, n, spots[j].pos + 0.095f * n), glm::vec3(f), 14, 1.0f,
                 kMeshQuad, 0);
        // The reveal belongs to this one draw; left set, the session would carry it into the
        // meshes that follow.
        decalReveal = 0.0f;
    }
}

void Session::DrawCourseMarkers() {
    const Style& st = world.style;
    const glm::vec3 spark = st.vfx_spark_hi, cyan = st.vfx_cyan;
    const float time = clock;
    ShaderProgram& p = *mainProgram;
    if (auto it = sceneryTextures.find(st.booster_art); it != sceneryTextures.end() && it->second) it->second->Bind(3);
    glUniform1i(p.Uniform("uBooster"), 3);
    glActiveTexture(GL_TEXTURE0);
    for (const JumpPad& pad : world.level.jump_pads) {
        // The pad's radius is part of P, so whatever is built on P, offsets included, grows with
        // the pad.
        const glm::mat4 P = Size(At(pad.pos), glm::vec3(pad.r));
        DrawMesh(P, glm::vec3(1.0f), 11, 1.0f, kMeshRing, 0);
        DrawMesh(Size(RotZ(P, st.vent_speed * time), glm::vec3(1.86f)), cyan, 12, 1.0f, kMeshQuad, 0);
        // Turns the upright quad about the vertical to face the camera: with the eye towards +Y
        // from the pad, right is -X and the quad's normal is +Y. The 0.001 keeps the cross product
        // from being zero when the camera is straight above.
        const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 0, 1), camera.eye - pad.pos + glm::vec3(0.001f, 0, 0)));
        const glm::vec3 up(0, 0, 1);
        DrawMesh(P * Columns(right, up, glm::cross(right, up),
                             {0.0f, 0.0f, 0.68f + 0.09f * std::sin(3.0f * st.vent_speed * time)}),
                 spark, 13, 1.0f, kMeshQuad, 0);
    }
    for (const BoostRing& ring : world.level.boost_rings) {
        const glm::vec3 n = glm::length(ring.dir) > 0.0f ? glm::normalize(ring.dir) : glm::vec3(0, 1, 0);
        // A ring facing mostly up or down takes X as its reference, since crossing n with Z would
        // come close to zero there.
        const glm::vec3 ref = std::abs(n.z) >= 0.8f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        const glm::vec3 x = glm::normalize(glm::cross(n, ref));
        // The ring's own z axis is its facing direction, so RotZ spins it in its plane however it
        // is tilted.
        const glm::mat4 m = RotZ(Columns(x, glm::cross(n, x), n, ring.pos), st.ring_speed * time);
        DrawMesh(Size(m, glm::vec3(ring.r)), glm::vec3(1.0f), 11, 1.0f, kMeshRing, 0);
    }
}

void Session::DrawRouteStops() {
    const auto& stops = world.level.delivery.stops;
    const int c = world.stopIndex;
    const glm::vec3 spark = world.style.vfx_spark_hi, cyan = world.style.vfx_cyan;
    for (int j = 0; j < static_cast<int>(stops.size()); ++j) {
        // Stops before the current index are green, the current one has the spark colour and later
        // ones are cyan. Once the index passes the last stop, all are green and no crossbar is
        // drawn.
        const glm::vec3 colour = j == c ? spark : j < c ? glm::vec3(0.32f, 0.85f, 0.52f) : cyan;
        // Posts stand at 0.82 of the stop's half width, at most 2.6 from its middle: a half width
        // of 2 gives 1.64, while 4 would give 3.28 and is cut to 2.6. The crossbar's 2 * h spans
        // the gap.
        const float h = std::min(0.82f * stops[j].half.x, 2.6f);
        for (float e : {1.0f, -1.0f})
            DrawMesh(Size(At(stops[j].at + glm::vec3(e * h, 0, 0)), {0.26f, 0.26f, 3.4f}), colour, 9, 1.0f,
                     kMeshCylinder, 0);
        if (j == c)
            DrawMesh(Size(At(stops[j].at + glm::vec3(0, 0, 2.25f + 0.28f * std::sin(6.0f * clock))), {2.0f * h, 0.18f, 0.22f}),
                     spark, 9, 1.0f, kMeshBox, 0);
    }
}

void Session::DrawTranslucentProps(float alpha) {
    const Style& st = world.style;
    const float time = clock;
    const Player& pl = world.player;
    const glm::vec3 p = Lerp(pl.prevPos, pl.pos, alpha);
    DrawDecals();
    const float ground = world.GroundBelow(p, 28.0f);
    // Heights of -50 and below are treated as no ground, and no shadow is drawn.
    if (ground > -50.0f) {
        const float height = std::max(p.z - ground, 0.0f);
        // The shadow shrinks and fades with height: on the ground it is 1.05 wide at 0.36, at 10
        // up it is 0.63 at 0.18. The limits of 0.42 and 0.1 are reached at about 15.
        const float s = std::max(1.05f - 0.042f * height, 0.42f);
        const float a = std::max(0.36f - 0.018f * height, 0.1f);
        DrawMesh(Size(At({p.x, p.y, ground + 0.025f}), {s, s, 1.0f}), {0.1f, 0.16f, 0.26f}, 10, a, kMeshQuad, 0);
    }
    const Boss& bs = world.boss;
    // Takes the boss's own height instead of asking for the ground, so this shadow stays at its
    // feet and keeps its size.
    if (bs.active && bs.alive)
        DrawMesh(Size(At(Lerp(bs.prevPos, bs.pos, alpha) + glm::vec3(0, 0, 0.03f)), {3.0f, 3.0f, 1.0f}),
                 {0.08f, 0.14f, 0.24f}, 10, 0.38f, kMeshQuad, 0);
    for (const Relay& r : world.relays) {
        if (!r.alive) continue;
        DrawMesh(Size(At(r.pos + glm::vec3(0, 0, 14.5f)), {0.62f, 0.62f, 26.0f}), st.vfx_cyan, 9,
                 0.22f + 0.07f * std::sin(4.5f * time + r.id), kMeshCylinder, 0);
    }
    // The rest belongs to the courtyard alone; anything meant for other courses has to be drawn
    // above this line.
    if (!Courtyard(course)) return;
    for (int i = 0; i < 2; ++i) {
        // The second beam is half a turn from the first, so the pair sweeps as one line through
        // the lamp.
        const float a = 0.55f * time + (i == 0 ? kPi : 0.0f);
        const glm::vec3 g(std::cos(a), std::sin(a), -0.1f);
        // Each box is 26 long and centred 13 out, which puts its inner end near the lamp. The 6
        // degree tilt dips the outer end and matches the -0.1 in g: 13 * sin(6) is about 1.36,
        // against a drop of 1.3.
        glm::mat4 m = RotZ(At(glm::vec3(-26.0f, 40.0f, 25.0f) + 13.0f * g), a);
        m = glm::rotate(m, glm::radians(6.0f), glm::vec3(0, 1, 0));
        DrawMesh(Size(m, {26.0f, 1.45f, 1.45f}), {1.0f, 0.94f, 0.62f}, 9, 0.14f, kMeshBox, 0);
    }
    const float v = 0.56f + 0.14f * std::sin(8.5f * time);
    DrawMesh(Size(At({0.0f, 47.0f, 3.92f + 0.36f * v}), {0.22f, 0.22f, v}), {0.72f, 0.98f, 1.0f}, 9, 0.86f, kMeshSphere, 0);
    for (int k = 0; k < 4; ++k) {
        float u = 0.25f * k + 2.2f * time;
        // Keeps the fraction, so each drop restarts at the jet when it lands, and the 0.25 steps
        // space the four evenly in time. Over one cycle a drop moves out from 0.44 to 1.46 and
        // falls from 2.95 to 0.93, faster as it goes because of the square.
        u -= std::floor(u);
        const float angle = 0.4f + k * kPi / 2.0f;
        const float radius = 0.44f + 1.02f * u;
        DrawMesh(Size(At({radius * std::cos(angle), 47.0f + radius * std::sin(angle), 2.95f - 2.02f * u * u}),
                      glm::vec3(0.2f)),
                 {0.68f, 0.96f, 1.0f}, 9, 0.82f * (1.0f - 0.4f * u), kMeshSphere, 0);
    }
}

// The hero pass uses skinProgram, so mainProgram has to be made current again before the props.
// Solid things go first to fill the depth buffer that the translucent ones are tested against.
void Session::DrawHeroAndProps(float alpha) {
    DrawHeroAndGhost(alpha);
    mainProgram->Use();
    DrawProps(alpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent pieces still test depth but do not write it, so one does not cut a hole in
    // another drawn after it.
    glDepthMask(GL_FALSE);
    DrawTranslucentProps(alpha);
    // Has to be restored: with the mask off, later solid drawing would leave no depth and a depth
    // clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Gives the drawn core a place that follows the boss's animation. Without the model, or without a
// usable BackCore node in its current pose, it returns the point the boss itself computes.
glm::vec3 Session::BossBackCore(float alpha) const {
    const Boss& bs = world.boss;
    if (!loaded[kBossSentinel]) return bs.BackCorePoint();
    const Vorn::Models::SkinnedModel& m = models[kBossSentinel];
    const auto it = m.nodeIndex.find("BackCore");
    if (it == m.nodeIndex.end() || it->second < 0 || size_t(it->second) >= m.globals.size()) return bs.BackCorePoint();
    // The node in the current pose, placed as the model is drawn (3.35 times, turned by yaw + 90),
    // then moved back so a model whose node sits 0.5025 m behind its centre puts the core at the
    // course's rear depth.
    const float yaw = bs.prevPos == bs.pos ? bs.yaw : bs.shownYaw;
    // Transforming the origin picks out the node's position in model space, so m.globals must
    // already hold this frame's pose.
    const glm::vec3 node(m.globals[size_t(it->second)] * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const glm::vec3 turned(glm::rotate(glm::mat4(1.0f), glm::radians(yaw + 90.0f), glm::vec3(0, 0, 1)) *
                           glm::vec4(node, 1.0f));
    // With a rearDepth of 0.5025 the correction is zero; with 1.5 the core moves a further 0.9975
    // behind the boss.
    return Lerp(bs.prevPos, bs.pos, alpha) + 3.35f * turned - bs.Facing() * (bs.rearDepth - 0.5025f);
}

}  // namespace Corvane

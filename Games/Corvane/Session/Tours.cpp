// The tour pilot a course calls for, the course's Lua pilot, the turf tour and the filmstrip.
#include "Games/Corvane/Session/Tours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Scripting/Sol.h"

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Corvane/Session/Session.h"

namespace Corvane {

namespace {
// Drives hidden tours by turning a frame number and the session's state into one KiteInput per
// call. A dispatcher picks the pilot each frame. The Lua pilot steers from live world values,
// while the turf tour and the filmstrip follow fixed frame numbers and put the kite, camera and
// boss straight into position through one shared helper. Pilots ask for pictures by filling the
// session's single pending screenshot slot, so a request has to find that slot empty. What must
// last between frames, such as the shots already taken, the loaded script flag and the last jump
// button, lives in the session's tour state.
constexpr float kDegrees = 57.29578f;

// Puts the kite down at rest in its new state: current and previous position are set alike so that
// the jump does not read as motion, and wall and rail links are cleared. A negative gauge keeps
// the present one. The camera is reset first and its angles are written after, so the requested
// view is what the final update works from.
void Place(Session& s, Vec3 pos, Vec3 vel, float yaw, bool grounded, PlayerState state, float gauge,
           float cameraYaw, float cameraPitch) {
    Player& p = s.world.player;
    p.pos = p.prevPos = pos;
    p.vel = vel;
    p.yaw = p.shownYaw = yaw;
    p.grounded = grounded;
    p.state = state;
    p.stateTime = 0.0f;
    p.wallId = -1;
    p.railIndex = -1;
    if (gauge >= 0.0f) p.gauge = gauge;
    s.camera.Reset(p, s.world);
    s.camera.yaw = s.camera.lastPlayerYaw = cameraYaw;
    s.camera.pitch = cameraPitch;
    s.camera.Update(nullptr, p, s.world, 1.0f, true);
}

// Cuts at the last dot, so "harbor_run.lua" gives "harbor_run" and "a.b.lua" gives "a.b"; a name
// without a dot comes back whole.
std::string CourseStem(const std::string& course) {
    const size_t dot = course.rfind('.');
    return dot == std::string::npos ? course : course.substr(0, dot);
}
}  // namespace

bool IsShotName(const std::string& name) { return IsCourseKey(name); }

void TourShot(Session& s, bool& taken, const std::string& name) {
    if (taken || s.shotsFolder.empty() || !s.pendingScreenshot.empty() || !IsShotName(name)) return;
    // The flag is set only once the request is certain to be queued. A call turned away by the
    // checks above leaves it false, so callers can ask again every frame until the slot is free.
    taken = true;
    s.pendingScreenshot = s.shotsFolder + "/" + name + ".ppm";
}

void Session::TourTeleport(glm::vec3 pos, float yaw, float cameraYaw, float cameraPitch) {
    Place(*this, pos, Vec3(0.0f), yaw, true, PlayerState::Ground, 1.0f, cameraYaw, cameraPitch);
}

// The order of the tests decides: a filmstrip folder overrides the course altogether, and a route
// is looked at before turf. The two named courses must match exactly, and whatever is left gets
// the traversal pilot.
KiteInput Session::RunTourCase(int frame) {
    if (!animSheetFolder.empty()) return FilmstripPilot(*this, frame);
    if (world.level.HasRoute()) return RunTour(*this, frame);
    if (world.IsTurf()) return TurfTour(*this, frame);
    if (course == "harbor_blitz.lua") return BlitzPilot(*this, frame);
    if (course == "parkour_course.lua") return ParkourPilot(*this, frame);
    return TraversalPilot(*this, frame);
}

KiteInput RunTour(Session& s, int frame) {
    if (!s.world.lua) throw std::runtime_error("Corvane tour: the course has no script state");
    sol::state& lua = *s.world.lua;
    // Frame 0 loads the script even if an earlier run did so already; the flag covers a tour whose
    // first call comes at a later frame. The script runs in the course's own Lua state, so its
    // globals live beside the course's. A load that throws does not set the flag.
    if (frame == 0 || !s.tour.scriptLoaded) {
        const auto path = Vorn::Scripts::ScriptFolder::Resolve(s.spec, "tours/" + CourseStem(s.course) + ".lua");
        RunScriptFile(lua, path, kLoadBudget);
        s.tour.scriptLoaded = true;
    }
    const Player& p = s.world.player;
    const int stage = static_cast<int>(s.world.splits.size());
    const char* state = PlayerStateName(p.state);
    sol::protected_function_result result;
    {
        // The instruction budget covers this block only, which is why the result is declared
        // outside it and read after the budget has ended.
        Vorn::Scripts::InstructionBudget budget(lua.lua_state(), kCallBudget);
        sol::object fn = lua["pilot"];
        if (fn.get_type() != sol::type::function) throw std::runtime_error("Corvane tour: the tour script has no pilot");
        sol::protected_function pilot = fn.as<sol::protected_function>();
        // Scripts receive these by position, so reordering or inserting an argument breaks
        // existing tour scripts.
        result = pilot(frame, s.cableRoute, p.pos.x, p.pos.y, p.pos.z, p.grounded, p.gauge, stage, state, p.vel.x,
                       p.vel.y, s.missRoute, s.world.falls, p.railProgress);
    }
    // A Lua error arrives as an invalid result, not as a C++ exception, and is turned into one
    // here before the value is used.
    if (!result.valid()) {
        sol::error e = result;
        throw std::runtime_error(std::string("Corvane tour pilot: ") + e.what());
    }
    KiteInput in;
    // The view is handed back as it stands, since the script has no field to turn the camera. A
    // result that is not a table therefore means no movement and no buttons.
    in.cameraYaw = s.camera.yaw;
    in.cameraPitch = s.camera.pitch + s.camera.pitchBias;
    sol::object value = result;
    std::string shot;
    if (value.get_type() == sol::type::table) {
        sol::table t = value.as<sol::table>();
        const float x = t.get_or("x", 0.0f), y = t.get_or("y", 0.0f);
        const float c = s.camera.yaw / kDegrees;
        // The script's x and y are a direction in the world, while the input is relative to the
        // camera, so they are rotated by the camera yaw. At yaw 90, x = 1 becomes moveRight = 1
        // and y = 1 becomes moveForward = 1; at yaw 0, x is forward and y = 1 is moveRight = -1.
        // At yaw 45, (1, 1) gives 1.41 forward, which the clamp brings to 1.
        in.moveForward = std::clamp(x * std::cos(c) + y * std::sin(c), -1.0f, 1.0f);
        in.moveRight = std::clamp(x * std::sin(c) - y * std::cos(c), -1.0f, 1.0f);
        sol::object dash = t["dash"], jump = t["jump"], name = t["shot"];
        // Only a Lua boolean counts as a button: a missing field or a number such as 1 leaves it
        // released.
        in.dashHeld = dash.is<bool>() && dash.as<bool>();
        in.jumpHeld = jump.is<bool>() && jump.as<bool>();
        if (name.get_type() == sol::type::string) shot = name.as<std::string>();
    }
    // A press is the first frame of a hold: a jump held over frames 10 to 14 is pressed at 10
    // only, and the script must let go for a frame before it can press again. The old value has to
    // be compared before the next line replaces it.
    in.jumpPressed = in.jumpHeld && !s.tour.lastJump;
    s.tour.lastJump = in.jumpHeld;
    if (frame % 20 == 0 && s.world.missionState != 2) {
        std::printf("run %d stage %d %s xyz %.2f %.2f %.2f gauge %.2f vx %.2f vy %.2f falls %d\n", frame, stage, state,
                    p.pos.x, p.pos.y, p.pos.z, p.gauge, p.vel.x, p.vel.y, s.world.falls);
        // Flushed at once so that the trace up to this point survives if the run ends abruptly.
        std::fflush(stdout);
    }
    // A name that is not a plain file name is dropped, as without a shots folder.
    if (!shot.empty() && IsShotName(shot) && !s.shotsFolder.empty() && s.pendingScreenshot.empty())
        s.pendingScreenshot = s.shotsFolder + "/" + shot + ".ppm";
    return in;
}

// Works as a timetable: single frames teleport the kite into the next scene, and the ranges after
// them hold the input that plays it. Shots are asked for over a range, not on one frame, so a busy
// screenshot slot only delays them. Moving a teleport means moving the ranges that follow it.
KiteInput TurfTour(Session& s, int frame) {
    World& w = s.world;
    Player& p = w.player;
    KiteInput in;
    auto shot = [&](const char* name) { TourShot(s, s.tour.taken[name], name); };
    // The yaw that looks into the wall, against its normal: a normal of (0, -1) gives 90 degrees.
    auto facing = [](const TagSpot& t) { return std::atan2(-t.normal.y, -t.normal.x) * kDegrees; };

    if (frame == 0) {
        s.RestartRun();
        Place(s, Vec3(0.0f, -19.5f, 0.05f), Vec3(0.0f), 90.0f, true, PlayerState::Ground, -1.0f, 90.0f, 11.0f);
    }
    if (frame >= 12) shot("tf01_veder_funk_plaza");
    // Starts in the air, moving fast along +y and slightly down; the trick inputs below take
    // effect only if the kite is grinding a rail on exactly those frames.
    if (frame == 22)
        Place(s, Vec3(-11.5f, -12.0f, 1.35f), Vec3(0.0f, 14.5f, -1.0f), 90.0f, false, PlayerState::Air, 1.0f, 90.0f,
              12.0f);
    if (frame >= 22 && frame <= 144) {
        in.moveForward = 1.0f;
        in.dashHeld = true;
        in.cameraYaw = s.camera.yaw;
        if (p.state == PlayerState::RailGrind) {
            if (frame == 46 || frame == 86) in.trick = 1;
            if (frame == 118) in.trick = 3;
            if (w.stats.tricks > 0 && p.railSpeed > 0.0f) shot("tf02_curved_rail_tricks");
        }
    }
    if (frame == 145) {
        // The velocity (4.8, 6.2) points along about 52 degrees, the same as the kite's and the
        // camera's yaw, so forward input keeps pushing the way the kite already moves.
        Place(s, Vec3(-6.0f, -12.5f, 1.95f), Vec3(4.8f, 6.2f, 2.2f), 52.0f, false, PlayerState::DashJump, -1.0f, 52.0f,
              11.0f);
    }
    if (frame >= 145 && frame <= 209) {
        in.moveForward = 1.0f;
        in.manualHeld = true;
        in.cameraYaw = 52.0f;
        if (frame == 184) in.trick = 1;
        if (frame > 185 && p.state == PlayerState::Manual && w.stats.manuals > 0) shot("tf03_jet_manual_chain");
    }
    if (frame >= 210 && frame <= 251) in.cameraYaw = 52.0f;
    const auto& spots = w.level.tag_spots;
    if (frame == 252 && !spots.empty()) {
        const TagSpot& t = spots[0];
        // Stands 2.4 out from the wall and 1.6 to the -x side, so the speed of 4 along +x carries
        // the kite past the tag. The height is 1.5 below the tag but at least 0.05: a tag at 3.0
        // gives 1.5, one at 1.0 gives 0.05.
        const Vec3 at = t.pos + t.normal * 2.4f + Vec3(-1.6f, 0.0f, 0.0f);
        Place(s, Vec3(at.x, at.y, std::max(t.pos.z - 1.5f, 0.05f)), Vec3(4.0f, p.vel.y, 0.0f), facing(t), true,
              PlayerState::GroundDash, 1.0f, s.camera.yaw, 8.0f);
    }
    if (frame >= 253 && frame <= 304) {
        in.cameraYaw = s.camera.yaw;
        if (frame == 260) in.tagPressed = true;
        if (frame >= 272) shot("tf04_slap_tag_mural");
    }
    if (frame == 305 && spots.size() >= 2) {
        for (size_t i = 0; i < spots.size(); ++i) {
            // Takes the first large spot not yet tagged; a spot without an entry in tagStates
            // counts as untagged.
            if (spots[i].size != kTagLarge || (i < w.tagStates.size() && w.tagStates[i].tagged)) continue;
            const TagSpot& t = spots[i];
            const Vec3 at = t.pos + t.normal * 3.4f;
            Place(s, Vec3(at.x, at.y, std::max(t.pos.z - 1.8f, 0.05f)), Vec3(0.0f, p.vel.y, 0.0f), facing(t), true,
                  PlayerState::Ground, -1.0f, s.camera.yaw, 7.0f);
            break;
        }
    }
    if (frame == 312) in.tagPressed = true;
    if (p.state == PlayerState::Tagging) {
        if (frame >= 344) shot("tf05_xl_mural_stencil");
        // Gives one stroke every seventh frame, first at 322, so four have been offered (322, 329,
        // 336, 343) when the shot becomes possible at 344.
        if (frame != 344 && frame > 315 && frame % 7 == 0 && w.activeTag >= 0 &&
            w.activeTag < static_cast<int32_t>(spots.size())) {
            const auto& pattern = spots[w.activeTag].pattern;
            // The direction is looked up by the world's own stroke counter, not by the frame, so
            // the pilot follows the progress actually made. The bound check covers a counter at
            // the pattern's end.
            if (w.tagStroke < static_cast<int32_t>(pattern.size())) in.tagDirection = pattern[w.tagStroke];
        }
    }
    if (frame == 395) {
        // Finishes the remaining tags so the boss scene does not depend on how the earlier scenes
        // went. The boss is started only if it is not active by then, and its place, health and
        // timer are written afterwards to override what the start set.
        for (size_t i = 0; i < spots.size() && i < w.tagStates.size(); ++i)
            if (!w.tagStates[i].tagged) w.CompleteTag(static_cast<int32_t>(i));
        if (!w.boss.active) w.StartBoss();
        w.boss.pos = w.boss.prevPos = Vec3(0.0f, -8.5f, 0.0f);
        w.boss.hp = w.boss.fullHp;
        w.boss.yaw = w.boss.shownYaw = -90.0f;
        w.boss.stateTimer = 4.5f;
        Place(s, Vec3(2.6f, -15.2f, 0.05f), Vec3(0.0f, p.vel.y, 0.0f), 108.0f, true, PlayerState::Ground, 1.0f, 108.0f,
              10.0f);
    }
    if (frame >= 405) shot("tf06_heat3_riot_mech");
    if (frame == 415) {
        w.boss.yaw = w.boss.shownYaw = -90.0f;
        w.boss.stateTimer = 5.0f;
        // The boss was put at y = -8.5 facing -90, so from y = -3.5 with the same yaw the kite
        // looks at its back from 5 units away.
        Place(s, Vec3(0.0f, -3.5f, 0.05f), Vec3(0.0f, p.vel.y, 0.0f), -90.0f, true, PlayerState::Ground, 1.0f, -90.0f,
              12.0f);
    }
    if (frame >= 415 && frame <= 579 && w.boss.active && w.boss.alive) {
        in.cameraYaw = -90.0f;
        in.cameraPitch = 12.0f;
        in.lockOnHeld = true;
        TargetInfo info;
        if (p.lockActive && w.DescribeTarget(p.lockTarget, info)) {
            in.anchorPoint = info.point;
            in.hasAnchor = false;
        }
        if (frame == 420) {
            in.moveForward = 1.0f;
            in.jumpHeld = in.jumpPressed = true;
        }
        if (frame == 434) {
            in.moveForward = 1.0f;
            in.kickPressed = true;
        }
        // Fires on single frames, 450, 460 and so on to 570, with the trigger released between
        // them so that each is a fresh press.
        if (frame > 447 && frame % 10 == 0) {
            in.weaponSelect = 2;
            in.fireHeld = in.firePressed = true;
        }
    }
    return in;
}

// Shares its index with kPoses, so both must keep the same order. The names are also the picture
// file names, and FilmstripPilot compares some of them to pick special cases, so renaming one here
// changes its pose unless the comparison follows.
const char* const kFilmstripNames[kFilmstripPoses] = {
    "a01_idle_fidget", "a02_walk", "a03_run", "a04_dash", "a05_skid", "a06_strafe_l", "a07_backpedal",
    "a08_run_and_shoot", "b01_melee1_jab", "b02_melee2_hook", "b03_kick_finisher", "b04_run_punch_mask",
    "b05_dodge_roll", "b06_dive_kick", "b07_hurt_flinch", "b08_victory_pump", "c01_wall_plant", "c02_wall_climb",
    "c03_wall_lateral", "c04_roof_vault", "d01_boss_idle", "d02_boss_walk", "d03_boss_volley", "d04_boss_stomp_up",
    "d05_boss_stomp_slam", "d06_boss_stagger_back", "d07_boss_defeat"};

namespace {
// One filmstrip pose: the kite's state, speed and clip (with an upper-body overlay), or the boss's
// clip, and where the camera looks from.
struct Pose {
    PlayerState state;
    float speed;
    // Null falls back to "Kite_Idle", which the boss poses use.
    const char* clip;
    float clipTime;
    const char* overlay;
    // Not null makes this a boss pose; null takes the boss out of the scene.
    const char* bossClip;
    float camYaw, camPitch;
};
const Pose kPoses[kFilmstripPoses] = {
    {PlayerState::Ground, 0.0f, "Kite_IdleFidget", 0.45f, nullptr, nullptr, 120.0f, 10.0f},
    {PlayerState::Ground, 3.0f, "Kite_Walk", 0.3f, nullptr, nullptr, 60.0f, 10.0f},
    {PlayerState::Ground, 6.4f, "Kite_Run", 0.3f, nullptr, nullptr, 60.0f, 10.0f},
    {PlayerState::GroundDash, 11.4f, "Kite_Dash", 0.3f, nullptr, nullptr, 60.0f, 10.0f},
    {PlayerState::Ground, 7.0f, "Kite_Skid", 0.4f, nullptr, nullptr, 150.0f, 10.0f},
    {PlayerState::Ground, 4.0f, "Kite_StrafeL", 0.3f, nullptr, nullptr, 90.0f, 10.0f},
    {PlayerState::Ground, 3.0f, "Kite_Backpedal", 0.3f, nullptr, nullptr, 120.0f, 10.0f},
    {PlayerState::Ground, 6.0f, "Kite_Run", 0.3f, "Kite_Melee1", nullptr, 60.0f, 10.0f},
    {PlayerState::Ground, 0.0f, "Kite_Melee1", 0.5f, nullptr, nullptr, 30.0f, 8.0f},
    {PlayerState::Ground, 0.0f, "Kite_Melee2", 0.5f, nullptr, nullptr, 30.0f, 8.0f},
    {PlayerState::Ground, 0.0f, "Kite_Kick", 0.5f, nullptr, nullptr, 30.0f, 8.0f},
    {PlayerState::Ground, 6.0f, "Kite_Run", 0.6f, "Kite_Melee2", nullptr, 30.0f, 8.0f},
    {PlayerState::DodgeRoll, 8.0f, "Kite_DodgeRoll", 0.4f, nullptr, nullptr, 60.0f, 10.0f},
    {PlayerState::DiveKick, 12.0f, "Kite_DiveKick", 0.4f, nullptr, nullptr, 30.0f, 4.0f},
    {PlayerState::Ground, 0.0f, "Kite_Hurt", 0.35f, nullptr, nullptr, 60.0f, 10.0f},
    {PlayerState::Ground, 0.0f, "Kite_Victory", 0.6f, nullptr, nullptr, 150.0f, 6.0f},
    {PlayerState::WallPlant, 0.0f, "Kite_WallPlant", 0.5f, nullptr, nullptr, 30.0f, 6.0f},
    {PlayerState::WallSprintVJet, 0.0f, "Kite_WallClimb", 0.3f, nullptr, nullptr, 30.0f, 0.0f},
    {PlayerState::WallLateral, 0.0f, "Kite_WallLateralL", 0.3f, nullptr, nullptr, 0.0f, 6.0f},
    {PlayerState::RoofSideVault, 0.0f, "Kite_RoofSideVault", 0.4f, nullptr, nullptr, 30.0f, 8.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Idle", 80.0f, 4.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Walk", 80.0f, 4.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Volley", 80.0f, 4.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Stomp", 80.0f, 4.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Stomp", 80.0f, 4.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Stagger", 80.0f, 4.0f},
    {PlayerState::Ground, 0.0f, nullptr, 0.0f, nullptr, "Boss_Defeat", 80.0f, 4.0f},
};
}  // namespace

namespace {
// Where the boss stands for its poses: ahead of the kite, at the first spot the camera sees its
// feet and its head from (a course's wall may stand just ahead of the spawn).
Vec3 BossSpot(const Session& s, Vec3 at) {
    // In order of preference; the first one also serves when none is in view.
    static const Vec3 kSpots[] = {{3.0f, 9.0f, 0.0f}, {-3.0f, 9.0f, 0.0f}, {4.0f, 5.0f, 0.0f},
                                  {-4.0f, 5.0f, 0.0f}, {3.5f, 3.0f, 0.0f}, {-3.5f, 3.0f, 0.0f}};
    auto seen = [&](Vec3 spot) {
        for (float z : {0.8f, 3.0f}) {
            const Vec3 to = spot + Vec3(0.0f, 0.0f, z) - s.camera.eye;
            const float length = glm::length(to);
            // A ray hit short of the target means something stands in the way. The length test
            // comes first because the direction is divided by it.
            if (length < 0.01f || s.world.CastRay(s.camera.eye, to / length, length, false, -1).hit) return false;
        }
        return true;
    };
    for (const Vec3& offset : kSpots)
        if (seen(at + offset)) return at + offset;
    return at + kSpots[0];
}
}  // namespace

// Each pose lasts six frames: set up on the first, pictured on the fourth. With 27 poses that is
// 162 frames; frame 161 still belongs to index 26, and from 162 on the input is neutral.
KiteInput FilmstripPilot(Session& s, int frame) {
    KiteInput in;
    const int index = frame / 6;
    if (index >= kFilmstripPoses) return in;
    World& w = s.world;
    const Pose& pose = kPoses[index];
    if (frame % 6 == 0) {
        if (frame == 0) s.RestartRun();
        const float yaw = 90.0f;
        const Vec3 at = w.level.spawn;
        // Whether the kite is grounded follows from the order of PlayerState: values up to
        // GroundDash count as grounded, so reordering that enum changes the poses.
        Place(s, at, Vec3(0.0f, pose.speed, 0.0f), yaw, pose.state <= PlayerState::GroundDash, pose.state, 1.0f,
              pose.camYaw, pose.camPitch);
        Player& p = w.player;
        // Must follow Place, which sets the time to zero.
        p.stateTime = 0.2f;
        const std::string name = kFilmstripNames[index];
        // The kite faces +y, so left is -x and backwards is -y; these two replace the forward
        // velocity Place was given.
        if (name == "a06_strafe_l") p.vel = Vec3(-pose.speed, 0.0f, 0.0f);
        if (name == "a07_backpedal") p.vel = Vec3(0.0f, -pose.speed, 0.0f);
        s.hero.previewClip = pose.clip ? pose.clip : "Kite_Idle";
        s.hero.previewTime = pose.clipTime;
        s.hero.overlayPreviewClip = pose.overlay ? pose.overlay : "";
        s.hero.overlayPreviewTime = 0.45f;
        s.boss.forcedClip = pose.bossClip ? pose.bossClip : "";
        // Both stomp poses play "Boss_Stomp", and this time alone tells them apart: 0.35 for the
        // raised one, 0.85 for the slam.
        s.boss.forcedTime = name == "d05_boss_stomp_slam" ? 0.85f : name == "d04_boss_stomp_up" ? 0.35f : 0.5f;
        if (pose.bossClip) {
            if (!w.boss.active) w.StartBoss();
            w.boss.active = true;
            w.boss.alive = name != "d07_boss_defeat";
            // Needs the camera already placed for this pose, because BossSpot casts its rays from
            // the camera's eye.
            w.boss.pos = w.boss.prevPos = BossSpot(s, at);
            w.boss.yaw = w.boss.shownYaw = -90.0f;
            w.boss.staggerTimer = name == "d06_boss_stagger_back" ? 1.0f : 0.0f;
            s.boss.defeatedFor = 0.5f;
        } else {
            w.boss.active = false;
        }
    }
    if (frame % 6 == 3 && !s.animSheetFolder.empty()) {
        bool& taken = s.tour.taken[kFilmstripNames[index]];
        // Each pose has this one frame to ask, so one that finds the slot busy is passed over and
        // not counted in this run.
        if (!taken && s.pendingScreenshot.empty()) {
            taken = true;
            s.pendingScreenshot = s.animSheetFolder + "/" + kFilmstripNames[index] + ".ppm";
            ++s.tour.poses;
        }
    }
    return in;
}

}  // namespace Corvane

// The parkour, blitz and traversal pilots: stages of teleports and inputs that take the kite
// through each move their course is built for.
#include <algorithm>
#include <cmath>

#include "Games/Corvane/Session/Session.h"
#include "Games/Corvane/Session/Tours.h"

namespace Corvane {

namespace {
// Degrees in a radian, 180 / pi.
constexpr float kDegrees = 57.29578f;

// Yaw in degrees, height ignored: +x is 0, +y is 90, -x is 180 and -y is -90.
float Heading(Vec3 v) { return std::atan2(v.y, v.x) * kDegrees; }

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// Built anew on every frame, so nothing in it outlasts the call: each frame starts from a fresh
// KiteInput, and whatever a stage must remember goes into s.tour.
struct Pilot {
    Session& s;
    World& w;
    Player& p;
    int frame;
    KiteInput in;

    Pilot(Session& session, int f) : s(session), w(session.world), p(session.world.player), frame(f) {}

    // Callers repeat this on every frame their condition holds; the entry of tour.taken under the
    // shot's name goes along, so each shot has its own mark.
    void Shot(const char* name) { TourShot(s, s.tour.taken[name], name); }
    // Also opens a new stage's bookkeeping. The copy of the stats in tour.at lets a stage count
    // only what happened since, and a mark of -1000 means "none yet": it is below zero, and any
    // frame lies more than 12 past it.
    void Teleport(float x, float y, float z, float yaw, float cameraYaw, float pitch) {
        s.TourTeleport(Vec3(x, y, z), yaw, cameraYaw, pitch);
        s.tour.at = w.stats;
        s.tour.mark = -1000;
    }
    void Go(float cameraYaw, bool dash, float forward = 1.0f) {
        in.cameraYaw = cameraYaw;
        in.moveForward = forward;
        in.dashHeld = dash;
    }
    // Lasts a single frame, since the next frame's input is built from scratch; a longer press
    // would need a call on each frame.
    void Jump() { in.jumpHeld = in.jumpPressed = true; }
    // Standing on the top of a box (x, y its centre, sx, sy its size, z its top).
    bool OnTop(float x, float y, float sx, float sy, float z) const {
        // The box is given by its full size, hence the halves: centre x -12 with size 8 accepts
        // -16 to -8. Height may be off by 0.2 either way.
        return p.grounded && Near(p.pos.z, z, 0.2f) && std::fabs(p.pos.x - x) <= sx * 0.5f &&
               std::fabs(p.pos.y - y) <= sy * 0.5f;
    }
    // Lock on and take a rapid shot every nine frames.
    void Fire(int weapon) {
        // Lock-on is held on every call, but the trigger only on frames divisible by nine, which
        // leaves frames between shots without it. Weapon 0 keeps the current selection.
        in.lockOnHeld = true;
        if (weapon) in.weaponSelect = weapon;
        if (frame % 9 == 0) in.fireHeld = in.firePressed = true;
    }
    // Behind the boss every 100 frames, then a dive kick into its back core and shots while it reels.
    void FlankBoss(int start) {
        // Without a living, active boss the input stays as the caller left it, and the cycle goes
        // on counting by frame number.
        if (!w.boss.active || !w.boss.alive) return;
        // Position in the 100-frame cycle. Callers begin at frame == start, so the first call has
        // k == 0 and sets the aim that the later frames read.
        const int k = (frame - start) % 100;
        const Vec3 f = w.boss.Facing();
        if (k == 0) {
            const Vec3 at = w.boss.pos - f * 5.5f;
            const float yaw = Heading(w.boss.pos - at);
            // The spot lies 5.5 behind the boss, facing it. The ground is looked up from 3 above
            // that spot, and the kite is put 0.02 over it.
            Teleport(at.x, at.y, w.GroundBelow(at + Vec3(0.0f, 0.0f, 3.0f), 8.0f) + 0.02f, yaw, yaw, 8.0f);
            // Kept in the tour because this Pilot is gone by the next frame; the heading then
            // holds for the whole cycle even if the boss turns.
            s.tour.aim = yaw;
        }
        in.cameraYaw = s.tour.aim;
        in.cameraPitch = 8.0f;
        in.lockOnHeld = true;
        in.weaponSelect = 1;
        if (k == 4) Jump();
        // Twelve frames after the jump, so the kick comes while the kite is in the air.
        if (k == 16) {
            in.moveForward = 1.0f;
            in.kickPressed = true;
        }
        // Counted on k rather than on the frame, so the shots fall at 45, 54 and so on up to 99 in
        // each cycle, whatever the start.
        if (k > 40 && k % 9 == 0) in.fireHeld = in.firePressed = true;
    }
};
}  // namespace

// Runs four stages by frame number, each later one opening with a teleport, so a stage that goes
// wrong does not shift the start of the next. From frame 690 on the input is empty.
KiteInput ParkourPilot(Session& s, int frame) {
    Pilot t(s, frame);
    Player& p = t.p;
    if (frame == 0) {
        s.RestartRun();
        s.camera.Reset(p, s.world);
    }
    if (frame < 290) {
        // While the kite stands between 5.6 and 8.0 high with the gauge under 0.9, dash is let go;
        // everywhere else in this stage it is held.
        const bool refill = p.grounded && p.pos.z >= 5.6f && p.pos.z <= 8.0f && p.gauge < 0.9f;
        t.Go(90.0f, !refill);
        if (p.grounded && p.pos.z > 11.5f && p.pos.y >= 17.5f && p.pos.y <= 22.0f) t.Jump();
        if (frame >= 22) t.Shot("pk01_start_shadows");
        if (t.w.stats.rings > 0) t.Shot("pk02_boost_ring_surge");
    } else if (frame < 410) {
        if (frame == 290) t.Teleport(-2.4f, 51.5f, 12.3f, 104.0f, 90.0f, 12.0f);
        t.Go(90.0f, true);
        // Steers sideways only until the first lateral step is counted; after that the kite runs
        // straight ahead. The count is compared with zero, not with tour.at.
        if (p.state != PlayerState::WallLateral && t.w.stats.lateralSteps == 0) t.in.moveRight = -0.32f;
        if (p.state == PlayerState::WallLateral && p.stateTime >= 0.3f) t.Shot("pk03_tachyon_lateral_vfx");
    } else if (frame < 555) {
        if (frame == 410) t.Teleport(0.0f, 102.5f, 12.6f, 62.0f, 62.0f, 12.0f);
        t.Go(62.0f, true);
        if (frame == 418) t.Jump();
        if (p.state == PlayerState::RailGrind && p.stateTime >= 0.45f) t.Shot("pk04_skyway_rail_grind");
    } else if (frame < 690) {
        if (frame == 555) t.Teleport(14.0f, 157.5f, 26.05f, 90.0f, 90.0f, 12.0f);
        t.Go(90.0f, true);
        if (frame > 572 && t.w.stats.vents > 0) t.Shot("pk05_launch_vent_soar");
        if (p.grounded && p.pos.y > 183.0f) t.Shot("pk06_crown_finish");
    }
    return t.in;
}

// Has the same frame-driven form as ParkourPilot, but its first stage has no teleport and plays
// from where RestartRun leaves the kite.
KiteInput BlitzPilot(Session& s, int frame) {
    Pilot t(s, frame);
    Player& p = t.p;
    World& w = t.w;
    p.hp = p.maxHp;  // the raid is judged on its moves, not on the kite's health
    if (frame == 0) s.RestartRun();
    if (frame < 24) {
        // The first relay from the quay, with the wrist gauntlet.
        t.in.cameraYaw = 58.0f;
        t.in.cameraPitch = 2.0f;
        // Fire pulls the trigger on multiples of nine, so this window holds two shots, at frames 9
        // and 18.
        if (frame >= 2 && frame <= 21) t.Fire(1);
        if (frame >= 14) t.Shot("bz01_porto_gauntlet_hero");
    } else if (frame < 115) {
        if (frame == 24) t.Teleport(1.4f, -11.8f, 0.0f, 48.0f, 48.0f, 12.0f);
        t.in.cameraYaw = 48.0f;
        t.in.lockOnHeld = true;
        t.in.weaponSelect = 1;
        if (frame == 30) t.Jump();
        if (frame == 42) t.in.kickPressed = true;
        if (frame > 60 && frame % 9 == 0) t.Fire(1);
        // The counter catches a kick that began and ended between two looks at the state.
        if (p.state == PlayerState::DiveKick || w.stats.diveKicks > 0) t.Shot("bz02_porto_divekick_combat");
    } else if (frame < 170) {
        if (frame == 115) t.Teleport(0.0f, 11.2f, 11.46f, 90.0f, 90.0f, 12.0f);
        t.in.cameraYaw = 90.0f;
        t.Fire(1);
    } else if (frame < 255) {
        if (frame == 170) t.Teleport(5.4f, 15.9f, 11.46f, 30.0f, 30.0f, 12.0f);
        t.Go(30.0f, true);
        if (frame == 174) t.Jump();
        if (p.state == PlayerState::RailGrind) {
            // Hops during the grind: of the frames in this stage only 180, 210 and 240 divide by
            // 30, and each counts only after 0.4 of grinding.
            if (p.stateTime > 0.4f && frame % 30 == 0) t.Jump();
            if (p.stateTime >= 0.25f) t.Shot("bz03_porto_rail_action");
        }
    } else if (frame < 295) {
        if (frame == 255) t.Teleport(21.5f, 22.0f, 10.65f, 40.0f, 40.0f, 12.0f);
        t.in.cameraYaw = 40.0f;
        t.Fire(1);
    } else if (frame < 356) {
        if (frame == 295) t.Teleport(-18.5f, 22.0f, 10.45f, 140.0f, 140.0f, 12.0f);
        t.in.cameraYaw = 140.0f;
        t.Fire(1);
        if (frame >= 348) t.Shot("bz04_porto_iron_aegis");
    } else {
        if (frame == 356) t.Teleport(0.0f, -3.5f, 0.0f, -90.0f, -90.0f, 12.0f);
        // The start passed here is the first frame of the branch, so the boss cycle opens with its
        // teleport; the 14 frames before it only look along -90.
        if (frame >= 370) t.FlankBoss(370);
        else t.in.cameraYaw = -90.0f;
        if (w.stats.criticals > 0) t.Shot("bz05_porto_boss_flank");
        if (w.missionState == 2) t.Shot("bz06_porto_blitz_clear");
    }
    return t.in;
}

// The courtyard's stages, by their first frame.
namespace Stage {
// Each stage ends where the next begins, so kBoulevard runs for 450 - 330 = 120 frames. The values
// must keep rising, because the pilot tests them in an else-if chain, and moving one changes the
// length of two stages.
constexpr int kRoofs = 0, kBoulevard = 330, kLateral = 450, kAlley = 570, kSpire = 780, kDash = 960,
              kCombat = 1040, kPlaza = 1280, kRelayA = 1320, kRelayB = 1450, kRelayC = 1580, kBoss = 1700,
              kCoast = 2100, kBelfry = 2200, kCrown = 2300, kEnd = 2400;
}

// Besides steering, it records in tour which moves succeeded (roof1, harbor, alley and so on).
// These flags are only ever set here, and several also end the input of their stage.
KiteInput TraversalPilot(Session& s, int frame) {
    using namespace Stage;
    Pilot t(s, frame);
    Player& p = t.p;
    World& w = t.w;
    auto& tour = s.tour;
    p.hp = p.maxHp;  // the tour is judged on its moves, not on the kite's health
    if (frame == kRoofs) {
        s.RestartRun();
        t.Teleport(-12.0f, 9.0f, 0.0f, 90.0f, 90.0f, 12.0f);
    }
    if (frame < kBoulevard) {
        // System wall to the first roof, a refill, the second wall and its vault.
        if (frame >= 4) t.Shot("01_hero_courtyard_plenx");
        // Accepts x from -16 to -8, y from 15 to 25 and z from 6.8 to 7.2.
        const bool onRoof1 = t.OnTop(-12.0f, 20.0f, 8.0f, 10.0f, 7.0f);
        if (onRoof1 && w.stats.sideVaults >= 1) {
            tour.roof1 = true;
            tour.roofGauge = std::max(tour.roofGauge, p.gauge);
        }
        if (t.OnTop(-12.0f, 31.0f, 8.0f, 12.0f, 14.0f) && w.stats.sideVaults >= 2) tour.roof2 = true;
        // Dash is let go on the first roof until the gauge reaches 0.97. The mark set on the next
        // line then stays at or above zero, so when dashing pulls the gauge down to, say, 0.8, the
        // kite does not stop to refill again.
        if (!tour.roof2) t.Go(90.0f, !(onRoof1 && p.gauge < 0.97f && tour.mark < 0));
        if (onRoof1 && p.gauge >= 0.97f) tour.mark = frame;
        if (p.state == PlayerState::WallPlant) t.Shot("02_wall_plant_crouch");
        if (p.state == PlayerState::WallSprintVJet) t.Shot("03_wall_vjet_climb");
        if (p.state == PlayerState::RoofSideVault) t.Shot("04_roof_sideways_vault");
    } else if (frame < kLateral) {
        // A dash-jump from the quay roof over the boulevard onto the harbour roof.
        if (frame == kBoulevard) t.Teleport(14.0f, 40.0f, 8.0f, 90.0f, 90.0f, 12.0f);
        const bool onHarbor = t.OnTop(14.0f, 62.0f, 12.0f, 12.0f, 8.0f);
        // Counts only if no wall plant was added since the teleport, which tells a clean leap from
        // a climb up the far wall.
        if (onHarbor && w.stats.plants == tour.at.plants) tour.harbor = true;
        if (!tour.harbor) {
            t.Go(90.0f, true);
            // A band of 0.8 rather than an exact y, since a running kite would step over a single
            // value.
            if (p.grounded && p.pos.y >= 49.2f && p.pos.y < 50.0f) t.Jump();
        }
    } else if (frame < kAlley) {
        // A long lateral run along the wall by the square.
        if (frame == kLateral) t.Teleport(-28.9f, -3.0f, 0.0f, 90.0f, 90.0f, 10.0f);
        // The last ten frames of the stage give no input.
        if (frame < kAlley - 10) {
            t.Go(90.0f, true);
            // Sideways push until the first lateral step since the teleport; the baseline matters
            // because earlier stages may have added to the count.
            if (w.stats.lateralSteps == tour.at.lateralSteps) t.in.moveRight = -0.25f;
        }
        if (p.state == PlayerState::WallLateral && p.stateTime >= 0.3f) t.Shot("05_extended_lateral_wallrun");
    } else if (frame < kSpire) {
        // Up the kick alley, wall to wall.
        if (frame == kAlley) {
            t.Teleport(38.5f, 40.0f, 0.0f, 180.0f, 90.0f, 8.0f);
            tour.aim = 180.0f;
        }
        // On a wall the heading becomes the wall's normal, pointing at the opposite side: (-1, 0,
        // 0) gives 180. It stays in the tour so that the flight after the kick keeps the same
        // course. Must come before Go, which uses it.
        if (p.IsOnWall()) tour.aim = Heading(p.wallNormal);
        const int kicks = w.stats.wallKicks - tour.at.wallKicks;
        if (kicks >= 2 && w.stats.refunds > tour.at.refunds && p.pos.z >= 3.0f) tour.alley = true;
        if (frame < kSpire - 30 && kicks < 4) {
            t.Go(tour.aim, true);
            // The kite has to be on the wall for 0.06 and more than 12 frames past the last kick,
            // so one contact does not trigger a string of jumps. The first kick passes at once,
            // the mark being -1000.
            if (p.IsOnWall() && p.stateTime >= 0.06f && frame - tour.mark > 12) {
                t.Jump();
                tour.mark = frame;
            }
        }
        if (p.state == PlayerState::WallKick) t.Shot("06_extended_wall_kick");
    } else if (frame < kDash) {
        // The spire, started with little gauge so that it runs dry on the wall.
        if (frame == kSpire) {
            t.Teleport(24.0f, 21.6f, 0.0f, 90.0f, 90.0f, 4.0f);
            // Set after the teleport so that this is the gauge the climb starts with.
            p.gauge = 0.45f;
        }
        // The state alone could come from another wall, so the pop-off must also be new since the
        // teleport and within 4 of (24, 24).
        if (p.state == PlayerState::MidWallPopOff && w.stats.popOffs > tour.at.popOffs &&
            std::hypot(p.pos.x - 24.0f, p.pos.y - 24.0f) < 4.0f)
            tour.popOff = true;
        if (!tour.popOff) t.Go(90.0f, true);
        if (p.state == PlayerState::MidWallPopOff) t.Shot("07_empty_gauge_popoff");
    } else if (frame < kCombat) {
        if (frame == kDash) t.Teleport(0.0f, -12.0f, 0.0f, 0.0f, 0.0f, 10.0f);
        if (frame < kCombat - 20) t.Go(0.0f, true);
        if (frame >= kDash + 40) t.Shot("08_dash_athletic_v4");
    } else if (frame < kPlaza) {
        // The combat yard: a charged shot, rapid shots at the drones and the turret, the shards.
        if (frame == kCombat) t.Teleport(30.0f, 0.0f, 0.0f, 90.0f, 90.0f, 4.0f);
        t.in.cameraYaw = 90.0f;
        t.in.cameraPitch = 2.0f;
        t.in.lockOnHeld = true;
        t.in.weaponSelect = 1;
        const int k = frame - kCombat;
        // Also true when the list of enemies is empty.
        const bool yardClear = std::none_of(w.enemies.begin(), w.enemies.end(), [](const Enemy& e) { return e.active; });
        // Fire is held for the 62 frames from k = 8 to 69 and released at 70. The branches exclude
        // each other, so the release frame carries no held trigger.
        if (k >= 8 && k < 70) t.in.fireHeld = true;
        else if (k == 70) t.in.fireReleased = true;
        else if (k > 72 && !yardClear && frame % 9 == 0) t.in.fireHeld = t.in.firePressed = true;
        // Past y = 7 the forward input drops to 0, while the heading and dash stay set.
        if (yardClear) t.Go(90.0f, true, p.pos.y < 7.0f ? 1.0f : 0.0f);
        if (k > 80 && p.lockActive) t.Shot("09_combat_buster_lockon");
        if (yardClear && w.stats.charged > 0 && w.stats.shards > tour.at.shards) tour.combat = true;
    } else if (frame < kRelayA) {
        if (frame == kPlaza) t.Teleport(0.0f, 36.0f, 0.0f, 90.0f, 90.0f, 6.0f);
        if (frame >= kPlaza + 8) t.Shot("10_veder_plaza_world");
    } else if (frame < kRelayB) {
        // The first relay on the upper roof: a roll, then the spreader.
        if (frame == kRelayA) t.Teleport(-12.0f, 27.0f, 14.0f, 90.0f, 90.0f, 4.0f);
        t.in.cameraYaw = 90.0f;
        if (frame == kRelayA + 6) t.in.rollPressed = true;
        if (frame > kRelayA + 60) t.Fire(2);
    } else if (frame < kRelayC) {
        // The harbour roof relay: dive kicks.
        if (frame == kRelayB) t.Teleport(14.0f, 57.5f, 8.0f, 90.0f, 90.0f, 6.0f);
        t.in.cameraYaw = 90.0f;
        t.in.lockOnHeld = true;
        t.in.weaponSelect = 1;
        // A 40-frame cycle with the kick 12 frames after the jump. The stage's 130 frames hold
        // three full cycles, so the kicks fall on 1464, 1504 and 1544.
        const int k = (frame - kRelayB) % 40;
        if (k == 2) t.Jump();
        if (k == 14) t.in.kickPressed = true;
        if (p.state == PlayerState::DiveKick) t.Shot("11_quillon_divekick");
    } else if (frame < kBoss) {
        // The quay relay: the buster.
        if (frame == kRelayC) t.Teleport(18.0f, 39.0f, 8.0f, 90.0f, 90.0f, 4.0f);
        t.in.cameraYaw = 90.0f;
        t.Fire(1);
    } else if (frame < kCoast) {
        if (frame >= kBoss + 6) t.FlankBoss(kBoss + 6);
        if (w.boss.active && w.boss.alive && frame >= kBoss + 30) t.Shot("12_boss_iron_aegis");
        if (w.missionState == 2) {
            // The cleared state is not enough: the run must also have used a roll, the spread
            // weapon, a dive kick and a critical, and broken three relays. These totals have no
            // tour.at baseline, so earlier stages count. The shot below is taken either way.
            if (w.stats.rolls > 0 && w.stats.spread > 0 && w.stats.diveKicks > 0 && w.stats.relaysBroken >= 3 &&
                w.stats.criticals > 0)
                tour.mission = true;
            t.Shot("13_mission_clear");
        }
    } else if (frame < kBelfry) {
        if (frame == kCoast) t.Teleport(0.0f, 76.0f, 0.0f, 90.0f, 90.0f, 4.0f);
        // The eight frames after the teleport pass before the shot is asked for; the two stages
        // below wait as long.
        if (frame >= kCoast + 8) t.Shot("14_harbor_coast_boats");
    } else if (frame < kCrown) {
        if (frame == kBelfry) t.Teleport(-12.0f, 31.0f, 14.0f, 0.0f, 0.0f, 10.0f);
        if (frame >= kBelfry + 8) t.Shot("15_bell_overlook_belfry");
    } else if (frame < kEnd) {
        if (frame == kCrown) t.Teleport(14.0f, 62.0f, 8.0f, -120.0f, -120.0f, 8.0f);
        if (frame >= kCrown + 8) t.Shot("16_harbor_clock_crown");
    }
    return t.in;
}

}  // namespace Corvane

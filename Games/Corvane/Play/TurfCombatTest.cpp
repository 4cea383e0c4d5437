// The trick chain, turf heat, combat with drones, turrets, relays and the boss, and the step's
// determinism.
#include <cmath>
#include <cstring>

#include "Games/Corvane/Play/StepFixture.h"

using namespace Corvane;
using namespace Corvane::Testing;

namespace {

// Tests scoring, heat and combat through the world's own methods. Scoring, boss and relay checks
// mostly call one method directly, so no time passes; weapon, enemy and damage checks go through
// UpdateCombat, a fire method or whole steps. Much of the evidence is in the event list, which
// Push only appends to, so tests clear it or use a fresh world before counting. The last test
// replays one scripted input twice and compares the results byte by byte.
constexpr float kDt = 1.0f / 120.0f;
// Lua text that LoadWorld places inside the level table. The closing comma lets it be joined to
// other entries. On its own it starts the fight at once, but with a turf or relays in the level
// the boss waits.
constexpr const char* kBoss = "boss = { bounds = { -20, 20, -20, 20 }, x = 0, y = 0, z = 0, yaw = 90 },";

TEST(TrickChain, RepeatsDecayFinishersDoNot) {
    auto w = LoadWorld("", "turf = { rival_score = 1000 },");
    int32_t last = 0;
    // The factors are 1, 0.5, 0.25 and then 0.1; the last gives 16, which the floor lifts to 25.
    for (int32_t want : {160, 80, 40, 25, 25}) {
        w->AwardTrick("JET MANUAL", 160, 1, false);
        EXPECT_EQ(w->chainPoints - last, want);
        last = w->chainPoints;
    }
    // Finishers keep their full 500 even under the same name.
    for (int i = 0; i < 3; ++i) {
        w->AwardTrick("SLAP TAG", 500, 2, true);
        EXPECT_EQ(w->chainPoints - last, 500);
        last = w->chainPoints;
    }
    EXPECT_EQ(w->chainLabel, "SLAP TAG!");
    // Read before banking, which clears both values. The points are 330 + 1500 = 1830 and the
    // multiplier is 1 + 5 + 6 = 12, so 21960 is banked, far above the rival's 1000.
    const int32_t banked = w->chainPoints * w->chainMultiplier;
    w->BankChain();
    EXPECT_EQ(w->score, banked);
    ASSERT_EQ(CountEvents(*w, 41), 1);
    EXPECT_EQ(w->events.back().value, banked);
    EXPECT_EQ(w->message, "RIVAL SCORE BEATEN!  " + std::to_string(banked) + " PTS");
    // The rival message shows once.
    w->message = "x";
    w->AwardTrick("A", 600, 1, false);
    w->BankChain();
    EXPECT_EQ(w->message, "x");
    // Bailing with nothing open does nothing; with points it drops them.
    w->events.clear();
    w->chainLabel = "keep";
    w->BailChain();
    EXPECT_TRUE(w->events.empty());
    EXPECT_EQ(w->chainLabel, "keep");
    w->AwardTrick("B", 100, 1, false);
    w->BailChain();
    EXPECT_EQ(w->chainLabel, "BAILED!");
    EXPECT_EQ(CountEvents(*w, 42), 1);
    EXPECT_EQ(w->chainPoints, 0);

    // Without a turf table the chain methods return at once, so there is no score and no event.
    auto free = LoadWorld();
    free->AwardTrick("A", 100, 1, false);
    free->BankChain();
    EXPECT_EQ(free->score, 0);
    EXPECT_TRUE(free->events.empty());
}

// A turf with one large spot and a sleeping boss. The rep argument decides how far the single tag
// raises heat: 200 reaches level 3, 10 reaches none.
std::unique_ptr<World> TurfWorld(int32_t rep) {
    auto w = LoadWorld("", std::string("turf = { district = \"Quay\" },\n") + kBoss);
    TagSpot spot;
    spot.id = 1;
    spot.pos = Vec3(0, 3, 1);
    spot.size = kTagLarge;
    spot.rep = rep;
    w->level.tag_spots.push_back(spot);
    // CompleteTag ignores an index past tagStates, so the reset has to come after the push to give
    // the new spot its state.
    w->ResetRun();
    return w;
}

TEST(TrickChain, AManualBegunWithAChainOpenCountsAsALink) {
    auto w = LoadWorld("", "turf = { rival_score = 100000 },");
    KiteInput in = Toward(90.0f);
    in.manualHeld = true;
    w->StepPlayer(in);
    EXPECT_EQ(w->player.state, PlayerState::Manual);
    EXPECT_EQ(w->stats.manuals, 0) << "no chain was open";
    // Leaving the manual matters: the link is counted on entry, so the next held step has to be a
    // new one.
    w->StepPlayer(Toward(90.0f));  // off the manual
    w->AwardTrick("KICKFLIP", 100, 1, false);
    w->StepPlayer(in);
    EXPECT_EQ(w->player.state, PlayerState::Manual);
    EXPECT_EQ(w->stats.manuals, 1);
    for (int i = 0; i < 30; ++i) w->StepPlayer(in);
    EXPECT_EQ(w->stats.manuals, 1) << "one per manual, not per step";
}

TEST(TurfHeat, OneTagRaisesHeatThreeTimesAndTheBossGuardsTheTurf) {
    auto w = TurfWorld(200);
    EXPECT_FALSE(w->boss.active);
    // The rep from this one tag crosses all three thresholds inside a single UpdateHeat call.
    w->CompleteTag(0);
    std::vector<int32_t> raised;
    for (const GameEvent& e : w->events)
        if (e.kind == 46) raised.push_back(e.value);
    EXPECT_EQ(raised, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(w->heat, 3);
    EXPECT_TRUE(w->boss.active);
    EXPECT_EQ(w->message, w->texts.at("boss"));
    // Every spot is tagged, but the woken boss stands: not secured yet.
    EXPECT_NE(w->missionState, 2);
    const int32_t tags = w->tagsDone;
    // A second call on a tagged spot returns early, so the count does not move.
    w->CompleteTag(0);
    EXPECT_EQ(w->tagsDone, tags);
    // No spot is left to tag, so here it is the boss's death that secures the turf.
    w->HitBoss(1000, w->boss.BackCorePoint(), Vec3(0, 1, 0), true, true);
    EXPECT_FALSE(w->boss.alive);
    EXPECT_EQ(w->missionState, 2);
    EXPECT_EQ(w->message, "Quay  /  TURF SECURED!");

    // Without the boss woken the last tag secures the turf at once.
    auto calm = TurfWorld(10);
    calm->CompleteTag(0);
    EXPECT_EQ(calm->heat, 0);
    EXPECT_EQ(calm->missionState, 2);
}

TEST(TurfHeat, TaggingFollowsThePatternAndTricksScore) {
    auto w = TurfWorld(25);
    // The medium size selects the second row of kTagKinds, hence the MURAL TAG label checked
    // below.
    w->level.tag_spots[0].size = kTagMedium;
    w->level.tag_spots[0].pattern = {0, 1, 2};
    KiteInput tag;
    tag.tagPressed = true;
    w->StepPlayer(tag);
    ASSERT_EQ(w->player.state, PlayerState::Tagging);
    EXPECT_EQ(w->activeTag, 0);
    // Starting a tag puts 0.8 on the chain timer, more than the 0.48 a trick gives.
    EXPECT_FLOAT_EQ(w->chainTimer, 0.8f);
    auto press = [&](int32_t dir) {
        KiteInput in;
        in.tagDirection = dir;
        w->StepPlayer(in);
    };
    // The wrong direction sets the error timer without advancing the stroke. The right one is
    // accepted on the very next step, so a running error does not block input.
    press(3);  // wrong
    EXPECT_FLOAT_EQ(w->tagError, 0.28f);
    EXPECT_EQ(w->tagStroke, 0);
    press(0);
    press(1);
    EXPECT_EQ(w->player.state, PlayerState::Tagging);
    press(2);
    EXPECT_EQ(w->player.state, PlayerState::Ground);
    EXPECT_TRUE(w->tagStates[0].tagged);
    EXPECT_EQ(w->rep, 25);
    EXPECT_EQ(w->chainLabel, "MURAL TAG!");
    EXPECT_EQ(CountEvents(*w, 45), 1);

    // Air tricks: plain and boosted.
    auto t = TurfWorld(10);
    Place(*t, Vec3(0, 0, 3), 90, false);
    KiteInput trick;
    trick.trick = 1;
    t->StepPlayer(trick);
    EXPECT_EQ(t->lastTrick, "360 AIR SPIN");
    EXPECT_EQ(t->chainPoints, 180);
    // Forty steps are a third of a second between the two tricks.
    for (int i = 0; i < 40; ++i) t->StepPlayer(KiteInput{});
    // Read just before the boosted trick so that its cost of 0.18 can be measured alone.
    const float gauge = t->player.gauge;
    trick.trick = 3;
    t->StepPlayer(trick);
    EXPECT_EQ(t->lastTrick, "SOLAR NOVA FLIP");
    // AwardTrick adds the exclamation mark for finishers, so the boosted trick must have been
    // passed as one.
    EXPECT_EQ(t->chainLabel, "SOLAR NOVA FLIP!");
    EXPECT_NEAR(t->player.gauge, gauge - 0.18f, 0.01f);
}

TEST(BossHits, ArmourBackCoreAndStagger) {
    struct Case {
        const char* name;
        Vec3 point;
        bool heavy;
        bool staggered;
        float taken;
        bool staggers;
    };
    // The boss stands at the origin facing +y, so a point at y = 2.5 is in front and one at y =
    // -2.5 behind. Armour cuts a frontal light hit to 0.35, while a hit from behind or during a
    // stagger does 2.5. Among these cases a stagger is started just by the heavy hit from behind.
    const Case cases[] = {{"frontal light", Vec3(0, 2.5f, 1.7f), false, false, 0.35f, false},
                          {"frontal heavy", Vec3(0, 2.5f, 1.7f), true, false, 1.15f, false},
                          {"light from behind", Vec3(2.5f, -2.5f, 1.7f), false, false, 2.5f, false},
                          {"heavy from behind", Vec3(2.5f, -2.5f, 1.7f), true, false, 2.5f, true},
                          {"frontal while staggered", Vec3(0, 2.5f, 1.7f), false, true, 2.5f, false}};
    for (const Case& c : cases) {
        auto w = LoadWorld("", kBoss);
        ASSERT_TRUE(w->boss.active) << "a boss-only course starts with the fight";
        if (c.staggered) w->boss.staggerTimer = 0.5f;
        const float before = w->boss.hp;
        // With a damage of 1 the health lost is the factor itself.
        w->HitBoss(1.0f, c.point, Vec3(0, -1, 0), c.heavy, false);
        EXPECT_NEAR(before - w->boss.hp, c.taken, 1e-5f) << c.name;
        if (c.staggers) EXPECT_GE(w->boss.staggerTimer, 1.35f) << c.name;
        else if (!c.staggered) EXPECT_EQ(w->boss.staggerTimer, 0.0f) << c.name;
    }
}

TEST(Relays, TheLastOfThreeStartsTheBoss) {
    // Each relay has 1 hp, so one hit shatters it.
    std::string beacons = "beacons = { { x = 5, y = 5, z = 0, hp = 1 }, { x = 8, y = 5, z = 0, hp = 1 }, { x = 11, y = 5, z = 0, hp = 1 } },";
    auto w = LoadWorld("", beacons + kBoss);
    EXPECT_FALSE(w->boss.active);
    w->DamageRelay(w->relays[0], 1, Vec3(1, 0, 0));
    EXPECT_EQ(w->message, "RELAY SHATTERED! 2 REMAINING");
    w->DamageRelay(w->relays[1], 1, Vec3(1, 0, 0));
    // The relay count must stay at 2 here, or the boss would wake one relay too early.
    w->DamageRelay(w->relays[1], 1, Vec3(1, 0, 0));  // already shattered: nothing
    EXPECT_EQ(w->stats.relaysBroken, 2);
    w->DamageRelay(w->relays[2], 1, Vec3(1, 0, 0));
    EXPECT_TRUE(w->boss.active);
    EXPECT_EQ(w->missionState, 1);
    // The boss text replaces the relay message, because the last relay starts the fight within the
    // same call.
    EXPECT_EQ(w->message, w->texts.at("boss"));
    EXPECT_EQ(CountEvents(*w, 28), 1);
    // Three relays at six shards each; the repeated hit added none.
    EXPECT_EQ(w->shards.size(), 18u);
}

TEST(Weapons, SpreaderPelletsByGauge) {
    for (float gauge : {1.0f, 0.05f}) {
        auto w = LoadWorld();
        w->player.gauge = gauge;
        w->FireSpreader(Vec3(0, 0, 1));
        // Half the cost in the gauge is enough for the full spread of five pellets. Below that
        // three are fired and the gauge is left alone.
        const bool spent = gauge >= 0.5f * w->tuning.spreader_gauge_cost;
        EXPECT_EQ(w->shots.size(), spent ? 5u : 3u) << gauge;
        EXPECT_FLOAT_EQ(w->player.gauge, spent ? gauge - w->tuning.spreader_gauge_cost : gauge);
        EXPECT_EQ(w->events.back().value, spent ? 1 : 0);
    }
}

TEST(Enemies, TurretFiresTwoBoltsThenWaits) {
    for (bool blocked : {false, true}) {
        auto w = LoadWorld("", "enemies = { { kind = \"turret\", x = 0, y = 12, z = 0, hp = 5 } },");
        // The wall is 6 m wide, reaches from z = -1 to 5 and stands halfway between the kite at y
        // = 0 and the turret at y = 12.
        if (blocked) MakeBlock(*w, Vec3(0, 6, 2), Vec3(6, 1, 6));
        // Enough health to outlast the bolts; a death would reset the run and spoil the timing.
        w->player.hp = 1000;
        std::vector<int> fired;
        const Vec3 muzzle = w->enemies[0].TargetPoint();
        for (int i = 0; i < 1000; ++i) {
            w->events.clear();
            w->StepPlayer(KiteInput{});
            // Event 15 is also pushed where a shot hits, as the crate test shows, so it counts as
            // a firing just within 1.5 m of the muzzle.
            for (const GameEvent& e : w->events)
                if (e.kind == 15 && std::hypot(e.x - muzzle.x, e.y - muzzle.y) < 1.5f) fired.push_back(i);
        }
        if (blocked) {
            EXPECT_TRUE(fired.empty());
            continue;
        }
        ASSERT_GE(fired.size(), 3u);
        // The two bolts are 0.24 s apart, about 29 steps, and the next pair follows 3.58 s after
        // the second bolt. The 1000 steps last 8.3 s, long enough to see that wait.
        EXPECT_NEAR((fired[1] - fired[0]) * kDt, 0.24f, 1.5f * kDt);
        EXPECT_NEAR((fired[2] - fired[1]) * kDt, 2.8f + 0.78f, 1.5f * kDt);
    }
}

TEST(Props, CrateTakesTwoHitsAndShardsHealOnlyBelowFull) {
    auto w = LoadWorld("", "props = { { x = 0, y = 6, z = 0.5, r = 0.5, color = { 1, 1, 1 }, kind = \"crate\" } },");
    // The shot starts inside the crate and hardly moves, so it hits in the first update. The
    // player flag makes it the kite's own.
    auto shoot = [&] {
        Shot s;
        s.pos = s.prevPos = Vec3(0, 6, 0.5f);
        s.vel = Vec3(0, 0.001f, 0);
        s.damage = 1;
        s.lifetime = 1;
        s.player = true;
        w->shots.push_back(s);
        w->events.clear();
        w->UpdateCombat(KiteInput{}, kDt, false);
    };
    shoot();
    EXPECT_TRUE(w->props[0].alive);
    EXPECT_EQ(CountEvents(*w, 15), 1);
    shoot();
    EXPECT_FALSE(w->props[0].alive);
    EXPECT_EQ(CountEvents(*w, 18), 1);
    EXPECT_EQ(w->shards.size(), 3u);

    auto k = LoadWorld();
    // Half a gauge leaves room for the shard's gain to show.
    k->player.gauge = 0.5f;
    Shard s;
    s.pos = s.prevPos = k->player.pos + Vec3(0, 0, 0.95f);
    k->shards.push_back(s);
    k->UpdateCombat(KiteInput{}, kDt, false);
    // At full health the shard heals nothing, yet it is used up and still fills the gauge.
    EXPECT_FLOAT_EQ(k->player.hp, k->player.maxHp);
    EXPECT_FLOAT_EQ(k->player.gauge, 0.5f + k->tuning.shard_gauge_gain);
    EXPECT_EQ(CountEvents(*k, 20), 1);
    EXPECT_TRUE(k->shards.empty());
}

TEST(LockOn, HeldTo122PercentOfRangeWithOneEvent) {
    auto w = LoadWorld("", "enemies = { { x = 0, y = 10, z = 1.25, hp = 50, patrol_r = 0, aggro = 1 } },");
    KiteInput hold;
    hold.lockOnHeld = true;
    hold.cameraPitch = 0;
    for (int i = 0; i < 10; ++i) w->UpdateCombat(hold, kDt, false);
    EXPECT_TRUE(w->player.lockActive);
    // The lock target is 1 for the enemy at index 0, so it is not the list index; -1 means none.
    EXPECT_EQ(w->player.lockTarget, 1);
    // The lock is held through ten updates but announced once.
    EXPECT_EQ(CountEvents(*w, 19), 1);
    const float range = w->tuning.lockon_range;
    Enemy& e = w->enemies[0];
    // Spawn and position move together so the enemy stays put. At 1.1 times the range the lock
    // holds, since its limit is 1.22; at 1.3 it drops, and dropping it pushes no event.
    e.spawn = e.pos = Vec3(0, 1.1f * range, 1.25f);
    w->UpdateCombat(hold, kDt, false);
    EXPECT_EQ(w->player.lockTarget, 1);
    e.spawn = e.pos = Vec3(0, 1.3f * range, 1.25f);
    w->UpdateCombat(hold, kDt, false);
    EXPECT_EQ(w->player.lockTarget, -1);
    EXPECT_FALSE(w->player.lockActive);
    EXPECT_EQ(CountEvents(*w, 19), 1);
}

TEST(Melee, PostHitStopOnlyOnTheThirdStrike) {
    auto w = LoadWorld("", "enemies = { { x = 0, y = 1.6, z = 1, hp = 100, patrol_r = 0, aggro = 0.5 } },");
    // With a pause of 0 the check on the third strike could not tell a pause from none.
    ASSERT_GT(w->travel.post_hit, 0.0f);
    KiteInput kick;
    kick.kickPressed = true;
    for (int strike = 1; strike <= 3; ++strike) {
        float most = 0;
        w->StepPlayer(kick);
        const int32_t combo = w->player.comboCount;
        // The wait of 45 steps, 0.375 s, is short enough for the next kick to continue the combo.
        for (int i = 0; i < (strike < 3 ? 45 : 80); ++i) {
            w->StepPlayer(KiteInput{});
            most = std::max(most, w->hitStop);
        }
        EXPECT_EQ(combo, strike);
        if (strike < 3) EXPECT_EQ(most, 0.0f) << strike;
        else EXPECT_FLOAT_EQ(most, w->travel.post_hit);
    }
    EXPECT_EQ(w->stats.meleeHits, 3);
    // The three strikes do 1.5, 1.8 and 2.8, 6.1 in all.
    EXPECT_NEAR(w->enemies[0].hp, 100.0f - 1.5f - 1.8f - 2.8f, 1e-4f);
}

TEST(KiteDamage, DodgeUsesUpShotsAndDeathResetsMidStep) {
    auto w = LoadWorld();
    auto hostile = [&](Vec3 at) {
        Shot s;
        s.pos = s.prevPos = at;
        s.vel = Vec3(0, 0.001f, 0);
        s.radius = 0.22f;
        s.damage = 1;
        s.lifetime = 2;
        w->shots.push_back(s);
    };
    // The shots are placed at chest height and barely move, so they hit in the next update.
    const Vec3 chest = w->player.pos + Vec3(0, 0, 0.92f);
    w->player.state = PlayerState::DodgeRoll;
    hostile(chest);
    w->UpdateCombat(KiteInput{}, kDt, false);
    // The roll takes no damage, but the shot is still used up.
    EXPECT_TRUE(w->shots.empty());
    EXPECT_FLOAT_EQ(w->player.hp, w->player.maxHp);

    // The killing shot resets the run while the shot list is being walked; later shots,
    // shards and the boss step must not be touched afterwards.
    w->player.state = PlayerState::Ground;
    w->player.hp = 1;
    // Away from the spawn, so that a return to it proves the reset.
    w->player.pos = w->player.prevPos = Vec3(3, 3, 0);
    for (int i = 0; i < 8; ++i) hostile(Vec3(3, 3, 0.92f));
    for (int i = 0; i < 8; ++i) w->SpawnShards(Vec3(3, 3, 0), 4);
    w->runClock = 7;
    w->UpdateCombat(KiteInput{}, kDt, false);
    EXPECT_TRUE(w->shots.empty());
    EXPECT_TRUE(w->shards.empty());
    EXPECT_FLOAT_EQ(w->player.hp, w->player.maxHp);
    EXPECT_EQ(w->player.pos, w->level.spawn);
    EXPECT_EQ(w->runClock, 0.0f);
}

// A scripted input that runs, dashes, jumps, strikes, fires and locks on.
KiteInput Scripted(int i) {
    KiteInput in;
    in.cameraYaw = 90.0f + 60.0f * std::sin(i * 0.01f);
    in.moveForward = 1.0f;
    in.moveRight = std::sin(i * 0.03f) * 0.5f;
    in.dashHeld = (i / 90) % 3 != 0;
    // Jump, kick and roll repeat every 97, 53 and 211 steps. These are primes, and the smallest
    // product, 53 * 97 = 5141, is beyond the 2400 steps of the test, so any two of them coincide
    // at step 0 alone.
    in.jumpPressed = i % 97 == 0;
    in.kickPressed = i % 53 == 0;
    in.rollPressed = i % 211 == 0;
    in.fireHeld = (i / 40) % 2 == 0;
    in.firePressed = i % 40 == 0;
    in.fireReleased = i % 40 == 39;
    in.lockOnHeld = (i / 300) % 2 == 1;
    in.swapWeaponPressed = i % 500 == 0;
    return in;
}

TEST(StepDeterminism, SameInputsSameStatesAndEvents) {
    auto w = LoadWorld("courtyard.lua");
    std::vector<float> first, second;
    std::vector<GameEvent> eventsA, eventsB;
    for (int run = 0; run < 2; ++run) {
        // Both runs share one world, so state that ResetRun leaves behind shows up as a
        // difference.
        w->ResetRun();
        auto& trace = run == 0 ? first : second;
        auto& events = run == 0 ? eventsA : eventsB;
        // 2400 steps are 20 s of play.
        for (int i = 0; i < 2400; ++i) {
            w->StepPlayer(Scripted(i));
            const Player& p = w->player;
            for (float v : {p.pos.x, p.pos.y, p.pos.z, p.vel.x, p.vel.y, p.vel.z, p.yaw, p.gauge, p.hp,
                            static_cast<float>(p.state), static_cast<float>(w->shots.size())})
                trace.push_back(v);
            events.insert(events.end(), w->events.begin(), w->events.end());
            w->events.clear();
        }
    }
    // The sizes must match first, since memcmp reads the first run's length from both buffers.
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes allows no tolerance: one differing bit in any value fails.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    ASSERT_EQ(eventsA.size(), eventsB.size());
    EXPECT_EQ(std::memcmp(eventsA.data(), eventsB.data(), eventsA.size() * sizeof(GameEvent)), 0);
    // A floor on the count, so that two nearly empty event lists cannot pass as proof.
    EXPECT_GT(eventsA.size(), 50u);
}

}  // namespace

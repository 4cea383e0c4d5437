// The rescue games headless: every shipped level won by its own solution, plain and mirrored,
// the plans, the gates and the ways a round ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Rounds.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::BonusRounds;

namespace {

constexpr double kDt = 1.0 / 60;

struct Rounds : ::testing::Test {
    void SetUp() override {
        if (!Lua::ScriptsLoaded) Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    static const RescueRules& R() { return NewestScripts().rescues; }
    static Plan PlanOf(int32_t kind, int32_t level, int32_t twist = 0) {
        Plan p;
        p.kind = kind;
        p.level = level;
        p.twist = twist;
        return p;
    }
};

TEST_F(Rounds, PinsLevelsWinByTheirSolution) {
    for (int32_t twist : {0, 1})
        for (size_t l = 0; l < R().pins.size(); ++l) {
            SCOPED_TRACE(std::to_string(l) + (twist ? " mirrored" : ""));
            Round r = Round::Reset(PlanOf(kPins, static_cast<int32_t>(l), twist));
            EXPECT_EQ(r.mirrored, twist != 0);
            size_t next = 0;
            for (int i = 0; i < 60 * 30 && !r.ended; ++i) {
                // One pin of the solution every second, once the board has settled.
                if (i % 60 == 30 && next < r.pin_level->solution.size()) EXPECT_TRUE(r.PullPin(r.pin_level->solution[next++]));
                r.StepPins(kDt);
            }
            EXPECT_TRUE(r.won) << r.outcome << " delivered " << r.delivered << " of " << r.need;
            EXPECT_EQ(r.outcome, "nivoed");
        }
}

TEST_F(Rounds, RunLevelsBreakTheWallWithTheBestGates) {
    for (size_t l = 0; l < R().runs.size(); ++l) {
        SCOPED_TRACE(l);
        const RunLevel& level = R().runs[l];
        EXPECT_GT(TryRun(level, 1), level.wall);
        Round r = Round::Reset(PlanOf(kRun, static_cast<int32_t>(l)));
        EXPECT_EQ(r.wall, level.wall);  // hardness 0
        r.auto_mode = 1;
        for (int i = 0; i < 60 * 60 && !r.ended; ++i) r.StepRun(kDt, 0);
        EXPECT_TRUE(r.won) << r.outcome;
        EXPECT_EQ(r.outcome, "wall_smashed");
        EXPECT_EQ(r.reward_logs, std::min(r.plan.cap, r.crowd_at_wall));
    }
}

TEST_F(Rounds, BathLevelsWinByDiggingTheirSolution) {
    // Every drop of every step of these rounds, as one digest: the water's arithmetic is kept
    // exactly as it was (a faster relaxation must not move a single bit), on both its paths.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "plain");
        UseWideWater(wide);
        uint64_t digest = 1469598103934665603ull;
        auto mix = [&](const void* p, size_t n) {
            for (size_t i = 0; i < n; ++i) digest = (digest ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
        };
        for (int32_t twist : {0, 1})
            for (size_t l = 0; l < R().baths.size(); ++l) {
                SCOPED_TRACE(std::to_string(l) + (twist ? " mirrored" : ""));
                Round r = Round::Reset(PlanOf(kBath, static_cast<int32_t>(l), twist));
                for (const auto& stroke : r.bath_level->solution)
                    for (size_t k = 1; k < stroke.size(); ++k)
                        r.DigStroke(stroke[k - 1].x, stroke[k - 1].y, stroke[k].x, stroke[k].y);
                for (int i = 0; i < 60 * 40 && !r.ended; ++i) {
                    r.StepBath(kDt);
                    for (const Drop& d : r.bath.drops) mix(&d, offsetof(Drop, gone));
                    mix(r.bath.dug_cells.data(), r.bath.dug_cells.size() * sizeof(int32_t));
                }
                EXPECT_TRUE(r.won) << r.outcome << " delivered " << r.delivered << " of " << r.need;
                if (l == 0) EXPECT_GT(r.embers_lit, 0);  // Pine Hollow's bath lights an ember
                mix(&r.delivered, sizeof r.delivered);
                mix(&r.embers_lit, sizeof r.embers_lit);
                mix(&r.t, sizeof r.t);
            }
        EXPECT_EQ(digest, 0xc3636f31f3b68c5dull) << std::hex << digest;
    }
    UseWideWater(true);
}

TEST_F(Rounds, NailsLevelsWinByTheirSolution) {
    for (int32_t twist : {0, 1})
        for (size_t l = 0; l < R().nails.size(); ++l) {
            SCOPED_TRACE(std::to_string(l) + (twist ? " mirrored" : ""));
            Round r = Round::Reset(PlanOf(kNails, static_cast<int32_t>(l), twist));
            for (int32_t plate : r.nail_level->solution) {
                if (r.nails.plates[static_cast<size_t>(plate)] != 1 || r.nails.end_at > 0) continue;
                EXPECT_EQ(r.Strike(plate, 0, 0), 4);
            }
            for (int i = 0; i < 120 && !r.ended; ++i) r.StepNails(kDt);
            EXPECT_TRUE(r.won) << r.outcome << " removed " << r.nails.removed << " of " << r.need;
        }
}

TEST_F(Rounds, PlansFromTheirRescueAndChapter) {
    Plan p = MakePlan(5, 3, false, 0);
    EXPECT_EQ(p.kind, kBath);
    EXPECT_EQ(p.level, R().bath_order[7]);
    p = DailyPlan(31);
    EXPECT_EQ(p.kind, kNails);
    EXPECT_EQ(p.level, R().nail_order[7]);
    EXPECT_EQ(p.survivor, -2);
    // Pine Hollow's four rescues play pins, bath, run and nails and give the four gifts.
    const int32_t kinds[] = {kPins, kBath, kRun, kNails};
    for (int32_t n = 0; n < 4; ++n) {
        const Plan q = MakePlan(n, 0, false, 9);
        EXPECT_EQ(q.kind, kinds[n]);
        EXPECT_EQ(q.gift, n + 1);
        EXPECT_EQ(q.hardness, 0);
        EXPECT_EQ(q.twist, 0);
    }
    // A varied plan takes its variety from the seed even at hardness 0.
    bool twisted = false;
    for (uint32_t seed = 0; seed < 64; ++seed) twisted = twisted || MakePlan(0, 0, true, seed).twist != 0;
    EXPECT_TRUE(twisted);
}

TEST_F(Rounds, GatesLabelsAndSides) {
    EXPECT_EQ(ApplyGate(8, "÷3"), 2);
    EXPECT_EQ(ApplyGate(8, "x0"), 0);
    EXPECT_EQ(ApplyGate(3, "-5"), -2);
    EXPECT_EQ(ApplyGate(3, "+4"), 7);
    EXPECT_EQ(ApplyGate(3, "?4"), 3);
    // Huge numbers saturate instead of overflowing.
    EXPECT_EQ(ApplyGate(5, "x99999999999"), INT32_MAX);
    EXPECT_EQ(ApplyGate(5, "-99999999999"), INT32_MIN);
    int32_t crowd = 3;
    for (int i = 0; i < 40; ++i) crowd = ApplyGate(crowd, "x9");
    EXPECT_EQ(crowd, INT32_MAX);
    EXPECT_EQ(GateLabel("x2"), "×2");
    EXPECT_EQ(GateLabel("-3"), "−3");
    EXPECT_EQ(GateLabel("+4"), "+4");
    EXPECT_EQ(SwapSides("Go left, then Right; leftover brightness"), "Go right, then Left; leftover brightness");
}

TEST_F(Rounds, AVariedRunKeepsThePlainLevelWhenAlwaysLeftWins) {
    RunLevel easy;
    easy.start = 10;
    easy.wall = 10;
    easy.length = 1200;
    easy.rows = {{300, "+20", "+20"}, {700, "+20", "+20"}};
    NewestScripts();  // the level lives here; Reset reads the shipped list, so vary by hand
    std::deque<std::string> texts;
    const RunLevel varied = VaryRun(easy, 12345, texts);
    const int32_t best = TryRun(varied, 1);
    ASSERT_GE(best, 1.1 * easy.wall);
    EXPECT_GE(TryRun(varied, 2), best - 10);  // every gate is good: always-left reaches the wall
    // Reset's rule: the copy is taken only when no plain autopilot reaches the hardened wall.
    const int32_t hard = easy.wall + static_cast<int32_t>(std::lround((std::max<double>(easy.wall, std::lround(best * Lua::RunTough)) - easy.wall) * 0.0));
    EXPECT_FALSE(TryRun(varied, 2) < hard);
}

TEST_F(Rounds, RoundsEndOnce) {
    // The need before the clock, on the first frame.
    Round r = Round::Reset(PlanOf(kPins, 0));
    int fails = 0, freed = 0;
    r.on_cue = [&](Cue c) {
        fails += c == Cue::Fail;
        freed += c == Cue::Freed;
    };
    r.need = 0;
    r.clock = 0.001;
    r.StepPins(kDt);
    EXPECT_TRUE(r.won);
    r.Finish(false, "x", "y");
    EXPECT_TRUE(r.won);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(fails, 0);
    // pins_short never while a pin is unpulled.
    Round still = Round::Reset(PlanOf(kPins, 1));
    still.pulled_any = true;
    for (int i = 0; i < 60 * 5; ++i) still.StepPins(kDt);
    EXPECT_NE(still.outcome, "pins_short");
    // Embers resting in a pit do not count.
    Round pit = Round::Reset(PlanOf(kPins, 0));
    PinLevel level = *pit.pin_level;
    level.pits = {{0, 0, 360, 640}};
    pit.pin_level = &level;
    pit.StepPins(kDt);
    EXPECT_EQ(pit.outcome, "embers_out");
    // A lost run still pays min(cap, people at the wall); a crowd at x 0 takes the right gate.
    Round run = Round::Reset(PlanOf(kRun, 0));
    run.wall = 100000;
    for (int i = 0; i < 60 * 60 && !run.ended; ++i) run.StepRun(kDt, 0);
    EXPECT_EQ(run.outcome, "wall_held");
    EXPECT_EQ(run.rows_taken[0], 'R');
    EXPECT_EQ(run.reward_logs, std::min(run.plan.cap, run.crowd_at_wall));
    EXPECT_GT(run.reward_logs, 0);
}

TEST_F(Rounds, BathDigsAndIce) {
    Round r = Round::Reset(PlanOf(kBath, 0));
    int digs = 0;
    r.on_cue = [&](Cue c) { digs += c == Cue::Dig; };
    // A press at the field's corner takes three cells: it digs, with no cue and no effect.
    EXPECT_EQ(r.DigAt(28, 28), 3);
    EXPECT_EQ(digs, 0);
    EXPECT_TRUE(r.fx.empty());
    EXPECT_TRUE(r.bath.dug);
    EXPECT_GT(r.DigAt(250, 300), 3);
    EXPECT_EQ(digs, 1);
    // Water that never moves after a dig never sets flowing.
    Round calm = Round::Reset(PlanOf(kBath, 0));
    for (int i = 0; i < 60 * 3; ++i) calm.StepBath(kDt);  // the water settles in its pocket
    EXPECT_FALSE(calm.bath.dug);
    calm.Dig(40, 560);
    for (int i = 0; i < 60 * 3; ++i) calm.StepBath(kDt);
    EXPECT_TRUE(calm.bath.dug);
    EXPECT_FALSE(calm.bath.flowing);
    EXPECT_NE(calm.outcome, "water_stopped");
}

TEST_F(Rounds, NailsStrikes) {
    Round r = Round::Reset(PlanOf(kNails, 0));
    const NailLevel& lv = *r.nail_level;
    const int32_t body = lv.body[0] + lv.body[1] * lv.cols;
    const int32_t left = r.nails.nails_left;
    EXPECT_EQ(r.Strike(body, 0, 0), 1);  // a body tap uses no nail
    EXPECT_EQ(r.nails.nails_left, left);
    const int32_t blue = lv.blue.at(0);
    EXPECT_EQ(r.Strike(blue, 0, 0), 5);  // bent: the plate stays, the nail is spent
    EXPECT_EQ(r.nails.plates[static_cast<size_t>(blue)], 2);
    EXPECT_EQ(r.nails.nails_left, left - 1);
    EXPECT_EQ(r.PlateAt(-50, -50), -1);
    const Point c = r.nails.corners[static_cast<size_t>(1 + 1 * (lv.cols + 1))];
    EXPECT_GE(r.PlateAt(c.x + 3, c.y + 3), 0);
}

TEST_F(Rounds, FreeRescuedFreesThroughTheCamp) {
    RunConfig config;
    config.second = true;
    Sim sim;
    sim.Start(3, config);
    sim.pending_pick = 1;
    Plan plan;
    plan.survivor = 1;
    FreeRescued(sim, plan);
    EXPECT_EQ(sim.pending_pick, -1);
    EXPECT_EQ(sim.survivors[1].state, SurvivorState::follow);
    EXPECT_EQ(sim.counters.rescued, 1);
    FreeRescued(sim, plan);  // already free
    plan.survivor = 99;
    FreeRescued(sim, plan);
    EXPECT_EQ(sim.counters.rescued, 1);
}

}  // namespace

namespace {

TEST_F(Rounds, VariedRunsTakeTheCopyOnlyWhenNoPlainPilotBreaksTheHardWall) {
    int kept = 0, varied = 0;
    for (size_t l = 0; l < R().runs.size(); ++l)
        for (int32_t twist = 1; twist < 80; twist += 2) {
            Plan plan = PlanOf(kRun, static_cast<int32_t>(l), twist);
            plan.hardness = 0.5;
            const Round r = Round::Reset(plan);
            const RunLevel& level = R().runs[l];
            std::deque<std::string> texts;
            const RunLevel copy = VaryRun(level, twist, texts);
            const int32_t b = TryRun(copy, 1);
            const int32_t hard = level.wall + static_cast<int32_t>(std::lround(
                                     (std::max<double>(level.wall, std::lround(b * Lua::RunTough)) - level.wall) * 0.5));
            const bool take = b >= 1.1 * level.wall && TryRun(copy, 2) < hard && TryRun(copy, 3) < hard && TryRun(copy, 0) < hard;
            EXPECT_EQ(r.mirrored, take) << l << " " << twist;
            (take ? varied : kept) += 1;
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(varied + kept, 0);
}

TEST_F(Rounds, SnowballsStrikeOnlyTheFirst120) {
    RunLevel level;
    level.start = 140;
    level.wall = 1;
    level.length = 5000;
    level.rows = {{4000, "+1", "+1"}};
    level.balls = {{10, 0}};  // sideways at 118 sin(10): about -64
    Round r;
    r.kind = kRun;
    r.run_level = &level;
    r.crowd = 140;
    r.wall = r.wall_left = 1;
    r.rows_taken.assign(1, 0);
    r.balls_hit.assign(1, 0);
    r.crowd_x = 0;
    r.StepRun(0.05, 0);  // reaches the ball's distance in one step
    const double b = 118 * std::sin(10.0 + 0 * r.t);
    int32_t struck = 0, beyond = 0;
    for (int k = 0; k < 140; ++k) {
        const bool hit = std::fabs(CrowdLayout()[static_cast<size_t>(k)].x + r.crowd_x - b) < 24;
        (k < 120 ? struck : beyond) += hit;
    }
    ASSERT_GT(beyond, 0);
    EXPECT_EQ(r.crowd, 140 - struck);
}

TEST_F(Rounds, BathIceMeltsAndPitsTakeDropsFirst) {
    Round r = Round::Reset(PlanOf(kBath, 0));
    CarveLevel level = *r.bath_level;
    // A drop resting on ice melts the cell after 0.45 s of contact.
    std::fill(r.bath.cells.begin(), r.bath.cells.end(), 0);
    const int32_t cell = 25 + kBathCols * 60;  // centre (183, 393)
    r.bath.cells[static_cast<size_t>(cell)] = 3;
    level.embers = {{183, 384}};
    level.pits.clear();
    level.tub = {0, 0, 0, 0};
    r.bath_level = &level;
    r.bath.lit.assign(1, 0);
    Drop d;
    d.x = d.px = 183;
    d.y = d.py = 387.4;
    r.bath.drops = {d};
    double t = 0;
    while (r.bath.cells[static_cast<size_t>(cell)] == 3 && t < 1) {
        r.FlowWater(1.0 / 240);
        t += 1.0 / 240;
        r.bath.drops[0].x = 183;  // held on the cell
        r.bath.drops[0].y = 387.4;
    }
    EXPECT_NEAR(t, 0.45, 0.01);
    EXPECT_EQ(r.bath.dug_cells.back(), cell);
    // A drop inside a pit is gone before it can light an ember beside it.
    Round pit = r;
    CarveLevel withPit = level;
    withPit.pits = {{170, 370, 200, 400}};
    pit.bath_level = &withPit;
    pit.bath.lit.assign(1, 0);
    pit.embers_lit = 0;
    d.x = d.px = 183;
    d.y = d.py = 385;
    pit.bath.drops = {d};
    pit.FlowWater(1.0 / 240);
    EXPECT_TRUE(pit.bath.drops.empty());
    EXPECT_EQ(pit.embers_lit, 0);
}

// The first bath level emptied: all air, no drops, embers, pits, tub or lit cells.
struct BareBath {
    CarveLevel level;
    Round r;
    BareBath() : r(Round::Reset(Rounds::PlanOf(kBath, 0))) {
        level = *r.bath_level;
        level.embers.clear();
        level.pits.clear();
        level.tub = {0, 0, 0, 0};
        r.bath_level = &level;
        r.bath.lit.clear();
        std::fill(r.bath.cells.begin(), r.bath.cells.end(), 0);
        r.bath.drops.clear();
    }
    BareBath(const BareBath&) = delete;
    BareBath& operator=(const BareBath&) = delete;
};

TEST_F(Rounds, BathPitsEmbersAndTubTakeDropsAlikeOnBothPaths) {
    // Drops in the open away from the pits, embers and tub, but one put in a pit, in the tub, in
    // an ember's reach or just outside it, at NaN or gone already, in each lane of the wide path's
    // groups of four, and all of them at once: both paths must leave the same drops, effects,
    // cues, embers and tub.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Outcome {
        std::vector<Drop> drops;
        std::vector<Effect> fx;
        std::vector<Cue> cues;
        std::vector<uint8_t> lit;
        int32_t delivered = 0, embersLit = 0, inTub = 0;
    };
    struct Place {
        double x, y;
        bool gone;
    };
    const std::vector<Place> odd = {
        {60, 500, false},      // in a pit
        {150, 410.9, false},   // within an ember's reach
        {261.05, 420, false},  // just past the other ember's reach
        {100, 455, false},     // by an ember already lit
        {150, 580, false},     // in the tub
        {125.99, 580, false},  // just outside the tub's side
        {kNaN, kNaN, false},
        {200, 100, true},      // gone before the step
    };
    auto run = [&](bool wide, const std::vector<std::pair<size_t, Place>>& puts) {
        UseWideWater(wide);
        BareBath bare;
        Round& r = bare.r;
        bare.level.pits = {{40, 480, 80, 520}};
        bare.level.embers = {{150, 400}, {250, 420}, {100, 450}};
        bare.level.tub = {120, 560, 80, 40};
        r.bath.lit = {0, 0, 1};
        Outcome o;
        r.on_cue = [&o](Cue c) { o.cues.push_back(c); };
        for (int k = 0; k < 100; ++k) {
            Drop d;
            d.x = d.px = 35 + 25 * (k % 12);
            d.y = d.py = 60 + 24 * (k / 12);
            r.bath.drops.push_back(d);
        }
        for (const auto& [k, p] : puts) {
            r.bath.drops[k].x = r.bath.drops[k].px = p.x;
            r.bath.drops[k].y = r.bath.drops[k].py = p.y;
            r.bath.drops[k].gone = p.gone;
        }
        r.FlowWater(1.0 / 240);
        o.drops = r.bath.drops;
        o.fx = r.fx;
        o.lit = r.bath.lit;
        o.delivered = r.delivered;
        o.embersLit = r.embers_lit;
        o.inTub = r.bath.in_tub;
        UseWideWater(true);
        return o;
    };
    std::vector<std::vector<std::pair<size_t, Place>>> cases;
    for (const Place& p : odd)
        for (size_t lane = 0; lane < 4; ++lane) cases.push_back({{40 + lane, p}});
    std::vector<std::pair<size_t, Place>> all;
    for (size_t k = 0; k < odd.size(); ++k) all.push_back({4 * k + k % 4 + 1, odd[k]});
    cases.push_back(all);
    for (size_t c = 0; c < cases.size(); ++c) {
        const Outcome w = run(true, cases[c]), p = run(false, cases[c]);
        ASSERT_EQ(w.drops.size(), p.drops.size()) << c;
        int32_t differ = 0;
        for (size_t i = 0; i < w.drops.size(); ++i) differ += std::memcmp(&w.drops[i], &p.drops[i], offsetof(Drop, gone)) != 0;
        EXPECT_EQ(differ, 0) << c;
        ASSERT_EQ(w.fx.size(), p.fx.size()) << c;
        for (size_t i = 0; i < w.fx.size(); ++i) {
            EXPECT_EQ(w.fx[i].kind, p.fx[i].kind) << c;
            EXPECT_EQ(w.fx[i].x, p.fx[i].x) << c;
            EXPECT_EQ(w.fx[i].y, p.fx[i].y) << c;
        }
        EXPECT_EQ(w.cues, p.cues) << c;
        EXPECT_EQ(w.lit, p.lit) << c;
        EXPECT_EQ(w.delivered, p.delivered) << c;
        EXPECT_EQ(w.embersLit, p.embersLit) << c;
        EXPECT_EQ(w.inTub, p.inTub) << c;
    }
    // What the plain path did with them: the pit, the tub and the gone drop take theirs, the
    // ember in reach and NaN (no distance is more than the reach) light embers.
    // Each odd place's first case puts it in lane 0: four cases a place.
    auto lane0 = [&](size_t place) { return cases[4 * place]; };
    const size_t pit = 0, reach = 1, pastReach = 2, byLit = 3, tub = 4, besideTub = 5, nan = 6, gone = 7;
    EXPECT_EQ(run(false, lane0(pit)).drops.size(), 99u);
    EXPECT_EQ(run(false, lane0(reach)).embersLit, 1);
    EXPECT_EQ(run(false, lane0(tub)).delivered, 1);
    EXPECT_EQ(run(false, lane0(nan)).embersLit, 2);
    EXPECT_EQ(run(false, lane0(gone)).drops.size(), 99u);
    EXPECT_EQ(run(false, lane0(pastReach)).embersLit + run(false, lane0(besideTub)).delivered +
                  run(false, lane0(byLit)).embersLit,
              0);
}

TEST_F(Rounds, BathPoolsNearAnEmberPitOrTubAreTakenAlikeOnBothPaths) {
    // The wide path lets a whole pool pass the pits, embers and tub at once when the box around
    // it keeps clear of them. A pool of eight drops (too far apart to push each other) put with
    // its nearest drop just inside or just outside an ember's reach, a pit's or the tub's side, on
    // each side of them: both paths must light, take and deliver the same, and the plain path as
    // the rule says.
    struct Target {
        double x, y;  // the ember, or the middle of the pit or tub
        double reach;  // how far from x, y a drop is taken: the ember's 11, half the box's side
        int kind;      // 0 ember, 1 pit, 2 tub
    };
    // The tub's sides are 6 in from its box and its top 4 down: its inside is 136 to 184 across
    // and 504 to 540 down.
    const std::vector<Target> targets = {{150, 300, 11, 0}, {160, 300, 20, 1}, {160, 522, 18, 2}};
    int32_t taken = 0;
    for (const Target& t : targets)
        for (int side = 0; side < 4; ++side)
            for (double miss : {-0.05, 0.05}) {
                SCOPED_TRACE(::testing::Message() << "target " << t.kind << " side " << side << " miss " << miss);
                // A line of drops straight out from the target on one axis, the nearest first.
                const double dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
                auto run = [&](bool wide) {
                    UseWideWater(wide);
                    BareBath bare;
                    Round& r = bare.r;
                    if (t.kind == 0) {
                        bare.level.embers = {{t.x, t.y}};
                        r.bath.lit = {0};
                    }
                    if (t.kind == 1) bare.level.pits = {{t.x - t.reach, t.y - t.reach, t.x + t.reach, t.y + t.reach}};
                    if (t.kind == 2) bare.level.tub = {130, 500, 60, 40};
                    const double half = t.kind == 2 && side < 2 ? 24 : t.reach;
                    for (int k = 0; k < 8; ++k) {
                        const double out = half + miss + 10.5 * k;
                        Drop d;
                        d.x = d.px = t.x + dx[side] * out;
                        d.y = d.py = t.y + dy[side] * out;
                        r.bath.drops.push_back(d);
                    }
                    r.FlowWater(1.0 / 240);
                    UseWideWater(true);
                    return std::make_tuple(r.bath.drops.size(), r.embers_lit, r.delivered, r.fx.size());
                };
                const auto wide = run(true), plain = run(false);
                EXPECT_EQ(wide, plain);
                const bool in = miss < 0;
                const size_t left = std::get<0>(plain);
                taken += in;
                if (t.kind == 0) EXPECT_EQ(std::get<1>(plain), in ? 1 : 0);
                if (t.kind == 1) EXPECT_EQ(left, in ? 7u : 8u);
                if (t.kind == 2) EXPECT_EQ(std::get<2>(plain), in ? 1 : 0);
            }
    EXPECT_EQ(taken, 12);
}

TEST_F(Rounds, BathWallsFollowTheCellByCellRule) {
    // Lone drops (too far apart to push each other) thrown at random cells of snow, rock and
    // ice, near the border and outside the grid, some exactly on a face or inside a cell: one
    // water step must leave them, the cells and the ice timers exactly as the rule written cell
    // by cell does, on both paths.
    constexpr double h = 1.0 / 240;
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (bool wide : {true, false})
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE(std::string(wide ? "wide " : "plain ") + std::to_string(trial));
            UseWideWater(wide);
            BareBath bare;
            Round& r = bare.r;
            for (size_t c = 0; c < r.bath.cells.size(); ++c) {
                const double u = next();
                r.bath.cells[c] = u < 0.55 ? 0 : u < 0.7 ? 1 : u < 0.85 ? 2 : 3;
                r.bath.ice[c] = static_cast<float>(0.5 * next());
            }
            r.bath.dug_cells.clear();
            for (double gy = 10; gy < 600; gy += 24)
                for (double gx = 10; gx < 350; gx += 24) {
                    Drop d;
                    const double u = next();
                    // On a cell's face or corner, inside a cell, or anywhere near.
                    d.x = u < 0.2 ? 30 + 6 * std::floor((gx - 30) / 6) : gx + 4 * next() - 2;
                    d.y = u < 0.1 || (u > 0.2 && u < 0.3) ? 30 + 6 * std::floor((gy - 30) / 6) : gy + 4 * next() - 2;
                    d.vx = 500 * next() - 250;
                    d.vy = 500 * next() - 250;
                    d.px = d.x;
                    d.py = d.y;
                    r.bath.drops.push_back(d);
                }
            Round want = r;
            for (Drop& d : want.bath.drops) {
                d.vy += 900 * h;
                const double sp2 = d.vx * d.vx + d.vy * d.vy;
                if (sp2 > 600 * 600) {
                    const double sp = std::sqrt(sp2);
                    d.vx *= 600 / sp;
                    d.vy *= 600 / sp;
                }
                d.px = d.x;
                d.py = d.y;
                d.x += d.vx * h;
                d.y += d.vy * h;
            }
            for (Drop& d : want.bath.drops) {
                bool metSolid = false;
                for (int pass = 0; pass < 2 && (pass == 0 || metSolid); ++pass) {
                    const int32_t c0 = static_cast<int32_t>(std::floor((d.x - 4.1 - 30) / 6));
                    const int32_t c1 = static_cast<int32_t>(std::floor((d.x + 4.1 - 30) / 6));
                    const int32_t r0 = static_cast<int32_t>(std::floor((d.y - 4.1 - 30) / 6));
                    const int32_t r1 = static_cast<int32_t>(std::floor((d.y + 4.1 - 30) / 6));
                    for (int32_t row = r0; row <= r1; ++row)
                        for (int32_t col = c0; col <= c1; ++col) {
                            const bool inside = col >= 0 && col < kBathCols && row >= 0 && row < kBathRows;
                            const size_t idx = static_cast<size_t>(col + kBathCols * row);
                            const uint8_t cell = inside ? want.bath.cells[idx] : 2;
                            if (cell == 0) continue;
                            metSolid = true;
                            const double x0 = 30 + 6.0 * col, y0 = 30 + 6.0 * row;
                            const double nx = std::clamp(d.x, x0, x0 + 6), ny = std::clamp(d.y, y0, y0 + 6);
                            const double ex = d.x - nx, ey = d.y - ny, D2 = ex * ex + ey * ey;
                            if (D2 >= 4.1 * 4.1) continue;
                            const double D = std::sqrt(D2);
                            if (pass == 0 && cell == 3) {
                                want.bath.ice[idx] += static_cast<float>(h);
                                if (want.bath.ice[idx] >= 0.45f) {
                                    want.bath.cells[idx] = 0;
                                    want.bath.dug_cells.push_back(static_cast<int32_t>(idx));
                                    continue;
                                }
                            }
                            if (D < 2.6) {
                                if (D <= 0.000001) {
                                    d.x = d.px;
                                    d.y = d.py;
                                } else {
                                    d.x = nx + ex / D * 2.6;
                                    d.y = ny + ey / D * 2.6;
                                }
                            }
                        }
                }
                d.vx = (d.x - d.px) / h;
                d.vy = (d.y - d.py) / h;
            }
            r.FlowWater(h);
            ASSERT_EQ(r.bath.drops.size(), want.bath.drops.size());
            int32_t differ = 0;
            for (size_t i = 0; i < r.bath.drops.size(); ++i)
                differ += std::memcmp(&r.bath.drops[i], &want.bath.drops[i], offsetof(Drop, gone)) != 0;
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(r.bath.cells, want.bath.cells);
            EXPECT_EQ(r.bath.ice, want.bath.ice);
            EXPECT_EQ(r.bath.dug_cells, want.bath.dug_cells);
            EXPECT_FALSE(want.bath.dug_cells.empty());
        }
    UseWideWater(true);
}

TEST_F(Rounds, BathMeltCueListenersChangeWhatTheWallsMeetAfter) {
    // Drop a sits on a floor of rock beside ice about to melt; the melt's listener sees a where
    // it is, sets the melted cell back to rock and moves drop b (later in the wall step's order)
    // beside a lone rock. The step must meet the cells as the listener left them: a is pushed
    // off the floor and then off the rock where the ice was, b off its new rock.
    constexpr double h = 1.0 / 240;
    constexpr int32_t kFloor = 60, kCol = 20, kIce = 21 + kBathCols * 59, kRock = 28 + kBathCols * 45;
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "plain");
        UseWideWater(wide);
        BareBath bare;
        Round& r = bare.r;
        for (int32_t col = kCol - 5; col <= kCol + 15; ++col) r.bath.cells[static_cast<size_t>(col + kBathCols * kFloor)] = 2;
        r.bath.cells[kIce] = 3;
        r.bath.ice[kIce] = 0.449f;
        r.bath.cells[kRock] = 2;
        r.bath.dug_cells.clear();
        // Each falls 900 h h in the step: a to 2.5 above the floor, inside its cell's columns.
        Drop a, b;
        a.x = a.px = 154;
        b.x = b.px = 184;
        a.y = a.py = b.y = b.py = 387.5 - 900 * h * h;
        r.bath.drops = {a, b};
        std::vector<Drop> seen;
        int32_t melts = 0;
        r.on_cue = [&](Cue c) {
            if (c != Cue::Melt) return;
            ++melts;
            seen = r.bath.drops;
            r.bath.cells[kIce] = 2;
            r.bath.drops[1].x = 196.5;
            r.bath.drops[1].y = 303;
        };
        r.FlowWater(h);
        EXPECT_EQ(melts, 1);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].x, 154);
        EXPECT_EQ(seen[0].y, 387.5);
        ASSERT_EQ(r.bath.drops.size(), 2u);
        const Drop& af = r.bath.drops[0];
        const Drop& bf = r.bath.drops[1];
        EXPECT_EQ(af.x, 156 + -2.6);
        EXPECT_EQ(af.y, 390 + -2.6);
        EXPECT_EQ(bf.x, 198 + -2.6);
        EXPECT_EQ(bf.y, 303);
        EXPECT_EQ(af.vx, (af.x - 154) / h);
        EXPECT_EQ(bf.vx, (bf.x - 184) / h);
        EXPECT_EQ(r.bath.dug_cells, std::vector<int32_t>{kIce});
    }
    UseWideWater(true);
}

TEST_F(Rounds, BathCrowdsRelaxAlikeOnBothPaths) {
    // Water in the open, crowded past what the levels hold: a clump where drops have more than 64
    // neighbours and rows of more than 16 candidates, drops on one spot, drops exactly one reach
    // apart and on the grid's cell lines. Both paths must move every drop to the same bits.
    uint64_t seed = 777;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<Drop> start;
    auto add = [&](double x, double y, double vx) {
        Drop d;
        d.x = d.px = x;
        d.y = d.py = y;
        d.vx = vx;
        start.push_back(d);
    };
    for (int k = 0; k < 110; ++k) add(150 + 9 * next(), 200 + 9 * next(), 40 * next() - 20);
    for (int k = 0; k < 12; ++k) {
        const double x = 60 + 11 * k, y = 400 + 3 * next();
        add(x, y, 0);
        add(x, y, 0);
        add(x + 10, y, 0);
    }
    for (int k = 0; k < 40; ++k) add(250 + 10 * (k % 5), 100 + 10 * (k / 5), 0);
    // Just either side of the neighbour grid's cell lines (ten apart).
    for (int k = 0; k < 30; ++k) {
        const double x = 10.0 * (4 + k), y = 10.0 * (50 + k % 7);
        const double toward = k % 2 ? 1e9 : -1e9;
        add(std::nextafter(x, toward), std::nextafter(y, -toward), 0);
    }
    size_t most = 0;
    for (const Drop& a : start) {
        size_t near = 0;
        for (const Drop& b : start) near += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) < 100;
        most = std::max(most, near - 1);
    }
    ASSERT_GT(most, 64u);
    std::vector<Drop> after[2];
    for (bool wide : {true, false}) {
        UseWideWater(wide);
        BareBath bare;
        Round& r = bare.r;
        r.bath.drops = start;
        for (int step = 0; step < 12; ++step) r.FlowWater(1.0 / 240);
        after[wide] = r.bath.drops;
    }
    UseWideWater(true);
    ASSERT_EQ(after[0].size(), start.size());
    ASSERT_EQ(after[1].size(), start.size());
    int32_t differ = 0;
    for (size_t i = 0; i < start.size(); ++i)
        differ += std::memcmp(&after[0][i], &after[1][i], offsetof(Drop, gone)) != 0;
    EXPECT_EQ(differ, 0);
}

TEST_F(Rounds, BathDropsFallAlikeOnBothPaths) {
    // Lone drops in the open (no neighbour in reach, no wall), at speeds on and either side of the
    // limit, at NaN, the infinities and -0, some at odd places, each in every lane of the wide
    // path's groups of four and in a tail: one step must leave them the same on both paths, and
    // the limit must hold where the speed squared is a plain number.
    constexpr double kInf = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kH = 1.0 / 240, kFall = 900 * kH;
    struct Odd {
        double vx, vy, x, y;
    };
    const std::vector<Odd> odd = {
        {0, 600 - kFall, 0, 0},                          // at the limit after the fall
        {0, std::nextafter(600 - kFall, kInf), 0, 0},    // just past it
        {std::nextafter(600.0, 0.0), -kFall, 0, 0},      // just below it across
        {424.26406871192853, 424.26406871192853 - kFall, 0, 0},
        {-3000, 2000, 0, 0},
        {1e200, -1e200, 0, 0},
        {-0.0, -0.0, 0, 0},
        {kInf, 0, 0, 0},
        {0, kNaN, 0, 0},
        {kNaN, 5, 0, 0},
        {7, -3, kNaN, 0},
        {7, -3, 0, kInf},
        {7, -3, 1e7, -1e7},
    };
    auto run = [&](bool wide, size_t at, size_t count, const Odd& o) {
        UseWideWater(wide);
        BareBath bare;
        Round& r = bare.r;
        for (size_t k = 0; k < count; ++k) {
            Drop d;
            d.x = d.px = 40 + 25 * static_cast<double>(k % 10);
            d.y = d.py = 60 + 25 * static_cast<double>(k / 10);
            d.vx = 13.0 * static_cast<double>(k % 7) - 40;
            d.vy = 11.0 * static_cast<double>(k % 5) - 20;
            if (k == at) {
                d.vx = o.vx;
                d.vy = o.vy;
                d.x += o.x;
                d.y += o.y;
            }
            r.bath.drops.push_back(d);
        }
        r.FlowWater(kH);
        return r.bath.drops;
    };
    int32_t limited = 0;
    for (const Odd& o : odd)
        for (size_t count : {8, 11})
            for (size_t at = count - 4; at < count; ++at) {
                SCOPED_TRACE(::testing::Message() << o.vx << " " << o.vy << " " << o.x << " " << o.y << " at " << at << " of " << count);
                const std::vector<Drop> wide = run(true, at, count, o), plain = run(false, at, count, o);
                ASSERT_EQ(wide.size(), plain.size());
                for (size_t k = 0; k < wide.size(); ++k)
                    EXPECT_EQ(std::memcmp(&wide[k], &plain[k], offsetof(Drop, gone)), 0) << "drop " << k;
                const Drop& d = plain[at];
                const double before = std::hypot(o.vx, o.vy + kFall), after = std::hypot(d.vx, d.vy);
                if (o.x == 0 && o.y == 0 && before < 1e150 && before > 600) {
                    EXPECT_NEAR(after, 600, 1e-6);
                    ++limited;
                }
            }
    UseWideWater(true);
    EXPECT_GT(limited, 0);
}

TEST_F(Rounds, BathDropsMovedBetweenStepsRelaxAlikeOnBothPaths) {
    // The wide path keeps the drops' order by cell from the step before while no drop changes its
    // cell. Lone drops in the middle of their cells in two rows, and between two steps one (in each
    // lane of the groups of four and in the tail) taken next to a drop of the other row: both paths
    // must move every drop the same.
    constexpr size_t kCount = 15;
    auto pool = [](size_t k) { return std::make_pair(105.0 + 20.0 * static_cast<double>(k % 8), k < 8 ? 105.0 : 305.0); };
    for (size_t moved = 0; moved < kCount; ++moved) {
        SCOPED_TRACE(::testing::Message() << "drop " << moved);
        std::vector<Drop> after[2];
        for (bool wide : {true, false}) {
            UseWideWater(wide);
            BareBath bare;
            Round& r = bare.r;
            for (size_t k = 0; k < kCount; ++k) {
                Drop d;
                std::tie(d.x, d.y) = pool(k);
                d.px = d.x;
                d.py = d.y;
                r.bath.drops.push_back(d);
            }
            r.FlowWater(1.0 / 240);
            Drop& d = r.bath.drops[moved];
            std::tie(d.x, d.y) = pool(moved < 8 ? 9 : 1);
            d.x += 2;
            d.px = d.x;
            d.py = d.y;
            r.FlowWater(1.0 / 240);
            r.FlowWater(1.0 / 240);
            after[wide] = r.bath.drops;
        }
        UseWideWater(true);
        ASSERT_EQ(after[0].size(), kCount);
        ASSERT_EQ(after[1].size(), kCount);
        for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(std::memcmp(&after[0][i], &after[1][i], offsetof(Drop, gone)), 0) << "drop " << i;
    }
}

TEST_F(Rounds, BathGridEdgesAreWhereTheCellsBegin) {
    // The wide relaxation tells a drop still in its cell by comparing it with these edges: each
    // must be the least value whose tenth floors to its cell.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (bool across : {true, false}) {
        const int32_t cells = across ? 40 : 64;
        EXPECT_EQ(WaterCellEdge(across, 0), -kInf);
        EXPECT_EQ(WaterCellEdge(across, cells), kInf);
        for (int32_t c = 1; c < cells; ++c) {
            const double e = WaterCellEdge(across, c);
            EXPECT_GE(std::floor(e / 10), c) << c;
            EXPECT_LT(std::floor(std::nextafter(e, -kInf) / 10), c) << c;
        }
    }
}

TEST_F(Rounds, BathDropsFindTheirGridCellsAlikeOnBothPaths) {
    // The grid cell each drop is sorted into, found four drops at a time on the wide path: on and
    // one ulp either side of the cell lines, within the product's margin of them, at the floor's
    // limits, past the grid, at the infinities and NaN, in groups where one drop takes the plain
    // way and the others not, and a tail of fewer than four.
    constexpr double kInf = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> places = {0.0, -0.0, -1e-300, 1e-300, 5, 399.99, 400, 639.5, 640, 1000, -10, -10.000001,
                                  999999.99, 1e6, -1e6, 1e7, -1e7, 3e9, -3e9, 1e300, -1e300, kInf, -kInf, kNaN};
    for (int c = -2; c <= 66; ++c)
        for (double v : {10.0 * c, 10.0 * c + 5e-7, 10.0 * c - 5e-7, 10.0 * c + 2e-6}) {
            places.push_back(v);
            places.push_back(std::nextafter(v, kInf));
            places.push_back(std::nextafter(v, -kInf));
        }
    uint64_t seed = 99;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<Drop> drops;
    for (size_t k = 0; k < 4 * places.size() + 3; ++k) {
        Drop d;
        // Mostly ordinary places, with the odd ones spread over the groups of four.
        d.x = k % 3 == 0 ? places[(k / 3) % places.size()] : 700 * next() - 50;
        d.y = k % 5 == 1 ? places[(k / 5 + 7) % places.size()] : 700 * next() - 30;
        drops.push_back(d);
    }
    UseWideWater(false);
    const std::vector<int32_t> plain = WaterCells(drops);
    UseWideWater(true);
    const std::vector<int32_t> wide = WaterCells(drops);
    ASSERT_EQ(wide.size(), drops.size());
    EXPECT_EQ(wide, plain);
    // By the rule itself where the floor of a tenth is a plain number.
    auto rule = [](double v, int32_t cells) { return std::clamp(static_cast<int32_t>(std::floor(v / 10)), 0, cells - 1); };
    int32_t checked = 0;
    for (size_t k = 0; k < drops.size(); ++k) {
        const Drop& d = drops[k];
        if (!(std::fabs(d.x) < 1e9) || !(std::fabs(d.y) < 1e9)) continue;
        EXPECT_EQ(wide[k], rule(d.x, 40) + 40 * rule(d.y, 64)) << d.x << " " << d.y;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(Rounds, NailsFaultsCrackOnceAndCutPlatesFall) {
    RescueRules& rules = NewestScripts().rescues;
    NailLevel level;
    level.cols = 4;
    level.rows = 3;
    level.index = 1;
    level.body[0] = 3;
    level.body[1] = 1;
    level.body[2] = 3;
    level.body[3] = 1;
    // One fault down column line 1, cutting column 0 away; its plate (0, 2) is blue.
    level.faults = {{1, 1 + 5, 1 + 10, 1 + 15}};
    level.blue = {0 + 2 * 4};
    level.need = 10;
    level.solution = {0};
    level.nails = 3;
    NailState s;
    SetupNails(s, level);
    const Point near = s.corners[static_cast<size_t>(1 + 5)];
    EXPECT_EQ(CrackPlate(s, level, 0, 0, {near.x + 1, near.y + 1}), 2);  // both other column-0 plates, blue too
    EXPECT_EQ(s.fault_start[0], 1 + 5);  // the nearest of plate 0's corners on the fault
    EXPECT_EQ(s.plates[8], 0);
    // Cracked once: nailing a plate beside it later does not crack it again.
    const double when = s.fault_time[0];
    CrackPlate(s, level, 1, 5, s.corners[1]);
    EXPECT_EQ(s.fault_time[0], when);

    // With nail_hits 3 a plate takes three strikes, and no other plate starts meanwhile.
    const int32_t saved = rules.nail_hits;
    rules.nail_hits = 3;
    Round r = Round::Reset(PlanOf(kNails, 0));
    const int32_t plate = r.nail_level->solution[0];
    const int32_t other = r.nail_level->solution[1];
    EXPECT_EQ(r.Strike(plate, 1, 1), 2);
    EXPECT_EQ(r.Strike(other, 1, 1), 3);  // the selected nail takes it
    EXPECT_EQ(r.nails.plates[static_cast<size_t>(plate)], 1);
    EXPECT_EQ(r.Strike(other, 1, 1), 4);
    EXPECT_EQ(r.nails.plates[static_cast<size_t>(plate)], 0);
    EXPECT_EQ(r.nails.plates[static_cast<size_t>(other)], 1);
    rules.nail_hits = saved;
}

}  // namespace

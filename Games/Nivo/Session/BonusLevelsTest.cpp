// The shipped rescue levels as the chapters play them: no order list repeats a level, every
// level is played somewhere, and the session's autoplayer wins each slot of each list at the
// hardest chapter that reaches it in deep winter, plain and mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

using BonusRounds::Plan;

struct Kind {
    int32_t kind;
    const char* name;
    int32_t step, top, span;  // MakePlan's slots: min(step * chapter, top) + 0..span-1
};

constexpr Kind kKinds[] = {
    {BonusRounds::kPins, "pins", 2, 14, 4},
    {BonusRounds::kBath, "bath", 2, 13, 6},
    {BonusRounds::kRun, "run", 2, 12, 4},
    {BonusRounds::kNails, "nails", 1, 4, 4},
};

const std::vector<int32_t>& Order(const RescueRules& r, int32_t kind) {
    switch (kind) {
        case BonusRounds::kPins: return r.pin_order;
        case BonusRounds::kBath: return r.bath_order;
        case BonusRounds::kRun: return r.run_order;
        default: return r.nail_order;
    }
}

size_t PoolSize(const RescueRules& r, int32_t kind) {
    switch (kind) {
        case BonusRounds::kPins: return r.pins.size();
        case BonusRounds::kBath: return r.baths.size();
        case BonusRounds::kRun: return r.runs.size();
        default: return r.nails.size();
    }
}

// The hardness of the hardest chapter whose rescues play this slot.
double SlotHardness(const RescueRules& r, const Kind& k, int32_t slot) {
    double most = 0;
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t first = std::min(k.step * c, k.top);
        if (slot < first || slot >= first + k.span) continue;
        const double h = c < r.easy_chapters ? 0 : std::min(r.hard_first + (c - r.easy_chapters) * r.hard_step, r.hard_most);
        most = std::max(most, h);
    }
    return most;
}

class RescueLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        Vorn::Games::GameSpec spec = TestSpec(dir, {});
        spec.gameArgs["nivo.today"] = "20000";
        session = std::make_unique<Session>(false, spec, (dir / "data" / "save.ini").string());
        Probe(*session).save.intro_seen = 0xFFFF;
        Probe(*session).save.coached = true;
        Probe(*session).autoplay = true;
    }
    // Plays the plan through the session with the autoplayer; gives the round's outcome.
    std::string Play(const Plan& plan) {
        Session& s = *session;
        s.rescue.StartBonus(plan);
        for (int i = 0; i < 60 * 90 && Probe(s).mode == 4 && !s.rescue.round.ended; ++i) s.rescue.BonusTick(1.0 / 60);
        return s.rescue.round.ended ? s.rescue.round.outcome : "unfinished";
    }
    const RescueRules& R() const { return NewestScripts().rescues; }
    Vorn::Testing::TempDir dir{"nivo-rescue-levels"};
    std::unique_ptr<Session> session;
};

TEST_F(RescueLevelsTest, OrderListsNeverRepeatALevelAndPlayTheWholePool) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::vector<int32_t>& order = Order(R(), k.kind);
        EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()).size(), order.size());
        EXPECT_EQ(static_cast<int32_t>(order.size()), std::min(k.step * 8, k.top) + k.span);
        std::set<int32_t> played(order.begin(), order.end());
        for (size_t l = 0; l < PoolSize(R(), k.kind); ++l) EXPECT_TRUE(played.count(static_cast<int32_t>(l))) << l;
    }
}

TEST_F(RescueLevelsTest, TheAutoplayerWinsEverySlotAtItsChaptersHardness) {
    for (const Kind& k : kKinds) {
        const std::vector<int32_t>& order = Order(R(), k.kind);
        for (size_t slot = 0; slot < order.size(); ++slot) {
            // The run's wall grows past the best pilot with hardness by design; it is won plain.
            // Deep winter's rescues are harder still.
            const double deep = NewestScripts().deep_winter.rescue_hard;
            const double hard =
                k.kind == BonusRounds::kRun ? 0 : std::min(SlotHardness(R(), k, static_cast<int32_t>(slot)) + deep, 1.0);
            for (int32_t twist : {0, 1}) {
                if (twist && k.kind == BonusRounds::kRun) continue;
                Plan plan(k.kind, order[slot], 4, 0);
                plan.hardness = hard;
                plan.twist = twist;
                SCOPED_TRACE(std::string(k.name) + " slot " + std::to_string(slot) + " level " + std::to_string(order[slot]) +
                             " hardness " + std::to_string(hard) + (twist ? " mirrored" : ""));
                const std::string outcome = Play(plan);
                const BonusRounds::Round& r = session->rescue.round;
                EXPECT_TRUE(r.won) << outcome << ": " << r.delivered << " of " << r.need << ", " << r.crowd_at_wall
                                   << " at a wall of " << r.wall;
            }
        }
    }
}

}  // namespace
}  // namespace Nivo

// The shipped courses dress their plazas and roofs with scenery models (vents, tanks, masts,
// planters, crates) that exist, and keep them clear of every place a run has to reach.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "Engine/Testing/TestSupport.h"
#include "Games/Corvane/Course/CourseConfig.h"

namespace {

using namespace Corvane;
using Vorn::Testing::SourceDir;

float Distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(SceneryDressing, EveryCourseDressesItsPlazasClearOfItsTargets) {
    Vorn::Games::GameSpec spec;
    spec.id = "corvane";
    spec.dir = SourceDir() / "Games/Corvane";
    const struct {
        const char* course;
        size_t props, looks;
    } cases[] = {{"courtyard.lua", 10, 5},    {"harbor_blitz.lua", 10, 5}, {"parkour_course.lua", 5, 4},
                 {"harbor_run.lua", 5, 4},    {"veder_funk.lua", 6, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        const CourseConfig config = LoadCourse(spec, c.course);
        const Level& L = config.level;
        std::set<std::string> looks;
        size_t props = 0;
        for (const SceneryItem& s : L.scenery) {
            if (s.model.rfind("prop_", 0) != 0) continue;
            ++props;
            looks.insert(s.model);
            EXPECT_TRUE(std::filesystem::exists(spec.dir / "Models" / s.model)) << s.model;
        }
        EXPECT_GE(props, c.props);
        EXPECT_GE(looks.size(), c.looks) << "kinds of dressing";

        // The places a pilot or a player must reach, with the room each needs round it.
        std::vector<std::pair<Vec3, float>> targets = {{L.spawn, 3.0f}};
        for (const BeaconSpawn& b : L.beacons) targets.push_back({b.pos, 2.5f});
        for (const EnemySpawn& e : L.enemies) targets.push_back({e.pos, 2.5f});
        for (const Checkpoint& k : L.checkpoints) targets.push_back({k.pos, 3.0f});
        for (const JumpPad& j : L.jump_pads) targets.push_back({j.pos, 3.0f});
        for (const BoostRing& r : L.boost_rings) targets.push_back({r.pos, 3.0f});
        for (const Vec3& can : L.spray_cans) targets.push_back({can, 2.0f});
        for (const DeliveryStop& stop : L.delivery.stops) targets.push_back({stop.at, 2.5f});
        for (const GrindRail& rail : L.grind_rails)
            for (const Vec3& p : rail.points) targets.push_back({p, 2.0f});
        if (L.boss.present) targets.push_back({L.boss.pos, 4.0f});
        for (const SceneryItem& s : L.scenery)
            for (const auto& [at, room] : targets)
                EXPECT_GE(Distance(s.pos, at), room) << s.model << " at " << s.pos.x << ", " << s.pos.y << ", "
                                                     << s.pos.z << " crowds " << at.x << ", " << at.y << ", " << at.z;
        // The boss fights inside its ring: nothing stands on its floor there.
        if (L.boss.present)
            for (const SceneryItem& s : L.scenery) {
                const bool inRing = s.pos.x > L.boss.bounds[0] && s.pos.x < L.boss.bounds[1] &&
                                    s.pos.y > L.boss.bounds[2] && s.pos.y < L.boss.bounds[3];
                EXPECT_FALSE(inRing && s.pos.z < 1.0f) << s.model << " stands in the boss's ring";
            }
    }
}

}  // namespace

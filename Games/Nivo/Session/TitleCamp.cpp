// The living camp behind the title: a real run built from a fixed seed, dressed to the player's
// progress (more huts, the shed, the cookhouse and the tower as chapters are won), with a chopper
// and a log carrier moved by hand. The run itself does not advance behind the title.
#include <algorithm>
#include <cmath>
#include <exception>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/TitleScreen.h"

namespace Nivo {

namespace {

// Builds a posed camp in the session's sim and then animates two of its survivors. BuildTitleCamp
// starts a fresh sim, places buildings by chapters won, overwrites the fire, survivors and player,
// and stores the chosen workers and trees as indexes in titleLayout. StepTitleCamp uses those
// indexes on each call to swing the chopper and walk the carrier, so it depends on a finished
// build and on the sim's lists keeping their order.
constexpr int32_t kCampSeed = 20261018;

struct Place {
    double x, y;
    int32_t facing;
    bool behind;
};
// Filled from the front, so a small camp uses the first places. The seven entries are also the
// upper bound for the idle count below.
constexpr Place kIdlePlaces[7] = {
    {-96, 34, 1, false}, {98, 40, -1, false}, {-42, 92, 1, true}, {48, 96, -1, true},
    {-118, -12, 1, false}, {122, -6, -1, false}, {-8, -58, 1, false},
};

}  // namespace

// Starts the run in a local sim and moves it over only on success, so a throwing Start leaves the
// target as it was.
bool Menus::TryBuildCampSim(Sim& target, const RunConfig& config) {
    Sim fresh;
    try {
        fresh.Start(kCampSeed, config);
    } catch (const std::exception&) {
        return false;
    }
    target = std::move(fresh);
    return true;
}

// Ties keep the lower index. An empty list also returns 0, so the caller checks for trees first.
int32_t TitleScreen::TitleNearestTree(double x, double y) const {
    int32_t best = 0;
    double bestD = 0;
    for (size_t i = 0; i < s.sim.trees.size(); ++i) {
        const double d = std::hypot(s.sim.trees[i].x - x, s.sim.trees[i].y - y);
        if (i == 0 || d < bestD) {
            best = static_cast<int32_t>(i);
            bestD = d;
        }
    }
    return best;
}

void TitleScreen::TitleBuildPad(int32_t pad) {
    if (!s.sim.PadAt(pad) || !s.sim.PadOffered(pad)) return;
    // Only ids below kPadCount are looked up in pad_built.
    if (pad < kPadCount && s.sim.pad_built[static_cast<size_t>(pad)]) return;
    s.sim.PlaceBuilding(pad);
}

void TitleScreen::BuildTitleCamp() {
    // Takes the first unlocked chapter without a win; 7 stays when there is none.
    int32_t chapter = 7;
    for (int32_t c = 0; c <= 8; ++c)
        if (s.save.Unlocked(c) && s.save.valley_wins[static_cast<size_t>(c)] == 0) {
            chapter = c;
            break;
        }
    const int32_t won = s.save.StoryChaptersWon();
    RunConfig config;
    config.chapter = chapter;
    s.clearRunSteps();
    if (!Menus::TryBuildCampSim(s.sim, config)) {
        s.campFailed();
        return;
    }
    s.campBuilt(kCampSeed);
    // Clears the clock, pause and indexes left from an earlier camp.
    titleLayout = Menus::TitleLayout{};

    using namespace PadId;
    for (int32_t pad : {hut1, hut2, hut3}) TitleBuildPad(pad);
    if (won >= 1) TitleBuildPad(shed);
    if (won >= 2) {
        TitleBuildPad(hut4);
        TitleBuildPad(cook);
    }
    if (won >= 3) TitleBuildPad(tower);
    if (won >= 4) {
        TitleBuildPad(hut5);
        TitleBuildPad(hut6);
    }
    for (int32_t pad : {torch1, torch2, torch3, torch4, torch5, torch6, torch7, torch8, torch9, torch10, road1, road2, road3,
                        road4, road5, road6, fence1, fence2, fence3, fence4, fence5, lighthouse})
        TitleBuildPad(pad);
    const bool pyreCase = chapter == 7 && won >= 7;
    if (pyreCase) TitleBuildPad(PadId::pyre);

    const Tuning& t = LiveTuning();
    // No wins give level 1, one or two give 2, three or more give 3. The level counts from 1 and
    // the capacity table from 0, hence the subtraction below.
    s.sim.furnace_level = pyreCase || won >= 3 ? 3 : won >= 1 ? 2 : 1;
    s.sim.fuel = t.furnace_cap[static_cast<size_t>(s.sim.furnace_level - 1)];
    s.sim.fire_r = s.sim.fire_r_eased = s.sim.FireRadius();
    s.sim.pile = 14;
    s.sim.tut = 99;
    s.sim.tut_done = true;
    s.sim.moved = true;
    s.sim.flare = 1.0;
    s.sim.outlines.clear();
    if (!s.sim.params.no_day) {
        s.sim.day = 2;
        s.sim.phase = 0;
        s.sim.phase_t = t.clock_day * s.sim.config.day_mul - 1.2;
    }

    // Everyone goes inside first, so only those picked below are posed outdoors.
    for (Survivor& v : s.sim.survivors) {
        v.state = SurvivorState::inside;
        v.moving = false;
        v.vx = v.vy = 0;
    }
    const int32_t count = static_cast<int32_t>(s.sim.survivors.size());
    // With no wins three stand idle, from four wins on seven, if the camp has that many.
    const int32_t n = std::min({won + 3, 7, count});
    for (int32_t i = 0; i < n; ++i) {
        Survivor& v = s.sim.survivors[static_cast<size_t>(i)];
        v.state = SurvivorState::idle;
        v.found = true;
        v.x = kIdlePlaces[i].x;
        v.y = kIdlePlaces[i].y;
        v.facing = kIdlePlaces[i].facing;
        v.facing_up = kIdlePlaces[i].behind;
    }
    Menus::TitleLayout& l = titleLayout;
    // The workers come after the idle ones. With 9 survivors and 5 idle, the chopper is 7 and the
    // carrier 8; with 5 survivors all idle, the carrier would be 6, past the end, and both workers
    // are left out.
    l.chopper = count >= 10 ? 8 : std::max(n, count - 2);
    l.carrier = l.chopper + 1;
    if (!s.sim.trees.empty() && l.carrier < count) {
        l.treeA = TitleNearestTree(-300, -120);
        l.treeB = TitleNearestTree(330, 40);
        const Tree& a = s.sim.trees[static_cast<size_t>(l.treeA)];
        Survivor& chop = s.sim.survivors[static_cast<size_t>(l.chopper)];
        chop.state = SurvivorState::worker;
        chop.found = true;
        chop.task = 2;
        // task_target takes the tree's id, while tree takes its index in the list.
        chop.task_target = a.id;
        chop.tree = l.treeA;
        chop.x = a.x + 30;
        chop.y = a.y + 6;
        chop.facing = -1;
        chop.carried = 0;
        Survivor& carry = s.sim.survivors[static_cast<size_t>(l.carrier)];
        carry.state = SurvivorState::worker;
        carry.found = true;
        carry.task = 3;
        carry.x = t.camp_pile_x + 40;
        carry.y = t.camp_pile_y + 10;
        carry.carried = 3;
    }

    Player& keeper = s.sim.player;
    keeper.x = 64;
    keeper.y = 70;
    keeper.vx = keeper.vy = 0;
    keeper.stack = 0;
    keeper.incoming = 0;
    keeper.running = false;
    keeper.warm = true;
    keeper.facing_up = false;
    s.lookAt(titleLayout.cameraX, titleLayout.cameraY);
    s.checkMetaFeats();
}

void TitleScreen::StepTitleCamp(double dt) {
    if (!s.titleCamp || !s.simLive || s.sim.trees.empty()) return;
    Menus::TitleLayout& l = titleLayout;
    l.clock += dt;
    const int32_t count = static_cast<int32_t>(s.sim.survivors.size());
    // A camp too small for both workers stops here, before their indexes are used.
    if (l.carrier >= count || l.chopper < 0) return;
    // The fraction runs from 0 to 1 about every 1.1 s, one swing each.
    const double phase = l.clock * 0.9 - std::floor(l.clock * 0.9);
    s.sim.survivors[static_cast<size_t>(l.chopper)].chop = phase;
    // The tree's value drops from 1 to 0 over the first 12% of the swing: phase 0.06 gives 0.5.
    s.sim.trees[static_cast<size_t>(l.treeA)].chop = phase < 0.12 ? 1 - phase / 0.12 : 0;

    Survivor& c = s.sim.survivors[static_cast<size_t>(l.carrier)];
    const Tuning& t = LiveTuning();
    const Tree& b = s.sim.trees[static_cast<size_t>(l.treeB)];
    // The load decides the goal: carrying leads to the pile, empty hands lead to the tree.
    const double tx = c.carried > 0 ? t.camp_pile_x + 36 : b.x - 26;
    const double ty = c.carried > 0 ? t.camp_pile_y + 12 : b.y + 14;
    const double dx = tx - c.x, dy = ty - c.y, dist = std::hypot(dx, dy);
    // The pause must be tested before the distance. The carrier still stands within 4 of its goal,
    // so the arrival branch would otherwise refill the pause on each call and the load would not
    // change.
    if (l.pause > 0) {
        l.pause -= dt;
        c.moving = false;
        c.vx = c.vy = 0;
        // Changing the load also turns the carrier round, since the next call picks the other
        // goal.
        if (l.pause <= 0) c.carried = c.carried > 0 ? 0 : 3;
    } else if (dist < 4) {
        l.pause = c.carried > 0 ? 0.6 : 1.4;
    } else {
        c.moving = true;
        c.facing = dx < 0 ? -1 : 1;
        // Here dist is at least 4, so the division cannot meet zero. The speed is 70 units a
        // second in any direction.
        c.vx = dx / dist * 70;
        c.vy = dy / dist * 70;
        // The back shows only on a clear climb: dx 10 with dy -7 counts, dy -5 does not.
        c.facing_up = dy < -0.6 * std::fabs(dx);
        c.x += c.vx * dt;
        c.y += c.vy * dt;
        c.walk += 11 * dt;
    }
}

}  // namespace Nivo

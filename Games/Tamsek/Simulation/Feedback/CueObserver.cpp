/*
 * Turns the stations' accumulated try and hit bits into cues by remembering, for each station,
 * which steps were already dealt with. Poll compares the Sim with those marks and with the last
 * lesson step and stage, then stores the new state so that a change is reported once. When it is
 * not armed or its base no longer fits, Poll calls Arm and returns nothing for that call.
 */
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"

#include <bit>

#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"

namespace Tamsek {

namespace {
constexpr int kCompleteStep = 9;
constexpr int kStageLimit = 5;

// Capped at 8 because the marks are kept in a uint8_t, one bit per step.
int StepsOf(const Station& s) { return s.steps > 8 ? 8 : s.steps; }

// One set bit per step: 3 steps give (1 << 3) - 1 = 7.
uint8_t StepMask(const Station& s) { return uint8_t((1u << StepsOf(s)) - 1u); }
}  // namespace

int64_t CueDueTick(const Station& s, int j) { return s.cueStart + s.grace + s.window / 2 + s.beat / 2 + j * s.beat; }

void CueObserver::Arm(const Sim& sim) {
    armed = true;
    lastTick = sim.tick;
    lastStep = sim.tutorialStep;
    lastStage = ReadKitchen(sim).handsOnStage;
    stations.assign(sim.stations.size(), {});
    for (size_t i = 0; i < sim.stations.size(); ++i) {
        const Station& s = sim.stations[i];
        StationMarks& m = stations[i];
        m.batch = s.batchNumber;
        m.chef = s.cueChef;
        m.active = s.cueActive;
        m.marks = s.triedBits;
        // Steps already past due count as marked even if nobody tried them; otherwise the next
        // Poll would report them as misses.
        if (s.cueActive)
            for (int j = 0; j < StepsOf(s); ++j)
                if (CueDueTick(s, j) < sim.tick) m.marks |= uint8_t(1u << j);
    }
}

std::vector<int> CueObserver::Poll(const Sim& sim, int chefFilter) {
    std::vector<int> cues;
    if (!armed || sim.tick < lastTick || sim.stations.size() != stations.size()) {
        Arm(sim);
        return cues;
    }
    lastTick = sim.tick;

    const KitchenFacts facts = ReadKitchen(sim);
    if (sim.data && sim.data->shift.tutorial && sim.tutorialStep > lastStep)
        cues.push_back(sim.tutorialStep == kCompleteStep ? CueComplete : CueStep);
    if (facts.practice && lastStage >= 0 && facts.handsOnStage > lastStage && facts.handsOnStage < kStageLimit)
        cues.push_back(CueStep);
    lastStep = sim.tutorialStep;
    lastStage = facts.handsOnStage;

    for (size_t i = 0; i < sim.stations.size(); ++i) {
        const Station& s = sim.stations[i];
        StationMarks& m = stations[i];
        // A new batch reuses the same step bits, so marks left from the old one would hide its
        // cues.
        if (s.batchNumber != m.batch) {
            m.batch = s.batchNumber;
            m.marks = 0;
            m.chef = s.cueChef;
            m.active = s.cueActive;
        }
        if (s.batchKind != 0 && s.cueActive) {
            const int chef = s.cueChef >= 0 ? s.cueChef : m.chef;
            const bool heard = chef >= 0 && (chefFilter < 0 || chef == chefFilter);
            // Marks are updated even for a chef who is filtered out, so a later poll with another
            // filter does not replay them.
            const uint8_t before = m.marks;
            bool newHit = false, newMiss = false;
            for (int j = 0; j < StepsOf(s); ++j) {
                const uint8_t bit = uint8_t(1u << j);
                if (m.marks & bit) continue;
                const bool judged = (s.triedBits & bit) != 0;
                // A cue runs out only while someone plays: a helper who left misses nothing more.
                const bool expired = s.cueChef >= 0 && sim.tick > CueDueTick(s, j);
                if (!judged && !expired) continue;
                m.marks |= bit;
                if (s.hitBits & bit) newHit = true;
                else newMiss = true;
            }
            // One cue at most per station and poll, the best first: with 4 steps, the hit that
            // makes hitBits 1111 gives the bonus, not a perfect.
            if (heard && m.marks != before) {
                if (std::popcount(unsigned(s.hitBits & StepMask(s))) == StepsOf(s)) cues.push_back(CueBonus);
                else if (newHit) cues.push_back(CuePerfect);
                else if (newMiss) cues.push_back(CueMiss);
            }
        }
        if (s.cueChef >= 0) m.chef = s.cueChef;  // the last helper still hears a late answer
        m.active = s.cueActive;
    }
    return cues;
}

}  // namespace Tamsek

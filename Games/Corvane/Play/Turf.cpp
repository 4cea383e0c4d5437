// The trick chain, turf tags, rep and heat.
#include <algorithm>
#include <cmath>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

namespace {

// Keeps score on a turf: tricks add points and multiplier to an open chain, which is either banked
// into the score as their product or lost in a bail. CompleteTag ties the parts together, adding
// rep and gauge, awarding a finisher, raising heat and, when the last spot is done and no live
// boss is active, banking the chain and ending the mission. Heat wakes enemies level by level and
// starts the boss at level 3. Changes are announced through Push, which appends to the shared
// event list.
struct TagKind {
    const char* name;
    int32_t points;
    int32_t step;
    float gauge;
};
// The row is the tag size. CompleteTag clamps spot.size to 0..2, so a size outside that range
// takes the nearest end row.
constexpr TagKind kTagKinds[3] = {
    {"SLAP TAG", 500, 2, 0.28f}, {"MURAL TAG", 1200, 3, 0.45f}, {"XL MURAL TAG", 2500, 4, 0.65f}};

}  // namespace

void World::Push(int32_t kind, Vec3 at, Vec3 abc, int32_t value) {
    GameEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.z = at.z;
    e.a = abc.x;
    e.b = abc.y;
    e.c = abc.z;
    e.value = value;
    events.push_back(e);
}

void World::GainFlow(int32_t amount) {
    player.flowCount += amount;
    player.flowTimer = travel.chain_seconds;
    player.bestFlow = std::max(player.bestFlow, player.flowCount);
}

void World::AwardTrick(const std::string& name, int32_t points, int32_t multiplierStep, bool finisher) {
    if (!IsTurf()) return;
    // A multiplier of 0 marks a closed chain. It opens at 1, so a first trick with step 1 leaves
    // it at 2.
    if (chainMultiplier == 0) {
        chainMultiplier = 1;
        chainPoints = 0;
    }
    if (name == lastTrick && !finisher) {
        ++repeatCount;
        // The cut applies to the points passed in, not to the last award: 160 gives 80, then 40,
        // then 16 raised to the floor of 25. A different name or a finisher starts the count over.
        const float factor = repeatCount == 1 ? 0.5f : repeatCount == 2 ? 0.25f : 0.1f;
        points = std::max(static_cast<int32_t>(static_cast<float>(points) * factor), 25);
    } else {
        lastTrick = name;
        repeatCount = 0;
    }
    chainPoints += points;
    chainMultiplier += multiplierStep;
    chainTimer = 0.48f;
    chainLabel = finisher ? name + "!" : name;
    labelTimer = 1.65f;
    // On a turf the flow count follows the multiplier and overwrites what GainFlow added.
    player.flowCount = chainMultiplier;
    player.flowTimer = travel.chain_seconds;
    player.bestFlow = std::max(player.bestFlow, player.flowCount);
    ++stats.tricks;
}

void World::BankChain() {
    if (!IsTurf() || chainPoints <= 0 || chainMultiplier <= 0) return;
    // One 500-point trick with step 2 banks 500 * 3 = 1500. The product is taken before both
    // factors are cleared.
    const int32_t banked = chainPoints * chainMultiplier;
    score += banked;
    lastBank = banked;
    bestCombo = std::max(bestCombo, banked);
    stats.bestCombo = bestCombo;
    stats.finalScore = score;
    chainPoints = chainMultiplier = repeatCount = 0;
    chainTimer = 0.0f;
    lastTrick.clear();
    bankPopupTimer = 2.4f;
    player.lastChainRail = player.lastChainWall = -1;
    Push(41, player.pos + Vec3(0.0f, 0.0f, 1.4f), Vec3(0.0f, 0.0f, 1.0f), banked);
    // The flag makes the message show once, and a rival score of 0 turns it off.
    if (!rivalBeaten && level.turf.rival_score > 0 && score >= level.turf.rival_score) {
        rivalBeaten = true;
        message = "RIVAL SCORE BEATEN!  " + std::to_string(score) + " PTS";
        messageTimer = 4.2f;
    }
}

void World::BailChain() {
    if (!IsTurf() || chainPoints <= 0) return;
    chainPoints = chainMultiplier = repeatCount = 0;
    chainTimer = 0.0f;
    lastTrick.clear();
    player.lastChainRail = player.lastChainWall = -1;
    chainLabel = "BAILED!";
    labelTimer = 1.5f;
    Push(42, player.pos + Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f), 0);
}

int32_t World::NearestTagSpot(float maxDistance) const {
    const Vec3 probe = player.pos + Vec3(0.0f, 0.0f, 1.0f);
    float best = maxDistance;
    int32_t answer = -1;
    for (std::size_t i = 0; i < level.tag_spots.size(); ++i) {
        // A spot without a state yet counts as untagged.
        if (i < tagStates.size() && tagStates[i].tagged) continue;
        const Vec3 d = level.tag_spots[i].pos - probe;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The strict test leaves out a spot at exactly maxDistance and gives ties to the lower
        // index.
        if (dist < best) {
            best = dist;
            answer = static_cast<int32_t>(i);
        }
    }
    return answer;
}

void World::CompleteTag(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(level.tag_spots.size()) ||
        index >= static_cast<int32_t>(tagStates.size()) || tagStates[index].tagged)
        return;
    const TagSpot& spot = level.tag_spots[index];
    TagState& state = tagStates[index];
    state.tagged = true;
    state.reveal = 1.0f;
    state.flash = 1.2f;
    ++tagsDone;
    ++stats.tags;
    rep += spot.rep;
    const TagKind& kind = kTagKinds[std::clamp(spot.size, 0, 2)];
    player.gauge = std::min(1.0f, player.gauge + kind.gauge);
    player.gaugeFlash = 1.0f;
    AwardTrick(kind.name, kind.points, kind.step, true);
    Push(45, spot.pos + spot.normal * 0.35f, spot.normal, spot.size);
    // This must run before the check below: rep from the last spot may start the boss, and the
    // turf is then not secured yet.
    UpdateHeat();
    if (tagsDone >= static_cast<int32_t>(level.tag_spots.size()) && !(boss.active && boss.alive)) {
        BankChain();
        missionState = 2;
        clearTime = runClock;
        message = level.turf.district + "  /  TURF SECURED!";
        messageTimer = 6.0f;
        Push(33, spot.pos, Vec3(0.0f, 0.0f, 1.0f), 0);
    }
}

void World::UpdateHeat() {
    if (!IsTurf()) return;
    const Turf& t = level.turf;
    const int32_t earned = rep >= t.heat3 ? 3 : rep >= t.heat2 ? 2 : rep >= t.heat1 ? 1 : 0;
    // Levels are climbed one at a time, so a jump from 0 to 3 still wakes the enemies of each
    // level and pushes 1, 2 and 3.
    while (heat < earned) {
        ++heat;
        Push(46, player.pos + Vec3(0.0f, 0.0f, 1.5f), Vec3(0.0f, 0.0f, 1.0f), heat);
        for (Enemy& e : enemies) {
            if (e.heat != heat) continue;
            e.pos = e.prevPos = e.spawn;
            e.hp = e.fullHp;
            e.active = true;
        }
        if (heat == 1) {
            message = "HEAT 1  /  HARBOR PATROL DEPLOYED!";
            messageTimer = 3.6f;
        } else if (heat == 2) {
            message = "HEAT 2  /  ENFORCER SQUAD CLOSING IN!";
            messageTimer = 3.8f;
        } else {
            StartBoss();
        }
    }
}

}  // namespace Corvane

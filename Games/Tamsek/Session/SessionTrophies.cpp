// When trophies are earned: from the save at start-up, after each shift and from what happens
// during play. An unlock is recorded and saved once, queued for the platform and toasted.
#include <algorithm>
#include <map>
#include <string>

#include "Engine/Online/Steam.h"
#include "Games/Tamsek/Menus/Trophies.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

// Records, saves, queues for the platform and toasts a trophy, once.
void Session::UnlockTrophy(const AchievementDef& achievement) {
    // The set insert is the once-only gate: a second call with the same id finds it present and
    // leaves before the save, the platform queue and the toast.
    if (!profile.trophy.insert(achievement.id).second) return;
    SaveProfile(*this);
    Vorn::Steam::QueueAchievement(achievement.id);
    trophies.toasts.push_back({achievement.id, 4.0f});
}

// Unlocks the trophies of one kind whose goal is at or below value: with value 12 a goal of 10
// unlocks and one of 15 waits. A definition without an argument accepts any key; otherwise its
// argument must equal the key, and count arguments first go through TrophyCounterName, as the
// served keys in CheckShiftTrophies do.
void Session::CheckTrophiesOfKind(const std::string& kind, const std::string& key, int value) {
    for (const AchievementDef& a : data.achievements) {
        if (a.kind != kind || a.goal > value || profile.trophy.count(a.id)) continue;
        if (!a.argument.empty() && (kind == "count" ? TrophyCounterName(a.argument) : a.argument) != key) continue;
        UnlockTrophy(a);
    }
}

void Session::AddTrophyCount(const std::string& key, int n) {
    if (n <= 0) return;
    // The reference updates the profile's running total, which starts at zero for a new key. A
    // stored 8 plus 3 passes 11 on, which unlocks a goal of 10.
    int32_t& total = profile.count[key];
    total += n;
    CheckTrophiesOfKind("count", key, total);
}

bool Session::OwnsAllUpgrades() const {
    // Without this an empty upgrade list would count as fully owned, since the loop would find
    // nothing missing.
    if (data.upgrades.empty()) return false;
    for (const UpgradeDef& u : data.upgrades)
        if (std::find(profile.upgrades.begin(), profile.upgrades.end(), u.id) == profile.upgrades.end()) return false;
    return true;
}

void Session::CheckProgressTrophies() {
    if (profile.tutorial_done) CheckTrophiesOfKind("tutorial", "", 1);
    if (profile.chef_created) CheckTrophiesOfKind("chef", "", 1);
    for (const auto& [day, stars] : profile.stars) {
        if (stars > 0) CheckTrophiesOfKind("pass", day, 1);
        if (stars > 2) CheckTrophiesOfKind("three_stars", "", 1);
    }
    CheckTrophiesOfKind("stars", "", CampaignStarTotal());
    const std::map<std::string, int32_t> counters = profile.count;  // unlocking may not touch it, but be safe
    for (const auto& [key, value] : counters) CheckTrophiesOfKind("count", key, value);
    if (OwnsAllUpgrades()) CheckTrophiesOfKind("upgrades", "", 1);
    // The platform catches up with the save, earlier unlocks included.
    for (const std::string& id : profile.trophy) Vorn::Steam::QueueAchievement(id);
    // Trophies earned from an old save do not toast at start-up.
    trophies.toasts.clear();
}

void Session::CheckShiftTrophies() {
    if (!sim || data.shift.sandbox || studioState.studioPreview || studioState.studioOpen) return;
    // A tutorial earns its own kind alone: the return keeps it out of the star, combo and serving
    // checks below.
    if (data.shift.tutorial) {
        CheckTrophiesOfKind("tutorial", "", 1);
        return;
    }
    const ShiftResult& r = sim->result;
    if (room.Online() != 0) CheckTrophiesOfKind("online", "", 1);
    if (data.shift.endless) {
        CheckTrophiesOfKind("endless", "", r.served);
    } else if (r.passed) {
        CheckTrophiesOfKind("pass", data.shift.id, 1);
        CheckTrophiesOfKind("crew", "", r.crewSize);
    }
    if (r.stars > 2) CheckTrophiesOfKind("three_stars", "", 1);
    CheckTrophiesOfKind("stars", "", CampaignStarTotal());
    CheckTrophiesOfKind("combo", "", r.bestCombo);

    // Servings are tallied first so that each counter is raised and checked once per call. A table
    // guest with two served lines, one of them packaged, adds 1 to takeaway and 2 to table.
    std::map<std::string, int> served;
    int takeaway = 0, table = 0;
    for (const Customer& c : sim->customers)
        for (const OrderLine& line : c.lines) {
            if (!line.served || line.recipe < 0 || size_t(line.recipe) >= data.recipes.size()) continue;
            served[TrophyCounterName("served." + data.recipes[size_t(line.recipe)].name)] += 1;
            takeaway += line.packaged ? 1 : 0;
            table += c.table >= 0 ? 1 : 0;
        }
    for (const auto& [key, n] : served) AddTrophyCount(key, n);
    AddTrophyCount("takeaway", takeaway);
    AddTrophyCount("table", table);
}

void Session::CheckEventTrophies() {
    if (screen != Screen::Play || !sim || data.shift.sandbox || studioState.studioPreview || studioState.studioOpen)
        return;
    // Changes are judged only within one run. On the first pass of a new run the snapshot still
    // describes the old one, and an incident left there would look freshly fixed, so that pass
    // goes straight to the station check and the new snapshot.
    if (sim->runId == trophies.snapshot.serial) {
        if (sim->incident == 0 && trophies.snapshot.incident != 0) {
            const uint8_t k = trophies.snapshot.incident;
            CheckTrophiesOfKind("fixed", k == 1 ? "power" : k == 3 ? "fire" : k == 4 ? "spill" : "", 1);
        }
        if (sim->kidScolded && !trophies.snapshot.kidScolded) CheckTrophiesOfKind("fixed", "kid", 1);
        if (trophies.snapshot.machineStation >= 0 && sim->machineStation < 0)
            CheckTrophiesOfKind("fixed", "appliance", 1);
        if (sim->goalCount > trophies.snapshot.goalCount) CheckTrophiesOfKind("goal", "", 1);
    }
    for (const Station& s : sim->stations) {
        if (s.batchKind == 0 || s.steps == 0 || s.steps > 8) continue;
        // One bit per step: 3 steps give 0b111 and 8 give 255, the most a byte holds. Zero steps
        // are skipped above because an empty mask would match whatever bits the station has.
        const uint8_t all = static_cast<uint8_t>((1u << s.steps) - 1);
        if ((s.triedBits & all) == all && (s.hitBits & all) == all) {
            CheckTrophiesOfKind("perfect_cook", "", 1);
            break;
        }
    }
    trophies.snapshot = {sim->runId, sim->incident, sim->kidScolded, sim->machineStation, sim->goalCount};
}

}  // namespace Tamsek

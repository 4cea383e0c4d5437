// The star economy (upgrades bought with stars, results paid once per run), the campaign file's
// round trip and its migration from the money-based format, a seeded Sim's determinism, what the
// upgrades change in the kitchen, which upgrades suit which day, and the upgrades a session runs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "Games/Tamsek/Story/Campaign.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

// Starts day 1 with one upgrade. An id that isn't in the index gives a shift with no upgrades
// instead of an error, so a caller that depends on the upgrade has to check that it exists.
std::unique_ptr<Sim> SimWithUpgrade(const DataSet& data, const std::string& id) {
    auto sim = Tamsek::MakeSim();
    const int32_t index = IndexOf(data.upgradeIndex, id);
    sim->StartShift(data, 1, index >= 0 ? std::vector<int32_t>{index} : std::vector<int32_t>{}, 1, nullptr);
    return sim;
}

std::unique_ptr<Sim> SimFor(const DataSet& data) { return SimWithUpgrade(data, ""); }

// Returns null when the day has no such station, so callers test the pointer first. It points into
// the sim's own station list and must not be used after the sim is gone.
const Station* StationOf(const Sim& sim, const DataSet& data, const char* id) {
    const int s = FindStation(sim, data, id);
    return s >= 0 ? &sim.stations[static_cast<size_t>(s)] : nullptr;
}

// A file that is already missing is not an error for fs::remove, so this can run before a test as
// well as after it. A real failure throws, because a leftover save could change the next test.
void RemoveFile(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) throw fs::filesystem_error("remove", path, ec);
}

// Money is fixed at 500 so that only the stars, the pass flag and the run id differ between cases.
ShiftResult Result(int stars, bool passed, uint64_t run) {
    ShiftResult r;
    r.stars = stars;
    r.revenue = 500;
    r.earned = 500;
    r.passed = passed ? 1 : 0;
    r.runId = run;
    return r;
}

void BuyingAndSaving(const fs::path& save, Check check) {
    CampaignProfile p;
    p.stars["k01"] = 2;
    p.stars["b01"] = 3;
    // The profile holds 2 + 3 = 5 stars. The first purchase leaves 2, the second is refused
    // because the upgrade is already owned, and the third because 5 is more than 2.
    const bool first = p.BuyUpgrade("fast_kettle", 3);
    const bool again = p.BuyUpgrade("fast_kettle", 3);
    const bool dear = p.BuyUpgrade("heat_guard", 5);
    check(first && !again && !dear, "stars buy an upgrade once and never go negative");
    check(p.Save(save), "campaign save writes");
    const CampaignProfile q = CampaignProfile::Load(save);
    // The loaded copy must still know the 3 stars spent, since the 2 spendable ones come from 5
    // earned minus 3. The day's own rating stays at 2, so buying doesn't lower it.
    check(q.version == 2 && q.upgrades == std::vector<std::string>{"fast_kettle"} && q.stars_spent == 3 &&
              q.SpendableStars() == 2 && q.stars.count("k01") && q.stars.at("k01") == 2 && !q.star_shop_notice,
          "star save roundtrip");
}

// One profile goes through all the cases, so each builds on the one before. A day pays only what
// exceeds its best rating so far, and a run id pays once.
void Results(Check check) {
    CampaignProfile p;
    ShiftResult r = Result(3, true, 42);
    check(p.RecordResult(r, "k01"), "result applies");
    check(!p.RecordResult(r, "k01"), "same RunId cannot double-pay");
    check(p.stars["k01"] == 3 && p.last_stars_gained == 3 && p.SpendableStars() == 3 && p.wallet == 0,
          "first clear pays its stars, not money");
    // A new run id, so it's the lower rating that keeps this from paying: 2 stars against a best
    // of 3.
    ShiftResult replay = Result(2, true, 43);
    p.RecordResult(replay, "k01");
    check(p.last_stars_gained == 0 && p.SpendableStars() == 3, "a replay below the best pays nothing");
    // The day has no rating yet and the run id is new, which leaves the failed flag as the only
    // reason to pay nothing.
    ShiftResult failed = Result(3, false, 44);
    p.RecordResult(failed, "b02");
    check(p.last_stars_gained == 0 && p.SpendableStars() == 3, "a failed day pays no stars");
}

void Migration(const fs::path& save, Check check) {
    {
        // The inner block closes the stream, so the text is on disk before Load reads it.
        // Truncating drops the save left by the earlier test.
        std::ofstream out(save, std::ios::binary | std::ios::trunc);
        out << "version=1\nwallet=640\nupgrades=fast_kettle,good_shoes\nstars.b01=3\nstars.b02=2\n";
    }
    const CampaignProfile old = CampaignProfile::Load(save);
    // The upgrades bought with money are dropped and the wallet is emptied, while the ratings
    // stay: 3 + 2 = 5 stars, all spendable because none count as spent.
    check(old.version == 2 && old.upgrades.empty() && old.wallet == 0 && old.SpendableStars() == 5 &&
              old.star_shop_notice,
          "old saves are refunded into stars");
    // Loading a file that doesn't exist gives a new profile. The notice must stay off there, so it
    // depends on having read an old save and not merely on having no upgrades.
    const CampaignProfile fresh = CampaignProfile::Load(save.parent_path() / "tamsek_missing_save.ini");
    check(!fresh.star_shop_notice, "a fresh campaign never sees the migration notice");
    RemoveFile(save);
}

void Upgrades(const DataSet& data, Check check) {
    {
        auto a = SimFor(data), b = SimFor(data);
        // Both sims get the same run id and customer seed before their first tick, so any
        // difference after 600 ticks would come from something outside the seed.
        for (Sim* s : {a.get(), b.get()}) {
            s->runId = 7;
            s->customerRng = 7;
            RunIdleTicks(*s, 600);
        }
        check(a->tick == b->tick && a->admitted == b->admitted && a->revenue == b->revenue, "same seed same outcome");
    }
    // SimWithUpgrade ignores an unknown id, so this tells a missing upgrade apart from one that
    // has no effect.
    check(IndexOf(data.upgradeIndex, "heat_guard") >= 0, "heat_guard upgrade exists");
    auto plain = SimFor(data);
    auto guard = SimWithUpgrade(data, "heat_guard");
    if (const int fryer = FindStation(*guard, data, "fryer_onions"); fryer >= 0) {
        Station& s = guard->stations[static_cast<size_t>(fryer)];
        // The fryer is put straight into state 4 with a deadline one tick away. The 4000 idle
        // ticks go far past that deadline, and with the upgrade the state must not have moved on.
        s.state = 4;
        s.portions = 4;
        s.deadline = guard->tick + 1;
        RunIdleTicks(*guard, 4000);
        check(guard->stations[static_cast<size_t>(fryer)].state == 4, "heat_guard stops the burn");
    } else {
        // A day without this fryer counts as a failure, so the check can't vanish from the run
        // unnoticed.
        check(false, "heat_guard stops the burn");
    }
    check(guard->waste == 0, "no burn mistake with heat_guard");

    auto kettle = SimWithUpgrade(data, "fast_kettle");
    const Station *k0 = StationOf(*plain, data, "kettle"), *k1 = StationOf(*kettle, data, "kettle");
    // The null tests come first because && stops at the first false, so a missing station fails
    // the check instead of crashing it.
    check(k0 && k1 && k1->maxPortions > k0->maxPortions && kettle->WorkSecondsFor(*k1) < plain->WorkSecondsFor(*k0),
          "samovar brews bigger batches faster");
    // The plain sim is the common baseline for the kettle, the fryer and the pots, so each
    // comparison differs by one upgrade.
    const Station *f0 = StationOf(*plain, data, "fryer_onions"), *f1 = StationOf(*guard, data, "fryer_onions");
    check(f0 && f1 && guard->WorkSecondsFor(*f1) < plain->WorkSecondsFor(*f0), "heat guard also speeds the fryer");
    auto pots = SimWithUpgrade(data, "larger_pots");
    const Station* f2 = StationOf(*pots, data, "fryer_onions");
    check(f0 && f2 && f2->maxPortions > f0->maxPortions, "family pots add portions");
    auto spare = SimWithUpgrade(data, "spare_counter");
    // Counted because deeper starts as true and would stay so if the day had no counters at all.
    int counters = 0;
    bool deeper = true;
    for (const Station& s : spare->stations) {
        if (s.kind != static_cast<uint8_t>(StationKind::Counter)) continue;
        ++counters;
        // Compares the running station with its own definition in the same sim, so no second sim
        // is needed.
        deeper = deeper && s.slotCount > spare->DefOf(s).slots;
    }
    check(counters > 0 && deeper, "spare counter deepens every counter");

    for (const bool forgiving : {false, true}) {
        auto sim = forgiving ? SimWithUpgrade(data, "second_chance") : MakeSim(data, 1);
        for (const int32_t id : {900, 901}) {
            Customer c;
            c.id = id;
            sim->customers.push_back(c);
        }
        // Walks out the two customers just added, found from the end of the list in case the shift
        // already had others. Indexes are used in the loop because the list belongs to the sim.
        for (size_t i = sim->customers.size() - 2; i < sim->customers.size(); ++i) sim->Walkout(sim->customers[i]);
        // Both runs count two walkouts, and only the hearts differ: two are lost normally, one
        // with the upgrade, which therefore covers a single walkout.
        check(sim->walkouts == 2 && sim->hearts == data.hearts - (forgiving ? 1 : 2),
              forgiving ? "second chance forgives only the first walkout" : "walkouts cost hearts without second chance");
    }
}

void UpgradeNeeds(const Vorn::Games::GameSpec& spec, Check check) {
    // Each day is loaded into a data set of its own, because whether an upgrade suits depends on
    // the menu and guests of the loaded day.
    std::map<std::string, DataSet> days;
    for (const char* id : {"b01", "k01", "g01", "g02", "q01"})
        DataSet::Load(days[id], spec, std::string("shifts/") + id + ".lua");
    // An upgrade unknown to the day counts as unsuitable. A day that isn't in the map throws, so a
    // new case must also be added to the list of loaded days.
    auto suits = [&](const char* upgrade, const char* day) {
        const DataSet& d = days.at(day);
        const int32_t u = IndexOf(d.upgradeIndex, upgrade);
        return u >= 0 && d.CheckUpgradeNeeds(d.upgrades[static_cast<size_t>(u)]);
    };
    check(suits("fast_kettle", "b01") && !suits("heat_guard", "b01") && suits("heat_guard", "k01") &&
              suits("shade_awning", "b01"),
          "tea and fryer upgrades follow the menu");
    // The same upgrade is asked about on two days with opposite answers, so neither a constant yes
    // nor a constant no can pass.
    check(!suits("takeaway_boxes", "g01") && suits("takeaway_boxes", "g02") && suits("charcoal_tongs", "g01") &&
              !suits("charcoal_tongs", "k01"),
          "rider and grill upgrades follow the guests and menu");
    check(suits("patio_table", "q01") && !suits("table_caddy", "k01"), "table upgrades wait for the patio");
}

void SessionUpgrades(const Vorn::Games::GameSpec& spec, Check check) {
    const fs::path save = TempFolder() / "tamsek_upgrades_test.ini";
    // Cleared first so that the session can't start from a save left behind.
    RemoveFile(save);
    {
        auto s = std::make_unique<Session>(false, spec, save.string());
        CampaignProfile p;
        p.chef_created = true;
        p.tutorial_done = true;
        p.upgrades = {"fast_kettle", "shade_awning", "second_chance", "heat_guard"};
        // Replaces the session's profile before StartShift, which works out the running upgrades
        // from what is owned and what the day can use.
        s->profile = std::move(p);
        s->shiftPath = "shifts/b01.lua";
        s->StartShift();
        auto runs = [&](const char* id) { return s->sim && s->sim->HasUpgrade(id); };
        // Three of the four owned upgrades run together on b01, which shows that owning is enough
        // and nothing has to be picked.
        check(runs("fast_kettle") && runs("shade_awning") && runs("second_chance"),
              "every owned upgrade that suits the day runs, with no slots to fill");
        // The same upgrade and day were found unsuitable in UpgradeNeeds; here the session has to
        // act on that answer.
        check(!runs("heat_guard"), "an owned upgrade the day's menu cannot use stays off");
        RemoveFile(save);
    }
    // Runs again after the session's block has ended, so a file written as late as its destruction
    // would be removed too.
    RemoveFile(save);
}

}  // namespace

// The first and third steps share one save path and must keep this order: Migration overwrites the
// file BuyingAndSaving wrote and then removes it. The last two steps take the spec because they
// load days of their own, while Upgrades uses the shared data set.
void StarsAndSave(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    const fs::path save = TempFolder() / "tamsek_test_save.ini";
    BuyingAndSaving(save, check);
    Results(check);
    Migration(save, check);
    Upgrades(data, check);
    UpgradeNeeds(spec, check);
    SessionUpgrades(spec, check);
}

}  // namespace Tamsek::Tests

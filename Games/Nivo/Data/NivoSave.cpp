// The progress rules over the newest script set's data.
#include "Games/Nivo/Data/NivoSave.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo {

namespace {

// std::popcount takes unsigned types only, hence the cast. Mask 5 has bits 0 and 2 set and gives
// 2.
int32_t Bits(int32_t mask) { return std::popcount(static_cast<uint32_t>(mask)); }

// Makes a chapter number usable as an index into the arrays that hold one entry per chapter slot.
int32_t ClampChapter(int32_t c) { return std::clamp(c, 0, kChapterSlots - 1); }

// Adds in 64 bits and holds the result at the limits of int32_t, so a full counter stays at
// 2147483647 instead of wrapping to a negative number.
int32_t AddSat(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Turns a price or reward into a count. The negated test also sends NaN to 0, and the upper test
// comes before the cast because casting a double that doesn't fit is undefined. The cast drops the
// fraction, so callers round first.
int32_t ClampInt(double v) {
    if (!(v > 0)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Looks earned by a count: stars, frost, storms or any other save count with a goal.
bool EarnedByCount(LookEarn earn) { return earn != LookEarn::price && earn != LookEarn::ads; }

// Applies the changes in list order, each to the result of the one before. Operation 0 sets, 1
// multiplies and any other value adds. From 10, doubling and then adding 5 gives 25, while adding
// first gives 30.
void ApplyMods(RunConfig& config, const std::vector<RunMod>& mods) {
    for (const RunMod& m : mods) {
        // A mod without a field changes nothing and is passed over.
        if (!m.field) continue;
        if (m.field->whole) {
            int32_t& v = config.*(m.field->whole);
            const double next = m.operation == 0 ? m.value : m.operation == 1 ? v * m.value : v + m.value;
            // Whole fields are rounded after each mod, not once at the end: 5 halved is 2.5 and
            // becomes 3, and halved again is 1.5 and becomes 2. The clamp keeps the cast within
            // int32_t.
            v = static_cast<int32_t>(std::clamp(std::round(next), -1e9, 1e9));
        } else {
            double& v = config.*(m.field->number);
            v = m.operation == 0 ? m.value : m.operation == 1 ? v * m.value : v + m.value;
        }
    }
}

}  // namespace

namespace {
// The newest script set, or none before the first load.
const Lua::Tables* NewestSet() {
    // The last set in the list is the newest. The list keeps ownership, so callers use the pointer
    // at once and don't store it. They must handle null.
    return Lua::ScriptSets().empty() ? nullptr : Lua::ScriptSets().back().get();
}
}  // namespace

// Two story wins open the storm while no script set is loaded; storms.lua says otherwise.
int32_t StormThreshold() {
    const Lua::Tables* set = NewestSet();
    return set ? set->storms.opens_after : 2;
}
// No script gives a Deep Winter count: it opens with every story chapter won.
int32_t DeepWinterCount() { return 8; }

// Counts the three star bits of the first eight chapters, at most 24. Stars of the chapter at
// index 8 are left out, so they can't help to open anything.
int32_t NivoSave::TotalStars() const {
    int32_t total = 0;
    for (int c = 0; c < 8; ++c) total += Bits(stars[static_cast<size_t>(c)] & 7);
    return total;
}

bool NivoSave::Unlocked(int32_t c) const {
    if (c < 0 || c >= kChapterSlots) return false;
    // Comes before the data is looked at, so a chapter once won stays open even if newer scripts
    // raise its price in stars or no longer list it.
    if (c == 0 || valley_wins[static_cast<size_t>(c)] > 0) return true;
    const GameData& d = CurrentData();
    if (static_cast<size_t>(c) >= d.chapters.size()) return false;
    const ChapterSpec& spec = d.chapters[static_cast<size_t>(c)];
    // Chapter 8 opens by any one of four ways: bit 8 of bonus_ads, a win in the chapter named by
    // after, enough stars, or a long enough endless run. A negative after, or a zero for stars or
    // endless_night, switches that way off instead of opening the chapter at once.
    if (c == 8) {
        if ((static_cast<uint32_t>(bonus_ads) >> 8) & 1u) return true;
        if (spec.after >= 0 && spec.after < kChapterSlots && valley_wins[static_cast<size_t>(spec.after)] > 0)
            return true;
        if (spec.stars > 0 && TotalStars() >= spec.stars) return true;
        if (spec.endless_night > 0 && endless_best >= spec.endless_night) return true;
        return false;
    }
    // The other chapters need both the win before them and the stars. c is at least 1 here, since
    // 0 has returned above, so c - 1 is a valid index.
    return valley_wins[static_cast<size_t>(c - 1)] > 0 && TotalStars() >= spec.stars_to_open;
}

// Finds the first chapter from 1 to 7 that is still locked although the one before it is won,
// which usually means that stars are lacking. 9 stands for none.
int32_t NivoSave::NextStoryChapter() const {
    for (int32_t c = 1; c <= 7; ++c)
        if (!Unlocked(c) && valley_wins[static_cast<size_t>(c - 1)] > 0) return c;
    return 9;
}

// Gives the lowest chapter that can be played and has no win yet, or 9 if there is none.
int32_t NivoSave::FirstOpenUnwon() const {
    for (int32_t c = 0; c < kChapterSlots; ++c)
        if (Unlocked(c) && valley_wins[static_cast<size_t>(c)] == 0) return c;
    return 9;
}

int32_t NivoSave::StoryChaptersWon() const {
    int32_t n = 0;
    // The comparison adds 1 or 0, so repeated wins of a chapter count once.
    for (int c = 0; c < 8; ++c) n += valley_wins[static_cast<size_t>(c)] > 0;
    return n;
}

bool NivoSave::DeepOpen() const { return StoryChaptersWon() >= DeepWinterCount(); }

// Gives the storm for a day and, on the first call in a new week, picks and stores its chapter.
// The stored pick then holds for the week, so winning another chapter midway doesn't move the
// storm. KitTool reads storm_ch too, so this has to run first when the week changes.
WeeklyStormInfo NivoSave::WeeklyStorm(int32_t day) {
    // The week number steps up wherever day + 3 is a multiple of 7: days 4 to 10 are week 1 and
    // day 11 starts week 2. StormWeekIs must use the same sum.
    const int32_t week = static_cast<int32_t>((static_cast<int64_t>(day) + 3) / 7);
    if (week != storm_week) {
        std::vector<int32_t> won;
        for (int32_t c = 0; c < 8; ++c)
            if (valley_wins[static_cast<size_t>(c)] > 0) won.push_back(c);
        // Scrambles the week number so that neighbouring weeks land on different-looking values.
        // It uses no random source, so the same week and the same list of won chapters give the
        // same pick. The unsigned type makes the overflow in the products well defined.
        uint32_t x = static_cast<uint32_t>(week) ^ 0x5BD1E995u;
        x ^= x >> 16;
        x *= 0x7FEB352Du;
        x ^= x >> 15;
        x *= 0x846CA68Bu;
        const uint32_t h = x ^ (x >> 16);
        storm_week = week;
        // With no chapter won the storm is in chapter 0, which also avoids a remainder by zero.
        storm_ch = won.empty() ? 0 : won[h % won.size()];
    }
    const Lua::Tables* set = NewestSet();
    // Without a script set there are no mods to draw from, so only the chapter is filled in.
    if (!set) {
        WeeklyStormInfo info;
        info.chapter = storm_ch;
        return info;
    }
    return Lua::StormOfWeek(set->storms, week, storm_ch);
}

// Compares with storm_won, the week of the won storm, and not with storm_week, the week whose
// chapter was picked.
bool NivoSave::StormWeekIs(int32_t day) const { return (static_cast<int64_t>(day) + 3) / 7 == storm_won; }

// Looks up a save count by the number that a look carries in stat. Changing a number here changes
// what existing looks ask for. Unknown kinds count as 0.
int32_t NivoSave::CountOf(int32_t kind) const {
    switch (kind) {
        case 0: return TotalStars();
        case 1: return Bits(frost);
        case 2: return storm_wins;
        case 3: return daily_best;
        case 4: return daily_wins;
        case 5: return endless_best;
        case 6: return StoryChaptersWon();
        case 7: return total_rescued;
        case 8: return total_built;
        case 9: return total_chopped;
        case 10: return total_nights;
        case 11: return total_games_won;
        case 12: return runs;
        case 13: return wins;
        case 14: return embers_total;
        case 15: return Bits(coats);
        case 16: return Bits(auras);
        case 17: return MissionTier();
        default: break;
    }
    // Two ranges follow the single counts: 100 plus a chapter gives its wins, so 103 reads
    // valley_wins[3], and 200 plus a bit gives one feat as 0 or 1, so 205 reads bit 5.
    if (kind >= 100 && kind < 100 + kChapterSlots) return valley_wins[static_cast<size_t>(kind - 100)];
    if (kind >= 200 && kind < 216) return (feats >> (kind - 200)) & 1;
    return 0;
}

namespace {

// Gives each look whose count is reached and returns the new indices. mask is a reference to the
// save's own field, so CountOf sees looks given earlier in the same pass. A coat that asks for a
// number of coats can thus be earned right after the coat that completes it, if it stands later in
// the list.
template <class Look>
std::vector<int32_t> UnlockEarned(const NivoSave& save, const std::vector<Look>& looks, int32_t& mask, int32_t& worn,
                                  bool select) {
    std::vector<int32_t> given;
    for (size_t i = 0; i < looks.size() && i < static_cast<size_t>(kLookSlots); ++i) {
        const Look& look = looks[i];
        const uint32_t bit = 1u << i;
        // Skips looks already owned, so they aren't reported twice, and looks that are bought or
        // opened by ads.
        if ((static_cast<uint32_t>(mask) & bit) || !EarnedByCount(look.earn)) continue;
        if (save.CountOf(look.stat) >= look.value) {
            mask = static_cast<int32_t>(static_cast<uint32_t>(mask) | bit);
            given.push_back(static_cast<int32_t>(i));
        }
    }
    // If several looks are earned at once, the last in the list is put on. With nothing new, worn
    // keeps its value.
    if (select && !given.empty()) worn = given.back();
    return given;
}

}  // namespace

std::vector<int32_t> NivoSave::UnlockEarnedCoats(bool select) {
    return UnlockEarned(*this, CurrentData().coats, coats, coat, select);
}

// Auras may count coats and coats may count auras, so whichever of the two methods runs first
// doesn't see what the other gives until its next call.
std::vector<int32_t> NivoSave::UnlockEarnedAuras(bool select) {
    return UnlockEarned(*this, CurrentData().auras, auras, aura, select);
}

// Price of the next level of a head start. 0 means there is nothing to buy: the index is out of
// range or the level is already the highest.
int32_t NivoSave::NextCost(int32_t i) const {
    const GameData& d = CurrentData();
    if (i < 0 || static_cast<size_t>(i) >= d.head_starts.size() || i >= 5) return 0;
    const HeadStart& h = d.head_starts[static_cast<size_t>(i)];
    const int32_t lvl = level[static_cast<size_t>(i)];
    if (lvl >= h.levels) return 0;
    // Growth to the power of the level soon leaves the integers: stay in doubles, then hold.
    const double step = d.price_step;
    // Grows the price by level and rounds it to a multiple of the step. With price 100, growth
    // 1.5, step 10 and level 3, 337.5 / 10 is 33.75, which rounds to 34 and costs 340.
    const double raw = h.price * std::pow(d.price_growth, lvl) / step;
    return ClampInt(step * std::round(raw));
}

int32_t NivoSave::HeadStartValue(int32_t i, int32_t lvl) const {
    const GameData& d = CurrentData();
    if (i < 0 || static_cast<size_t>(i) >= d.head_starts.size()) return 0;
    const HeadStart& h = d.head_starts[static_cast<size_t>(i)];
    // Level 1 gives first and each further level adds per_level: with first 10 and per_level 5,
    // level 3 gives 20. The product is taken in 64 bits so that it can't overflow before the
    // clamp.
    const int64_t v = static_cast<int64_t>(lvl - 1) * h.per_level + h.first;
    return static_cast<int32_t>(std::clamp<int64_t>(v, -1000000000, 1000000000));
}

// Builds the starting config from the bought head starts. ApplyKitTool and ApplyStormMods then
// work on its result, so their multiplications act on the values set here.
RunConfig NivoSave::RunConfigFor(int32_t chapter, bool endless) const {
    RunConfig config;
    config.chapter = chapter;
    config.endless = endless;
    // With upgrades off the run keeps the defaults and just its chapter and endless flag.
    if (upgrades_off) return config;
    const GameData& d = CurrentData();
    for (size_t i = 0; i < d.head_starts.size() && i < level.size(); ++i) {
        if (level[i] <= 0) continue;
        const HeadStart& h = d.head_starts[i];
        if (!h.field) continue;
        const int32_t v = HeadStartValue(static_cast<int32_t>(i), level[i]);
        // A head start replaces the field's value. If two of them name the same field, the later
        // one in the list wins.
        if (h.field->whole) {
            config.*(h.field->whole) = v;
        } else {
            double& target = config.*(h.field->number);
            switch (h.mode) {
                case HeadStartMode::set: target = v; break;
                // The value is a percentage in this mode and the next. At 25, less gives 0.75,
                // while faster gives 1 / 1.25 = 0.8, which stays above zero however large the
                // value grows.
                case HeadStartMode::less: target = 1.0 - v / 100.0; break;
                case HeadStartMode::faster: target = 1.0 / (1.0 + v / 100.0); break;
            }
        }
    }
    return config;
}

// Picks the tool for a slot, or -1 for none. kit_pick holds a tool's number from 1, or 0 for a
// choice of no tool. Any other value, or a tool that isn't owned, falls through to the first owned
// tool in the chapter's list.
int32_t NivoSave::KitTool(int32_t slot) const {
    if (slot < 0 || slot >= kKitSlots) return -1;
    const GameData& d = CurrentData();
    const int32_t tools = static_cast<int32_t>(std::min<size_t>(d.kit_tools.size(), kit.size()));
    const int32_t pick = kit_pick[static_cast<size_t>(slot)];
    if (pick >= 1 && pick <= tools && kit[static_cast<size_t>(pick - 1)] > 0) return pick - 1;
    if (pick == 0) return -1;
    // Slot 10 belongs to the storm and has no list of its own, so it borrows that of the storm's
    // chapter.
    const int32_t list = slot == 10 ? ClampChapter(storm_ch) : slot;
    for (int32_t t : d.chapter_tools[static_cast<size_t>(list)])
        if (t >= 0 && t < tools && kit[static_cast<size_t>(t)] > 0) return t;
    return -1;
}

void NivoSave::ApplyKitTool(RunConfig& config, int32_t tool) const {
    const GameData& d = CurrentData();
    if (tool < 0 || static_cast<size_t>(tool) >= d.kit_tools.size() || tool >= 5) return;
    const auto& rec = d.kit_tools[static_cast<size_t>(tool)];
    if (rec.levels.empty()) return;
    // An unowned tool, with level 0, would be applied as level 1. Checking ownership is up to the
    // caller, and KitTool returns owned tools only.
    const int32_t lvl = std::clamp(kit[static_cast<size_t>(tool)], 1, static_cast<int32_t>(rec.levels.size()));
    config.tool = tool;
    ApplyMods(config, rec.levels[static_cast<size_t>(lvl - 1)].effect);
}

void NivoSave::ApplyStormMods(RunConfig& config, const WeeklyStormInfo& storm) const {
    const Lua::Tables* set = NewestSet();
    // The clamp below needs at least one mod, since with an empty list its upper bound would be
    // -1, under the lower one.
    if (!set || set->storms.mods.empty()) return;
    const auto& mods = set->storms.mods;
    // The boon comes last, so it acts on values that both hardships have already changed.
    for (int32_t index : {storm.hardships[0], storm.hardships[1], storm.boon}) {
        const size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(mods.size()) - 1));
        ApplyMods(config, mods[i].effect);
    }
}

// Lists the next price of each upgrade still to be had, cheapest first. It doesn't look at how
// many embers the player has.
std::vector<int32_t> NivoSave::UpgradeOffers() const {
    const GameData& d = CurrentData();
    std::vector<int32_t> prices;
    // Head starts at their highest level are left out here, because NextCost would give 0 for them
    // and they would look free.
    for (size_t i = 0; i < d.head_starts.size() && i < level.size(); ++i)
        if (level[i] < d.head_starts[i].levels) prices.push_back(NextCost(static_cast<int32_t>(i)));
    for (size_t t = 0; t < d.kit_tools.size() && t < kit.size(); ++t) {
        const auto& tool = d.kit_tools[t];
        // A tool's level is also the index of its next one: at level 0 the price is in levels[0],
        // and at the highest level the index runs past the end. A tool whose chapter is locked
        // isn't offered.
        if (kit[t] < 0 || static_cast<size_t>(kit[t]) >= tool.levels.size() || !Unlocked(tool.opens)) continue;
        prices.push_back(tool.levels[static_cast<size_t>(kit[t])].price);
    }
    std::sort(prices.begin(), prices.end());
    return prices;
}

// Gives the count that a milestone follows. The number comes from its counts field and has its own
// order, different from that of CountOf.
int32_t NivoSave::MissionStat(int32_t k) const {
    const auto& milestones = NewestScripts().trophies.milestones;
    if (k < 0 || static_cast<size_t>(k) >= milestones.size()) return 0;
    switch (milestones[static_cast<size_t>(k)].counts) {
        case 0: return total_rescued;
        case 1: return total_games_won;
        case 2: return total_built;
        case 3: return total_chopped;
        case 4: return total_nights;
        case 5: return StoryChaptersWon();
        default: return daily_wins;
    }
}

bool NivoSave::MissionReady(int32_t k) const {
    const auto& milestones = NewestScripts().trophies.milestones;
    if (k < 0 || static_cast<size_t>(k) >= milestones.size() || k >= 7) return false;
    // The number of goals already claimed is also the index of the next one, so goals are claimed
    // in order. After two claims goals[2] is the one to reach, and after four nothing is left.
    const int32_t claimed = mission[static_cast<size_t>(k)];
    if (claimed < 0 || claimed >= 4) return false;
    return MissionStat(k) >= milestones[static_cast<size_t>(k)].goals[static_cast<size_t>(claimed)];
}

int32_t NivoSave::MissionsReady() const {
    int32_t n = 0;
    for (int32_t k = 0; k < 7; ++k) n += MissionReady(k);
    return n;
}

// Adds up the goals reached, claimed or not, and one for each feat in the low 16 bits. Looks can
// ask for this sum through kind 17 of CountOf.
int32_t NivoSave::MissionTier() const {
    const auto& milestones = NewestScripts().trophies.milestones;
    int32_t tiers = 0;
    for (size_t k = 0; k < milestones.size(); ++k) {
        const int32_t stat = MissionStat(static_cast<int32_t>(k));
        for (int32_t goal : milestones[k].goals) tiers += stat >= goal;
    }
    return tiers + Bits(feats & 0xFFFF);
}

// Feats that are held but not yet claimed: with feats 7 and claimed 1, bits 1 and 2 remain, so 2.
int32_t NivoSave::FeatsToClaim() const { return Bits(feats & ~feats_claimed & 0xFFFF); }

// Books a finished run into the save and returns the embers it earned. opened is written only when
// a won story run opens a chapter and is otherwise left as it was, so the caller should pass it in
// empty.
int32_t NivoSave::RecordRun(const RunResult& run, std::string& opened) {
    std::array<bool, kChapterSlots> before{};
    // Taken before any count changes, because wins, stars and endless_best all feed Unlocked. The
    // comparison at the end needs the state before the run.
    for (int32_t c = 0; c < kChapterSlots; ++c) before[static_cast<size_t>(c)] = Unlocked(c);

    const GameData& d = CurrentData();
    const EmberRewards& r = run.endless ? d.endless_embers : d.chapter_embers;
    // Each product is widened to 64 bits before it is summed, so large counts don't overflow.
    const int64_t sum = static_cast<int64_t>(run.won ? r.win : 0) + static_cast<int64_t>(r.goal) * run.goals +
                        static_cast<int64_t>(r.game) * run.games_won + static_cast<int64_t>(r.rescue) * run.rescued +
                        static_cast<int64_t>(r.night) * run.nights;
    const int32_t chapter = ClampChapter(run.chapter);
    // A chapter that the data doesn't list pays at the plain rate of 1.
    const double mul = static_cast<size_t>(chapter) < d.chapters.size() ? d.chapters[static_cast<size_t>(chapter)].ember_mul : 1.0;
    const double deep = run.deep ? LiveDeepWinter().embers : 1.0;
    const double product = static_cast<double>(sum) * mul * deep;
    // Rounded half away from zero, and held to what a count can hold.
    const double rounded = std::round(product);
    // For a sum of 45 at a rate of 1.5, 67.5 rounds to 68. A negative product gives 0, so a run
    // can't take embers away.
    const int32_t earned = ClampInt(rounded);

    embers = AddSat(embers, earned);
    embers_total = AddSat(embers_total, earned);
    runs = AddSat(runs, 1);
    best_nights = std::max(best_nights, run.nights);
    best_rescued = std::max(best_rescued, run.rescued);
    total_rescued = AddSat(total_rescued, run.rescued);
    total_built = AddSat(total_built, run.built);
    total_chopped = AddSat(total_chopped, run.chopped);
    total_nights = AddSat(total_nights, run.nights);
    total_games_won = AddSat(total_games_won, run.games_won);

    if (run.endless) {
        // Must come before endless_best is raised. With a best of 10 nights and 6 goals, a run of
        // 12 nights and 4 goals stores 4, the goals of the new best run. After the update the two
        // night counts would be equal, and the old 6 would stay.
        if (run.nights > endless_best || (run.nights == endless_best && run.goals > endless_goals))
            endless_goals = run.goals;
        endless_best = std::max(endless_best, run.nights);
    }
    if (run.won && !run.endless) {
        const size_t i = static_cast<size_t>(chapter);
        valley_wins[i] = AddSat(valley_wins[i], 1);
        wins = AddSat(wins, 1);
        // Star bits from separate runs add up: a run with 1 and a later one with 4 leave 5, two
        // stars.
        stars[i] |= run.stars & 7;
        if (run.deep && chapter < 8) frost |= 1 << chapter;  // frost holds the story's eight
        // Looks for the first chapter that was locked before this run and is open now, and names
        // that one alone even if a second opened as well.
        for (int32_t c = 0; c < kChapterSlots; ++c) {
            if (c == chapter || before[static_cast<size_t>(c)] || !Unlocked(c)) continue;
            if (static_cast<size_t>(c) < d.chapters.size()) opened = d.chapters[static_cast<size_t>(c)].name;
            break;
        }
    }
    return earned;
}

}  // namespace Nivo

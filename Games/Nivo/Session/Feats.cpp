// Feats and milestones: when a feat is earned, milestone tiers announced as they are reached, an
// unfinished run added to the lifetime totals, the toasts of feats, looks and endless growth,
// scores and achievement progress for the social service, and claims paid in embers.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

#include "Engine/Online/Hooks.h"
#include "Engine/Platform/Ascii.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Feats.h"

namespace Nivo {

namespace {


// Turns the save's totals and the live run's counters into earned feats, announced tiers and paid
// claims, reaching save, camp and screen through the host. An earned feat takes one path: a check
// calls AwardFeat, which sets the feat's bit in the save, saves, shows the toast and offers the
// scores to the social service. Milestones keep two marks, tiers announced (mission_seen) and
// tiers claimed (mission), and a claim moves just the second. Feat and milestone numbers are
// positions in the newest scripts' lists, so a reordered list changes what saved bits mean. While
// progressGuard is set, whatever would change the save or show a toast returns at once.
const Feat* FeatOf(int32_t n) {
    const auto& feats = NewestScripts().trophies.feats;
    return n >= 0 && n < static_cast<int32_t>(feats.size()) ? &feats[static_cast<size_t>(n)] : nullptr;
}

// A feat the scripts don't list has goal 0, which any count meets. The checks can still pass such
// a number on, because AwardFeat refuses a feat that FeatOf can't find.
int32_t FeatGoal(int32_t n) {
    const Feat* f = FeatOf(n);
    return f ? f->count : 0;
}

// A count toward a goal as a percentage; a goal of 0 is met already.
double Toward(int32_t have, int32_t goal) {
    // The early return also keeps the division below from seeing a zero goal.
    if (goal <= 0) return 100;
    // Capping the count first keeps the result at 100 or less: 3 of 7 gives 42.86, 9 of 7 gives
    // 100.
    return std::min(have, goal) * 100.0 / goal;
}

// Digits only, as a whole number below limit; -1 for anything else.
int32_t IndexAfter(const std::string& id, size_t prefix, int32_t limit) {
    // At least one digit and at most nine: 999999999 still fits an int32_t, so the cast at the end
    // can't overflow. For "feat:3" with prefix 5 the loop reads just the "3".
    if (id.size() <= prefix || id.size() > prefix + 9) return -1;
    int64_t n = 0;
    for (size_t i = prefix; i < id.size(); ++i) {
        if (!Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(id[i]))) return -1;
        n = n * 10 + (id[i] - '0');
    }
    return n < limit ? static_cast<int32_t>(n) : -1;
}

}  // namespace

int32_t Feats::OwnedCoats() const {
    // The save holds one bit per coat. Stopping at the shorter of the data's list and kLookSlots
    // leaves out bits that name no coat.
    const size_t coats = std::min<size_t>(CurrentData().coats.size(), kLookSlots);
    int32_t n = 0;
    for (size_t i = 0; i < coats; ++i) n += (static_cast<uint32_t>(host.FeatsSave().coats) >> i) & 1u;
    return n;
}

// Counts the survivors who are neither frozen nor hidden. SimLive is asked first because the host
// has a camp to read only when one is built.
int32_t Feats::CampPeople() const {
    if (!host.SimLive()) return 0;
    int32_t n = 0;
    for (const Survivor& v : host.FeatsSim().survivors)
        n += v.state != SurvivorState::frozen && v.state != SurvivorState::hidden;
    return n;
}

// Awards a feat once: a bit already set returns before any toast, so the checks may call this
// again and again with a condition that stays true.
void Feats::AwardFeat(int32_t feat) {
    if (progressGuard || !FeatOf(feat)) return;
    const int32_t bit = 1 << feat;
    if (host.FeatsSave().feats & bit) return;
    // The bit is set and saved before the toast and the scores, since SubmitSocialScores reads it
    // to report the feat at 100 percent.
    host.FeatsSave().feats |= bit;
    host.SaveProgress();
    TrophyToast(-1, 0, feat);
    SubmitSocialScores();
}

// Awards what the save alone can prove, with no run needed, so feats whose totals were reached
// earlier are caught up here.
void Feats::CheckMetaFeats() {
    if (progressGuard) return;
    const auto check = [this](int32_t feat, bool met) {
        // The guard is read again for each feat, so one set during an earlier award stops the
        // rest.
        if (!progressGuard && met) AwardFeat(feat);
    };
    check(13, OwnedCoats() >= 5);
    check(14, host.FeatsSave().fires > 1 && host.FeatsSave().cabins > 1 && host.FeatsSave().banners > 1);
    check(12, host.FeatsSave().daily_best >= 7);
    check(15, host.FeatsSave().endless_best >= 10);
    check(7, host.FeatsSave().valley_wins[7] > 0);
    check(9, host.FeatsSave().baths3 >= FeatGoal(9));
    check(11, host.FeatsSave().pin_wins >= FeatGoal(11));
    SubmitSocialScores();
    // The mute holds back the unlocking as well as the toasts, since LookUnlockToasts does both.
    if (!lookToastMute) LookUnlockToasts();
}

// Judges a won chapter run; a lost run or an endless one earns nothing here.
void Feats::CheckRunFeats(bool won) {
    if (progressGuard || !won || host.EndlessPlay()) return;
    const RunCounters& c = host.FeatsSim().counters;
    // A camp with no_day set is measured by its night count instead, and the limit of four below
    // applies to whichever is used.
    const int32_t days = host.FeatsSim().params.no_day ? host.FeatsSim().night : host.FeatsSim().day;
    // A condition's position is its feat number, so reordering this list would award the wrong
    // feats. Rescue tallies run for the whole session, and equality with the run's starting tally
    // means none were added during this run.
    const bool conditions[8] = {
        c.frozen == 0,
        host.Rescues().insta == host.RunStartRescues().insta && !host.FireRelit(),
        host.Rescues().lost == host.RunStartRescues().lost,
        days <= 4,
        host.PlayChapter() == 1 && c.bitten == 0,
        host.PlayChapter() == 2 && c.plunges == 0,
        host.PlayChapter() == 5 && c.buried == 0,
        host.PlayChapter() == 7,
    };
    for (int32_t feat = 0; feat < 8; ++feat)
        if (!progressGuard && conditions[feat]) AwardFeat(feat);
}

// Judges the last rescue game if it was won; a negative kind means there is no result. It adds to
// the saved counts on each call, so it must run once per finished game.
void Feats::CheckBonusFeats() {
    if (progressGuard || host.LastRescue().kind < 0 || !host.LastRescue().won) return;
    switch (host.LastRescue().kind) {
    case 2:
        if (host.LastRescue().reached >= host.LastRescue().targets) AwardFeat(8);
        // Holding the count at 0x7FFFFFFE before adding one makes it stop at 0x7FFFFFFF instead of
        // overflowing.
        host.FeatsSave().baths3 = std::min(host.FeatsSave().baths3, 0x7FFFFFFE) + 1;
        if (host.FeatsSave().baths3 >= FeatGoal(9)) AwardFeat(9);
        break;
    case 1:
        if (host.LastRescue().crowd >= 150) AwardFeat(10);
        break;
    case 0:
        host.FeatsSave().pin_wins = std::min(host.FeatsSave().pin_wins, 0x7FFFFFFE) + 1;
        if (host.FeatsSave().pin_wins >= FeatGoal(11)) AwardFeat(11);
        break;
    default: break;
    }
    host.SaveProgress();
    SubmitSocialScores();
}

// The saved total plus what the run in play has added so far, so a tier can be reached mid-run
// before the totals are written. A number outside the list gives 0.
int32_t Feats::MilestoneValue(int32_t milestone) const {
    const auto& list = NewestScripts().trophies.milestones;
    if (milestone < 0 || milestone >= static_cast<int32_t>(list.size())) return 0;
    int32_t value = host.FeatsSave().MissionStat(milestone);
    if (host.RunActive() && host.Mode() >= 1 && host.Mode() <= 5) {
        int64_t own = 0;
        switch (list[static_cast<size_t>(milestone)].counts) {
        case 0: own = host.FeatsSim().counters.rescued; break;
        // The tally covers the session, so the run's share is the difference: 7 won now and 2 at
        // the start count as 5.
        case 1: own = host.Rescues().won - host.RunStartRescues().won; break;
        case 2: own = host.FeatsSim().counters.built; break;
        case 3: own = host.FeatsSim().counters.chopped; break;
        case 4: own = host.FeatsSim().counters.nights; break;
        default: break;
        }
        // The sum is made in 64 bits and then clamped, so a huge total stops at the int32_t limit
        // instead of wrapping negative.
        value = static_cast<int32_t>(std::clamp<int64_t>(value + own, 0, 0x7FFFFFFF));
    }
    return value;
}

void Feats::CheckLiveMilestones() {
    if (progressGuard) return;
    const auto& list = NewestScripts().trophies.milestones;
    bool changed = false;
    // Held to both lists, since the scripts may list more milestones than the save has marks for.
    const size_t count = std::min(list.size(), host.FeatsSave().mission_seen.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t value = MilestoneValue(static_cast<int32_t>(i));
        int32_t reached = 0;
        while (reached < 4 && value >= list[i].goals[static_cast<size_t>(reached)]) ++reached;
        int32_t& seen = host.FeatsSave().mission_seen[i];
        // Each tier passed gets its own toast: with one announced and three reached, two toasts
        // follow, both carrying the same value. A mark is never lowered, so a tier isn't announced
        // twice.
        while (seen < reached) {
            ++seen;
            changed = true;
            TrophyToast(static_cast<int32_t>(i), value, -1);
        }
    }
    if (changed) host.SaveProgress();
    // Awards the endless feat during the run itself; endless_best, which CheckMetaFeats reads, is
    // raised only when the run is counted.
    if (host.RunActive() && host.EndlessPlay() && host.SimLive() && host.FeatsSim().night >= 10) AwardFeat(15);
}

// Adds an unfinished run to the lifetime totals. It does nothing if the run is already counted,
// none is in play, or progress is guarded.
void Feats::CountQuitRun() {
    if (host.RunCounted() || !host.RunActive() || host.Mode() < 1 || host.Mode() > 5 || progressGuard) return;
    // Marked before anything is added, so a second call adds nothing.
    host.CountRun();
    const auto add = [](int32_t& total, int64_t n) {
        total = static_cast<int32_t>(std::clamp<int64_t>(int64_t(total) + n, 0, 0x7FFFFFFF));
    };
    add(host.FeatsSave().total_rescued, host.FeatsSim().counters.rescued);
    add(host.FeatsSave().total_built, host.FeatsSim().counters.built);
    add(host.FeatsSave().total_chopped, host.FeatsSim().counters.chopped);
    add(host.FeatsSave().total_nights, host.FeatsSim().counters.nights);
    add(host.FeatsSave().total_games_won, host.Rescues().won - host.RunStartRescues().won);
    if (host.EndlessPlay()) {
        const int32_t nights = host.FeatsSim().counters.nights;
        // Compared with the old best, so this must come before endless_best is raised below. A
        // longer run replaces the goals outright, while an equal one replaces them only with more.
        if (nights > host.FeatsSave().endless_best || (nights == host.FeatsSave().endless_best && host.FeatsSim().goals_met > host.FeatsSave().endless_goals))
            host.FeatsSave().endless_goals = host.FeatsSim().goals_met;
        host.FeatsSave().endless_best = std::max(host.FeatsSave().endless_best, nights);
    }
    host.SaveProgress();
    if (!host.FeatsSave().stats_off) {
        // Code 8 is kept for endless, so chapters above 7 move up by one: chapter 7 is filed as 7,
        // chapter 8 as 9.
        host.RecordStat("run_quit", host.EndlessPlay() ? 8 : host.PlayChapter() + (host.PlayChapter() > 7 ? 1 : 0), host.RunModeName(), host.FeatsSim().day);
        host.FlushStats();
    }
}

void Feats::LookUnlockToasts() {
    if (progressGuard) return;
    // Both lists are fetched before the early return, so new auras are found even when no coat is
    // new.
    const std::vector<int32_t> coats = host.FeatsSave().UnlockEarnedCoats(false);
    const std::vector<int32_t> auras = host.FeatsSave().UnlockEarnedAuras(false);
    if (coats.empty() && auras.empty()) return;
    host.SaveProgress();
    const GameData& d = CurrentData();
    for (int32_t c : coats) {
        // The index is checked against the data's list, and a coat it doesn't name is recorded
        // with an empty name.
        host.RecordStat("coat_unlocked", c, static_cast<size_t>(c) < d.coats.size() ? d.coats[size_t(c)].name : "", 0);
        LookToast(5, c);
    }
    for (int32_t a : auras) {
        host.RecordStat("coat_unlocked", a, static_cast<size_t>(a) < d.auras.size() ? d.auras[size_t(a)].name : "", 0);
        LookToast(10, a);
    }
}

// Kind 10 is an aura and anything else a coat. The scripts supply three texts; if that call fails,
// plain words and the name from the game data stand in.
void Feats::LookToast(int32_t kind, int32_t index) {
    if (progressGuard) return;
    std::string texts[3];
    const bool ok = host.Gate().MetaCall(
        "menus", "toasts.look", "toasts.look",
        [&](lua_State* L) {
            lua_pushnumber(L, kind);
            lua_pushnumber(L, index);
            return 2;
        },
        3,
        [&](lua_State* L, int first) {
            static const char* names[3] = {"eyebrow", "title", "line"};
            for (int k = 0; k < 3; ++k) {
                // The exact type is tested because lua_tostring gives null for nil, which a
                // std::string can't be assigned from.
                if (lua_type(L, first + k) != LUA_TSTRING)
                    throw Lua::Error(std::string("ui/menus.lua: toasts.look ") + names[k] + ": expected a string, got " +
                                     luaL_typename(L, first + k));
                texts[k] = lua_tostring(L, first + k);
            }
        });
    if (!ok) {
        const GameData& d = CurrentData();
        texts[0] = kind == 10 ? "NEW AURA" : "NEW COAT";
        // Cleared first because the reader above may have filled some texts before it failed.
        texts[1].clear();
        if (kind == 10 && index >= 0 && static_cast<size_t>(index) < d.auras.size()) texts[1] = d.auras[size_t(index)].name;
        if (kind != 10 && index >= 0 && static_cast<size_t>(index) < d.coats.size()) texts[1] = d.coats[size_t(index)].name;
        texts[2].clear();
    }
    host.PushToast(texts[0], texts[1], texts[2], kind == 10 ? 36 : 20);
}

// With what at 1 the value is nights survived, otherwise people in camp. The scripts also get the
// current head count, whichever it is.
void Feats::GrowthToast(int32_t what, int32_t value) {
    if (progressGuard) return;
    const int32_t people = CampPeople();
    std::string texts[3];
    const bool ok = host.Gate().MetaCall(
        "menus", "toasts.growth", "toasts.growth",
        [&](lua_State* L) {
            lua_pushnumber(L, what);
            lua_pushnumber(L, value);
            lua_pushnumber(L, people);
            return 3;
        },
        3,
        [&](lua_State* L, int first) {
            static const char* names[3] = {"eyebrow", "title", "line"};
            for (int k = 0; k < 3; ++k) {
                if (lua_type(L, first + k) != LUA_TSTRING)
                    throw Lua::Error(std::string("ui/menus.lua: toasts.growth ") + names[k] +
                                     ": expected a string, got " + luaL_typename(L, first + k));
                texts[k] = lua_tostring(L, first + k);
            }
        });
    if (!ok) {
        texts[0] = "ENDLESS";
        texts[1] = std::to_string(value) + (what == 1 ? " nights survived" : " people in camp");
        texts[2].clear();
    }
    host.PushToast(texts[0], texts[1], texts[2], what == 1 ? 8 : 9);
}

// Offers everything each time and leaves it to SubmitScore and ReportAchievement to drop what was
// already sent, so callers needn't track changes.
void Feats::SubmitSocialScores() {
    if (progressGuard) return;
    auto& social = Vorn::Online::Social::Instance();
    // The hook itself may be unset, so it is tested before it is called.
    if (!social.signedIn || !social.signedIn()) return;
    const TrophyData& t = NewestScripts().trophies;
    SubmitScore(t.board_endless, host.FeatsSave().endless_best);
    SubmitScore(t.board_stars, host.FeatsSave().TotalStars());
    SubmitScore(t.board_storms, host.FeatsSave().storm_wins);
    const auto& chapterIds = CurrentData().achievements;
    // Chapter 7 is left out here; its win is reported through feat 7, which CheckMetaFeats awards.
    for (int32_t c = 0; c < kChapterSlots; ++c)
        if (c != 7 && host.FeatsSave().valley_wins[static_cast<size_t>(c)] > 0 && static_cast<size_t>(c) < chapterIds.size())
            ReportAchievement(chapterIds[static_cast<size_t>(c)], 100);
    // An earned feat reports 100. Of the others, only those with a count behind them show partial
    // progress; the rest stay at 0, which ReportAchievement drops.
    for (int32_t f = 0; f < static_cast<int32_t>(t.feats.size()) && f < 16; ++f) {
        double progress = 0;
        if (host.FeatsSave().feats & (1 << f)) progress = 100;
        else if (f == 9) progress = Toward(host.FeatsSave().baths3, FeatGoal(9));
        else if (f == 11) progress = Toward(host.FeatsSave().pin_wins, FeatGoal(11));
        else if (f == 12) progress = Toward(host.FeatsSave().daily_best, 7);
        else if (f == 13) progress = Toward(OwnedCoats(), 5);
        else if (f == 15) progress = Toward(host.FeatsSave().endless_best, 10);
        ReportAchievement(t.feats[static_cast<size_t>(f)].achievement, progress);
    }
}

void Feats::SubmitScore(const std::string& id, int64_t value) {
    if (progressGuard || value <= 0) return;
    const auto it = socialScoresSent.find(id);
    // Only a higher value goes out. The memory lives in this object, not in the save, so a new one
    // sends its scores again.
    if (it != socialScoresSent.end() && it->second >= value) return;
    socialScoresSent[id] = value;
    auto& social = Vorn::Online::Social::Instance();
    if (social.submitScore) social.submitScore(id, value);
}

void Feats::ReportAchievement(const std::string& id, double percent) {
    // A NaN would slip through both comparisons below, since each is false for it, and be
    // reported.
    if (progressGuard || !std::isfinite(percent)) return;
    // Rounded down so that 100 is sent only for a goal fully met: 42.86 goes out as 42, and 99.9
    // as 99.
    const double p = std::floor(std::clamp(percent, 0.0, 100.0));
    if (p <= 0) return;
    const auto it = socialProgressSent.find(id);
    if (it != socialProgressSent.end() && it->second >= p) return;
    socialProgressSent[id] = p;
    auto& social = Vorn::Online::Social::Instance();
    if (social.reportAchievement) social.reportAchievement(id, p);
}

// Pays a feat or a milestone tier from its button's id, "feat:3" or "claim:0". Unknown ids,
// unearned feats and feats already claimed leave the reward at 0 and end in a plain tap.
void Feats::Claim(const std::string& buttonId) {
    if (progressGuard) return;
    const TrophyData& t = NewestScripts().trophies;
    int64_t reward = 0;
    if (buttonId.rfind("feat:", 0) == 0) {
        const int32_t n = IndexAfter(buttonId, 5, std::min<int32_t>(16, static_cast<int32_t>(t.feats.size())));
        if (n >= 0 && (host.FeatsSave().feats >> n & 1) && !(host.FeatsSave().feats_claimed >> n & 1)) {
            host.FeatsSave().feats_claimed |= 1 << n;
            reward = t.feats[static_cast<size_t>(n)].reward;
        }
    } else if (buttonId.rfind("claim:", 0) == 0) {
        const int32_t limit = std::min<int32_t>(static_cast<int32_t>(t.milestones.size()),
                                                static_cast<int32_t>(host.FeatsSave().mission.size()));
        const int32_t i = IndexAfter(buttonId, 6, limit);
        if (i >= 0 && host.FeatsSave().MissionReady(i)) {
            // Taken by reference: the old value picks the tier's reward, then the increment moves
            // the milestone on, so the order of the next two steps matters.
            int32_t& claimed = host.FeatsSave().mission[static_cast<size_t>(i)];
            reward = t.milestones[static_cast<size_t>(i)].rewards[static_cast<size_t>(claimed)];
            ++claimed;
        }
    }
    if (reward <= 0) {
        host.Cue("ui_tap");
        return;
    }
    const auto add = [](int32_t& total, int64_t n) {
        total = static_cast<int32_t>(std::clamp<int64_t>(int64_t(total) + n, 0, 0x7FFFFFFF));
    };
    add(host.FeatsSave().embers, reward);
    add(host.FeatsSave().embers_total, reward);
    host.SaveProgress();
    host.Cue("build_pack");
    host.Cue("kindle");
    const auto [tx, ty] = host.EmberTarget();
    for (const UiButton& b : host.Buttons()) {
        if (b.id != buttonId) continue;
        // One ember per ten of the reward, held between 8 and 24: a reward of 50 sends 8, 150
        // sends 15 and 500 sends 24.
        const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(reward / 10, 8, 24));
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        for (int32_t k = 0; k < count; ++k) {
            const double angle = host.Random() + k * 2.399;
            const double radius = host.Random() * 26 + 10;
            FlyingEmber e;
            e.startX = cx;
            e.startY = cy;
            e.burstX = cx + std::cos(angle) * radius;
            e.burstY = cy + std::sin(angle) * radius;
            e.targetX = tx;
            e.targetY = ty;
            // Embers leave one after another, 0.025 apart, so the last of 24 waits 0.575.
            e.delay = k * 0.025;
            host.FlyEmber(e);
        }
        // Only the first button with this id sends embers. If none is on screen the reward is
        // still paid, with nothing flying.
        break;
    }
}

void Feats::TrophyToast(int32_t milestone, int32_t value, int32_t feat) {
    if (progressGuard) return;
    // The feat number picks the kind: AwardFeat passes milestone -1, and the milestone check
    // passes feat -1.
    const bool isFeat = feat >= 0;
    std::string title, line;
    const bool ok = host.Gate().MetaCall(
        "menus", isFeat ? "toasts.feat" : "toasts.milestone", isFeat ? "toasts.feat" : "toasts.milestone",
        [&](lua_State* L) {
            lua_pushnumber(L, isFeat ? feat : milestone);
            if (isFeat) return 1;
            lua_pushnumber(L, value);
            return 2;
        },
        2, [&](lua_State* L, int first) { Ui::ReadToastWords(L, first, title, line); });
    if (!ok) {
        // The name from the game data, held to its list: a number past it names nothing.
        const TrophyData& data = NewestScripts().trophies;
        const int32_t n = isFeat ? feat : milestone;
        const size_t count = isFeat ? data.feats.size() : data.milestones.size();
        title = n >= 0 && static_cast<size_t>(n) < count
                    ? (isFeat ? data.feats[static_cast<size_t>(n)].name : data.milestones[static_cast<size_t>(n)].name)
                    : std::string();
        line.clear();
    }
    const int icon = isFeat ? Ui::FeatToastIcon(feat) : Ui::MilestoneToastIcon(milestone);
    // The host may queue nothing, so the newest record is marked only if the count grew; otherwise
    // an older toast would take this value.
    const size_t before = host.ToastCount();
    host.PushToast("", title, line, icon);
    if (host.ToastCount() > before) host.MarkLastToast(isFeat ? -1 : value);
}

}  // namespace Nivo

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
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {


const Feat* FeatOf(int32_t n) {
    const auto& feats = NewestScripts().trophies.feats;
    return n >= 0 && n < static_cast<int32_t>(feats.size()) ? &feats[static_cast<size_t>(n)] : nullptr;
}

int32_t FeatGoal(int32_t n) {
    const Feat* f = FeatOf(n);
    return f ? f->count : 0;
}

// A count toward a goal as a percentage; a goal of 0 is met already.
double Toward(int32_t have, int32_t goal) {
    if (goal <= 0) return 100;
    return std::min(have, goal) * 100.0 / goal;
}

// Digits only, as a whole number below limit; -1 for anything else.
int32_t IndexAfter(const std::string& id, size_t prefix, int32_t limit) {
    if (id.size() <= prefix || id.size() > prefix + 9) return -1;
    int64_t n = 0;
    for (size_t i = prefix; i < id.size(); ++i) {
        if (!Vorn::Util::IsAsciiDigit(static_cast<unsigned char>(id[i]))) return -1;
        n = n * 10 + (id[i] - '0');
    }
    return n < limit ? static_cast<int32_t>(n) : -1;
}

}  // namespace

int32_t Session::OwnedCoats() const {
    const size_t coats = std::min<size_t>(CurrentData().coats.size(), kLookSlots);
    int32_t n = 0;
    for (size_t i = 0; i < coats; ++i) n += (static_cast<uint32_t>(save.coats) >> i) & 1u;
    return n;
}

int32_t Session::CampPeople() const {
    if (!simLive) return 0;
    int32_t n = 0;
    for (const Survivor& v : sim.survivors)
        n += v.state != SurvivorState::frozen && v.state != SurvivorState::hidden;
    return n;
}

void Session::AwardFeat(int32_t feat) {
    if (progressGuard || !FeatOf(feat)) return;
    const int32_t bit = 1 << feat;
    if (save.feats & bit) return;
    save.feats |= bit;
    SaveProgress();
    TrophyToast(-1, 0, feat);
    SubmitSocialScores();
}

void Session::CheckMetaFeats() {
    if (progressGuard) return;
    const auto check = [this](int32_t feat, bool met) {
        if (!progressGuard && met) AwardFeat(feat);
    };
    check(13, OwnedCoats() >= 5);
    check(14, save.fires > 1 && save.cabins > 1 && save.banners > 1);
    check(12, save.daily_best >= 7);
    check(15, save.endless_best >= 10);
    check(7, save.valley_wins[7] > 0);
    check(9, save.baths3 >= FeatGoal(9));
    check(11, save.pin_wins >= FeatGoal(11));
    SubmitSocialScores();
    if (!lookToastMute) LookUnlockToasts();
}

void Session::CheckRunFeats(bool won) {
    if (progressGuard || !won || endlessPlay) return;
    const RunCounters& c = sim.counters;
    const int32_t days = sim.params.no_day ? sim.night : sim.day;
    const bool conditions[8] = {
        c.frozen == 0,
        rescues.insta == runStartRescues.insta && !fireRelit,
        rescues.lost == runStartRescues.lost,
        days <= 4,
        playChapter == 1 && c.bitten == 0,
        playChapter == 2 && c.plunges == 0,
        playChapter == 5 && c.buried == 0,
        playChapter == 7,
    };
    for (int32_t feat = 0; feat < 8; ++feat)
        if (!progressGuard && conditions[feat]) AwardFeat(feat);
}

void Session::CheckBonusFeats() {
    if (progressGuard || rescue.bonusResult.kind < 0 || !rescue.bonusResult.won) return;
    switch (rescue.bonusResult.kind) {
    case 2:
        if (rescue.bonusResult.reached >= rescue.bonusResult.targets) AwardFeat(8);
        save.baths3 = std::min(save.baths3, 0x7FFFFFFE) + 1;
        if (save.baths3 >= FeatGoal(9)) AwardFeat(9);
        break;
    case 1:
        if (rescue.bonusResult.crowd >= 150) AwardFeat(10);
        break;
    case 0:
        save.pin_wins = std::min(save.pin_wins, 0x7FFFFFFE) + 1;
        if (save.pin_wins >= FeatGoal(11)) AwardFeat(11);
        break;
    default: break;
    }
    SaveProgress();
    SubmitSocialScores();
}

int32_t Session::MilestoneValue(int32_t milestone) const {
    const auto& list = NewestScripts().trophies.milestones;
    if (milestone < 0 || milestone >= static_cast<int32_t>(list.size())) return 0;
    int32_t value = save.MissionStat(milestone);
    if (runActive && mode >= 1 && mode <= 5) {
        int64_t own = 0;
        switch (list[static_cast<size_t>(milestone)].counts) {
        case 0: own = sim.counters.rescued; break;
        case 1: own = rescues.won - runStartRescues.won; break;
        case 2: own = sim.counters.built; break;
        case 3: own = sim.counters.chopped; break;
        case 4: own = sim.counters.nights; break;
        default: break;
        }
        value = static_cast<int32_t>(std::clamp<int64_t>(value + own, 0, 0x7FFFFFFF));
    }
    return value;
}

void Session::CheckLiveMilestones() {
    if (progressGuard) return;
    const auto& list = NewestScripts().trophies.milestones;
    bool changed = false;
    const size_t count = std::min(list.size(), save.mission_seen.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t value = MilestoneValue(static_cast<int32_t>(i));
        int32_t reached = 0;
        while (reached < 4 && value >= list[i].goals[static_cast<size_t>(reached)]) ++reached;
        int32_t& seen = save.mission_seen[i];
        while (seen < reached) {
            ++seen;
            changed = true;
            TrophyToast(static_cast<int32_t>(i), value, -1);
        }
    }
    if (changed) SaveProgress();
    if (runActive && endlessPlay && simLive && sim.night >= 10) AwardFeat(15);
}

void Session::CountQuitRun() {
    if (runCounted || !runActive || mode < 1 || mode > 5 || progressGuard) return;
    runCounted = true;
    const auto add = [](int32_t& total, int64_t n) {
        total = static_cast<int32_t>(std::clamp<int64_t>(int64_t(total) + n, 0, 0x7FFFFFFF));
    };
    add(save.total_rescued, sim.counters.rescued);
    add(save.total_built, sim.counters.built);
    add(save.total_chopped, sim.counters.chopped);
    add(save.total_nights, sim.counters.nights);
    add(save.total_games_won, rescues.won - runStartRescues.won);
    if (endlessPlay) {
        const int32_t nights = sim.counters.nights;
        if (nights > save.endless_best || (nights == save.endless_best && sim.goals_met > save.endless_goals))
            save.endless_goals = sim.goals_met;
        save.endless_best = std::max(save.endless_best, nights);
    }
    SaveProgress();
    if (!save.stats_off) {
        RecordStat("run_quit", endlessPlay ? 8 : playChapter + (playChapter > 7 ? 1 : 0), RunModeName(), sim.day);
        if (stats) stats->Flush();
    }
}

void Session::LookUnlockToasts() {
    if (progressGuard) return;
    const std::vector<int32_t> coats = save.UnlockEarnedCoats(false);
    const std::vector<int32_t> auras = save.UnlockEarnedAuras(false);
    if (coats.empty() && auras.empty()) return;
    SaveProgress();
    const GameData& d = CurrentData();
    for (int32_t c : coats) {
        RecordStat("coat_unlocked", c, static_cast<size_t>(c) < d.coats.size() ? d.coats[size_t(c)].name : "", 0);
        LookToast(5, c);
    }
    for (int32_t a : auras) {
        RecordStat("coat_unlocked", a, static_cast<size_t>(a) < d.auras.size() ? d.auras[size_t(a)].name : "", 0);
        LookToast(10, a);
    }
}

void Session::LookToast(int32_t kind, int32_t index) {
    if (progressGuard) return;
    std::string texts[3];
    const bool ok = gate.MetaCall(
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
                if (lua_type(L, first + k) != LUA_TSTRING)
                    throw Lua::Error(std::string("ui/menus.lua: toasts.look ") + names[k] + ": expected a string, got " +
                                     luaL_typename(L, first + k));
                texts[k] = lua_tostring(L, first + k);
            }
        });
    if (!ok) {
        const GameData& d = CurrentData();
        texts[0] = kind == 10 ? "NEW AURA" : "NEW COAT";
        texts[1].clear();
        if (kind == 10 && index >= 0 && static_cast<size_t>(index) < d.auras.size()) texts[1] = d.auras[size_t(index)].name;
        if (kind != 10 && index >= 0 && static_cast<size_t>(index) < d.coats.size()) texts[1] = d.coats[size_t(index)].name;
        texts[2].clear();
    }
    PushToast(texts[0], texts[1], texts[2], kind == 10 ? 36 : 20);
}

void Session::GrowthToast(int32_t what, int32_t value) {
    if (progressGuard) return;
    const int32_t people = CampPeople();
    std::string texts[3];
    const bool ok = gate.MetaCall(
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
    PushToast(texts[0], texts[1], texts[2], what == 1 ? 8 : 9);
    ++growthToasts;
}

void Session::SubmitSocialScores() {
    if (progressGuard) return;
    auto& social = Vorn::Online::Social::Instance();
    if (!social.signedIn || !social.signedIn()) return;
    const TrophyData& t = NewestScripts().trophies;
    SubmitScore(t.board_endless, save.endless_best);
    SubmitScore(t.board_stars, save.TotalStars());
    SubmitScore(t.board_storms, save.storm_wins);
    const auto& chapterIds = CurrentData().achievements;
    for (int32_t c = 0; c < kChapterSlots; ++c)
        if (c != 7 && save.valley_wins[static_cast<size_t>(c)] > 0 && static_cast<size_t>(c) < chapterIds.size())
            ReportAchievement(chapterIds[static_cast<size_t>(c)], 100);
    for (int32_t f = 0; f < static_cast<int32_t>(t.feats.size()) && f < 16; ++f) {
        double progress = 0;
        if (save.feats & (1 << f)) progress = 100;
        else if (f == 9) progress = Toward(save.baths3, FeatGoal(9));
        else if (f == 11) progress = Toward(save.pin_wins, FeatGoal(11));
        else if (f == 12) progress = Toward(save.daily_best, 7);
        else if (f == 13) progress = Toward(OwnedCoats(), 5);
        else if (f == 15) progress = Toward(save.endless_best, 10);
        ReportAchievement(t.feats[static_cast<size_t>(f)].achievement, progress);
    }
}

void Session::SubmitScore(const std::string& id, int64_t value) {
    if (progressGuard || value <= 0) return;
    const auto it = socialScoresSent.find(id);
    if (it != socialScoresSent.end() && it->second >= value) return;
    socialScoresSent[id] = value;
    auto& social = Vorn::Online::Social::Instance();
    if (social.submitScore) social.submitScore(id, value);
}

void Session::ReportAchievement(const std::string& id, double percent) {
    if (progressGuard || !std::isfinite(percent)) return;
    const double p = std::floor(std::clamp(percent, 0.0, 100.0));
    if (p <= 0) return;
    const auto it = socialProgressSent.find(id);
    if (it != socialProgressSent.end() && it->second >= p) return;
    socialProgressSent[id] = p;
    auto& social = Vorn::Online::Social::Instance();
    if (social.reportAchievement) social.reportAchievement(id, p);
}

void Session::Claim(const std::string& buttonId) {
    if (progressGuard) return;
    const TrophyData& t = NewestScripts().trophies;
    int64_t reward = 0;
    if (buttonId.rfind("feat:", 0) == 0) {
        const int32_t n = IndexAfter(buttonId, 5, std::min<int32_t>(16, static_cast<int32_t>(t.feats.size())));
        if (n >= 0 && (save.feats >> n & 1) && !(save.feats_claimed >> n & 1)) {
            save.feats_claimed |= 1 << n;
            reward = t.feats[static_cast<size_t>(n)].reward;
        }
    } else if (buttonId.rfind("claim:", 0) == 0) {
        const int32_t limit = std::min<int32_t>(static_cast<int32_t>(t.milestones.size()),
                                                static_cast<int32_t>(save.mission.size()));
        const int32_t i = IndexAfter(buttonId, 6, limit);
        if (i >= 0 && save.MissionReady(i)) {
            int32_t& claimed = save.mission[static_cast<size_t>(i)];
            reward = t.milestones[static_cast<size_t>(i)].rewards[static_cast<size_t>(claimed)];
            ++claimed;
        }
    }
    if (reward <= 0) {
        Cue("ui_tap");
        return;
    }
    const auto add = [](int32_t& total, int64_t n) {
        total = static_cast<int32_t>(std::clamp<int64_t>(int64_t(total) + n, 0, 0x7FFFFFFF));
    };
    add(save.embers, reward);
    add(save.embers_total, reward);
    SaveProgress();
    Cue("build_pack");
    Cue("kindle");
    const auto [tx, ty] = EmberTarget();
    for (const UiButton& b : layout) {
        if (b.id != buttonId) continue;
        const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(reward / 10, 8, 24));
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        for (int32_t k = 0; k < count; ++k) {
            const double angle = Random() + k * 2.399;
            const double radius = Random() * 26 + 10;
            FlyingEmber e;
            e.startX = cx;
            e.startY = cy;
            e.burstX = cx + std::cos(angle) * radius;
            e.burstY = cy + std::sin(angle) * radius;
            e.targetX = tx;
            e.targetY = ty;
            e.delay = k * 0.025;
            embers.push_back(e);
        }
        break;
    }
}

void Session::TrophyToast(int32_t milestone, int32_t value, int32_t feat) {
    if (progressGuard) return;
    const bool isFeat = feat >= 0;
    std::string title, line;
    const bool ok = gate.MetaCall(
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
    const size_t before = toasts.size();
    PushToast("", title, line, icon);
    if (toasts.size() > before) toasts.back().value = isFeat ? -1 : value;
}

}  // namespace Nivo

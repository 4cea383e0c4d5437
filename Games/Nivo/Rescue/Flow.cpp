// A rescue game's flow: planning and starting it, its cues, the automatic end,
// counting its result once, the result card, and closing, retrying, winning at once after an ad
// or giving up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Rescue/Rescue.h"

namespace Nivo {

namespace {

constexpr int32_t kPileCap = 99;

// Names a kind for the statistics; a kind without a case of its own counts as nails.
const char* KindName(int32_t kind) {
    switch (kind) {
        case BonusRounds::kPins: return "pins";
        case BonusRounds::kRun: return "run";
        case BonusRounds::kBath: return "bath";
        default: return "nails";
    }
}

UiArg TextArg(const std::string& v) {
    UiArg a;
    a.kind = 3;
    a.text = v;
    return a;
}

}  // namespace

// StartRescue, RetryRescue and OpenRescueScreen all start their game here. The new round replaces
// the old one and the last game's flags are cleared, so a result can be counted and a win cue
// played afresh.
void RescueGame::StartBonus(const BonusRounds::Plan& plan) {
    bonusPlans.push_back(plan);
    BonusRounds::Round fresh = BonusRounds::Round::Reset(plan);
    round = std::move(fresh);
    roundActive = true;
    bonusClock = 0;
    winCuePlayed = false;
    resultCounted = false;
    boardView.valid = false;
    bathView.valid = false;
    pointerDown = false;
    digHeld = false;
    pressArmed = false;
    pinFocus = -1;
    rescueBotWait = 0;
    soil.repaintAll = true;
    // Set after the move above, which would overwrite them. Both capture this, so the RescueGame
    // must stay in place while its round can call them.
    round.random = [this] { return host.RoundRandom(); };
    round.on_cue = [this](BonusRounds::Cue cue) { PlayBonusCue(cue); };
    host.SetMode(4);
    host.ShowCard("");
}

void RescueGame::StartRescue(int32_t survivor) {
    const size_t survivors = host.RescueSim().survivors.size();
    if (survivor < 0 || survivor >= static_cast<int32_t>(survivors)) return;
    const BonusRounds::Plan& plan = plans.PlanFor(survivor, survivors, host.RunTerms());
    ++host.Tally().games;
    StartBonus(plan);
}

// Sounds only in mode 4, the running game. It passes on the hits of the latest nail strike, or 1
// before any strike; CueOf uses them for Pick alone.
void RescueGame::PlayBonusCue(BonusRounds::Cue cue) {
    if (host.Mode() != 4) return;
    const int32_t hits = round.nails.strikes.empty() ? 1 : round.nails.strikes.back().hits;
    const Rescue::CueSound row = Rescue::CueOf(static_cast<int32_t>(cue), hits);
    if (!row.name) return;
    host.BonusCue(row);
}

// During a game and on its result card (mode 5) the plan's survivor counts, otherwise the pending
// one. A plan with a negative survivor falls back to the pending one too, and an index outside the
// list costs 0.
int32_t RescueGame::RescueCost() const {
    const int32_t pending = host.PendingSurvivor();
    int32_t survivor = roundActive || host.Mode() == 5 ? round.plan.survivor : pending;
    if (survivor < 0) survivor = pending;
    const Sim& sim = host.RescueSim();
    if (survivor < 0 || survivor >= static_cast<int32_t>(sim.survivors.size())) return 0;
    return sim.survivors[static_cast<size_t>(survivor)].cost;
}

void RescueGame::BonusTick(double dt) {
    // The autoplayer leaves the result card after a moment: a lost survivor's logs melt and the
    // run brings them again; anything else is taken.
    const bool autoplay = host.Autoplay();
    if (host.Mode() == 5 && autoplay && roundActive && host.ShownScreen() == "bonusEnd" && !host.AdPending()) {
        rescueBotWait -= dt;
        // EndBonus sets the wait to 0, so the card stays until dt adds up to 1.
        if (rescueBotWait > -1) return;
        if (round.plan.survivor >= 0 && !(round.has_result && round.won)) LogsMelted();
        else CloseBonus(true);
        return;
    }
    if (host.Mode() != 4 || !roundActive || host.AdPending()) return;
    // Input runs before the check of ended, so a move that ends the round is seen in the same
    // tick.
    if (!host.CaptureHeld()) BonusInput(dt);
    if (!round.ended) return;
    if (round.has_result && round.won && !winCuePlayed && !autoplay) {
        winCuePlayed = true;
        host.Cue("win");
    }
    const bool slow = round.has_result && round.won && (round.kind == BonusRounds::kBath || round.kind == BonusRounds::kNails);
    // Leaves the end of the round in view: 1.8 for a won bath or nails board, 1.1 otherwise.
    if (round.ended_for <= (slow ? 1.8 : 1.1)) return;
    // The autoplayer also leaves a won first-run rescue at once: no result card waits for it.
    if (round.has_result && round.won && (round.plan.survivor >= 0 || (autoplay && round.plan.survivor == -3))) {
        CloseBonus(true);
    } else if (!(round.has_result && round.won && autoplay)) {
        EndBonus();
    }
}

// Slot 8 belongs to endless runs, so chapters above 7 move up by one: 7 stays 7 and 8 becomes 9.
// With no live sim the slot is -1.
int32_t RescueGame::RescueChapterSlot() const {
    if (!host.SimLive()) return -1;
    const Sim& sim = host.RescueSim();
    if (sim.config.endless) return 8;
    const int32_t c = sim.config.chapter;
    return c + (c > 7 ? 1 : 0);
}

// Kind and level come from the current round, so it must be called before another round replaces
// that one.
void RescueGame::CountRescueStat(const std::string& name, double hardness, int32_t chapterSlot) {
    host.CountStat(name, chapterSlot, KindName(round.plan.kind), round.plan.level, hardness);
}

// Counts a game once, though both EndBonus and CloseBonus call it. The plan's survivor tells the
// game: 0 and up a survivor, -2 the daily, -3 the first rescue; -1 is not counted. Wins through
// InstantRescue are left out here, and for survivors counted there as rescue_insta.
void RescueGame::ReportRescueResult() {
    if (resultCounted || !roundActive || !round.has_result || instaClosing || round.plan.survivor == -1) return;
    resultCounted = true;
    const bool won = round.won;
    const int32_t who = round.plan.survivor;
    if (who == -3) {
        CountRescueStat(won ? "first_rescue_won" : "first_rescue_lost", 0, 0);
    } else if (who == -2) {
        CountRescueStat(won ? "daily_won" : "daily_lost", round.plan.hardness, -1);
    } else if (who >= 0) {
        const int32_t slot = RescueChapterSlot();
        CountRescueStat(won ? "rescue_won" : "rescue_lost", round.plan.hardness, slot);
        if (!won && round.outcome == "frozen") CountRescueStat("rescue_frozen", round.plan.hardness, slot);
        if (!won && (round.outcome == "startover" || round.outcome == "stuck"))
            CountRescueStat("bath_startover", round.plan.hardness, slot);
    }
}

void RescueGame::EndBonus() {
    host.SetMode(5);
    rescueBotWait = 0;
    ReportRescueResult();
    if (round.plan.survivor == -2 && round.has_result && round.won && dailyReward == 0) {
        NivoSave& save = host.RescueSave();
        const int32_t day = host.RescueDay();
        int32_t reward = 0;
        // A win the day after the last one lengthens the streak; a longer gap starts it again at
        // 1. Another win on the same day pays nothing.
        if (save.daily_last != day) {
            save.daily_streak = save.daily_last == day - 1 ? save.daily_streak + 1 : 1;
            save.daily_last = day;
            ++save.daily_wins;
            save.daily_best = std::max(save.daily_best, save.daily_streak);
            const GameData& data = CurrentData();
            // The streak's part of the reward stops growing at daily_max_days: were that 5, a
            // streak of 8 would pay the base plus 5 steps.
            reward = data.daily_base + data.daily_per_day * std::min(std::max(save.daily_streak, 1), data.daily_max_days);
            save.embers += reward;
            save.embers_total += reward;
        }
        dailyReward = reward;
        host.SaveProgress();
        host.Cue("dawn");
        // A daily streak earns its feat (seven days) through the meta feats.
        host.DailyWon();
    }
    if (round.plan.survivor >= 0 && round.has_result && !round.won) ++rescuesFailed;
    host.ShowCard("bonusEnd");
}

// Leaves the game for the run (mode 1). With take the result is counted and the rewards are handed
// out first; without it they are dropped. This must come before roundActive is cleared, because
// ReportRescueResult and the feats test it.
void RescueGame::CloseBonus(bool take) {
    int32_t giftIndex = -1, logs = 0, embersCounted = 0;
    Sim& sim = host.RescueSim();
    RescueTally& rescues = host.Tally();
    const bool autoplay = host.Autoplay();
    if (take) {
        ReportRescueResult();
        if (round.has_result) {
            if (round.won) ++rescuesWonTotal;
            const int32_t gift = round.reward_gift;
            if (gift >= 1 && gift <= 4) {
                host.GiveGift(gift);
                giftIndex = gift;
            }
            if (round.reward_logs > 0 && host.SimLive()) {
                logs = round.reward_logs;
                // Logs past the cap are lost, yet the thanks banner names the full reward: a pile
                // of 95 and 10 logs make 99, and the banner says 10.
                sim.pile = std::min(kPileCap, sim.pile + logs);
            }
            // A win alone isn't enough, since InstantRescue sets one without playing on; the
            // delivered count must also reach the need.
            if (round.won && round.kind == BonusRounds::kBath && round.delivered >= round.need) {
                ++rescues.baths;
                rescues.bathEmbers += round.embers_lit;
                embersCounted = round.embers_lit;
            }
            if (round.won && round.kind == BonusRounds::kNails && round.nails.removed >= round.need) ++rescues.nailBoards;
            bonusResult.kind = round.kind;
            bonusResult.won = round.won;
            bonusResult.targets = round.bath_level ? static_cast<int32_t>(round.bath_level->embers.size()) : 0;
            bonusResult.reached = round.embers_lit;
            bonusResult.crowd = round.crowd_at_wall;
            // Only a game played to its win earns the bonus feats.
            if (round.won && !instaClosing && !autoplay && roundActive) host.BonusFeats();
            if (round.plan.survivor >= 0 && host.SimLive()) {
                BonusRounds::FreeRescued(sim, round.plan);
                ++rescues.won;
            }
        }
    }
    roundActive = false;
    host.SetMode(1);
    host.ShowCard("");
    if (giftIndex > 0) {
        const auto& perk = NewestScripts().rescues.perks[static_cast<size_t>(giftIndex < 5 ? giftIndex : 0)];
        RescueBanner("gift", {TextArg(perk[0] ? perk[0] : ""), TextArg(perk[1] ? perk[1] : "")});
    } else if (logs > 0) {
        RescueBanner("thanks_logs", {Num(logs), Num(embersCounted)});
    }
    // Closing the first rescue marks the prologue done, won or not, with or without take. The
    // chapter's intro follows if its bit isn't set: chapter 3 tests 1 << 3 = 8.
    if (round.plan.survivor == -3) {
        NivoSave& save = host.RescueSave();
        save.prologue = true;
        host.SaveProgress();
        const int32_t bit = sim.config.endless ? 1 << 9 : 1 << std::clamp(sim.config.chapter, 0, 15);
        if ((save.intro_seen & bit) == 0 && !autoplay) {
            host.SetMode(2);
            host.ShowCard("intro");
        }
    }
}

// A survivor's retry costs the logs again: with 12 in the stack and a cost of 10, 2 remain. With
// too few, or a survivor no longer in the list, nothing happens. Other games retry free and
// outside the tally.
void RescueGame::RetryRescue() {
    const BonusRounds::Plan plan = round.plan;
    const int32_t who = plan.survivor;
    if (who >= 0) {
        Sim& sim = host.RescueSim();
        if (who >= static_cast<int32_t>(sim.survivors.size())) return;
        Survivor& s = sim.survivors[static_cast<size_t>(who)];
        if (sim.player.stack < s.cost) return;
        sim.player.stack -= s.cost;
        sim.pending_pick = who;
        s.ready = true;
        SimEvent e;
        e.kind = Ev::give;
        e.x = s.x;
        e.y = s.y;
        e.id = s.id;
        e.n = s.cost;
        sim.events.push_back(e);
        ++host.Tally().retries;
        ++host.Tally().games;
        CountRescueStat("rescue_retry", plan.hardness, RescueChapterSlot());
    }
    StartBonus(plan);
}

// Writes a win straight into the round and hands over to CloseBonus, so the rewards come the usual
// way. A run pays no logs here, only its gift.
void RescueGame::InstantRescue() {
    if (!roundActive) return;
    ++host.Tally().insta;
    if (round.plan.survivor >= 0) CountRescueStat("rescue_insta", round.plan.hardness, RescueChapterSlot());
    round.ended = true;
    round.has_result = true;
    round.won = true;
    const char* text = NewestScripts().rescues.results[0];
    round.result_text = text ? text : "";
    round.reward_logs = round.plan.kind == BonusRounds::kRun ? 0 : round.plan.logs;
    round.reward_gift = round.plan.gift;
    round.outcome = "insta";
    Sim& sim = host.RescueSim();
    if (round.plan.survivor >= 0 && round.plan.survivor < static_cast<int32_t>(sim.survivors.size()))
        sim.pending_pick = round.plan.survivor;
    host.Cue("nivo");
    if (!host.Autoplay()) host.Cue("win");
    // While this is set, CloseBonus skips the normal win statistic and the feats; left set, it
    // would cost later games theirs.
    instaClosing = true;
    CloseBonus(true);
    instaClosing = false;
}

// Gives the survivor up: ready, nivo and paid are cleared, and nothing is refunded to the player's
// stack.
void RescueGame::LogsMelted() {
    ++host.Tally().lost;
    // Read before the mode and roundActive change, while RescueCost still looks at the plan's
    // survivor.
    const int32_t cost = RescueCost();
    Sim& sim = host.RescueSim();
    const int32_t who = round.plan.survivor;
    if (who >= 0 && who < static_cast<int32_t>(sim.survivors.size())) {
        if (sim.pending_pick == who) sim.pending_pick = -1;
        Survivor& s = sim.survivors[static_cast<size_t>(who)];
        s.ready = false;
        s.nivo = 0;
        s.paid = 0;
    }
    roundActive = false;
    host.SetMode(1);
    host.ShowCard("");
    RescueBanner("logs_melted", {Num(cost), Num(sim.player.stack)});
}

// Opens a game straight from the game arguments, or, with failed, a fixed game 1 that is at once
// lost to the wall. An absent or non-numeric argument reads as 0.
void RescueGame::OpenRescueScreen(bool failed, int32_t chapter) {
    const auto& gameArgs = host.GameArgs();
    const auto arg = [&](const char* key) {
        const auto it = gameArgs.find(key);
        return it == gameArgs.end() ? 0 : static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
    };
    const int32_t number = failed ? 1 : std::max(0, arg("nivo.rescue"));
    const int32_t variant = failed ? 0 : arg("nivo.variant");
    BonusRounds::Plan plan = BonusRounds::MakePlan(number, chapter, variant != 0, static_cast<uint32_t>(variant));
    if (!failed && gameArgs.count("nivo.level")) {
        const RescueRules& r = NewestScripts().rescues;
        const size_t count = plan.kind == BonusRounds::kPins  ? r.pins.size()
                             : plan.kind == BonusRounds::kRun  ? r.runs.size()
                             : plan.kind == BonusRounds::kBath ? r.baths.size()
                                                               : r.nails.size();
        // A level past the end is held to the last: 99 with 12 levels becomes 11.
        plan.level = std::clamp(arg("nivo.level"), 0, static_cast<int32_t>(count) - 1);
    }
    StartBonus(plan);
    if (failed) {
        const char* held = NewestScripts().rescues.results[6];
        // Comes after StartBonus, whose new round would wipe the loss.
        round.Finish(false, held ? held : "", "wall_held");
    }
}

std::string RescueGame::RescueText(const std::string& key, const std::vector<UiArg>& args) {
    return host.RescueText(key, args);
}

// Also keeps a line in bannerLog, the key and arguments joined by bars, in the form
// gift|first|second.
void RescueGame::RescueBanner(const std::string& key, const std::vector<UiArg>& args) {
    std::string line = key;
    for (const UiArg& a : args) line += "|" + (a.kind == 2 ? Lua::NumberText(a.number) : a.text);
    bannerLog.push_back(line);
    host.Banner(key, args);
}

}  // namespace Nivo

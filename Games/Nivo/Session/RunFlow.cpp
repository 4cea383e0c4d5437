// The run flow: which chapters are open, playing, starting, continuing, saving, pausing and
// quitting runs, and the bookkeeping when a run ends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "Engine/Online/Hooks.h"
#include "Engine/Platform/AtomicFile.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Progress.h"
#include "Games/Nivo/Session/Session.h"

namespace fs = std::filesystem;

namespace Nivo {

namespace {

// Takes the session into, through and out of its runs. PlayChapter settles the kind of run and
// then loads a kept one with ContinueRun or starts afresh with NewRun; Pause, Resume and QuitRun
// change mode and card, and EndRun does the bookkeeping once sim.result is set. playChapter,
// stormPlay and endlessPlay together name the run and must be set before NewRun, which reads them
// to drop the old file and build the config. The run headers mirror the files on disk, so saving
// and deleting update both.
constexpr int32_t kBonus = 8, kEndless = 9, kStorm = 10;

// Counts the set bits among the lowest three: a mask of 5 gives 2.
int32_t Bits3(int32_t mask) { return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1); }

// Null for a number outside the loaded list, so callers must check. The pointer leads into that
// list and lasts only as long as it does.
const ChapterSpec* SpecOf(int32_t chapter) {
    const auto& list = CurrentData().chapters;
    return chapter >= 0 && chapter < static_cast<int32_t>(list.size()) ? &list[static_cast<size_t>(chapter)] : nullptr;
}

}  // namespace

// A today of 0 or more is a fixed day and wins over the clock.
int32_t Session::Today() const {
    return today >= 0 ? today : LocalDay(static_cast<int64_t>(std::time(nullptr)));
}

// The storm opens at a number of story chapters won and the endless run after a win in chapter 0;
// the rest follow the save's own rule.
bool Session::ChapterOpen(int32_t chapter) const {
    if (chapter == kStorm) return save.StoryChaptersWon() >= StormThreshold();
    if (chapter == kEndless) return save.valley_wins[0] > 0;
    return save.Unlocked(chapter);
}

// False once the chapter is open, so that PlayChapter goes on to play it and does not ask for
// another ad.
bool Session::ChapterAdUnlock(int32_t chapter) const {
    const ChapterSpec* spec = SpecOf(chapter);
    return chapter == kBonus && !ChapterOpen(chapter) && spec && spec->ad;
}

void Session::PlayChapter(int32_t chapter) {
    if (ChapterAdUnlock(chapter)) {
        // The reward only opens the chapter; it starts no run.
        adService.RequestAd("unlock", [this, chapter] { OpenBonusChapter(chapter); });
        return;
    }
    if (!ChapterOpen(chapter)) return;
    stormPlay = chapter == kStorm;
    endlessPlay = chapter == kEndless;
    if (stormPlay) {
        // A storm is played in the story chapter the week picks, so playChapter holds that chapter
        // and stormPlay alone marks the run as a storm.
        playChapter = save.WeeklyStorm(Today()).chapter;
        SaveProgress();
    } else {
        playChapter = endlessPlay ? 0 : chapter;
    }
    // A kept endless run is neither loaded nor replaced here: the kept card comes up first, and
    // returnScreen notes where the player came from.
    if (endlessPlay && endlessHeader.ok) {
        returnScreen = screen;
        ShowCard("kept");
        return;
    }
    // ContinueRun stands last, so it is tried only for a story or bonus chapter whose header is
    // ok. When it refuses the file, the same condition leads on to NewRun.
    if (stormPlay || endlessPlay || !chapterHeaders[static_cast<size_t>(playChapter)].ok || !ContinueRun(playChapter))
        NewRun();
}

void Session::OpenBonusChapter(int32_t chapter) {
    // One bit per chapter: chapter 8 sets 256.
    save.bonus_ads |= 1 << chapter;
    SaveProgress();
    RecordStat("bonus_opened", chapter + 1, "ad", 0);
    Cue("trophy");
    // The ad may end after the player has left the screen. Selecting pick.chapter again refreshes
    // the card without moving the player's choice.
    if (screen == "chapters") chaptersScreen.SelectChapter(pick.chapter);
}

void Session::NewRun() {
    // Has to come before the resets: a replaced run counts as quit only if it was active,
    // undecided and not the attract camp.
    if (runActive && sim.result == 0 && !attract) feats.CountQuitRun();
    // A storm passes kStorm, which DeleteRunSave ignores, so starting one leaves the kept run of
    // the chapter it is played in.
    DeleteRunSave(endlessPlay ? -1 : stormPlay ? kStorm : playChapter);
    if (endlessPlay && !attract) {
        save.board_pend_run.clear();
        save.board_pend_nights = 0;
        save.board_pend_people = 0;
    }
    rulesFailed = false;
    rescue.roundActive = false;
    rescuePending = false;
    rescueSurvivor = -1;
    introRescue = false;
    carry = RunCarry{};
    toasts.clear();
    banners.clear();
    goalShown = -1;
    statsSent = false;
    endCard = EndCard{};
    runCounted = false;
    fireRelit = false;
    runStartRescues = rescues;
    leaderboard.boardScreen.boardRunId.clear();

    const int32_t today = Today();
    WeeklyStormInfo storm;
    if (stormPlay) {
        // The day is read again here. If the week has turned since PlayChapter and the storm has
        // moved to another chapter, this becomes a plain run of playChapter.
        storm = save.WeeklyStorm(today);
        if (storm.chapter != playChapter) stormPlay = false;
    }
    RunConfig config;
    if (stormPlay) {
        config = save.RunConfigFor(storm.chapter, false);
        save.ApplyKitTool(config, save.KitTool(kStorm));
        save.ApplyStormMods(config, storm);
        // Numbers the weeks from 1, since a storm of 0 means none. Day 3 gives 6 / 7 + 1 = 1 and
        // day 4 gives 7 / 7 + 1 = 2; EndRun must use the same sum to know the week.
        config.storm = (today + 3) / 7 + 1;
        config.hardship = storm.hardships[0];
        config.boon_or_storm[0] = storm.hardships[0];
        config.boon_or_storm[1] = storm.hardships[1];
    } else {
        config = save.RunConfigFor(playChapter, endlessPlay);
        save.ApplyKitTool(config, save.KitTool(endlessPlay ? kEndless : playChapter));
    }
    // A played run frees its frozen survivors through rescue games; the attract camp frees them itself.
    config.second = !attract;
    // A seedOverride of 0 means none is set, so 0 itself cannot be asked for as a seed.
    const int32_t seed = seedOverride != 0 ? seedOverride : static_cast<int32_t>(std::floor(PlayRandom() * 1e9));
    StartGame(seed, false, config);
    ShowCard("");
    // What follows reads the new sim, so it is skipped when the rules failed or there is no live
    // game.
    if (rulesFailed || !simLive) return;
    runActive = true;
    // AnnounceRun is asked last, so it is called only when the board exists and neither it nor the
    // save has it switched off.
    if (endlessPlay && leaderboard.board && !leaderboard.boardScreen.boardDisabled && save.board_off == 0 &&
        leaderboard.board->AnnounceRun())
        leaderboard.boardScreen.boardRunId = BoardClient::NewPlayerId();
    const std::string banner = stormPlay ? "storm" : endlessPlay ? "endless" : config.deep ? "deep" : "chapter";
    PushBanner(banner, gate.UiTextV("texts", "banner." + banner, false, 0), "", false);

    const bool rescuesOn = !rescuesOff;
    // The first-run rescue needs a fresh save on chapter 0 and a rescueCount of 0, which is why
    // OpenScreenOption sets that to 1 to keep it away.
    if (rescuesOn && !attract && !endlessPlay && !stormPlay && playChapter == 0 && save.total_games_won == 0 &&
        rescues.games == 0 && rescueCount < 1) {
        BonusRounds::Plan plan = BonusRounds::MakePlan(rescueCount, 0, false,
                                                       static_cast<uint32_t>(seedCounter * 7919 + sim.seed));
        plan.survivor = -3;
        ++rescueCount;
        introRescue = true;
        // The round takes the place of the intro card, which the return below skips without
        // marking it as seen.
        rescue.StartBonus(plan);
        return;
    }
    // An endless run has playChapter 0 too, so it gets bit 9, beyond the chapters' bits 0 to 8,
    // and each intro is remembered apart.
    const int32_t bit = endlessPlay ? 1 << 9 : 1 << playChapter;
    if (!attract && !stormPlay && (save.intro_seen & bit) == 0) {
        // The same mode Pause sets, so Resume can turn it into play.
        mode = 2;
        ShowCard("intro");
    }
}

// A negative chapter means the endless run. False tells the caller that nothing was loaded and
// that the file's place has been cleared for a new run.
bool Session::ContinueRun(int32_t chapter) {
    const bool endless = chapter < 0;
    const fs::path path = endless ? RunSave::EndlessPath(savePath) : RunSave::ChapterPath(savePath, chapter);
    // Loaded beside the session's carry and taken over only on success, so a refused file does not
    // disturb it.
    RunCarry loaded;
    if (runActive && sim.result == 0 && !attract) feats.CountQuitRun();
    if (!LoadRun(sim, loaded, path, endless)) {
        // KeepDamaged must come before DeleteRunSave, which removes the file at this path.
        const std::string notice = RunSave::KeepDamaged(path);
        if (!notice.empty()) PushBanner("", "Saved run damaged", notice, true);
        DeleteRunSave(chapter);
        return false;
    }
    simLive = true;
    titleCamp = false;
    rulesFailed = false;
    rescue.roundActive = false;
    introRescue = false;
    toasts.clear();
    banners.clear();
    carry = loaded;
    bot = AutoPlan{};
    // Puts the camera straight on the player, so it does not start from where the last scene left
    // it.
    cameraX = sim.player.x;
    cameraY = sim.player.y;
    runActive = true;
    statsSent = false;
    endCard = EndCard{};
    runCounted = false;
    fireRelit = false;
    runStartRescues = rescues;
    leaderboard.boardScreen.boardRunId.clear();
    endlessPlay = endless;
    // The chapter comes from the loaded config, not the argument, so it matches what is really in
    // sim.
    playChapter = endless ? 0 : sim.config.chapter;
    mode = 1;
    ShowCard("");
    const std::string banner = endless ? "endless_back" : "chapter_back";
    PushBanner(banner, gate.UiTextV("texts", "banner." + banner, false, 0), "", false);
    // The day is capped at 40 in the record: a run resumed on day 55 counts as 40.
    if (!attract) RecordStat("run_resume", ChapterCode(), RunModeName(), std::min(sim.day, 40));
    return true;
}

// Keeps only undecided runs that can be taken up again: endless ones with infinite set, and
// chapter runs that are neither a storm nor still in the first-run rescue. Otherwise the files
// stay as they are.
void Session::SaveRunOnLeave() {
    if (!runActive || attract || rulesFailed || noSave || sim.result != 0) return;
    if (endlessPlay) {
        if (!sim.params.infinite) return;
    } else if (sim.config.storm != 0 || introRescue) {
        return;
    }
    const fs::path path = endlessPlay ? RunSave::EndlessPath(savePath) : RunSave::ChapterPath(savePath, playChapter);
    std::string error;
    const bool written = SaveRun(sim, carry, path, &error);
    // A full or read-only data folder: said once per failing stretch, and the game plays on.
    static bool said = false;
    if (!written && !said) std::fprintf(stderr, "NIVO: run not kept in %s: %s\n", path.c_str(), error.c_str());
    // Static, so it outlasts the call: fail, fail, success, fail prints two messages.
    said = !written;
    if (written) {
        // Reads the header back from the file just written, so PlayChapter finds the run at once.
        // After a failed write the old header stands.
        if (endlessPlay) endlessHeader = PeekRun(path);
        else chapterHeaders[static_cast<size_t>(playChapter)] = PeekRun(path);
    }
}

// Clears the file and its header together, because PlayChapter goes by the header alone when it
// decides whether to load. Negative means the endless run, and numbers above kBonus have no file
// here.
void Session::DeleteRunSave(int32_t chapter) {
    // A device or folder put at a run save's name stays as it is.
    if (chapter < 0) {
        Vorn::Util::RemoveOwnFile(RunSave::EndlessPath(savePath));
        endlessHeader = RunHeader{};
    } else if (chapter <= kBonus) {
        Vorn::Util::RemoveOwnFile(RunSave::ChapterPath(savePath, chapter));
        chapterHeaders[static_cast<size_t>(chapter)] = RunHeader{};
    }
}

void Session::RefreshRunHeaders() {
    endlessHeader = PeekRun(RunSave::EndlessPath(savePath));
    for (int32_t c = 0; c <= kBonus; ++c)
        chapterHeaders[static_cast<size_t>(c)] = PeekRun(RunSave::ChapterPath(savePath, c));
}

void Session::Pause() {
    if (attract) return;
    // A rescue round runs in mode 4 and can be paused only while no card lies over it.
    const bool roundUnderWay = mode == 4 && rescue.roundActive && screen.empty();
    if (mode != 1 && !roundUnderWay) return;
    returnMode = mode;
    pauseFromRound = roundUnderWay;
    paused = true;
    mode = 2;
    ShowCard("pause");
}

void Session::Resume() {
    if (mode != 2 || rulesFailed) return;
    settingsScreen.DisplayTimeout(false);
    paused = false;
    // Goes back to the round only if it was paused from one that is still active. The intro and
    // coach cards also use mode 2, and from those this leads to mode 1.
    mode = pauseFromRound && rescue.roundActive ? 4 : 1;
    pauseFromRound = false;
    ShowCard("");
}

void Session::QuitRun() {
    // Worked out before the resets below, which clear the runActive and introRescue that this and
    // SaveRunOnLeave depend on.
    const bool live = runActive && sim.result == 0 && !rulesFailed && !attract && !noSave;
    if (live) {
        if (!endlessPlay && sim.config.storm == 0 && !introRescue) {
            if (!statsSent && mode != 0) statsSent = true;
            SaveRunOnLeave();
        } else if (endlessPlay && sim.params.infinite) {
            SaveRunOnLeave();
        }
        feats.CountQuitRun();
    }
    rescue.roundActive = false;
    rescuePending = false;
    introRescue = false;
    runActive = false;
    paused = false;
    // The camp is built on the session's own world, so the run has to be saved and counted by now.
    title.BuildTitleCamp();
    ShowCard("title");
    feats.CheckMetaFeats();
    if (endlessOpenedNotice) {
        // Cleared as it is shown, so the notice appears once.
        endlessOpenedNotice = false;
        PushBanner(gate.UiTextV("texts", "endless_open.eye", false, 0), gate.UiTextV("texts", "endless_open.title", false, 0),
                   gate.UiTextV("texts", "endless_open.sub", false, 0), 0);
    }
}

void Session::StartDaily() {
    const int32_t day = Today();
    if (save.daily_last == day) return;
    rescue.dailyReward = 0;
    // The plan is made from the day number alone.
    rescue.StartBonus(BonusRounds::DailyPlan(day));
}

void Session::ChooseBoon(int32_t index) {
    try {
        sim.ChooseBoon(index);
    } catch (const Lua::Error& e) {
        // The rules can throw while applying the boon. RulesFailed then takes over, and the cues
        // and banner for a chosen boon are left out.
        RulesFailed(e.what());
        return;
    }
    Cue("boon");
    Cue("kindle");
    Haptic(0);
    PushBanner("boon", gate.UiTextV("texts", "banner.boon", false, 0), "", false);
}

std::string Session::RunModeName() const {
    if (sim.config.storm != 0) return "storm";
    if (sim.config.deep) return "deep";
    return "";
}

int32_t Session::ChapterCode() const {
    if (!simLive) return -1;
    if (endlessPlay) return 8;
    // Code 8 belongs to the endless run, so the bonus chapter, number 8, is reported as 9;
    // chapters 0 to 7 keep their numbers.
    return playChapter + (playChapter >= 8 ? 1 : 0);
}

// Bit 1 is for the win, 2 for par and 4 for the goal, so a win over par with the goal met gives 5,
// two stars. Losses, endless runs and deep runs give 0.
int32_t Session::StarMask() const {
    if (sim.result != 1 || endlessPlay || sim.config.deep) return 0;
    int32_t mask = 1;
    const auto& pars = CurrentData().pars;
    const int32_t reached = sim.day;
    // Reaching par exactly counts: with a par of 12, a win on day 12 earns the star and one on day
    // 13 does not.
    if (playChapter >= 0 && playChapter < static_cast<int32_t>(pars.size()) &&
        pars[static_cast<size_t>(playChapter)].par >= reached)
        mask |= 2;
    if (sim.goal_result == 1) mask |= 4;
    return mask;
}

// Expects sim.result to be set already: 1 is a win and anything else is treated as a loss. The
// attract camp gets the card but leaves the save and the records alone.
void Session::EndRun() {
    DeleteRunSave(endlessPlay ? -1 : playChapter);
    const bool won = sim.result == 1;
    mode = 6;
    endCard = EndCard{};
    endCard.won = won;
    endCard.shown = true;
    const int32_t stars = StarMask();
    // A loss records -1, so it cannot be mistaken for a deep or endless win, which records 0
    // stars.
    if (!attract) RecordStat(won ? "run_win" : "run_loss", ChapterCode(), RunModeName(), won ? Bits3(stars) : -1);
    if (!attract && stats) stats->Flush();
    if (!attract) {
        RunResult result;
        result.nights = sim.counters.nights;
        result.rescued = sim.counters.rescued;
        result.games_won = rescues.won;
        result.built = sim.counters.built;
        result.chopped = sim.counters.chopped;
        result.won = won;
        result.chapter = playChapter;
        result.endless = endlessPlay;
        result.deep = sim.config.deep;
        result.stars = stars;
        result.goals = endlessPlay ? sim.goals_met : 0;
        // This and runsBefore are taken before RecordRun changes the save; afterwards a first deep
        // win would look like a repeated one.
        const bool deepBefore = (save.frost >> playChapter) & 1;
        const int32_t runsBefore = save.runs;
        std::string opened;
        endCard.embers = save.RecordRun(result, opened);
        endCard.stars = stars;
        endCard.text = opened;
        if (!endlessPlay) {
            endCard.chapterValue = save.valley_wins[static_cast<size_t>(std::clamp(playChapter, 0, kBonus))];
            endCard.deepFirst = won && sim.config.deep && !deepBefore;
        }
        endCard.firstPair = runsBefore <= 0 && save.runs >= 1;
        const int32_t today = Today();
        const int32_t week = (today + 3) / 7;
        // The storm number is the week plus one, so a storm begun last week pays nothing once the
        // week has turned. storm_won keeps the rewarded week, so a second win in it pays nothing
        // either.
        if (won && sim.config.storm == week + 1 && save.storm_won != week) {
            const int32_t reward = save.WeeklyStorm(today).reward;
            endCard.stormReward = reward;
            save.storm_won = week;
            ++save.storm_wins;
            save.embers += reward;
            save.embers_total += reward;
        }
        endCard.coats = save.UnlockEarnedCoats(false);
        for (int32_t coat : endCard.coats) RecordStat("coat_unlocked", coat, "", 0);
        // Written after the storm reward and the coats, so one write keeps them with the run
        // itself.
        std::string error;
        if (!save.Write(savePath, &error)) saveError = error;
        else saveError.clear();
        // Muted for these two checks only; the looks are gathered and announced below.
        feats.lookToastMute = true;
        feats.CheckRunFeats(won);
        feats.CheckMetaFeats();
        feats.lookToastMute = false;
        endCard.looks = save.UnlockEarnedAuras(false);
        if (!endCard.looks.empty()) {
            // These looks were unlocked after the write above, so they need a save of their own.
            SaveProgress();
            const auto& auras = CurrentData().auras;
            for (int32_t look : endCard.looks) {
                RecordStat("coat_unlocked", look, static_cast<size_t>(look) < auras.size() ? auras[size_t(look)].name : "", 0);
                feats.LookToast(10, look);
            }
        }
        feats.SubmitSocialScores();
        leaderboard.SubmitBoardScore();
        feats.CheckLiveMilestones();
    }
    statsSent = true;
    // The clamp keeps the shift between 0 and 15 whatever playChapter holds.
    const int32_t askBit = 1 << std::clamp(playChapter, 0, 15);
    if (won && !endlessPlay && !attract && Vorn::Store::Instance().requestReview && (reviewAsked & askBit) == 0) {
        // The save keeps no rating record yet, so the session asks once per chapter.
        reviewAsked |= askBit;
        endCard.askReview = true;
        Vorn::Store::Instance().requestReview();
    }
    // Chapter 7 is the last story chapter, so a played win there gets the finale in place of the
    // end card.
    ShowCard(won && !endlessPlay && playChapter == 7 && !attract ? "finale" : "end");
    runActive = false;
    if (won) {
        if (!endlessPlay && !attract) Cue("victory");
        for (int i = 0; i < 40; ++i) AddBurst(0, -40, 20, 120 + 6 * i, 1.2, Vorn::Canvas2D::Rgba(255, 210, 122, 0.6));
    }
}

void Session::Cue(const std::string& name) {
    cueLog.push_back(name);
    sound->PlayCue(name, CueParams{});
}

// The event and the count per name are kept even when there is no stats object to pass them to.
void Session::RecordStat(const std::string& name, int32_t chapter, const std::string& mode, int32_t value) {
    statEvents.push_back({name, chapter, mode, value});
    if (stats) stats->Count(name, chapter, mode, value, 0);
    ++eventCounts[name];
}

// Opens a screen directly by name, first putting the session into a state that screen can show. A
// name without a branch here goes to ShowCard unchanged.
void Session::OpenScreenOption(const std::string& name) {
    const auto arg = [&](const std::string& key) {
        const auto it = spec.gameArgs.find(key);
        return it == spec.gameArgs.end() ? std::string() : it->second;
    };
    // Missing or non-numeric text reads as 0, and 12 is held to 8, so the value can index
    // chapterHeaders.
    const int32_t chapter = std::clamp(static_cast<int32_t>(std::strtol(arg("nivo.chapter").c_str(), nullptr, 10)), 0, 8);
    if (name == "chapters") {
        chaptersScreen.ShowChapters();
        if (spec.gameArgs.count("nivo.card"))
            chaptersScreen.SelectChapter(std::clamp(static_cast<int32_t>(std::strtol(arg("nivo.card").c_str(), nullptr, 10)), 0, kStorm));
    } else if (name == "hearth") {
        OpenHearth();
        HearthOptions();
    } else if (name == "win" || name == "loss" || name == "chapter" || name == "intro") {
        stormPlay = endlessPlay = false;
        playChapter = chapter;
        // Marks the intro as seen so that NewRun does not lay its card over the wanted screen; for
        // the intro option the bit stays as it was.
        save.intro_seen |= name == "intro" ? 0 : 1 << chapter;
        rescueCount = 1;  // no first-run rescue for a set screen
        NewRun();
        if (name == "intro") {
            // Set by hand because NewRun shows the card only when the save has not seen it.
            mode = 2;
            ShowCard("intro");
        }
        if (simLive && !rulesFailed && (name == "win" || name == "loss")) {
            if (name == "loss") {
                // Only counters named in the options change. They have to be set before EndRun,
                // which reads the run's counters.
                const auto count = [&](const std::string& key, int32_t& into) {
                    if (spec.gameArgs.count(key)) into = static_cast<int32_t>(std::strtol(arg(key).c_str(), nullptr, 10));
                };
                count("nivo.bites", sim.counters.bitten);
                count("nivo.plunges", sim.counters.plunges);
                count("nivo.buried", sim.counters.buried);
                count("nivo.lantern_out", sim.counters.lantern_out);
            }
            // Setting the result here gives EndRun a decided run that nobody had to play.
            sim.result = name == "win" ? 1 : 2;
            EndRun();
        }
    } else if (name == "endless") {
        if (!spec.gameArgs.count("nivo.intro")) save.intro_seen |= 1 << 9;
        stormPlay = false;
        endlessPlay = true;
        playChapter = 0;
        NewRun();
    } else if (name == "daily") {
        StartDaily();
    } else if (name == "coach") {
        stormPlay = endlessPlay = false;
        playChapter = chapter;
        save.intro_seen |= 1 << chapter;
        rescueCount = 1;
        NewRun();
        if (simLive && !rulesFailed) {
            mode = 2;
            ShowCard("coach");
        }
    } else if (name == "kitPick") {
        chaptersScreen.ShowChapters();
        ShowCard("kitPick");
        focusIndex = 0;
    } else if (name == "storm") {
        // Every story chapter counts as won, so the week's storm is open to play.
        for (int32_t c = 0; c < 8; ++c) save.valley_wins[static_cast<size_t>(c)] = std::max(save.valley_wins[static_cast<size_t>(c)], 1);
        if (save.DeepOpen()) {
            rescueCount = 1;
            PlayChapter(kStorm);
        } else {
            chaptersScreen.ShowChapters();
        }
    } else if (name == "board") {
        leaderboard.OpenBoard();
        if (spec.gameArgs.count("nivo.board-scope"))
            leaderboard.BoardScope(static_cast<int32_t>(std::strtol(arg("nivo.board-scope").c_str(), nullptr, 10)));
    } else if (name == "trophies") {
        trophies.OpenTrophies();
        // The layout clamps it to the list once it knows the list's height.
        scroll = std::max(0.0, std::strtod(arg("nivo.scroll").c_str(), nullptr));
    } else if (name == "rescue" || name == "rescuefail") {
        rescue.OpenRescueScreen(name == "rescuefail", chapter);
    } else if (name == "continue") {
        // A copy, because a refused file makes ContinueRun blank this header, and the line printed
        // below still needs the kept night.
        const RunHeader kept = chapterHeaders[static_cast<size_t>(chapter)];
        const bool loaded = ContinueRun(chapter);
        if (!loaded) {
            stormPlay = endlessPlay = false;
            playChapter = chapter;
            rescueCount = 1;
            NewRun();
        }
        int32_t people = 0;
        // Each comparison adds 0 or 1, so this counts survivors who are neither frozen nor hidden.
        for (const Survivor& v : sim.survivors) people += v.state != SurvivorState::frozen && v.state != SurvivorState::hidden;
        std::cout << "NIVO continue: " << (loaded ? "loaded" : "refused") << " kept night " << kept.night << ", now night "
                  << sim.night << " day " << sim.day << ", " << people << " people, " << sim.buildings.size()
                  << " buildings, " << 0 << " grown outlines, endless " << (endlessPlay ? 1 : 0) << ", infinite "
                  << (sim.params.infinite ? 1 : 0) << std::endl;
    } else {
        ShowCard(name);
    }
}

}  // namespace Nivo

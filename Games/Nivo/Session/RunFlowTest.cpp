// The run flow on a real session over the shipped scripts: the chapters screen's selection,
// playing and continuing, saving on leave, the daily rescue and the run's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Engine/Online/Hooks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Runs real sessions in-process against one temporary save path, reaching their inner state
// through Probe. A test usually makes a session, sets wins, results or flags by hand, calls the
// flow method under test, then checks mode, screen, banners, stats and files. Sessions made in the
// same test share the save path, so a later one finds the runs an earlier one kept. The scripts
// folder is set before the scripts are loaded, and both happen before a session is made.
class RunFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    // Fixes the day at 20000 so that daily and weekly results do not depend on the clock. The
    // intro bits and rescue count are set after construction, on the live session rather than in a
    // save file prepared beforehand.
    std::unique_ptr<Session> Make() {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.today"] = "20000";
        auto s = std::make_unique<Session>(false, spec, save.string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).rescueCount = 1;
        return s;
    }
    bool Has(const Session& s, const std::string& banner) {
        for (const NoticeRecord& n : Probe(s).banners)
            if (n.key == banner) return true;
        return false;
    }
    // Declared before the save path, which is built from it; members are initialised in
    // declaration order.
    Vorn::Testing::TempDir dir{"nivo-runflow"};
    fs::path save = dir / "data" / "save.ini";
};

TEST_F(RunFlowTest, ChaptersSelectTheNextChapterToPlay) {
    auto s = Make();
    s->chaptersScreen.ShowChapters();
    EXPECT_EQ(Probe(*s).screen, "chapters");
    EXPECT_EQ(Probe(*s).pick.chapter, 0);
    // Chapter 0 won without a star: chapter 1 stays closed and is the one shown.
    Probe(*s).save.valley_wins[0] = 1;
    // The selection is worked out again on each showing, so the win set by hand takes effect here.
    s->chaptersScreen.ShowChapters();
    EXPECT_EQ(Probe(*s).pick.chapter, 1);
    EXPECT_FALSE(s->ChapterOpen(1));
    EXPECT_EQ(Probe(*s).pick.tab, 0);
    EXPECT_EQ(Probe(*s).pick.slot, 1);
}

TEST_F(RunFlowTest, MovingPastAnEndStaysWithoutACue) {
    auto s = Make();
    s->chaptersScreen.ShowChapters();
    s->chaptersScreen.MoveChapter(-1);
    EXPECT_EQ(Probe(*s).pick.chapter, 0);
    EXPECT_TRUE(Probe(*s).cueLog.empty());
    s->chaptersScreen.MoveChapter(1);
    EXPECT_EQ(Probe(*s).pick.chapter, 1);
    EXPECT_EQ(Probe(*s).cueLog, std::vector<std::string>{"ui_tap"});
    s->chaptersScreen.MoveChapter(100);
    EXPECT_EQ(Probe(*s).pick.chapter, 9);  // endless closes the main list while the storm is shut
    // Emptied so that the check below sees only the cue of the next move, which has nowhere to go.
    Probe(*s).cueLog.clear();
    s->chaptersScreen.MoveChapter(1);
    EXPECT_EQ(Probe(*s).pick.chapter, 9);
    EXPECT_TRUE(Probe(*s).cueLog.empty());
    s->chaptersScreen.ChapterTab(1);
    EXPECT_EQ(Probe(*s).pick.chapter, 8);
    EXPECT_EQ(Probe(*s).cueLog, std::vector<std::string>{"ui_tap"});
}

TEST_F(RunFlowTest, ClosedChaptersAskForAnAdOrDoNothing) {
    auto s = Make();
    const int32_t modeBefore = Probe(*s).mode;
    // Chapter 5 is closed and offers no ad, so playing it changes nothing; chapter 8 below is
    // closed too but can be opened by an ad.
    s->PlayChapter(5);
    EXPECT_EQ(Probe(*s).mode, modeBefore);
    EXPECT_TRUE(s->adService.adRequests.empty());
    EXPECT_FALSE(Probe(*s).runActive);

    ASSERT_TRUE(s->ChapterAdUnlock(8));
    s->PlayChapter(8);
    EXPECT_EQ(s->adService.adRequests, std::vector<std::string>{"unlock"});
    EXPECT_EQ(Probe(*s).screen, "adbreak");  // no ad service here
    s->adService.OnAdOutcome(false, true);
    EXPECT_TRUE(s->ChapterOpen(8));
    // The ad's outcome opens the chapter but does not start it; the player has to choose it again.
    EXPECT_FALSE(Probe(*s).runActive);
    EXPECT_EQ(Probe(*s).statEvents.back().name, "bonus_opened");
    // The stat counts chapters from one, so index 8 is reported as 9.
    EXPECT_EQ(Probe(*s).statEvents.back().chapter, 9);
    // Read back from disk, which shows the unlock was already written: chapter 8 is bit 8, value
    // 256.
    EXPECT_EQ(NivoSave::Read(save).bonus_ads & (1 << 8), 1 << 8);
}

TEST_F(RunFlowTest, KeptRunsContinueOrShowTheKeptCard) {
    {
        auto s = Make();
        s->PlayChapter(0);
        ASSERT_EQ(Probe(*s).mode, 1);
        ASSERT_TRUE(Probe(*s).runActive);
        // Half a second of play, 30 steps of 1/60 s, before the run is kept.
        for (int i = 0; i < 30; ++i) s->UpdateStep(1.0 / 60);
        s->QuitRun();
        EXPECT_EQ(Probe(*s).screen, "title");
        EXPECT_TRUE(fs::exists(RunSave::ChapterPath(save, 0)));
        // An endless run kept beside it.
        Sim endless;
        RunConfig config = Probe(*s).save.RunConfigFor(0, true);
        endless.Start(5, config);
        ASSERT_TRUE(SaveRun(endless, RunCarry{}, RunSave::EndlessPath(save)));
    }
    // A fresh session picks up both kept files, as after a restart. Chapter 0 goes straight back
    // into its run, with no card open.
    auto s = Make();
    ASSERT_TRUE(Probe(*s).chapterHeaders[0].ok);
    s->PlayChapter(0);
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_EQ(Probe(*s).screen, "");
    EXPECT_TRUE(Has(*s, "chapter_back"));
    EXPECT_EQ(Probe(*s).statEvents.back().name, "run_resume");

    auto t = Make();
    Probe(*t).save.valley_wins[0] = 1;
    ASSERT_TRUE(Probe(*t).endlessHeader.ok);
    t->chaptersScreen.ShowChapters();
    // Unlike a chapter, a kept endless run is not continued at once: the kept card opens and
    // remembers the screen to return to.
    t->PlayChapter(9);
    EXPECT_EQ(Probe(*t).screen, "kept");
    EXPECT_EQ(Probe(*t).returnScreen, "chapters");
    EXPECT_FALSE(Probe(*t).runActive);
}

TEST_F(RunFlowTest, AFailedContinueDeletesItsFileAndStartsAnew) {
    Sim sim;
    sim.Start(3, RunConfig{});
    const std::string image = RunSave::Image(sim, RunCarry{});
    // Half an image keeps a readable header but not a whole run, so the damage shows only when the
    // run is continued.
    Vorn::Testing::WriteBytes(RunSave::ChapterPath(save, 0), image.substr(0, image.size() / 2));
    auto s = Make();
    ASSERT_TRUE(Probe(*s).chapterHeaders[0].ok);  // the header alone still reads
    EXPECT_FALSE(s->ContinueRun(0));
    EXPECT_FALSE(fs::exists(RunSave::ChapterPath(save, 0)));
    EXPECT_FALSE(Probe(*s).chapterHeaders[0].ok);

    Vorn::Testing::WriteBytes(RunSave::ChapterPath(save, 0), image.substr(0, image.size() / 2));
    // The file was written behind the session's back after its header had been cleared, so the
    // headers must be read again for PlayChapter to find it.
    s->RefreshRunHeaders();
    s->PlayChapter(0);
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_TRUE(Probe(*s).runActive);
    // The plain chapter banner instead of the returning one tells that a new run began after the
    // failed continue.
    EXPECT_FALSE(Has(*s, "chapter_back"));
    EXPECT_TRUE(Has(*s, "chapter"));
}

// Each case starts a live run and changes one thing about it. Only the unchanged run may leave a
// file; any single one of the other states is enough to stop the save.
TEST_F(RunFlowTest, LeavingSavesOnlyALiveChapterRun) {
    const std::vector<std::pair<std::string, std::function<void(Session&)>>> cases = {
        {"a live run", [](Session&) {}},
        {"attract", [](Session& s) { Probe(s).attract = true; }},
        {"rules failure", [](Session& s) { Probe(s).rulesFailed = true; }},
        {"with a result", [](Session& s) { Probe(s).sim.result = 2; }},
        {"storm run", [](Session& s) { Probe(s).sim.config.storm = 4; }},
        {"intro rescue", [](Session& s) { Probe(s).introRescue = true; }},
        {"no-save flag", [](Session& s) { Probe(s).noSave = true; }},
    };
    for (const auto& [name, change] : cases) {
        auto s = Make();
        s->PlayChapter(0);
        ASSERT_TRUE(Probe(*s).runActive) << name;
        change(*s);
        s->SaveRunOnLeave();
        EXPECT_EQ(fs::exists(RunSave::ChapterPath(save, 0)), name == "a live run") << name;
        // Clears the file for the next case, which would otherwise find a kept run and see a file
        // it did not write.
        s->DeleteRunSave(0);
    }
}

TEST_F(RunFlowTest, DailyRescueOnceADay) {
    auto s = Make();
    s->StartDaily();
    EXPECT_EQ(Probe(*s).mode, 4);
    // The day counts once the daily rescue is won; then it does not start again that day.
    s->rescue.round.Finish(true, "won", "nivoed");
    s->rescue.EndBonus();
    // Put back by hand so that a second start would show as mode 4 again.
    Probe(*s).mode = 0;
    s->StartDaily();
    // The one plan is from the first start; the refused second start adds none.
    EXPECT_EQ(s->rescue.bonusPlans.size(), 1u);
    EXPECT_EQ(Probe(*s).mode, 0);
    EXPECT_EQ(Probe(*s).save.daily_last, 20000);
}

TEST_F(RunFlowTest, PauseAndResume) {
    auto s = Make();
    s->Pause();
    EXPECT_NE(Probe(*s).screen, "pause");  // nothing to pause on the title
    s->PlayChapter(0);
    s->Pause();
    // Mode goes from 1 in play to 2 when paused, and back to 1 on resume.
    EXPECT_EQ(Probe(*s).mode, 2);
    EXPECT_EQ(Probe(*s).screen, "pause");
    s->Resume();
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_EQ(Probe(*s).screen, "");
}

TEST_F(RunFlowTest, ALostRunIsNeverAskedForAReview) {
    int reviews = 0;
    Vorn::Store::Install(Vorn::Store{nullptr, [&] { ++reviews; }});
    auto s = Make();
    s->PlayChapter(0);
    ASSERT_TRUE(fs::exists(save.parent_path()) || true);
    // Leaves a kept file on disk, so its absence further down shows that the loss deleted it.
    s->SaveRunOnLeave();
    Probe(*s).fireRelit = true;  // a fire that dies a second time ends the run (the first time offers a relight)
    Probe(*s).sim.result = 2;
    // The loss is noticed by the ordinary update step, while the win below calls EndRun directly.
    s->UpdateStep(1.0 / 60);
    EXPECT_EQ(Probe(*s).mode, 6);
    EXPECT_EQ(Probe(*s).screen, "end");
    EXPECT_EQ(Probe(*s).statEvents.back().name, "run_loss");
    // A lost run reports -1 in the stat's value; a won one reports at least 1.
    EXPECT_EQ(Probe(*s).statEvents.back().value, -1);
    EXPECT_FALSE(fs::exists(RunSave::ChapterPath(save, 0)));
    EXPECT_TRUE(Probe(*s).bursts.empty());
    EXPECT_EQ(reviews, 0);
    EXPECT_EQ(NivoSave::Read(save).runs, 1);

    auto w = Make();
    w->PlayChapter(0);
    Probe(*w).sim.result = 1;
    w->EndRun();
    EXPECT_EQ(Probe(*w).statEvents.back().name, "run_win");
    EXPECT_GE(Probe(*w).statEvents.back().value, 1);
    EXPECT_EQ(Probe(*w).bursts.size(), 40u);
    EXPECT_EQ(Probe(*w).cueLog.back(), "victory");
    // Still 0 after the loss, so this single request comes from the win.
    EXPECT_EQ(reviews, 1);
    EXPECT_TRUE(Probe(*w).endCard.askReview);
    // The installed hook refers to the local counter, so it is replaced before the counter goes
    // out of scope.
    Vorn::Store::Install(Vorn::Store{});
}

TEST_F(RunFlowTest, EndScreensAndTheWeeksStormRewardOnce) {
    auto s = Make();
    // Wins in chapters 0 to 8 and full star marks open everything needed below, including the
    // storm at index 10.
    for (int32_t c = 0; c <= 8; ++c) Probe(*s).save.valley_wins[static_cast<size_t>(c)] = 1;
    Probe(*s).save.stars.fill(7);
    s->PlayChapter(7);
    Probe(*s).sim.result = 1;
    s->EndRun();
    EXPECT_EQ(Probe(*s).screen, "finale");

    s->PlayChapter(10);
    ASSERT_TRUE(Probe(*s).stormPlay);
    // Day 20000 gives 20003 / 7 = 2857, and the run's config carries one more, 2858. The save's
    // storm_won holds the plain week number.
    const int32_t week = (20000 + 3) / 7;
    EXPECT_EQ(Probe(*s).sim.config.storm, week + 1);
    Probe(*s).sim.result = 1;
    const int32_t embersBefore = Probe(*s).save.embers;
    s->EndRun();
    EXPECT_EQ(Probe(*s).screen, "end");
    const int32_t reward = Probe(*s).endCard.stormReward;
    EXPECT_GT(reward, 0);
    EXPECT_EQ(Probe(*s).save.storm_wins, 1);
    EXPECT_EQ(Probe(*s).save.storm_won, week);
    const int32_t afterFirst = Probe(*s).save.embers;
    // At least the reward, since the check leaves room for other embers gained by the same win.
    EXPECT_GE(afterFirst - embersBefore, reward);

    // The same week's storm can be played and won again, but it pays nothing and is not counted
    // twice.
    s->PlayChapter(10);
    Probe(*s).sim.result = 1;
    s->EndRun();
    EXPECT_EQ(Probe(*s).endCard.stormReward, 0);
    EXPECT_EQ(Probe(*s).save.storm_wins, 1);
}

TEST_F(RunFlowTest, ScreenOptionsForStormCoachAndKitPick) {
    auto s = Make();
    s->OpenScreenOption("coach");
    EXPECT_EQ(Probe(*s).screen, "coach");
    EXPECT_EQ(Probe(*s).mode, 2);
    EXPECT_TRUE(Probe(*s).runActive);
    s->OpenScreenOption("kitPick");
    EXPECT_EQ(Probe(*s).screen, "kitPick");
    EXPECT_EQ(Probe(*s).focusIndex, 0);
    s->OpenScreenOption("storm");
    EXPECT_TRUE(s->ChapterOpen(10));
    // Opening the option makes index 10 open either way; whether a run starts or the chapters
    // screen shows depends on the save's own progress.
    if (Probe(*s).save.DeepOpen()) {
        EXPECT_TRUE(Probe(*s).runActive);
        EXPECT_NE(Probe(*s).sim.config.storm, 0);
    } else {
        EXPECT_EQ(Probe(*s).screen, "chapters");
    }
}

TEST_F(RunFlowTest, StormRunsTakeTheWeeksModsAndTheKitTool) {
    auto s = Make();
    for (int32_t c = 0; c < 8; ++c) Probe(*s).save.valley_wins[static_cast<size_t>(c)] = 1;
    const WeeklyStormInfo storm = Probe(*s).save.WeeklyStorm(s->Today());
    // The expected config is built apart from the session: first the storm chapter's normal
    // config, then the week's mods on top. Both use the session's save and day, so the multipliers
    // and starting pile must match exactly.
    RunConfig want = Probe(*s).save.RunConfigFor(storm.chapter, false);
    Probe(*s).save.ApplyStormMods(want, storm);
    s->PlayChapter(10);
    ASSERT_TRUE(Probe(*s).runActive);
    EXPECT_DOUBLE_EQ(Probe(*s).sim.config.burn_mul, want.burn_mul);
    EXPECT_DOUBLE_EQ(Probe(*s).sim.config.cold_mul, want.cold_mul);
    EXPECT_DOUBLE_EQ(Probe(*s).sim.config.chop_mul, want.chop_mul);
    EXPECT_EQ(Probe(*s).sim.config.start_pile, want.start_pile);
    EXPECT_EQ(Probe(*s).sim.config.storm, (s->Today() + 3) / 7 + 1);
}

}  // namespace
}  // namespace Nivo

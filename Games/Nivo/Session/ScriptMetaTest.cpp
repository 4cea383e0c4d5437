// Feats, milestones, claims, the trophies and board screens, value stepping and the medal text,
// on a real session over the shipped scripts (or a copy changed for one case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// While it lives, only the newest script set has the UI module: an older set cannot answer for it.
class OnlyNewest {
public:
    // Takes the module out of each older set and keeps it with that set's index. Build this after
    // UseChanged, so that the changed copy is already the last set and is the one that keeps its
    // module.
    explicit OnlyNewest(std::string module) : module_(std::move(module)) {
        auto& sets = Lua::ScriptSets();
        // The last set is the newest and is left alone. Written as i + 1, the bound also holds for
        // an empty list, where size() - 1 would wrap round to a huge number.
        for (size_t i = 0; i + 1 < sets.size(); ++i) {
            auto it = sets[i]->ui.modules.find(module_);
            if (it == sets[i]->ui.modules.end()) continue;
            // The reference is moved out before the erase, because erasing destroys the map entry
            // it lived in.
            kept_.emplace_back(i, std::move(it->second));
            sets[i]->ui.modules.erase(it);
        }
    }
    // Puts the entries back by index, so the sets must keep their places while this object lives.
    // As a local of a test body it is gone before TearDown, which may load scripts again.
    ~OnlyNewest() {
        for (auto& [i, ref] : kept_) Lua::ScriptSets()[i]->ui.modules[module_] = std::move(ref);
    }

private:
    std::string module_;
    std::vector<std::pair<size_t, sol::reference>> kept_;
};

// gtest builds a new fixture for each test, so the temporary folder, the save path and the copy
// counter start afresh. The loaded scripts are global and outlive a test, which is why both SetUp
// and TearDown put the shipped ones back.
class MetaTest : public ::testing::Test {
protected:
    void SetUp() override { UseShipped(); }
    void TearDown() override { UseShipped(); }
    static void UseShipped() {
        const fs::path shipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        // Skips the load when the shipped scripts are already in place. After UseChanged the
        // folder is that of a copy, so the comparison fails and the shipped set is loaded again.
        if (Lua::ScriptsFolder != shipped || !Lua::ScriptsLoaded) {
            Lua::ScriptsFolder = shipped;
            ASSERT_TRUE(Lua::LoadScripts().ok);
        }
    }
    // Builds a session on a fresh save with known starting values. All sessions of one test share
    // the same save path, so a second call deletes the file the first session wrote: read that
    // file before calling this again.
    std::unique_ptr<Session> Make(const std::map<std::string, std::string>& args = {}) {
        fs::remove(save);
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.today"] = "20000";
        // Applied after the default day, so a test can pass its own nivo.today.
        for (const auto& [k, v] : args) spec.gameArgs[k] = v;
        auto s = std::make_unique<Session>(false, spec, save.string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).rescueCount = 1;
        // Tests count toasts exactly, so any left from building the session must not be among
        // them.
        Probe(*s).toasts.clear();
        // A fixed view size gives the layout tests known positions and widths to start from.
        Probe(*s).viewW = 1000;
        Probe(*s).viewH = 800;
        return s;
    }
    // Changes one module of a copy of the shipped scripts and makes it the newest set.
    void UseChanged(const std::string& module, const std::string& change) {
        // Each call gets its own folder, the first one scripts-1, so a later change does not
        // overwrite the files of an earlier copy.
        const fs::path root = dir / ("scripts-" + std::to_string(++copies));
        fs::remove_all(root);
        // The copy is taken from the shipped scripts and not from the previous copy, so the
        // changes of two calls in one test do not add up.
        fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts", root, fs::copy_options::recursive);
        const fs::path file = root / (module + ".lua");
        // The shipped module is renamed and a small one takes its place. For "ui/menus" the file
        // ui/menus.lua becomes ui/shipped_menus.lua, and name goes from "ui/shipped_menus" to
        // "ui.shipped_menus" for require. For "trophies", which has no folder part, the prefix is
        // empty and name is "shipped_trophies".
        const std::string kept = "shipped_" + file.stem().string();
        fs::rename(file, file.parent_path() / (kept + ".lua"));
        std::string name = module.substr(0, module.size() - file.stem().string().size()) + kept;
        std::replace(name.begin(), name.end(), '/', '.');
        // The new module loads the shipped table as t, runs the change on it and returns the same
        // table, so whatever the change does not touch keeps its shipped value.
        Vorn::Testing::WriteBytes(file, "local t = require('" + name + "')\n" + change + "\nreturn t\n");
        Lua::ScriptsFolder = root;
        const Lua::ScriptLoadResult r = Lua::LoadScripts();
        ASSERT_TRUE(r.ok) << r.error;
    }
    // Looks a button up by id in the current layout: the first match wins and -1 means there is
    // none. The result is a position, so look it up again after a new layout.
    int32_t Index(const Session& s, const std::string& id) {
        for (size_t i = 0; i < Probe(s).layout.size(); ++i)
            if (Probe(s).layout[i].id == id) return static_cast<int32_t>(i);
        return -1;
    }
    Vorn::Testing::TempDir dir{"nivo-meta"};
    // Made from dir, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path save = dir / "data" / "save.ini";
    int copies = 0;
};

// Each case sets just the saved counts that one feat needs, at the value where it is earned: for
// example daily_best = 7 for feat 12. The whole mask is compared, so a second feat set off by the
// same count would fail the case.
TEST_F(MetaTest, FeatsFromSavedCounts) {
    struct Case {
        int32_t feat;
        std::function<void(NivoSave&)> set;
    } cases[] = {
        {13, [](NivoSave& v) { v.coats = 0x1F; }},
        {14, [](NivoSave& v) { v.fires = v.cabins = v.banners = 3; }},
        {12, [](NivoSave& v) { v.daily_best = 7; }},
        {15, [](NivoSave& v) { v.endless_best = 10; }},
        {7, [](NivoSave& v) { v.valley_wins[7] = 1; }},
        {9, [](NivoSave& v) { v.baths3 = 10; }},
        {11, [](NivoSave& v) { v.pin_wins = 10; }},
    };
    for (const Case& c : cases) {
        auto s = Make();
        // Replaces the values Make put in the save, so that the first check runs on an empty save
        // and must award nothing.
        Probe(*s).save = NivoSave{};
        s->feats.CheckMetaFeats();
        ASSERT_EQ(Probe(*s).save.feats, 0) << c.feat;
        c.set(Probe(*s).save);
        s->feats.CheckMetaFeats();
        EXPECT_EQ(Probe(*s).save.feats, 1 << c.feat) << c.feat;
        // An old count earns its feat once: the next check changes nothing.
        s->feats.CheckMetaFeats();
        // Feat toasts only: a feat may also open a look, with its own toast.
        const auto feats = std::count_if(Probe(*s).toasts.begin(), Probe(*s).toasts.end(), [](const NoticeRecord& n) { return n.key.empty(); });
        EXPECT_EQ(feats, 1) << c.feat;
        EXPECT_EQ(NivoSave::Read(save).feats, 1 << c.feat) << "saved at once";
    }
}

// Each expected mask has one bit per feat. Bits 0 to 3 can be earned in any of these chapters, and
// some chapters add their own: chapter 1 adds bit 4, chapter 2 bit 5 and chapter 7 bit 7. A frozen
// camper on day 5 costs bits 0 and 3 and leaves 0b0110; an instant rescue and a lost game cost
// bits 1 and 2 and leave 0b1001.
TEST_F(MetaTest, FeatsOfAWonRun) {
    struct Case {
        const char* what;
        int32_t chapter;
        std::function<void(Session&)> set;
        int32_t feats;
    } cases[] = {
        {"a clean win of chapter 0", 0, [](Session&) {}, 0b1111},
        {"someone froze, late spring", 0, [](Session& s) { Probe(s).sim.counters.frozen = 1, Probe(s).sim.day = 5; }, 0b0110},
        {"an instant rescue and a lost game", 0, [](Session& s) { ++Probe(s).rescues.insta, ++Probe(s).rescues.lost; }, 0b1001},
        {"wolf pass unbitten", 1, [](Session&) {}, 0b11111},
        {"wolf pass bitten", 1, [](Session& s) { Probe(s).sim.counters.bitten = 2; }, 0b01111},
        {"the lake without plunges", 2, [](Session&) {}, 0b101111},
        {"avalanche ridge buried", 5, [](Session& s) { Probe(s).sim.counters.buried = 1; }, 0b1111},
        {"the long night", 7, [](Session&) {}, 0b10001111},
    };
    for (const Case& c : cases) {
        auto s = Make();
        Probe(*s).playChapter = c.chapter;
        Probe(*s).endlessPlay = false;
        Probe(*s).sim.counters = RunCounters{};
        Probe(*s).sim.day = 3;
        Probe(*s).sim.night = 3;
        Probe(*s).sim.params.no_day = false;
        // The snapshot is taken before the case changes anything, so the rescues it adds count as
        // made during this run.
        Probe(*s).runStartRescues = Probe(*s).rescues;
        c.set(*s);
        // The same run is first reported as not won and must earn nothing, so the feats that
        // follow come from the win alone.
        s->feats.CheckRunFeats(false);
        ASSERT_EQ(Probe(*s).save.feats, 0) << c.what;
        s->feats.CheckRunFeats(true);
        EXPECT_EQ(Probe(*s).save.feats, c.feats) << c.what;
    }
    auto endless = Make();
    Probe(*endless).endlessPlay = true;
    endless->feats.CheckRunFeats(true);
    EXPECT_EQ(Probe(*endless).save.feats, 0);
}

TEST_F(MetaTest, TheEndOfARunAwardsItsFeatsAndKeepsTheBoardScore) {
    auto won = Make({{"nivo.social", "standin"}, {"nivo.screen", "win"}});
    // The nivo.screen argument alone brings the session to the win screen; the test does not call
    // EndRun for this part.
    EXPECT_EQ(Probe(*won).mode, 6);
    EXPECT_EQ(Probe(*won).save.feats & 0b1111, 0b1111) << "a first clean win of chapter 0 on day 1";
    EXPECT_EQ(NivoSave::Read(save).feats, Probe(*won).save.feats);
    bool chapterSent = false;
    // The list may hold several entries for one id, so the loop looks for any entry of chapter 0's
    // achievement with progress 100.
    for (const auto& [id, p] : Probe(*won).substitutes.social.achievements) chapterSent |= p == 100 && id == CurrentData().achievements[0];
    EXPECT_TRUE(chapterSent);

    // Make deletes the save file that the won session wrote, so the checks on that file come
    // first. The board address is on the local machine, and the test looks at the request being
    // under way, not at a reply.
    auto endless = Make({{"nivo.screen", "endless"}, {"nivo.board-url", "http://127.0.0.1:9/api/hollowmere/board"}});
    ASSERT_TRUE(Probe(*endless).endlessPlay);
    Probe(*endless).mode = 1;
    Probe(*endless).sim.counters.nights = 3;
    Probe(*endless).sim.result = 1;
    // The run's three nights must reach the board screen, the pending count in memory, the request
    // and the save file. The last of these lets the score outlive the session if no reply comes.
    endless->EndRun();
    EXPECT_EQ(Probe(*endless).save.feats, 0) << "no run feats for endless runs";
    EXPECT_EQ(endless->leaderboard.boardScreen.lastRunNights, 3);
    EXPECT_EQ(Probe(*endless).save.board_pend_nights, 3);
    EXPECT_TRUE(endless->leaderboard.board->InFlight(BoardClient::Scores));
    EXPECT_EQ(NivoSave::Read(save).board_pend_nights, 3) << "kept in the save until accepted";
}

// CountQuitRun and QuitRun can both be reached for one run. Counted twice, the totals here would
// be 4, 6 and 8 instead of 2, 3 and 4.
TEST_F(MetaTest, AQuitRunCountsOnce) {
    auto s = Make({{"nivo.screen", "endless"}});
    Probe(*s).mode = 1;
    Probe(*s).sim.counters.rescued = 2;
    Probe(*s).sim.counters.built = 3;
    Probe(*s).sim.counters.nights = 4;
    Probe(*s).sim.goals_met = 1;
    // The saved best equals this run's four nights, so the nights alone bring no new record. The
    // tie is decided by goals, 1 against 0.
    Probe(*s).save.endless_best = 4;
    Probe(*s).save.endless_goals = 0;
    s->feats.CountQuitRun();
    s->feats.CountQuitRun();
    EXPECT_EQ(Probe(*s).save.total_rescued, 2);
    EXPECT_EQ(Probe(*s).save.total_built, 3);
    EXPECT_EQ(Probe(*s).save.total_nights, 4);
    EXPECT_EQ(Probe(*s).save.endless_goals, 1) << "as many nights, more goals";
    EXPECT_EQ(Probe(*s).eventCounts["run_quit"], 1);
    EXPECT_EQ(NivoSave::Read(save).total_nights, 4);
    s->QuitRun();
    EXPECT_EQ(Probe(*s).save.total_nights, 4) << "the quit itself counts nothing more";
}

TEST_F(MetaTest, StatEventsGoToTheStatsClient) {
    auto off = Make();
    off->RecordStat("run_win", 1, "", 3);
    EXPECT_TRUE(Probe(*off).stats->Off()) << "automation without a stats address";
    EXPECT_TRUE(Probe(*off).stats->Queued().empty());
    auto s = Make({{"nivo.stats-url", "http://127.0.0.1:9/api/hollowmere/stats"}});
    ASSERT_FALSE(Probe(*s).stats->Off());
    // Two equal events do not make two entries: they share one key whose count goes up to 2.
    s->RecordStat("bonus_opened", 9, "ad", 0);
    s->RecordStat("bonus_opened", 9, "ad", 0);
    // The lookup needs every field to match. Those not set here keep their defaults, so it also
    // shows that RecordStat leaves them at their defaults for this event.
    StatKey key;
    key.name = "bonus_opened";
    key.chapter = 9;
    key.mode = "ad";
    key.b = 0;
    ASSERT_EQ(Probe(*s).stats->Queued().count(key), 1u);
    EXPECT_EQ(Probe(*s).stats->Queued().at(key), 2);
}

// The first value of bonusResult selects the game and the second says whether it was won. The
// tests go through games 2, 1 and 0, and each feeds a feat or a count of its own.
TEST_F(MetaTest, FeatsOfRescueGames) {
    auto s = Make();
    // A 3 of 3 result earns feat 8 and also raises baths3 from 9 to 10. That meets feat 9 in the
    // same call, so the count must go up before the feat is checked.
    s->rescue.bonusResult = {2, true, 3, 3, 0};
    Probe(*s).save.baths3 = 9;
    s->feats.CheckBonusFeats();
    EXPECT_EQ(Probe(*s).save.feats, 1 << 8 | 1 << 9);
    EXPECT_EQ(Probe(*s).save.baths3, 10);
    // The limit for feat 10 is inclusive: 149 misses it and 150 earns it.
    s->rescue.bonusResult = {1, true, 0, 0, 149};
    s->feats.CheckBonusFeats();
    EXPECT_FALSE(Probe(*s).save.feats >> 10 & 1);
    s->rescue.bonusResult = {1, true, 0, 0, 150};
    s->feats.CheckBonusFeats();
    EXPECT_TRUE(Probe(*s).save.feats >> 10 & 1);
    s->rescue.bonusResult = {0, false, 0, 0, 0};
    s->feats.CheckBonusFeats();
    // The wins of games 2 and 1 above did not raise pin_wins either, as it is still 0 here.
    EXPECT_EQ(Probe(*s).save.pin_wins, 0) << "a lost game counts nothing";
    s->rescue.bonusResult.won = true;
    s->feats.CheckBonusFeats();
    EXPECT_EQ(Probe(*s).save.pin_wins, 1);
}

TEST_F(MetaTest, MilestonesAnnounceEachTierOnce) {
    auto s = Make();
    Probe(*s).save.total_rescued = 50;  // the first two goals of the first milestone
    s->feats.CheckLiveMilestones();
    // mission_seen counts the tiers already announced, apart from mission, which counts those
    // claimed. One check that passes two goals moves it by 2 and gives one toast for each, and
    // saving it keeps the next session from announcing them again.
    EXPECT_EQ(Probe(*s).save.mission_seen[0], 2);
    ASSERT_EQ(Probe(*s).toasts.size(), 2u);
    for (const NoticeRecord& n : Probe(*s).toasts) {
        EXPECT_EQ(n.value, 50);
        EXPECT_EQ(n.icon, 9);  // person
    }
    s->feats.CheckLiveMilestones();
    EXPECT_EQ(Probe(*s).toasts.size(), 2u);
    EXPECT_EQ(NivoSave::Read(save).mission_seen[0], 2);
}

TEST_F(MetaTest, EndlessTenEarnedDuringTheRun) {
    auto s = Make({{"nivo.screen", "endless"}});
    ASSERT_TRUE(Probe(*s).runActive);
    ASSERT_TRUE(Probe(*s).endlessPlay);
    Probe(*s).mode = 1;
    // CheckLiveMilestones also looks at the night of the running endless game, so feat 15 arrives
    // at night 10 and not only through the saved best. Night 9 is just short.
    Probe(*s).sim.night = 9;
    s->feats.CheckLiveMilestones();
    EXPECT_FALSE(Probe(*s).save.feats >> 15 & 1);
    Probe(*s).sim.night = 10;
    s->feats.CheckLiveMilestones();
    EXPECT_TRUE(Probe(*s).save.feats >> 15 & 1);
    EXPECT_EQ(Probe(*s).sim.result, 0) << "before the run ends";
}

// A valid claim pays, moves the claimed count on and plays two cues. A refused one leaves the
// whole save as it was and plays a single tap.
TEST_F(MetaTest, ClaimsPayOnceAndBadIdsClaimNothing) {
    auto s = Make();
    s->trophies.OpenTrophies();
    // A reference into the newest script set. It stays usable here because this test loads no
    // other scripts.
    const Milestone& first = NewestScripts().trophies.milestones[0];
    // Three tiers are already claimed, so the next one has index 3. The total is put exactly on
    // goals[3], which is enough to claim it, and rewards[3] is what gets paid.
    Probe(*s).save.mission[0] = 3;
    Probe(*s).save.total_rescued = first.goals[3];
    const int32_t before = Probe(*s).save.embers;
    s->feats.Claim("claim:0");
    EXPECT_EQ(Probe(*s).save.mission[0], 4);
    EXPECT_FALSE(Probe(*s).save.MissionReady(0)) << "the card shows no claim";
    EXPECT_EQ(Probe(*s).save.embers, before + first.rewards[3]);
    EXPECT_EQ(Probe(*s).cueLog, (std::vector<std::string>{"build_pack", "kindle"}));
    EXPECT_EQ(NivoSave::Read(save).mission[0], 4);

    // Only feat 0 is earned, so "feat:1" below is a well-formed id that must still be refused.
    Probe(*s).save.feats = 0b1;
    const NivoSave kept = Probe(*s).save;
    // The ids cover a tier already claimed, a missing number, an index past the 7 milestones or 16
    // feats, a minus or plus sign, a trailing letter, a leading space, a number too large for 32
    // bits and an unknown kind.
    for (const char* id : {"claim:0", "claim:", "claim:7", "claim:-1", "claim:1x", "claim: 1", "claim:99999999999", "feat:16",
                           "feat:abc", "feat:1", "feat:+0", "gift:0"}) {
        Probe(*s).cueLog.clear();
        s->feats.Claim(id);
        EXPECT_EQ(Probe(*s).save, kept) << id;
        EXPECT_EQ(Probe(*s).cueLog, std::vector<std::string>{"ui_tap"}) << id;
    }
    s->feats.Claim("feat:0");
    EXPECT_EQ(Probe(*s).save.feats_claimed, 1);
    EXPECT_EQ(Probe(*s).save.embers, kept.embers + NewestScripts().trophies.feats[0].reward);
    Probe(*s).cueLog.clear();
    s->feats.Claim("feat:0");
    EXPECT_EQ(Probe(*s).cueLog, std::vector<std::string>{"ui_tap"});
}

TEST_F(MetaTest, ClaimBurstsSizedByTheReward) {
    // Lua counts from 1, so t.feats[1] is the feat claimed as "feat:0" and t.feats[2] the one
    // claimed as "feat:1".
    UseChanged("trophies", "t.feats[1].reward = 5\nt.feats[2].reward = 1000");
    auto s = Make();
    Probe(*s).save.feats = 0b11;
    s->trophies.OpenTrophies();
    s->feats.Claim("feat:0");
    // The number of embers does not follow the reward one for one: a reward of 5 sends 8, and one
    // of 1000 sends 24.
    EXPECT_EQ(Probe(*s).embers.size(), 8u);
    Probe(*s).embers.clear();
    s->feats.Claim("feat:1");
    ASSERT_EQ(Probe(*s).embers.size(), 24u);
    const UiButton& b = Probe(*s).layout[static_cast<size_t>(Index(*s, "feat:1"))];
    const auto [targetX, targetY] = s->EmberTarget();
    EXPECT_DOUBLE_EQ(targetY, Probe(*s).menus.bar.y + Probe(*s).menus.bar.h / 2) << "the ember pill on the top bar";
    for (size_t k = 0; k < Probe(*s).embers.size(); ++k) {
        const FlyingEmber& e = Probe(*s).embers[k];
        EXPECT_DOUBLE_EQ(e.startX, b.x + b.w / 2);
        // Each ember first bursts to a point between 10 and 36 from the button's centre; the extra
        // 0.01 is for rounding.
        EXPECT_NEAR(std::hypot(e.burstX - e.startX, e.burstY - e.startY), 23, 13.01);
        EXPECT_DOUBLE_EQ(e.targetX, targetX);
        EXPECT_DOUBLE_EQ(e.targetX, Probe(*s).menus.bar.x + Probe(*s).menus.bar.w - 30);
        // The embers leave one after another: the first at once, the last of the 24 with a delay
        // of 23 * 0.025 = 0.575.
        EXPECT_DOUBLE_EQ(e.delay, k * 0.025);
    }
}

TEST_F(MetaTest, SocialScoresAndAchievements) {
    // This is feat 9 counted from 0. Without its count the goal reads as 0, which an empty save
    // already meets, so its progress must come out as 100.
    UseChanged("trophies", "t.feats[10].count = nil");
    auto s = Make({{"nivo.social", "standin"}});
    s->feats.SubmitSocialScores();
    EXPECT_TRUE(Probe(*s).substitutes.social.scores.empty()) << "scores of 0 are never sent";
    bool bathFull = false;
    for (const auto& [id, p] : Probe(*s).substitutes.social.achievements) bathFull |= id == "feat_bath_master" && p == 100;
    EXPECT_TRUE(bathFull) << "a goal of 0 is met";
    Probe(*s).save.endless_best = 3;
    s->feats.SubmitSocialScores();
    // The second call sends nothing, since 3 has already gone out; the list still has one entry.
    s->feats.SubmitSocialScores();
    ASSERT_EQ(Probe(*s).substitutes.social.scores.size(), 1u);
    EXPECT_EQ(Probe(*s).substitutes.social.scores[0], (std::pair<std::string, long long>{"nivo_endless", 3}));
    Probe(*s).save.endless_best = 2;
    s->feats.SubmitSocialScores();
    EXPECT_EQ(Probe(*s).substitutes.social.scores.size(), 1u) << "never less than already sent";
}

TEST_F(MetaTest, NothingWhileTheProgressGuardIsSet) {
    auto s = Make({{"nivo.social", "standin"}});
    s->trophies.OpenTrophies();
    // Set after OpenTrophies, and from here each call must return before it does anything. Even
    // the tap of a refused claim is absent, as the empty cueLog shows.
    s->feats.progressGuard = true;
    // These values would otherwise have an effect: daily_best is past the 7 of feat 12,
    // endless_best is a score to send, and feat 0 is earned and ready to claim.
    Probe(*s).save.daily_best = 9;
    Probe(*s).save.total_rescued = 1000;
    Probe(*s).save.endless_best = 5;
    Probe(*s).save.feats = 1;
    const NivoSave kept = Probe(*s).save;
    s->feats.CheckMetaFeats();
    s->feats.CheckLiveMilestones();
    s->feats.AwardFeat(3);
    s->feats.Claim("feat:0");
    s->feats.SubmitSocialScores();
    s->feats.TrophyToast(-1, 0, 2);
    EXPECT_EQ(Probe(*s).save, kept);
    EXPECT_TRUE(Probe(*s).toasts.empty());
    EXPECT_TRUE(Probe(*s).substitutes.social.scores.empty());
    EXPECT_TRUE(Probe(*s).cueLog.empty());
}

TEST_F(MetaTest, TrophyToastsAndTheirStandBys) {
    auto s = Make();
    // The arguments are milestone, value and feat, and -1 marks the one of the two that does not
    // apply.
    s->feats.TrophyToast(-1, 0, 20);
    s->feats.TrophyToast(9, 5, -1);
    ASSERT_EQ(Probe(*s).toasts.size(), 2u);
    EXPECT_EQ(Probe(*s).toasts[0].icon, Ui::IconMoon) << "a feat past the icons takes the last feat's";
    EXPECT_EQ(Probe(*s).toasts[1].icon, Ui::IconSun) << "a milestone past the icons takes the last milestone's";
    EXPECT_EQ(Probe(*s).toasts[1].value, 5);
    // Both changed functions return too little: the toast gives a title but no line, and the card
    // gives art but no eyebrow. That makes the set fail while its answer is being read, not while
    // the function runs.
    UseChanged("ui/menus", "t.toasts.feat = function() return 'only a title' end\n"
                           "t.chapters.card = function(v, n) return { art = 1 } end");
    // Without this an older set with a working menus module would answer, and the stand-by texts
    // would not be reached.
    const OnlyNewest only("menus");
    Probe(*s).toasts.clear();
    s->feats.TrophyToast(-1, 0, 15);
    s->feats.TrophyToast(-1, 0, 20);
    ASSERT_EQ(Probe(*s).toasts.size(), 2u);
    EXPECT_EQ(Probe(*s).toasts[0].title, "Long Winter") << "the stand-by names the feat from the game data";
    EXPECT_EQ(Probe(*s).toasts[1].title, "") << "past the data's list the stand-by names nothing";
    EXPECT_EQ(Probe(*s).toasts[1].icon, Ui::IconMoon);
    EXPECT_NE(s->gate.lastUiError.find("toasts line: expected a string, got nil"), std::string::npos) << s->gate.lastUiError;
    const UiChapterCard card = s->gate.ChapterCardUi(3);
    EXPECT_EQ(card.name, "Script error");
    // The stand-by card shows the error itself as its line and is locked, so a broken script is
    // visible on the screen.
    EXPECT_EQ(card.line, s->gate.lastUiError);
    EXPECT_NE(card.line.find("chapters.card(3).eyebrow: expected a string, got nil"), std::string::npos) << card.line;
    EXPECT_EQ(card.art, 1) << "what the failing set read stays";
    EXPECT_TRUE(card.locked);
    EXPECT_EQ(card.play, "Locked");
    EXPECT_EQ(card.playIcon, Ui::IconLock);
}

TEST_F(MetaTest, HearthStandBysNameTheScriptError) {
    auto s = Make();
    const HItem item{2, 1, ""};
    const HInfo good = s->gate.HearthInfo(item);
    EXPECT_EQ(good.name, "Blue Flame");
    ASSERT_FALSE(s->gate.HearthSheetUi(item, good).buttons.empty());
    // The four functions fail in different ways: info raises an error, card lacks fields, sheet
    // gives an empty button list, and items has a number as its second entry.
    UseChanged("ui/hearth", "t.info = function() error('no info') end\nt.card = function() return { chip = 'x' } end\n"
                            "t.sheet = function() return { buttons = {} } end\nt.items = function() return { { kind = 0, i = 0 }, 5 } end");
    const OnlyNewest only("hearth");
    const HInfo info = s->gate.HearthInfo(item);
    EXPECT_EQ(info.name, "Script error");
    EXPECT_TRUE(info.locked);
    EXPECT_NE(info.desc.find("no info"), std::string::npos) << info.desc;
    EXPECT_EQ(info.lockText, info.desc);
    const HCardUi card = s->gate.HearthCardUi(item, info);
    EXPECT_EQ(card.chip, "?");
    // One colour channel is compared for each of the two stand-by colours, cream for the fill and
    // terra for the ink.
    EXPECT_EQ(card.fill.r, Ui::Cream.r);
    EXPECT_EQ(card.ink.g, Ui::Terra.g);
    const HSheetUi sheet = s->gate.HearthSheetUi(item, info);
    // The sheet still gets its close button, shown as primary but disabled, and the error goes
    // into the status text.
    ASSERT_EQ(sheet.buttons.size(), 1u);
    EXPECT_EQ(sheet.buttons[0].id, "sheetClose");
    EXPECT_EQ(sheet.buttons[0].label, "Close");
    EXPECT_TRUE(sheet.buttons[0].primary && sheet.buttons[0].disabled);
    EXPECT_NE(sheet.status.find("sheet(2, 1).buttons: expected 1 to 2 entries, got 0"), std::string::npos) << sheet.status;
    const std::vector<HItem> items = s->gate.HearthItems(0);
    ASSERT_EQ(items.size(), 1u) << "the entries read before the failure stay";
}

TEST_F(MetaTest, TrophiesLayout) {
    auto s = Make();
    struct Case {
        // The content is 32 narrower than the view, so 732 leaves 700, the smallest width with two
        // milestone columns, and 731 leaves 699 and gets one.
        double width;
        int columns;
    } cases[] = {{732, 2}, {731, 1}};
    for (const Case& c : cases) {
        Probe(*s).viewW = c.width;
        s->trophies.OpenTrophies();
        ASSERT_EQ(Probe(*s).content.w, c.width - 32);
        // Two cards with the same y stand side by side, which means two columns.
        const bool sideBySide = s->trophies.trophiesScreen.milestoneRects[1].y == s->trophies.trophiesScreen.milestoneRects[0].y;
        EXPECT_EQ(sideBySide ? 2 : 1, c.columns) << c.width;
    }
    // The feat grid goes from 6 columns at a content width of 980 down to 2 at 168.
    Probe(*s).viewW = 980 + 32;
    s->trophies.LayoutTrophies();
    EXPECT_EQ(s->trophies.trophiesScreen.featColumns, 6);
    Probe(*s).viewW = 200;
    s->trophies.LayoutTrophies();
    EXPECT_EQ(s->trophies.trophiesScreen.featColumns, 2);
    // The shipped screen has a leaderboard link: one row of links above the milestones.
    Probe(*s).viewW = 1000;
    s->trophies.LayoutTrophies();
    EXPECT_EQ(Index(*s, "back"), 0);
    EXPECT_EQ(Index(*s, "board"), 1);
    // This is 202. Without the link row it is 132, so the row takes 58 and a gap of 12.
    EXPECT_EQ(s->trophies.trophiesScreen.milestoneRects[0].y, 84 + 12 + 4 + 12 + 58 + 32);
    // Back, board, 7 milestones and 16 feats make 25 buttons.
    EXPECT_EQ(Probe(*s).layout.size(), 1 + 1 + 7 + 16u);

    // Wraps the shipped function and drops one field from its result. The layout asks the newest
    // scripts on each call, so the open screen changes without being opened again.
    UseChanged("ui/menus", "local screen = t.trophies.screen\n"
                           "t.trophies.screen = function(v) local r = screen(v); r.leaderboard = nil; return r end");
    s->trophies.LayoutTrophies();
    EXPECT_EQ(s->trophies.trophiesScreen.trophiesText.title, "Trophies");
    EXPECT_EQ(Index(*s, "board"), -1);
    EXPECT_EQ(s->trophies.trophiesScreen.milestoneRects[0].y, 84 + 12 + 4 + 32) << "right under the header";

    // Here the result lacks fields and has an unknown one. With no older set to turn to, the texts
    // become empty, but the back button and the 23 cards do not depend on them.
    UseChanged("ui/menus", "t.trophies.screen = function(v) return { title = 'x', nosuch = 1 } end");
    const OnlyNewest only("menus");
    s->trophies.LayoutTrophies();
    EXPECT_EQ(s->trophies.trophiesScreen.trophiesText.title, "");
    EXPECT_EQ(s->trophies.trophiesScreen.trophiesText.summary, "");
    EXPECT_EQ(Probe(*s).layout.size(), 1 + 7 + 16u) << "the cards are still laid out";
}

TEST_F(MetaTest, AReadyMilestoneTakesTheFocusOnOpen) {
    auto s = Make();
    Probe(*s).save.total_built = 20;  // milestone 2's first goal
    // Focus is checked here as it is with keys in use. A milestone ready to claim takes it; once
    // the total is back at 0, an earned and unclaimed feat does.
    Probe(*s).keysInUse = true;
    s->trophies.OpenTrophies();
    ASSERT_GE(Probe(*s).focusIndex, 0);
    EXPECT_EQ(Probe(*s).layout[static_cast<size_t>(Probe(*s).focusIndex)].id, "claim:2");
    Probe(*s).save.total_built = 0;
    Probe(*s).save.feats = 1 << 4;
    s->trophies.OpenTrophies();
    EXPECT_EQ(Probe(*s).layout[static_cast<size_t>(Probe(*s).focusIndex)].id, "feat:4");
}

TEST_F(MetaTest, BoardNames) {
    UseChanged("ui/board", "t.name = function(v, a, b, c) return a .. '-' .. b .. '-' .. c end");
    auto s = Make();
    // The first 18 hex digits are read as three numbers of 6 digits each and passed to the
    // script's name function. The changed script joins them with dashes, so the test sees exactly
    // what was passed.
    Probe(*s).save.player_id = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* option;
        const char* name;
    } cases[] = {
        {"Ice Fox", "Ice Fox"},
        {"!!! ?? ,,", "74565-6785451-13496065"},  // 0x012345, 0x6789ab, 0xcdef01
        {"...", "..."},
        {"", "74565-6785451-13496065"},
        {"a", "74565-6785451-13496065"},  // one letter is too little
    };
    for (const Case& c : cases) {
        s->leaderboard.boardScreen.boardNameOption = c.option;
        EXPECT_EQ(s->leaderboard.BoardName(), c.name) << c.option;
    }
    // The earlier changed copy is still an older set with a working name function, so OnlyNewest
    // has to take its module away before the built-in name can show.
    UseChanged("ui/board", "t.name = function(v, a, b, c) error('no names today') end");
    const OnlyNewest only("board");
    s->leaderboard.boardScreen.boardNameOption = "!!!";
    EXPECT_EQ(s->leaderboard.BoardName(), "Camper");
}

TEST_F(MetaTest, BoardScopesAndReturningToTrophies) {
    auto s = Make({{"nivo.board-url", "http://127.0.0.1:9/api/hollowmere/board"}});
    ASSERT_FALSE(s->leaderboard.boardScreen.boardDisabled);
    // A lower view makes the trophies long enough to scroll past 120, the position that must come
    // back when the board closes.
    Probe(*s).viewH = 600;
    s->trophies.OpenTrophies();
    ASSERT_GT(Probe(*s).scrollLimit, 120);
    Probe(*s).scroll = 120;
    s->leaderboard.OpenBoard();
    EXPECT_EQ(Probe(*s).screen, "board");
    EXPECT_EQ(s->leaderboard.boardScreen.boardScope, 0);
    EXPECT_TRUE(s->leaderboard.board->InFlight(BoardClient::Week));
    int32_t serial = Probe(*s).screenSerial;
    // The scope is held to 0 or 1, so -1 becomes 0 and 5 becomes 1. An unchanged screenSerial
    // shows that the screen was not built again.
    s->leaderboard.BoardScope(-1);
    EXPECT_EQ(Probe(*s).screenSerial, serial) << "-1 is the week, already shown";
    s->leaderboard.BoardScope(5);
    EXPECT_EQ(s->leaderboard.boardScreen.boardScope, 1);
    EXPECT_TRUE(s->leaderboard.board->InFlight(BoardClient::All));
    serial = Probe(*s).screenSerial;
    s->leaderboard.BoardScope(1);
    EXPECT_EQ(Probe(*s).screenSerial, serial) << "the same scope twice does not refetch";
    s->CloseBoard();
    EXPECT_EQ(Probe(*s).screen, "trophies");
    EXPECT_EQ(Probe(*s).scroll, 120);
}

TEST_F(MetaTest, HapticTicksAndRumble) {
    auto s = Make();
    std::vector<int> sent;
    // The hook is global and holds a reference to the local list, so it must be cleared before the
    // test ends. The checks in between are EXPECTs, which do not leave the function when they
    // fail.
    Vorn::Input::HapticHook() = [&](int strength) { sent.push_back(strength); };
    Probe(*s).clock = 10;
    s->Haptic(0);
    Probe(*s).clock = 10.05;
    s->Haptic(0);  // too soon after the last light tick
    s->Haptic(1);
    s->Haptic(2);
    Probe(*s).clock = 10.2;
    s->Haptic(0);
    // Rumble turns two motor strengths into one of the three ticks: 0.2 and 0.65 give 2, 0.3 and
    // 0.0 give 1, 0.1 and 0.2 give 0. That last light tick is sent at the same clock as the
    // Haptic(0) before it, so the pause between light ticks does not hold it back.
    s->Rumble(0.2, 0.65);
    s->Rumble(0.3, 0.0);
    s->Rumble(0.1, 0.2);
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 2, 0, 2, 1, 0}));
    Probe(*s).user.vibration = false;
    s->Haptic(2);
    s->Rumble(1, 1);
    EXPECT_EQ(sent.size(), 7u);
    Vorn::Input::HapticHook() = nullptr;
}

TEST_F(MetaTest, FeatChips) {
    auto s = Make();
    const UiChip locked = s->gate.FeatChipUi(3);
    EXPECT_EQ(locked.chip, "Locked");
    EXPECT_EQ(locked.icon, 13);
    // Only the icon name is unknown, yet the stand-by replaces the good chip text too: it reads
    // "?" and not "x".
    UseChanged("ui/menus", "t.trophies.feat = function(v, n) return { chip = 'x', icon = 'nosuch', fill = 'ink', ink = 'ink' } end");
    const OnlyNewest only("menus");
    const UiChip standby = s->gate.FeatChipUi(3);
    EXPECT_EQ(standby.chip, "?");
    EXPECT_EQ(standby.icon, 0);
    EXPECT_NE(s->gate.lastUiError.find("trophies.feat(3).icon"), std::string::npos) << s->gate.lastUiError;
}

TEST_F(MetaTest, NearestIndexSteps) {
    auto s = Make();
    const std::vector<double> list{0, 0.5, 1};
    struct Case {
        double x;
        int32_t step;
        double want;
    } cases[] = {
        {0.74, 0, 1}, {1, 0, 0}, {0.25, 1, 0.5}, {0.25, -1, 0}, {0, -1, 0}, {1, 1, 1}, {-5, 2, 1}, {0.5, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(s->settingsScreen.NearestIndex(list, c.x, c.step), c.want) << c.x << " " << c.step;
    EXPECT_EQ(s->settingsScreen.NearestIndex({}, 0.3, 1), 0.3) << "an empty list returns x";
    UseChanged("ui/settings", "t.tabs = { { name = 'A', icon = 'gear' }, { name = 'B', icon = 'gear' }, { name = 'C', icon = 'pad' } }");
    std::vector<std::string> names;
    for (const UiTabName& t : s->settingsScreen.SettingsTabNames()) names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

// The word before the colon sets the tier: chapter gives 2, board 1 and other words 3. Case
// matters, so "Chapter:3" counts as another word. The number is read more loosely than in Claim:
// "chapter:2x" and "chapter: +4" get other icons than plain "chapter".
TEST_F(MetaTest, MedalTexts) {
    struct Case {
        const char* text;
        int tier, icon;
    } cases[] = {
        {"chapter:3", 2, 15},  {"chapter:12", 2, 3}, {"chapter", 2, 11},  {"Chapter:3", 3, 14}, {"feat:abc", 3, 12},
        {"chapter:2x", 2, 29}, {"board:-2", 1, 8},   {"board:1", 1, 24},  {"x:99", 3, 8},      {"chapter: +4", 2, 19},
    };
    for (const Case& c : cases) {
        const MedalChoice m = ReadMedal(c.text);
        EXPECT_EQ(m.tier, c.tier) << c.text;
        EXPECT_EQ(m.icon, c.icon) << c.text;
    }
}

}  // namespace
}  // namespace Nivo

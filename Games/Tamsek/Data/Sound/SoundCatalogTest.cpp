/*
 * Covers three layers of cue sounds, from fixed tables to live state. The catalogue tests pin
 * indexes, default sounds and the two voice sets. The SoundFor test feeds events to a player and
 * expects a customer's voice or the default. The observer tests arm a CueObserver on a hand-built
 * Sim, change its fields and poll for the feedback cues that follow; arming comes first because it
 * sets the state that later polls are compared with.
 */
#include <gtest/gtest.h>

#include "Games/Tamsek/Data/Sound/FeedbackPlayer.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Data/Sound/SoundTestSupport.h"
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"

namespace Tamsek {
namespace {

using Testing::BatchStation;

// Pins the positions at the edges of the groups, such as 42 and 48 for the chef's voices and 60
// for the end of the list, so a name inserted or dropped in between shows up here.
TEST(SoundCatalog, FixedIndexesAndOptionalMark) {
    const auto& names = SoundCatalog();
    ASSERT_EQ(names.size(), 61u);
    EXPECT_EQ(names[16], "amb_room");
    EXPECT_EQ(names[23], "music_kitchen");
    EXPECT_EQ(names[42], "?voices/chef_open");
    EXPECT_EQ(names[48], "?voices/chef_restored");
    EXPECT_EQ(names[49], "feedback_step");
    EXPECT_EQ(names[60], "?ui_tick");
    EXPECT_EQ(FindSound("pickup"), 0);
    EXPECT_EQ(FindSound("ui_star"), 59);
    EXPECT_EQ(FindSound("?ui_star"), 59);
    EXPECT_EQ(FindSound("ui_sta"), -1);
    EXPECT_EQ(FindSound("voices/chef_fire"), 45);
    EXPECT_EQ(FindSound(""), -1);
}

// Together the checks cover all 26 kinds. 26 is the first one past the table, and -1 tests the
// lower bound.
TEST(SoundCatalog, DefaultCueSounds) {
    EXPECT_EQ(CueSound(12), -1);
    EXPECT_EQ(CueSound(26), -1);
    EXPECT_EQ(CueSound(255), -1);
    EXPECT_EQ(CueSound(-1), -1);
    for (int kind : {6, 9, 14}) EXPECT_EQ(CueSound(kind), 6) << kind;
    for (int kind : {15, 18, 20}) EXPECT_EQ(CueSound(kind), 14) << kind;
    const std::pair<int, int> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 10}, {7, 13}, {8, 5},
                                         {10, 11}, {11, 7}, {13, 9}, {16, 12}, {17, 15}, {19, 51}, {21, 25},
                                         {22, 9}, {23, 28}, {24, 29}, {25, 55}};
    for (auto [kind, sound] : table) EXPECT_EQ(CueSound(kind), sound) << kind;
}

// Voice lines are 19 to 22, 24 and 30 to 48, so 4 + 1 + 19 = 24. Chef lines are 32, 38, 40 and 42
// to 48, so 3 + 7 = 10, each of which must also be a voice line.
TEST(SoundCatalog, VoiceAndChefLineSets) {
    int voices = 0, chefs = 0;
    for (int i = 0; i < 61; ++i) {
        voices += IsVoiceLine(i);
        chefs += IsChefLine(i);
        if (IsChefLine(i)) EXPECT_TRUE(IsVoiceLine(i)) << i;
    }
    EXPECT_EQ(voices, 24);
    EXPECT_EQ(chefs, 10);
    EXPECT_FALSE(IsVoiceLine(23));
}

TEST(SoundFor, CustomerVoicesInsteadOfDefaults) {
    auto device = Testing::OfflineDevice();
    FeedbackSession session;
    FeedbackPlayer player(*device, session);
    DataSet data;
    for (const char* id : {"tea", "ful_sandwich", "taameya_sandwich", "koshary"}) {
        RecipeDef r;
        r.id = id;
        data.recipes.push_back(r);
    }
    Sim sim;
    sim.data = &data;
    auto customer = [&](int32_t id, std::vector<int32_t> recipes) {
        Customer c;
        c.id = id;
        // An order line names its recipe by position in data.recipes: 0 is tea, 1 ful, 2 taameya
        // and 3 koshary.
        for (int32_t r : recipes) c.lines.push_back(OrderLine{r});
        sim.customers.push_back(c);
    };
    customer(1, {0, 1});  // tea first, a sandwich second
    customer(2, {3});
    customer(3, {});
    customer(4, {1});
    customer(5, {2});
    // The player keeps a pointer to sim, which therefore has to outlive its use below.
    player.sim = &sim;

    struct Case { uint8_t kind; int32_t a, b; int sound; };
    const Case cases[] = {
        {EvServed, 3, 5, kSoundShukran}, {EvServed, 4, 5, 5}, {EvServed, 3, 0, 5}, {EvServed, 0, 1, kSoundShukran},
        {EvWalkout, 7, 0, kSoundAngry}, {EvWalkout, 8, 0, 7}, {EvWalkout, -4, 0, kSoundAngry}, {EvWalkout, 5, 0, kSoundAngry},
        {EvArrived, 1, 0, kSoundTea}, {EvArrived, 2, 0, 11}, {EvArrived, 3, 0, 11}, {EvArrived, 4, 0, kSoundFul},
        {EvArrived, 5, 0, kSoundFalafel}, {EvArrived, 99, 0, 11},
        {EvIncident, 4, 0, kSoundSpill}, {EvIncident, 3, 0, 9},
        {EvHearts, 0, 0, -1}, {EvPickup, 0, 0, 0},
    };
    // Arrivals are decided by the first line alone: customer 1 gets the tea voice although a
    // sandwich follows. Koshary, an order with no lines and the unknown id 99 all fall back to 11,
    // "order_in". For walkouts the result changes between 7, the angry voice, and 8, the default.
    for (const Case& c : cases) {
        SimEvent e;
        e.kind = c.kind;
        e.a = c.a;
        e.b = c.b;
        EXPECT_EQ(player.SoundFor(e), c.sound) << int(c.kind) << " " << c.a << " " << c.b;
    }
    EXPECT_EQ(SoundCatalog()[size_t(kSoundSpill)], "?spill_splash");
    EXPECT_EQ(SoundCatalog()[size_t(kSoundShukran)], "v_shukran");
}

// ---- cue observer ----

struct ObserverFixture : ::testing::Test {
    DataSet data;
    Sim sim;
    CueObserver observer;
    // sim points at the fixture's own data, so a test can change data.shift after this and the
    // observer reads the new value.
    void SetUp() override { sim.data = &data; }
};

TEST_F(ObserverFixture, TutorialStepsAndCompletion) {
    // Arming at step 3 makes that the baseline, so only the move to 4 is heard. Reaching 9 gives
    // the completion cue in place of a step cue.
    data.shift.tutorial = true;
    sim.tutorialStep = 3;
    observer.Arm(sim);
    sim.tutorialStep = 4;
    sim.tick = 1;
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CueStep});
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
    sim.tutorialStep = 9;
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CueComplete});
    // Outside the tutorial a step change is silent.
    data.shift.tutorial = false;
    sim.tutorialStep = 10;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
}

TEST_F(ObserverFixture, JoiningMidBatchReplaysNothing) {
    sim.stations.push_back(BatchStation(7, 0));
    sim.stations[0].triedBits = 0b001;
    sim.stations[0].hitBits = 0b001;
    sim.tick = 200;  // cue 1 (due at 180) passed unjudged before we joined
    observer.Arm(sim);
    // Bit n of marks stands for cue n being dealt with. Bit 0 comes from the answer already given
    // and bit 1 from the expired cue; bit 2 stays clear because the third cue can still be played.
    EXPECT_EQ(observer.stations[0].marks, 0b011);
    sim.tick = 201;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
}

TEST_F(ObserverFixture, ThreeHitsInOnePollAreOneBonus) {
    sim.stations.push_back(BatchStation(1, 0));
    observer.Arm(sim);
    sim.tick = 10;
    // Three new hits found by the same poll give one bonus cue rather than three perfect ones, and
    // all three are marked, so the next poll is silent.
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b111;
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CueBonus});
    sim.tick = 11;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
}

TEST_F(ObserverFixture, HitThenExpiredMissOnce) {
    sim.stations.push_back(BatchStation(1, 0));
    observer.Arm(sim);
    sim.tick = 50;
    // A bit in triedBits says the cue was judged, and the same bit in hitBits that it was a hit;
    // both together give the perfect cue.
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b001;
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CuePerfect});
    // Cue 1 is due at 10 + 20 + 50 + 100 = 180: still pending at 180, expired at 181.
    EXPECT_EQ(CueDueTick(sim.stations[0], 1), 180);
    sim.tick = 180;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
    sim.tick = 181;
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CueMiss});
    sim.tick = 182;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
}

TEST_F(ObserverFixture, LeavingTheMinigameLetsNoCueExpire) {
    sim.stations.push_back(BatchStation(1, 0));
    observer.Arm(sim);
    sim.tick = 10;
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b001;
    EXPECT_EQ(observer.Poll(sim, 0), std::vector<int>{CuePerfect});
    // With no chef at the station, time alone no longer turns a pending cue into a miss.
    sim.stations[0].cueChef = -1;
    sim.tick = 1000;  // cues 1 and 2 are long past their limits, but nobody plays them
    EXPECT_TRUE(observer.Poll(sim, 0).empty());
    sim.stations[0].triedBits = 0b011;  // an answer the helper gave before leaving still counts
    EXPECT_EQ(observer.Poll(sim, 0), std::vector<int>{CueMiss});
}

TEST_F(ObserverFixture, OtherChefsBatchIsSilentButMarked) {
    sim.stations.push_back(BatchStation(1, 1));
    observer.Arm(sim);
    sim.tick = 10;
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b001;
    EXPECT_TRUE(observer.Poll(sim, 2).empty());
    // The mark is set even though the filter held the cue back. Without it, the poll for chef 1
    // below would report the old hit as new.
    EXPECT_EQ(observer.stations[0].marks, 0b001);
    sim.tick = 11;
    EXPECT_TRUE(observer.Poll(sim, 1).empty());  // switching the filter replays nothing
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b011;
    EXPECT_EQ(observer.Poll(sim, 1), std::vector<int>{CuePerfect});
}

TEST_F(ObserverFixture, NewBatchClearsMarks) {
    sim.stations.push_back(BatchStation(1, 0));
    observer.Arm(sim);
    sim.tick = 10;
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b001;
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CuePerfect});
    // A different batch number starts the marks afresh. Had bit 0 stayed marked from batch 1, the
    // judgement below would be taken as already heard and the miss would be lost.
    sim.stations[0] = BatchStation(2, 0);
    sim.stations[0].cueStart = 11;
    sim.tick = 12;
    sim.stations[0].triedBits = 0b001;  // judged, not a hit
    EXPECT_EQ(observer.Poll(sim, -1), std::vector<int>{CueMiss});
}

TEST_F(ObserverFixture, ReArmsOnAnotherStationCountOrEarlierTick) {
    sim.stations.push_back(BatchStation(1, 0));
    observer.Arm(sim);
    sim.tick = 10;
    // The station count no longer matches the armed one, so this poll takes a new baseline. The
    // hit set alongside is marked without a sound.
    sim.stations.push_back(BatchStation(1, 0));
    sim.stations[0].triedBits = sim.stations[0].hitBits = 0b001;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
    EXPECT_EQ(observer.stations.size(), 2u);
    EXPECT_EQ(observer.stations[0].marks, 0b001);
    // Going from tick 10 back to 5 also forces a new baseline, which swallows the second station's
    // hit.
    sim.tick = 5;
    sim.stations[1].triedBits = sim.stations[1].hitBits = 0b001;
    EXPECT_TRUE(observer.Poll(sim, -1).empty());
    EXPECT_EQ(observer.lastTick, 5);
    // An observer that was never armed arms itself on its first poll and reports nothing from it.
    CueObserver fresh;
    EXPECT_TRUE(fresh.Poll(sim, -1).empty());
    EXPECT_TRUE(fresh.armed);
}

}  // namespace
}  // namespace Tamsek

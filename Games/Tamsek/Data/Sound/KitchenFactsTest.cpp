// The sound code's reading of a real kitchen: a hands-on lesson's steps, the football kid's
// scolding, and a fire that warns, burns and is sprayed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Games/Tamsek/Data/Sound/FeedbackPlayer.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Data/Sound/SoundTestSupport.h"
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek {
namespace {

using Frames = std::array<InputFrame, kSeats>;
constexpr float kPi = 3.14159265f;
constexpr int kVoiceOpening = 0, kVoiceFire = 3, kVoiceKid = 4;

// One chef, straight into service, with nobody arriving on their own.
std::unique_ptr<Sim> InService(const char* shift) {
    auto sim = MakeSim();
    sim->StartShift(Testing::Shipped(shift), 1, {}, 7, nullptr);
    sim->hearts = 99;
    sim->phase = 1;
    sim->phaseDeadline = sim->tick + 120 * 600;
    sim->waveRunners.clear();
    sim->nextIncidentTick = 0;
    return sim;
}

// Puts chef 0 just off a point, facing it, and returns its reach target.
int32_t StandFacing(Sim& sim, Point p, float d) {
    Chef& c = sim.chefs[0];
    c.position = c.previousPosition = {p.x + d * std::cos(kPi), p.y + d * std::sin(kPi)};
    c.velocity = {0, 0};
    c.facing = 0;
    c.target = sim.StationInReach(c);
    return c.target;
}

struct Listener {
    std::unique_ptr<Vorn::Audio::Device> device = Testing::OfflineDevice();
    FeedbackSession session;
    FeedbackPlayer player{*device, session};

    explicit Listener(const Sim& sim) {
        session.playScreen = true;
        player.voices.chefEnabled = true;
        player.sim = &sim;
        player.Start();
    }
    // The voices queued by this frame's kitchen changes (the queue is emptied first).
    std::vector<int> Voices() {
        player.queue.clear();
        player.VoiceTriggers();
        std::vector<int> voices;
        for (const auto& q : player.queue) voices.push_back(q.voice);
        return voices;
    }
};

TEST(KitchenSounds, HandsOnLessonStepsCueTheStepSound) {
    auto sim = InService("q06");
    sim->handsOnEnabled = 1;
    ASSERT_TRUE(sim->StartHandsOnLesson());
    const int32_t board = sim->handsOnStation;
    Listener ear(*sim);
    CueObserver observer;
    observer.Arm(*sim);
    EXPECT_TRUE(ReadKitchen(*sim).practice);
    EXPECT_EQ(ReadKitchen(*sim).handsOnStage, 0);

    Frames frames{};
    std::vector<int> stages{0}, steps{0};  // each stage seen and the step cues heard on reaching it
    auto press = [&](int32_t station, InputFrame f) {
        Testing::StandAt(*sim, 0, station);
        frames[0] = f;
        sim->Tick(frames);
        int n = 0;
        for (int cue : observer.Poll(*sim, 0)) n += cue == CueStep;
        const int32_t stage = ReadKitchen(*sim).handsOnStage;
        if (stages.back() != stage) {
            stages.push_back(stage);
            steps.push_back(n);
        } else {
            EXPECT_EQ(n, 0) << "a step cue without a new stage " << stage;
        }
    };
    InputFrame tap;
    tap.interact = 1;
    press(Testing::StationOf(*sim, "pantry_salad"), tap);  // takes the ingredient
    press(board, tap);                                      // loads the board
    press(board, InputFrame());
    InputFrame hold;
    hold.work = 1;
    for (int i = 0; i < 100 && sim->stations[board].cueChef != 0; ++i) press(board, hold);
    ASSERT_EQ(sim->stations[board].cueChef, 0);
    ASSERT_EQ(stages.back(), 4);
    ASSERT_GE(stages.size(), 3u);
    for (size_t i = 1; i < stages.size(); ++i) {
        EXPECT_GT(stages[i], stages[i - 1]);
        EXPECT_EQ(steps[i], 1) << "stage " << stages[i];
    }
    EXPECT_TRUE(ear.Voices().empty());

    // Skipping the rest ends the practice: no step cue for the last stage, and the opening line.
    sim->handsOnDone = 1;
    sim->Tick({});
    EXPECT_EQ(ReadKitchen(*sim).handsOnStage, 5);
    EXPECT_FALSE(ReadKitchen(*sim).practice);
    for (int cue : observer.Poll(*sim, 0)) EXPECT_NE(cue, CueStep);
    EXPECT_EQ(ear.Voices(), std::vector<int>{kVoiceOpening});
}

TEST(KitchenSounds, ScoldingTheKidSpeaksTheKidLineOnce) {
    auto sim = InService("q06");
    Listener ear(*sim);
    ASSERT_TRUE(sim->StartIncident(2, true));
    for (int i = 0; i < 30; ++i) {
        sim->Tick({});
        EXPECT_TRUE(ear.Voices().empty()) << sim->tick;
    }
    ASSERT_EQ(StandFacing(*sim, sim->incidentPoint, 0.4f), 2002);
    Frames scold{};
    scold[0].interact = 1;
    sim->Tick(scold);
    ASSERT_TRUE(sim->kidScolded);
    EXPECT_EQ(ear.Voices(), std::vector<int>{kVoiceKid});
    // The flag stays set for the shift: no second line as the kid leaves.
    for (int i = 0; i < 120 * 15 && sim->incident != 0; ++i) {
        sim->Tick({});
        EXPECT_TRUE(ear.Voices().empty()) << sim->tick;
    }
    EXPECT_EQ(sim->incident, 0);
}

TEST(KitchenSounds, FireBurnsAfterItsWarningAndTheSprayHisses) {
    auto sim = InService("q06");
    Listener ear(*sim);
    ASSERT_TRUE(sim->StartIncident(3, true));
    int64_t burning = -1;
    for (int i = 0; i < 600 && burning < 0; ++i) {
        sim->Tick({});
        const std::vector<int> voices = ear.Voices();
        if (!ReadKitchen(*sim).fireBurning) {
            EXPECT_TRUE(voices.empty()) << sim->tick;  // the warning is not yet a fire
            continue;
        }
        burning = sim->tick;
        EXPECT_EQ(voices, std::vector<int>{kVoiceFire});
    }
    ASSERT_GT(burning, 0);
    EXPECT_EQ(burning, sim->incidentDeadline);

    ASSERT_EQ(StandFacing(*sim, sim->toolSpot, 0.3f), 2001);
    Frames take{};
    take[0].interact = 1;
    sim->Tick(take);
    ASSERT_EQ(sim->toolHolder, 0);
    EXPECT_FALSE(ReadKitchen(*sim).spraying);  // held, not sprayed
    Frames spray{};
    spray[0].work = spray[0].workHeld = 1;
    sim->Tick(spray);
    EXPECT_TRUE(ReadKitchen(*sim).spraying);
    sim->Tick({});
    EXPECT_TRUE(ReadKitchen(*sim).spraying);  // the spray runs on two ticks after the button
    sim->Tick({});
    sim->Tick({});
    EXPECT_FALSE(ReadKitchen(*sim).spraying);
}

}  // namespace
}  // namespace Tamsek

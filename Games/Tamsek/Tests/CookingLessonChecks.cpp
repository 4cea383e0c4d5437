// The first cooking lesson (guided practice that holds service until it is done), how a finished
// practice is remembered in the campaign file, and Classic against Hands-On salad.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/CookingHelpers.h"
#include "Games/Tamsek/Tests/Fixtures.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

// The stages this run sees are 0 (collect), 1 (load), 3 (start), 4 (live input) and 5 (done). A
// missed or cancelled practice falls from 4 back to 3, so the steps below depend on the stage the
// previous one left behind.
void FirstLesson(const DataSet& data, Check check) {
    auto lesson = MakeHandsOnSim(data, true);
    Sim& L = *lesson;
    check(L.StartHandsOnLesson() && L.clockHeld && !L.IsLessonDone(), "first cooking lesson gates service in safe practice");
    const int K = L.handsOnStation;
    const int N = L.HandsOnStation();
    check(K >= 0 && K == FindStation(L, data, "salad_board") && N == FindStation(L, data, "pantry_salad") &&
              L.HandsOnStage() == 0,
          "lesson highlights ingredients before the cooking station");
    // Both indexes are used on the stations from here on, and -1 would read outside the list; the
    // check above has already reported the failure.
    if (K < 0 || N < 0) return;
    std::string text;
    PlaceChefAtStation(L, 0, N);
    L.chefs[0].target = N;
    L.PickUpOrServe(L.chefs[0], text);
    check(L.HandsOnStage() == 1 && L.HandsOnStation() == K, "collecting a real refill advances the lesson to loading");
    PlaceChefAtStation(L, 0, K);
    L.chefs[0].target = K;
    L.PickUpOrServe(L.chefs[0], text);
    check(L.HandsOnStage() == 3, "loading real ingredients reveals the minigame start step");

    // A reference, so the later checks read the board's live state after each run of ticks.
    const Station& board = L.stations[size_t(K)];
    // The deadline is compared relative to the tick: idle ticks still advance while the clock is
    // held, so an unchanged gap means the deadline moved along with them.
    const int64_t gap = L.phaseDeadline - L.tick;
    RunIdleTicks(L, 7200);
    check(L.phaseDeadline - L.tick == gap && L.customers.empty() && board.state == 2,
          "reading the lesson freezes service and keeps its batch available");

    HoldToStart(L, K, 0);
    // Taken before the miss, because the reset must give the board a different batch number.
    const uint32_t batch = board.batchNumber;
    check(L.HandsOnStage() == 4, "starting the minigame advances to live input instruction");
    // Jumping to the exact due tick leaves the reversed sign as the only thing wrong with the
    // gesture.
    L.tick = DueTick(board, 0);
    SendGesture(L, K, 0, -CueSign(board, 0), 0);
    // RunIdleTicks takes a count, so the end of the cue window is turned into ticks from now, plus
    // 2 to get past it. With cueEnd 500, grace 20 and tick 400 it would run 122 ticks.
    RunIdleTicks(L, int(board.cueEnd + board.grace - L.tick + 2));
    check(!L.handsOnDone && !board.cueActive && board.batchNumber != batch && L.HandsOnStage() == 3,
          "a missed practice sequence resets with a fresh batch identity");

    HoldToStart(L, K, 0);
    // The drop press goes straight to TickChef, as gestures do, so a full sim tick follows before
    // the board is read.
    InputFrame exit;
    exit.drop = 1;
    L.TickChef(L.chefs[0], exit);
    RunIdleTicks(L, 1);
    check(!board.cueActive && L.HandsOnStage() == 3 && L.CheckItemLinks(),
          "cancelling practice allows a safe ingredient-free retry");

    // Seat 1 takes over here although seat 0 did the loading, which shows that progress belongs to
    // the crew and not to one chef.
    HoldToStart(L, K, 1);
    for (int j = 0; j < 3; ++j) {
        L.tick = DueTick(board, j);
        SendGesture(L, K, j, CueSign(board, j), 1);
        // SendGesture runs no sim tick, so the hands-on step is called by hand to process each hit
        // before the tick jumps to the next cue.
        L.TickHandsOn();
    }
    check(L.handsOnDone && L.IsLessonDone() && L.HandsOnStage() == 5,
          "a second chef can complete all three perfect practice hits for the crew");

    // This sim never calls StartHandsOnLesson, so its lesson station and finished flags can only
    // have come from the snapshot.
    Sim T;
    T.StartShift(data, 2, {}, 801, nullptr);
    const bool same = SnapshotMatches(L, T);
    check(same && T.handsOnStation == K && T.handsOnDone && T.IsLessonDone(),
          "lesson completion and service readiness replicate to guests");
    RunIdleTicks(L, 1440);
    check(board.state == 3, "the teaching batch finishes normally after success");

    auto off = MakeHandsOnSim(data, false);
    check(!off->StartHandsOnLesson() && !off->clockHeld, "turning minigames off bypasses their lesson");
}

void SavedPractice(const Vorn::Games::GameSpec& spec, Check check) {
    // The clock count in the name keeps one run from reading the practice mark left in another
    // run's file.
    const fs::path file = TempFolder() / ("pim_hands_lesson_" +
                                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                                          ".ini");
    Vorn::Games::GameSpec fresh(spec);
    fresh.newGame = true;
    auto s = std::make_unique<Session>(false, fresh, file.string());
    s->profile = CampaignProfile();
    s->profile.discord_presence = false;
    s->handsOnPlay = true;

    s->shiftPath = "shifts/b01.lua";
    s->StartShift();
    check(s->sim->handsOnStation < 0, "tea-only first day keeps its existing introduction");
    // The day-two intro is marked as seen first, so the lesson that starts next cannot be a side
    // effect of that intro.
    s->profile.MarkIntroSeen("b02");
    s->shiftPath = "shifts/b02.lua";
    s->StartShift();
    check(s->sim->handsOnStation >= 0 && s->flow.introTip < 0,
          "returning saves receive the new lesson even after seeing the day-two intro");
    // Setting the flag stands in for playing the lesson. The window is then opened and the file
    // loaded into a separate profile, so the mark is proved on disk and not just in this session.
    s->sim->handsOnDone = 1;
    s->OpenWindow(0);
    check(CampaignProfile::Load(file).IntroSeen("hands_on"), "completed or skipped practice persists separately from campaign day tips");
    s->StartShift();
    check(s->sim->handsOnStation < 0, "learned minigames do not repeat the onboarding on restart");
    fs::remove(file);
}

void ClassicAndHandsOn(const DataSet& data, Check check) {
    auto classic = MakeHandsOnSim(data, false);
    const int m = LoadIngredient(*classic, "salad_board", 0);
    // Nobody works at the board during these 600 ticks, so it must still be waiting in state 1
    // with no timed batch.
    RunIdleTicks(*classic, 600);
    check(m >= 0 && classic->stations[size_t(m)].state == 1 && classic->stations[size_t(m)].batchKind == 0,
          "Classic mode retains manual salad preparation");

    auto hands = MakeHandsOnSim(data, true);
    Sim& H = *hands;
    const int k = LoadIngredient(H, "salad_board", 0);
    if (k < 0) return;
    const Station& board = H.stations[size_t(k)];
    check(board.state == 2 && board.batchKind == 1, "Hands-On salad starts a timed batch after loading");
    check(H.CueTargetStation(H.chefs[0]) == k, "an eligible empty-handed chef receives the explicit minigame offer");
    // The left side is the time the whole cue sequence can take, the right side what is left of
    // the batch. If the batch ended first, the last cues could not be played.
    check(board.steps * board.beat + board.grace + board.lead < board.deadline - H.tick,
          "Hands-On salad leaves enough preparation time for the full cue sequence");
    // Empty frames mean that no cue is answered. The batch must still go from state 2 to 3, so the
    // minigame is optional.
    Frames frames{};
    StepClearing(H, 1092, frames);
    check(board.state == 3 && board.portions >= 1, "ignored minigame still produces the normal salad batch");
}

}  // namespace

void CookingLessons(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    FirstLesson(data, check);
    SavedPractice(spec, check);
    ClassicAndHandsOn(data, check);
}

}  // namespace Tamsek::Tests

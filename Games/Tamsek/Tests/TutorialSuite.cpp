// The tutorial's tea lesson, the feedback cues that acknowledge lesson steps and minigame hits,
// the reset of campaign progress with its confirmation and refusals, and the feedback clips with
// the rate limit of the rejected-input cue.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Platform/AtomicFile.h"
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

using Cues = std::vector<int>;

// Puts a fresh cup holding the given portions into chef 0's hand slot 0. It returns the id, not a
// reference, so callers look the dish up again through Item after the sim has changed.
int CupWithTea(Sim& sim, const DataSet& data, int teas) {
    Dish& cup = sim.CreateDish(IndexOf(data.containerIndex, "cup"), 0);
    cup.AddCount(IndexOf(data.componentIndex, "tea"), teas);
    const int32_t id = cup.id;
    sim.MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});
    return id;
}

void TeaLesson(Sim& O, const DataSet& data, Check check) {
    const int tea = IndexOf(data.componentIndex, "tea");
    int cup = CupWithTea(O, data, 1);
    const int kettle = FindStation(O, data, "kettle");
    // A negative index would address outside stations, so missing data fails the first check by
    // name and ends the lesson.
    if (kettle < 0 || tea < 0) {
        check(false, "extra tea pour neither consumes nor spoils a portion");
        return;
    }
    Station& k = O.stations[size_t(kettle)];
    // The cup already holds 1 portion and the kettle 4; the action must leave both numbers as they
    // are.
    k.state = 3;
    k.portions = 4;
    O.chefs[0].target = kettle;
    std::string text;
    O.PickUpOrServe(O.chefs[0], text);
    const Dish* held = O.Item(cup);
    check(held && held->CountOf(tea) == 1 && k.portions == 4, "extra tea pour neither consumes nor spoils a portion");

    // The step is set by hand and TickLessons judges the cup: 1 portion moves step 6 to 7, while
    // the portion added below makes 2 and must leave it at 6.
    O.tutorialStep = 6;
    O.TickLessons();
    check(O.tutorialStep == 7, "one correctly filled tea advances the lesson");
    if (Dish* d = O.Item(cup)) d->AddCount(tea, 1);
    O.tutorialStep = 6;
    O.TickLessons();
    check(O.tutorialStep == 6, "overfilled tea cannot complete the portion lesson");

    O.DestroyDish(cup);
    O.chefs[0].hands[0] = -1;
    O.tutorialStep = 7;
    check(O.served == 0 && O.TutorialHeld() == nullptr && O.TutorialTarget() == FindStation(O, data, "rack_cups"),
          "discarding the training cup redirects the player to a replacement");

    cup = CupWithTea(O, data, 1);
    // CupWithTea fills slot 0, so the swap is what moves the cup to the other hand.
    O.chefs[0].twoHands = 1;
    O.chefs[0].SwapHands();
    O.tutorialStep = 6;
    O.TickLessons();
    check(O.tutorialStep == 7, "a correct cup in the left hand counts for the tutorial");
}

// Arm takes the sim's present state as the baseline and Poll reports what changed since, moving
// the baseline on. That is why the second of two polls with no change between them must be empty.
void TutorialCues(Sim& O, CueObserver& F, Check check) {
    F.Arm(O);
    check(F.Poll(O, -1).empty(), "joining a lesson does not replay old tutorial rewards");
    // TeaLesson leaves the step at 7, so this is 8; step 9 below must give CueComplete alone,
    // without a CueStep beside it.
    O.tutorialStep += 1;
    const Cues first = F.Poll(O, -1);
    const Cues second = F.Poll(O, -1);
    check(first == Cues{CueStep} && second.empty(), "a tutorial advance produces exactly one success cue");
    O.tutorialStep = 9;
    check(F.Poll(O, -1) == Cues{CueComplete}, "the completed tutorial earns a distinct reward cue");
}

// Stages a minigame by writing the station's fields directly and polls as chef 0, who plays it.
// Arm comes after the staging, so the set-up itself is not reported as a change.
void MinigameCues(const Vorn::Games::GameSpec& spec, Sim& O, CueObserver& F, Check check) {
    DataSet b02;
    DataSet::Load(b02, spec, "shifts/b02.lua");
    O.StartShift(b02, 2, {}, 911, nullptr);
    const int k = FindStation(O, b02, "salad_board");
    if (k < 0) {
        check(false, "perfect hits acknowledge once across repeated online snapshots");
        return;
    }
    Station& s = O.stations[size_t(k)];
    s.batchKind = 1;
    s.batchNumber = 44;
    s.cueChef = 0;
    s.cueActive = 1;
    s.cueStart = 0;
    s.cueEnd = s.beat * s.steps;
    O.tick = s.beat / 2;
    F.Arm(O);

    // Bit i stands for step i: 1 in both fields is step 0 tried and hit, while triedBits 3 with
    // hitBits 1 below adds step 1 as tried and missed.
    s.triedBits = s.hitBits = 1;
    const Cues hit = F.Poll(O, 0);
    check(hit == Cues{CuePerfect} && F.Poll(O, 0).empty(), "perfect hits acknowledge once across repeated online snapshots");
    s.triedBits = 3;
    check(F.Poll(O, 0) == Cues{CueMiss}, "wrong-direction attempts have a distinct miss cue");
    // Steps 0 and 1 are already judged, so this tick lies just past the end of step 2. With a beat
    // of 60, a window of 20 and a grace of 5, say, it is 10 + 30 + 120 + 5 + 1 = 166.
    O.tick = s.window / 2 + s.beat / 2 + 2 * s.beat + s.grace + 1;
    const Cues expired = F.Poll(O, 0);
    check(expired == Cues{CueMiss} && F.Poll(O, 0).empty(), "letting a cue expire acknowledges the miss once");

    s.batchNumber += 1;
    s.triedBits = s.hitBits = 0;
    s.cueStart = O.tick;
    F.Arm(O);
    // 7 sets the bits of steps 0, 1 and 2 together; the result must be one CueBonus, not three
    // CuePerfect.
    s.triedBits = s.hitBits = 7;
    check(F.Poll(O, 0) == Cues{CueBonus}, "three perfect hits arriving in one snapshot produce one full-bonus reward");

    s.batchNumber += 1;
    s.triedBits = s.hitBits = 0;
    F.Arm(O);
    s.triedBits = s.hitBits = 1;
    check(F.Poll(O, 1).empty(), "another online chef's minigame does not play local judgement sounds");
    F.Arm(O);
    check(F.Poll(O, 0).empty(), "joining an active minigame does not replay its previous hits");
    // Steps 1 and 2 are still untried here and four more beats go by, but with no chef at the
    // board their lapse must stay silent.
    s.cueChef = -1;
    O.tick += 4 * s.beat;
    check(F.Poll(O, 0).empty(), "leaving a minigame does not produce phantom misses");
}

// Fills both kinds of field that ProgressReset tells apart: progress that must go, and the chef,
// trophies, network id and preferences that must stay. A field added to the profile needs a value
// here and a check there.
void SeedProfile(CampaignProfile& p) {
    p.chef_name = "Reset test";
    p.chef_created = true;
    p.chef_pattern = 2;
    p.chef_build = 0;
    p.chef_hat = 3;
    p.net_id = 1234;
    p.discord_presence = false;
    p.point_click = false;
    p.stars["b01"] = 3;
    p.stars_spent = 2;
    p.upgrades = {"fast_kettle"};
    p.trophy.insert("first_cup");
    p.intro.insert("hands_on");
    p.tutorial_done = true;
    p.layout["kitchen"]["kettle:0"] = StationOverride{1.0f, 2.0f, 0.0f};
    p.esurv["endless:1"] = 120;
}

// The refusals come first and the successful reset last, since that one wipes the seeded progress
// the others look for. Comparing the whole file's bytes catches a partial rewrite as well.
void ProgressReset(Session& S, const fs::path& file, Check check) {
    S.flow.quickStart = true;
    S.StartShift();
    SeedProfile(S.profile);
    S.profile.Save(file);
    const std::string reference = ReadWholeFile(file);
    const Vorn::Settings::UserSettings before = S.slots.GetSettings();

    check(!S.ResetProgress() && ReadWholeFile(file) == reference,
          "progress reset cannot run without an explicit confirmation");
    // Set once: the later refusals then have another cause than a missing confirmation, and the
    // last reset relies on it still being set.
    S.settings.resetConfirm = true;
    S.room.SetRole(2);
    check(!S.ResetProgress() && !S.profile.stars.empty(), "online guests must leave the room before resetting");
    S.room.SetRole(0);

    // A regular file cannot serve as a folder, so saving to a path below it fails; the live
    // profile must survive that too.
    S.savePath = file / "cannot-write.ini";
    check(!S.ResetProgress() && !S.profile.stars.empty() && ReadWholeFile(file) == reference,
          "failed reset preserves both the live campaign and saved progress");
    S.savePath = file;
    // An open file does not stop a rename here, so the replace itself is made to fail.
    Vorn::Util::FailNextReplaceForTesting();
    check(!S.ResetProgress() && !S.profile.stars.empty() && ReadWholeFile(file) == reference,
          "failed atomic replacement never deletes the original campaign");

    check(S.ResetProgress() && S.screen == Screen::Title && !S.settings.settingsModal && !S.slots.settingsOpen &&
              S.sim && S.sim->result.voided && S.sim->finished,
          "confirmed reset ends the current attempt without awarding stale results");
    const CampaignProfile P = CampaignProfile::Load(file);
    check(P.stars.empty() && P.upgrades.empty() && P.intro.empty() && P.layout.empty() && P.esurv.empty() &&
              !P.tutorial_done && P.stars_spent == 0,
          "reset clears all campaign progression and records on disk");
    check(P.trophy.count("first_cup") == 1, "reset keeps trophies, which Steam cannot take back");
    check(P.chef_name == "Reset test" && P.chef_created && P.chef_build == 0 && P.chef_hat == 3 && P.chef_pattern == 2 &&
              P.net_id == 1234 && !P.point_click && !P.discord_presence && S.slots.GetSettings().Equals(before),
          "reset keeps the chef, network identity and player preferences");
}

void FeedbackSounds(Session& S, Check check) {
    const Vorn::Audio::SampleTable& table = S.sound.Samples();
    const size_t names = SoundCatalog().size();
    // The table is read as the same number of takes for each name, in catalogue order, so takes *
    // n is the first take of cue n: 120 clips for 40 names would give 3 takes, and cue 10 would
    // start at 30.
    const size_t takes = names ? table.size() / names : 0;
    for (int n = kFirstFeedbackCue; n <= kFirstFeedbackCue + CueBonus; ++n) {
        const size_t index = takes * size_t(n);
        bool ok = takes > 0 && index < table.size() && !table[index].empty();
        if (ok) {
            const std::vector<float>& clip = table[index];
            ok = clip.front() == 0.0f && clip.back() == 0.0f;
            for (float v : clip) ok = ok && std::isfinite(v) && std::fabs(v) < 0.35f;
        }
        check(ok, "feedback clips load quietly, have clean boundaries and remain audible with chef VA disabled");
    }

    Sim& sim = *S.sim;
    sim.events.clear();
    sim.tick = 100;
    // With the cooldowns at 0 and the tick at 100, a value above 100 can only come from the first
    // event.
    std::fill(S.loop.cueCooldowns.begin(), S.loop.cueCooldowns.end(), 0);
    sim.Emit(EvStatus, 0, 0, 0);
    S.IncidentToasts();
    const int cue = S.feedback.SoundFor(sim.events.empty() ? SimEvent{EvStatus} : sim.events.back());
    const int64_t kept = cue >= 0 && size_t(cue) < S.loop.cueCooldowns.size() ? S.loop.cueCooldowns[size_t(cue)] : 0;
    // One tick later the cooldown must be unchanged: if the first event set 130, the second must
    // not make it 131.
    sim.tick += 1;
    sim.Emit(EvStatus, 0, 0, 0);
    S.IncidentToasts();
    const int64_t after = cue >= 0 && size_t(cue) < S.loop.cueCooldowns.size() ? S.loop.cueCooldowns[size_t(cue)] : 0;
    check(kept > 100 && after == kept, "repeated rejected input is rate-limited instead of rattling continuously");
}

}  // namespace

// One sim and one observer pass through the first three parts, and TutorialCues counts on the step
// TeaLesson left. FeedbackSounds needs the shift that ProgressReset started.
void Tutorial(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet tutorial;
    DataSet::Load(tutorial, spec, "shifts/tutorial.lua");
    Sim O;
    O.StartShift(tutorial, 1, {}, 910, nullptr);
    TeaLesson(O, tutorial, check);
    CueObserver F;
    TutorialCues(O, F, check);
    MinigameCues(spec, O, F, check);

    const fs::path file =
        TempFolder() / ("pim_feedback_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".ini");
    auto S = std::make_unique<Session>(false, Vorn::Games::GameSpec(spec), file.string());
    ProgressReset(*S, file, check);
    FeedbackSounds(*S, check);
    fs::remove(file);
    // += appends to the file name without a separator, and remove does not fail when no such file
    // exists.
    fs::path tmp = file;
    tmp += ".tmp";
    fs::remove(tmp);
}

}  // namespace Tamsek::Tests

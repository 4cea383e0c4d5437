// The story layer from five sides: the sound device's voice pause, the two shipped scenes staged
// in their kitchens, malformed scene scripts, one session driven through the opening, the ending,
// the credits, the chef voice bank and the Studio timeline, and the campaign finale.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Audio/Device.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Story/CinematicScene.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

const char* const kScenes[] = {"cinematics/opening.lua", "cinematics/ending.lua"};
// The nil result is turned away by the suite's own table test, while the others are tables and
// have to be refused by Parse.
const char* const kMalformedScenes[] = {
    "return nil",
    "return {kind=123}",
    "return {kind='cinematic',camera=false}",
    "return {kind='cinematic',duration=0}",
    "return {kind='cinematic',level='../bad.lua'}",
};
// Numbers from 42 up are the chef bank's, which plays voice v as 42 + v; the lower ones are
// counted from 30 in the order of Session::StoryLines.
constexpr int kRecordedTakes[] = {32, 38, 40, 42, 43, 44, 45, 46, 47, 48};

Vorn::Audio::DeviceConfig Defaults() {
    Vorn::Audio::DeviceConfig c;
    c.variants = 3;
    return c;
}

std::string AudioOf(const Vorn::Games::GameSpec& spec) { return Vorn::Games::AudioFolder(spec).string(); }

void VoicePause(const Vorn::Games::GameSpec& spec, Check check) {
    // Each call mixes 32 frames, with two values to a frame.
    std::vector<int16_t> out(64);
    {
        Vorn::Audio::Device d1(false, AudioOf(spec), SoundCatalog(), Defaults());
        d1.offline = true;
        Vorn::Audio::Voice v;
        v.sample = 57;
        // The voice goes straight into the active list, so its cursor starts at 0 and just the two
        // MixVoices calls can move it.
        d1.ActiveVoices().push_back(v);
        d1.voicePaused.store(true);
        d1.MixVoices(out.data(), 32);
        // The list is tested first because a voice dropped during the pause would make the index
        // invalid.
        check(!d1.ActiveVoices().empty() && d1.ActiveVoices()[0].position == 0.0,
              "pausing a scene preserves its dialogue playback cursor");
        d1.voicePaused.store(false);
        d1.MixVoices(out.data(), 32);
        // One sample is used per output frame, so 32 frames after the pause the cursor is at
        // exactly 32. Had the paused call counted as well, it would be at 64.
        check(!d1.ActiveVoices().empty() && d1.ActiveVoices()[0].position == 32.0,
              "resuming a scene continues dialogue from the paused sample");
    }
    // The only catalogue entry has no recording, so sample 0 must come back empty and nothing may
    // start looping on it.
    Vorn::Audio::Device d2(false, AudioOf(spec), {"?__missing_story_test"}, Defaults());
    d2.offline = true;
    d2.SetBusVolume(0, 1.0f);
    d2.MixVoices(out.data(), 32);
    check(d2.Sample(0, 0).empty() && d2.ActiveLoops().empty(),
          "absent optional voices remain silent and cannot create empty looping buffers");
}

void StagedScenes(const Vorn::Games::GameSpec& spec, Check check) {
    for (const char* path : kScenes) {
        StudioPreview scene;
        Chef look;
        look.look[0] = 3;
        look.look[2] = 4;
        look.look[3] = 2;
        CinematicScene::Stage(scene, spec, path, look);
        check(scene.chef.look[0] == 3 && scene.chef.look[2] == 4 && scene.chef.look[3] == 2,
              "cinematics retain the customized chef appearance");
        bool clear = true;
        // Samples each actor's track 20 times a second. The steps are recorded together as one
        // check per scene, while the seek check below is recorded once per actor.
        for (size_t i = 0; i < scene.scene.actors.size(); ++i) {
            Point p = CinematicScene::ActorAt(scene, i, 0).position;
            for (float t = 0; t < scene.scene.duration; t += 0.05f) {
                const Point q = CinematicScene::ActorAt(scene, i, t).position;
                // A step under 0.3 in 0.05 seconds allows a speed of just under 6 units a second.
                // Writing the test as !(distance < 0.3f) also fails a NaN position, which a plain
                // >= would let through.
                if (!CinematicScene::SpotFree(scene, q, 0.24f) || !(std::hypot(q.x - p.x, q.y - p.y) < 0.3f)) clear = false;
                p = q;
            }
            const Point a = CinematicScene::ActorAt(scene, i, 5.0f).position;
            // The jump to 23 seconds is there for its side effects: if ActorAt remembered anything
            // between calls, the second reading at 5 seconds could differ from the first.
            CinematicScene::ActorAt(scene, i, 23.0f);
            const Point b = CinematicScene::ActorAt(scene, i, 5.0f).position;
            check(a.x == b.x && a.y == b.y, "backward cinematic seek is deterministic and stateless");
        }
        check(clear, "authored actor tracks avoid scenery without teleporting");
        // Comes after the sampling above, so a sampler that stepped the simulation would show up
        // here.
        check(scene.sim->tick == 0 && scene.sim->customers.empty(),
              "cinematic sampling does not tick orders or the game simulation");
        // A line is found at its own start time, and none is left at the scene's duration. The
        // empty test comes first because front() needs a line.
        check(!scene.scene.lines.empty() && CinematicScene::LineAt(scene.scene, scene.scene.lines.front().time) &&
                  !CinematicScene::LineAt(scene.scene, scene.scene.duration),
              "subtitle boundaries follow the timeline precisely");
    }
    for (const char* source : kMalformedScenes) {
        bool caught = false;
        try {
            sol::state lua;
            Vorn::Scripts::OpenSandbox(lua);
            // With script_pass_on_error a Lua error is handed back in r instead of being thrown,
            // and the next line turns it into nil.
            sol::protected_function_result r = lua.safe_script(source, sol::script_pass_on_error);
            const sol::object result = r.valid() ? r.get<sol::object>() : sol::object(sol::lua_nil);
            if (result.get_type() != sol::type::table) throw std::runtime_error("not a table");
            CinematicScene::Parse(result);
        } catch (const std::exception&) {
            // What counts is that the failure arrives as a C++ exception; its message is not
            // compared.
            caught = true;
        }
        check(caught, "malformed cinematic Lua fails safely before typed table access");
    }
}

// Gives 0 without a simulation, so a check that asks this first fails instead of reading through a
// null pointer.
size_t Customers(const Session& s) { return s.sim ? s.sim->customers.size() : 0; }

// One session runs through all of these steps, and later ones build on the profile, screen and
// bank left by earlier ones, so their order matters.
void StorySession(const Vorn::Games::GameSpec& spec, Check check) {
    Vorn::Games::GameSpec dev = spec;
    dev.dev = true;
    // The clock count in the name keeps separate runs from sharing a save file.
    const fs::path save =
        fs::temp_directory_path() /
        ("pim_story_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".ini");
    auto s = std::make_unique<Session>(false, dev, save.string());
    s->profile.chef_created = true;
    s->profile.chef_name = "Story test";
    // 79 is the mark for later checks: any award during the opening would change it.
    s->profile.wallet = 79;
    s->profile.Save(save);

    s->shiftPath = "shifts/tutorial.lua";
    s->StartShift();
    check(s->screen == Screen::Story && Customers(*s) == 1 && s->sim->tick == 0,
          "entering the tutorial starts the opening with exactly one frozen order");
    // Copied before the story moves on, to compare with the position after the skip.
    const Point chef = s->sim->chefs[0].position;
    s->UpdateStory(0.05f);
    s->FinishStory();
    check(s->screen == Screen::Play && Customers(*s) == 1 && s->sim->tick == 0 &&
              s->sim->chefs[0].position.x == chef.x && s->sim->chefs[0].position.y == chef.y &&
              s->sim->result.served == 0 && s->sim->served == 0,
          "opening skip hands off without moving the chef or awarding tea");
    check(s->profile.IntroSeen("story.opening") && !s->profile.tutorial_done && s->profile.wallet == 79,
          "opening seen flag does not complete the tutorial or award money");
    s->StartShift();
    // The seen flag alone must not stop the replay, as the tutorial is still not done.
    check(s->screen == Screen::Story && s->story.time == 0,
          "returning to an unfinished tutorial replays the opening even after it was seen");
    s->FinishStory();
    s->profile.tutorial_done = true;
    s->StartShift();
    check(s->screen == Screen::Story && s->story.time == 0 && Customers(*s) == 1,
          "restarting or explicitly replaying a completed tutorial starts a fresh opening");
    // Puts the clock 0.01 before the end so that the 0.05 step passes it. This time UpdateStory
    // has to end the scene by itself, with no call to FinishStory.
    if (s->story.stage) s->story.time = s->story.stage->scene.duration - 0.01f;
    s->UpdateStory(0.05f);
    check(s->screen == Screen::Play && s->sim->tick == 0 && Customers(*s) == 1 && s->sim->served == 0 &&
              s->profile.wallet == 79,
          "finishing a replayed opening hands off one untouched tutorial order without rewards");
    s->flow.quickStart = true;
    s->StartShift();
    check(s->screen == Screen::Play, "scripted tutorial runs bypass automatic cinematics");
    s->shiftPath = "shifts/b02.lua";
    s->StartShift();
    check(s->screen == Screen::Play, "later campaign levels do not replay the opening");

    // The whole text of the save is kept, so a change to any field shows up in the comparison.
    const std::string reference = Vorn::Scripts::ReadScript(save);
    s->StartStory("cinematics/ending.lua", Screen::Title, false);
    s->story.time = 39;
    s->FinishStory();
    check(s->screen == Screen::Title && Vorn::Scripts::ReadScript(save) == reference,
          "replaying ending never changes campaign progress");
    s->OpenCredits(Screen::Title, false);
    const Tamsek::Credits& credits = s->story.credits;
    check(s->screen == Screen::Credits && !credits.dedication.en.empty() && !credits.sections.empty() &&
              !credits.sections.front().names.empty(),
          "credits load from editable Lua instead of the built-in fallback");

    bool takes = true;
    for (int name : kRecordedTakes) {
        const std::vector<float>& take = s->sound.Sample(name, 0);
        float peak = 0;
        for (float v : take) peak = std::max(peak, std::fabs(v));
        // At 44100 samples a second these sizes mean longer than a quarter of a second and shorter
        // than six seconds. The peak bounds catch a silent take at one end and one that is too
        // loud at the other.
        takes = takes && take.size() >= 11026 && take.size() <= 264599 && peak > 0.1f && peak < 0.72f;
    }
    check(takes, "all ten recorded takes load as audible, peak-safe PCM");
    for (const char* path : kScenes) {
        s->LoadStoryScene(path);
        bool fit = true;
        const auto& ids = Session::StoryLines();
        for (const CinematicScene::Line& line : s->story.stage->scene.lines) {
            const auto it = std::find(ids.begin(), ids.end(), line.id);
            // Lines with no entry in StoryLines have no recording to measure and are passed over.
            if (it == ids.end()) continue;
            const size_t samples = s->sound.Sample(30 + int(it - ids.begin()), 0).size();
            // Turns the subtitle's seconds into samples, so a 2 second slot holds 88200. The
            // product is cut down to a whole number, which can only make the test stricter.
            fit = fit && size_t(double(line.duration) * 44100.0) >= samples;
        }
        check(fit, "imported scene performances fit their subtitle slots without overlapping the next speaker");
    }

    // The chef voice bank.
    FeedbackPlayer& bank = s->feedback;
    // The bank works from feedbackSession, so changes to the session's screen, pause or tip have
    // to be copied over before its next Tick.
    auto sync = [&] {
        s->feedbackSession.playScreen = s->screen == Screen::Play;
        s->feedbackSession.paused = s->paused;
        s->feedbackSession.introTip = s->flow.introTip;
    };
    s->screen = Screen::Play;
    s->paused = false;
    s->flow.introTip = -1;
    sync();
    bank.Start();
    bank.voices.chefEnabled = false;
    s->feedbackSession.duck = 0;
    bool refused = true;
    for (int v = 0; v < 7; ++v) {
        // NextVoice stands before refused so that it is called for all seven voices, even after
        // one has been accepted.
        refused = !bank.NextVoice(v) && refused;
        bank.Play(42 + v);
    }
    s->PlayStoryLine("opening.chef.reply");
    s->PlayStoryLine("ending.chef.welcome");
    s->PlayStoryLine("ending.chef.callback");
    bank.Tick(0);
    check(refused && bank.queue.empty() && bank.lastVoice < 0 && bank.busy == 0 && s->feedbackSession.duck == 0,
          "muted chef reactions and cutscene lines neither play nor duck other audio");
    // The same switch is still off, which shows that it silences the chef's lines and not the
    // whole story.
    s->PlayStoryLine("opening.regular.tea");
    check(bank.busy > 0 && s->feedbackSession.duck > 0, "customer tea dialogue remains voiced while the chef bank is disabled");
    bank.Start();
    // The tea line has just raised the duck, so it is cleared before the next group measures it.
    s->feedbackSession.duck = 0;
    bank.voices.chefEnabled = true;
    check(!bank.NextVoice(1), "disabled serving chatter cannot enter the speech queue");
    const bool first = bank.NextVoice(0);
    check(first && !bank.NextVoice(0), "duplicate opening cues cannot pile up before playback");
    // Queued after voice 0 and still played first, so the choice goes by urgency and not by order
    // of arrival.
    bank.NextVoice(3);
    bank.Tick(0);
    check(bank.lastVoice == 3 && bank.busy > 1 && s->feedbackSession.duck > 1,
          "urgent recorded fire cue wins over a queued opening line and ducks the music");
    bank.Tick(0.1f);
    check(bank.lastVoice == 3, "queued gameplay voices cannot interrupt an active sentence");
    // The clock and the tick step are separate, so both are moved on by three seconds.
    s->feedbackSession.clock += 3;
    bank.Tick(3);
    // The opening line has left the queue while lastVoice is still 3, so it was dropped without
    // being played.
    check(bank.queue.empty() && bank.lastVoice == 3, "stale low-priority chatter expires instead of playing late");
    // The queue is empty by now, so this refusal comes from the cooldown and not from the rule
    // against duplicates.
    check(!bank.NextVoice(3), "repeated fire requests respect the authored cooldown");
    bank.Start();
    bank.NextVoice(5);
    s->feedbackSession.paused = true;
    bank.Tick(0.1f);
    check(bank.lastVoice < 0, "pause defers new chef lines");
    s->feedbackSession.paused = false;
    // No time has to pass, since the line waited in the queue during the pause.
    bank.Tick(0);
    check(bank.lastVoice == 5, "resuming plays the pending short lifting effort");

    // Voice triggers from real kitchen commands.
    s->shiftPath = "shifts/test_football.lua";
    s->flow.quickStart = true;
    s->StartShift();
    // Starting a shift can bring up a tip, so it is put away again and copied to the bank.
    s->flow.introTip = -1;
    sync();
    Sim& sim = *s->sim;
    if (sim.incident == 0) sim.StartIncident(2, true);
    InputFrame press;
    press.interact = 1;
    // Calls the command directly with a chosen target, so no walking or ticking is needed to reach
    // it.
    auto use = [&](int32_t target) {
        sim.chefs[0].target = target;
        sim.UseIncident(sim.chefs[0], press);
    };
    // Exactly one line must be waiting, so an extra one fails the check as well as a wrong one.
    auto holds = [&](int32_t kind) {
        return bank.queue.size() == 1 && bank.queue[0].voice == kind;
    };
    bank.Start();
    use(2002);
    bank.VoiceTriggers();
    bool scold = false;
    // Looks for the scold anywhere in the queue, since this command may have queued other lines
    // beside it.
    for (const auto& q : bank.queue) scold = scold || q.voice == 4;
    check(scold, "real kid-scolding command queues the recorded chef line");
    const size_t queued = bank.queue.size();
    // Nothing in the simulation has changed since the last call, and triggers must answer to
    // changes alone.
    bank.VoiceTriggers();
    check(bank.queue.size() == queued, "unchanged host snapshots cannot replay the same scold");
    sim.DropMachine();
    // Jumps straight to the tick at which the fallen machine has settled, in place of stepping
    // through the fall.
    sim.tick = sim.machineSettle;
    bank.Start();
    use(2003);
    bank.VoiceTriggers();
    check(holds(5), "lifting the fallen machine through the real command queues exertion");
    bank.Start();
    use(sim.machineStation);
    // This call lets the bank see the machine during its placement. Moving the tick to machineLock
    // then allows TickIncidents to finish the job before the second call.
    bank.VoiceTriggers();
    sim.tick = sim.machineLock;
    sim.TickIncidents();
    bank.VoiceTriggers();
    check(holds(6), "the restored line waits for the placement animation to finish");
    bank.Start();
    SimEvent served;
    served.kind = EvServed;
    served.tick = sim.tick;
    sim.events.push_back(served);
    bank.VoiceTriggers();
    check(bank.queue.empty(), "online serve events do not trigger disabled serving chatter");
    // Cleared so that the loop below is driven by the chef's serve count and not by this event.
    sim.events.clear();
    for (int i = 0; i < 5; ++i) {
        sim.chefs[0].serves += 1;
        // Five deliveries 20 seconds apart cover 100 seconds, with the clock and the bank's own
        // time moved together.
        s->feedbackSession.clock += 20;
        bank.VoiceTriggers();
        bank.Tick(20);
    }
    check(bank.queue.empty() && bank.lastVoice < 0,
          "repeated local deliveries stay free of serving chatter beyond its old cooldown");
    bank.Start();
    bank.NextVoice(3);
    // Switched off after the line was accepted, so Tick has to throw away what is already waiting.
    bank.voices.chefEnabled = false;
    bank.Tick(0);
    check(bank.queue.empty() && bank.lastVoice < 0, "disabling the bank also discards already queued chef speech");
    bank.voices.chefEnabled = true;

    // The Studio timeline.
    s->screen = Screen::Play;
    s->OpenStudio();
    s->studio.timelineScript = "cinematics/opening.lua";
    s->StudioLoadScene("cinematics/opening.lua", 16);
    const int64_t tick = s->sim->tick;
    // The path is written in Lua, where the first camera entry has index 1; it is camera.front()
    // once loaded.
    s->studio.InspectorChunk("cinematics/opening.lua", "[\"camera\"][1][\"height\"]", "7.5");
    // The scene is loaded again so that the preview is built from the edited draft. 7.5 has an
    // exact float value, so the comparison can use ==.
    s->StudioLoadScene("cinematics/opening.lua", 0);
    check(s->story.stage && s->story.stage->scene.camera.front().height == 7.5f && s->sim->tick == tick,
          "timeline draft edits reach the preview without mutating the game");
    s->studio.project.buffers.at("cinematics/opening.lua").Undo();
    s->StudioLoadScene("cinematics/opening.lua", 0);
    check(s->story.stage && s->story.stage->scene.camera.front().height != 7.5f,
          "timeline undo restores the authored shot");
    const std::string beforeClose = Vorn::Scripts::ReadScript(save);
    s->RestoreStudioSnapshot();
    check(Vorn::Scripts::ReadScript(save) == beforeClose, "closing story preview leaves campaign save unchanged");

    // The finale.
    s->shiftPath = "shifts/q06.lua";
    s->StartShift();
    s->sim->CheckEnd();
    // The outcome is written after CheckEnd, so whatever that call left in these fields does not
    // decide the test.
    s->sim->result.passed = 1;
    s->sim->result.stars = 1;
    s->sim->finished = 1;
    s->FinishShift();
    // Stars are stored under the shift's file name without its folder or ending.
    const auto stars = s->profile.stars.find("q06");
    check(s->screen == Screen::Story && s->story.scene == "cinematics/ending.lua" && stars != s->profile.stars.end() &&
              stars->second >= 1,
          "successful finale saves its reward before starting the ending");
    s->FinishStory();
    check(s->screen == Screen::Credits && s->story.creditsReturn == Screen::Results &&
              s->profile.IntroSeen("story.ending"),
          "ending skip leads to credits with results preserved");

    std::error_code ec;
    // A file that is already gone is not an error for remove, so only a real failure to delete it
    // throws.
    fs::remove(save, ec);
    if (ec) throw fs::filesystem_error("remove", save, ec);
    s.reset();
}

}  // namespace

// Each part builds its own devices, previews or session. Check is passed by value but holds
// pointers, so all three add to the same counters.
void Cinematics(const Vorn::Games::GameSpec& spec, Check check) {
    VoicePause(spec, check);
    StagedScenes(spec, check);
    StorySession(spec, check);
}

}  // namespace Tamsek::Tests

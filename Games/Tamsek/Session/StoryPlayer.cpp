// The story player: staging a scene for the session, its clock, its voice lines and the hand-over
// back to the screen that asked for it.
#include <algorithm>

#include <GLFW/glfw3.h>

#include "Engine/Audio/Device.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

// A line's position in StoryLines plus this gives its take, so the twelve lines use 30 to 41.
constexpr int kFirstStoryLine = 30;
constexpr int kGenericTea = 19;  // "v_tea"

// Positions in StoryLines of opening.chef.reply, ending.chef.welcome and ending.chef.callback. If
// that list were reordered without these numbers, turning the chef's voice off would silence the
// wrong lines.
bool ChefLine(size_t index) { return index == 2 || index == 8 || index == 10; }

}  // namespace

void StoryPlayer::Begin(Screen to, bool recorded) {
    returnTo = to;
    record = recorded;
    time = 0;
    paused = false;
    frozen = false;
}

void StoryPlayer::Advance(float dt, const std::function<void(const std::string&)>& play) {
    const float old = time;
    time = std::min(old + std::min(0.1f, std::max(0.0f, dt)), stage->scene.duration);
    for (const CinematicScene::Line& line : stage->scene.lines)
        if (old <= line.time && line.time < time) play(line.id);
}

const std::vector<std::string>& Session::StoryLines() {
    // The order matters: take numbers and ChefLine both depend on it.
    static const std::vector<std::string> lines = {
        "opening.regular.greeting", "opening.regular.tea",    "opening.chef.reply",  "opening.regular.encourage",
        "opening.regular.thanks",   "ending.elder.gather",    "ending.rider.rest",   "ending.kid.help",
        "ending.chef.welcome",      "ending.regular.callback", "ending.chef.callback", "ending.crowd.laugh",
    };
    return lines;
}

// Stages the scene into a new staged scene that replaces the current one; throws and keeps
// the current one on failure.
void Session::LoadStoryScene(const std::string& path) {
    auto next = std::make_unique<StudioPreview>();
    CinematicScene::Stage(*next, spec, path, LocalChef());
    // Without a current GL context the scene is still staged, but no kitchen is built for drawing.
    // The story's renderer is kept between scenes and takes its program, kit and palette from the
    // session's renderer.
    if (glfwGetCurrentContext()) {
        if (!story.renderer) story.renderer = std::make_unique<Renderer>();
        story.renderer->program = renderer.program;
        story.renderer->kit = renderer.kit;
        story.renderer->palette = renderer.palette;
        story.renderer->BuildKitchen(next->data, next->sim->Layout());
    }
    story.stage = std::move(next);
    story.scene = path;
}

// A failed load toasts "Scene unavailable: " + the message and returns false.
bool Session::StartStory(const std::string& path, Screen returnTo, bool record) {
    // Noted before loading, so a film that fails to load is listed too.
    story.started.push_back(path);
    try {
        LoadStoryScene(path);
    } catch (const std::exception& e) {
        AddToast(std::string("Scene unavailable: ") + e.what(), 7.0f);
        return false;
    }
    story.Begin(returnTo, record);
    sound.paused.store(false);
    feedback.busy = 0;
    feedback.queue.clear();
    screen = Screen::Story;
    screenTime = 0;
    seats.ResetLocalInput();
    if (sound.running.load() || !recorder.path.empty()) sound.Trigger(-1);
    return true;
}

void Session::UpdateStory(float dt) {
    // An invite holds both the credits roll and the story clock.
    const bool invite = presenceLink.inviteHelp || presenceLink.InviteShown();
    if (screen == Screen::Credits) {
        if (!studioState.studioOpen && !invite) story.roll.clock += std::clamp(dt, 0.0f, 0.1f);
        return;
    }
    if (screen != Screen::Story || !story.stage || studioState.studioOpen || story.paused || story.frozen || invite)
        return;
    story.Advance(dt, [this](const std::string& id) { PlayStoryLine(id); });
    // Advance caps the time at the scene's duration, so the step that reaches it also finishes the
    // scene in the same update.
    if (story.Ended()) FinishStory();
}

// Triggers the line's take; its length in seconds plus a quarter second (0 without one).
float Session::PlayStoryLine(const std::string& id) {
    const auto& lines = StoryLines();
    const auto it = std::find(lines.begin(), lines.end(), id);
    if (it == lines.end()) return 0;
    const size_t index = size_t(it - lines.begin());
    if (ChefLine(index) && !feedback.voices.chefEnabled) return 0;
    int take = kFirstStoryLine + int(index);
    // When a line has no samples of its own, only the two ids named here fall back to the generic
    // tea take; the others stay silent and return 0.
    if (sound.Sample(take, 0).empty()) {
        if (id != "opening.regular.tea" && id != "ending.regular.callback") return 0;
        take = kGenericTea;
    }
    const size_t samples = sound.Sample(take, 0).size();
    if (samples == 0) return 0;
    if (sound.running.load() || !recorder.path.empty()) sound.Trigger(take);
    // At 44100 samples a second, 88200 samples last 2 seconds and give 2.25. The voice is marked
    // busy for that long even when nothing was triggered.
    const float length = float(samples) / 44100.0f + 0.25f;
    feedback.busy = length;
    // The longer duck wins, so a short line cannot cut short one already set.
    feedbackSession.duck = std::max(feedbackSession.duck, length);
    return length;
}

void Session::FinishStory() {
    // Leaving the story screen below makes a second call do nothing, as when a skip and the
    // scene's end both ask.
    if (screen != Screen::Story) return;
    sound.paused.store(false);
    if (sound.running.load() || !recorder.path.empty()) sound.Trigger(-1);
    feedback.busy = 0;
    feedbackSession.duck = 0;
    const bool opening = story.scene == "cinematics/opening.lua";
    if (story.record) {
        profile.MarkIntroSeen(opening ? "story.opening" : "story.ending");
        SaveProfile(*this);
    }
    // Play takes over from the scene: the guests have arrived and the chef faces where the
    // scene's chef ended.
    if (opening && story.record && sim && data.shift.tutorial && story.stage) {
        for (Sim::WalkState& w : sim->walkers) {
            w.state = 1;
            w.progress = 1;
        }
        sim->events.clear();
        for (size_t a = 0; a < story.stage->scene.actors.size(); ++a)
            if (story.stage->scene.actors[a].kind == "chef") {
                sim->chefs[0].facing = CinematicScene::ActorAt(*story.stage, a, story.stage->scene.duration).facing;
                break;
            }
    }
    screen = story.returnTo;
    story.paused = false;
    screenTime = 0;
    seats.ResetLocalInput();
    // Behind the credits the ending is staged again with its clock at the end, so that its last
    // picture shows; a failed load is only toasted.
    if (screen == Screen::Credits) {
        try {
            LoadStoryScene("cinematics/ending.lua");
            story.time = story.stage->scene.duration;
        } catch (const std::exception& e) {
            AddToast(e.what(), 5.0f);
        }
    }
    if (!opening && story.record) OpenCredits(story.returnTo, true);
}

}  // namespace Tamsek

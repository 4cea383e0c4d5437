// The story player: staging a scene for the session, its clock, its voice lines and the hand-over
// back to the screen that asked for it.
#include <algorithm>

#include <GLFW/glfw3.h>

#include "Engine/Audio/Device.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

constexpr int kFirstStoryLine = 30;
constexpr int kGenericTea = 19;  // "v_tea"

bool ChefLine(size_t index) { return index == 2 || index == 8 || index == 10; }

}  // namespace

const std::vector<std::string>& Session::StoryLines() {
    static const std::vector<std::string> lines = {
        "opening.regular.greeting", "opening.regular.tea",    "opening.chef.reply",  "opening.regular.encourage",
        "opening.regular.thanks",   "ending.elder.gather",    "ending.rider.rest",   "ending.kid.help",
        "ending.chef.welcome",      "ending.regular.callback", "ending.chef.callback", "ending.crowd.laugh",
    };
    return lines;
}

void Session::LoadStoryScene(const std::string& path) {
    auto next = std::make_unique<StudioPreview>();
    CinematicScene::Stage(*next, spec, path, LocalChef());
    if (glfwGetCurrentContext()) {
        if (!storyRenderer) storyRenderer = std::make_unique<Renderer>();
        storyRenderer->program = renderer.program;
        storyRenderer->kit = renderer.kit;
        storyRenderer->palette = renderer.palette;
        storyRenderer->BuildKitchen(next->data, next->sim->Layout());
    }
    storyStage = std::move(next);
    storyScene = path;
}

bool Session::StartStory(const std::string& path, Screen returnTo, bool record) {
    storiesStarted.push_back(path);
    try {
        LoadStoryScene(path);
    } catch (const std::exception& e) {
        AddToast(std::string("Scene unavailable: ") + e.what(), 7.0f);
        return false;
    }
    storyReturn = returnTo;
    storyRecord = record;
    storyTime = 0;
    storyPaused = false;
    storyFrozen = false;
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
    const bool invite = inviteHelp || pendingInvite != 0 || !inviteError.empty();
    if (screen == Screen::Credits) {
        if (!studioState.studioOpen && !invite) creditsRoll.clock += std::clamp(dt, 0.0f, 0.1f);
        return;
    }
    if (screen != Screen::Story || !storyStage || studioState.studioOpen || storyPaused || storyFrozen || invite)
        return;
    const float old = storyTime;
    storyTime = std::min(old + std::min(0.1f, std::max(0.0f, dt)), storyStage->scene.duration);
    // Lines are in file order, which is time order: a long frame plays each one, none is skipped.
    for (const CinematicScene::Line& line : storyStage->scene.lines)
        if (old <= line.time && line.time < storyTime) PlayStoryLine(line.id);
    if (storyTime >= storyStage->scene.duration) FinishStory();
}

float Session::PlayStoryLine(const std::string& id) {
    const auto& lines = StoryLines();
    const auto it = std::find(lines.begin(), lines.end(), id);
    if (it == lines.end()) return 0;
    const size_t index = size_t(it - lines.begin());
    if (ChefLine(index) && !feedback.voices.chefEnabled) return 0;
    int take = kFirstStoryLine + int(index);
    if (sound.Sample(take, 0).empty()) {
        if (id != "opening.regular.tea" && id != "ending.regular.callback") return 0;
        take = kGenericTea;
    }
    const size_t samples = sound.Sample(take, 0).size();
    if (samples == 0) return 0;
    if (sound.running.load() || !recorder.path.empty()) sound.Trigger(take);
    const float length = float(samples) / 44100.0f + 0.25f;
    feedback.busy = length;
    feedbackSession.duck = std::max(feedbackSession.duck, length);
    return length;
}

void Session::FinishStory() {
    if (screen != Screen::Story) return;
    sound.paused.store(false);
    if (sound.running.load() || !recorder.path.empty()) sound.Trigger(-1);
    feedback.busy = 0;
    feedbackSession.duck = 0;
    const bool opening = storyScene == "cinematics/opening.lua";
    if (storyRecord) {
        profile.MarkIntroSeen(opening ? "story.opening" : "story.ending");
        SaveProfile(*this);
    }
    // Play takes over from the scene: the guests have arrived and the chef faces where the
    // scene's chef ended.
    if (opening && storyRecord && sim && data.shift.tutorial && storyStage) {
        for (Sim::WalkState& w : sim->walkers) {
            w.state = 1;
            w.progress = 1;
        }
        sim->events.clear();
        for (size_t a = 0; a < storyStage->scene.actors.size(); ++a)
            if (storyStage->scene.actors[a].kind == "chef") {
                sim->chefs[0].facing = CinematicScene::ActorAt(*storyStage, a, storyStage->scene.duration).facing;
                break;
            }
    }
    screen = storyReturn;
    storyPaused = false;
    screenTime = 0;
    seats.ResetLocalInput();
    if (screen == Screen::Credits) {
        try {
            LoadStoryScene("cinematics/ending.lua");
            storyTime = storyStage->scene.duration;
        } catch (const std::exception& e) {
            AddToast(e.what(), 5.0f);
        }
    }
    if (!opening && storyRecord) OpenCredits(storyReturn, true);
}

}  // namespace Tamsek

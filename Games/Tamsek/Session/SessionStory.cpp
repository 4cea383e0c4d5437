// The session's story entries over the stand-in scene layer (StoryStandIn.h): starting, playing
// and finishing a scene, its voice lines, and the credits.
#include <algorithm>

#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// A line's sound index is this base plus its position in StoryLines: "opening.regular.thanks" is
// at position 4 and so plays sound 34.
constexpr int kFirstStoryLine = 30;

}  // namespace

// The order is part of the sound numbering. Inserting a line anywhere but at the end shifts the
// sound index of those after it.
const std::vector<std::string>& Session::StoryLines() {
    static const std::vector<std::string> lines = {
        "opening.regular.greeting", "opening.regular.tea",    "opening.chef.reply",  "opening.regular.encourage",
        "opening.regular.thanks",   "ending.elder.gather",    "ending.rider.rest",   "ending.kid.help",
        "ending.chef.welcome",      "ending.regular.callback", "ending.chef.callback", "ending.crowd.laugh",
    };
    return lines;
}

// The scene is staged into a new object before anything is replaced, so a throw leaves the current
// stage and its path as they were.
void Session::LoadStoryScene(const std::string& path) {
    auto next = std::make_unique<CinematicScene>();
    next->Stage(spec, path, LocalChef());
    storyStage = std::move(next);
    storyScene = path;
}

// A scene that fails to load ends in a toast and changes nothing else: the caller's screen stays
// up and no intro is marked as seen.
void Session::StartStory(const std::string& scene, Screen returnTo, bool record) {
    try {
        LoadStoryScene(scene);
    } catch (const std::exception& e) {
        AddToast(std::string("Scene unavailable: ") + e.what(), 7.0f);
        return;
    }
    storyReturn = returnTo;
    storyRecord = record;
    // A recorded scene counts as seen from its start, so that the save the caller writes next
    // keeps the finale from replaying it; finishing marks it again and saves.
    if (record && scene == "cinematics/ending.lua") profile.MarkIntroSeen("story.ending");
    if (record && scene == "cinematics/opening.lua") profile.MarkIntroSeen("story.opening");
    storiesStarted.push_back(scene);
    sound.voicePaused.store(false);
    feedback.busy = 0;
    // Drops feedback still waiting to play, so that it does not come out in the middle of the
    // scene.
    feedback.queue.clear();
    storyPaused = false;
    storyTime = 0;
    screen = Screen::Story;
    screenTime = 0;
}

void Session::UpdateStory(float dt) {
    if (screen != Screen::Story || !storyStage || storyPaused) return;
    const float from = storyTime;
    // One step counts for at most a tenth of a second, so a long stall slows the scene down
    // instead of skipping over it; a negative step counts as zero.
    storyTime += std::clamp(dt, 0.0f, 0.1f);
    // The window includes its start and excludes its end, so a line is not played twice. A step
    // from 1.95 to 2.05 plays a line set at 2.0, and the next step begins at 2.05.
    for (const CinematicScene::Line& line : storyStage->lines)
        if (line.time >= from && line.time < storyTime)
            PlayStoryLine(line.id);
    if (storyTime >= storyStage->duration) FinishStory();
}

// Returns the length of the take in seconds, samples divided by the sample rate, or 0 when the id
// is unknown or has no recording.
float Session::PlayStoryLine(const std::string& id) {
    const auto& lines = StoryLines();
    const auto it = std::find(lines.begin(), lines.end(), id);
    if (it == lines.end()) return 0;
    const int index = kFirstStoryLine + int(it - lines.begin());
    const std::vector<float>& take = sound.Sample(index, 0);
    if (take.empty()) return 0;
    feedback.Play(index);
    return float(take.size()) / float(Vorn::Audio::SampleRate);
}

void Session::FinishStory() {
    // Makes a second call harmless, since the first one has already left the story screen.
    if (screen != Screen::Story) return;
    sound.voicePaused.store(false);
    storyPaused = false;
    feedback.busy = 0;
    feedbackSession.duck = 0;
    const bool opening = storyScene == "cinematics/opening.lua";
    const bool ending = storyScene == "cinematics/ending.lua";
    if (storyRecord && (opening || ending)) {
        profile.MarkIntroSeen(opening ? "story.opening" : "story.ending");
        SaveProfile();
    }
    // The kitchen takes over from the scene: chef 0 faces where the scene's chef ended.
    if (opening && sim && storyStage) {
        // The scene is sampled at its full duration, so skipping early gives the same facing as
        // watching to the end. With several chefs in a scene, the last one counts.
        for (size_t a = 0; a < storyStage->actors.size(); ++a)
            if (storyStage->actors[a].kind == "chef")
                sim->chefs[0].facing = storyStage->ActorAt(a, storyStage->duration).facing;
    }
    screen = storyReturn;
    screenTime = 0;
    // Keeps the finished stage, so the credits follow on the ending's own scene instead of loading
    // it again.
    if (ending && storyRecord) OpenCredits(storyReturn, true);
}

void Session::OpenCredits(Screen returnTo, bool keepScene) {
    try {
        credits = ReadCredits(spec);
    } catch (const std::exception& e) {
        AddToast(std::string("Credits: ") + e.what(), 7.0f);
        // Credits read earlier stay in use after a failed read; this entry fills in only when
        // there are none.
        if (credits.sections.empty()) credits.sections.push_back({"Created by", "صنعها", {"Pim & Posy"}, {}, "", ""});
    }
    if (!keepScene) {
        try {
            // The credits still open if this fails, with whatever stage was loaded before.
            LoadStoryScene(profile.IntroSeen("story.ending") ? "cinematics/ending.lua" : "cinematics/opening.lua");
        } catch (const std::exception& e) {
            AddToast(std::string("Scene unavailable: ") + e.what(), 7.0f);
        }
    }
    creditsReturn = returnTo;
    screen = Screen::Credits;
    screenTime = 0;
}

}  // namespace Tamsek

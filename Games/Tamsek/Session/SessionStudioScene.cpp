// The Studio's cinematic preview: the scene staged from the unsaved drafts, reloaded only when a
// draft or the scene changes.
#include <algorithm>

#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"

namespace Tamsek {

namespace {

// Every draft's name and text, each led by its length, so that no two different draft sets
// write the same signature.
std::string DraftSignature(const Vorn::Editor::Project& project) {
    std::string out;
    for (const auto& [name, buffer] : project.buffers) {
        out += std::to_string(name.size()) + ':' + name;
        out += std::to_string(buffer.text.size()) + ':' + buffer.text;
    }
    return out;
}

}  // namespace

void Session::StudioLoadScene(const std::string& path, float time) {
    DraftScope drafts(studio.project);
    std::string signature = DraftSignature(studio.project);
    if (!story.stage || story.scene != path || signature != studioState.studioSceneKey) {
        LoadStoryScene(path);
        studioState.studioSceneKey = std::move(signature);
    }
    const float duration = story.stage->scene.duration;
    story.time = time > duration ? duration : time < 0 ? 0 : time;
    studioState.studioSceneTime = story.time;
}

}  // namespace Tamsek

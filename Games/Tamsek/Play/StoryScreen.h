#pragma once
// The story screen over the staged scene, and what it reads: the staged scene (which a skip may
// end while the screen draws), the scene's clock, the compact layout and pause, and the pause and
// skip calls it makes back.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Games/Tamsek/Story/CinematicScene.h"

namespace Tamsek {

struct StoryScreenView {
    const std::unique_ptr<StudioPreview>& stage;
    float time = 0;
    bool compact = false;
    const bool& paused;
    bool onStoryScreen = false;  // the paused card shows only on the story screen itself
    std::function<void()> togglePause, skip;
};

// The speaker tag of a line and whether it is shown as it is (a chef's own name).
std::pair<std::string, bool> StorySpeakerLabel(const StudioPreview* stage, const CinematicScene::Line& line);

// Fade, film bars, title card, pause and skip, and the subtitles; subtitlesOnly draws only these.
void PaintStory(const StoryScreenView& view, bool subtitlesOnly);

}  // namespace Tamsek

// The story screen over the session's staged scene; its pause holds the sound, its skip ends the
// scene.
#include "Games/Tamsek/Play/StoryScreen.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

void Session::DrawStory(bool subtitlesOnly) {
    StoryScreenView view{story.stage, story.time, compact, story.paused, screen == Screen::Story, nullptr, nullptr};
    view.togglePause = [this] {
        story.paused = !story.paused;
        sound.paused.store(story.paused);
    };
    view.skip = [this] { FinishStory(); };
    PaintStory(view, subtitlesOnly);
}

}  // namespace Tamsek

// The credits over the session: loading the roll, opening the screen and its calls back.
#include <string>

#include "Games/Tamsek/Play/CreditsScreen.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// Who made the game, for a roll that has nothing else to show.
constexpr const char* kMakerCredit = "Pim & Posy";

}  // namespace

void Session::LoadCredits() { credits = ReadCredits(spec); }

bool Session::EndingReplayEnabled() const {
    return profile.IntroSeen("story.ending") || ShiftStars("q06") >= 1;
}

void Session::OpenCredits(Screen returnTo, bool keepScene) {
    try {
        LoadCredits();
    } catch (const std::exception& e) {
        AddToast(std::string("Credits: ") + e.what(), 7.0f);
    }
    if (!keepScene) {
        try {
            LoadStoryScene("cinematics/ending.lua");
            storyTime = storyStage->scene.duration;
        } catch (const std::exception& e) {
            AddToast(std::string("Credits: ") + e.what(), 7.0f);
        }
    }
    if (credits.sections.empty()) credits.sections.push_back({"Created by", "صنعها", {kMakerCredit}, {}, "", ""});
    creditsReturn = returnTo;
    creditsRoll.scroll = 0;
    creditsRoll.clock = 0;
    creditsRoll.scrollReset = true;
    screen = Screen::Credits;
    screenTime = 0;
    seats.ResetLocalInput();
}

void Session::DrawCredits() {
    CreditsView view{credits, brandArt, engineLogo, compact, safeRect, EndingReplayEnabled(), nullptr, nullptr, nullptr};
    view.back = [this] {
        screen = creditsReturn;
        screenTime = 0;
        seats.ResetLocalInput();
    };
    view.watchOpening = [this] { StartStory("cinematics/opening.lua", Screen::Credits, false); };
    view.watchEnding = [this] { StartStory("cinematics/ending.lua", Screen::Credits, false); };
    creditsRoll.Draw(view);
}

}  // namespace Tamsek

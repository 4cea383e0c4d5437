// The credits over the session: loading the roll, opening the screen and its calls back.
#include <string>

#include "Games/Tamsek/Play/CreditsScreen.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// Who made the game, for a roll that has nothing else to show.
constexpr const char* kMakerCredit = "Pim & Posy";

// The ending's replay opens once the ending was seen or the last day earned a star.
bool EndingReplayEnabled(const Session& s) { return s.profile.IntroSeen("story.ending") || s.ShiftStars("q06") >= 1; }

}  // namespace

void Session::LoadCredits() { story.credits = ReadCredits(spec); }


void Session::OpenCredits(Screen returnTo, bool keepScene) {
    try {
        LoadCredits();
    } catch (const std::exception& e) {
        AddToast(std::string("Credits: ") + e.what(), 7.0f);
    }
    if (!keepScene) {
        try {
            LoadStoryScene("cinematics/ending.lua");
            story.time = story.stage->scene.duration;
        } catch (const std::exception& e) {
            AddToast(std::string("Credits: ") + e.what(), 7.0f);
        }
    }
    Credits& credits = story.credits;
    if (credits.sections.empty()) credits.sections.push_back({"Created by", "صنعها", {kMakerCredit}, {}, "", ""});
    story.creditsReturn = returnTo;
    story.roll.scroll = 0;
    story.roll.clock = 0;
    story.roll.scrollReset = true;
    screen = Screen::Credits;
    screenTime = 0;
    seats.ResetLocalInput();
}

void Session::DrawCredits() {
    CreditsView view{story.credits, brandArt, story.engineLogo, compact, safeRect};
    view.endingReplay = EndingReplayEnabled(*this);
    view.fixedStep = spec.fixedStep;
    view.back = [this] {
        screen = story.creditsReturn;
        screenTime = 0;
        seats.ResetLocalInput();
    };
    view.watchOpening = [this] { StartStory("cinematics/opening.lua", Screen::Credits, false); };
    view.watchEnding = [this] { StartStory("cinematics/ending.lua", Screen::Credits, false); };
    story.roll.Draw(view);
}

}  // namespace Tamsek

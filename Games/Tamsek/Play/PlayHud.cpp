// The in-shift HUD's plain arithmetic over the kitchen's state: clock and phase texts, card slots,
// emote fades and the tutorial's texts.
#include "Games/Tamsek/Play/PlayHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace Hud {

std::string ClockText(int64_t deadline, int64_t tick) {
    // At 120 ticks to the second, 7800 ticks left read "1:05". Whole-number division drops the
    // remainder, so the last 119 ticks already show "0:00".
    const int64_t seconds = std::max<int64_t>(0, (deadline - tick) / 120);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", int(seconds / 60), int(seconds % 60));
    return text;
}

const char* PhaseWord(int32_t phase) {
    if (phase == 0) return "Time to prepare";
    if (phase == 2) return "Last orders";
    return "Kitchen open";
}

CardSlot ChefCardSlot(int32_t crew, int32_t seat) {
    CardSlot slot;
    if (crew <= 1) {
        slot.width = 580;
        slot.x = 510;
    } else {
        // Cards and their 12-unit gaps share 1520 units, up to 368 a card. Four chefs get exactly
        // 368; eight get 178, with seat 0 starting at 800 - 190 * 4 = 40, so the row stays centred
        // on 800.
        slot.width = std::min(1520.0f / float(crew) - 12, 368.0f);
        slot.x = 800 - (slot.width + 12) * float(crew) / 2 + float(seat) * (slot.width + 12);
    }
    if (crew > 4) slot.headSize = slot.bodySize = 17;
    return slot;
}

int EmoteAlpha(int64_t ticksLeft) {
    // The bubble holds its full 235 until the last 60 ticks, then fades evenly: 30 ticks left give
    // 117. Negative time gives 0.
    const float a = std::clamp(float(ticksLeft) / 60.0f, 0.0f, 1.0f);
    return int(std::floor(235 * a));
}

namespace {
// A null touch text means the step reads the same on a touch screen; TutorialInstruction then
// falls back to text.
struct TutorialRow {
    const char* title;
    const char* text;
    const char* touch;
};
// Both lookups clamp the step to 0..9, so a change in the number of rows has to reach those clamps
// too.
constexpr TutorialRow kTutorial[10] = {
    {"Take a few steps", "WASD / left stick moves in screen directions.", "Tap the floor to walk there."},
    {"Take the tea supplies", "At the Tea Chest, tap E / A.", "Tap the Tea Chest."},
    {"Load the kettle", "At the kettle, tap E / A to put the tea inside.", "Tap the kettle to put the tea inside."},
    {"Start the brew", "Hold E / A until brewing starts, then release.", "Tap the kettle to start brewing."},
    {"Let it brew", "Watch the countdown. Your customer is happy to wait.", nullptr},
    {"Take an empty cup", "At Cups, tap E / A to pick one up.", "Tap Cups to pick one up."},
    {"Pour one portion", "One tap adds one portion. This cup needs one. Tap E / A once.",
     "One tap adds one portion. This cup needs one. Tap the kettle once."},
    {"Finish your tea", "One portion is enough. Hold E / A at the Serving Board, then release.",
     "One portion is enough. Tap the Serving Board to finish."},
    {"Serve at the window", "Tap E / A. The counter finds the matching customer.",
     "Tap the window. The counter finds the matching customer."},
    {"Nicely done", "Your first happy customer!", nullptr},
};
constexpr const char* kEmotes[8] = {":)", "<3", "ok", "!!", "??", "zz", ":(", ">:("};
}  // namespace

std::string TutorialHeading(int32_t step, bool flash) {
    const int32_t s = std::clamp(step, 0, 9);
    std::string heading = flash ? UI::Localize("Nice!") + "  /  " : std::string();
    // The closing row, step 9, is not a task of its own, so the counter stops and steps 8 and 9
    // both read "9 / 9".
    return heading + std::to_string(std::min(s + 1, 9)) + " / 9   " + UI::Localize(kTutorial[s].title);
}

std::string TutorialInstruction(int32_t step, bool touch) {
    const TutorialRow& row = kTutorial[std::clamp(step, 0, 9)];
    return touch && row.touch ? row.touch : row.text;
}

std::string MoreOrdersLabel(size_t hidden, bool showingAll) {
    if (showingAll) return "Show less  /  O / D-pad up";
    return "+ " + std::to_string(hidden) + UI::Localize(" more orders") + "  /  O / D-pad up";
}

// Emotes count from 1, so 0 can stand for none; the range test guards the table lookup.
const char* EmoteText(int32_t emote) { return emote >= 1 && emote <= 8 ? kEmotes[emote - 1] : ""; }

}  // namespace Hud

}  // namespace Tamsek

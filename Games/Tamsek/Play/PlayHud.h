#pragma once
// Pieces of the in-shift HUD that are plain arithmetic over the kitchen's state, kept apart so
// the drawing and the tests agree on them.
#include <cstdint>
#include <string>

namespace Tamsek::Hud {

// "m:ss" of the time left to the deadline; never negative.
std::string ClockText(int64_t deadline, int64_t tick);
// The phase line's word: 0 preparation, 2 last orders, anything else open.
const char* PhaseWord(int32_t phase);

struct CardSlot {
    float x = 0, width = 0, headSize = 21, bodySize = 22;
};
// Where a chef's hand card sits for a crew of n.
CardSlot ChefCardSlot(int32_t crew, int32_t seat);

// The emote bubble's alpha byte with that many ticks left.
int EmoteAlpha(int64_t ticksLeft);

// The tutorial heading: an optional "Nice!", the step counter (1..9) and the title.
std::string TutorialHeading(int32_t step, bool flash);
// The instruction of a tutorial step, the touch one when asked and the step has one.
std::string TutorialInstruction(int32_t step, bool touch);

// The order strip's button: how many tickets the first row leaves out, or the way back.
std::string MoreOrdersLabel(size_t hidden, bool showingAll);

// The emote texts, 1 to 8; empty outside.
const char* EmoteText(int32_t emote);

}  // namespace Tamsek::Hud

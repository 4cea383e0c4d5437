#pragma once
// Controls of the kitchen game's screens: each is an invisible ImGui button over a design
// rectangle (ImGui does the input, the kit the look), recorded under its id so that tours and
// captures can press it by name.
//
//   RecordControls / NamedControls / ControlRect   the recorded rectangles (window pixels)
//   ItemSounds / TakeSoundRequests                 menu sound requests: 1 hover, 2 press, 4 main press
//   Button                                         the labelled button
//   BeginScreenWindow                              a screen's borderless full-window window
//
// Canvas's own controls (MarkTarget, Button, SelectButton, SpriteButton, HitArea, Stepper) are
// declared in Canvas.h. Main thread only, inside the ImGui frame.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek::UI {

struct ControlRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

extern bool RecordControls;
// Every id recorded this session, with its last rectangle.
std::unordered_map<std::string, ControlRect>& NamedControls();
// The recorded rectangle of an id, or nothing.
std::optional<ControlRect> FindControl(const std::string& id);
// The id whose focus ring showed in the last interface frame, empty for none.
std::string RingedControl();

void ItemSounds(bool pressed, bool primary);
// The request bits gathered since the last call; cleared.
uint32_t TakeSoundRequests();
// The one cue a frame's bits ask for: 4 main press, else 2 press, else 1 hover (only while
// hoverAllowed), else 0.
uint32_t MenuSound(uint32_t bits, bool hoverAllowed);

bool Button(const Canvas& canvas, const std::string& id, float x, float y, float w, float h, const std::string& label,
            bool primary, bool enabled = true);

// Pushes two style values and one colour that the caller pops after End.
bool BeginScreenWindow(const char* id, bool noNav);
void EndScreenWindow();

}  // namespace Tamsek::UI

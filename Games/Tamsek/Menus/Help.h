#pragma once
// The help screen: three picture pages of the kitchen's rhythm, two lines of controls and the way
// into the guided tutorial. It reads only the screen header it shares with the other pages.
#include <functional>
#include <string>

#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct HelpView {
    std::function<void(UI::Canvas&, const std::string&, const std::string&)> header;  // title, subtitle
};

enum class HelpChoice { None, Tutorial, Back };

// Opens its own "##tamsek_help" window; returns the button pressed this frame.
HelpChoice PaintHelp(const HelpView& view);

}  // namespace Tamsek

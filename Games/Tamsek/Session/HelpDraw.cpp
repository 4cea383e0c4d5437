// The help screen and the guided tutorial it opens.
#include "Games/Tamsek/Menus/Help.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// A single chef on the device in use plays the tutorial shift.
void StartHelpTutorial(Session& s) {
    s.localCrew = 1;
    s.seats.Reset();
    const int family = UI::ControlFamily;
    const int pad = s.seats.lastPad;
    if (family >= 1 && family <= 3 && pad >= 0 && pad < 16) {
        s.seats.padSeat[size_t(pad)] = 0;
    } else {
        s.seats.keyboardSeat = 0;
    }
    s.shiftPath = "shifts/tutorial.lua";
    s.StartShift();
}

}  // namespace

void Session::DrawHelp() {
    HelpView view;
    view.header = [this](UI::Canvas& canvas, const std::string& title, const std::string& subtitle) {
        DrawScreenHeader(canvas, title, subtitle);
    };
    const HelpChoice choice = PaintHelp(view);
    if (choice == HelpChoice::Tutorial) StartHelpTutorial(*this);
    else if (choice == HelpChoice::Back) screen = Screen::Title;
}

}  // namespace Tamsek

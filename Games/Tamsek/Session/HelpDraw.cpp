// The help screen and the guided tutorial it opens.
#include "Games/Tamsek/Menus/Help.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

void Session::StartHelpTutorial() {
    localCrew = 1;
    seats.Reset();
    const int family = UI::ControlFamily;
    const int pad = seats.lastPad;
    if (family >= 1 && family <= 3 && pad >= 0 && pad < 16) {
        seats.padSeat[size_t(pad)] = 0;
    } else {
        seats.keyboardSeat = 0;
    }
    shiftPath = "shifts/tutorial.lua";
    StartShift();
}


void Session::DrawHelp() {
    HelpView view;
    view.header = [this](UI::Canvas& canvas, const std::string& title, const std::string& subtitle) {
        DrawScreenHeader(canvas, title, subtitle);
    };
    const HelpChoice choice = PaintHelp(view);
    if (choice == HelpChoice::Tutorial) StartHelpTutorial();
    else if (choice == HelpChoice::Back) screen = Screen::Title;
}

}  // namespace Tamsek

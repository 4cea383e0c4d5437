// The help screen's pages, controls and buttons.
#include <imgui.h>

#include <array>
#include <string>

#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/Menus/Help.h"
#include "Games/Tamsek/UI/CardPictures.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

struct HelpPage {
    const char* title;
    const char* text;
};

// The index of a page also picks its picture in PaintHelp, so reordering the pages must keep text
// and picture matched.
constexpr std::array<HelpPage, 3> kPages = {{
    {"01  Stock & cook",
     "Take the matching refill to an empty pot. Tap E / A to load, then hold to cook.\n\nFryers need attention: hold "
     "with empty hands to rescue a hot batch."},
    {"02  Make the dish",
     "Take the recipe's container and add each listed portion.\n\nHold E / A at the board to finish, then release. A "
     "separate hold boxes it; another hold unboxes it."},
    {"03  Welcome & serve",
     "Take a finished dish to the window. Tap E / A to serve the most urgent match.\n\nThe first dish of an unfinished "
     "order adds 10 seconds of patience."},
}};

}  // namespace

// Everything is painted before the result is formed, so a press never cuts the frame short and the
// window is closed again on each path.
HelpChoice PaintHelp(const HelpView& view) {
    UI::BeginScreenWindow("##tamsek_help", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    canvas.Dim(t.DimColour, 1);
    view.header(canvas, "Good food starts with a simple rhythm", "A few ingredients. A little care. A happy customer.");
    canvas.Board(32, 150, 1536, 500);
    for (int i = 0; i < 3; ++i) {
        // The cards run right to left when Language is 1: page 0 goes to column 2, at x = 70 +
        // 1000 = 1070.
        const int column = UI::Language == 1 ? 2 - i : i;
        const float x = 70 + 500 * float(column);
        canvas.Slot(x, 180, 460, 446, true);
        UI::DrawText(canvas, x + 28, 214, kPages[size_t(i)].title, 28, t.Accent, 405, true);
        canvas.FillRect(x + 20, 262, 420, 102, t.Paper, 14);
        // The strip is placed on the middle of the paper well, 230 = 20 + 420 / 2 and 313 = 262 +
        // 102 / 2. It takes the page i, not the column, so it moves along with its text.
        UI::DrawUpgradeStrip(canvas, i, x + 230, 313);
        UI::DrawText(canvas, x + 28, 382, kPages[size_t(i)].text, 21, t.Ink, 404);
    }
    canvas.Slot(32, 672, 1536, 112, false);
    UI::DrawText(canvas, 60, 688,
                 "WASD / stick: move     E / RB: right hand     Q / LB: left hand     F / B: set down     Space / X: work"
                 "     Esc / Start: pause",
                 23, t.Ink, 1480);
    UI::DrawText(canvas, 60, 734,
                 "R / View: recipe book     D-pad: browse orders or recipes     O / D-pad up: all orders     T / "
                 "dpad-down: emotes     Alt: labels",
                 22, BlendColor(t.Border, t.Ink, 0.5f), 1480);
    const bool tutorial = UI::Button(canvas, "tutorial", 1070, 799, 478, 68, "Play the guided tutorial", true);
    // This has to come right after the tutorial button and before "back" for the focus to land on
    // the former.
    Vorn::MenuNav::FocusOnOpen();  // the screen opens on it, shown
    const bool back = UI::Button(canvas, "back", 52, 808, 270, 54, "Back to title", false);
    UI::EndScreenWindow();
    // The tutorial wins if both report a press in one frame.
    return tutorial ? HelpChoice::Tutorial : back ? HelpChoice::Back : HelpChoice::None;
}

}  // namespace Tamsek

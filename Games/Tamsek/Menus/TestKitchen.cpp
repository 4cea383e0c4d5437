// The developer test kitchen's screen and the running lesson's instruction line.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Menus/ScreenHeader.h"
#include "Games/Tamsek/Menus/TestKitchen.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

// Picks the one English sentence that tells a player what to do next, and draws the screen where a
// lesson is chosen. The sentence is worked out afresh from the simulation on each call, and the
// order of the tests is its priority: goal, service, table, done, then incident and machine. The
// screen reads a TestKitchenView and answers through its callbacks: select runs while the window
// is still open, start and back after it has ended. A null Sim gives an empty line.
std::string LessonInstruction(const Shift& shift, const Sim* sim) {
    if (!sim) return "";
    const bool done = sim->IsLessonDone();
    if (shift.goalLesson && !done) {
        // The window is half open: with goalStart 600 and goalWindowEnd 900, ticks 600 to 899 show
        // the cheer line and tick 900 goes back to waiting. A goalStart of 0 never matches.
        if (!sim->finished && sim->phase == 1 && sim->goalStart > 0 && sim->goalStart <= sim->tick &&
            sim->tick < sim->goalWindowEnd)
            return "GOAL! Watch the cheer and patience pause. Keep cooking.";
        return "The neighborhood match is on. Wait for the goal cheer.";
    }
    if (shift.serviceLesson && !done) return "Make tea: cup, ready kettle, finish at the board, then serve at the window.";
    // Tests tableLessonDone rather than done, so a table step can still show after IsLessonDone
    // turns true.
    if (shift.tableLesson && !sim->tableLessonDone) {
        // The current step is what the first occupied table is waiting for.
        int step = 0;
        // Tables are taken in list order, so states 0, 3, 1 give step 3. If all are 0 the switch
        // reaches its default and the checks below choose the line.
        for (const Table& t : sim->tables)
            if (t.state != 0) {
                step = t.state;
                break;
            }
        switch (step) {
            case 1: return "Take your tea to Table 1. E / A serves it.";
            case 2: return "Let your guest eat. They may ask for another tea.";
            case 3: return "One more tea! The kettle is ready; finish it at the board.";
            case 4: return "Your guest is leaving. Clear the table with empty hands.";
            case 5: return "Hold E / A at the table to clear the dishes.";
            default: break;
        }
    }
    if (done) return "Test complete. Esc / Start: restart or choose another test.";
    // The lines after this block rely on machineStation being 0 or more.
    if (sim->machineStation < 0) {
        switch (shift.incidentLesson) {
            case 1: return "Find the outside breaker. Tap in the marked zone or hold E / A.";
            case 2: return "Watch the kick, then lift and return the fallen machine. E / A can also send the kid away.";
            case 3: return "Take the red extinguisher. Face the fire and hold E / A.";
            case 4: return "Something spilled! Empty your hands, step into the puddle and hold E / A to mop.";
            default: return "Esc / Start: restart or choose another test.";
        }
    }
    // Must come before the carrier test, or a return in progress would show a lifting or carrying
    // line instead.
    if (sim->machineReturnStart > 0) return "Putting it back...";
    if (sim->machineCarrier < 0) {
        if (sim->tick < sim->machineLock) return "The machine fell! Wait for the amber ring to clear.";
        return "Empty your hands. E / A lifts the fallen machine.";
    }
    return "Carry the machine to its marked counter. E / A puts it back.";
}

// Draws one frame and handles its presses. The view's callbacks are called without a check, so
// lesson must be set, and so must the one behind any button that is pressed.
void DrawTestKitchenScreen(const TestKitchenView& v) {
    UI::BeginScreenWindow("##tamsek_test_kitchen", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    // With an override set, the paper fills only that rectangle, given straight to the draw list
    // in its own coordinates rather than through the canvas.
    if (UI::ViewportOverride.width > 0) {
        const UI::PixelRect& r = UI::ViewportOverride;
        canvas.list->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), t.Paper);
    } else {
        canvas.FillScreen(t.Paper);
    }
    DrawScreenHeader(canvas, v.brandArt, "Developer scenarios",
                     "Repeatable gameplay tests. No unlocks, no clock, no campaign changes. More controls in Vorn Studio "
                     "(F9).");
    const bool arabic = UI::Language == 1;
    const bool hosting = v.hosting;
    const std::vector<std::string>& lessons = v.lessons;
    int pressed = -1;
    for (int i = 0; i < int(lessons.size()); ++i) {
        // Two columns filled row by row: card 3 lands at x 586, y 336, and a seventh card (i = 6)
        // at x 52, y 616, ending at 744.
        const float x = 52 + 534 * float(i % 2), y = 196 + 140 * float(i / 2);
        canvas.Panel(x, y, 510, 128, t.PanelFill);
        const bool selected = i == v.selected;
        if (selected) canvas.StrokeRect(x, y, 510, 128, t.Accent, 16, 3);
        // Arabic mirrors the card's top row: the number moves to the right, the name takes x + 184
        // to x + 446, and the button x + 20 to x + 170.
        UI::DrawText(canvas, arabic ? x + 464 : x + 22, y + 17, "0" + std::to_string(i + 1), 20, t.Alert, 0, true);
        // A lesson file that does not load still gets its card.
        const DataSet* lesson = v.lesson(lessons[size_t(i)]);
        if (lesson) UI::DrawText(canvas, arabic ? x + 184 : x + 68, y + 14, lesson->shift.name, 26, t.Ink, 262, true);
        // The index in the id keeps the buttons distinct, since their captions repeat.
        if (UI::Button(canvas, "testSelect" + std::to_string(i), arabic ? x + 20 : x + 340, y + 12, 150, 38,
                       selected ? "Selected" : "Choose", false))
            pressed = i;
        // Applies to the item submitted last, so it has to stay directly after the button.
        if (selected) ImGui::SetItemDefaultFocus();
        if (lesson) UI::DrawText(canvas, x + 22, y + 60, lesson->shift.brief, 19, t.Border, 466);
    }
    // Reported once the loop is done with lessons, so a callback that changes the list cannot
    // upset the iteration.
    if (pressed >= 0) v.select(pressed);

    canvas.Panel(1144, 219, 404, 526, t.PanelFill);
    UI::DrawText(canvas, 1168, 243, hosting ? "Test with your crew" : "Bring a chef or two", 29, t.Accent, 354, true);
    if (hosting) {
        UI::DrawText(canvas, 1168, 307,
                     "Choose a test, then ready up in your room. Everyone joins the same practice kitchen.", 24, t.Ink, 354);
        UI::DrawText(canvas, 1168, 459, "The host can restart or choose another test from the pause menu.", 23, t.Border,
                     354);
    } else {
        // The phrase is localized before the count is joined on, so one text serves every crew
        // size.
        std::string lead = UI::Localize("Chefs: ");
        if (arabic) lead = Vorn::Text::IsolateNumbers(lead);
        canvas.Text(1168, 309, lead + std::to_string(v.localCrew) + " / 8", 26, t.Ink, 354, true);
        UI::DrawText(canvas, 1168, 363, "Press A on another controller to join. Enter joins the keyboard.", 23, t.Border,
                     354);
        UI::DrawText(canvas, 1168, 467, "Backspace removes the last chef.", 21, t.Border, 354);
        UI::DrawText(canvas, 1168, 535, "Online: your host can select Test kitchen in the ready room.", 22, t.Border, 354);
    }
    const bool start =
        UI::Button(canvas, "startTest", 1168, 655, 356, 62, hosting ? "Choose for the crew" : "Start test", true);
    UI::DrawText(canvas, 54, 778, "Patio practice includes all three table upgrades, on loan.", 23, t.Border, 1480);
    const bool back = UI::Button(canvas, "testBack", 52, 828, 260, 50, hosting ? "Back to the crew" : "Back", false);
    UI::DrawText(canvas, 346, 841, "Esc / Start: restart or choose another test.", 22, t.Border, 1160);
    UI::EndScreenWindow();
    // The window is ended first, so whatever these callbacks do falls outside its begin and end
    // pair.
    if (start) v.start();
    else if (back) v.back();
}

}  // namespace Tamsek

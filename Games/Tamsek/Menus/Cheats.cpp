// "Kitchen cheats", the developer panel beside play: game speed, guests with chosen orders, a
// walkout, pots, phases, hearts and money, incidents, rushes, goals, sounds and the palette. Every
// row changes the local kitchen between ticks.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Menus/Cheats.h"

namespace Tamsek {

namespace {

// Draws the developer panel and applies its rows straight to the local Sim. Draw lays out every
// row, remembers the id of a pressed one and passes it to Act once the window is closed; tests
// call Act directly with the same ids. The ids are therefore the contract between the two: a row
// needs both its button in Draw and its branch in Act. The picks for guest, dish and sound live in
// the panel and go through Wrap before use, since the lists they index can change from one shift
// to another.
int Wrap(int value, int count) {
    count = std::max(1, count);
    return ((value % count) + count) % count;
}

}  // namespace

// Runs one row by its id. An id that matches no branch does nothing, and without a kitchen even
// the speed rows are ignored.
void CheatsPanel::Act(const CheatsView& v, const std::string& id) {
    if (!v.sim) return;
    Sim& k = *v.sim;
    const DataSet& data = *v.data;
    const Shift& shift = data.shift;
    const int types = int(shift.customerTypes.size()), recipes = int(shift.recipes.size());
    // A pick may be left over from a shift with longer lists, so all three are wrapped before
    // anything is indexed.
    customerPick = Wrap(customerPick, types);
    recipePick = Wrap(recipePick, recipes);
    soundPick = Wrap(soundPick, int(SoundCatalog().size()));
    // The pick is a position in the shift's list, and the entry there is the index of the customer
    // type itself. An empty list gives -1, which the rows below test for.
    const int32_t type = types > 0 ? shift.customerTypes[size_t(customerPick)] : -1;
    const int32_t recipe = recipes > 0 ? shift.recipes[size_t(recipePick)] : -1;

    if (id.size() == 4 && id.compare(0, 3, "spd") == 0) {
        const int n = id[3] - '0';
        // The digit is a power of two: spd0 sets 1x and spd3 sets 8x. Other digits, such as spd9,
        // leave the speed alone.
        if (n >= 0 && n <= 3) *v.timeScale = float(1 << n);
    } else if (id == "cprev" || id == "cnext") {
        customerPick = Wrap(customerPick + (id == "cnext" ? 1 : -1), types);
    } else if (id == "rprev" || id == "rnext") {
        recipePick = Wrap(recipePick + (id == "rnext" ? 1 : -1), recipes);
    } else if (id == "sprev" || id == "snext") {
        soundPick = Wrap(soundPick + (id == "snext" ? 1 : -1), int(SoundCatalog().size()));
    } else if (id == "admit" || id == "admitany") {
        if (type < 0) return;
        // The admitted counter shows whether AdmitCustomer took the guest: if it hasn't moved,
        // nobody came in, and customers.back() would be someone else's order.
        const int32_t before = k.admitted;
        k.AdmitCustomer(type);
        if (k.admitted == before) {
            v.toast("Order board full", 2);
        } else if (id == "admit" && recipe >= 0 && !k.customers.empty() && !k.customers.back().lines.empty()) {
            // Only the first line of the newest guest is replaced. Size, mods and packaging are
            // cleared with it because they were set for the dish that stood there before.
            OrderLine& line = k.customers.back().lines.front();
            line.recipe = recipe;
            line.size = 0;
            line.mods = 0;
            line.packaged = 0;
        }
    } else if (id == "walkout") {
        // Affects one guest per press, the first in the list in state 1 or 2. Moving the deadline
        // to the next tick leaves the departure itself to the simulation.
        for (Customer& c : k.customers)
            if (c.state == 1 || c.state == 2) {
                c.patienceDeadline = k.tick + 1;
                return;
            }
        v.toast("No open orders", 2);
    } else if (id == "pots") {
        // Finishes each station of the listed kinds that is in one of the listed states. State,
        // portions and deadline change together so that no timer from the earlier state is left on
        // a full, ready pot.
        for (Station& s : k.stations) {
            if (s.kind != 1 && s.kind != 2 && s.kind != 6) continue;
            if (s.state != 1 && s.state != 2 && s.state != 4) continue;
            s.state = uint8_t(CookState::Ready);
            s.portions = s.maxPortions;
            s.deadline = -1;
        }
    } else if (id == "phase") {
        // Ends the phase through its own deadline on the next tick, so the change of phase is not
        // made by hand here.
        k.phaseDeadline = k.tick + 1;
    } else if (id == "heartm" || id == "heartp") {
        // With data.hearts at 3, a press at 3 stays at 3 and one at 0 stays at 0. The inner max
        // keeps the upper limit at 1 or more, so the clamp range stays valid.
        k.hearts = std::clamp(k.hearts + (id == "heartp" ? 1 : -1), 0, std::max(1, data.hearts));
    } else if (id == "money") {
        k.revenue = std::max(0, k.revenue + 250);
    } else if (id.size() == 8 && id.compare(0, 7, "trouble") == 0) {
        // Row ids count from 0 and incident kinds from 1, so trouble0 starts kind 1 and trouble3
        // kind 4.
        const int kind = id[7] - '0' + 1;
        if (kind < 1 || kind > 4) return;
        if (!k.StartIncident(uint8_t(kind), true))
            v.toast(k.Layout().exterior || kind == 4 ? "Another incident is still going"
                                                      : "This kitchen has no patio for that",
                     2);
    } else if (id == "rush") {
        // Brings forward the first event that has not run a step, skipping power cuts. Only one
        // event moves per press.
        for (EventRunner& r : k.eventRunners) {
            if (r.done || r.step != 0 || r.event < 0 || size_t(r.event) >= shift.events.size()) continue;
            const ShiftEvent& e = shift.events[size_t(r.event)];
            if (e.powerCut) continue;
            r.warnTick = k.tick;
            // The simulation counts 120 ticks to a second, and the half rounds to the nearest
            // tick: a 5 second warning starts the rush 600 ticks from now.
            r.startTick = k.tick + int64_t(e.warnSeconds * 120 + 0.5f);
            r.step = 0;
            r.nextStepTick = 0;
            return;
        }
        v.toast("No rush left today", 2);
    } else if (id == "goal") {
        k.RunEventAction("goal", "", 15);
    } else if (id == "splay") {
        v.playSound(soundPick);
    } else if (id == "style0" || id == "style1") {
        v.setPalette(id[5] - '0');
    }
}

// Draws the panel and runs at most one row per call. Without a kitchen it returns before the
// window is opened, so the begin and end calls stay paired.
void CheatsPanel::Draw(const CheatsView& v) {
    if (!v.sim) return;
    const Sim* sim = v.sim;
    const DataSet& data = *v.data;
    UI::BeginScreenWindow("##tamsek_cheats", true);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    const Shift& shift = data.shift;
    const int types = int(shift.customerTypes.size()), recipes = int(shift.recipes.size());
    // Draw reads the lists itself before any row is pressed, so it can't depend on the wrapping
    // done in Act.
    customerPick = Wrap(customerPick, types);
    recipePick = Wrap(recipePick, recipes);
    soundPick = Wrap(soundPick, int(SoundCatalog().size()));
    const int32_t type = types > 0 ? shift.customerTypes[size_t(customerPick)] : -1;
    const int32_t recipe = recipes > 0 ? shift.recipes[size_t(recipePick)] : -1;

    canvas.Panel(1176, 72, 404, 818, t.PanelFill);
    UI::DrawText(canvas, 1212, 98, "Kitchen cheats", 32, t.Ink, 0, true);
    UI::DrawText(canvas, 1212, 140, "Dev tools — F8 toggles, Esc closes", 19, t.Border);
    const std::array<std::pair<const char*, float>, 5> headings = {
        {{"Game speed", 178}, {"Customers", 262}, {"Kitchen & progress", 492}, {"Kitchen trouble", 626}, {"Sounds", 756}}};
    for (const auto& [text, y] : headings) UI::DrawText(canvas, 1212, y, text, 22, t.Accent, 0, true);

    // Acting only after the window has ended means every row and the status line show the same
    // state of the kitchen, taken before the press.
    std::string pressed;
    auto row = [&](const std::string& id, float x, float y, float w, float h, const std::string& label, bool primary,
                   bool enabled = true) {
        if (UI::Button(canvas, id, x, y, w, h, label, primary, enabled)) pressed = id;
    };
    static const char* const kSpeeds[4] = {"1x", "2x", "4x", "8x"};
    // The current speed is found by exact comparison, which works because powers of two are exact
    // in a float. Any other scale highlights none of the four.
    for (int k = 0; k < 4; ++k)
        row("spd" + std::to_string(k), 1212 + 88 * float(k), 206, 76, 40, kSpeeds[k], *v.timeScale == float(1 << k));
    row("cprev", 1212, 290, 40, 40, "<", false);
    row("cnext", 1524, 290, 40, 40, ">", false);
    row("rprev", 1212, 336, 40, 40, "<", false);
    row("rnext", 1524, 336, 40, 40, ">", false);
    // The index is checked against the data set too, so an entry outside its customer list shows
    // as "none".
    const std::string guest = type >= 0 && type < int32_t(data.customers.size()) ? data.customers[size_t(type)].name : "none";
    const std::string dish =
        (recipe >= 0 && recipe < int32_t(data.recipes.size()) ? data.recipes[size_t(recipe)].name : std::string("none")) +
        " (first line)";
    canvas.CenteredText(1256, 297, 264, UI::Localize(guest), 21, t.Ink);
    canvas.CenteredText(1256, 343, 264, dish, 21, t.Ink);
    row("admit", 1212, 384, 170, 44, "Admit order", true, type >= 0);
    row("admitany", 1394, 384, 170, 44, "Admit random", false, type >= 0);
    row("walkout", 1212, 436, 352, 40, "Force walkout (tests angry voice)", false);
    row("pots", 1212, 520, 170, 42, "Pots ready", false);
    row("phase", 1394, 520, 170, 42, "Skip phase", false);
    row("heartm", 1212, 570, 80, 40, "-1 heart", false);
    row("heartp", 1300, 570, 80, 40, "+1 heart", false);
    row("money", 1394, 570, 170, 40, "+250 EGP", false);
    static const char* const kTrouble[4] = {"Power", "Kid", "Fire", "Spill"};
    for (int k = 0; k < 4; ++k) row("trouble" + std::to_string(k), 1212 + 88 * float(k), 654, 80, 40, kTrouble[k], false);
    row("rush", 1212, 702, 170, 40, "Rush now", false);
    row("goal", 1394, 702, 170, 40, "Goal!", false);
    row("sprev", 1212, 782, 40, 38, "<", false);
    row("snext", 1436, 782, 40, 38, ">", false);
    row("splay", 1484, 782, 80, 38, "Play", true);
    canvas.CenteredText(1256, 788, 176, SoundCatalog()[size_t(soundPick)], 21, t.Ink);
    const std::vector<Palette>& palettes = Palettes::All();
    // Act knows only style0 and style1, so two palettes at most get a button, and fewer if fewer
    // exist.
    for (int k = 0; k < 2 && k < int(palettes.size()); ++k)
        row("style" + std::to_string(k), 1212 + 182 * float(k), 830, 170, 34, palettes[size_t(k)].name,
            v.paletteIndex == k);
    static const char* const kPhases[4] = {"prep", "service", "closing", "ended"};
    // Phases above 3 are shown as "ended", which keeps the index inside the four names.
    const std::string status = "hearts " + std::to_string(sim->hearts) + "   EGP " + std::to_string(sim->revenue) + "   " +
                               kPhases[std::min<int>(sim->phase, 3)] + "   tick " + std::to_string(sim->tick);
    canvas.Text(1188, 872, status, 18, t.Border);
    UI::EndScreenWindow();
    if (!pressed.empty()) Act(v, pressed);
}

}  // namespace Tamsek

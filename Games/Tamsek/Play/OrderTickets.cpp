// The order tickets on their rail at the top right and the chef hand cards along the bottom.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Play/OrderTickets.h"
#include "Games/Tamsek/Play/PlayHud.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

using UI::Theme;

// Indexed with seat & 7 for a card's side stripe, so the table must keep eight entries; seat 8
// would take the first colour again.
constexpr uint32_t kSeatColours[8] = {
    IM_COL32(0xE5, 0x73, 0x26, 255), IM_COL32(0x33, 0xA6, 0xB2, 255), IM_COL32(0xA6, 0x4D, 0x99, 255),
    IM_COL32(0x59, 0xB2, 0x4D, 255), IM_COL32(0xEB, 0xB8, 0x33, 255), IM_COL32(0x59, 0x73, 0xB8, 255),
    IM_COL32(0xD9, 0x73, 0x8C, 255), IM_COL32(0x80, 0x59, 0x40, 255),
};

// Compares what was ordered and leaves out whether it was served, so callers test served
// themselves before grouping lines.
bool SameDish(const OrderLine& a, const OrderLine& b) {
    return a.recipe == b.recipe && a.size == b.size && a.mods == b.mods && a.packaged == b.packaged;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Looks at hands[0] only, so a dish in a chef's other hand does not make the ticket ready.
// ServeTarget names one customer per dish, so two customers waiting for the same dish do not both
// become ready from one plate.
bool TicketIsReady(const Sim& sim, const Customer& customer) {
    for (const Chef& chef : sim.chefs) {
        if (!sim.Seated(chef) || chef.hands[0] < 0) continue;
        const Dish* dish = sim.Item(chef.hands[0]);
        if (dish && sim.ServeTarget(*dish) == customer.id) return true;
    }
    return false;
}

// Folds equal unserved lines into one record with a count, and stacks the records from y 40, under
// the header and its rule. Draw uses these heights as they are, so the text sizes and the wrap
// width of 84 here must match its DrawText calls.
float LayoutTicket(const DataSet& data, const Customer& customer, std::vector<TicketLine>* lines) {
    float y = 40;
    for (size_t i = 0; i < customer.lines.size(); ++i) {
        const OrderLine& line = customer.lines[i];
        if (line.served) continue;
        bool earlier = false;
        for (size_t j = 0; j < i && !earlier; ++j)
            earlier = !customer.lines[j].served && SameDish(customer.lines[j], line);
        if (earlier) continue;
        TicketLine record;
        record.line = int32_t(i);
        record.count = 0;
        for (size_t j = i; j < customer.lines.size(); ++j)
            if (!customer.lines[j].served && SameDish(customer.lines[j], line)) ++record.count;
        std::string note;
        if (line.size == 1) note += UI::Localize("Large") + "  ";
        if (line.packaged) note += UI::Localize("Boxed") + "  ";
        // The range test comes first because shifting a 32-bit value by a negative amount or by 32
        // or more is undefined. Each note part ends in two spaces, and the last pair is trimmed
        // below.
        for (const ModifierDef& m : data.modifiers)
            if (m.bit >= 0 && m.bit < 32 && (uint32_t(line.mods) >> m.bit & 1u)) note += UI::Localize(m.name) + "  ";
        while (!note.empty() && note.back() == ' ') note.pop_back();
        record.note = note;
        // A recipe index outside the data gives an empty name rather than a read past the end; the
        // line still takes its place on the ticket.
        const std::string name =
            line.recipe >= 0 && size_t(line.recipe) < data.recipes.size() ? data.recipes[size_t(line.recipe)].name : "";
        record.nameHeight = UI::TextSize(name, 17, 84, true).y;
        record.noteHeight = note.empty() ? 0 : UI::TextSize(note, 14, 84, false).y + 2;
        // At least 54 units, which leaves 3 above and below the 48-unit icon. A name of 40 with a
        // note of 20 gives 72.
        record.height = std::max(record.nameHeight + record.noteHeight + 12, 54.0f);
        record.y = y;
        y += record.height;
        // With a null list the function only measures.
        if (lines) lines->push_back(record);
    }
    // The last 18 units hold the patience bar, which Draw places from the ticket's bottom edge.
    // One line of minimum height gives 40 + 54 + 18 = 112.
    return y + 18;
}

// Picks and sorts the customers, then goes row by row: a row is measured whole before it is drawn,
// because its tallest ticket decides whether it fits and where the next one starts. The rectangles
// drawn go to the ticket feel, and the area covered goes to stripRect.
void OrderTickets::Draw(const UI::Canvas& c, const OrderTicketsView& view) {
    const DataSet& data = view.data;
    const Sim* sim = &view.sim;
    KitchenFeedback& feel = view.feel;
    const float clock = view.clock;
    bool& allOrders = view.allOrders;
    // The member goes by another name here because the ticket loop declares its own iterator
    // called seen.
    std::unordered_map<int32_t, float>& ticketSeen = seen;
    UI::PixelRect& orderStripRect = view.stripRect;
    // Cleared before the early returns, so a frame without tickets leaves no old rectangle for the
    // pointer.
    orderStripRect = UI::PixelRect{};
    if (data.shift.tutorial && sim->TutorialStep() <= 5) return;
    std::vector<const Customer*> list;
    for (const Customer& customer : sim->customers)
        if (customer.state == 1 || customer.state == 2) list.push_back(&customer);
    // Forgets customers who are no longer listed, which keeps the map from growing through the
    // shift. One who is listed again later drops in as new.
    for (auto it = ticketSeen.begin(); it != ticketSeen.end();)
        it = std::any_of(list.begin(), list.end(), [&](const Customer* cu) { return cu->id == it->first; })
                 ? std::next(it)
                 : ticketSeen.erase(it);
    std::vector<bool> readyOf;
    std::vector<std::pair<const Customer*, bool>> order;
    for (const Customer* cu : list) order.emplace_back(cu, TicketIsReady(*sim, *cu));
    // Ready tickets come first, then the earliest deadline; equal ones keep the kitchen's order,
    // so they don't swap places between frames. A ready ticket with deadline 900 stands before
    // unready ones with 500 and 700.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second;
        return a.first->patienceDeadline < b.first->patienceDeadline;
    });
    std::vector<TicketRect> drawn;
    // The feel is still told, with an empty list, that no ticket is on screen.
    if (order.empty()) {
        feel.TrackTicketFeel(*sim, drawn);
        return;
    }
    const bool pixel = Theme.PixelStyle;
    const int perRow = UI::Compact ? 2 : 3;
    float y = UI::Compact ? 104.0f : 120.0f;
    size_t next = 0;
    bool firstRow = true;
    ImVec2 areaMin, areaMax;
    const bool goal = !sim->finished && sim->phase == 1 && sim->GoalWindowOpen();
    const int32_t local = view.localSeat;
    // The first row is drawn however tall it is; more rows need allOrders and must end by 780.
    // With rows 200 high from y 120, the next ones start at 350 and 580, the third ends exactly at
    // 780, and a fourth is left out.
    while (next < order.size() && (firstRow || allOrders)) {
        const size_t k = std::min(order.size() - next, size_t(perRow));
        std::vector<std::vector<TicketLine>> layouts(k);
        std::vector<float> heights(k);
        float rowH = 0;
        for (size_t j = 0; j < k; ++j) {
            heights[j] = LayoutTicket(data, *order[next + j].first, &layouts[j]);
            rowH = std::max(rowH, heights[j]);
        }
        if (!firstRow && y + rowH > 780) break;
        // The rail's left end, 14 units beyond the leftmost ticket. Three tickets give 1576 - 450
        // - 20 - 14 = 1092, and the leftmost ticket stands at 1106.
        const float x0 = 1576 - 150.0f * float(k) - 10.0f * float(k - 1) - 14;
        if (!pixel) {
            c.FillRect(x0, y - 4, 1584 - x0, 8, Theme.Accent, 4);
            c.FillRect(x0, y - 4, 1584 - x0, 2.5f, IM_COL32(0x58, 0xA0, 0x92, 255), 2);
            c.FillRect(x0 - 4, y - 8, 8, 16, IM_COL32(0xAA, 0x76, 0x30, 255), 3);
            c.FillRect(1580, y - 8, 8, 16, IM_COL32(0xAA, 0x76, 0x30, 255), 3);
        }
        for (size_t j = 0; j < k; ++j) {
            const Customer& cu = *order[next + j].first;
            const bool ready = order[next + j].second;
            // Tickets fill the row from the right, so the first in the order stands at 1426, the
            // next at 1266.
            const float x = 1576 - 150.0f * float(j + 1) - 10.0f * float(j), h = heights[j];
            auto seen = ticketSeen.find(cu.id);
            if (seen == ticketSeen.end()) seen = ticketSeen.emplace(cu.id, clock).first;
            const float d = clock - seen->second;
            // A new ticket drops in over 0.3 of the clock, slowing as it lands: it starts at y -
            // 32, is at y - 5 halfway and rests at y + 4.
            const float top = d < 0.3f ? y + 4 - 36 * (1 - d / 0.3f) * (1 - d / 0.3f) : y + 4;
            drawn.push_back({cu.id, c.Map(x, top), c.Map(x + 150, top + h)});
            const uint32_t fill = ready ? Theme.TicketReady : Theme.TicketPaper;
            if (pixel) {
                c.FillRect(x + 2, top + 4, 150, h, IM_COL32(0x1E, 0x18, 0x14, 0x50), 11);
                c.FillRect(x, top, 150, h, IM_COL32(0x30, 0x40, 0x4C, 255), 11);
                c.FillRect(x + 2.5f, top + 2.5f, 145, h - 5, fill, 9);
                c.FillRect(x + 6, top + 5, 138, 2, IM_COL32(255, 255, 255, 0x28), 1);
            } else {
                c.FillRect(x + 3, top + 5, 150, h, IM_COL32(0x18, 0x2B, 0x27, 0x1E), 4);
                c.FillRect(x, top, 150, h, fill, 4);
                // Fifteen teeth, 10 units wide, cover the 150 of the torn edge; they start half a
                // unit inside the paper so no seam shows.
                for (int o = 0; o <= 140; o += 10)
                    c.list->AddTriangleFilled(c.Map(x + o, top + h - 0.5f), c.Map(x + o + 10, top + h - 0.5f),
                                              c.Map(x + o + 5, top + h + 5), fill);
            }
            if (ready) c.StrokeRect(x, top, 150, h, pixel ? Theme.Highlight : Theme.Accent, pixel ? 9.0f : 4.0f, 2);
            if (!pixel) {
                c.FillRect(x + 62, top - 10, 26, 15, IM_COL32(0xAA, 0x76, 0x30, 255), 3);
                c.FillRect(x + 66, top - 7, 18, 4, Theme.Highlight, 2);
            }
            std::string header;
            // Tables count from 0 and are shown from 1. A customer with a negative table is headed
            // by id, followed by the ready word or the name of their kind.
            if (cu.table >= 0)
                header = UI::Localize(cu.tableExtra ? "Extra / Table " : "Table ") + std::to_string(cu.table + 1);
            else
                header = "#" + std::to_string(cu.id) + "  " +
                         (ready ? UI::Localize("Ready")
                                : cu.kind >= 0 && size_t(cu.kind) < data.customers.size()
                                      ? UI::Localize(data.customers[size_t(cu.kind)].name)
                                      : std::string());
            UI::DrawText(c, x + 10, top + 9, header, 16, Theme.TicketHeader, 130, true);
            if (pixel)
                c.FillRect(x + 9, top + 34, 132, 1.5f, IM_COL32(0x46, 0x5C, 0x6A, 255));
            else
                for (float dx = x + 10; dx < x + 140; dx += 8) c.FillRect(dx, top + 34, 4, 1.5f, Theme.Muted);
            for (const TicketLine& line : layouts[j]) {
                const float ly = top + line.y;
                const OrderLine& order_line = cu.lines[size_t(line.line)];
                bool hovered = false;
                // Built from the customer's id and the index in cu.lines, not the place on screen,
                // so a control keeps its id when the sorting moves its ticket.
                const std::string id = "ticket" + std::to_string(cu.id) + "line" + std::to_string(line.line);
                if (c.HitArea(id, x + 2, ly, 146, line.height, &hovered)) {
                    const auto& menu = data.shift.recipes;
                    const auto at = std::find(menu.begin(), menu.end(), order_line.recipe);
                    // The page is the recipe's place in the shift's own menu, not its index in
                    // data.recipes; a recipe that is not on the menu opens page 0.
                    view.recipePage = at == menu.end() ? 0 : int32_t(at - menu.begin());
                    view.bookCustomer = cu.id;
                    view.bookLine = line.line;
                    view.recipeBook = true;
                    // The book opens for any press, but a ticket is chosen only for a valid local
                    // seat and when the view supplied the callback.
                    if (local >= 0 && local < kSeats && view.chooseTicket) view.chooseTicket(local, cu.id);
                }
                if (hovered) {
                    c.FillRect(x + 4, ly + 1, 142, line.height - 2, pixel ? IM_COL32(255, 255, 255, 0x28) : Theme.HoverFill, 8);
                    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                }
                const std::string recipeId = order_line.recipe >= 0 && size_t(order_line.recipe) < data.recipes.size()
                                                 ? data.recipes[size_t(order_line.recipe)].id
                                                 : "";
                const std::string name = order_line.recipe >= 0 && size_t(order_line.recipe) < data.recipes.size()
                                             ? data.recipes[size_t(order_line.recipe)].name
                                             : "";
                // Language 1 mirrors the line: text from x + 8 to x + 92, then the icon at x + 96.
                // Otherwise the icon ends at x + 54 and the text starts at x + 58.
                const float px = UI::Language == 1 ? x + 96 : x + 6, py = ly + (line.height - 48) / 2;
                c.Icon(px, py, recipeId, 48);
                if (line.count > 1) {
                    c.list->AddCircleFilled(c.Map(px + 42, py + 8), 11 * c.scale, Theme.Accent, 20);
                    c.list->AddCircle(c.Map(px + 42, py + 8), 11 * c.scale, Theme.PanelFill, 20, 2 * c.scale);
                    c.CenteredTitle(px + 31, py - 2, 22, "x" + std::to_string(line.count), 15, Theme.PanelFill);
                }
                const float tx = UI::Language == 1 ? x + 8 : x + 58;
                // Centres name and note as one block; noteHeight already holds the 2-unit gap that
                // is added again when the note is placed.
                const float ty = ly + (line.height - line.nameHeight - line.noteHeight) / 2;
                UI::DrawText(c, tx, ty, name, 17, Theme.TicketText, 84, true);
                if (!line.note.empty())
                    UI::DrawText(c, tx, ty + line.nameHeight + 2, line.note, 14, Theme.TicketNote, 84, false);
            }
            // The share of patience left. With a deadline at tick 1500, 600 ticks of patience and
            // the tick at 1200 it is 0.5; past the deadline it stays 0, and patience below one
            // tick skips the division.
            const float f = cu.patienceTicks >= 1
                                ? std::clamp(float(cu.patienceDeadline - sim->tick) / float(cu.patienceTicks), 0.0f, 1.0f)
                                : 0.0f;
            // While the goal window is open the bar ends at x + 120, leaving room for the two
            // upright marks at x + 126 and x + 133, and it keeps its full colour however little
            // patience is left.
            const float w = goal ? 110.0f : 130.0f;
            const uint32_t bar = f > 0.2f ? Theme.Highlight : Theme.Alert;
            if (pixel) {
                c.FillRect(x + 10, top + h - 17, w, 8, IM_COL32(0x38, 0x4A, 0x58, 255), 4);
                if (f > 0)
                    c.FillRect(x + 10, top + h - 17, w * f, 8,
                               goal || f > 0.4f ? IM_COL32(0x60, 0xC4, 0xB8, 255) : bar, 4);
            } else {
                c.ProgressBar(x + 10, top + h - 13, w, 5, f, goal || f > 0.4f ? Theme.Accent : bar);
            }
            if (goal) {
                c.FillRect(x + 126, top + h - 17, 4, 11, Theme.Accent, 1);
                c.FillRect(x + 133, top + h - 17, 4, 11, Theme.Accent, 1);
            }
        }
        const ImVec2 a = c.Map(x0 - 8, y - 10), b = c.Map(1588, y + rowH + 12);
        if (firstRow) {
            areaMin = a;
            areaMax = b;
        } else {
            // Later rows share the right edge and hold no more tickets than the first, so in
            // effect only the bottom moves down.
            areaMin.x = std::min(areaMin.x, a.x);
            areaMax.y = b.y;
        }
        next += k;
        firstRow = false;
        y += rowH + 30;
    }
    orderStripRect = UI::PixelRect{areaMin.x, areaMin.y, areaMax.x - areaMin.x, areaMax.y - areaMin.y};
    feel.TrackTicketFeel(*sim, drawn);
    // Also shown when every order fits but allOrders is on, or the list could not be folded again.
    // The rows are already drawn, so a press changes them from the next frame; y has moved past
    // the last row, which puts the button under it.
    if (next < order.size() || allOrders) {
        const std::string label = Hud::MoreOrdersLabel(order.size() - next, allOrders);
        if (UI::Button(c, "allOrders", 1290, y - 14, 286, 40, label, false)) allOrders = !allOrders;
    }
}

void ChefCardText(const Sim& sim, const Chef& chef, int32_t crew, bool connected, bool live, const std::string& carry,
                  std::string& head, std::string& prompt) {
    // Both strings are outputs: head is emptied because it is built by appending, and prompt is
    // assigned outright.
    head.clear();
    if (crew > 1)
        head = (chef.name.empty() ? UI::Localize("Chef ") + std::to_string(chef.seat + 1) : chef.name) + "  /  ";
    head += carry;
    prompt = connected ? UI::Localize(StationPrompt(sim, chef.seat)) : UI::Localize("Controller disconnected");
    // A live status takes the prompt for itself, so the left hand's line is added only without
    // one, and only if that hand holds something.
    if (connected && chef.twoHands && chef.hands[1] >= 0 && !live) {
        // The left hand's prompt is the right hand's asked of the chef with the hands swapped.
        Chef swapped = sim.chefs[size_t(chef.seat)];
        // Works on a copy, so the kitchen's chef keeps their hands. The target is looked up again
        // after the swap because the copy still has the one found for the right hand.
        swapped.SwapHands();
        swapped.target = sim.StationInReach(swapped);
        std::string left = UI::Localize(ChefPrompt(sim, swapped, chef.seat));
        // The prompt names the right hand's buttons, so they are exchanged for the left hand's.
        // The search goes on behind the six characters just written.
        for (size_t at = left.find("E / A"); at != std::string::npos; at = left.find("E / A", at + 7))
            left.replace(at, 5, "Q / LB");
        if (!left.empty()) prompt += "\n" + UI::Localize("Left hand: ") + left;
    }
}

// Each seated chef either gets a card or is passed over by the tests at the top of the loop; the
// card is then sized from its text and drawn upwards from a fixed bottom edge. view.controlMode is
// called without a check, so it must be set.
void DrawChefCards(const UI::Canvas& c, const ChefCardsView& view) {
    const DataSet& data = view.data;
    const Sim* sim = &view.sim;
    const int32_t crew = std::max(1, sim->crewSize);
    // Each card sets the shared control family for its own seat's prompts, so the caller's value
    // is kept and put back at the end.
    const int keepFamily = UI::ControlFamily;
    // The cards never overlap, and on a card the heading, stripe, outline, bar and prompt keep
    // clear of each other, so the panels, the plain marks and the prompts go to three layers over
    // one another: the same picture, drawn in a few batches instead of switching textures card by
    // card.
    ImDrawListSplitter layers;
    // Split needs its Merge below: leaving the function in between would leave the list split.
    // Skipped chefs use continue for that reason.
    layers.Split(c.list, 3);
    for (const Chef& chef : sim->chefs) {
        UI::Restore<int> family(UI::ControlFamily);
        if (!sim->Seated(chef)) continue;
        bool inGame = false;
        for (const Station& s : sim->stations)
            if (s.cueActive && s.cueChef == chef.seat) {
                inGame = s.id >= 0;
                break;
            }
        if (inGame) continue;
        if (sim->CueTargetStation(chef) >= 0 && chef.statusUntil <= sim->tick) continue;
        if (view.online != 0 && chef.seat != view.clientSlot) continue;
        // An online client asks for seat 0's controls whatever seat it holds: in seat 3 it calls
        // controlMode(0), where a host or an offline game calls controlMode(3).
        UI::SetControlFamily(view.controlMode(view.online == 2 ? 0 : chef.seat));
        const bool connected = view.lostSeat != chef.seat;
        const bool live = chef.statusUntil > sim->tick;
        const bool carries = sim->CarriesMachine(chef);
        // A lost controller shows the card even with empty hands and nothing in reach, so its
        // message can be read.
        if (!(chef.hands[0] >= 0 || chef.hands[1] >= 0 || carries || chef.target >= 0 || live || !connected)) continue;
        if (data.shift.tutorial && chef.HandsEmpty() && !live) continue;
        const Hud::CardSlot slot = Hud::ChefCardSlot(crew, chef.seat);
        const float cw = slot.width, x = slot.x;
        // Recognised by the status text before translation, so these words must stay the same as
        // the ones the kitchen sets.
        const bool served = live && (chef.status == "Served!" || StartsWith(chef.status, "Served to guest #"));
        std::string carry;
        if (carries && sim->machineStation >= 0 && size_t(sim->machineStation) < sim->stations.size()) {
            carry = UI::Localize("Carrying machine") + " / " +
                    UI::Localize(sim->DefOf(sim->stations[size_t(sim->machineStation)]).name);
        } else {
            const Dish* right = chef.hands[0] >= 0 ? sim->Item(chef.hands[0]) : nullptr;
            std::string prefix;
            // A dish that is boxed but not finished gets no prefix. With the right hand empty the
            // words stand alone, and a left-hand dish may still follow them.
            if (right)
                prefix = right->finished && right->boxed ? "BOXED / " : right->finished ? "READY / " : "";
            else
                prefix = served ? "SERVED!" : "Ready to help";
            carry = UI::Localize(prefix) + (right ? CarriedLabel(*sim, *right, UI::Language == 1) : std::string());
            const Dish* left = chef.hands[1] >= 0 ? sim->Item(chef.hands[1]) : nullptr;
            if (left) carry += "  +  " + CarriedLabel(*sim, *left, UI::Language == 1);
        }
        std::string head, prompt;
        ChefCardText(*sim, chef, crew, connected, live, carry, head, prompt);
        const float headH = UI::TextSize(head, slot.headSize, cw - 30, true).y;
        const float promptH = UI::WrappedTextSize(prompt, slot.bodySize, cw - 30, false).y;
        // The bottom stays at 870 and the card grows upwards. A head of 20 and a prompt of 50 give
        // height 100 and y 770; the least height, 70, gives 800.
        const float h = std::max(promptH + headH + 30, 70.0f), y = 870 - h;
        layers.SetCurrentChannel(c.list, 0);
        c.Panel(x, y, cw, h, Theme.PixelStyle ? Theme.PanelFill : IM_COL32(0xFF, 0xFC, 0xF0, 0xF1));
        layers.SetCurrentChannel(c.list, 1);
        // A live status is drawn as an alert unless it reports a serving or begins with "Oi!".
        const bool alerted = live && !chef.status.empty() && !served && !StartsWith(chef.status, "Oi!");
        if (alerted) c.StrokeRect(x, y, cw, h, Theme.Alert, 16, 2);
        c.FillRect(x, y + 17, 4, h - 34, kSeatColours[chef.seat & 7], 2);
        float headX = x + 16;
        if (UI::Language == 1 && UI::IsAscii(UI::Prompted(head))) {
            // A plain run keeps its left-to-right order and ends at the card's right margin.
            headX = x + cw - 14 - UI::TextSize(head, slot.headSize, cw - 30, true).x;
        }
        // The bar sits at 863 to 868, just inside the card's fixed bottom edge. A total of zero
        // shows an empty bar instead of dividing by it.
        if (chef.work && chef.workStation >= 0 && size_t(chef.workStation) < sim->stations.size()) {
            const Station& s = sim->stations[size_t(chef.workStation)];
            const float total = sim->WorkSeconds(chef, s);
            c.ProgressBar(x + 16, 863, cw - 32, 5, total > 0 ? s.progress / total : 0, Theme.Accent);
        }
        UI::DrawText(c, headX, y + 9, head, slot.headSize, Theme.HudText, cw - 30, true);
        layers.SetCurrentChannel(c.list, 2);
        UI::HudText(c, x + 16, y + headH + 17, prompt, slot.bodySize, alerted ? Theme.Alert : Theme.Ink, cw - 30, false);
    }
    // Puts the three layers back into the list in order, panels first and prompts last.
    layers.Merge(c.list);
    UI::ControlFamily = keepFamily;
}

}  // namespace Tamsek

// The recipe book: the shift's recipes as tabs and, for the one shown, a checklist ticked off
// from the dish the local chef carries and the order line that opened the book.
#include <algorithm>

#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Play/RecipeSteps.h"
#include "Games/Tamsek/UI/CardPictures.h"

namespace Tamsek {

using UI::Theme;

// Rows come out in working order: container, foods, modifiers without a component, oven, finish,
// box, serve. The first row not done is the one DrawRecipeBook highlights, so the order matters as
// much as the contents. A recipe index outside the data gives an empty list, and dish may be null
// when the chef carries nothing.
std::vector<RecipeStep> RecipeSteps(const DataSet& data, int32_t recipe, const OrderLine& line, const Dish* dish,
                                    bool pickupOnlyKnown) {
    (void)pickupOnlyKnown;
    std::vector<RecipeStep> steps;
    if (recipe < 0 || size_t(recipe) >= data.recipes.size()) return steps;
    const RecipeDef& r = data.recipes[size_t(recipe)];
    const bool large = line.size == 1;
    // Taken by value because the modifiers below change the counts; a reference would alter the
    // shared recipe data. A large order whose recipe has no large list falls back to the regular
    // one.
    std::vector<NeedEntry> need = large && !r.needLarge.empty() ? r.needLarge : r.need;
    for (const ModifierDef& m : data.modifiers) {
        // The range test on bit has to come before the shift, since shifting a 32-bit value by a
        // negative amount or by 32 or more is undefined. With mods 5 (binary 101), bits 0 and 2
        // count as chosen and bit 1 does not.
        if (m.bit < 0 || m.bit > 31 || !(uint32_t(line.mods) >> m.bit & 1u) || m.component < 0) continue;
        // A modifier adjusts the entry its component already has, or adds a new one, so two
        // modifiers on one component add up. An entry brought down to zero stays in the list:
        // count 1 with delta -1 becomes a "No ..." row with a need of 0.
        auto at = std::find_if(need.begin(), need.end(), [&](const NeedEntry& e) { return e.component == m.component; });
        if (at == need.end())
            need.push_back({int16_t(m.component), int16_t(m.delta)});
        else
            at->count = int16_t(at->count + m.delta);
    }
    const int32_t container = large && r.containerLarge >= 0 ? r.containerLarge : r.container;
    // True implies that dish is not null, which is what lets the food rows below call
    // dish->CountOf without a test of their own.
    const bool rightContainer = dish && dish->container == container;
    {
        RecipeStep s;
        // Negative kinds mark rows with a picture from the data, -1 for the container and -2 for a
        // food; DrawRecipeBook passes the other kinds to UI::StepArt. The picture and label stay
        // empty when the container index is out of range.
        s.kind = -1;
        s.picture = container >= 0 && size_t(container) < data.containers.size() ? data.containers[size_t(container)].id : "";
        s.label = container >= 0 && size_t(container) < data.containers.size() ? data.containers[size_t(container)].name : "";
        s.done = rightContainer;
        steps.push_back(s);
    }
    if (!r.pickupOnly) {
        for (const NeedEntry& e : need) {
            RecipeStep s;
            s.kind = -2;
            const bool known = e.component >= 0 && size_t(e.component) < data.components.size();
            s.picture = known ? data.components[size_t(e.component)].id : "";
            const std::string name = known ? data.components[size_t(e.component)].name : "";
            s.label = e.count > 0 ? name : "No " + name;
            // A negative count is raised to 0, so the row asks for none of that food and any
            // portion found in the dish is one too many.
            s.need = std::max<int32_t>(e.count, 0);
            s.have = rightContainer ? dish->CountOf(e.component) : 0;
            s.done = rightContainer && s.have == s.need;
            s.over = s.have > s.need;
            if (s.over) s.note = "Too many. Start again at the bin.";
            steps.push_back(s);
        }
        for (const ModifierDef& m : data.modifiers) {
            // The counterpart of the test in the first modifier loop: here just those without a
            // component pass. The dish holds no count to check for them, so their rows get ticked
            // through the loop at the end, once a later step is done.
            if (m.bit < 0 || m.bit > 31 || !(uint32_t(line.mods) >> m.bit & 1u) || m.component >= 0) continue;
            RecipeStep s;
            s.kind = 0;
            s.label = m.name;
            s.note = "Tab / bumper at board";
            steps.push_back(s);
        }
        if (r.oven) {
            RecipeStep s;
            s.kind = 1;
            s.label = "Bake in the oven";
            s.done = dish && dish->cooked;
            steps.push_back(s);
        }
        RecipeStep finish;
        finish.kind = 0;
        finish.label = "Finish at the board";
        finish.note = "Hold E / A";
        // The recipe is compared as well, so a finished dish of another recipe does not tick this
        // row.
        finish.done = dish && dish->finished && dish->recipe == recipe;
        steps.push_back(finish);
    }
    if (line.packaged) {
        RecipeStep s;
        s.kind = 3;
        s.label = "Box it at the board";
        s.note = "Hold again";
        s.done = dish && dish->finished && dish->boxed;
        steps.push_back(s);
    }
    RecipeStep serve;
    serve.kind = 4;
    serve.label = "Serve at the window";
    steps.push_back(serve);
    // Walks back from the last row to index 1; row 0 has nothing before it to tick. With the
    // container, two foods and the finish at 0 to 3, a finished dish ticks 0, 1 and 2. Rows with
    // too many portions are left alone, so they stay undone and keep their warning.
    for (size_t n = steps.size(); n-- > 1;)
        if (steps[n].done)
            for (size_t k = 0; k < n; ++k)
                if (!steps[k].over) steps[k].done = true;
    return steps;
}

void DrawRecipeBook(const UI::Canvas& c, const RecipeBookView& view) {
    const DataSet& data = view.data;
    const Sim* sim = &view.sim;
    // These are references into the caller's state: PlayHud::Draw passes its own page, customer
    // and line, so what is written here lasts into the next frame.
    int32_t& recipePage = view.page;
    int32_t& bookCustomer = view.customer;
    int32_t& bookLine = view.line;
    const auto& menu = data.shift.recipes;
    const int32_t n = int32_t(menu.size());
    // The inner max keeps the upper bound at 0 for an empty menu, because std::clamp is undefined
    // when the upper bound is below the lower one.
    recipePage = std::clamp(recipePage, 0, std::max(0, n - 1));
    c.Panel(24, 142, 270, 620, Theme.PanelFill);
    UI::DrawText(c, 44, 161, "RECIPE BOOK", 19, Theme.HudText, 0, true);
    if (UI::Button(c, "closeRecipe", 241, 153, 38, 38, "x", false)) view.open = false;
    // Leaves before the division by n and the menu lookups below, neither of which works with an
    // empty menu.
    if (n == 0) return;
    // Tabs share 232 units less the 6-unit gaps, up to 46 each. Four recipes would get 53.5 and
    // are held to 46; eight get 23.75.
    const float g = std::min((232 - float(n - 1) * 6) / float(n), 46.0f);
    for (int32_t h = 0; h < n; ++h) {
        const float x = 44 + float(h) * (g + 6);
        const RecipeDef& r = data.recipes[size_t(menu[size_t(h)])];
        bool hovered = false;
        if (c.SelectButton("recipeTab" + std::to_string(h), x, 200, g, g, h == recipePage, false)) {
            recipePage = h;
            // Picking a tab by hand drops the link to the ticket that opened the book, so the line
            // is then looked up among the waiting orders.
            bookCustomer = bookLine = -1;
        }
        // ImGui answers for the item submitted last, so this has to stay directly after the tab's
        // button.
        hovered = ImGui::IsItemHovered();
        if (hovered) UI::Tooltip(r.name, 20);
        c.Icon(x + 4, 204, r.id, g - 8);
    }
    const int32_t recipe = menu[size_t(recipePage)];
    const RecipeDef& r = data.recipes[size_t(recipe)];
    const int32_t seat = view.seat;
    // The seat is checked before it indexes the chefs, and a negative hand means an empty one.
    // Just hand 0 is looked at.
    const Dish* dish = seat >= 0 && seat < kSeats && sim->chefs[size_t(seat)].hands[0] >= 0
                           ? sim->Item(sim->chefs[size_t(seat)].hands[0])
                           : nullptr;
    OrderLine line;
    bool found = false;
    // First choice is the ticket the book was opened from, and it counts only while the shown page
    // is that line's recipe.
    for (const Customer& cu : sim->customers)
        if (cu.id == bookCustomer && bookLine >= 0 && size_t(bookLine) < cu.lines.size() &&
            cu.lines[size_t(bookLine)].recipe == recipe) {
            line = cu.lines[size_t(bookLine)];
            found = true;
        }
    for (const Customer& cu : sim->customers) {
        // The break further down leaves just the inner loop, so this test is what stops the search
        // at the first unserved match.
        if (found) break;
        if (cu.state != 1 && cu.state != 2) continue;
        for (const OrderLine& l : cu.lines)
            if (!l.served && l.recipe == recipe) {
                line = l;
                found = true;
                break;
            }
    }
    // With no order to follow, zeros for size, modifiers and packaging give the checklist of the
    // plain recipe.
    if (!found) line = OrderLine{recipe, 0, 0, 0, 0};
    const bool arabic = UI::Language == 1;
    // Arabic mirrors the panel inside a width of 320: a box at x of width w moves to 320 - x - w.
    // The 54-wide icon goes from 42 to 224 and the 172-wide name from 108 to 40.
    c.Icon(arabic ? 224 : 42, 254, r.id, 54);
    const float nameH = UI::TextSize(r.name, 23, 172, true).y;
    UI::DrawText(c, arabic ? 40 : 108, 260, r.name, 23, Theme.Ink, 172, true);
    float y = 260 + nameH + 6;
    std::vector<std::string> tags;
    if (line.size == 1) tags.push_back("Large");
    if (line.packaged) tags.push_back("Boxed");
    for (const ModifierDef& m : data.modifiers)
        if (m.bit >= 0 && m.bit < 32 && (uint32_t(line.mods) >> m.bit & 1u)) tags.push_back(m.name);
    float tx = 108;
    for (const std::string& t : tags) {
        const float w = c.Tag(0, 0, t, false, 0);  // its width as drawn, translated
        // A tag wraps when it would pass 282, but not when it is first in its row, so an overlong
        // one does not leave an empty row above it.
        if (tx > 108 && tx + w > 282) {
            tx = 108;
            y += 34;
        }
        c.Tag(arabic ? 320 - tx - w : tx, y, t, false);
        tx += w + 6;
    }
    // The loop adds height only when it wraps, so the last row of tags is added here.
    if (!tags.empty()) y += 34;

    const std::vector<RecipeStep> steps = RecipeSteps(data, recipe, line, dish, true);
    int32_t current = -1;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].done) {
            current = int32_t(i);
            break;
        }
    // The floor of 326 puts the divider at 318, clear of the recipe icon that ends at 308, however
    // short the name is.
    const float y0 = std::max(y + 10, 326.0f);
    c.FillRect(44, y0 - 8, 230, 2, Theme.Muted);
    const std::string footer = "R / View: close\nArrows / D-pad: browse";
    const float footerH = UI::TextSize(footer, 17, 235, false).y;
    const float footerY = std::min(746 - footerH, 708.0f);
    UI::DrawText(c, 44, footerY, footer, 17, Theme.Border, 235, false);

    // Rows, with the compact metrics when the regular ones do not fit.
    auto rowHeight = [&](const RecipeStep& s, bool isCurrent, float minimum) {
        // Portion dots take 15 units each plus 6 from the label's width: a need of 3 leaves 158 -
        // 51 = 107 for the text. The drawing loop repeats these sums, so the two must change
        // together or rows will overlap.
        const float dots = s.kind == -2 ? float(std::max(s.need, s.have)) * 15 + 6 : 0;
        const float lh = UI::TextSize(s.label, 19, 158 - dots, isCurrent).y;
        const float nh = s.note.empty() ? 0 : UI::TextSize(s.note, 16, 158, false).y + 2;
        return std::max(lh + nh + 8, minimum);
    };
    const float region = footerY - 6 - y0;
    float minimum = 38, gap = 3, picture = 34, total = 0;
    for (size_t i = 0; i < steps.size(); ++i) total += rowHeight(steps[i], int32_t(i) == current, minimum) + gap;
    // The compact figures lower the minimum height, gap and picture, but not the text, so a row
    // with a tall label keeps its height.
    if (total > region) {
        minimum = 31;
        gap = 1;
        picture = 28;
    }
    float ry = y0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const RecipeStep& s = steps[i];
        const bool isCurrent = int32_t(i) == current;
        const float h = rowHeight(s, isCurrent, minimum);
        // If the rows still do not fit, the remaining ones are left out rather than drawn over the
        // footer.
        if (ry + h > y0 + region) break;
        if (isCurrent) c.FillRect(38, ry - 2, 244, h + 4, Theme.HoverFill, 12);
        const float mx = arabic ? 264 : 56, my = ry + h / 2;
        // Tested before done, so a surplus shows the exclamation mark whatever the tick says.
        if (s.over) {
            c.list->AddCircleFilled(c.Map(mx, my), 11 * c.scale, Theme.Alert);
            c.FillRect(mx - 1.5f, my - 6, 3, 8, Theme.PanelFill);
            c.list->AddCircleFilled(c.Map(mx, my + 5.5f), 1.8f * c.scale, Theme.PanelFill);
        } else if (s.done) {
            c.list->AddCircleFilled(c.Map(mx, my), 11 * c.scale, Theme.Accent);
            const ImVec2 pts[3] = {c.Map(mx - 5, my), c.Map(mx - 1.5f, my + 4), c.Map(mx + 5.5f, my - 4.5f)};
            c.list->AddPolyline(pts, 3, Theme.PanelFill, 0, 2.6f * c.scale);
        } else {
            c.list->AddCircle(c.Map(mx, my), 9.5f * c.scale, isCurrent ? Theme.Highlight : Theme.Muted, 0,
                              (isCurrent ? 3.0f : 2.0f) * c.scale);
        }
        // Centres the picture in a 34-unit slot, so the 28-unit compact one starts at 81 instead
        // of 78 and the text column need not move.
        float px = 78 + (34 - picture) / 2;
        if (arabic) px = 320 - px - picture;
        const float py = ry + (h - picture) / 2;
        if (s.kind == -1 || s.kind == -2) {
            c.FillRect(px, py, picture, picture, Theme.Paper, 8);
            if (s.kind == -1)
                c.Vessel(px, py, s.picture, picture);
            else
                c.Food(px, py, s.picture, picture);
            if (s.kind == -2 && s.need == 0)
                c.list->AddLine(c.Map(px + 3, py + picture - 3), c.Map(px + picture - 3, py + 3), Theme.Alert, 3 * c.scale);
        } else {
            UI::StepArt(c, s.kind, px, py, picture);
        }
        const float dots = s.kind == -2 ? float(std::max(s.need, s.have)) * 15 + 6 : 0;
        const float wrap = 158 - dots;
        const float lh = UI::TextSize(s.label, 19, wrap, isCurrent).y;
        const float nh = s.note.empty() ? 0 : UI::TextSize(s.note, 16, 158, false).y + 2;
        const float ly = ry + (h - lh - nh) / 2;
        UI::DrawText(c, arabic ? 196 - wrap : 124, ly, s.label, 19,
                     s.over ? Theme.Alert : s.done ? Theme.Border : Theme.Ink, wrap, isCurrent);
        if (!s.note.empty())
            UI::DrawText(c, arabic ? 38 : 124, ly + lh + 2, s.note, 16, s.over ? Theme.Alert : Theme.Border, 158, false);
        if (s.kind == -2) {
            const int count = std::max(s.need, s.have);
            for (int d = 0; d < count; ++d) {
                // Dots are laid out to end at 271 whatever their number: three stand at 241, 256
                // and 271.
                float dx = 286 - 15.0f * float(count) + 15.0f * float(d);
                if (arabic) dx = 320 - dx;
                const ImVec2 at = c.Map(dx, ly + lh / 2);
                // Filled dots are portions in place, rings are missing ones and alert dots are
                // surplus. Need 3 with 1 in the dish gives one filled and two rings; need 2 with 3
                // gives two filled and one alert.
                if (d < s.have && d < s.need)
                    c.list->AddCircleFilled(at, 6 * c.scale, Theme.Accent);
                else if (d < s.need)
                    c.list->AddCircle(at, 5.5f * c.scale, Theme.Border, 0, 1.8f * c.scale);
                else
                    c.list->AddCircleFilled(at, 6 * c.scale, Theme.Alert);
            }
        }
        ry += h + gap;
    }
}

}  // namespace Tamsek

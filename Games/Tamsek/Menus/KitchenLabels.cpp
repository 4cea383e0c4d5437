/*
 * Draws the labels that float over the kitchen in the 3D view: incident prompts, station states,
 * guests' order tickets and the crew's seat badges, painted into ImGui's background list.
 * DrawKitchenLabels is the entry for a frame. It clears the shared list of placed rectangles, then
 * draws those groups in that order. World points become window pixels through Project, while
 * tickets and gauges are laid out in design units reached through ToDesign. World labels and
 * bubbles are shifted vertically to clear placed rectangles, so the order of drawing affects where
 * they end up.
 */
#include "Games/Tamsek/Menus/KitchenLabels.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Labels.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {

constexpr float kPi = 3.14159265358979f;

// Takes 0xRRGGBB and repacks it into ImGui's own channel order, opaque unless an alpha is given.
uint32_t Rgba(uint32_t rgb, uint32_t alpha = 255) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

ImVec2 Project(const Renderer& r, float x, float y, float h) {
    const glm::vec2 p = r.WorldToScreen(glm::vec3(x, y, h));
    return ImVec2(p.x, p.y);
}

ImDrawList* Background() {
    // The background list lies behind all ImGui windows, so menus and the HUD windows cover the
    // labels.
    return ImGui::GetBackgroundDrawList(ImGui::GetMainViewport());
}

// A window-wide canvas in design units (letterboxed), drawing into the background list.
UI::Canvas DesignCanvas() {
    // The view is reset just while the canvas is built, so a seat's view doesn't shift the layout.
    // The guard restores it on return and the canvas keeps the scale and offsets it was built
    // with.
    const UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{});
    UI::Canvas c(false);
    c.list = Background();
    return c;
}

// Undoes the canvas's scale and offset: with offset 100 and scale 2, pixel 300 is design unit 100.
ImVec2 ToDesign(const UI::Canvas& c, ImVec2 p) { return ImVec2((p.x - c.offsetX) / c.scale, (p.y - c.offsetY) / c.scale); }

float Dist(Point a, Point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// The target is a station's id or one of the special ids used below, 2004 for the spill and 2100 +
// j for table j. Chefs that are inactive or absent don't count.
bool Targeted(const Sim& sim, int32_t target) {
    for (int32_t i = 0; i < sim.chefCount && i < kSeats; ++i) {
        const Chef& c = sim.chefs[size_t(i)];
        if (c.active && c.present && c.target == target) return true;
    }
    return false;
}

// The food picture of a component.
void LabelFood(const UI::Canvas& canvas, const DataSet& data, int32_t component, float x, float y, float size) {
    // A negative component means none, so callers may pass a station's component unchecked.
    if (component < 0 || size_t(component) >= data.components.size() || !canvas.list) return;
    canvas.Food(x, y, data.components[size_t(component)].id, size);
}

// The dish picture of a recipe.
void LabelIcon(const UI::Canvas& canvas, const DataSet& data, int32_t recipe, float x, float y, float size) {
    if (recipe < 0 || size_t(recipe) >= data.recipes.size() || !canvas.list) return;
    canvas.Icon(x, y, data.recipes[size_t(recipe)].id, size);
}

// What the drawing helpers share for one DrawKitchenLabels call. It holds references, so it must
// not outlive that call. s is the window pixels per design unit, and placed is the same list that
// UI::PlacedLabels() returns.
struct Frame {
    const Renderer& renderer;
    const DataSet& data;
    const Sim& sim;
    float s;
    std::vector<UI::LabelRect>& placed;
};

void ProgressBar(const Frame& f, float x, float y, float height, float fraction) {
    UI::Canvas c = DesignCanvas();
    const ImVec2 p = ToDesign(c, Project(f.renderer, x, y, height));
    c.FillRect(p.x - 55, p.y, 110, 7, UI::Theme.PanelFill, 3);
    // The clamp keeps the fill within the 110 unit track: 0.5 fills 55, and 1.3 still fills 110.
    c.FillRect(p.x - 55, p.y, std::clamp(fraction, 0.0f, 1.0f) * 110, 7, UI::Theme.Accent, 3);
}

void PowerGauge(const Frame& f, Point breaker) {
    const UI::ThemeSlots& t = UI::Theme;
    UI::Canvas c = DesignCanvas();
    const ImVec2 p = ToDesign(c, Project(f.renderer, breaker.x, breaker.y, 1.24f));
    const float d = p.x - 75, py = p.y;
    c.FillRect(d, py, 150, 12, t.PanelFill, 4);
    // The gold zone is the middle half of the bar, from 37.5 to 112.5 of its 150 units.
    c.FillRect(d + 37.5f, py, 75, 12, t.Accent, 2);
    // The needle crosses once in 240 ticks and then jumps back to the left. 60 ticks in it stands
    // at 36.5. The range is 146 because the needle is 4 wide and has to end at 150.
    const float needle = float((f.sim.tick - f.sim.incidentStart) % 240) / 240.0f * 146;
    c.FillRect(d + std::max(0.0f, needle), py - 3, 4, 18, t.Ink);
    // A lone chef needs two resets, a larger crew three. The pip count should agree with the
    // number of resets the Sim asks for.
    const int32_t pips = f.sim.chefCount <= 1 ? 2 : 3;
    if (LabelRecord) LabelRecord->push_back("gauge " + std::to_string(pips));
    for (int32_t i = 0; i < pips; ++i)
        c.FillRect(d + 20 * float(i), py + 20, 14, 9, i < f.sim.breakerResets ? t.Accent : t.Muted);
    // The lower bar is full at a progress of 2.4, so 1.2 fills 75 units.
    c.FillRect(d, py + 36, std::clamp(f.sim.incidentProgress / 2.4f, 0.0f, 1.0f) * 150, 5, t.Highlight, 2);
}

void FocusRing(const Frame& f, const Station& st) {
    // The ring lies 0.86 world units in front of the station along its facing and just above the
    // floor, not under the station itself.
    const ImVec2 p = Project(f.renderer, st.position.x + 0.86f * std::cos(st.facing),
                             st.position.y + 0.86f * std::sin(st.facing), 0.05f);
    ImDrawList* list = Background();
    const float r = 19 * f.s - 0.5f;
    // The arc stops one step short of the full turn: 23 segments give 24 points and the closed
    // flag joins the last to the first. A full turn would place two points on the same spot.
    list->PathArcTo(p, r, 0, 2 * kPi * 23 / 24, 23);
    list->PathStroke(UI::Theme.Highlight, ImDrawFlags_Closed, 3 * f.s);
}

// Kind 0 is a tick for ready food, 1 a clock for cooking, and any other value a cross for an
// alert. Sizes are design units times s, around a centre in window pixels.
void StatusDisc(const Frame& f, float cx, float cy, int kind) {
    const UI::ThemeSlots& t = UI::Theme;
    ImDrawList* list = Background();
    const float s = f.s;
    if (kind == 0) {
        list->AddCircleFilled(ImVec2(cx, cy), 8 * s, t.Accent, 48);
        const ImVec2 pts[3] = {ImVec2(cx - 3.8f * s, cy), ImVec2(cx - s, cy + 3 * s), ImVec2(cx + 4 * s, cy - 3.4f * s)};
        list->AddPolyline(pts, 3, t.PanelFill, 0, 2 * s);
    } else if (kind == 1) {
        list->AddCircleFilled(ImVec2(cx, cy), 8 * s, t.PanelFill, 48);
        list->PathArcTo(ImVec2(cx, cy), 7 * s - 0.5f, 0, 2 * kPi * 15 / 16, 15);
        list->PathStroke(t.PanelOutline, ImDrawFlags_Closed, 1.6f * s);
        list->AddLine(ImVec2(cx, cy), ImVec2(cx, cy - 4.5f * s), t.PanelOutline, 1.6f * s);
        list->AddLine(ImVec2(cx, cy), ImVec2(cx + 3.5f * s, cy), t.PanelOutline, 1.6f * s);
    } else {
        list->AddCircleFilled(ImVec2(cx, cy), 8 * s, t.Alert, 48);
        const float h = 3.2f * s;
        list->AddLine(ImVec2(cx - h, cy - h), ImVec2(cx + h, cy + h), t.PanelFill, 2 * s);
        list->AddLine(ImVec2(cx + h, cy - h), ImVec2(cx - h, cy + h), t.PanelFill, 2 * s);
    }
}

// Returns English text, as DrawWorldLabel translates the joined name and suffix as one string.
// States without a case add nothing.
std::string StationSuffix(const Sim& sim, const Station& st) {
    switch (st.state) {
    case 1: return "  /  Loaded - ready to cook";
    case 2: return "  /  " + std::to_string(SecondsLeft(st.deadline, sim.tick)) + "s";
    case 3: return "  /  " + std::to_string(st.portions) + " ready";
    case 4: return "  /  Rescue batch!";
    case 5: return "  /  Clean me";
    default: return "";
    }
}

void DrawVerdictBubble(const Frame& f, const Station& st, int32_t verdict) {
    const float height = st.kind == uint8_t(StationKind::Service) ? 2.6f : 1.75f;
    const ImVec2 p = Project(f.renderer, st.position.x, st.position.y, height);
    const float W = 27 * f.s;
    // The bubble's bottom edge sits 6 units above the projected point to leave room for the tail.
    // At s = 1 it is 78.3 wide and 54 high.
    UI::LabelRect r{p.x - 1.45f * W, p.y - 6 * f.s - 2 * W, p.x + 1.45f * W, p.y - 6 * f.s};
    // Just top and bottom take the shift, so the bubble stays over its station horizontally.
    const float shift = UI::LabelDodge(f.placed, r, 3 * f.s, 2.5f * (r.bottom - r.top));
    r.top += shift;
    r.bottom += shift;
    DrawLabelBubble(Background(), r.left, r.top, r.right, r.bottom, Rgba(0xFAF4E6));
    UI::Canvas c(false);
    c.list = Background();
    // Scale 1 and no offset make this canvas work directly in window pixels, the unit of r.
    c.scale = 1;
    c.offsetX = c.offsetY = 0;
    const float side = 1.5f * W, x = (r.left + r.right) / 2 - side / 2, y = (r.top + r.bottom) / 2 - side / 2;
    if (UI::Theme.PixelPictures) {
        // The two verdicts have separate names, so the picture of one is not looked up under the
        // other's.
        c.PixelCanvas(verdict > 0 ? "verdict:yes" : "verdict:no", x, y, side,
                      [verdict](const UI::Canvas& pc, float px, float py, float ps) {
                          DrawVerdictMark(verdict, pc, px, py, ps, true);
                      },
                      false);
    } else {
        DrawVerdictMark(verdict, c, x, y, side, false);
    }
}

// Picks at most one kind of label for a station. The tests run from most to least specific and
// each ends with continue, so moving one changes which label wins: verdict bubble, focus ring
// alone at a board, "Stopped", picture bubble, then the text label.
void DrawStations(const Frame& f, int32_t focus) {
    const UI::ThemeSlots& t = UI::Theme;
    const Sim& sim = f.sim;
    const bool alt = Vorn::Input::State().keyDown[342];
    const Vorn::Input::InputState& in = Vorn::Input::State();
    // The cursor is scaled into the same window pixels that Project returns, so the hover distance
    // below compares like with like.
    const ImVec2 mouse(float(in.cursorX * in.cursorScaleX), float(in.cursorY * in.cursorScaleY));
    for (const Station& st : sim.stations) {
        const bool isFocus = st.id == focus;
        const bool targeted = Targeted(sim, st.id);
        const bool stopped = sim.IsStationStopped(st);
        // Verdict bubbles belong to the pixel style and to running stations. Here the station must
        // be the target of a chef with something in the first hand.
        if (t.PixelStyle && !stopped) {
            int32_t verdict = -1;
            for (int32_t i = 0; i < sim.chefCount && i < kSeats; ++i) {
                const Chef& c = sim.chefs[size_t(i)];
                if (!c.active || !c.present || c.target != st.id || c.hands[0] < 0) continue;
                const int32_t v = StationVerdict(sim, c, st);
                // When several chefs aim at one station, the last one with a verdict decides. A
                // result of -1 leaves an earlier verdict in place.
                if (v >= 0) verdict = v;
            }
            if (verdict >= 0) {
                DrawVerdictBubble(f, st, verdict);
                // The bubble replaces all else at this station, the focus ring included.
                continue;
            }
        }
        // The board has no name or state label of its own and shows the ring when it is the focus.
        if (st.kind == uint8_t(StationKind::Assembly)) {
            if (isFocus) FocusRing(f, st);
            continue;
        }
        const ImVec2 hover = Project(f.renderer, st.position.x, st.position.y, 1);
        // The pointer counts as over the station within 25 design units of a point one world unit
        // above its floor position.
        const bool hovered = std::hypot(hover.x - mouse.x, hover.y - mouse.y) <= 25 * f.s;
        const bool alert = st.state == 4 || st.state == 5;
        const bool cooking = st.state == 2;
        const bool ready = st.state == 3;
        // The window lights up as soon as any chef present holds a dish that a guest is waiting
        // for, even if nobody aims at it yet.
        bool serveable = false;
        if (st.kind == uint8_t(StationKind::Service))
            for (int32_t i = 0; i < sim.chefCount && i < kSeats && !serveable; ++i) {
                const Chef& c = sim.chefs[size_t(i)];
                const Dish* d = c.active && c.present && c.hands[0] >= 0 ? sim.Item(c.hands[0]) : nullptr;
                serveable = d && sim.ServeTarget(*d) >= 0;
            }
        // A quiet station stays unlabelled unless one of these reasons holds. Ready food counts as
        // a reason in the pixel style alone.
        const bool shows = targeted || hovered || isFocus || alt || alert || cooking || serveable ||
                           (t.PixelStyle && st.component >= 0 && ready);
        if (!shows) continue;
        // A borrowed machine's home shows the return prompt instead.
        if (st.id == sim.machineStation && sim.machineCarrier >= 0) continue;
        if (stopped) {
            // The station of incident 3 already has its sparks or spray prompt from
            // DrawKitchenLabels, so a second label is left out.
            if (!(sim.incident == 3 && st.id == sim.incidentStation))
                DrawWorldLabel(f.renderer, st.position.x, st.position.y, 1.4f, "Stopped", t.Alert, false);
            continue;
        }
        // With hands-on play, a cooking batch whose cues are not active gets no label, not even
        // when it is targeted.
        if (sim.handsOnEnabled && cooking && st.batchKind != 0 && !st.cueActive) continue;
        // A targeted station that is still cooking or in alert falls through to the text label
        // with its name. One with ready food keeps the picture bubble.
        if (t.PixelStyle && st.component >= 0 && (ready || cooking || alert) && (!targeted || ready)) {
            const std::string text = ready ? "x" + std::to_string(st.portions)
                                     : cooking ? std::to_string(SecondsLeft(st.deadline, sim.tick)) + "s"
                                               : "!";
            const ImVec2 p = Project(f.renderer, st.position.x, st.position.y, 1.5f);
            const ImVec2 tw = UI::MeasureText(UI::TitleFont(), 20 * f.s, text, 0, true);
            // The width adds up to 8 of margin, 30 of picture, a gap of 6, the text and 12 at the
            // right. The text's offset of 44 below is the first three together.
            const float width = 30 * f.s + tw.x + 26 * f.s;
            UI::LabelRect r{p.x - width / 2, p.y - 44 * f.s, p.x + width / 2, p.y};
            const float shift = UI::LabelDodge(f.placed, r, 3 * f.s, 2.5f * (r.bottom - r.top));
            r.top += shift;
            r.bottom += shift;
            DrawLabelBubble(Background(), r.left, r.top, r.right, r.bottom,
                            alert ? Rgba(0xF6D6BE) : targeted ? t.HoverFill : t.PanelFill);
            UI::Canvas c(false);
            c.list = Background();
            c.scale = 1;
            c.offsetX = c.offsetY = 0;
            LabelFood(c, f.data, st.component, r.left + 8 * f.s, r.top + 7 * f.s, 30 * f.s);
            UI::DrawTextRun(Background(), UI::TitleFont(), 20 * f.s,
                            ImVec2(r.left + 44 * f.s, (r.top + r.bottom) / 2 - tw.y / 2), alert ? t.Alert : t.Ink,
                            text, 0, true);
            // The disc sits on the top right corner and is drawn after the bubble so that it lies
            // over the outline.
            StatusDisc(f, r.right - 2 * f.s, r.top + 2 * f.s, ready ? 0 : cooking ? 1 : 2);
            if (isFocus) FocusRing(f, st);
            continue;
        }
        const bool working = st.cueChef >= 0;
        // Nobody is near this batch, so the seconds alone are enough and the station's name is
        // left out.
        if (cooking && !targeted && !hovered && !isFocus && !alt) {
            DrawWorldLabel(f.renderer, st.position.x, st.position.y, 1.55f,
                           std::to_string(SecondsLeft(st.deadline, sim.tick)) + "s", t.Muted, false);
        } else if (!working) {
            // Reached just when no chef is on the station's cues. A station without a definition
            // has an empty name, so its label holds the suffix alone.
            const std::string name = st.def >= 0 ? sim.DefOf(st).name : "";
            const bool emphasised = targeted || isFocus;
            const uint32_t colour = alert ? t.Alert : emphasised ? t.Highlight : t.Muted;
            const float height = st.kind == uint8_t(StationKind::Service) ? 2.55f : 1.55f;
            DrawWorldLabel(f.renderer, st.position.x, st.position.y, height, name + StationSuffix(sim, st), colour,
                           emphasised);
        }
        if (isFocus) FocusRing(f, st);
    }
}

// Works in two passes. The first collects the visible guests and reserves a box around each, the
// second places the tickets. Placing them in one pass would let an early ticket cover a guest that
// comes later in the list.
void DrawGuests(const Frame& f) {
    const UI::ThemeSlots& t = UI::Theme;
    const Sim& sim = f.sim;
    const Kitchen& k = sim.Layout();
    struct Guest {
        const Sim::WalkState* walker;
        const Customer* customer;
        Point point;
        float sortY;
    };
    std::vector<Guest> guests;
    std::vector<UI::DesignRect> reserved;
    UI::Canvas c = DesignCanvas();
    for (const Sim::WalkState& w : sim.walkers) {
        if (w.customer < 0) continue;
        // A served guest on the way out is dropped once the thank-you time has passed.
        if (w.state == 2 && w.served && sim.tick >= w.leaveTick) continue;
        // May stay null when the customer has left the Sim's list. The walker can still say thanks
        // then, but gets no ticket.
        const Customer* customer = nullptr;
        for (const Customer& cu : sim.customers)
            if (cu.id == w.customer) customer = &cu;
        const Point p = GuestPathPoint(k, w);
        // The height of 1 stands in when the walker's kind is not in the data, so the reserved box
        // still has a sensible place.
        float height = 1;
        if (w.kind >= 0 && size_t(w.kind) < f.data.customers.size())
            height = GuestAppearance(GuestOf(w), f.data.customers[size_t(w.kind)]).height;
        const ImVec2 box = ToDesign(c, Project(f.renderer, p.x, p.y, 1.6f * height));
        reserved.push_back({box.x - 34, box.y - 5, 68, 64});
        guests.push_back({&w, customer, p, Project(f.renderer, p.x, p.y, 1.83f).y});
    }
    // Sorted from the top of the screen down, so guests higher up get their tickets placed first.
    // The sort is stable, which keeps guests at equal height in walker order.
    std::stable_sort(guests.begin(), guests.end(), [](const Guest& a, const Guest& b) { return a.sortY < b.sortY; });

    int32_t goalGuest = -1;
    // The goal banner lasts 360 ticks, from 0 to 359 after goalStart, which is 3 seconds at 120
    // ticks a second.
    if (sim.phase == 1 && !sim.clockHeld && sim.GoalWindowOpen() && sim.tick - sim.goalStart <= 359) {
        // Among the unserved guests in state 1 the lowest id gets the banner. The result doesn't
        // depend on the order of the sorted list.
        for (const Guest& g : guests)
            if (g.customer && g.customer->state == 1 && !g.walker->served && (goalGuest < 0 || g.customer->id < goalGuest))
                goalGuest = g.customer->id;
    }
    const Vorn::Input::InputState& in = Vorn::Input::State();
    const ImVec2 mouse(float(in.cursorX * in.cursorScaleX), float(in.cursorY * in.cursorScaleY));

    for (const Guest& g : guests) {
        // The thanks replace the ticket until leaveTick.
        if (g.walker->served && sim.tick < g.walker->leaveTick) {
            DrawWorldLabel(f.renderer, g.point.x, g.point.y, 1.63f, "Shukran!", t.Highlight, false);
            continue;
        }
        if (!g.customer || (g.customer->state != 1 && g.customer->state != 2) || g.walker->state == 2) continue;
        const std::vector<TicketEntry> entries = TicketLines(g.customer->lines);
        // All lines may be served already, and an empty ticket would still draw a panel.
        if (entries.empty()) continue;
        const bool goal = g.customer->id == goalGuest;
        const TicketSize size = TicketSizeFor(entries.size(), goal);
        const ImVec2 anchor = ToDesign(c, Project(f.renderer, g.point.x, g.point.y, 1.83f));
        const UI::DesignRect r = UI::PlaceLabel(anchor.x, anchor.y, size.width, size.height, reserved);
        // Each placed ticket is reserved in turn, so the next one is kept clear of it as well.
        reserved.push_back(r);
        const ImVec2 a = c.Map(r.x, r.y), b = c.Map(r.x + r.width, r.y + r.height);
        // The list of placed labels is in window pixels while r is in design units, so the mapped
        // corners are stored.
        f.placed.push_back({a.x, a.y, b.x, b.y});

        const ImVec2 foot = ToDesign(c, Project(f.renderer, g.point.x, g.point.y, 0.04f));
        const std::string id = std::to_string(g.customer->id);
        // The same number stands at the guest's feet and on the ticket, so the two can be matched
        // when the ticket had to move away.
        c.FillRect(foot.x - 12, foot.y + 3, 24, 23, t.Accent, 8);
        c.CenteredTitle(foot.x - 12, foot.y + 6, 24, id, 16, t.PanelFill);
        c.Panel(r.x, r.y, r.width, r.height, t.PanelFill);
        c.StrokeRect(r.x, r.y, r.width, r.height, t.Muted, 16, 1);
        // These 38 units must equal the extra height that TicketSizeFor adds for the goal banner.
        const float extra = goal ? 38.0f : 0.0f;
        if (goal) {
            c.CenteredTitle(r.x + 8, r.y + 6, r.width - 16, UI::Localize("GOOOAL!"), 26, t.Accent);
            // The tail points at the guest but stays 16 units in from the ticket's ends, clear of
            // the rounded corners.
            const float tx = std::clamp(anchor.x, r.x + 16, r.x + r.width - 16), by = r.y + r.height;
            c.list->AddTriangleFilled(c.Map(tx - 7, by), c.Map(tx + 7, by), c.Map(tx, by + 8), t.PanelFill);
        }
        c.FillRect(r.x + 7, r.y + 12 + extra, 27, 27, t.Accent, 9);
        c.CenteredTitle(r.x + 7, r.y + 15 + extra, 27, id, 18, t.PanelFill);
        size_t k2 = 0;
        for (const TicketEntry& e : entries) {
            if (e.recipe < 0 || size_t(e.recipe) >= f.data.recipes.size()) continue;
            // k2 counts the entries drawn, so one with an unknown recipe leaves no gap. Four fit
            // in a row: k2 = 5 is column 1 of row 1, at 36 + 43 = 79 across and 5 + 46 = 51 down.
            const float ex = r.x + 36 + float(k2 % 4) * 43, ey = r.y + 5 + extra + float(k2 / 4) * 46;
            ++k2;
            LabelIcon(c, f.data, e.recipe, ex, ey, 36);
            if (e.count > 1) {
                c.FillRect(ex + 21, ey + 21, 22, 20, t.Accent, 6);
                c.CenteredTitle(ex + 21, ey + 22, 22, std::to_string(e.count), 17, t.PanelFill);
            }
            // A small parcel with a line down its middle marks a boxed dish. "L" below marks a
            // large one and "*" one with changes, which the tooltip spells out.
            if (e.packaged) {
                c.FillRect(ex + 3, ey + 37, 9, 7, t.Alert, 1);
                c.list->AddLine(c.Map(ex + 7, ey + 37), c.Map(ex + 7, ey + 44), t.PanelFill, c.scale);
            }
            if (e.size > 0) c.Text(ex + 16, ey + 32, "L", 16, t.Ink, 0, true);
            if (e.mods != 0) c.Text(ex + 29, ey + 32, "*", 19, t.Alert, 0, true);
        }
        // The mouse and a, b are all window pixels. The tooltip needs a live ImGui context, unlike
        // the shapes above, which go straight to a draw list.
        if (mouse.x >= a.x && mouse.x <= b.x && mouse.y >= a.y && mouse.y <= b.y && ImGui::GetCurrentContext()) {
            ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::ColorConvertU32ToFloat4(t.PanelFill));
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.Ink));
            ImGui::BeginTooltip();
            UI::TooltipText(UI::Localize("Order #") + id, 22 * f.s);
            for (const TicketEntry& e : entries) {
                if (e.recipe < 0 || size_t(e.recipe) >= f.data.recipes.size()) continue;
                std::string line = std::to_string(e.count) + " x " + f.data.recipes[size_t(e.recipe)].name;
                if (e.size > 0) line += " / Large";
                if (e.packaged) line += " / Boxed";
                // mods is a bit set with one bit for a modifier. The range test keeps the shift
                // valid for definitions whose bit lies outside 0 to 30.
                for (const ModifierDef& m : f.data.modifiers)
                    if (m.bit >= 0 && m.bit < 31 && (e.mods >> m.bit) & 1) line += " / " + m.name;
                UI::TooltipText(line, 22 * f.s);
            }
            ImGui::EndTooltip();
            // Two colours were pushed above, and the count here has to match.
            ImGui::PopStyleColor(2);
        }
    }
}

}  // namespace

// Null means no recording. When it points to a list, DrawWorldLabel adds its untranslated text and
// PowerGauge its pip count.
std::vector<std::string>* LabelRecord = nullptr;

// Merges the unserved lines that agree in recipe, size, changes and boxing, keeping the order of
// first appearance. Two plain dishes and a boxed one of the same recipe give two entries, with
// counts 2 and 1.
std::vector<TicketEntry> TicketLines(const std::vector<OrderLine>& lines) {
    std::vector<TicketEntry> out;
    for (const OrderLine& l : lines) {
        if (l.served) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const TicketEntry& e) {
            return e.recipe == l.recipe && e.size == l.size && e.mods == l.mods && e.packaged == (l.packaged != 0);
        });
        if (it != out.end()) ++it->count;
        else out.push_back({l.recipe, l.size, l.mods, l.packaged != 0, 1});
    }
    return out;
}

// Five entries take two rows of at most four: 4 x 43 + 38 = 210 wide and 2 x 46 + 12 = 104 high.
// One entry with the goal banner is 142 wide, as the title needs more than its own 81, and 46 + 12
// + 38 = 96 high.
TicketSize TicketSizeFor(size_t n, bool goal) {
    const float count = float(n);
    TicketSize s;
    s.width = std::max(goal ? 142.0f : 0.0f, std::min(count, 4.0f) * 43 + 38);
    s.height = std::ceil(count / 4) * 46 + 12 + (goal ? 38.0f : 0.0f);
    return s;
}

// Counts the second that has begun: 119 ticks left read 1, 120 read 2. The result never falls
// below 0.
int64_t SecondsLeft(int64_t deadline, int64_t tick) { return std::max<int64_t>(0, 1 + (deadline - tick) / 120); }

// Tells whether the dish in the chef's first hand suits the station: 1 yes, 0 no, -1 when the
// question doesn't arise and no mark should show. It only asks the Sim and changes nothing.
int32_t StationVerdict(const Sim& sim, const Chef& chef, const Station& st) {
    const Dish* held = chef.hands[0] >= 0 ? sim.Item(chef.hands[0]) : nullptr;
    if (!held) return -1;
    switch (StationKind(st.kind)) {
    case StationKind::Pot:
    case StationKind::Fryer:
    case StationKind::Drinks:
        if (held->finished || held->container < 0 || st.component < 0) return -1;
        // A yes needs both a dish that can take the food and a portion to give, so a fitting dish
        // at an empty pot is a 0.
        return sim.CanAddToDish(*held, st.component, nullptr) && (st.state == 3 || st.state == 4) && st.portions >= 1
                   ? 1
                   : 0;
    case StationKind::Oven:
        if (held->finished || held->container < 0) return -1;
        return sim.MatchRecipe(*held, nullptr, true) >= 0 ? 1 : 0;
    // Unlike the oven, the board doesn't ask for a container first.
    case StationKind::Assembly:
        if (held->finished) return -1;
        return sim.MatchRecipe(*held, nullptr, false) >= 0 ? 1 : 0;
    case StationKind::Service:
        // An unfinished dish is a plain no at the window, not -1, so the chef sees why nothing
        // happens.
        return held->finished && sim.ServeTarget(*held) >= 0 ? 1 : 0;
    default: return -1;
    }
}

// Builds a throwaway canvas under a centred view and reads its scale, so labels have one size
// whatever view is set at the time. Both guards put SafeFrame and View back on return.
float LabelScale() {
    const UI::Restore<UI::PixelRect> safe(UI::SafeFrame);
    UI::ViewRecord view;
    view.enabled = 1;
    view.anchorX = view.anchorY = 0.5f;
    view.zoom = UI::Compact ? UI::CompactZoom : 1.0f;
    const UI::Restore<UI::ViewRecord> restore(UI::View, view);
    const UI::Canvas c(false);
    return c.scale;
}

void DrawLabelBubble(ImDrawList* list, float x0, float y0, float x1, float y1, uint32_t fill) {
    const float s = LabelScale(), c = (x0 + x1) / 2;
    const uint32_t outline = UI::Theme.PanelOutline;
    list->AddRectFilled(ImVec2(x0, y0 + 3 * s), ImVec2(x1, y1 + 3 * s), Rgba(0x281A12, 60), 9 * s);
    list->AddTriangleFilled(ImVec2(c - 8 * s, y1 - 1), ImVec2(c + 8 * s, y1 - 1), ImVec2(c, y1 + 8 * s), outline);
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), outline, 9 * s);
    const float in = 2.5f * s;
    list->AddRectFilled(ImVec2(x0 + in, y0 + in), ImVec2(x1 - in, y1 - in), fill, 9 * s - 2 * s);
    // With a fully transparent fill the inner tail is left out.
    if ((fill & IM_COL32_A_MASK) != 0)
        list->AddTriangleFilled(ImVec2(c - 5.5f * s, y1 - in - 0.5f), ImVec2(c + 5.5f * s, y1 - in - 0.5f),
                                ImVec2(c, y1 + 4.5f * s), fill);
}

void DrawWorldLabel(const Renderer& renderer, float x, float y, float height, const std::string& text, uint32_t colour,
                    bool emphasised) {
    const UI::ThemeSlots& t = UI::Theme;
    // Recorded before translation and placement, so the list holds the English text in any
    // language.
    if (LabelRecord) LabelRecord->push_back(text);
    const float s = LabelScale();
    const ImVec2 p = Project(renderer, x, y, height);
    std::string shown = UI::Localize(text);
    // The text is translated and prepared before it is measured, so the box fits the string that
    // is really drawn.
    UI::EmbedLatinRun(shown);
    const float size = (emphasised ? 23.0f : 20.0f) * s;
    const ImVec2 m = UI::MeasureText(UI::TextFont(), size, shown, 0, false);
    // The box is the text plus 12 units at each side and 17 in height. The text starts 7 below the
    // top, which leaves 10 under it.
    UI::LabelRect r{p.x - m.x / 2 - 12 * s, p.y - m.y - 12 * s, p.x + m.x / 2 + 12 * s, p.y + 5 * s};
    // Uses the shared list directly, as callers from outside have no Frame to pass.
    const float shift = UI::LabelDodge(UI::PlacedLabels(), r, 3 * s, 2.5f * (r.bottom - r.top));
    r.top += shift;
    r.bottom += shift;
    ImDrawList* list = Background();
    if (t.PixelStyle) {
        DrawLabelBubble(list, r.left, r.top, r.right, r.bottom,
                        emphasised ? t.Accent : colour == t.Alert ? Rgba(0xF6D6BE) : t.PanelFill);
    } else {
        list->AddRectFilled(ImVec2(r.left, r.top + 3 * s), ImVec2(r.right, r.bottom + 3 * s), Rgba(0x1E2C26, 45), 9 * s);
        list->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), emphasised ? t.Accent : t.PanelFill, 9 * s);
        list->AddRect(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), colour, 9 * s, 0, 2 * s);
    }
    UI::DrawTextRun(list, UI::TextFont(), size, ImVec2(r.left + 12 * s, r.top + 7 * s), emphasised ? t.PanelFill : t.Ink,
                    shown, 0, false);
}

void DrawVerdictMark(int32_t verdict, const UI::Canvas& canvas, float x, float y, float size, bool flat) {
    if (!canvas.list) return;
    const ImVec2 c = canvas.Map(x + size / 2, y + size / 2);
    // The flat mark has no dark edge, so its stroke is thicker, 0.2 of the size instead of 0.13.
    const float h = 0.34f * size * canvas.scale, stroke = size * canvas.scale * (flat ? 0.2f : 0.13f);
    ImDrawList* list = canvas.list;
    if (verdict > 0) {
        const ImVec2 pts[3] = {ImVec2(c.x - h, c.y), ImVec2(c.x - 0.3f * h, c.y + 0.75f * h), ImVec2(c.x + h, c.y - 0.7f * h)};
        // The dark line is 1.6 times as wide and drawn first, which leaves an even edge around the
        // green one.
        if (!flat) list->AddPolyline(pts, 3, Rgba(0x28602C), 0, 1.6f * stroke);
        list->AddPolyline(pts, 3, Rgba(0x68BA5C), 0, stroke);
        return;
    }
    // Called twice for the same reason as the tick above: a wide dark cross, then the red one over
    // it.
    auto cross = [&](uint32_t colour, float width) {
        list->AddLine(ImVec2(c.x - h + 0.5f, c.y - h + 0.5f), ImVec2(c.x + h + 0.5f, c.y + h + 0.5f), colour, width);
        list->AddLine(ImVec2(c.x + h + 0.5f, c.y - h + 0.5f), ImVec2(c.x - h + 0.5f, c.y + h + 0.5f), colour, width);
    };
    if (!flat) cross(Rgba(0x6E241E), 1.6f * stroke);
    cross(Rgba(0xD6483C), stroke);
}

void DrawKitchenLabels(const Renderer& renderer, const DataSet& data, const Sim& sim, bool) {
    if (!ImGui::GetCurrentContext()) return;
    const UI::ThemeSlots& t = UI::Theme;
    std::vector<UI::LabelRect>& placed = UI::PlacedLabels();
    // Must come before any label of the frame, or labels would dodge the rectangles of the last
    // one.
    placed.clear();
    const Frame f{renderer, data, sim, LabelScale(), placed};
    const bool crew = sim.chefCount > 1;
    if (crew)
        for (int32_t i = 0; i < sim.chefCount && i < kSeats; ++i) {
            const Chef& c = sim.chefs[size_t(i)];
            if (!c.active || !c.present) continue;
            const ImVec2 p = Project(renderer, c.position.x, c.position.y, 0.06f);
            // Reserves the square of the seat badge that is drawn at the very end: its centre is
            // 18 right and 9 down with radius 11, which gives 7 to 29 and -2 to 20. Change both
            // places together.
            placed.push_back({p.x + 7 * f.s, p.y - 2 * f.s, p.x + 29 * f.s, p.y + 20 * f.s});
        }
    const Kitchen& k = sim.Layout();
    if (k.exterior) {
        if (sim.incident == 1) {
            // The breaker is stored relative to the kitchen's corner (x1, y1).
            const Point breaker{k.x1 + k.breaker.x, k.y1 + k.breaker.y};
            DrawWorldLabel(renderer, breaker.x, breaker.y, 1.6f, "Reset the breaker", t.Alert, false);
            PowerGauge(f, breaker);
        } else if (sim.incident == 2) {
            const uint8_t st = uint8_t(sim.incidentStage);
            DrawWorldLabel(renderer, sim.incidentPoint.x, sim.incidentPoint.y, 1.4f,
                           st == 3 ? "Sorry!" : st != 0 ? "Catch me!" : "Oi! The ball!", t.Alert, false);
        } else if (sim.incident == 3 && sim.incidentStation >= 0 && size_t(sim.incidentStation) < sim.stations.size()) {
            const Station& st = sim.stations[size_t(sim.incidentStation)];
            const bool spraying = sim.sprayUntil > sim.tick;
            DrawWorldLabel(renderer, st.position.x, st.position.y, 1.95f,
                           spraying ? "Hold to spray" : "Sparks! Grab the extinguisher", t.Alert, false);
            // The bar is full at a progress of 4, so 1 fills a quarter.
            ProgressBar(f, st.position.x, st.position.y, 1.5f, sim.incidentProgress * 0.25f);
            // The label over the extinguisher goes away once somebody carries it.
            if (sim.toolHolder < 0)
                DrawWorldLabel(renderer, sim.toolSpot.x, sim.toolSpot.y, 1.05f, "Extinguisher", t.Alert, false);
        }
        if (sim.machineStation >= 0 && sim.machineCarrier >= 0 && size_t(sim.machineStation) < sim.stations.size() &&
            sim.machineCarrier < kSeats) {
            const Station& home = sim.stations[size_t(sim.machineStation)];
            // The prompt is left out while the carrier stands within 1.5 units of the machine's
            // home.
            if (Dist(sim.chefs[size_t(sim.machineCarrier)].position, home.position) > 1.5f)
                DrawWorldLabel(renderer, home.position.x, home.position.y, 1.4f, "Return here", t.Accent, false);
        }
        for (size_t j = 0; j < sim.tables.size(); ++j) {
            const Point p = TablePoint(k, int32_t(j));
            if (sim.tables[j].state == 5)
                DrawWorldLabel(renderer, p.x, p.y, 1.1f, "Clear the table", t.Highlight,
                               Targeted(sim, 2100 + int32_t(j)));
            else if (sim.tables[j].state == 3)
                DrawWorldLabel(renderer, p.x, p.y, 1.1f, "Optional extra", t.Accent, false);
        }
    }
    // This stands outside the exterior block, so a spill is labelled in kitchens of either kind.
    if (sim.incident == 4) {
        const bool aimed = Targeted(sim, 2004);
        DrawWorldLabel(renderer, sim.incidentPoint.x, sim.incidentPoint.y, 2.15f,
                       aimed ? "Hold E / A to mop" : "Mop the spill", t.Highlight, aimed);
        // No bar shows before the mopping has begun. The lower limit of 0.01 s avoids a division
        // by zero.
        if (sim.incidentProgress > 0)
            ProgressBar(f, sim.incidentPoint.x, sim.incidentPoint.y, 2.05f,
                        sim.incidentProgress / std::max(sim.MopSeconds(), 0.01f));
    }
    // In a tutorial shift the ring follows the lesson's target, otherwise the station that
    // hands-on play points to.
    const int32_t focus = data.shift.tutorial ? sim.TutorialTarget() : sim.HandsOnStation();
    DrawStations(f, focus);
    DrawGuests(f);
    if (crew)
        for (int32_t i = 0; i < sim.chefCount && i < kSeats; ++i) {
            const Chef& c = sim.chefs[size_t(i)];
            if (!c.active || !c.present) continue;
            const ImVec2 p = Project(renderer, c.position.x, c.position.y, 0.06f);
            const ImVec2 centre(p.x + 18 * f.s, p.y + 9 * f.s);
            // The modulo keeps the colour index within 0 to 7, while the number shown is the seat
            // counted from 1.
            const glm::vec3 colour = ChefColors[size_t(c.seat % 8)];
            ImDrawList* list = Background();
            // 19 steps of 18 degrees make 20 points and stop at 342. The fill closes the last
            // side, so no point is doubled.
            list->PathArcTo(centre, 11 * f.s, 0, 2 * kPi * 0.95f, 19);
            list->PathFillConvex(IM_COL32(int(colour.r * 255), int(colour.g * 255), int(colour.b * 255), 255));
            const std::string n = std::to_string(c.seat + 1);
            const ImVec2 m = UI::MeasureText(UI::TextFont(), 16 * f.s, n, 0, false);
            UI::DrawTextRun(list, UI::TextFont(), 16 * f.s, ImVec2(centre.x - m.x / 2, centre.y - m.y / 2), t.PanelFill, n,
                            0, false);
        }
}

}  // namespace Tamsek

// The ready room and its day page: the crew's seat cards, the room's day, the host's day choice
// and start; the names and details of a day, and the preview builder.
#include "Games/Tamsek/Menus/ReadyRoom.h"

#include <imgui.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Online/RoomCode.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/Menus/ScreenHeader.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Draws the two pages of a crew's room and builds the kitchen picture that shows through them.
// DayPreviewer::Show has to run before Render: it keeps or replaces the standing preview, and
// Render then draws that one with a still camera. The pages draw no kitchen themselves. They leave
// holes in the dimmed backdrop at fixed design coordinates, so those numbers and the viewport
// given to Render have to agree. What a page shows comes from its view, and presses go back
// through the view's callbacks, except for browsing, which lives in browsedDay, roomDayPage and
// dayListOpen.
constexpr const char* kChapterTabs[5] = {"01  Breakfast cart", "02  Koshary shop", "03  Grill", "04  El Qa'da", "Endless"};

// A house that is not listed, an empty one included, falls through to the grill, so a new house
// needs its own line here.
std::string HouseName(const std::string& house) {
    if (house == "qada") return "EL QA'DA";
    if (house == "breakfast") return "BREAKFAST CART";
    if (house == "koshary") return "KOSHARY SHOP";
    return "NEIGHBORHOOD GRILL";
}

// Generated names keep their digits left to right in Arabic.
std::string Generated(const std::string& lead, int number) {
    // The number is appended after the translation, so the lookup key is the same for every number
    // and the lead has to bring its own trailing space.
    std::string text = UI::Localize(lead) + std::to_string(number);
    return UI::Language == 1 ? Vorn::Text::IsolateNumbers(text) : text;
}

// Lets Show decide whether a preview can stay. Both sides are walked in step and compared exactly,
// without a tolerance. The four-iterator std::equal also reports a difference when one side is
// longer, so an added or removed spot is noticed without a size check.
bool SameLayouts(const SavedLayouts& a, const SavedLayouts& b) {
    auto sameSpot = [](const auto& p, const auto& q) {
        return p.first == q.first && p.second.x == q.second.x && p.second.y == q.second.y &&
               p.second.facing == q.second.facing;
    };
    auto sameKitchen = [&](const auto& p, const auto& q) {
        return p.first == q.first && std::equal(p.second.begin(), p.second.end(), q.second.begin(), q.second.end(), sameSpot);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameKitchen);
}

// Comes in as a corner and a size in design units. DimAround overwrites its own copy with pixel
// edges, and from then on w is the right edge and h the bottom one.
struct Hole {
    float x, y, w, h;
};

// The screen's backdrop everywhere but the holes the world pass draws into. The display is cut
// into strips at the holes' top and bottom edges; each strip is dimmed in the gaps between the
// holes that cross it.
void DimAround(const UI::Canvas& canvas, std::vector<Hole> holes) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The display's own top and bottom count as edges, so without holes there is one strip and the
    // whole screen is dimmed.
    std::vector<float> edges = {0, display.y};
    for (Hole& h : holes) {
        const ImVec2 a = canvas.Map(h.x, h.y), b = canvas.Map(h.x + h.w, h.y + h.h);
        // Whole pixels let neighbouring strips meet exactly and let the test for crossing holes
        // compare without a tolerance. Both corners are mapped before h is overwritten.
        h = {std::round(a.x), std::round(a.y), std::round(b.x), std::round(b.y)};  // pixel corners
        edges.push_back(h.y);
        edges.push_back(h.h);
    }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        // A hole reaching past the display puts edges outside it, and two holes may share an edge;
        // the clamp and the skip drop the empty strips this gives.
        const float top = std::max(edges[i], 0.0f), bottom = std::min(edges[i + 1], display.y);
        if (bottom <= top) continue;
        std::vector<std::pair<float, float>> cut;
        // Every hole's top and bottom is an edge, so no strip ends partway through a hole: a hole
        // either spans the strip's full height or misses it.
        for (const Hole& h : holes)
            if (h.y <= top && h.h >= bottom) cut.emplace_back(h.x, h.w);
        std::sort(cut.begin(), cut.end());
        float x = 0;
        // The clip rectangle limits Dim to this gap. Push and pop have to stay paired, or what is
        // drawn later stays clipped. The early return also covers overlapping holes, where the
        // next left edge lies before x.
        auto band = [&](float left, float right) {
            if (right <= left) return;
            canvas.list->PushClipRect(ImVec2(left, top), ImVec2(right, bottom), true);
            canvas.Dim(UI::Theme.DimColour, 1);
            canvas.list->PopClipRect();
        };
        for (const auto& [left, right] : cut) {
            band(x, left);
            // Moves forward only: after holes from 10 to 50 and from 20 to 30, x stays 50, so
            // nothing inside the first one is dimmed.
            x = std::max(x, right);
        }
        band(x, display.x);
    }
}

}  // namespace

bool DayPreviewer::Show(const Vorn::Games::GameSpec& spec, const Renderer& main, const std::string& path,
                        int32_t crew, const std::vector<int32_t>& upgrades, const SavedLayouts* layouts) {
    if (path.empty()) return false;
    const bool hasLayouts = layouts != nullptr;
    DayPreview* p = current.get();
    // A failed build stays in current with its inputs and a null sim, so the same request ends
    // here with false and does not load again. Upgrades in another order count as a change, and so
    // does going from no layouts to an empty set.
    if (p && p->path == path && p->crew == crew && p->upgrades == upgrades && p->hasLayouts == hasLayouts &&
        (!hasLayouts || SameLayouts(p->layouts, *layouts)))
        return p->sim != nullptr;

    // Built aside and swapped in at the end. The heap object keeps its address through that move,
    // which matters because the sim goes on reading next->data. The inputs are stored before the
    // try, so that a failed build can be recognized too.
    auto next = std::make_unique<DayPreview>();
    next->path = path;
    next->crew = crew;
    next->upgrades = upgrades;
    next->hasLayouts = hasLayouts;
    if (hasLayouts) next->layouts = *layouts;
    ++builds;
    try {
        DataSet::Load(next->data, spec, path);
        auto kitchen = MakeSim();
        kitchen->StartShift(next->data, crew, upgrades, 0, hasLayouts ? &next->layouts : nullptr);
        // The crew size has already shaped the shift; switching the chefs off afterwards leaves an
        // empty kitchen in the picture.
        for (Chef& c : kitchen->chefs) c.active = 0;
        Renderer& r = next->renderer;
        r.program = main.program;
        r.kit = main.kit;
        r.palette = main.palette;
        r.zoom = 0.94f;
        r.eyeHeight = 1.0f;
        // Without a current GL context no meshes are built, but the data and the sim still stand
        // and Show can return true.
        if (glfwGetCurrentContext()) r.BuildKitchen(next->data, kitchen->Layout());
        // Handed over last, because a non-null sim is what marks a preview as usable.
        next->sim = std::move(kitchen);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tamsek: no preview of %s: %s\n", path.c_str(), e.what());
        next->sim.reset();
    }
    // Also replaces the old preview after a failure, so the kitchen of another day does not stand
    // in for one that did not load.
    current = std::move(next);
    return current->sim != nullptr;
}

void DayPreviewer::Render(const Renderer& main, int width, int height, const Renderer::Rect& viewport, float step) {
    if (!current || !current->sim) return;
    DayPreview& p = *current;
    const Kitchen& k = p.sim->Layout();
    Renderer& r = p.renderer;
    // A still camera on the middle of the kitchen, far enough out for its larger side.
    r.fixedCamera = true;
    r.fixedTarget = glm::vec3((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2, 0.45f);
    // A kitchen of 10 by 6 gives 10 * 0.38 + 0.6 = 4.4, times 1.3 = 5.72. When the larger side is
    // below about 7.4 the floor of 3.4 takes over and the size is 4.42.
    r.fixedSize = std::max(3.4f, std::max(k.x1 - k.x0, k.y1 - k.y0) * 0.38f + 0.6f) * 1.3f;
    // Taken afresh on each draw, unlike the fields set in Show, so a change needs no rebuild.
    r.softLighting = main.softLighting;
    r.Render(p.data, k, *p.sim, width, height, step, viewport);
}

// The order of the checks matters: an endless day gets no number even when it stands in the list.
// The number is the place in days plus one, so it follows the list's order and not the file's
// name.
std::string DayTitle(const std::string& path, const DataSet& day, const std::vector<std::string>& days) {
    if (day.shift.sandbox) return "Test kitchen / El Qa'da";
    const auto at = std::find(days.begin(), days.end(), path);
    std::string label;
    if (day.shift.endless) label = "ENDLESS";
    else if (at == days.end()) label = "PRACTICE";
    else label = "DAY " + std::to_string(at - days.begin() + 1);
    return label + "  /  " + HouseName(day.shift.restaurant);
}

std::string DayDetails(const DataSet& day, int crew) {
    const Shift& s = day.shift;
    if (s.sandbox) return "Untimed practice / No campaign progress";
    std::string service = "Endless service";
    if (!s.endless) {
        const int total = int(s.serviceSeconds);
        // The seconds are padded by hand: 125 gives 2 and 5, shown as 2:05.
        const int sec = total % 60;
        service = std::to_string(total / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec) + " service";
    }
    const size_t dishes = s.recipes.size();
    const std::string menu = std::to_string(dishes) + (dishes == 1 ? " dish" : " dishes");
    std::string goal;
    if (s.endless) {
        goal = "Keep the window open";
    } else if (s.goalServes >= 1) {
        goal = "Serve " + std::to_string(s.goalServes) + " guests";
    } else {
        // Indexed by the crew size itself, so profiles needs at least nine entries. A crew of 0
        // reads entry 1 and one of 12 reads entry 8.
        const int target = s.profiles[size_t(std::clamp(crew, 1, 8))].revenue1;
        goal = "Earn " + std::to_string(target) + " EGP for a star";
    }
    return service + "   /   " + menu + "   /   " + goal;
}

void ReadyRoomScreen::FocusDay(const std::vector<std::string>& days, const std::string& roomDay) {
    const auto at = std::find(days.begin(), days.end(), roomDay);
    // An empty list also gives 0, so code that uses browsedDay still has to check it against the
    // count.
    browsedDay = at == days.end() ? 0 : int32_t(at - days.begin());
    dayListOpen = true;
    // Six days a page: index 14 opens page 2, as its third card. The cap matches the last of the
    // five tabs.
    roomDayPage = std::min(browsedDay / 6, 4);
}

void ReadyRoomScreen::DrawDays(const RoomDaysView& view) {
    UI::BeginScreenWindow("##tamsek_room_days", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    // Without a preview no hole is cut, so the backdrop covers the place where nothing would be
    // drawn.
    DimAround(canvas, view.preview ? std::vector<Hole>{{874, 311, 674, 255}} : std::vector<Hole>{});
    DrawScreenHeader(canvas, view.brandArt, UI::Localize("Where shall we cook?"),
                     UI::Localize("Explore the kitchen and menu, then choose a day for your crew."));
    const std::vector<std::string>& days = view.days;
    const int count = int(days.size());
    for (int n = 0; n < 5; ++n) {
        if (UI::Button(canvas, "roomChapter" + std::to_string(n), 52 + 302.0f * float(n), 201, 288, 52, kChapterTabs[n],
                       roomDayPage == n)) {
            roomDayPage = n;
            // The tab also browses its page's first day, so tab 2 goes to index 12. If the list
            // ends before that, the page turns but browsedDay stays, rather than pointing past the
            // end.
            if (count > 6 * n) browsedDay = 6 * n;
        }
    }
    for (int k = 0; k < 6; ++k) {
        const int i = 6 * roomDayPage + k;
        if (i >= count) break;
        // Two columns and three rows: k = 3 is column 1, row 1, at 452, 455.
        const float x = 52 + 400.0f * float(k % 2), y = 279 + 176.0f * float(k / 2);
        canvas.Panel(x, y, 380, 158, t.PanelFill);
        if (i == browsedDay) canvas.StrokeRect(x, y, 380, 158, t.Accent, 16, 3);
        const DataSet& day = view.dayData(days[size_t(i)]);
        // Counts through the whole list, so the first card of page 2 reads 13.
        std::string label = day.shift.endless ? UI::Localize("ENDLESS") : Generated("DAY ", i + 1);
        if (!view.unlocked(days[size_t(i)])) label += "  /  " + UI::Localize("LOCKED");
        canvas.Text(x + 18, y + 12, label, 18, t.Accent, 0, true);
        UI::DrawText(canvas, x + 18, y + 37, day.shift.name, 26, t.Ink, 344, true);
        for (size_t j = 0; j < day.shift.recipes.size(); ++j) {
            const int32_t r = day.shift.recipes[j];
            // An index outside the day's recipes draws nothing, but j still counts it, so its slot
            // stays empty.
            if (r >= 0 && r < int32_t(day.recipes.size()))
                canvas.Icon(x + 18 + 36.0f * float(j), y + 71, day.recipes[size_t(r)].id, 27);
        }
        // Read before the press is handled, so the caption and the outline follow a new choice in
        // the next frame.
        const bool browsed = i == browsedDay;
        if (UI::Button(canvas, "roomPreview" + day.shift.id, x + 16, y + 103, 348, 42,
                       browsed ? "Viewing kitchen" : "View kitchen", browsed))
            browsedDay = i;
    }
    if (view.preview) {
        const DataSet& day = view.dayData(view.selected);
        UI::DrawText(canvas, 884, 275, day.shift.name, 32, t.Ink, 650, true);
        UI::DrawText(canvas, 886, 548, "KITCHEN PREVIEW  /  HOUSE LAYOUT", 18, t.Accent);
        UI::DrawText(canvas, 886, 583, view.details(day), 22, t.Ink, 654);
        for (size_t j = 0; j < day.shift.recipes.size(); ++j) {
            const int32_t r = day.shift.recipes[j];
            if (r < 0 || r >= int32_t(day.recipes.size())) continue;
            const float x = 886 + 334.0f * float(j % 2), y = 630 + 42.0f * float(j / 2);
            canvas.Icon(x, y, day.recipes[size_t(r)].id, 32);
            UI::DrawText(canvas, x + 43, y + 3, day.recipes[size_t(r)].name, 22, t.Ink, 281);
        }
        // The lock is asked for view.selected while a press passes on browsedDay, so the view has
        // to keep both on the same day. The passed index is clamped to the list and is 0 when the
        // list is empty.
        const bool unlocked = view.unlocked(view.selected);
        if (UI::Button(canvas, "chooseRoomDay", 1158, 824, 390, 54,
                       unlocked ? "Choose this day" : "Finish the previous day", true, view.host && unlocked))
            view.choose(std::clamp(browsedDay, 0, std::max(0, count - 1)));
    }
    if (UI::Button(canvas, "roomDaysBack", 52, 824, 250, 54, "Back to the crew", false)) dayListOpen = false;
    if (UI::Button(canvas, "roomEquipment", 806, 824, 326, 54, "Kitchen upgrades", false)) view.openShop();
    UI::DrawText(canvas, 54, 789, "Changing the day means everyone readies up again.", 21, t.Border, 1460);
    UI::EndScreenWindow();
}

void ReadyRoomScreen::Draw(const ReadyRoomView& view) {
    UI::BeginScreenWindow("##tamsek_ready_room", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    const Sim* sim = view.sim;
    // The crew's figures and the day's kitchen show through the backdrop.
    std::vector<Hole> holes = {{65, 165, 1470, 350}};
    if (view.preview) holes.push_back({64, 549, 414, 241});
    DimAround(canvas, holes);
    DrawScreenHeader(canvas, view.brandArt, UI::Localize("The kitchen crew"),
                     UI::Localize("Choose your look, get ready, and let your host pick the day."));

    // A code wins over the relay flag. Until a relay room has one, the plain name stands here and
    // the host sees the request line below it.
    const std::string room = view.code != 0 ? "VORNET  /  " + Vorn::Net::RoomCode::Encode(view.code)
                                            : UI::Localize(view.relay ? "VORNET" : "DIRECT CONNECTION");
    canvas.Text(1040, 46, room, 24, t.Accent, 500, true);
    if (view.online == 1 && view.code == 0)
        UI::DrawText(canvas, 1040, 94, view.relay ? "Requesting a room code..." : view.shownAddress, 22, t.Border, 500);

    // Without a sim the page still shows one open seat. The clamp keeps the indexes into chefs
    // below kSeats, whatever chefCount holds.
    const int n = sim ? std::clamp(int(sim->chefCount), 1, int(kSeats)) : 1;
    int present = 0;
    for (int i = 0; i < n && sim; ++i) present += sim->chefs[size_t(i)].present ? 1 : 0;
    canvas.Text(1280, 149, std::to_string(present) + " / " + std::to_string(n) + UI::Localize(" chefs"), 23, t.Accent,
                260, true);

    const bool small = n >= 5;
    for (int i = 0; i < n; ++i) {
        const float x = 64 + 384.0f * float(i % 4);
        // From five seats on there are two rows of smaller cards: i = 5 goes to column 1, row 1,
        // at 448, 479. Up to four share one row.
        const float y = small ? 301 + 178.0f * float(i / 4) : 448;
        canvas.Panel(x, y, 352, small ? 58 : 86, t.PanelFill);
        const bool here = sim && sim->chefs[size_t(i)].present;
        // The name is translated where it is set, because a chef's own name must not go through
        // Localize. The status is translated when it is drawn.
        std::string name, status;
        uint32_t colour = t.Border;
        if (!here) {
            name = UI::Localize("An open place");
            status = "Invite a friend";
        } else {
            const std::string& own = sim->chefs[size_t(i)].name;
            name = own.empty() ? Generated("Chef ", i + 1) : own;
            if (view.seatReady(i)) {
                status = "Ready to cook";
                colour = t.Accent;
            } else {
                status = i == 0 ? "Host / choosing" : "Getting ready";
            }
        }
        canvas.CenteredText(x + 12, y + (small ? 3 : 10), 328, name, small ? 23 : 25, t.Ink, true);
        canvas.CenteredText(x + 12, y + (small ? 31 : 46), 328, UI::Localize(status), small ? 19 : 21, colour);
    }

    canvas.Panel(500, 552, 1048, 244, t.PanelFill);
    if (view.preview) {
        const DataSet& d = view.dayData(view.day);
        canvas.Text(524, 568, UI::Localize(view.title(view.day, d)), 19, t.Accent, 0, true);
        UI::DrawText(canvas, 524, 609, d.shift.name, 32, t.Ink, 990, true);
        UI::DrawText(canvas, 524, 658, view.details(d), 23, t.Border, 990);
        std::string menu;
        for (int32_t r : d.shift.recipes) {
            if (r < 0 || r >= int32_t(d.recipes.size())) continue;
            // Tested on the text so far and not on the position, so a skipped index leaves no
            // stray separator.
            if (!menu.empty()) menu += "  /  ";
            menu += UI::Localize(d.recipes[size_t(r)].name);
        }
        canvas.Text(524, 705, menu, 24, t.Ink, 990);
        canvas.CenteredText(64, 778, 414, UI::Localize("Kitchen preview / house layout"), 19, t.Accent);
    } else {
        UI::DrawText(canvas, 524, 613, "Your host is choosing a day", 30, t.Ink);
    }

    if (view.online == 1) {
        if (UI::Button(canvas, "browseRoomDays", 1220, 566, 304, 48, "Choose a day", false)) view.browseDays();
        if (view.dev && UI::Button(canvas, "roomTestKitchen", 1220, 742, 304, 42, "Test kitchen", false))
            view.testKitchen();
    }
    if (UI::Button(canvas, "roomLeave", 52, 824, 205, 54, "Leave room", false)) view.leave();
    if (UI::Button(canvas, "roomChef", 279, 824, 265, 54, "Change your look", false)) view.chef();
    if (UI::Button(canvas, "roomShop", 942, 824, 226, 54, "Upgrades", false)) view.shop();
    const bool mine = view.mineReady();
    if (UI::Button(canvas, "ready", 564, 824, 358, 54, mine ? "Not ready" : "I'm ready", true)) view.toggleReady();
    // online is a reference, so a press on Leave earlier in this same pass may already have
    // changed it.
    if (view.online == 2) {
        UI::DrawText(canvas, 1200, 839, "Host starts the day.", 23, t.Border, 340);
    } else if (UI::Button(canvas, "roomStart", 1188, 824, 360, 54, "Open the kitchen", true, view.allReady())) {
        view.start();
    }
    UI::EndScreenWindow();
}

}  // namespace Tamsek

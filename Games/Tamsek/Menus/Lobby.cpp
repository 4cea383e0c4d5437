// The day planner: chapter tabs of six days, the day cards with their tags and stars, the chosen
// day's column (menu, what is new, the upgrades that suit it, stars to spend) around the kitchen
// window, and the star-shop notice shown once before all of it.
#include "Games/Tamsek/Menus/Lobby.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/Menus/TrophyCabinet.h"
#include "Games/Tamsek/UI/CardPictures.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// The opening for the kitchen picture, in canvas units. The backdrop, the bands around it and the
// paper frame in PaintLobby all have to agree on it.
constexpr float kWinX = 1062, kWinY = 52, kWinW = 480, kWinH = 214;

constexpr std::array<const char*, 5> kChapters = {"Breakfast", "Koshary", "Grill", "El Qa'da", "Endless"};

struct IncidentTag {
    int bit;
    const char* icon;
    const char* tip;
};
// Each bit is a separate power of two tested against the day's incident mask, and the table's
// order is the order of the tags on a card.
constexpr std::array<IncidentTag, 4> kIncidentTags = {
    {{1, "bolt", "Power cuts"}, {2, "ball", "The football kid"}, {4, "flame", "Kitchen fires"}, {8, "drop", "Spilled tea"}}};

// Measures at the scaled size and divides the scale out again, so the result is in canvas units
// like the positions it is added to.
float Width(const UI::Canvas& c, const std::string& text, float size, bool title) {
    return UI::TextSize(text, size * c.scale, 0, title).x / c.scale;
}

// The flag lets a tooltip appear while a widget is held down, when ImGui would otherwise report
// the window as not hovered.
bool MouseOver(const UI::Canvas& c, float x, float y, float w, float h) {
    const ImVec2 a = c.Map(x, y), b = c.Map(x + w, y + h);
    return ImGui::IsMouseHoveringRect(a, b, true) && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

// Turns a day's path into its id: "shifts/lab.lua" becomes "lab". The folder is cut first, so a
// dot in a folder name isn't taken for the extension.
std::string IdOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    return stem;
}

// The four bands of the display around the kitchen window.
void AroundWindow(const UI::Canvas& c, const std::function<void()>& draw) {
    const ImVec2 a = c.Map(kWinX, kWinY), b = c.Map(kWinX + kWinW, kWinY + kWinH);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // Top and bottom bands span the whole display; left and right fill only the height between
    // them, so nothing is covered twice. The callback runs once for each band that isn't empty, so
    // it should only paint and hold no buttons.
    const ImVec4 bands[4] = {{0, 0, size.x, a.y}, {0, b.y, size.x, size.y}, {0, a.y, a.x, b.y}, {b.x, a.y, size.x, b.y}};
    for (const ImVec4& r : bands) {
        if (r.z <= r.x || r.w <= r.y) continue;
        c.list->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.z, r.w), true);
        draw();
        c.list->PopClipRect();
    }
}

}  // namespace

void PaintStarCount(const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) {
    const std::string text = std::to_string(count);
    canvas.Text(x, y, text, size, colour);
    const float w = Width(canvas, text, size, false);
    // The star follows the number's measured width, so it keeps its distance whether the count has
    // one digit or three. At size 24 its centre lies 13.2 past the text with a radius of about 10.
    canvas.Star(x + w + 0.55f * size, y + 0.55f * size, 0.42f * size, UI::Theme.Highlight);
}

void PaintDayTags(const UI::Canvas& canvas, const DataSet& day, float cx, float y, float s, float W, bool cachedArt) {
    int bits = day.shift.incidents;
    // The lesson number counts from 1, so lesson 3 sets bit 4, the kitchen fires. Zero means no
    // lesson, and the range test keeps the shift valid.
    if (day.shift.incidentLesson > 0 && day.shift.incidentLesson <= 31) bits |= 1 << (day.shift.incidentLesson - 1);
    std::vector<const IncidentTag*> incidents;
    for (const IncidentTag& t : kIncidentTags)
        if (bits & t.bit) incidents.push_back(&t);
    const int k = int(incidents.size());
    // Recipes give way to incidents so that a card holds at most five tags: up to three recipes
    // with two incidents or fewer, two with three, and one with all four.
    const int n = std::min(int(day.shift.recipes.size()), std::max(1, std::min(3, 5 - k)));
    const int c = n + k;
    // Leaving here also keeps the width calculation below from dividing by zero.
    if (c == 0) return;
    // Shrinks the tags until the row fits. Five tags of 56 need 5 * 62 - 6 = 304; for a width of
    // 248 each becomes 254 / 5 - 6 = 44.8, and y moves down 5.6 to keep the row centred on its old
    // line.
    if (W > 0 && float(c) * (s + 6) - 6 > W) {
        const float fitted = std::min(s, (W + 6) / float(c) - 6);
        y += (s - fitted) / 2;
        s = fitted;
    }
    float x = cx - (float(c) * (s + 6) - 6) / 2;
    for (int i = 0; i < c; ++i, x += s + 6) {
        std::string tip;
        if (i < n) {
            const int32_t r = day.shift.recipes[size_t(i)];
            // A bad recipe index is skipped, but its place in the row stays empty because the loop
            // still moves x on.
            if (r < 0 || r >= int32_t(day.recipes.size())) continue;
            canvas.Icon(x, y, day.recipes[size_t(r)].id, s);
            tip = day.recipes[size_t(r)].name;
        } else {
            const IncidentTag& t = *incidents[size_t(i - n)];
            PaintTrophyArt(canvas, t.icon, x, y, s, true, "", cachedArt);
            tip = t.tip;
        }
        if (MouseOver(canvas, x, y, s, s)) UI::Tooltip(tip, 22);
    }
}

// Paints the screen and handles its input in the same pass, changing the selected day and page
// through the view's references. It returns the path of the day to start, or an empty string while
// the player is still choosing.
std::string PaintLobby(const LobbyView& view) {
    UI::BeginScreenWindow("##tamsek_lobby", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    const bool arabic = UI::Language == 1;

    const CampaignProfile& profile = view.profile;
    // The notice takes the whole screen and returns early, so no day can be picked or started
    // behind it until the profile's flag is cleared.
    if (profile.star_shop_notice) {
        canvas.FillScreen(t.Paper);
        canvas.Panel(400, 250, 800, 330, t.PanelFill);
        canvas.CenteredText(430, 285, 740, UI::Localize("THE SHOP CHANGED"), 20, t.Accent, true);
        canvas.CenteredText(430, 325, 740, UI::Localize("Upgrades now cost stars."), 34, t.Ink, true);
        const int spendable = profile.SpendableStars();
        std::string body;
        if (arabic) {
            body = UI::Localize("Every new star you earn is yours to spend. Your old upgrades were refunded, so you have ") +
                   std::to_string(spendable) + UI::Localize(" stars to spend. Each one works on every day it suits.");
        } else {
            body = "Every new star you earn is yours to spend. Your old upgrades were refunded, so you have " +
                   std::to_string(spendable) + " stars to spend. Each one works on every day it suits.";
        }
        canvas.Text(460, 390, body, 24, t.Border, 680);
        if (UI::Button(canvas, "starNotice", 600, 500, 400, 56, "Got it", true)) view.noticeSeen();
        UI::EndScreenWindow();
        return {};
    }

    canvas.ClippedBackdrop(kWinX, kWinY, kWinW, kWinH);
    const std::vector<std::string>& days = view.days;
    // An empty list has to leave here: the clamp below would get an upper bound of -1, under its
    // lower bound.
    if (days.empty()) {
        UI::EndScreenWindow();
        return {};
    }
    int32_t& shiftIndex = view.shiftIndex;
    int32_t& dayPage = view.dayPage;
    bool& dayPageByPad = view.dayPageByPad;
    const int count = int(days.size());
    shiftIndex = std::clamp(shiftIndex, 0, count - 1);
    // The page is worked out anew from the selected day each frame, so the tabs follow the cards:
    // index 13 is on page 2. Anything past the fifth page is held at the last tab.
    dayPage = std::min(shiftIndex / 6, 4);

    for (int w = 0; w < 5; ++w) {
        const float x = 40 + 196 * float(w);
        const bool selected = dayPage == w;
        // A tab also selects its chapter's first day, because the page is derived from the
        // selection. The limit keeps the index inside a list that ends before that chapter.
        if (canvas.SpriteButton("chapter" + std::to_string(w), x, 24, 184, 56, selected)) {
            dayPage = w;
            shiftIndex = std::min(count - 1, 6 * w);
        }
        const uint32_t ink = selected ? t.PanelFill : t.Ink;
        const std::string label = w < 4 ? std::to_string(w + 1) + "  " + UI::Localize(kChapters[size_t(w)])
                                        : UI::Localize("Endless");
        // A label too long for its line is set smaller rather than wrapped below the tab's edge.
        const float lw = Width(canvas, label, 21, true), size = lw > 116 ? std::max(15.0f, 21 * 116 / lw) : 21.0f;
        canvas.Text(arabic ? x + 52 : x + 16, 38 + (21 - size) / 2, label, size, ink, 116, true);
        const float ap = arabic ? x + 22 : x + 138;
        const int first = 6 * w;
        // A chapter is marked locked when its first day is missing or locked; only open ones show
        // a star total, and the endless tab shows none.
        if (first >= count || !view.unlocked(days[size_t(first)])) {
            canvas.CupIcon(ap + 8, 38, 24, selected ? t.PanelFill : t.Border);
        } else if (w < 4) {
            int sum = 0;
            for (int i = first; i < std::min(count, first + 6); ++i) sum += view.stars(IdOf(days[size_t(i)]));
            const std::string text = std::to_string(sum);
            // Subtracting the width lines the number up by its right edge, so the star beside it
            // stays put as the total grows.
            canvas.Text(ap + 12 - Width(canvas, text, 18, true), 40, text, 18, ink, 0, true);
            canvas.Star(ap + 24, 52, 9, sum >= 1 ? t.Highlight : t.Muted);
        }
    }
    if (UI::ControlFamily >= 1 && UI::ControlFamily <= 3) {
        const bool ps = UI::ControlFamily == 2;
        canvas.Text(8, 40, UI::Glyph(ps ? 28 : 19), 22, t.PanelFill);
        canvas.Text(1010, 40, UI::Glyph(ps ? 29 : 20), 22, t.PanelFill);
    }

    canvas.Board(32, 92, 984, 738);
    bool startDay = false;
    for (int i = 0; i < 6; ++i) {
        const int n = 6 * dayPage + i;
        if (n >= count) break;
        const std::string& path = days[size_t(n)];
        const bool unlocked = view.unlocked(path);
        const bool selected = n == shiftIndex;
        // Three cards to a row, 306 apart across and 342 down. The selected card is raised by 6.
        const float x = 74 + 306 * float(i % 3), y = 134 + 342 * float(i / 3) - (selected ? 6.0f : 0.0f);
        const DataSet& d = view.dayData(path);
        const bool pressed = canvas.SelectButton("day" + d.shift.id, x, y, 284, 312, selected, !unlocked);
        if (selected) ImGui::SetItemDefaultFocus();
        if (selected) Vorn::MenuNav::FocusOnOpen();
        // This has to follow the card's button directly, since GetItemID speaks of the last item
        // made. The flag is cleared once used, so the focus is forced only on the frame after a
        // page turn.
        if (selected && dayPageByPad) {
            // A page turned by the shoulder buttons puts the pad on its first card.
            ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
            ImGui::GetCurrentContext()->NavDisableHighlight = false;
            dayPageByPad = false;
        }
        // Focus moved by a pad or the keys selects; a mouse press selects below.
        if (!selected && ImGui::IsItemFocused() && !ImGui::GetCurrentContext()->NavDisableHighlight) shiftIndex = n;
        if (pressed) {
            // The first press only selects the card, and a press on the card already selected
            // starts its day. A locked card can still be selected to read about it.
            if (selected && unlocked) startDay = true;
            shiftIndex = n;
        }
        const int stars = view.stars(d.shift.id);
        if (unlocked) {
            canvas.Text(x + 22, y + 30, d.shift.endless ? "∞" : std::to_string(n + 1), 44, t.Accent, 0, true);
            // The badge needs all three: no stars yet, an intro not yet seen, and something that
            // is new on this day.
            if (stars == 0 && !profile.IntroSeen(d.shift.id) && !view.newOnDay(path).empty()) {
                const float bw = Width(canvas, "NEW", 17, false) + 22;
                canvas.FillRect(x + 284 - 18 - bw, y + 36, bw, 28, t.Alert, 4);
                canvas.CenteredText(x + 284 - 18 - bw, y + 40, bw, UI::Localize("NEW"), 17, t.PanelFill);
            }
        } else {
            canvas.CupIcon(x + 24, y + 40, 34, t.Border);
        }
        UI::DrawText(canvas, x + 22, y + 96, d.shift.name, 26, unlocked ? t.Ink : t.Border, 240, true);
        if (unlocked) PaintDayTags(canvas, d, x + 142, y + 168, 56, 248, view.cachedArt);
        else UI::DrawText(canvas, x + 22, y + 186, "Finish the previous day", 18, t.Border, 240);
        for (int k = 0; k < 3; ++k) canvas.Star(x + 106 + 36 * float(k), y + 272, 14, k < stars ? t.Highlight : t.Muted);
    }

    // Read after the cards, so the column on the right already shows the day chosen in this frame.
    const std::string dayPath = days[size_t(shiftIndex)];
    const DataSet& d = view.dayData(dayPath);
    const bool unlocked = view.unlocked(dayPath);
    // The panel is painted around the opening because a plain one would cover the kitchen picture.
    // The four paper strips then frame it exactly: 1054 + 8 = 1062 on the left, 1062 + 480 = 1542
    // on the right, and 52 + 214 = 266 below.
    AroundWindow(canvas, [&] { canvas.Panel(1038, 24, 528, 806, t.PanelFill); });
    const uint32_t paper = IM_COL32(0xFC, 0xFA, 0xF4, 255);
    canvas.FillRect(1054, 44, 496, 8, paper);
    canvas.FillRect(1054, 266, 496, 22, paper);
    canvas.FillRect(1054, 52, 8, 214, paper);
    canvas.FillRect(1542, 52, 8, 214, paper);
    for (const float tx : {1040.0f, 1500.0f}) canvas.FillRect(tx, 36, 64, 22, IM_COL32(0xEC, 0xDE, 0xAA, 200), 2);
    UI::DrawText(canvas, 1062, 288, d.shift.name, 32, t.Ink, 480, true);
    UI::DrawText(canvas, 1062, 334, d.shift.brief.empty() ? "Prepare, cook, and welcome the neighborhood." : d.shift.brief,
                 21, t.Border, 480);
    UI::DrawText(canvas, 1062, 422, "ON THE MENU", 17, t.Accent, 0, true);
    for (size_t k = 0; k < d.shift.recipes.size(); ++k) {
        const int32_t r = d.shift.recipes[k];
        if (r < 0 || r >= int32_t(d.recipes.size())) continue;
        // Arabic fills the row from the right edge leftwards; the step of 64 is the same both
        // ways.
        const float x = arabic ? 1490 - 64 * float(k) : 1062 + 64 * float(k);
        canvas.Icon(x, 446, d.recipes[size_t(r)].id, 52);
        if (MouseOver(canvas, x, 446, 52, 52)) UI::Tooltip(d.recipes[size_t(r)].name, 22);
    }
    const std::vector<std::string> news = view.newOnDay(dayPath);
    if (!news.empty()) {
        UI::DrawText(canvas, 1062, 512, "NEW TODAY", 17, t.Alert, 0, true);
        std::string joined;
        // At most four names are joined, to keep the text short, with the Arabic comma where that
        // language is set.
        for (size_t k = 0; k < std::min<size_t>(4, news.size()); ++k) {
            if (k) joined += arabic ? "، " : ", ";
            joined += UI::Localize(news[k]);
        }
        canvas.Text(1062, 536, joined, 20, t.Ink, 480, true);
    }

    // Upgrades
    if (canvas.Button("planningUpgrades", 1056, 600, 492, 72, false)) view.openShop();
    const float ux = arabic ? 1230 : 1074;
    UI::DrawText(canvas, ux, 610, "UPGRADES TODAY", 17, t.Accent, 300, true);
    std::vector<const UpgradeDef*> suited;
    // An upgrade is listed only if the profile owns it and the chosen day meets its needs. The
    // pointers lead into the view's own table and are used only during this call.
    for (const UpgradeDef& u : view.data.upgrades)
        if (std::find(profile.upgrades.begin(), profile.upgrades.end(), u.id) != profile.upgrades.end() &&
            DataSet::CheckUpgradeNeeds(d, u, d.shift))
            suited.push_back(&u);
    if (suited.empty()) {
        // The empty row tells two cases apart: owning no upgrades at all, and owning some that
        // don't suit this day.
        UI::DrawText(canvas, ux, 636, profile.upgrades.empty() ? "Earn stars to buy your first one" : "None of yours suit this day",
                     19, t.Border, 300);
    } else {
        for (size_t k = 0; k < std::min<size_t>(4, suited.size()); ++k) {
            const float x = arabic ? 1490 - 50 * float(k) : 1074 + 50 * float(k);
            UI::UpgradeArt(canvas, suited[k]->id, x, 632, 40, true);
            if (MouseOver(canvas, x, 632, 40, 40)) UI::Tooltip(suited[k]->name, 22);
        }
    }
    const int spend = profile.SpendableStars();
    // With no star to spend the label just names the shop; otherwise it shows the amount, moved
    // left to make room for the words after it.
    if (spend < 1) {
        UI::DrawText(canvas, arabic ? 1074 : 1472, 630, "Shop", 23, t.Accent, 70, true);
    } else {
        const float sx = arabic ? 1074 : 1392;
        PaintStarCount(canvas, sx, 626, spend, 24, t.Accent);
        UI::DrawText(canvas, sx + 58, 632, "to spend", 19, t.Accent, 0, true);
    }

    if (UI::Button(canvas, "planningArrange", 1056, 688, 492, 52, "Arrange kitchen", false, unlocked)) view.arrange(dayPath);
    if (UI::Button(canvas, "open", 1056, 752, 492, 64, unlocked ? "Open the kitchen" : "Day locked", true, unlocked))
        startDay = true;
    if (UI::Button(canvas, "back", 32, 846, 188, 48, "Back", false)) view.back();
    if (UI::Button(canvas, "crewLook", 232, 846, 260, 48, "Your chef", false)) view.chef();
    // The leading space belongs to the localized text, so the number is joined to it directly, and
    // one chef has its own wording.
    std::string crew = std::to_string(view.localCrew) + UI::Localize(view.localCrew == 1 ? " chef ready" : " chefs ready");
    // Light text on dark plates: straight on the light brick it could not be read.
    canvas.Text(512, 856, crew, 20, UI::TextPlate(canvas, 512, 856, crew, 20, 170, true, UI::kDarkPlate, t.PanelFill, false), 170,
                true);
    const std::string more = "More chefs: A or Enter to join.\nBack or Backspace to leave.";
    UI::DrawText(canvas, 690, 846, more, 18, UI::TextPlate(canvas, 690, 846, more, 18, 330, false, UI::kDarkPlate, t.PanelFill), 330);
    UI::EndScreenWindow();
    // A start can come from a second press on a card or from the open button. The lock is tested
    // once more for the day the column shows, so a locked day gives an empty result whichever way
    // it was asked for.
    return startDay && unlocked ? dayPath : std::string();
}

}  // namespace Tamsek

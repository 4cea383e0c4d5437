// The kitchen upgrade shop: upgrades on shelves bought with stars. Online the host's profile is
// the kitchen's; a client only looks, through the room roster.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/Play/ShopScreen.h"
#include "Games/Tamsek/UI/CardPictures.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Measures at the size the text has on screen and divides the scale out again, so the result is in
// design units and can be added to canvas positions.
float Width(const UI::Canvas& c, const std::string& text, float size, bool title) {
    return UI::TextSize(text, size * c.scale, 0, title).x / c.scale;
}

const char* HouseWord(const std::string& house) {
    if (house == "house") return "HOUSE";
    if (house == "breakfast") return "BREAKFAST";
    if (house == "koshary") return "KOSHARY";
    if (house == "grill") return "GRILL";
    if (house == "qada") return "EL QA'DA";
    return "";
}

}  // namespace

// Draws the cards first, then the detail panel, then the star sign and the ways out. A click or
// focus on a card changes the selection, which the panel reads in the same frame. A purchase
// happens in the panel, and the sign asks for the stars again after it.
ShopChoice ShopScreen::Draw(const ShopView& v) {
    const DataSet& data = v.data;
    const int32_t online = v.online;
    UI::BeginScreenWindow("##tamsek_shop", false);
    UI::Canvas c(true);
    const UI::ThemeSlots& th = UI::Theme;
    const bool isClient = online == 2;
    const bool synced = v.synced;
    c.Dim(th.DimColour, 1.0f);
    c.Awning(84);

    c.HangingSign(52, 112, 660, 86, true);
    c.CenteredText(52, 136, 660, UI::Localize("Earn stars. Choose what helps."), 30, c.SignInk(th.Ink), true);
    if (online != 0)
        c.Text(56, 206, UI::Localize("The host spends their stars on this kitchen. Everyone cooks with what it owns."), 18,
               c.BackdropInk(th.PanelFill), 980);

    c.HangingSign(1230, 112, 318, 92, true);
    c.CenteredText(1230, 162, 318, UI::Localize(online != 0 ? "Host's stars to spend" : "Stars to spend"), 18,
                   c.SignInk(th.Border));

    const int32_t N = int32_t(data.upgrades.size());
    // The selection outlives a frame and may point past a shorter list. An empty list is left out
    // because std::clamp needs its upper bound not to be below the lower one, and N - 1 would be
    // -1.
    if (N > 0) selection = std::clamp(selection, 0, N - 1);
    // Taken before any purchase of this frame, so the cards' star colours follow a purchase one
    // frame later than the sign does.
    const int32_t A = v.stars();

    // Cards in a scrolling child; design positions inside it follow its content origin.
    const ImVec2 childAt = c.Map(40, 232);
    ImGui::SetCursorScreenPos(childAt);
    ImGui::BeginChild("##upgradeCards", ImVec2(1020 * c.scale, 562 * c.scale), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NavFlattened);
    {
        UI::Canvas inner(true);
        // The cards go to the child's own draw list, so they are clipped to the scrolling area.
        inner.list = ImGui::GetWindowDrawList();
        // The cursor's screen position already includes the scroll, so turning it back into design
        // units moves all the cards together. Scrolled by 100 units, top goes from 232 to 132.
        const float top = (ImGui::GetCursorScreenPos().y - inner.offsetY) / inner.scale;
        // Rounds up to whole rows of three: 7 upgrades give 9 / 3 = 3 rows, and none give 0.
        const int32_t rows = (N + 2) / 3;
        for (int32_t r = 0; r < rows; ++r) inner.Shelf(48, top + 186 * float(r) + 130, 994);
        for (int32_t i = 0; i < N; ++i) {
            const UpgradeDef& u = data.upgrades[size_t(i)];
            // Card 4 falls in column 1 of row 1, at x 384 and 186 below the top.
            const float cx = 52 + 332 * float(i % 3), cy = top + 186 * float(i / 3);
            bool hovered = false;
            if (inner.HitArea("selectUpgrade" + u.id, cx, cy, 320, 150, &hovered)) selection = i;
            // Applies to the item submitted last, so it has to follow the card's hit area
            // directly. The focus check below depends on the same order.
            if (i == selection) ImGui::SetItemDefaultFocus();
            if (i == selection) Vorn::MenuNav::FocusOnOpen();
            if (ImGui::IsItemFocused() && ImGui::GetIO().NavActive) selection = i;
            const bool selected = i == selection;
            const bool owned = v.owned(i), open = v.houseUnlocked(u);
            if (selected) UI::FillEllipse(inner.list, inner.Map(cx + 70, cy + 128), 70 * inner.scale, 12 * inner.scale,
                                          IM_COL32(0xFF, 0xE0, 0x8C, 120));
            UI::UpgradeArt(inner, u.id, cx + 14, cy + 14, 112, true);
            if (!open && !owned) inner.FillRect(cx + 14, cy + 14, 112, 112, IM_COL32(0x3C, 0x28, 0x1C, 110), 24.64f);
            inner.HangingTag(cx + 142, cy + 18, 170, 112, selected, hovered);
            const float t = cy + 18 - (selected ? 4.0f : 0.0f);
            inner.Text(cx + 154, t + 16, UI::Localize(HouseWord(u.opens)), 13, th.Accent, 150, true);
            inner.Text(cx + 154, t + 34, UI::Localize(u.name), 21, !open && !owned ? th.Border : th.Ink, 150, true);
            // Ownership is tested before the restaurant, so an owned upgrade shows as owned even
            // if its restaurant is closed.
            if (owned) {
                inner.Tag(cx + 154, t + 78, UI::Localize("Yours"), true);
            } else if (open) {
                v.starRow(inner, cx + 156, t + 78, u.stars, 24, A < u.stars ? th.Border : th.Accent);
            } else {
                inner.CupIcon(cx + 156, t + 82, 18, th.Border);
                inner.Text(cx + 178, t + 78, UI::Localize("Opens with ") + UI::Localize(v.restaurantName(u)), 15, th.Border, 126);
            }
        }
        // The cards are placed by absolute position, so the cursor is moved below the last row and
        // an item is put there. This tells ImGui how far the content reaches and so how far it can
        // scroll.
        ImGui::SetCursorScreenPos(inner.Map(40, top + 186 * float(rows)));
        ImGui::Dummy(ImVec2(1, 16));
        if (v.touch && ImGui::IsWindowHovered() && ImGui::IsMouseDown(0))
            ImGui::SetScrollY(ImGui::GetScrollY() - ImGui::GetIO().MouseDelta.y);
    }
    ImGui::EndChild();

    if (N > 0) {
        const int32_t index = selection;
        const UpgradeDef& u = data.upgrades[size_t(index)];
        const bool buyable = v.buyable(index);
        c.Panel(1090, 232, 458, 568, th.PanelFill);
        UI::FillEllipse(c.list, c.Map(1319, 404), 86 * c.scale, 14 * c.scale, UI::WithAlpha(40));
        UI::UpgradeArt(c, u.id, 1249, 256, 140, true);
        c.Text(1118, 424, UI::Localize(u.name), 30, th.Ink, 402, true);
        c.Text(1118, 474, UI::Localize(u.blurb.empty() ? "A helpful addition to your kitchen." : u.blurb), 23, th.Border, 399);
        const std::string status = v.status(index);
        c.Text(1118, 600, status, 22, th.Accent, 395);
        const std::string label = v.buyLabel(index);
        const bool pressed = UI::Button(c, "buy" + u.id, 1114, 710, 410, 64, label, true, buyable);
        // The pad's press doesn't go through the button, so it is checked against buyable here.
        // One condition for both ways means at most one purchase a frame.
        if (pressed || (buyable && v.padBuy)) v.buy(index);
    }

    // The sign's number comes after the purchase, so it shows what is left in the same frame.
    shownStars = synced ? v.stars() : -1;
    if (synced) {
        const std::string number = std::to_string(v.stars());
        // Half the width of the number plus 40 units for the star, so the pair is centred on 1389,
        // the middle of the sign. A number 20 wide gives 30: it starts at 1359 and the star sits
        // at 1405.
        const float h = (Width(c, number, 32, true) + 40) / 2;
        c.Text(1389 - h, 120, number, 32, th.Accent, 0, true);
        c.Star(1389 + h - 14, 143, 15, th.Highlight);
    } else {
        c.CenteredText(1230, 134, 318, UI::Localize("Syncing..."), 30, th.Ink, true);
    }
    // The choice is kept until the end instead of returned at once, so that the window opened
    // above is closed on every path.
    ShopChoice choice = ShopChoice::None;
    if (UI::Button(c, "shopBack", 40, 828, 272, 54, v.backLabel, false)) choice = ShopChoice::Back;
    if (!isClient && UI::Button(c, "days", 1244, 828, 304, 54, "Choose a day", true)) choice = ShopChoice::Days;
    UI::EndScreenWindow();
    return choice;
}

}  // namespace Tamsek

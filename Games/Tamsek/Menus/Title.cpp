// The title screen: sign and logo, what comes next, the campaign button, the six menu cards,
// the language toggle, the release notice, quit, the version line and the developer entries;
// and its compact (phone) layout.
#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <string>

#include "Engine/Online/ReleaseNotice.h"
#include "Engine/Platform/MenuNav.h"
#include "Engine/Platform/Util.h"
#include "Engine/Text/Unicode.h"
#include "Games/Tamsek/Menus/Title.h"
#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

bool OpenableReleaseLink(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    // White space, control bytes and anything outside ASCII (where Unicode hides its own spaces
    // and controls) would let the feed smuggle a different link past the opener.
    for (const char ch : url) {
        // The cast puts bytes from 0x80 up in the upper test whether or not plain char is signed.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

// The check is repeated at the moment of opening, so no caller has to make it first. False means
// either a refused link or a failure reported by OpenUrl.
bool OpenReleaseLink(const std::string& url) {
    if (!OpenableReleaseLink(url)) return false;
    return Vorn::Util::OpenUrl(url);
}

namespace {

struct MenuEntry {
    const char* id;
    const char* label;
    int number;
    const char* icon;
};

// Array order is reading order. The ids must match those of the rows in DrawCompact, because menu
// is compared with both, and the mirroring in Draw (5 - k) counts on six entries.
constexpr std::array<MenuEntry, 6> kEntries = {{{"multiplayer", "Multiplayer", 1, "crew"},
                                                {"trophies", "Trophies", 2, "cup"},
                                                {"chef", "Your chef", 3, "chef"},
                                                {"help", "How to play", 4, "knife"},
                                                {"settings", "Settings", 5, "gear"},
                                                {"credits", "Credits", 6, "scroll"}}};

// Measures at the real pixel size and divides the scale out again, so the result can be added to
// layout coordinates at any canvas scale.
float Width(const std::string& text, float size, bool title, const UI::Canvas& c) {
    return UI::TextSize(text, size * c.scale, 0, title).x / c.scale;
}

// nextName is tested for null before it is dereferenced; without a next name, or without any
// progress, the opening invitation is shown. The lead and the name are localized separately, so
// the pair needs no text of its own.
std::string Subtitle(const TitleView& v) {
    if (!v.progress.any || v.progress.nextName == nullptr) return UI::Localize("Start with your first cup of tea.");
    std::string lead = "Next up: ";
    if (UI::Language == 1) lead = Vorn::Text::IsolateNumbers(UI::Localize(lead));
    return lead + UI::Localize(*v.progress.nextName);
}

}  // namespace

// Each path out must end the window exactly once, which is why the compact branch ends it before
// returning.
void TitleScreen::Draw(const TitleView& v) {
    UI::BeginScreenWindow("##tamsek_title", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    if (UI::Compact) {
        DrawCompact(v);
        UI::EndScreenWindow();
        return;
    }
    const bool arabic = UI::Language == 1;
    {
        // The view is replaced for this block only, and the canvas is built after it so that these
        // controls are laid out under that view. This group passes 1 in the second field where the
        // quit button's passes 0.
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 1, 0, 0, 0, 1});
        UI::Canvas right(true);
        // The caption names the language a press switches to. Language must be 0 or 1 for the
        // subtraction to toggle it; arabic was read earlier, so the card order follows on the next
        // frame.
        if (UI::Button(right, "languageQuick", 1390, 28, 166, 48, arabic ? "English" : "العربية", false))
            v.setLanguage(UI::Language = 1 - UI::Language);
        // The version is tested first, so with no update the button is never submitted and takes
        // no focus.
        if (!v.updateVersion.empty() &&
            UI::Button(right, "updateNotice", 1092, 92, 464, 58, "Pim & Posy " + v.updateVersion + " is available",
                       false))
            OpenReleaseLink(v.updateUrl);
        if (v.dev) {
            if (UI::Button(right, "testKitchen", 1320, 170, 236, 52, "Test kitchen", false)) v.openTestKitchen();
            if (UI::Button(right, "devEditor", 1320, 232, 236, 52, "Vorn Studio", true)) v.openStudio();
            // On a dark plate in the panel's light ink: over the street, and under the screen filter,
            // the teal line could not be read even on a light plate.
            const bool status = !v.studioStatus.empty();
            const std::string note = status ? v.studioStatus : "Developer tools / F9";
            // TextPlate comes before the text because it lays the plate underneath and returns the
            // ink to write with.
            const uint32_t ink =
                UI::TextPlate(right, 1320, 292, note, 18, 236, false, UI::kDarkPlate, status ? t.Alert : t.PanelFill);
            UI::DrawText(right, 1320, 292, note, 18, ink, 236);
        }
    }
    {
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 0, 0, 0, 0, 1});
        UI::Canvas left(true);
        // GLFW returns null when no context is current on this thread. The close call only sets a
        // flag, so this frame is still drawn to its end.
        if (UI::Button(left, "quit", 32, 28, 120, 46, "Quit", false))
            if (GLFWwindow* w = glfwGetCurrentContext()) glfwSetWindowShouldClose(w, GLFW_TRUE);
    }
    {
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 0, 1, 0, 0, 1});
        UI::Canvas low(true);
        std::string line = UI::Prompted(std::string(kRunningRelease) + "  /  Made with Vorn");
        UI::EmbedLatinRun(line);
        // Measured after the line has been embedded, so the plate fits the string that is drawn.
        // Of the extra 64, 44 hold the logo left of the text (78 - 34) and 20 are the right
        // margin.
        const float w = UI::MeasureText(UI::TextFont(), 17 * low.scale, line, 0, false).x / low.scale + 64;
        low.FillRect(37, 837, w, 36, UI::WithAlpha(70), 4);
        low.FillRect(34, 834, w, 36, t.PanelFill, 4);
        v.brandArt.engineLogo.Draw(low.list, low.Map(42, 839), 26 * low.scale);
        UI::DrawTextRun(low.list, UI::TextFont(), 17 * low.scale, low.Map(78, 843), t.Border, line, 0, false);
    }

    canvas.HangingSign(500, 18, 600, 236, true);
    UI::DrawBrandLogo(v.brandArt, canvas, 530, 40, 540, 1);
    canvas.CenteredText(500, 205, 600, UI::Localize("A LITTLE KITCHEN. A WHOLE NEIGHBORHOOD."), 20,
                        canvas.SignInk(t.Accent), true);

    const TitleProgress& p = v.progress;
    const std::string subtitle = Subtitle(v);
    std::string starPart;
    // The total is three times p.n, so 7 stars with p.n = 12 reads "7 / 36". With p.n at 0 the
    // part stays empty and no star is drawn.
    if (p.any && p.n > 0) {
        starPart = std::to_string(p.stars) + " / " + std::to_string(3 * p.n);
        UI::EmbedLatinRun(starPart);
    }
    const float a = Width(subtitle, 21, true, canvas);
    // The 34 covers the 16 from the star's centre to its text and 18 of margin after the text.
    const float b = starPart.empty() ? 0.0f : Width(starPart, 19, false, canvas) + 34;
    // The plate is centred on x = 800 and capped at 560. With a = 200 and b = 94, W is 342 and L
    // is 629, so the subtitle ends at 853 and the star sits at 877.
    const float W = std::min(a + b + 48, 560.0f), L = 800 - W / 2;
    canvas.FillRect(L + 3, 600, W, 40, UI::WithAlpha(70), 4);
    canvas.FillRect(L, 596, W, 40, t.PanelFill, 4);
    UI::DrawText(canvas, L + 24, 604, subtitle, 21, t.Accent, 0, true);
    if (b > 0) {
        canvas.Star(L + W - b, 616, 10, t.Highlight);
        UI::DrawText(canvas, L + W - b + 16, 605, starPart, 19, t.Border);
    }

    const auto remembered = std::find_if(kEntries.begin(), kEntries.end(),
                                         [&](const MenuEntry& e) { return menu == e.id; });
    const bool cardFocus = remembered != kEntries.end();
    const bool campaign = UI::Button(canvas, "campaign", 556, 648, 488, 76,
                                     !v.anyStars ? "Open the kitchen" : "Continue your story", true);
    // Both focus calls act on the button just submitted, so nothing may be drawn as an item in
    // between.
    if (!cardFocus) ImGui::SetItemDefaultFocus();
    if (!cardFocus) Vorn::MenuNav::FocusOnOpen();  // shown at once, so Enter, Space or A press it

    const int total = v.trophyTotal;
    const int earned = v.trophiesEarned;
    std::string pressed;
    for (int k = 0; k < int(kEntries.size()); ++k) {
        const MenuEntry& e = kEntries[size_t(k)];
        // Six cards of 156 at a pitch of 168 span 302 to 1298, centred in 1600. In Arabic the
        // first entry takes the rightmost place, x = 1142.
        const float x = 302 + 168 * float(arabic ? 5 - k : k);
        if (canvas.Button(e.id, x, 742, 156, 116, false)) pressed = e.id;
        if (cardFocus && menu == e.id) ImGui::SetItemDefaultFocus();
        if (cardFocus && menu == e.id) Vorn::MenuNav::FocusOnOpen();
        const UI::SkinSprite& icon = UI::Sprite("icon" + std::to_string(e.number));
        // The sprite's width is checked as well as its readiness; failing either, trophyArt fills
        // the same 60-unit place.
        if (t.SkinEnabled && UI::SkinReady(icon) && icon.width > 0) canvas.DrawSprite(icon, x + 48, 752, 60);
        else v.trophyArt(canvas, e.icon, x + 48, 752, 60);
        const std::string label = UI::Localize(e.label);
        const float lw = Width(e.label, 21, true, canvas);
        // Labels wider than 132 shrink in proportion: a width of 176 gives size 15.75, and half
        // the lost height moves the text down 2.625 to keep it level with the others.
        const float size = lw > 132 ? 21 * 132 / lw : 21.0f;
        canvas.CenteredText(x, 818 + (21 - size) / 2, 156, label, size, t.Ink, true);
        if (std::string(e.id) == "trophies") {
            const std::string badge = std::to_string(earned) + "/" + std::to_string(total);
            const float bw = Width(badge, 20, false, canvas) + 18;
            // Anchored by its right edge, 8 inside the card, so a longer count grows leftwards.
            // The radius is half the height, which gives round ends.
            canvas.FillRect(x + 156 - bw - 8, 750, bw, 28, t.Accent, 14);
            canvas.CenteredText(x + 156 - bw - 8, 752, bw, badge, 20, t.PanelFill);
        }
    }
    UI::EndScreenWindow();

    // Clearing menu returns the focus to the campaign button the next time the title opens.
    if (campaign) {
        menu.clear();
        v.playFromTitle();
    } else if (!pressed.empty()) {
        v.entry(pressed);
    }
}

// Runs inside the window that Draw has begun and must not end it. Presses are kept until both view
// blocks have closed, then acted on once.
void TitleScreen::DrawCompact(const TitleView& v) {
    const UI::ThemeSlots& t = UI::Theme;
    const bool arabic = UI::Language == 1;
    std::string pressed;
    bool campaign = false;
    {
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 0, 0, 0, 0, UI::CompactZoom});
        UI::Canvas c(true);
        c.Panel(48, 30, 532, 590, t.PanelFill);
        UI::DrawText(c, 88, 58, "A LITTLE KITCHEN. A WHOLE NEIGHBORHOOD.", 16, t.Accent);
        UI::DrawBrandLogo(v.brandArt, c, 92, 84, 444, 1);
        const TitleProgress& p = v.progress;
        UI::DrawText(c, 88, 248, Subtitle(v), 22, t.Accent, 452, true);
        if (p.any && p.n > 0) {
            std::string line = std::to_string(p.stars) + " / " + std::to_string(3 * p.n);
            UI::EmbedLatinRun(line);
            // Both versions keep to the 88 to 540 column. In Arabic the text is right-aligned to
            // 512, so a width of 60 starts it at 452.
            if (!arabic) {
                c.Star(98, 282, 10, t.Highlight);
                UI::DrawText(c, 114, 272, line, 19, t.Border);
            } else {
                c.Star(529, 282, 10, t.Highlight);
                UI::DrawText(c, 512 - Width(line, 19, false, c), 272, line, 19, t.Border);
            }
        }
        int earned = v.trophiesOwned;
        struct Row {
            const char* id;
            std::string label;
            float x, y, w, h;
            bool primary;
        };
        // The campaign row must stay first, because the focus search below skips exactly one row.
        const std::vector<Row> rows = {
            {"campaign", !v.anyStars ? "Open the kitchen" : "Continue your story", 88, 300, 452, 62, true},
            {"multiplayer", "Multiplayer", 88, 370, 452, 54, false},
            {"chef", "Your chef", 88, 432, 218, 50, false},
            {"help", "How to play", 322, 432, 218, 50, false},
            {"settings", "Settings", 88, 490, 218, 50, false},
            {"credits", "Credits", 322, 490, 218, 50, false},
            {"trophies",
             UI::Localize("Trophies") + "  /  " + std::to_string(earned) + " / " +
                 std::to_string(size_t(v.trophyTotal)),
             88, 548, 452, 50, false},
        };
        const bool remembered = std::any_of(rows.begin() + 1, rows.end(), [&](const Row& r) { return menu == r.id; });
        for (const Row& r : rows) {
            const bool hit = UI::Button(c, r.id, r.x, r.y, r.w, r.h, r.label, r.primary);
            const bool isCampaign = std::string(r.id) == "campaign";
            // Unique ids mean one row takes the focus: the remembered one, or the campaign row if
            // menu matches no other.
            if (remembered ? menu == r.id : isCampaign) ImGui::SetItemDefaultFocus();
            if (remembered ? menu == r.id : isCampaign) Vorn::MenuNav::FocusOnOpen();
            // A press does not leave the loop, so the remaining rows are still submitted and drawn
            // this frame.
            if (!hit) continue;
            if (isCampaign) campaign = true;
            else pressed = r.id;
        }
        if (v.dev) {
            if (UI::Button(c, "testKitchen", 600, 516, 180, 44, "Test kitchen", false)) pressed = "testKitchen";
            if (UI::Button(c, "devEditor", 600, 568, 180, 44, "Studio", true)) pressed = "devEditor";
        }
    }
    {
        UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, 1, 0, 0, 0, UI::CompactZoom});
        UI::Canvas c(true);
        if (UI::Button(c, "languageQuick", 1320, 28, 236, 52, arabic ? "English" : "العربية", false))
            v.setLanguage(UI::Language = 1 - UI::Language);
        if (!v.updateVersion.empty() && UI::Button(c, "updateNotice", 1240, 90, 316, 52, "Update available", false))
            OpenReleaseLink(v.updateUrl);
    }
    if (campaign) {
        menu.clear();
        v.playFromTitle();
    } else if (pressed == "testKitchen") {
        // Stored before the callback runs, so the callback already sees the new value. No row has
        // this id, so the title would next focus the campaign button.
        menu = pressed;
        v.openTestKitchen();
    } else if (pressed == "devEditor") {
        menu = pressed;
        v.openStudio();
    } else if (!pressed.empty()) {
        v.entry(pressed);
    }
}

}  // namespace Tamsek

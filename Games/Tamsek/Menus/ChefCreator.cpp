// The chef creator's page: the name field, the cooking style and looks steppers and the sign.
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "Engine/Platform/Ascii.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/Menus/ChefCreator.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Paints the chef creator page for one frame and writes the player's choices straight into the
// profile and turn angle that the view refers to. The profile is clamped first, because its
// numbers index the name and colour tables here. Controls then draw from those values and change
// them, so most labels show a new choice on the next frame. The return value tells the caller only
// whether the page was finished, left or neither; edits are already in the profile by then, even
// when the player goes back.
constexpr std::array<const char*, 6> kHats = {"Toque", "Fez", "Bandana", "Flat cap", "Tall toque", "No hat"};
constexpr std::array<const char*, 4> kPatterns = {"Plain apron", "Horizontal stripes", "Vertical stripes",
                                                  "Front pocket"};
// Indexed by chef_color 0 to 7, so its length must match the clamp and the stepper's count in
// PaintChefCreator.
constexpr float kCrewRgb[8][3] = {{0.9f, 0.45f, 0.15f}, {0.2f, 0.65f, 0.7f},  {0.65f, 0.3f, 0.6f},
                                  {0.35f, 0.7f, 0.3f},  {0.92f, 0.72f, 0.2f}, {0.35f, 0.45f, 0.72f},
                                  {0.85f, 0.45f, 0.55f}, {0.5f, 0.35f, 0.25f}};

// The first letter that settles a direction decides for the whole name; digits, spaces and other
// bytes are passed over. "3 Omar" reads left to right because of its O. UTF-8 continuation bytes
// run from 0x80 to 0xBF, so they can't be mistaken for the lead bytes tested here.
bool ReadsRightToLeft(const std::string& text) {
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0xD6 && c <= 0xDB) return true;  // Hebrew and Arabic lead bytes
        if (Vorn::Util::IsAsciiAlpha(c)) return false;
    }
    return false;
}

// Draws a labelled stepper and wraps the value at both ends. The caller makes valueText before the
// step is applied, so the row shows the new choice a frame later.
void DrawChefStepperRow(UI::Canvas& canvas, const std::string& id, const std::string& label, float y, int32_t& value,
                        int32_t count, const std::string& valueText) {
    const UI::ThemeSlots& t = UI::Theme;
    UI::DrawText(canvas, 82, y + 10, label, 22, t.Accent, 146, true);
    const int s = canvas.Stepper(id, 74, y - 4, 464, 52, 244, 490, y + 2, 40, true);
    canvas.CenteredText(290, y + 10, 196, UI::Localize(valueText), 21, t.Ink);
    // With six choices, stepping back from 0 gives 5 and stepping on from 5 gives 0. Adding count
    // before the remainder keeps a step below zero from going negative.
    if (s != 0 && count > 0) value = ((s + value + count) % count + count) % count;
}

}  // namespace

ChefCreatorChoice PaintChefCreator(const ChefCreatorView& view) {
    UI::BeginScreenWindow("##tamsek_chef", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    const bool firstRun = view.firstRun;

    CampaignProfile& p = view.profile;
    // These clamps must stay ahead of the drawing code: hat, pattern and colour are used as array
    // indices below. Style and colour may also be -1, meaning no choice of their own.
    p.chef_style = std::clamp(p.chef_style, -1, 1);
    p.chef_build = std::clamp(p.chef_build, 0, 1);
    p.chef_hat = std::clamp(p.chef_hat, 0, 5);
    p.chef_skin = std::clamp(p.chef_skin, 0, 5);
    p.chef_pattern = std::clamp(p.chef_pattern, 0, 3);
    p.chef_color = std::clamp(p.chef_color, -1, 7);
    // Until a style is picked, the build decides it: build 1 starts with two hands, build 0 with
    // quick hands. Pressing either style button stores 0 or 1 and ends that link.
    const bool twoHands = p.chef_style < 0 ? p.chef_build == 1 : p.chef_style == 1;

    canvas.ClippedBackdrop(600, 112, 930, 480);
    canvas.WoodFrame(600, 112, 930, 480, 14);
    canvas.Panel(48, 66, 530, 754, t.PanelFill);
    UI::DrawText(canvas, 80, 99, "YOUR CHEF", 21, t.Accent, 450, true);
    UI::DrawText(canvas, 80, 141, firstRun ? "Meet the neighborhood" : "Made to look like you", 38, t.Ink, 456);
    UI::DrawText(canvas, 82, 210, "What should we call you?", 24, t.Ink, 448);
    canvas.InputField("profileName", 82, 246, 448, p.chef_name, UI::Localize("Your chef name"));
    // Applies to the item submitted last, so it has to follow the name field directly.
    ImGui::SetItemDefaultFocus();
    Vorn::MenuNav::FocusOnOpen();  // shown at once, so Enter or Space starts the typing

    UI::DrawText(canvas, 82, 318, "How you cook", 22, t.Accent);
    if (UI::Button(canvas, "styleTwo", 82, 350, 219, 48, "Two hands", twoHands)) p.chef_style = 1;
    if (UI::Button(canvas, "styleQuick", 311, 350, 219, 48, "Quick hands", !twoHands)) p.chef_style = 0;

    DrawChefStepperRow(canvas, "build", "Build", 434, p.chef_build, 2, p.chef_build == 0 ? "Woman" : "Man");
    DrawChefStepperRow(canvas, "hat", "Headwear", 490, p.chef_hat, 6, kHats[size_t(p.chef_hat)]);
    DrawChefStepperRow(canvas, "skin", "Skin tone", 546, p.chef_skin, 6, std::to_string(p.chef_skin + 1) + " / 6");
    DrawChefStepperRow(canvas, "pattern", "Apron detail", 602, p.chef_pattern, 4, kPatterns[size_t(p.chef_pattern)]);
    // Shifted by one so the stepper can count from 0: -1 becomes 0 and 7 becomes 8. Stepping on
    // from 8 wraps to 0, which is stored as -1 again.
    int32_t colour = p.chef_color + 1;  // nine values: crew colour, then the eight colours
    DrawChefStepperRow(canvas, "apronColor", "Apron color", 658, colour, 9,
                       p.chef_color < 0 ? "Crew color" : std::to_string(p.chef_color + 1) + " / 8");
    // The swatch and its label both use the old chef_color, so the stepped value is stored only
    // after them. Adding 0.5 rounds each channel: 0.45 gives 115.
    if (p.chef_color >= 0) {
        const float* c = kCrewRgb[p.chef_color];
        canvas.FillRect(318, 670, 26, 20, IM_COL32(int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f), 255),
                        5);
    }
    p.chef_color = colour - 1;

    const std::string shown = p.chef_name.empty() ? UI::Localize("Chef") : p.chef_name;
    // Text is measured in screen pixels, so it is divided by the scale to get canvas units. A name
    // 300 units wide makes a sign of 390, and short names still get 240. The sign is centred on
    // 1065, the middle of the stage frame.
    const float width = std::clamp(UI::TextSize(shown, 32 * canvas.scale, 0, true).x / canvas.scale + 90, 240.0f, 620.0f);
    // The sign hangs from the stage's frame: ropes from above the screen would cross the chef.
    canvas.HangingSign(1065 - width / 2, 616, width, 64, true, 598);
    canvas.CenteredTitle(1065 - width / 2, ReadsRightToLeft(shown) ? 621 : 628, width, shown, 32, canvas.SignInk(t.Ink));

    // The light hints stand on dark plates: straight on the brick wall they could not be read.
    const std::string hint = twoHands ? "Two hands: carry one thing in each. E / RB is the right hand, Q / LB the left."
                                      : "Quick hands: one thing at a time, but you move 12% faster and work 15% faster.";
    // TextPlate is evaluated as an argument, so the plate is drawn before the text that goes over
    // it.
    UI::DrawText(canvas, 640, 690, hint, 21, UI::TextPlate(canvas, 640, 690, hint, 21, 620, false, UI::kDarkPlate, t.PanelFill),
                 620);

    // Keeps keyboard and gamepad navigation from stopping on this button; the stick code below
    // turns the chef as well. The flag must be popped right after, or the buttons further down
    // would be skipped too.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    if (UI::Button(canvas, "turnChef", 1282, 734, 248, 54, "Turn around", false)) view.turn += 1.5707963f;
    ImGui::PopItemFlag();
    if (UI::ControlFamily >= 1 && UI::ControlFamily <= 3) {
        const bool ps = UI::ControlFamily == 2;
        const std::string line = UI::Localize("Turn") + "  " + UI::Glyph(ps ? 0x1D : 0x14) + " " +
                                 UI::Glyph(ps ? 0x1C : 0x13) + "  /  " + UI::Localize("Right stick");
        UI::DrawText(canvas, 1282, 798, line, 20, UI::TextPlate(canvas, 1282, 798, line, 20, 300, false, UI::kDarkPlate, t.PanelFill),
                     300);
    }
    // Checks all 16 joystick slots of GLFW and keeps the strongest push in either direction, so
    // any connected pad can turn the chef.
    float stick = 0;
    for (int id = 0; id < 16; ++id) {
        GLFWgamepadstate state{};
        if (!Vorn::Pads::GamepadState(id, &state)) continue;
        const float v = state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X];
        if (std::fabs(v) > std::fabs(stick)) stick = v;
    }
    // Pushes up to 0.2 are ignored as drift. A full push turns 3.2 radians a second, and the frame
    // time is capped at 0.1 s, so a long stall turns the chef by 0.32 radians at most.
    if (std::fabs(stick) > 0.2f) view.turn += std::min(0.1f, UI::FrameSeconds()) * stick * 3.2f;

    const bool done = UI::Button(canvas, "chefDone", 80, 730, 450, 58,
                                 firstRun ? "Step into the kitchen" : "Looks good", true);
    const bool back = UI::Button(canvas, "chefBack", 48, 836, 235, 44, "Back", false);
    UI::EndScreenWindow();

    // Done is tested first, so it wins if both buttons report a press in one frame.
    return done ? ChefCreatorChoice::Done : back ? ChefCreatorChoice::Back : ChefCreatorChoice::None;
}

}  // namespace Tamsek

// The credits: the roll read from credits.lua beside the ending's last picture, and its buttons.
#include <algorithm>
#include <cmath>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Play/CreditsScreen.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Draws the credits screen: a scrolling roll of sections beside a framed picture, with the
// dedication and buttons that call back through the view. Draw chooses a wide or a compact layout,
// and both use the same roll lambda with a different row function. The rows write straight to the
// draw list and reserve their space with a Dummy, which is what gives the roll its scroll height.
// The roll also works out whether its end is reached, so it has to run before the hint text is
// chosen.
constexpr const char* kVersionLine = "0.8.1 / Vorn";

bool TouchInput() { return Vorn::Input::TouchPointer || Vorn::Input::State().touchMode; }

// The largest right-stick vertical value over the sixteen pads.
float RightStickY() {
    float best = 0;
    for (int id = 0; id < 16; ++id) {
        GLFWgamepadstate pad{};
        if (!Vorn::Pads::GamepadState(id, &pad)) continue;
        const float v = pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y];
        // Compares sizes but keeps the sign: -0.8 on one pad beats 0.5 on another and is returned
        // as -0.8. With no pad the result stays 0.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// One row of the desktop roll: wrapped and centred in a 530-unit column from the cursor.
void CreditRow(const UI::Canvas& canvas, const std::string& text, float size, uint32_t colour, bool title, float gap) {
    const float s = canvas.scale;
    ImFont* font = title ? UI::TitleFont() : UI::TextFont();
    // Measured with the same font, size and wrap width as the drawing below; if they differ, the
    // row is off centre and its height is wrong.
    const ImVec2 m = UI::MeasureText(font, size * s, text, 530 * s, title);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (!text.empty())
        UI::DrawTextRun(ImGui::GetWindowDrawList(), font, size * s, ImVec2(at.x + (530 * s - m.x) / 2, at.y), colour, text,
                        530 * s, title);
    // Draw list text does not move the ImGui cursor, so this Dummy places the next row. It also
    // runs for empty text, which still takes up its gap.
    ImGui::Dummy(ImVec2(530 * s, m.y + gap * s));
}

// One row of the compact roll: wrapped at 550 units from the cursor (right-aligned in Arabic).
void CompactCreditRow(const UI::Canvas& canvas, const std::string& text, float size, uint32_t colour, bool title,
                      float gap) {
    const float s = canvas.scale;
    ImFont* font = title ? UI::TitleFont() : UI::TextFont();
    const ImVec2 m = UI::MeasureText(font, size * s, text, 550 * s, title);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // At scale 1, a 300-unit line in Arabic moves right by 550 - 300 = 250.
    const float shift = UI::Language == 1 ? 550 * s - m.x : 0;
    if (!text.empty())
        UI::DrawTextRun(ImGui::GetWindowDrawList(), font, size * s, ImVec2(at.x + shift, at.y), colour, text, 550 * s,
                        title);
    ImGui::Dummy(ImVec2(550 * s, m.y + gap * s));
}

}  // namespace

void CreditsRoll::Draw(const CreditsView& view) {
    const Credits& credits = view.credits;
    const bool compact = view.compact;
    const UI::Rect& safeRect = view.safeRect;
    if (!UI::BeginScreenWindow("##credits", false)) {
        UI::EndScreenWindow();
        return;
    }
    const bool arabic = UI::Language == 1;
    const auto& T = UI::Theme;
    UI::ViewRecord frame;
    if (compact) {
        frame.enabled = 1;
        frame.zoom = UI::CompactZoom;
    }
    UI::Restore<UI::ViewRecord> keepView(UI::View, frame);
    UI::Canvas c(true);
    const float s = c.scale;

    // The roll, in either layout: rows of every section, then whether its end is reached.
    bool atEnd = false;
    // Position and size are in canvas units; wide picks the row function and turns on stick
    // scrolling.
    auto roll = [&](float x, float y, float w, float h, bool wide) {
        ImGui::SetCursorScreenPos(c.Map(x, y));
        ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 10 * s);
        // The five colours pushed from here and the style variable above are popped by count after
        // EndChild, so a new push needs its pop there.
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, ImGui::ColorConvertU32ToFloat4(T.Muted));
        ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabHovered, ImGui::ColorConvertU32ToFloat4(T.Accent));
        ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabActive, ImGui::ColorConvertU32ToFloat4(T.Accent));
        if (ImGui::BeginChild("##creditRoll", ImVec2(w * s, h * s), false, ImGuiWindowFlags_AlwaysVerticalScrollbar)) {
            // A reset lands next frame, so this frame's stick and touch scroll start from the top
            // too, or they would set the old place back.
            const bool reset = scrollReset;
            // Cleared only when the child is drawn, so a reset asked for while it is not visible
            // waits.
            scrollReset = false;
            const float from = reset ? 0.0f : ImGui::GetScrollY();
            if (reset) ImGui::SetScrollY(0);
            auto row = [&](const std::string& text, float size, uint32_t colour, bool title, float gap) {
                if (wide) CreditRow(c, text, size, colour, title, gap);
                else CompactCreditRow(c, text, size, colour, title, gap);
            };
            for (size_t i = 0; i < credits.sections.size(); ++i) {
                const CreditSection& sec = credits.sections[i];
                row(arabic ? sec.roleAr : sec.role, 21, T.Accent, true, 10);
                // Arabic names fall back to the plain list when empty. Role and note have no such
                // fallback: an empty Arabic note is left out.
                const std::vector<std::string>& names = arabic && !sec.namesAr.empty() ? sec.namesAr : sec.names;
                for (const std::string& n : names) {
                    if (i == 0) row(n, 42, T.Ink, true, 7);
                    else row(n, 29, T.Ink, false, 7);
                }
                const std::string& note = arabic ? sec.noteAr : sec.note;
                if (!note.empty()) row(note, 22, T.Border, false, 7);
                ImGui::Dummy(ImVec2(1, 25 * s));
            }
            // The cap keeps a long frame from making the roll jump: full stick moves it at most
            // 900 * 0.1 = 90 units.
            const float dt = std::clamp(UI::FrameSeconds(view.fixedStep), 0.0f, 0.1f);
            if (wide) {
                const float v = RightStickY();
                // Values up to 0.2 are ignored as stick drift. At 0.5 and 60 frames a second the
                // roll moves 900 * 0.5 / 60 = 7.5 units a frame.
                if (std::fabs(v) > 0.2f) ImGui::SetScrollY(from + v * 900 * s * dt);
            }
            // The text follows the finger: a drag 12 pixels up has a delta of -12 and adds 12 to
            // the scroll. It also starts at from, so it replaces a stick scroll set in the same
            // frame.
            if (TouchInput() && ImGui::IsWindowHovered() && ImGui::IsMouseDown(ImGuiMouseButton_Left))
                ImGui::SetScrollY(from - ImGui::GetIO().MouseDelta.y);
            // Keeps the place this frame was drawn at, not the one just requested.
            scroll = from;
            // The 2-pixel slack absorbs rounding; a roll too short to scroll counts as at its end.
            atEnd = ImGui::GetScrollMaxY() - scroll <= 2;
        }
        ImGui::EndChild();
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar();
    };
    const auto& back = view.back;
    const auto& watchOpening = view.watchOpening;

    const std::string& dedication = arabic ? credits.dedication.ar : credits.dedication.en;
    if (!compact) {
        c.ClippedBackdrop(728, 120, 800, 520);
        c.WoodFrame(728, 120, 800, 520, 14);
        c.HangingSign(48, 24, 640, 176, true);
        UI::DrawBrandLogo(view.brandArt, c, 88, 38, 560, 1);
        c.Slot(48, 226, 640, 548, false);
        c.CenteredText(48, 252, 640, UI::Localize("Credits"), 44, T.Accent, true);
        c.CenteredText(48, 306, 640, UI::Localize("A little kitchen. A lot of heart."), 21, T.Border, false);
        c.FillRect(336, 342, 64, 4, T.Highlight, 2);
        // The width leaves 34 units beside the 530-unit text column for the scrollbar, and the
        // bottom, 362 + 344 = 706, stays above the hint at 722.
        roll(92, 362, 564, 344, true);
        const std::string hint = atEnd ? "Thank you for playing"
                                 : UI::ControlFamily >= 1 && UI::ControlFamily <= 3 ? "Right stick: scroll for the whole crew"
                                                                                    : "Scroll for the whole crew";
        c.CenteredText(48, 722, 640, UI::Localize(hint), 19, T.Border, false);
        c.Slot(728, 664, 800, 110, false);
        c.CenteredText(728, 676, 800, UI::Localize("A place at the table"), 30, T.Accent, true);
        c.CenteredText(752, 720, 752, dedication, 22, T.Ink, false);
        if (UI::Button(c, "creditsBack", 48, 808, 204, 52, "Back", false, true)) back();
        // An exception leaving Draw here would skip EndScreenWindow and unbalance ImGui's window
        // stack.
        try {
            view.engineLogo.Load();
        } catch (const std::exception&) {
            // an undecodable logo leaves its place empty
        }
        view.engineLogo.Draw(c.list, c.Map(276, 814), 37 * s);
        c.Text(328, 822, kVersionLine, 18, T.PanelFill);
        // Because of the else, the ending button is not drawn in the frame that the opening one is
        // pressed, and only one of the two callbacks can run.
        if (UI::Button(c, "openingReplay", 728, 808, 384, 52, "Watch opening", true, true)) watchOpening();
        else if (UI::Button(c, "endingReplay", 1144, 808, 384, 52, "Watch ending", false,
                            view.endingReplay))
            view.watchEnding();
    } else {
        // The backdrop's rectangle in pixels, fitted into what the left panel leaves.
        const ImVec2 d = ImGui::GetIO().DisplaySize;
        // An empty safe rectangle means the whole display is used.
        const bool safe = safeRect.width > 0 && safeRect.height > 0;
        const float right = safe ? safeRect.x + safeRect.width : d.x, bottom = safe ? safeRect.y + safeRect.height : d.y;
        // The picture starts 18 units right of the panel, whose edge is at 50 + 604 = 654.
        const float E = 672 * s + c.offsetX, F = 14 * s + c.offsetY;
        // An 8-pixel margin is kept at the right and bottom; the floor of 60 keeps the size
        // positive on a very small display.
        const float A = std::max(60.0f, right - 8 - E), B = std::max(60.0f, bottom - 8 - F);
        float w = A, h = A * 520 / 800;
        // Keeps the 800 : 520 shape. With 900 x 400 free, full width would need a height of 585,
        // so the height becomes 400 and the width about 615.
        if (h > B) h = B, w = B * 800 / 520;
        viewport = {E + (A - w) / 2, F + (B - h) / 2, w, h};
        // Back from pixels to canvas units, since the canvas applies its scale and offset again
        // when drawing.
        const float dx = (viewport.x - c.offsetX) / s, dy = (viewport.y - c.offsetY) / s;
        c.ClippedBackdrop(dx, dy, w / s, h / s);
        c.WoodFrame(dx, dy, w / s, h / s, 10);
        c.Slot(50, 18, 604, 628, false);
        UI::DrawBrandLogo(view.brandArt, c, 72, 34, 280, 1);
        UI::DrawText(c, 72, 142, "Credits", 34, T.Accent, 580, true);
        UI::DrawText(c, 72, 190, "A little kitchen. A lot of heart.", 18, T.Border, 560, false);
        c.FillRect(72, 222, 64, 4, T.Highlight, 2);
        roll(72, 240, 584, 260, false);
        UI::DrawText(c, 72, 508, atEnd ? "Thank you for playing" : "Swipe for the whole crew", 17, T.Border, 584, false);
        c.Text(72, 528, dedication, 16, T.Ink, 560);
        if (UI::Button(c, "creditsBack", 72, 566, 204, 44, "Back", false, true)) back();
        else if (UI::Button(c, "openingReplay", 300, 566, 168, 44, "Opening", false, true)) watchOpening();
    }
    UI::EndScreenWindow();
}

}  // namespace Tamsek

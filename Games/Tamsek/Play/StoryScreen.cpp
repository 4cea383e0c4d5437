// The story screen over the staged scene: fade, film bars, title card, pause and skip, and the
// subtitles with their speaker tag.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "Games/Tamsek/Play/StoryScreen.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Eases both ends of a ramp: 0, 0.5 and 1 stay as they are, and 0.25 becomes about 0.16. It
// doesn't limit its input, so callers pass values already clamped to 0 to 1.
float Smooth(float x) { return (3 - 2 * x) * x * x; }

// Builds the view that a canvas is laid out in, with 0, 0.5 and 1 standing for the near edge, the
// middle and the far edge. Each caller installs it before making its canvas and lets the end of
// the block put the old view back.
UI::ViewRecord Anchored(float fx, float fy, float zoom) {
    UI::ViewRecord v;
    v.enabled = 1;
    v.anchorX = fx;
    v.anchorY = fy;
    v.zoom = zoom;
    return v;
}

}  // namespace

// Returns the text of the speaker's tag and whether it is shown as it stands. Only a chef's own
// name is; the other labels go through UI::Prompted in PaintStory. An unknown speaker gives an
// empty label, and then no tag is drawn.
std::pair<std::string, bool> StorySpeakerLabel(const StudioPreview* storyStage, const CinematicScene::Line& line) {
    if (!storyStage) return {"", false};
    if (line.speaker == "chef") {
        if (!storyStage->chef.name.empty()) return {storyStage->chef.name, true};
        return {"Chef", false};
    }
    if (line.speaker == "kid") return {"Football kid", false};
    const StudioPreview& st = *storyStage;
    // Actors and routes are matched by index, so the loop stops at the shorter list. A kind
    // outside the customer list is passed over.
    for (size_t i = 0; i < st.scene.actors.size() && i < st.routes.size(); ++i) {
        const int32_t kind = st.routes[i].kind;
        if (st.scene.actors[i].id == line.speaker && kind >= 0 && size_t(kind) < st.data.customers.size())
            return {st.data.customers[size_t(kind)].name, false};
    }
    return {"", false};
}

// Paints the fade first, then the bars, the title card, the buttons and the pause panel, with the
// subtitles on top. With subtitlesOnly just the last step runs. All timing comes from view.time,
// so the same time gives the same fade and bars.
void PaintStory(const StoryScreenView& view, bool subtitlesOnly) {
    const std::unique_ptr<StudioPreview>& storyStage = view.stage;
    if (!storyStage) return;
    const CinematicScene& scene = storyStage->scene;
    const float t = view.time, D = scene.duration;
    const float m = view.compact ? UI::CompactZoom : 1.0f;
    const auto& T = UI::Theme;
    if (!UI::BeginScreenWindow("##story", true)) {
        // ImGui needs the window ended even when its contents are not to be drawn.
        UI::EndScreenWindow();
        return;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();

    if (!subtitlesOnly) {
        if (t < 0.7f) list->AddRectFilled(wp, ImVec2(wp.x + ws.x, wp.y + ws.y), IM_COL32(0, 0, 0, int((1 - t / 0.7f) * 255)));
        // The bars grow over the first 0.8 seconds and shrink over the last 1.6. At full size they
        // take 9% of the height, 81 pixels of 900, rounded to keep their edges on whole pixels.
        const float a = std::clamp(t / 0.8f, 0.0f, 1.0f), b = std::clamp((D - t) / 1.6f, 0.0f, 1.0f);
        const float bar = std::round(Smooth(a) * Smooth(b) * 0.09f * ws.y);
        if (bar > 0) {
            const uint32_t film = IM_COL32(0x0E, 0x0A, 0x08, 255);
            list->AddRectFilled(wp, ImVec2(wp.x + ws.x, wp.y + bar), film);
            list->AddRectFilled(ImVec2(wp.x, wp.y + ws.y - bar), ImVec2(wp.x + ws.x, wp.y + ws.y), film);
        }
        // The card comes in from 0.4 to 0.9 seconds and leaves from 4.0 to 4.6.
        const float G = std::clamp((t - 0.4f) * 2, 0.0f, 1.0f) * std::clamp((4.6f - t) / 0.6f, 0.0f, 1.0f);
        if (G > 0) {
            UI::Restore<UI::ViewRecord> anchor(UI::View, Anchored(0.5f, 0, m));
            UI::Canvas c(true);
            // Slides from -116, where the card's 92 units are wholly above the screen, down to 34.
            const float y = 34 - (1 - Smooth(G)) * 150;
            c.HangingSign(540, y, 520, 92, true);
            c.CenteredText(540, y + 24, 520, scene.name, 34, c.SignInk(T.Ink), true);
        }
        {
            UI::Restore<UI::ViewRecord> anchor(UI::View, Anchored(1, 0, m));
            UI::Canvas c(true);
            const std::string pause = view.paused ? "Resume  /  Space / X" : "Pause  /  Space / X";
            if (UI::Button(c, "storyPause", 1150, 18, 205, 46, pause, false, true)) {
                view.togglePause();
            } else if (UI::Button(c, "storySkip", 1371, 18, 181, 46, "Skip scene  /  Esc", false, true)) {
                view.skip();
            }
        }
        if (view.paused && view.onStoryScreen) {
            UI::Restore<UI::ViewRecord> anchor(UI::View, Anchored(0.5f, 0.5f, m));
            UI::Canvas c(true);
            const UI::SkinSprite& panel = UI::Sprite("panel");
            if (UI::SkinReady(panel)) c.DrawSkinSprite(panel, 660, 380, 280, 92, IM_COL32_WHITE);
            else c.Panel(660, 380, 280, 92, T.PanelFill);
            c.CenteredText(660, 404, 280, UI::Localize("Paused"), 36, T.Ink, true);
        }
    }

    // The stage is checked again because the skip callback above may have reset it, and storyStage
    // refers to the owner's pointer. For the same reason the line is looked up through the pointer
    // and not through the earlier scene reference.
    if (const CinematicScene::Line* line = storyStage ? CinematicScene::LineAt(storyStage->scene, t) : nullptr) {
        UI::Restore<UI::ViewRecord> anchor(UI::View, Anchored(0.5f, 1, std::min(1.25f, UI::CompactZoom)));
        UI::Canvas c(true);
        const bool arabic = UI::Language == 1;
        const std::string& text = arabic ? line->ar : line->en;
        const ImVec2 size = UI::MeasureText(UI::TextFont(), 30, text, 960, false);
        // The box is at least 300 wide plus its margins and grows upwards from a fixed bottom at
        // 796: text 70 high puts the top at 690.
        const float B = std::max(300.0f, size.x), top = 796 - size.y - 36;
        const float left = 800 - B / 2 - 36, right = 800 + B / 2 + 36;
        c.Slot(left, top, B + 72, size.y + 36, false);
        // One unit more than the measured width keeps rounding from wrapping the last word onto a
        // new line.
        c.Text(800 - size.x / 2, top + 16, text, 30, T.Ink, size.x + 1, false);
        auto [label, asIs] = StorySpeakerLabel(storyStage.get(), *line);
        if (!label.empty()) {
            // The label takes its final form before it is measured, so the tag fits the text
            // actually drawn.
            label = asIs ? UI::ResolveControlPrompts(label, UI::ControlFamily, UI::PadFamily) : UI::Prompted(label);
            UI::EmbedLatinRun(label);
            const float W = UI::MeasureText(UI::TitleFont(), 19, label, 0, true).x;
            // In Arabic the tag hangs from the box's right end, 18 units in, mirroring its place
            // on the left.
            const float tagLeft = arabic ? right - 18 - (W + 28) : left + 18;
            c.FillRect(tagLeft, top - 22, W + 28, 32, T.Accent, 6);
            UI::DrawTextRun(c.list, UI::TitleFont(), 19 * c.scale, c.Map(tagLeft + 14, top - 17), T.PanelFill, label, 0,
                            true);
        }
    }
    UI::EndScreenWindow();
}

}  // namespace Tamsek

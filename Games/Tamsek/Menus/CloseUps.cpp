// Hands-on close-ups: which seat's panel goes where and whether the local chef may play; the
// panels and prompt cards over the play HUD, and the pointer's drags turned into cue input.
#include "Engine/Platform/Window.h"
#include "Games/Tamsek/Menus/CloseUps.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <imgui.h>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek::HandsOn {

// Empty without a sim. Offline the seats come out in ascending order, and Pointer takes the first
// as its fallback; a client whose seat is still below 0 counts as seat 0.
std::vector<int32_t> CloseUps::LocalSeats(const CloseUpsView& view) const {
    const Sim* sim = view.sim;
    std::vector<int32_t> out;
    if (!sim) return out;
    if (view.online == 1) out.push_back(0);
    else if (view.online == 2) out.push_back(std::max(0, view.clientSeat));
    else
        for (int32_t s = 0; s < kSeats; ++s)
            if (sim->chefs[size_t(s)].active) out.push_back(s);
    return out;
}

// The first match in station order wins. Callers raise an unset seat to 0 first, since -1 could
// match a station whose cueChef is -1.
int32_t CloseUps::CueStation(const Sim* sim, int32_t seat) {
    if (!sim) return -1;
    for (size_t i = 0; i < sim->stations.size(); ++i)
        if (sim->stations[i].cueChef == seat) return int32_t(i);
    return -1;
}

// Slots persist between calls, so a panel stays put while its seat plays. Calling this again with
// the same kitchen changes nothing, which lets both Pointer and DrawPanels call it.
void CloseUps::AssignSlots(const CloseUpsView& view) {
    const Sim* sim = view.sim;
    if (!sim || view.online != 0 || view.localCrew <= 4 || !sim->handsOnEnabled) {
        panelSlots.fill(-1);
        return;
    }
    std::array<bool, kSeats> taken{};
    std::array<bool, kSeats> playing{};
    // First pass: seats that stopped playing give up their slots and the held ones are marked. It
    // must finish before any slot is handed out, or a new seat could be given one that a later
    // seat still holds.
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        playing[size_t(seat)] = CueStation(sim, seat) >= 0;
        if (!playing[size_t(seat)]) panelSlots[size_t(seat)] = -1;
        else if (panelSlots[size_t(seat)] >= 0) taken[size_t(panelSlots[size_t(seat)])] = true;
    }
    // Second pass: each new player takes the lowest free slot. There are as many slots as seats,
    // so one is always left.
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        if (!playing[size_t(seat)] || panelSlots[size_t(seat)] >= 0) continue;
        for (int8_t slot = 0; slot < kSeats; ++slot) {
            if (taken[size_t(slot)]) continue;
            panelSlots[size_t(seat)] = slot;
            taken[size_t(slot)] = true;
            break;
        }
    }
}

// Offline this needs a crew of exactly one, playing seat 0; online the local crew's size doesn't
// matter. A host's pause counts for a client alone.
bool CloseUps::CanPlay(const CloseUpsView& view) const {
    const Sim* sim = view.sim;
    if (!sim || !sim->handsOnEnabled || sim->finished) return false;
    if (view.online == 0 && view.localCrew != 1) return false;
    const int32_t seat = view.online == 2 ? std::max(0, view.clientSeat) : 0;
    if (CueStation(sim, seat) < 0) return false;
    return !view.recipeBook && !view.emoteOpen && !view.padLost && !(view.online == 2 && view.hostPaused);
}

namespace {

constexpr uint32_t kCrewColours[8] = {0xFF3C7CE8, 0xFF4FB24F, 0xFF2FB8F0, 0xFFB04CC8,
                                      0xFF5A5AE0, 0xFFC8A040, 0xFF80D0D0, 0xFF8080FF};

}  // namespace

// Online the one panel gets the whole layout whatever the seat. From five local chefs on the place
// comes from panelSlots, so AssignSlots must have run first; a seat without a slot falls back to
// slot 0.
UI::Rect CloseUps::Panel(const CloseUpsView& view, int32_t seat) const {
    if (view.online != 0) return HandsOn::PanelRect(0, 1);
    if (view.localCrew >= 5) return HandsOn::PanelRect(std::max<int32_t>(0, panelSlots[size_t(seat)]), view.localCrew);
    return HandsOn::PanelRect(seat, view.localCrew);
}

// Stamps each seat's frame with the station, batch and step it is answering, then lets a mouse
// drag set the direction for the pointer's seat. view.frames must be set, even when there is no
// sim.
void CloseUps::Pointer(const CloseUpsView& view, bool enabled) {
    const Sim* sim = view.sim;
    std::array<InputFrame, kSeats>& frames = *view.frames;
    AssignSlots(view);
    const std::vector<int32_t> local = LocalSeats(view);
    int32_t pointerSeat = view.keyboardSeat >= 0 ? view.keyboardSeat : (local.empty() ? 0 : local.front());
    if (view.online == 2) pointerSeat = std::max(0, view.clientSeat);
    const bool running = sim && sim->handsOnEnabled && !sim->finished;

    for (int32_t i = 0; i < kSeats; ++i) {
        InputFrame& f = frames[size_t(i)];
        // On a client every frame follows the client's own seat, because its local input sits in
        // frame 0 whatever seat the host gave it.
        const int32_t s = view.online == 2 ? std::max(0, view.clientSeat) : i;
        const int32_t at = enabled && running ? CueStation(sim, s) : -1;
        if (at < 0) {
            // Clears a direction left in the frame, so it can't count for a cue that isn't running
            // or while input is disabled.
            f.cueDirection = 0;
            continue;
        }
        const Station& st = sim->stations[size_t(at)];
        f.cueStation = int16_t(at);
        f.cueBatch = st.batchNumber;
        // Whole beats since the cue started, held within the batch's steps: at tick 130 with start
        // 0, beat 120 and 3 steps this is 1. The floors of 1 prevent a division by zero and keep
        // the clamp's upper bound from falling below 0.
        f.cueStep = uint8_t(std::clamp<int64_t>((sim->tick - st.cueStart) / std::max<int64_t>(st.beat, 1), 0,
                                                std::max<int32_t>(st.steps, 1) - 1));
    }

    const Vorn::Input::InputState& in = Vorn::Input::State();
    const bool down = enabled && in.mouseDown[0] && in.cursorX > -1000000 && in.cursorY > -1000000;
    Point pointer{-1, -1};
    if (down) {
        int width = 1600, height = 900;
        if (GLFWwindow* w = glfwGetCurrentContext()) Vorn::Window::FramebufferSize(w, width, height);
        const UI::DesignFit fit = UI::FitDesignSpace(float(width), float(height));
        // The cursor is scaled to framebuffer pixels, then the fit is undone, giving the design
        // units that the panel rectangles use.
        pointer = {float((in.cursorX * in.cursorScaleX - fit.offset.x) / fit.scale),
                   float((in.cursorY * in.cursorScaleY - fit.offset.y) / fit.scale)};
    }
    const int32_t cue = running ? CueStation(sim, pointerSeat) : -1;
    // A stroke needs a point from an earlier frame, so the first frame of a press sets no
    // direction.
    if (down && gesture.previous.x >= 0 && cue >= 0) {
        const UI::Rect panel = Panel(view, pointerSeat);
        const Station& st = sim->stations[size_t(cue)];
        const Point target = HandsOn::ToolPoint(panel, st, sim->tick, HandsOn::SceneOf(*sim, st));
        // A result of 0 means no stroke and leaves the direction already in the frame alone, so
        // other input for the seat survives.
        if (const int stroke = gesture.Stroke(pointer, HandsOn::InnerRect(panel), st.batchKind, target))
            frames[size_t(view.online == 2 ? 0 : pointerSeat)].cueDirection = int8_t(stroke);
    }
    // Comes after Stroke, which has to compare the pointer with the earlier point, and also runs
    // while the button is up.
    gesture.Follow(down, pointer);
}

// Draws into the current ImGui window, so one must be open. It also takes input: the leave button
// sets drop in the seat's frame.
void CloseUps::DrawPanels(const CloseUpsView& view, const UI::DesignFit& surface) {
    const Sim* sim = view.sim;
    if (!sim || !sim->handsOnEnabled || sim->finished || view.recipeBook || view.emoteOpen ||
        (view.online == 2 && view.hostPaused))
        return;
    std::array<InputFrame, kSeats>& frames = *view.frames;
    if (!ImGui::GetCurrentContext()) return;
    AssignSlots(view);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const int32_t seat : LocalSeats(view)) {
        const int32_t at = CueStation(sim, seat);
        if (at < 0 || !sim->chefs[size_t(seat)].active) continue;
        const Station& st = sim->stations[size_t(at)];
        const int mode = view.controlMode(view.online == 2 ? 0 : seat);
        const UI::Rect r = Panel(view, seat);
        // Marks where this panel's vertices start, so the fade at the end can reach the border,
        // the scene and the button together.
        const int first = list->VtxBuffer.Size;
        auto px = [&](float x, float y) { return ImVec2(surface.offset.x + x * surface.scale, surface.offset.y + y * surface.scale); };
        if (view.online == 0 && view.localCrew > 4)
            list->AddRectFilled(px(r.x - 3, r.y - 3), px(r.x + r.width + 3, r.y + r.height + 3),
                                kCrewColours[size_t(seat)]);
        {
            UI::Canvas canvas(false);
            canvas.list = list;
            canvas.scale = surface.scale;
            canvas.offsetX = surface.offset.x;
            canvas.offsetY = surface.offset.y;
            // The prompts follow the device of the seat that plays.
            const UI::Restore<int> family(UI::ControlFamily, mode);
            HandsOn::DrawPanel(canvas, art, r, view.data, *sim, st, motion[size_t(seat)], UI::FrameSeconds());
        }
        const bool wide = r.width > 600;
        const float bw = wide ? 156 : 136, bh = wide ? 38 : 36;
        const float bx = r.x + r.width - 16 - bw, by = r.y + r.height - 5 - bh;
        ImGui::SetCursorScreenPos(px(bx, by));
        // The button label is the same for each seat, so the seat number goes into the ID to keep
        // several open panels apart.
        ImGui::PushID(("leaveCooking" + std::to_string(seat)).c_str());
        if (ImGui::Button("F / B: leave", ImVec2(bw * surface.scale, bh * surface.scale)))
            frames[size_t(view.online == 2 ? 0 : seat)].drop = 1;
        ImGui::PopID();
        // The panel fades out over the last 14.4 ticks before cueEnd plus grace: with 7.2 ticks
        // left it is at half. It fades in over 19.2 ticks, starting lead ticks before cueStart and
        // never below 0.2.
        const float fadeOut = std::clamp(float(st.cueEnd + st.grace - sim->tick) / (0.12f * 120), 0.0f, 1.0f);
        const float fadeIn = std::clamp(float(sim->tick - st.cueStart + st.lead) / (0.16f * 120), 0.2f, 1.0f);
        const float opacity = std::min(fadeOut, fadeIn);
        if (opacity < 1)
            for (int v = first; v < list->VtxBuffer.Size; ++v) {
                // Scales the alpha already stored in each vertex and keeps the colour bits, so a
                // part with alpha 240 at opacity 0.5 ends at 120.
                ImU32& c = list->VtxBuffer[v].col;
                const uint32_t alpha = uint32_t(float((c >> IM_COL32_A_SHIFT) & 0xFF) * opacity);
                c = (c & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
            }
    }
}

// Works in two passes: a card for each station a free local chef is aiming at, then a smaller
// world cue over cooking stations that got no card. view.renderer must be set for both.
void CloseUps::Prompt(const CloseUpsView& view, const UI::DesignFit& surface) {
    const Sim* sim = view.sim;
    if (!sim || !sim->handsOnEnabled || !ImGui::GetCurrentContext()) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    auto px = [&](float x, float y) { return ImVec2(surface.offset.x + x * surface.scale, surface.offset.y + y * surface.scale); };
    std::vector<int32_t> carded;
    for (const int32_t seat : LocalSeats(view)) {
        const Chef& chef = sim->chefs[size_t(seat)];
        if (!chef.active || CueStation(sim, seat) >= 0) continue;
        const int32_t at = sim->CueTargetStation(chef);
        // Two chefs aiming at the same station share one card, the one made for the lower seat.
        if (at < 0 || std::find(carded.begin(), carded.end(), at) != carded.end()) continue;
        carded.push_back(at);
        const Station& st = sim->stations[size_t(at)];
        const glm::vec4 clip = view.renderer->viewProj * glm::vec4(st.position.x, st.position.y, 1.65f, 1.0f);
        float sx = 800, sy = 450;
        // A point behind the camera has no usable projection, so the card keeps the canvas centre.
        // Otherwise -1..1 maps to 0..1600 and 0..900, with y flipped because the canvas counts
        // downwards.
        if (clip.w > 0) {
            sx = (clip.x / clip.w * 0.5f + 0.5f) * 1600;
            sy = (0.5f - clip.y / clip.w * 0.5f) * 900;
        }
        // Centres the 300 wide card on the point and keeps 24 units free at both sides: 1276 + 300
        // = 1576. A point at (800, 450) puts the corner at (650, 290).
        const float cx = std::clamp(sx - 150, 24.0f, 1276.0f);
        const float cy = std::clamp(sy - 244, 140.0f, 512.0f) + 84;
        list->AddRectFilled(px(cx, cy), px(cx + 300, cy + 116), IM_COL32(250, 244, 230, 240), 10 * surface.scale);
        list->AddRect(px(cx, cy), px(cx + 300, cy + 116), IM_COL32(70, 48, 36, 255), 10 * surface.scale, 0,
                      2 * surface.scale);
        const bool retry = sim->clockHeld && sim->handsOnStation == at && st.batchNumber > 1;
        const char* title = retry ? "Try again / no rush" : (st.batchKind == 1 ? "Cut for a bonus" : "Stir for a bonus");
        const ImU32 ink = IM_COL32(70, 48, 36, 255);
        list->AddText(px(cx + 12, cy + 10), ink, title);
        list->AddText(px(cx + 12, cy + 42), ink, "3 perfect hits = full bonus");
        list->AddText(px(cx + 12, cy + 70), ink, "Hold E / A: play");
        if (chef.cueHoldStation == at && chef.cueHold > 0) {
            // The bar is full at a hold of 24; at 12 it is 136 of its 272 units wide.
            const float fill = std::clamp(float(chef.cueHold) / 24.0f, 0.0f, 1.0f);
            list->AddRectFilled(px(cx + 14, cy + 104), px(cx + 14 + 272 * fill, cy + 110), IM_COL32(232, 124, 60, 255));
        }
    }
    for (size_t i = 0; i < sim->stations.size(); ++i) {
        const Station& st = sim->stations[i];
        if (st.batchKind == 0 || st.state != uint8_t(CookState::Cooking) || st.cueActive || sim->IsStationStopped(st))
            continue;
        if (std::find(carded.begin(), carded.end(), int32_t(i)) != carded.end()) continue;
        UI::Canvas canvas(false);
        canvas.list = list;
        canvas.scale = surface.scale;
        canvas.offsetX = surface.offset.x;
        canvas.offsetY = surface.offset.y;
        HandsOn::DrawWorldCue(canvas, *view.renderer, *sim, st);
    }
}

}  // namespace Tamsek::HandsOn

// Key and pad glyphs: the painters queue them while the canvas frame is drawn; the interface
// frame draws them on top with the engine's glyph drawer and empties the queue.
#include <imgui.h>

#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {
// A frame's worth; painters queue a handful, so more means nothing is drawing them.
constexpr size_t kMaxGlyphs = 256;
}  // namespace

void Session::QueueGlyph(int32_t glyph, double x, double y, double size, uint32_t colour) {
    if (glyphs.size() >= kMaxGlyphs || !(size > 0)) return;
    // The current UI space's canvas scale turns UI units into framebuffer pixels.
    glyphs.push_back({glyph, x * ratio, y * ratio, size * ratio, colour});
}

void Session::DrawUi() {
    std::vector<QueuedGlyph> list;
    list.swap(glyphs);
    if (!ImGui::GetCurrentContext()) return;
    const ImVec2 fb = ImGui::GetIO().DisplayFramebufferScale;
    const double sx = fb.x > 0 ? fb.x : 1.0, sy = fb.y > 0 ? fb.y : 1.0;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    for (const QueuedGlyph& g : list)
        Vorn::Input::DrawButtonGlyph(draw, nullptr, g.glyph, ImVec2(float(g.x / sx), float(g.y / sy)),
                                     float(g.size / sy), g.colour);
}

}  // namespace Nivo

/*
 * Places hands-on panels in design units and paints a plain close-up of a station through ImGui.
 * PanelRect and DrawPanel share fixed measures, 58 units above the 16:9 play area, 48 below it and
 * 12 at each side, so they must change together. Nothing is kept between calls.
 */
#include "Games/Tamsek/Session/HandsOnStandIn.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

namespace Tamsek::HandsOnStandIn {

UI::Rect PanelRect(int32_t slot, int32_t count) {
    count = std::clamp(count, 1, 8);
    slot = std::clamp(slot, 0, count - 1);
    const int32_t cols = std::min(count, 4), rows = count > 4 ? 2 : 1;
    const float gap = 20;
    // The width is capped at 560: one panel is 560 wide and about 407 high, while four share 1600
    // - 5 * 20 units and get 375 each.
    const float width = std::min(560.0f, (1600 - gap * float(cols + 1)) / float(cols));
    const float height = 58 + (width - 24) * 9.0f / 16.0f + 48;
    const float rowWidth = float(cols) * width + float(cols - 1) * gap;
    // The row is centred as if every column were filled, so with five panels the fifth sits under
    // the first.
    const float x = (1600 - rowWidth) / 2 + float(slot % cols) * (width + gap);
    const float top = 900 - gap - float(rows) * height - float(rows - 1) * gap;
    const float y = rows == 1 ? std::max(80.0f, top) : std::max(80.0f, top) + float(slot / cols) * (height + gap);
    return {x, y, width, rows == 1 ? height : std::min(height, (900 - 100 - gap) / 2)};
}

Point SpriteFrame(const UI::Rect& area, int32_t, int64_t, int) {
    return {area.x + area.width / 2, area.y + area.height / 2};
}

void DrawPanel(ImDrawList* list, const UI::DesignFit& s, const UI::Rect& r, const Sim& sim, const Station& station,
               int) {
    // Positions take the offset and the scale; radii and corner sizes are lengths, so they are
    // multiplied by the scale alone.
    auto px = [&](float x, float y) { return ImVec2(s.offset.x + x * s.scale, s.offset.y + y * s.scale); };
    list->AddRectFilled(px(r.x, r.y), px(r.x + r.width, r.y + r.height), IM_COL32(250, 244, 230, 245), 12 * s.scale);
    const float aw = r.width - 24;
    list->AddRectFilled(px(r.x + 12, r.y + 58), px(r.x + 12 + aw, r.y + 58 + aw * 9 / 16), IM_COL32(120, 84, 56, 255),
                        8 * s.scale);
    const std::string title = sim.DefOf(station).name.empty() ? sim.DefOf(station).id : sim.DefOf(station).name;
    list->AddText(px(r.x + 16, r.y + 16), IM_COL32(70, 48, 36, 255), title.c_str());
    const Point c = SpriteFrame({r.x + 12, r.y + 58, aw, aw * 9 / 16}, station.id, sim.tick, 0);
    list->AddCircleFilled(px(c.x, c.y), 0.095f * aw * 0.6f * s.scale, IM_COL32(240, 200, 90, 255));
    // One dot per step, green where that step's hit bit is set and grey otherwise.
    for (int i = 0; i < station.steps; ++i) {
        const bool hit = (station.hitBits >> i) & 1;
        list->AddCircleFilled(px(r.x + 24 + float(i) * 22, r.y + r.height - 24), 7 * s.scale,
                              hit ? IM_COL32(90, 170, 80, 255) : IM_COL32(180, 170, 150, 255));
    }
}

void DrawWorldCue(Renderer&, const Sim&, const Station&) {}

}  // namespace Tamsek::HandsOnStandIn

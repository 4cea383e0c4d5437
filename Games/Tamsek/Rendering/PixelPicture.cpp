/*
 * Fits a picture's square to whole screen pixels and draws its texture there as one quad.
 */
#include "Games/Tamsek/Rendering/PixelPicture.h"

#include <algorithm>
#include <cstdint>

namespace Tamsek::UI {

PixelPlacement PlacePixelPicture(float scale, float offsetX, float offsetY, float x, float y, float size) {
    PixelPlacement at;
    // At scale 1.375 this is floor(2.75 + 0.25) = 3; a 48-unit picture then gets 66 / 3 = 22
    // cells.
    at.p = std::max(std::floor(2 * scale + 0.25f), 2.0f);
    at.n = std::clamp(static_cast<int>(std::round(scale * size / at.p)), 8, 64);
    at.side = static_cast<float>(at.n) * at.p;
    // Flooring the corner keeps texel edges on pixel edges.
    at.left = std::floor((x + size / 2) * scale + offsetX - at.side / 2);
    at.top = std::floor((y + size / 2) * scale + offsetY - at.side / 2);
    return at;
}

void AddPixelQuad(ImDrawList* list, uint32_t texture, const PixelPlacement& at) {
    if (!list || texture == 0) return;
    list->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)), ImVec2(at.left, at.top),
                   ImVec2(at.left + at.side, at.top + at.side), ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE);
}

}  // namespace Tamsek::UI

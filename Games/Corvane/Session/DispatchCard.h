#pragma once
// The route ticket's pure rules: its colours, where the guide marker sits and whether the ghost
// wears its tag.
#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Games/Corvane/Play/Player.h"

struct ImDrawList;

namespace Corvane {

// What the course's dispatch.card returned; absent fields are empty.
struct DispatchCard {
    std::string title, line, prompt, detail, header, medal, badge;
    bool hasGuide = false;
    Vec3 guide{0.0f};

    const std::string& Field(const std::string& key) const;
};

// An opaque colour from RGB of 0..1.
uint32_t ColorU32(Vec3 rgb);
// Where the guide marker for a world point (already raised) goes on a W x H display at HUD scale
// s: clamped inside the edges, pulled up out of the centre, and on a side edge at 48 % of the
// height when the point is behind the camera.
glm::vec2 GuideScreenPoint(const glm::mat4& viewProjection, Vec3 point, float width, float height, float s);
// A ghost tag shows between 1.8 and 95 m.
bool GhostTagInRange(float distance);
// Draws one card field at (x, y): size·s, shrunk to fit maxWidth·s; nothing for an empty text or a
// colour of alpha 0.
void DrawCardText(ImDrawList* drawList, const DispatchCard& card, const std::string& key, float x, float y,
                  float size, float maxWidth, uint32_t colour, float s);

}  // namespace Corvane

#pragma once
// The play HUD's pure rules: the UI scale, the gauge colour, HP pips, the style rank and colour packing.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Games/Corvane/Play/World.h"

namespace Corvane {

// min(W, H) / 720 held to 0.7..1.6.
float HudScale(float width, float height);
// RGBA bytes, red lowest; every value clamped to 0..1 and truncated.
uint32_t PackColour(Vec3 colour, float alpha);
// Lit HP pips of ten.
int LitPips(float hp, float maxHp);
// 'S', 'A' or 'B' from the clear time, best flow and hit count.
char StyleRank(float clearTime, int bestFlow, int hits);
// The reputation bar's share; a target of 0 counts as 1.
float RepShare(int rep, int targetRep);
// The turf controls hint: no tag spot in reach, no tour, no chain and under 14 s of run time.
bool TurfHintShown(bool spotInReach, bool tour, bool chain, float runClock);

// The speed lines' noise: fract(sin(seed * 12.9898) * 43758.547) in single precision.
float SpeedLineNoise(int seed);
// Where the edge marker of an off-screen relay point goes; false while the point is on screen.
bool RelayEdgeMarker(const glm::mat4& viewProjection, Vec3 point, float width, float height, float u, glm::vec2& at);
// The back-core marker shows unless the camera stands in front of the boss.
bool BackCoreMarkerShown(Vec3 eye, const Boss& boss);

}  // namespace Corvane

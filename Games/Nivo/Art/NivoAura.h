#pragma once
// Auras: the wearable looks of animated light, rings and particles painted round a person from
// the looks data's layers, in three passes (behind, in front, and the light pass over the night).
#include <cstdint>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/GameData.h"

namespace Nivo::Draw {

using Vorn::Canvas2D::Context;

// What the caller knows about the wearer this frame.
struct AuraState {
    double time = 0;
    double lightPass = 0;  // strength of the light pass; layers skip it at 0.01 or less
    double night = 1;      // 0 day .. 1 night: splits normal and additive painting
    bool reduced = false;  // half the particles, no flicker or flashes, still particles
    double scale = 1;
    double density = 1;
    double alpha = 1;
    double handsY = -22;
};

namespace AuraPass {
enum : int32_t { behind = 0, front = 1, light = 2 };
}

// The repeatable random number of particle n: fract(sin(n·12.9898 + 78.233·k + 1.618)·43758.5453).
double AuraHash(int k, double n);

// Aura n of the current looks; none for 0, negatives and numbers past the list.
const AuraLook* AuraAt(int32_t n);
void Aura(Context& ctx, const AuraLook* aura, double x, double y, int32_t pass, const AuraState& state);
void AuraLayer(Context& ctx, const ::Nivo::AuraLayer& layer, int32_t pass, const AuraState& state, int32_t seed);
void Mote(Context& ctx, int32_t shape, double x, double y, double size, double rotation, const Vorn::Canvas2D::Rgba& colour,
          double time, int32_t index, bool reduced);
void AuraGlow(Context& ctx, double x, double y, double radius, const Vorn::Canvas2D::Rgba& colour);
void Flame(Context& ctx, double size, const Vorn::Canvas2D::Rgba& colour, double lean);
void Rune(Context& ctx, int32_t glyph, double size, double width);
void FillSegment(Context& ctx, double x0, double y0, double x1, double y1, double width);

}  // namespace Nivo::Draw

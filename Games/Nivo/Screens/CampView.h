#pragma once
// The play view's records and its pure rules: the effect lists the session keeps, the decor
// ring, view metrics, darkness by the hour, the world labels with their layout, the edge nudge
// and the aura's light pools. The camp world's painters (CampWorld.cpp, WorldUi.cpp) and the
// session's camp members (Session/CampSession.cpp, CampEvents.cpp, CampDraw.cpp) are built on these.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Paint.h"

namespace Nivo {

struct AuraLook;
struct LabelLayout;
struct Sim;

struct ParticleParams {
    double speed = 80, rise = 0, height = 0, life = 0.7, size = 4;
    Vorn::Canvas2D::Rgba colour = Vorn::Canvas2D::Rgba::Floats(0, 0, 0, 1);  // opaque black: the kind's own
};

struct Particle {
    int32_t kind = 0;
    double x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0, age = 0, life = 0, size = 0, spin = 0;
    Vorn::Canvas2D::Rgba colour;
};

struct DecorPoint {
    double x = 0, y = 0, scale = 1;
};

struct Burst {
    double x = 0, y = 0, r0 = 0, r1 = 0, age = 0, duration = 0;
    Vorn::Canvas2D::Rgba colour;
};

struct FloatText {
    double x = 0, y = 0;
    std::string text;
    Vorn::Canvas2D::Rgba colour;
    double age = 0;
};

struct Footprint {
    double x = 0, y = 0, angle = 0, age = 0;
};

struct Snowflake {
    double x = 0, y = 0, size = 0, phase = 0;
};

struct ThanksNote {
    int32_t number = 0;
    std::string name, line;
    double age = 0;
};

struct Objective {
    std::string text;
    double x = 0, y = 0, radius = 0;
    bool hasTarget = false, urgent = false;
};

// One panel of the in-run HUD as it was laid out this frame, in UI pixels.
struct HudSlot {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
};

struct WorldLabel {
    double x = 0, y = 0, w = 0, h = 0;
    int32_t priority = 0, group = -1;
    double lift = 0;
    std::function<void(double)> painter;
    double push = 0, alpha = 1, offset = 0;
};

struct WorldLabelHit {
    double x = 0, y = 0, w = 0, h = 0, alpha = 0;
    int32_t priority = 0, group = -1;
};

struct ViewBox {
    double x = 0, y = 0, w = 0, h = 0;
};

struct PointerCircle {
    double x = 0, y = 0, r = 0;
};

// Appends a label given by its centre.
void AddWorldLabel(std::vector<WorldLabel>& list, double cx, double cy, double w, double h, int32_t priority,
                   std::function<void(double)> painter, int32_t group, double lift);

// The lengths of the label layout, already scaled to view pixels.
struct LabelMetrics {
    double margin = 0, fade = 1, overlap = 1;
};

// Moves, lifts and fades the labels against the HUD rectangles and each other; returns the
// label indices in priority order (highest first, stable).
std::vector<size_t> LayOutLabels(std::vector<WorldLabel>& labels, const std::vector<ViewBox>& hud,
                                 const LabelMetrics& metrics);

// Moves the point along an edge (horizontal: x moves) out of the HUD rectangles and the placed
// circles; false when it cannot escape within [lo, hi].
bool NudgeAlongEdge(double& px, double& py, bool horizontal, double lo, double hi, double radius, double clearance,
                    const std::vector<ViewBox>& hud, const std::vector<PointerCircle>& circles);

// The 420 decor points beyond the world's edge for a seed.
std::vector<DecorPoint> DecorRing(int32_t seed, double worldRadius);
// The state of the decor generator after the seed's LCG step (1 for a zero remainder).
int64_t DecorStart(int32_t seed);

// The view's size factor for world zoom, and the label and panel scales.
double ViewSizeFactor(double viewW, double viewH);
double LabelScaleFor(double viewW, double viewH);
double PanelScaleFor(double viewW, double viewH);
// The UI scale from the dpr option (above 0 wins) or the window's content scale.
double UiScaleFor(double dprOption, double contentScale);

// Darkness 0..0.8 of the simulation's hour.
double PhaseDarkness(const Sim& sim);
double AmbientLight(const Sim& sim);

// Whether the fog hides a world point from the player: away from the player's sight, the fire's
// warmth and every lit beacon's light (fog chapters only).
bool FogHides(const Sim& sim, double x, double y);

// The fog's strength over the view: fog chapters, or a white night (fogChapter false).
double FogStrength(double blizzard, double darkness, bool reduced, bool titleCamp, bool fogChapter);

// 1 + 2.70158 (u - 1)^3 + 1.70158 (u - 1)^2.
double BackOut(double u);

// The world labels' small curves: a thanks note's alpha and pop by its age, a float text's
// alpha by its age, the seconds the out fire's prompt counts down, and the ice label's colour
// (0 ice, 1 gold, 2 terra) for the logs carried against those the ice holds.
double ThanksAlpha(double age);
double ThanksPop(double age);
double FloatTextAlpha(double age);
int32_t FeedMeCount(double secondsOut);
int32_t IceTone(int32_t carried, int32_t holds);

// One light pool of an aura layer.
struct LightPool {
    double x = 0, y = 0, radius = 0, strength = 0;
};
// The aura's lit glow, rays and halo layers as pools at (x, y).
void AuraLights(const AuraLook* aura, double scale, double strength, double x, double y,
                const std::function<void(const LightPool&)>& pool);
double MinOf(const std::vector<double>& values);

}  // namespace Nivo

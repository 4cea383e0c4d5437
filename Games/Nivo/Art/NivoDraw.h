#pragma once
// The winter camp's painters: every person, tree, building and prop is a vector painting made
// each frame on the engine canvas. Free functions taking the canvas first; none keeps state
// between frames, animation comes only from the time and phase arguments.
//
//   Palette, primitives, colour helpers     (Primitives.cpp)
//   PaintCoatPattern                        (CoatPatterns.cpp)
//   PersonStyle, Person and companions      (People.cpp)
//   SkyPalette, Tree                        (Trees.cpp)
//   CampFire, Banner, Cabin ... Road        (Buildings.cpp)
//   piles, icons, outlines, world-UI shapes (Props.cpp)
//
// Coordinates are canvas units with y growing downwards; angles are radians.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"

namespace Nivo {

struct AvalancheLane;
struct Building;
struct Outline;
struct Sim;
struct Wolf;

// x with at most one decimal: "3", "2.5", "-2"; never "-0".
std::string FormatTenths(double x);

namespace Draw {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

// ---- The art palette: the colours of the worn looks, read by the painters at draw time ----

struct ArtPalette {
    Rgba fireCore, fireMid, fireTip;
    Rgba cabinWall, cabinPlank, cabinPost, cabinDoor;
    int32_t bannerIndex = 0;
    Rgba bannerCloth, bannerTrim;
    Rgba coat, hat, coatPat;
    int32_t hatKind = 0;
    int32_t pattern = 0;
    int32_t auraIndex = 0;
    int32_t skyKind = 0;  // the tree look of the valley shown
    bool coal = false;    // the camp burns coal: carried loads and piles show lumps
};

extern ArtPalette Palette;
// Puts every field back to the look-free defaults (also done before main).
void InitPalette();

// ---- Primitives: each begins a new path (the caller's path is dropped) and leaves it current ----

void RoundRectPath(Context& ctx, double x, double y, double w, double h, double r);
void RoundRectPathRadii(Context& ctx, double x, double y, double w, double h, double tl, double tr, double br,
                        double bl);
void FillEllipse(Context& ctx, double x, double y, double rx, double ry);
void FillCircle(Context& ctx, double x, double y, double r);
void FillStar(Context& ctx, double x, double y, double R, double rotation);
void FillRoundRect(Context& ctx, double x, double y, double w, double h, double r);
// The same in one colour; the fill style stays set to it.
void FillRoundRect(Context& ctx, double x, double y, double w, double h, double r, const Rgba& colour);
void StrokeRoundRect(Context& ctx, double x, double y, double w, double h, double r, const Rgba& colour, double width);
void FillCircle(Context& ctx, double x, double y, double r, const Rgba& colour);

// ---- Colour helpers (pure) ----

// Toward black (amount < 0) or white (amount > 0) in whole bytes; alpha 1.
Rgba Shade(const Rgba& colour, double amount);
// a + (b - a)·t in all four channels; t is not clamped.
Rgba MixColor(const Rgba& a, const Rgba& b, double t);
// hue in turns; alpha 1.
Rgba HsvColor(double hue, double saturation, double value);
// The colour with its alpha replaced.
Rgba Faded(Rgba colour, double alpha);

// The pop-in scale of a tree or building of that age: 1 + 2.70158 (g-1)^3 + 1.70158 (g-1)^2.
double PopIn(double age);

// ---- Coat patterns ----

namespace CoatPattern {
enum : int32_t {
    plain = 0, stripes = 1, plaid = 2, dots = 3, nordic = 4, camo = 5,
    aurora = 10, prism = 11, galaxy = 12, ember = 13, frost = 14, snowfall = 15, lanterns = 16,
    hearth = 17, starlit = 18, polar = 19, comet = 20, deepfrost = 21, storm = 22
};
}

// Paints the pattern over a person's torso, clipped to it; plain returns at once.
void PaintCoatPattern(Context& ctx, int32_t kind, const Rgba& coat, const Rgba& pat, double time, bool fromBehind);

// ---- People ----

struct PersonStyle {
    Rgba coat, hat, scarf, skin, hair;
    int32_t facing = 0;  // -1 left, 0 towards the viewer, +1 right
    bool fromBehind = false;
    double walkPhase = 0;
    bool walking = false;
    int32_t logs = 0;
    double logSway = 0;
    bool frozen = false;
    bool chopping = false;
    bool eyesClosed = false;
    double actionPhase = 0;  // turns
    double time = 0;
    int32_t index = 0;
    int32_t hatKind = 0;
    int32_t pattern = 0;
    Rgba patternColor;
};

void BaseStyle(PersonStyle& style);
void PlayerStyle(PersonStyle& style);
// Survivor n's colours from the camp data's coat and hat lists.
void SurvivorStyle(PersonStyle& style, int32_t n);

void Person(Context& ctx, double x, double y, const PersonStyle& style);
// The parts Person paints, in its frames; g grows every shape on each side (outline pass).
void PersonPass(Context& ctx, const PersonStyle& style, double g, bool outline);
void CarriedLogs(Context& ctx, int32_t count, double sway, double baseY);
void FrostShell(Context& ctx, double x, double y, double melt, double time);
void WarmingPile(Context& ctx, double x, double y, int32_t given, int32_t cost, double time);

// ---- Sky and trees ----

struct Sky {
    int32_t look = 0;
    Rgba wash, tone1, tone2, tone3, mist, light;
    bool dark = false;
};

Sky SkyPalette(int32_t valley, bool night);
// A tree of the palette's tree look (skyKind), or its stump.
void Tree(Context& ctx, double x, double y, double size, bool stump, double growth, double shake, double time);
void TreeShape(Context& ctx, int32_t look, double x, double y, double size, bool stump, double growth, double shake,
               double time);
void BirchBranch(Context& ctx, double x0, double y0, double x1, double y1, double width);

// ---- Camp fire and buildings ----

// What the furnace painter reads: level from 0, seconds since the last upgrade, fuel.
struct FurnaceLook {
    int32_t level = 0;
    double age = 1;
    double fuel = 0;
};
// The fuel capacity of a furnace level from the camp tuning (the last level's beyond the list).
double FurnaceCapacity(int32_t level);

void CampFire(Context& ctx, const FurnaceLook& furnace, double time);
void Banner(Context& ctx, double x, double y, double time);
// The building painters at a foot point with the building's age; lodged counts the hut's people.
void CabinAt(Context& ctx, double x, double y, double age, int32_t lodged, bool lit);
void TowerAt(Context& ctx, double x, double y, double age, bool lit, double time);
void ShedAt(Context& ctx, double x, double y, double age);
void TorchAt(Context& ctx, double x, double y, double age, double fuel, double capacity, double time, bool night);
void CookfireAt(Context& ctx, double x, double y, double age, bool night, double time);
void Road(Context& ctx, double x0, double y0, double x1, double y1, double width);

// The same painters reading the run's records.
double BuildingAge(const Building& building);
FurnaceLook FurnaceOf(const Sim& sim);
void CampFire(Context& ctx, const Sim& sim, double time);
void Cabin(Context& ctx, const Building& building, bool lit);
void Tower(Context& ctx, const Building& building, bool lit, double time);
void Shed(Context& ctx, const Building& building);
void Torch(Context& ctx, const Building& building, double time, bool night);
void Cookfire(Context& ctx, const Building& building, bool night, double time);

// ---- Fire and light buildings, fences ----

void BeaconAt(Context& ctx, double x, double y, double age, double fuel, double capacity, double time);
void HearthAt(Context& ctx, double x, double y, double age, double fuel, double capacity, double time);
void LanternAt(Context& ctx, double x, double y, double age, double fuel, double time);
void FenceAt(Context& ctx, double x, double y, double age);
void StoneWallAt(Context& ctx, double x, double y, double age);
void LighthouseAt(Context& ctx, double x, double y, double age, double fuel, double time, bool night);
void PyreAt(Context& ctx, double x, double y, double age, double time);
void Beacon(Context& ctx, const Building& building, double time);
void Hearth(Context& ctx, const Building& building, double time);
void Lantern(Context& ctx, const Building& building, double time);
void Fence(Context& ctx, const Building& building);
void StoneWall(Context& ctx, const Building& building);
void Lighthouse(Context& ctx, const Building& building, double time, bool night);
void Pyre(Context& ctx, const Building& building, double time);

// ---- Lake, harbour, pier and boat (sizes and places from the camp tuning) ----

void LakeSurface(Context& ctx);
// f = wear / limit: nothing below 0.15, cracks up to 0.97, a hole beyond.
void LakeCell(Context& ctx, double x, double y, double wear, double limit, int32_t index);
// Nothing when the view's top lies below the sea line.
void Harbour(Context& ctx, double left, double right, double top, double time);
void Pier(Context& ctx, int32_t logs);
// arrival: seconds since the boat arrived over 4 (held into 0..1).
void Boat(Context& ctx, double arrival, double time);

// ---- Dangers: lanes, avalanche, volcano, vents, stones ----

void Lane(Context& ctx, const AvalancheLane& lane, bool closed, double warning, double time);
void Avalanche(Context& ctx, const AvalancheLane& lane, double frontY, double time);
void Volcano(Context& ctx, double x, double y, double heat, double time);
void Scorch(Context& ctx, double x, double y, double r, double time);
void FallingStone(Context& ctx, double x, double y, double heatLeft, double cool, double time);
void Smoulder(Context& ctx, double x, double y, double time);
// The landing marker of a stone in flight (f: flight fraction 0..1).
void DangerMeter(Context& ctx, double x, double y, double r, double f, bool harmless, double time);
void Eruption(Context& ctx, double x0, double y0, double x1, double y1, double f, double time, double H, double k);

// ---- Wolves ----

// A wolf's pose: canvas units before the painter's 1.25 scale, facing +x before mirroring.
struct WolfPoseData {
    double facing = 1;  // sign: the side faced; a magnitude below 1 foreshortens while turning
    double feet[8] = {};  // four foot targets (x, y) under the wolf, legs 0..3
    double rise = 0, pitch = 0, squat = 0, lie = 0, lean = 0;
    double headAngle = 0, headReach = 0, ear = 0, jaw = 0, alert = 0;
    double tailLift = 0, tailWag = 0, carry = 0;
};

struct WolfPoint {
    double x = 0, y = 0;
};
struct LegSolution {
    WolfPoint knee, foot;
};

void Wolf(Context& ctx, double x, double y, const WolfPoseData& pose);
// Where the painted eye of a wolf at (x, y) lies on the canvas.
WolfPoint WolfHead(const WolfPoseData& pose, double x, double y);
WolfPoseData WolfPose(double facing, double t, double offset);
WolfPoseData WolfLyingPose(double t, double offset);
// The tail lift of a standing wolf (the camp's animation tuning).
double WolfStandTail();

// ---- Wolf gait: planted feet, steps, turning, lying down, stalking, biting, carrying ----

// The camp's animation tuning for wolves (the looks of anim.lua's `wolves`).
struct WolfGaitTable {
    double stride = 0, duty = 0.5;
    double feet[4] = {};
    double lift = 0, bob = 0;
    int32_t bobs = 1;
    double at = 0, pitch = 0, head = 0;
};
struct WolfAnim {
    double stand = 6;
    double trot[2] = {40, 70};
    double run[2] = {110, 150};
    WolfGaitTable walk{34, 0.62, {0, 0.5, 0.75, 0.25}, 3, 0.6, 2, 0, 0.02, 0.04};
    WolfGaitTable trotGait{52, 0.45, {0, 0.5, 0.5, 0}, 4.5, 1.2, 2, 0.1, 0.03, 0.05};
    WolfGaitTable runGait{80, 0.32, {0, 0.1, 0.55, 0.65}, 6, 2.4, 1, 0.2, 0.08, 0.08};
    double follow = 0.12, settle = 0.22, turn = 0.35, turnSpeed = 12, depth = 0.5, quarter = 0.5;
    double tailStand = 0.35, tailWalk = 0.6, tailRun = 0.9, tailTuck = -0.9, tailSway = 0.12;
    double lunge = 0.6, shy = 0.8, wake = 1.2, lieAfter = 8, lieTime = 1.5;
    double lure = 260;  // how near a tempted wolf must be to the player
};
// The wolves' animation tuning in force.
WolfAnim& LiveWolfAnim();

// What the gait reads of a wolf of the run.
struct WolfTrack {
    double x = 0, y = 0, vx = 0, vy = 0;
    double cooldown = 0, seed = 0;
    int32_t facing = 1;
    bool attacking = false, fleeing = false;
    int32_t target = -1;
    bool raider = false;
};
WolfTrack TrackOf(const ::Nivo::Wolf& wolf);

struct WolfScene {
    double dt = 0, time = 0, playerX = 0, playerY = 0;
    bool night = false, tempting = false;
    int32_t biteLogs = -1;
};

struct WolfFoot {
    double x = 0, y = 0;              // relative to the wolf
    double plantX = 0, plantY = 0;    // planted world point
    double startX = 0, startY = 0, startPhase = 0;
    double settleTime = 0, settleDuration = 0, lift = 0;
    int32_t state = 0;  // 0 planted, 1 stepping, 2 settling
};

struct WolfGaitState {
    bool started = false;
    double seed = 0;
    double lastX = 0, lastY = 0;
    double velX = 0, velY = 0, speed = 0;
    double cycle = 0, heading = 0, moving = 0;
    double turnDir = 1;
    double idle = 0, lie = 0, stalk = 0, pounce = 0, attacking = 0, fleeing = 0;
    double bite = -1, shy = 0, carry = 0;
    bool carrying = false, resetFeet = true;
    double lastCooldown = 0;
    bool lastAttacking = false, lastRaider = false;
    double lastVx = 0, lastVy = 0;
    WolfFoot feet[4];
    WolfPoseData pose;
    WolfGaitState() { pose.alert = 1, pose.tailLift = 0.95; }
};

void WolfGait(WolfGaitState& state, const WolfTrack& wolf, const WolfScene& scene);
// The walk, trot and run shares of the gait at a speed.
void WolfGaitWeights(double speed, double weights[3]);
// One state per wolf, kept for a wolf still within 60 units of its last place.
void BuildPoses(std::vector<WolfGaitState>& states, const std::vector<WolfTrack>& wolves, const WolfScene& scene,
                int32_t& counter);

LegSolution SolveLeg(WolfPoint hip, WolfPoint target, double thigh, double shin, double bend);
void Limb(Context& ctx, double x0, double y0, double r0, double x1, double y1, double r1);
void AddQuadPoints(std::vector<WolfPoint>& points, double cx, double cy, double x, double y, int n);
std::vector<WolfPoint> OffsetPolygon(const std::vector<WolfPoint>& points, double d);
void FillOutline(Context& ctx, const std::vector<WolfPoint>& points);
std::vector<WolfPoint> WolfEarShape(const WolfPoseData& pose, bool far);
std::vector<WolfPoint> WolfTailShape(const WolfPoseData& pose, int first, double grow);

// ---- Props, icons and world-UI shapes ----

void CampPile(Context& ctx, int32_t count);
void LogPile(Context& ctx, double x, double y, int32_t count);
void LogIcon(Context& ctx, double x, double y, double scale);
// Building kind pictures in the current fill paint; kinds 7..12 go to ItemIconMore.
void ItemIcon(Context& ctx, int32_t kind, double x, double y, double scale);
// Kinds 7 to 12 at the current transform; any other kind paints nothing.
void ItemIconMore(Context& ctx, int32_t kind);

// The outline painter's view of a pad waiting to be built. state: 0 plain, 1 selected or next.
struct OutlineLook {
    double x = 0, y = 0, w = 0, h = 0;
    int32_t cost = 0, given = 0, kind = 0;
};
void OutlinePadAt(Context& ctx, const OutlineLook& outline, double time, int32_t state);
void OutlinePad(Context& ctx, const Outline& outline, double time, int32_t state);

void Panel(Context& ctx, double x, double y, double w, double h, const Rgba& fill, std::optional<Rgba> stroke,
           double lift);
void Bubble(Context& ctx, double x, double y, const std::string& text, const Rgba& colour, double scale);
void Glow(Context& ctx, double x, double y, double arm, const Rgba& colour);

// The canvas font handle the bubbles use (the UI font); below 0 keeps the canvas's font.
extern int32_t UiFont;

}  // namespace Draw
}  // namespace Nivo

#pragma once
// The procedural pictures of the chapter cards, painted with the camp painters on the canvas
// (ChapterArt.cpp: the chapter scenes, their layers and their pieces). Chapter pictures are
// composed in a 320 x 180 space and cover the rectangle they are given.
#include <cstdint>
#include <functional>
#include <string>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/UI/ScreenItems.h"

namespace Nivo {

struct Sim;

namespace ChapterArt {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;
using Painter = std::function<void()>;

// The camp fire every chapter picture shows: fuel 30, furnace level 2, made on first use.
const Sim& SceneFireState();

void SkyBand(Context& c, const Rgba& top, const Rgba& bottom);
void GroundFill(Context& c, const Rgba& colour, double y);
void SnowBank(Context& c, const Rgba& colour, double y);
void MountainRow(Context& c, const Rgba& body, const Rgba& cap, double base, double height);
void StarField(Context& c, int count, double t);
void WarmGlow(Context& c, double cx, double cy, double r, double alpha);
// Save, translate, uniform scale, run, restore.
void DrawScaled(Context& c, double x, double y, double s, const Painter& painter);
void SceneTree(Context& c, double x, double y, double size, double t);
void SceneCabin(Context& c, double x, double y, double s, bool lit);
void SceneFire(Context& c, double x, double y, double s, double t);

// The volcano's activity wave: 0.5 at t = 0, between 0 and 1.
double VolcanoActivity(double t);

// Pieces: each paints one element at its frame's origin and reads what it references only
// when it runs.
Painter PersonPiece(Context& c, const Draw::PersonStyle& figure);
Painter FrozenPersonPiece(Context& c, const Draw::PersonStyle& figure, const double& time);
Painter WolfPiece(Context& c, const Draw::WolfPoseData& pose);
Painter TorchPiece(Context& c, const Building& building, const double& time, double shift);
Painter LanternPiece(Context& c, const Building& building, const double& time, double shift);
Painter FencePiece(Context& c, const Building& building);
Painter StoneWallPiece(Context& c, const Building& building);
Painter LighthousePiece(Context& c, const Building& building, const double& time);
Painter PyrePiece(Context& c, const Building& building, const double& time);
Painter VolcanoPiece(Context& c, const double& time);
Painter ScorchPiece(Context& c, const double& time);
Painter DangerMeterPiece(Context& c, const double& fraction, const double& time);
Painter CabinPiece(Context& c, const Building& building, const bool& lit);
Painter CampFirePiece(Context& c, const double& time);

// Chapter `chapter` into (x, y, w, h) at time t; any index without a scene of its own paints
// the night valley. The canvas state, the tree look and the coal flag are left as found.
void PaintChapter(Context& c, int chapter, double x, double y, double w, double h, double t);

}  // namespace ChapterArt

}  // namespace Nivo

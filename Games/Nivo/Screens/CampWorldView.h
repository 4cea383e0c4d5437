#pragma once
// The camp world's painter and what it needs of the session: the run, the camera and sizes of
// the play view, the effect lists and a few switches; and the touch stick's hint. The session
// fills the views each frame, paints them and puts the world's labels between the two.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/Menus.h"

namespace Nivo {

struct Sim;

// Where the play view looks: the camera and zoom, the view in UI units, the canvas scale and
// the framebuffer in pixels.
struct WorldCamera {
    double x = 0, y = 0, zoom = 1;
    double viewW = 0, viewH = 0, ratio = 1;
    int32_t fbW = 0, fbH = 0;
};

struct CampWorldView {
    explicit CampWorldView(const Sim& s) : sim(s) {}
    const Sim& sim;  // read only: the valley's cells are made by the run as it grows, not by the paint
    WorldCamera camera;
    double clock = 0, labelScale = 1;
    double shakeX = 0, shakeY = 0;  // this frame's shake offset, drawn by the session
    bool live = false, titleCamp = false, reducedEffects = false;
    int32_t mode = 0, aura = 0;
    int snowImage = -1;
    double boatTime = -1, brightness = 1;
    bool rescueZoom = false;
    double rescueZoomT = 0;
    int32_t rescueIndex = -1;
    std::span<const DecorPoint> decor;
    std::span<const Particle> particles;
    std::span<const Footprint> footprints;
    std::span<const Burst> bursts;
    std::span<const Snowflake> snowflakes;
    std::span<const Draw::WolfGaitState> wolfGaits;
};

// The frame up to the world's labels: ground, features, the depth-sorted things, effects, the
// night, fog, aurora, snow and the overlays; view space (the canvas scale) is left set. Without
// a live run only the ground fill is painted and the answer is false.
bool PaintCampWorld(Vorn::Canvas2D::Context& c, const CampWorldView& v);

// A hole at a world point cut into the darkness or fog layer being painted.
void PaintLightHole(Vorn::Canvas2D::Context& c, const WorldCamera& camera, double x, double y, double radius,
                    double strength);

// The touch stick while held or fixed, else the first-move hint (UI units).
struct TouchStickView {
    bool held = false, fixed = false, moved = false;
    double anchorX = 0, anchorY = 0, x = 0, y = 0, size = 1;
    double centreX = 0, centreY = 0, radius = 0;  // the fixed stick's
    double viewW = 0, viewH = 0, bottomInset = 0, labelScale = 1;
    std::function<std::string(const char* key)> text;  // a text of the "texts" UI module
    GlyphQueue queueGlyph;
};

void PaintTouchStick(Vorn::Canvas2D::Context& c, const TouchStickView& v, double t);

}  // namespace Nivo

#pragma once
// Small pure pieces of the rescue screens, kept apart so that checks and the benchmark reach
// them: easing, the font by weight, the sky of a rescue, the hash of the procedural noise, the
// soil coverage sampler and word wrapping (Drawing.cpp, Soil.cpp and Cues.cpp beside it).
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"

namespace Nivo {

// The cubic Bezier timing curve through (0, 0), (0.25, 0.1), (0.25, 1), (1, 1): 0 below 0, 1
// above 1, rising in between.
double EaseBezier(double x);

// Weight below 600 regular, 600s semibold, 700s bold, 800 and above extra bold.
void SetFontWeight(Vorn::Canvas2D::Context& c, int32_t weight, double size);

namespace Rescue {

using Colour = Vorn::Canvas2D::Rgba;


struct SkyLook {
    Colour top, bottom, backdrop;
    bool snowing = false;
};
SkyLook SkyOf(int32_t kind, bool night);

// The sound of a round's cue: name, volume, pitch and haptic strength (0 none); a null name for
// a value that is no cue. hits is the nails game's latest strike count (cue 14 rises with it).
struct CueSound {
    const char* name = nullptr;
    double volume = 1, pitch = 1;
    int32_t haptic = 0;
};
CueSound CueOf(int32_t cue, int32_t hits);

// The rescue screens' scale for a view of w x h UI units: 0.9 to 1.45.
double UiScaleOf(double w, double h);

// "m:ss" of the seconds left, rounded up.
std::string ClockText(double remaining);
// The nails counter: plates off as a share of the need, 100 when nothing is needed.
int32_t NailsPercent(int32_t removed, int32_t need);

// The 10-bit hash of the rescue drawings' noise: 0..1023.
uint32_t Noise(uint32_t v);

// Smoothed share of cells passing a test near a pit-local point (origin at the pit's corner).
double IsSolidCell(uint8_t kind);
double IsRockCell(uint8_t kind);
double CellCoverage(const std::vector<uint8_t>& cells, double (*test)(uint8_t), double x, double y);

// Paints the soil pixels of the marked cells (4550 flags; all cells when empty) into a
// 600 x 1092 premultiplied RGBA buffer and gives the bounding cell rectangle (c0, r0, c1, r1),
// or false when nothing was marked.
bool PaintSoil(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& marked, std::vector<uint8_t>& pixels,
               int32_t box[4]);

std::vector<std::string> WrapLines(Vorn::Canvas2D::Context& c, const std::string& text, double width);

// Where the texts of the frame's rescue screen went, in device pixels (the box of the line at
// its font size): the frame clears it, `Say` adds to it, the layout checks read it.
struct SaidText {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline std::vector<SaidText> Said;

// Drawing helpers of the four screens.
void Say(Vorn::Canvas2D::Context& c, const std::string& text, double x, double y, const Colour& colour, int weight,
         double size, int align, int baseline);
void Circle(Vorn::Canvas2D::Context& c, double x, double y, double r);  // adds a circle to the path
void FillCircle(Vorn::Canvas2D::Context& c, double x, double y, double r, const Colour& colour);
void StrokeCircle(Vorn::Canvas2D::Context& c, double x, double y, double r, const Colour& colour, double width);
void Line(Vorn::Canvas2D::Context& c, double x0, double y0, double x1, double y1, const Colour& colour, double width);
void FillRect(Vorn::Canvas2D::Context& c, double x, double y, double w, double h, const Colour& colour);
// 60 flakes over the screen.
void SnowFall(Vorn::Canvas2D::Context& c, double W, double H, double t);
// The backdrop behind a tall board: its flat colour, and on a screen wider than tall a dim
// winter valley across the whole width (two ridges, a snow field, pines), so the board stands
// framed in a scene rather than alone on an empty field.
void WideBackdrop(Vorn::Canvas2D::Context& c, double W, double H, const SkyLook& sky);
Colour Hex(const char* rgb, double alpha = 1);

}  // namespace Rescue
}  // namespace Nivo

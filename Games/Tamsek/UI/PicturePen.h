#pragma once
// The 48 x 48-unit grid that dish, food and vessel pictures are drawn in, placed on a canvas at a
// design position and size. A tint replaces every colour (outline silhouettes); flat leaves out
// the soft ground shadows and steam that the pixel reduction would turn into blots.
//
//   PicturePen(canvas, x, y, unit, tint, flat)   grid point (u, v) -> design (x + u*unit, y + v*unit)
//   FillRect / FillCircle / FillEllipse / Ring / Line / Arc / FillPolygon / Bezier / Outline
//   DrawBowl ... DrawSandwich                    shapes several pictures share
//   DrawDish / DrawFood / DrawVessel             one picture per id; unknown ids fall through
//                                                dish -> food -> vessel -> the small bowl
//   Canvas::Picture(key, x, y, size, paint)      direct or through the pixel cache
//
// Colours are packed (red in the low byte); theme colours are read when drawing.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include <imgui.h>

#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/Rendering/PixelPicture.h"

namespace Tamsek::UI {

struct PicturePen {
    const Canvas* canvas = nullptr;
    float x = 0, y = 0;
    float unit = 1;
    uint32_t tint = 0;
    bool flat = false;

    PicturePen(const Canvas& c, float px, float py, float u, uint32_t t, bool f)
        : canvas(&c), x(px), y(py), unit(u), tint(t), flat(f) {}

    ImVec2 Map(float u, float v) const { return canvas->Map(x + u * unit, y + v * unit); }
    float Pixels(float length) const { return length * unit * canvas->scale; }
    uint32_t Colour(uint32_t colour) const { return tint != 0 ? tint : colour; }

    // ---- primitives (grid units) ----
    void FillRect(float rx, float ry, float w, float h, uint32_t colour, float rounding) const;
    void FillCircle(float cx, float cy, float r, uint32_t colour) const;
    void FillEllipse(float cx, float cy, float rx, float ry, uint32_t colour) const;
    void Ring(float cx, float cy, float rx, float ry, uint32_t colour, float thickness) const;
    void Line(float x1, float y1, float x2, float y2, uint32_t colour, float thickness) const;
    void Arc(float cx, float cy, float r, float a0, float a1, uint32_t colour, float thickness) const;
    void FillPolygon(std::initializer_list<std::pair<float, float>> points, uint32_t colour) const;
    void Bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour,
                float thickness) const;
    // A closed ellipse outline through a fixed number of points.
    void Outline(float cx, float cy, float rx, float ry, int points, uint32_t colour, float thickness) const;
    // The ground shadow: half-axes (r, 3) at (24, 42), left out when tinted or flat.
    void Shadow(float r) const;

    // ---- shared drawings ----
    void DrawBowl(float bx, float by, float r, float h) const;
    void DrawPlate(float px, float py, float rx, float ry) const;
    void DrawClayCup(bool full) const;
    void DrawTeaGlass(bool full) const;
    void DrawFritter(float fx, float fy, float r) const;
    void DrawBar(float bx, float by, float w) const;
    void DrawTeapot() const;
    enum class Filling { Ful, Taameya, Kofta };
    void DrawSandwich(Filling filling) const;

    // ---- pictures ----
    void DrawDish(const std::string& id) const;
    void DrawFood(const std::string& id) const;
    void DrawVessel(const std::string& id) const;
};

template <class F>
void Canvas::Picture(const std::string& key, float x, float y, float size, F&& paint) const {
    PictureOn<PicturePen>(*this, PictureFlags{Theme.PixelPictures, Theme.PictureOutline}, key, x, y, size,
                          std::forward<F>(paint));
}

}  // namespace Tamsek::UI

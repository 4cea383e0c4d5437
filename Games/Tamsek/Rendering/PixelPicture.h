#pragma once
// Code-drawn interface pictures as hard-edged pixel images. With a pixel palette a picture is
// painted once per (key, art flag, cell count) into the art atlas and later drawn as one
// textured quad whose texels are whole p x p blocks of screen pixels; inside a painter (while
// the atlas bakes) pictures are always drawn directly, so nested pictures never recurse.
//
//   PlacePixelPicture(s, ox, oy, x, y, size)   the pixel size, cell count and snapped quad
//   PixelCanvasOn(canvas, key, x, y, size, draw, art)
//   PictureOn<Pen>(canvas, flags, key, x, y, size, paint)
//
// The canvas type is the interface kit's: scale, offsetX, offsetY, an ImDrawList* list, a
// constructor taking useWindow, and DrawImage(texture, x, y, size); all in design units.
// A pen is built as Pen(canvas, x, y, unit, tint, flat) (tint 0: none) and handed to paint.
// Main thread only, inside the ImGui frame.
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "Games/Tamsek/Data/Art/ArtAtlas.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"

namespace Tamsek::UI {

struct PixelPlacement {
    float p = 2;   // screen pixels per picture texel
    int n = 8;     // texels per side
    float left = 0, top = 0, side = 16;  // the quad in screen pixels
};

PixelPlacement PlacePixelPicture(float scale, float offsetX, float offsetY, float x, float y, float size);
// The textured quad, switching the list's texture for it only.
void AddPixelQuad(ImDrawList* list, uint32_t texture, const PixelPlacement& at);

// The palette's two picture flags (copied from the theme by the caller).
struct PictureFlags {
    bool pixelPictures = false;
    bool pictureOutline = false;
};

// The tint of a directly drawn picture's outline (#463024).
inline constexpr uint32_t kPictureOutlineTint = IM_COL32(0x46, 0x30, 0x24, 0xFF);

template <class Canvas, class F>
void PixelCanvasOn(Canvas& canvas, const std::string& key, float x, float y, float size, F&& draw, bool art) {
    const PixelPlacement at = PlacePixelPicture(canvas.scale, canvas.offsetX, canvas.offsetY, x, y, size);
    const uint32_t texture = ArtAtlas::Find(
        key, at.n,
        [&](ImDrawList* list, float side) {
            Canvas off(false);
            off.scale = 1;
            off.offsetX = 0;
            off.offsetY = 0;
            off.list = list;
            draw(off, 0.0f, 0.0f, side);
        },
        art);
    AddPixelQuad(canvas.list, texture, at);
}

template <class Pen, class Canvas, class F>
void PictureOn(Canvas& canvas, const PictureFlags& flags, const std::string& key, float x, float y, float size,
               F&& paint) {
    if (!flags.pixelPictures || ArtAtlas::Baking()) {
        if (flags.pictureOutline) {
            static const float kDirections[8][2] = {{1, 0},      {-1, 0},     {0, 1},       {0, -1},
                                                    {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
            for (const auto& d : kDirections) {
                Pen pen(canvas, x + d[0] * 1.5f / canvas.scale, y + d[1] * 1.5f / canvas.scale, size / 48,
                        kPictureOutlineTint, false);
                paint(pen);
            }
        }
        Pen pen(canvas, x, y, size / 48, 0u, false);
        paint(pen);
        return;
    }
    if (const uint32_t art = ArtIndex::Find(key)) {
        PixelCanvasOn(
            canvas, key, x, y, size, [art](Canvas& c, float cx, float cy, float side) { c.DrawImage(art, cx, cy, side); },
            true);
        return;
    }
    PixelCanvasOn(
        canvas, key, x, y, size,
        [&](Canvas& c, float cx, float cy, float side) {
            // Flat: no soft ground shadow or thin steam, which the reduction would turn into blots.
            Pen pen(c, cx, cy, side / 48, 0u, true);
            paint(pen);
        },
        false);
}

}  // namespace Tamsek::UI

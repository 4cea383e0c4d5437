#pragma once
// Small vector pictures baked into N x N pixel art: drawn at 4N into an offscreen framebuffer,
// reduced to cells, limited to a few colours and, unless the art flag is set, shaded and outlined.
//
//   Find(key, n, draw, art)   the cached texture of a picture, baked on first use
//   Cached(key, n, art)       the texture Find baked, 0 when none (never bakes)
//   Bake(n, draw, art)        a new texture (needs the GL context and the ImGui context);
//                             0 for n outside 1 to 1024
//   Reduce(pixels, n, art)    the colour reduction alone, from 4n x 4n RGBA read-back pixels
//   Baking()                  set while a drawing function runs (widgets then draw plain shapes)
//   Submit(list, w, h)        one draw list through the OpenGL back end into the bound target
//
// Textures hold their top row first, so ImGui::Image draws them upright with uv (0,0)-(1,1).
// The cache only grows; main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ImDrawList;

namespace Tamsek::ArtAtlas {

// Draws the picture into the square from 0 to size.
using DrawFunction = std::function<void(ImDrawList* list, float size)>;

uint32_t Find(const std::string& key, int n, const DrawFunction& draw, bool art);
// The texture Find has baked for these arguments, 0 when none.
uint32_t Cached(const std::string& key, int n, bool art);
uint32_t Bake(int n, const DrawFunction& draw, bool art);
std::string CacheKey(const std::string& key, int n, bool art);

// pixels: (4n)^2 RGBA bytes, bottom row first (as glReadPixels gives them). Returns n^2 RGBA
// bytes, top row first.
std::vector<uint8_t> Reduce(const std::vector<uint8_t>& pixels, int n, bool art);

bool Baking();

// Draws the list through ImGui's OpenGL back end into the bound framebuffer, as a frame of that
// size (and framebuffer scale) draws its own lists.
void Submit(ImDrawList& list, float width, float height, float scaleX = 1, float scaleY = 1);

}  // namespace Tamsek::ArtAtlas

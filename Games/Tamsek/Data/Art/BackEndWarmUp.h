#pragma once
// The interface's OpenGL back end draws every kind of picture the kitchen hands it once, before
// play: Mesa makes a program's variant for each kind of bound texture (its filter, and whether
// each side is a power of two) and each kind of target at that kind's first draw, and making one
// costs a frame or more on a first start. Each draw here is of triangles with no area, so no pixel
// changes. Needs the GL context and the ImGui context with its back end (else it does nothing);
// the first call does the work, later ones nothing. Main thread only.
namespace Tamsek::ArtAtlas {

void WarmBackEnd();

}  // namespace Tamsek::ArtAtlas

#pragma once
// The registrars of the script tables, one file each; Session::Bind calls them in table order.
#include "Engine/Scripting/Sol.h"

namespace Ferrant {

class Session;
class Renderer;

void BindHost(Session& session, sol::table host);  // HostTable.cpp, first part
void BindHostTail(Session& session, sol::table host);  // HostTable.cpp, after the online entries
void BindPix(Session& session, sol::table pix);    // PixTable.cpp
void BindUi(Session& session, sol::table ui);      // UiTable.cpp
void BindSnd(Session& session, sol::table snd);    // SoundTable.cpp

// The pixel discs and rings of pix, made of rectangles (PixTable.cpp).
void Disc(Renderer& renderer, double cx, double cy, double radius, double colour, double alpha);
void Ring(Renderer& renderer, double cx, double cy, double radius, double colour, double alpha);

}  // namespace Ferrant

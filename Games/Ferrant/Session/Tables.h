#pragma once
// The registrars of the script tables, one file each; Session::Bind calls them in table order.
#include <cstdint>
#include <optional>

#include "Engine/Scripting/Sol.h"

namespace Ferrant {

class Session;
class Renderer;

void BindHost(Session& session, sol::table host);  // HostTable.cpp, first part
void BindHostTail(Session& session, sol::table host);  // HostTable.cpp, after the online entries
void BindHostServices(Session& session, sol::table host);  // ServiceTable.cpp
void BindNet(Session& session, sol::table net);  // NetTable.cpp
void BindPix(Session& session, sol::table pix);    // PixTable.cpp
void BindG3(Session& session, sol::table g3);      // G3Table.cpp
void BindUi(Session& session, sol::table ui);      // UiTable.cpp
void BindSnd(Session& session, sol::table snd);    // SoundTable.cpp

// The pixel discs and rings of pix, made of rectangles (PixTable.cpp).
void Disc(Renderer& renderer, double cx, double cy, double radius, double colour, double alpha);
void Ring(Renderer& renderer, double cx, double cy, double radius, double colour, double alpha);

// net.host's port: truncated and clamped to 0..65535; absent, negative or NaN is 0 (any port).
uint16_t HostPort(std::optional<double> port);

}  // namespace Ferrant

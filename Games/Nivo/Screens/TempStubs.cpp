// TEMP: stand-ins until the glyph queue and the scroll layer are merged.
#include "Games/Nivo/Session/Session.h"
namespace Nivo {
void Session::QueueGlyph(int32_t, double, double, double, uint32_t) {}
namespace Menus {
void Frame::BeginScroll() {}
void Frame::MaskScrollEdges() {}
}  // namespace Menus
}  // namespace Nivo

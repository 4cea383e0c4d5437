// Temporary: stands in for the glyph queue until it is on main.
#include "Games/Nivo/Session/Session.h"
namespace Nivo {
void Session::QueueGlyph(int32_t, double, double, double, uint32_t) {}
}

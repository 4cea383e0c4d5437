// Stand-in until the capture modes exist: neither capture runs, so the suites always do.
// Remove this file when the real captures are linked.
#include "Games/Tamsek/Tests/Capture.h"

namespace Tamsek {

bool RunStoreCapture(const Vorn::Games::GameSpec&) { return false; }
bool RunTrailerCapture(const Vorn::Games::GameSpec&) { return false; }

}  // namespace Tamsek

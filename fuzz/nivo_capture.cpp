// The winter game's capture scenarios over outside text: a section's steps are read or the
// standard conversion error is thrown; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Games/Nivo/Automation/Capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"", "tap"}) {
        std::istringstream in(text);
        try {
            for (const Nivo::CaptureStep& step : Nivo::ParseCapture(in, name))
                if (step.valley < 0 || step.valley > 8) __builtin_trap();
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        }
    }
    return 0;
}

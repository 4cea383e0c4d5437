// The per-user settings file: parsing any text, clamping, and writing it back out; the
// written text must read back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/App/Settings.h"

using namespace Vorn::Settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UserSettings settings;
    ParseSettingsText(text, settings);
    settings.Clamp();
    const std::string written = SettingsText(settings);
    UserSettings again;
    ParseSettingsText(written, again);
    again.Clamp();
    if (!again.Equals(settings)) std::abort();
    return 0;
}

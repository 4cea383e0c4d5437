// The kitchen game's language catalogue over outside text: the input up to its first NUL byte is
// the catalogue file, the rest a text to translate and to turn into a touch prompt.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Games/Tamsek/Data/ControlPrompt.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view file = input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? file : input.substr(split + 1);
    try {
        Tamsek::LanguageCatalogue::LoadText(file);
    } catch (const std::runtime_error&) {
    }
    const std::string shown = Tamsek::LanguageCatalogue::Translate(text);
    if (text.empty() && !shown.empty()) __builtin_trap();
    (void)Tamsek::ControlPrompt(text);
    (void)Tamsek::ControlPrompt(shown);
    return 0;
}

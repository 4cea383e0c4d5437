// UTF conversions: UTF-8 to UTF-16 (strict and lenient), UTF-16 back, the wide-string
// boundary, bidi direction and number isolation, and the canvas's own UTF-8 decoder.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Engine/Canvas2D/Text.h"
#include "Engine/Platform/Util.h"
#include "Engine/Text/Unicode.h"

using namespace Vorn::Text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u16string lenient = Utf8ToUtf16(text, false);
    try {
        const std::u16string strict = Utf8ToUtf16(text, true);
        // Valid UTF-8 survives the round trip unchanged.
        if (Utf16ToUtf8(strict) != text) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    try {
        Utf16ToUtf8(units);
    } catch (const std::runtime_error&) {
    }
    IsRightToLeft(lenient);
    IsRightToLeft(units);
    IsolateNumbers(text);
    Vorn::Util::ToNarrow(Vorn::Util::ToWide(text));
    Vorn::Canvas2D::DecodeUtf8(text);
    return 0;
}

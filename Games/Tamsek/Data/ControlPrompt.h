#pragma once
// The touch form of a keyboard-and-pad prompt ("E / A: pick up"): controls the touch screen has
// become its glyphs (U+E12F to U+E132 of the prompt glyph set), the others go, together with
// the separators and instructions left meaning nothing. Never fails; keeps no state of its own.
#include <string>
#include <string_view>

namespace Tamsek {

std::string ControlPrompt(std::string_view text);

}  // namespace Tamsek

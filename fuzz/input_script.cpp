// The scripted input of development runs: any text either parses into steps that are each
// understood or is refused with a reason; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/App/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto steps = Vorn::App::ParseInputScript(text, &error);
    if (!steps && error.empty()) std::abort();
    if (steps)
        for (const Vorn::App::ScriptStep& s : *steps) {
            if (s.value < 0) std::abort();
            // A held key stays down a frame at least; typed words are printable, one word.
            if (s.kind == Vorn::App::ScriptStep::Hold && s.frames < 1) std::abort();
            if (s.kind == Vorn::App::ScriptStep::Type) {
                if (s.text.empty()) std::abort();
                for (const char c : s.text)
                    if (c <= ' ' || c >= 127 || c == ';') std::abort();
            }
        }
    return 0;
}

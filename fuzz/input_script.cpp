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
        for (const Vorn::App::ScriptStep& s : *steps)
            if (s.value < 0) std::abort();
    return 0;
}

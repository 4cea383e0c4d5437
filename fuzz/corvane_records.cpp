// The records reader on arbitrary bytes: the first valid line only, and a rewrite of it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Games/Corvane/Session/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t stops : {size_t{0}, size_t{1}, size_t{3}}) {
        std::istringstream in(text);
        float best = 0.0f;
        std::vector<float> splits;
        if (Corvane::ReadRecord(in, "harbor_run", stops, best, splits)) {
            if (!std::isfinite(best) || best <= 0.0f || splits.size() != stops) __builtin_trap();
            for (size_t i = 0; i < splits.size(); ++i)
                if (splits[i] > best || (i > 0 && splits[i] < splits[i - 1])) __builtin_trap();
        }
        Corvane::RewriteRecords(text, "harbor_run", 1.0f, splits);
    }
    return 0;
}

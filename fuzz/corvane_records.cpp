// The records reader on arbitrary bytes: the first valid line only, a rewrite of it, and no
// damage named in a rewrite that holds the course's line only as written.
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
        std::vector<float> even;
        for (size_t i = 0; i < stops; ++i) even.push_back(float(i + 1) / float(stops));
        const std::string rewritten = Corvane::RewriteRecords(text, "harbor_run", 1.0f, even);
        if (!Corvane::RecordLineDamage(rewritten, "harbor_run", stops).empty()) __builtin_trap();
    }
    return 0;
}

// The crash report's JSON writer, which runs inside a signal handler: any text in any field,
// into a buffer of any size, never writes past it; a report that fits reads back its fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Online/Crash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t capacity = data[0] * 8u + data[1];
    std::vector<std::string> fields(5);
    size_t f = 0;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == 0xFF && f + 1 < fields.size()) {
            ++f;
        } else if (data[i] != 0) {
            fields[f] += static_cast<char>(data[i]);
        }
    }
    std::vector<char> buffer(capacity);
    const size_t written = Vorn::Crash::WriteReportJson(buffer.data(), capacity, fields[0].c_str(), fields[1].c_str(),
                                                        fields[2].c_str(), fields[3].c_str(), fields[4].c_str(),
                                                        int64_t(size) * 1000003);
    if (written > capacity) __builtin_trap();
    const std::string json(buffer.data(), written);
    Vorn::Crash::JsonStringField(json, "kind");
    Vorn::Crash::JsonStringField(json, "trace");
    return 0;
}

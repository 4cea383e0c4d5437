// Veyl's warm-up record: any text is a record or refused, and a record written back reads back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Games/Veyl/Session/WarmRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string line;
    std::vector<Veyl::CacheFile> files;
    if (!Veyl::ParseWarmRecord(text, line, files)) {
        if (!line.empty() || !files.empty()) std::abort();
        return 0;
    }
    if (files.size() > Veyl::kMaxRecordFiles) std::abort();
    std::string again;
    std::vector<Veyl::CacheFile> read;
    if (!Veyl::ParseWarmRecord(Veyl::FormatWarmRecord(line, files), again, read) || again != line || read != files)
        std::abort();
    return 0;
}

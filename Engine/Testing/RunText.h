#pragma once
// A run's printed text without the lines that follow the machine rather than the run.
#include <initializer_list>
#include <string>

namespace Vorn::Testing {

// `text` without its lines that start with one of `starts` (the frame-0 display line, a profile's
// wall time, a crash report's id, say).
inline std::string WithoutLines(const std::string& text, std::initializer_list<const char*> starts) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        bool drop = false;
        for (const char* start : starts) drop = drop || text.compare(at, std::char_traits<char>::length(start), start) == 0;
        if (!drop) kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

}  // namespace Vorn::Testing

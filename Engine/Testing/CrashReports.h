#pragma once
// The crash reports a run left in its data folder: what a refusal must not leave.
#include <filesystem>
#include <system_error>
#include <vector>

namespace Vorn::Testing {

// Every file below `data` whose name starts "crash_" (none when the folder is not there).
inline std::vector<std::filesystem::path> CrashReportsBelow(const std::filesystem::path& data) {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("crash_", 0) == 0) found.push_back(it->path());
    return found;
}

}  // namespace Vorn::Testing

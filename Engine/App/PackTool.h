#pragma once
// vorn --pack FOLDER OUT: turns a folder tree into one .vorn package.
#include <filesystem>

namespace Vorn::Package {

// Writes the package through "<out>.tmp" and a rename. Returns the exit code: 0, or 1 after a
// "pack: " line on standard error. The summary goes to standard output.
int WriteArchive(const std::filesystem::path& folder, const std::filesystem::path& output);

}  // namespace Vorn::Package

#pragma once
// vorn --pack FOLDER OUT: turns a folder tree into one .vorn package.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace Vorn::Package {

// Writes the package through "<out>.tmp" and a rename. Returns the exit code: 0, or 1 after a
// "pack: " line on standard error. The summary goes to standard output.
// Files are compressed on ToolThreads() workers; the package is the same bytes whatever the number.
// When standard error is a terminal a progress line shows there, cleared before the summary.
int WriteArchive(const std::filesystem::path& folder, const std::filesystem::path& output);
int WriteArchive(const std::filesystem::path& folder, const std::filesystem::path& output, int threads);
// Compressions run while their compressors fit in memoryBudget bytes together (one larger than
// the budget runs alone); the default is PackMemoryBudget().
int WriteArchive(const std::filesystem::path& folder, const std::filesystem::path& output, int threads,
                 size_t memoryBudget);
// 64 MB, or a quarter of the machine's memory when that is less.
size_t PackMemoryBudget();
// zstd's estimate of the compressor a file of this size takes: its tables are capped, so
// at most about 6 MB however large the file.
size_t PackCompressorBytes(uint64_t fileSize);

}  // namespace Vorn::Package

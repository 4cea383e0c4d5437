#pragma once
// Whole-file replacement that never leaves a torn file behind.
//
//   WriteFileAtomic   write <name>.tmp, flush it to disk, rename it over <name>, flush the folder
//   ReplaceFileAtomic the same, telling which stage failed and the system's error text
#include <filesystem>
#include <string>

namespace Vorn::Util {

enum class AtomicStage {
    Done,     // the file now holds the new contents
    Write,    // the temporary file could not be written; the target is untouched
    Replace,  // the temporary file is complete but could not be moved over the target
};

struct AtomicResult {
    AtomicStage stage = AtomicStage::Done;
    int code = 0;         // errno of the failing call
    std::string message;  // the system's text for that code
    bool Ok() const { return stage == AtomicStage::Done; }
};

// Safe to call from any thread; keeps no shared state. The parent folders are created first
// (a failure there shows up as a failed write).
AtomicResult ReplaceFileAtomic(const std::filesystem::path& path, const std::string& contents);

// True when the file was replaced. On failure the old file is left as it was and, when
// `error` is given, it receives the system's error text.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& contents, std::string* error = nullptr);

// For tests: the next replace step of any thread refuses to overwrite an existing target, so it
// fails with the system's own EEXIST (as a file held open fails a replace elsewhere). One-shot.
void FailNextReplaceForTesting();

}  // namespace Vorn::Util

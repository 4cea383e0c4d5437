#pragma once
// Small helpers for tests: scratch folders, whole-file I/O and running a child program.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vorn::Testing {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "vorn-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
// Creates the parent folders as needed.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The checkout, which is also the asset root.
std::filesystem::path SourceDir();

struct ProcessResult {
    int exitCode = -1;  // 128 + signal number when the child was killed by a signal
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path workingDir;                    // empty: the current folder
    std::map<std::string, std::optional<std::string>> env;  // set (value) or unset (nullopt) in the child
    std::string input;                                   // written to the child's standard input
    int timeoutMs = 120000;                              // the child is killed after this long
};

// Runs argv[0] (looked up on PATH when it has no slash) with the given arguments, no shell.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

#ifdef VORN_EXE
// Runs the built vorn with the asset root of the checkout as working folder unless told otherwise.
inline ProcessResult RunVorn(const std::vector<std::string>& args, ProcessOptions options = {}) {
    std::vector<std::string> argv{VORN_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    if (options.workingDir.empty()) options.workingDir = SourceDir();
    return RunProcess(argv, options);
}
#endif

}  // namespace Vorn::Testing

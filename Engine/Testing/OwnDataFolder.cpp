// Linked into every test program: before any test runs, the process gets a data folder of its
// own (LOCALAPPDATA and XDG_DATA_HOME, which every child inherits), removed at exit, so that
// no test and no vorn it starts writes settings, saves or crash reports into the user's folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnDataFolder {
public:
    OwnDataFolder() {
        // A test program started by another test (a crash child, say) keeps the folder its parent
        // chose for it.
        if (std::getenv("VORN_TEST_DATA_FOLDER")) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-test-data-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();  // a test must never fall back on the user's folder
        path_ = pattern;
        owner_ = ::getpid();
        ::setenv("LOCALAPPDATA", path_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
        ::setenv("VORN_TEST_DATA_FOLDER", path_.c_str(), 1);
    }
    ~OwnDataFolder() {
        if (path_.empty() || ::getpid() != owner_) return;  // a forked child's exit leaves it
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    OwnDataFolder(const OwnDataFolder&) = delete;
    OwnDataFolder& operator=(const OwnDataFolder&) = delete;

private:
    std::string path_;
    pid_t owner_ = 0;
};

const OwnDataFolder ownDataFolder;

}  // namespace

#include "Engine/Platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdio.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace Vorn::Util {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> failNextReplace{false};

// rename(2), or for a test that asked for it, a rename that may not replace the target.
int Rename(const fs::path& from, const fs::path& to) {
    if (failNextReplace.exchange(false)) return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    return ::rename(from.c_str(), to.c_str());
}

AtomicResult Fail(AtomicStage stage, int code) {
    AtomicResult r;
    r.stage = stage;
    r.code = code;
    r.message = std::strerror(code);
    return r;
}

// Writes everything, retrying short writes and interruptions. Returns 0 or an errno.
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Once the rename has happened the new contents are in place; flushing the folder only makes
// the new name durable, so a folder that cannot be synced (some file systems refuse) is no failure.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicResult ReplaceFileAtomic(const fs::path& path, const std::string& contents) {
    const fs::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);  // a real problem shows when the file is opened
    }
    fs::path tmp = path;
    tmp += ".tmp";

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(AtomicStage::Write, errno);
    int err = WriteAll(fd, contents.data(), contents.size());
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) return Fail(AtomicStage::Write, err);

    if (Rename(tmp, path) != 0) return Fail(AtomicStage::Replace, errno);
    SyncFolder(folder);
    return {};
}

void FailNextReplaceForTesting() { failNextReplace.store(true); }

bool WriteFileAtomic(const fs::path& path, const std::string& contents, std::string* error) {
    AtomicResult r = ReplaceFileAtomic(path, contents);
    if (error) *error = r.message;
    return r.Ok();
}

}  // namespace Vorn::Util

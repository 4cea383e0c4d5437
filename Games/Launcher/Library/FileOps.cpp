#include "Games/Launcher/Library/FileOps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "Engine/Assets/Sha256.h"

namespace fs = std::filesystem;

namespace Launcher {

namespace {

// A regular file opened for reading, or -1 with errno: a pipe or a device there is never opened,
// so it can neither hold the job nor be read for ever.
int OpenRegular(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = ENOTSUP;
        return -1;
    }
    return fd;
}

}  // namespace

void CopyFileReplacing(const fs::path& source, const fs::path& target, std::error_code& error) {
    error.clear();
    const int in = OpenRegular(source);
    if (in < 0) {
        error.assign(errno, std::generic_category());
        return;
    }
    struct stat st {};
    const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        error.assign(errno, std::generic_category());
        ::close(in);
        return;
    }
    std::vector<char> block(65536);
    int failure = 0;
    for (;;) {
        ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failure = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && failure == 0;) {
            const ssize_t w = ::write(out, block.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) failure = errno;
            else done += w;
        }
        if (failure) break;
    }
    if (::close(out) != 0 && failure == 0 && errno != EINTR) failure = errno;
    ::close(in);
    if (failure) {
        ::unlink(target.c_str());  // a part file would only hold space
        error.assign(failure, std::generic_category());
    }
}

std::string FileSha256(const fs::path& path) {
    int fd = OpenRegular(path);
    if (fd < 0) return {};
    Vorn::Util::Sha256 sha;
    std::vector<unsigned char> block(65536);
    bool failed = false;
    for (;;) {
        ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        sha.Update(block.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    if (failed) return {};
    return sha.FinishHex();
}

namespace {

void CopyEntry(const fs::path& source, const fs::path& target, std::error_code& ec) {
    fs::file_status from = fs::symlink_status(source, ec);
    if (ec) return;
    std::error_code probe;
    fs::file_status to = fs::symlink_status(target, probe);
    if (probe && probe != std::errc::no_such_file_or_directory) {
        ec = probe;
        return;
    }
    const bool targetExists = fs::exists(to);

    if (fs::is_symlink(from)) {
        if (targetExists) {
            ec = std::make_error_code(std::errc::file_exists);
            return;
        }
        fs::copy_symlink(source, target, ec);
        return;
    }
    if (fs::is_directory(from)) {
        if (targetExists && !fs::is_directory(to)) {
            ec = std::make_error_code(std::errc::file_exists);
            return;
        }
        if (!targetExists && (fs::create_directory(target, ec), ec)) return;
        fs::directory_iterator it(source, ec);
        if (ec) return;
        for (fs::directory_iterator end; it != end; it.increment(ec)) {
            CopyEntry(it->path(), target / it->path().filename(), ec);
            if (ec) return;
        }
        return;  // an error while stepping is left in ec
    }
    if (fs::is_regular_file(from)) {
        fs::path into = target;
        if (targetExists && fs::is_directory(fs::status(target, probe))) {
            into = target / source.filename();
        } else if (targetExists && !fs::is_regular_file(to)) {
            ec = std::make_error_code(std::errc::operation_not_supported);
            return;
        }
        fs::copy_file(source, into, fs::copy_options::none, ec);
        return;
    }
    ec = std::make_error_code(std::errc::operation_not_supported);
}

}  // namespace

void CopyTree(const fs::path& source, const fs::path& target, std::error_code& error) {
    error.clear();
    if (!fs::exists(fs::symlink_status(source, error))) {
        if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
        return;
    }
    std::error_code probe;
    if (fs::exists(target, probe) && fs::equivalent(source, target, probe)) {
        error = std::make_error_code(std::errc::file_exists);
        return;
    }
    CopyEntry(source, target, error);
}

namespace {

// The lock needs only a read descriptor. A lock file this user cannot open (left by a run as
// another user, or made unreadable) is in the user's own games folder: it is replaced. A folder,
// device or socket there stays as it is and the open fails.
int OpenLockFile(const fs::path& path) {
    const int flags = O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
        return -1;
    }
    if (!there || S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), flags, 0644);
        if (fd >= 0 || (errno != EACCES && errno != EPERM)) return fd;
    }
    // A link, a pipe, or a file this user may not open.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    return ::open(path.c_str(), flags | O_EXCL, 0644);
}

}  // namespace

StagingLock::StagingLock(const fs::path& staging) : path_(fs::path(staging.string() + ".lock")) {
    // The file goes when its lock is let go, so a lock taken on a file that has just gone (or
    // been made anew) is not the lock: try again on the one the name holds now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = OpenLockFile(path_);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // made anew by another Launcher between the two steps
            error_.assign(errno, std::generic_category());
            return;
        }
        struct stat kind {};
        if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            ::close(fd);
            error_.assign(ENOTSUP, std::generic_category());
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::close(fd);
            if (code == EWOULDBLOCK) busy_ = true;
            else error_.assign(code, std::generic_category());
            return;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
    busy_ = true;
}

StagingLock::~StagingLock() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

bool StagingBusy(const fs::path& staging) {
    const fs::path lock(staging.string() + ".lock");
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

}  // namespace Launcher

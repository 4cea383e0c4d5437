#include "Games/Launcher/Library/FileOps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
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

// What stands at the lock's name when it is not a file this user's Launcher can lock, or "".
std::string Foreign(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISLNK(st.st_mode)) return "a link";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_uid != ::geteuid()) return "another user's file";
    return "";
}

}  // namespace

// Only a lock file of this user's is ever opened, locked or unlinked: the name is looked at first
// (a device is never opened), what was opened is looked at again, and the lock counts only while
// the name still holds the file it was taken on. Whatever else stands there is refused and left
// as it is, so no job can unlink a file another has just made and locked.
StagingLock::StagingLock(const fs::path& staging) : path_(fs::path(staging.string() + ".lock")) { Take(); }

void StagingLock::Take() {
    const auto refuse = [&](const std::string& what) {
        refusal_ = what + " stands at its name and is left as it is";
        error_ = std::make_error_code(std::errc::operation_not_supported);
    };
    // The file goes when its lock is let go, so a lock taken on a file that has just gone (or
    // been made anew) is not the lock: try again on the one the name holds now.
    for (int attempt = 0; attempt < 64; ++attempt) {
        struct stat named {};
        if (::lstat(path_.c_str(), &named) == 0) {
            if (const std::string what = Foreign(named); !what.empty()) return refuse(what);
        } else if (errno != ENOENT) {
            error_.assign(errno, std::generic_category());
            return;
        }
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd < 0) {
            const int code = errno;
            if (code == ENOENT) continue;  // let go by its holder between the two steps
            struct stat now {};
            if (::lstat(path_.c_str(), &now) == 0) {
                const std::string what = Foreign(now);
                if (!what.empty()) return refuse(what);
                if (code == EACCES) return refuse("a file this user may not open");
            }
            error_.assign(code, std::generic_category());
            return;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0) {
            error_.assign(errno, std::generic_category());
            ::close(fd);
            return;
        }
        if (const std::string what = Foreign(held); !what.empty()) {
            ::close(fd);
            return refuse(what);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::close(fd);
            if (code == EWOULDBLOCK) busy_ = true;
            else error_.assign(code, std::generic_category());
            return;
        }
        if (::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            dev_ = held.st_dev;
            ino_ = held.st_ino;
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
    busy_ = true;
}

StagingLock::~StagingLock() {
    if (fd_ < 0) return;
    // Unlinked while still locked, so a job that opened it meanwhile finds the name changed
    // once it gets the lock; and only while the name holds the file this job locked.
    struct stat named {};
    if (::lstat(path_.c_str(), &named) == 0 && named.st_dev == dev_ && named.st_ino == ino_) ::unlink(path_.c_str());
    ::close(fd_);
}

bool StagingBusy(const fs::path& staging) {
    const fs::path lock(staging.string() + ".lock");
    struct stat st {};
    if (::lstat(lock.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    const bool busy = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
                      errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

}  // namespace Launcher

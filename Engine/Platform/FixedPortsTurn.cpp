#include "Engine/Platform/FixedPortsTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "Engine/Platform/Util.h"

namespace Vorn::Util {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The descriptor a parent lent, when it is one of the lock file itself; else -1.
int LentDescriptor(const std::string& path) {
    const std::optional<std::string> text = GetEnv(kFixedPortsFdVariable);
    if (!text) return -1;
    int fd = -1;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), fd);
    if (ec != std::errc() || end != text->data() + text->size() || fd < 0) return -1;
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::lstat(path.c_str(), &named) != 0 ||
        !SameFile(held, named))
        return -1;
    // Not handed on further: a grandchild waits for its own turn.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// Opens the lock file (made when nothing is there), or -1 with the reason.
int OpenLockFile(const std::string& path, std::string& refusal) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat named {};
        const bool there = ::lstat(path.c_str(), &named) == 0;
        if (there && !S_ISREG(named.st_mode)) {
            refusal = path + " is not a regular file; it is left as it is";
            return -1;
        }
        // Never O_CREAT on a file that is there: in /tmp that would fail on another user's file.
        const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (there ? 0 : O_CREAT | O_EXCL);
        const int fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0) {
            if (errno == EEXIST || errno == ENOENT) continue;  // made or taken away meanwhile
            refusal = "cannot open " + path + ": " + std::strerror(errno);
            return -1;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            refusal = path + " is not a regular file; it is left as it is";
            return -1;
        }
        return fd;
    }
    refusal = path + " keeps changing";
    return -1;
}

bool Lock(int fd, int how) {
    while (::flock(fd, how) != 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

FixedPortsTurn::FixedPortsTurn(const std::function<void()>& waiting, const std::string& path) {
    if (const int lent = LentDescriptor(path); lent >= 0 && Lock(lent, LOCK_EX)) {
        fd_ = lent;
        return;
    }
    const int fd = OpenLockFile(path, refusal_);
    if (fd < 0) return;
    if (!Lock(fd, LOCK_EX | LOCK_NB)) {
        if (errno != EWOULDBLOCK) {
            refusal_ = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return;
        }
        if (waiting) waiting();
        if (!Lock(fd, LOCK_EX)) {
            refusal_ = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return;
        }
    }
    fd_ = fd;
}

FixedPortsTurn::~FixedPortsTurn() {
    if (fd_ >= 0) ::close(fd_);  // the last descriptor of the lock's file lets the turn go
}

}  // namespace Vorn::Util

#include "Engine/Platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Vorn::Util {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> failNextReplace{false};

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

// Closes a descriptor once, keeping errno of the caller.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string RandomTag() {
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<uint64_t> counter{0};
        const uint64_t v = (uint64_t(::getpid()) << 32) ^ uint64_t(::time(nullptr)) ^ (counter++ * 0x9E3779B97F4A7C15ull);
        std::memcpy(bytes, &v, sizeof bytes);
    }
    static const char hex[] = "0123456789abcdef";
    std::string tag;
    for (unsigned char b : bytes) {
        tag += hex[b >> 4];
        tag += hex[b & 15];
    }
    return tag;
}

std::string TemporaryName(const std::string& name) {
    // Long names are cut so the temporary still fits a file name.
    return "." + name.substr(0, 200) + "." + RandomTag() + ".tmp";
}

// Whether `name` is exactly what TemporaryName makes for `target`.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
    const std::string head = "." + target.substr(0, 200) + ".";
    const std::string tail = ".tmp";
    if (name.size() != head.size() + 16 + tail.size()) return false;
    if (name.compare(0, head.size(), head) != 0 || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = head.size(); i < head.size() + 16; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
    return true;
}

// A temporary this young may belong to a writer that has created it and not yet locked it, or to
// a caller of WriteTemporaryBeside about to rename it.
constexpr time_t kStaleSeconds = 10;

void RemoveStaleIn(int folder, const std::string& target) {
    const int listFd = ::dup(folder);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!IsTemporaryOf(name, target)) continue;
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now.tv_sec - st.st_mtim.tv_sec < kStaleSeconds) continue;
        stale.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        // A live writer holds its temporary locked until the rename; a killed one holds nothing.
        Fd file;
        file.fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0 || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
        struct stat held {}, named {};
        if (::fstat(file.fd, &held) != 0 || ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (held.st_dev == named.st_dev && held.st_ino == named.st_ino && S_ISREG(named.st_mode))
            ::unlinkat(folder, name.c_str(), 0);
    }
}

// For tests: VORN_PAUSE_BEFORE_REPLACE naming a target's file name stops its writer between the
// complete temporary and the rename, so a test can kill it there.
void PauseBeforeReplaceForTesting(const fs::path& path) {
    const char* name = std::getenv("VORN_PAUSE_BEFORE_REPLACE");
    if (!name || path.filename().string() != name) return;
    std::fprintf(stdout, "paused before replacing %s\n", path.string().c_str());
    std::fflush(stdout);
    for (;;) ::pause();
}

// Creates, fills and flushes a fresh file in the open folder, locked while its descriptor is open
// (which goes to `held` when given, else is closed). Returns 0 or an errno; on failure nothing is
// left behind.
int WriteFresh(int folder, const std::string& name, const std::string& contents, int mode, Fd* held) {
    Fd file;
    const int createMode = mode == kUmaskMode ? 0666 : (mode & 07777 & ~S_ISUID & ~S_ISGID);
    for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
        file.fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (file.fd < 0 && errno != EINTR) return errno;
    }
    if (file.fd < 0) return EEXIST;
    while (::flock(file.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    int err = 0;
    if (mode != kUmaskMode && ::fchmod(file.fd, static_cast<mode_t>(createMode)) != 0) err = errno;
    if (err == 0) err = WriteAll(file.fd, contents.data(), contents.size());
    if (err == 0 && ::fsync(file.fd) != 0) err = errno;
    if (err == 0 && held) {
        held->fd = file.fd;
        file.fd = -1;
        return 0;
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) ::unlinkat(folder, name.c_str(), 0);
    return err;
}

// Opens the folder a target lives in, creating it first.
int OpenFolder(const fs::path& path, Fd& folder) {
    const fs::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);  // a real problem shows when the folder is opened
    }
    folder.fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder.fd < 0 ? errno : 0;
}

// Creates a fresh temporary in the folder under a name no one else holds.
int CreateTemporary(int folder, const fs::path& path, const std::string& contents, int mode, std::string& name,
                    Fd* held = nullptr) {
    const std::string base = path.filename().string();
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = TemporaryName(base);
        const int err = WriteFresh(folder, name, contents, mode, held);
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

// A folder needs no look first: rename(2) never replaces one by a file.
AtomicResult Refused(const fs::path& path) {
    AtomicResult r;
    const std::string why = NotOurs(path, &r.code);
    if (why.empty() || r.code == EISDIR) return {};
    r.stage = AtomicStage::Write;
    r.message = why;
    return r;
}

}  // namespace

std::string NotOurs(const fs::path& path, int* code) {
    struct stat st {};
    if (code) *code = 0;
    if (::stat(path.c_str(), &st) != 0) return "";  // nothing there, or a link to nothing
    const char* kind = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device node"
                       : S_ISSOCK(st.st_mode)                      ? "a socket"
                                                                   : nullptr;
    if (S_ISDIR(st.st_mode)) {
        if (code) *code = EISDIR;
        return std::strerror(EISDIR);
    }
    if (kind) {
        if (code) *code = ENOTSUP;
        return std::string(kind) + " is there, not a file; left as it is";
    }
    // A link is replaced itself, so only a file standing there in its own name must be ours.
    struct stat own {};
    if (::lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode) && own.st_uid != ::geteuid()) {
        if (code) *code = EPERM;
        return "the file there is another user's; left as it is";
    }
    return "";
}

bool RemoveOwnFile(const fs::path& path) {
    if (!NotOurs(path).empty()) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

AtomicResult WriteTemporaryBeside(const fs::path& path, const std::string& contents, fs::path& temporary, int mode) {
    if (AtomicResult refused = Refused(path); !refused.Ok()) return refused;
    Fd folder;
    if (int err = OpenFolder(path, folder)) return Fail(AtomicStage::Write, err);
    std::string name;
    if (int err = CreateTemporary(folder.fd, path, contents, mode, name)) return Fail(AtomicStage::Write, err);
    temporary = path.parent_path() / name;
    return {};
}

AtomicResult ReplaceFileAtomic(const fs::path& path, const std::string& contents, int mode) {
    const std::string target = path.filename().string();
    if (target.empty() || target == "." || target == "..") return Fail(AtomicStage::Write, EISDIR);
    if (AtomicResult refused = Refused(path); !refused.Ok()) return refused;
    Fd folder;
    if (int err = OpenFolder(path, folder)) return Fail(AtomicStage::Write, err);
    std::string name;
    Fd held;  // the temporary stays locked until it has its final name
    if (int err = CreateTemporary(folder.fd, path, contents, mode, name, &held)) return Fail(AtomicStage::Write, err);
    PauseBeforeReplaceForTesting(path);

    // rename(2) replaces a link at the target itself, never the file it names.
    const int renamed = failNextReplace.exchange(false)
                            ? ::renameat2(folder.fd, name.c_str(), folder.fd, target.c_str(), RENAME_NOREPLACE)
                            : ::renameat(folder.fd, name.c_str(), folder.fd, target.c_str());
    if (renamed != 0) {
        const int err = errno;
        ::unlinkat(folder.fd, name.c_str(), 0);
        return Fail(AtomicStage::Replace, err);
    }
    // The new contents are in place; flushing the folder only makes the new name durable, so a
    // folder that cannot be synced (some file systems refuse) is no failure.
    ::fsync(folder.fd);
    // What writers killed between their temporary and its rename left of this file goes now.
    RemoveStaleIn(folder.fd, target);
    return {};
}

void RemoveStaleTemporaries(const fs::path& path) {
    const std::string target = path.filename().string();
    if (target.empty() || target == "." || target == "..") return;
    const fs::path parent = path.parent_path();
    Fd folder;
    folder.fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0) RemoveStaleIn(folder.fd, target);
}

fs::path KeepDamaged(const fs::path& path, const std::string* bytes, std::string* error) {
    fs::path copy = path;
    copy += ".damaged";
    if (bytes) {
        const AtomicResult r = ReplaceFileAtomic(copy, *bytes);
        if (!r.Ok()) {
            if (error) *error = r.message;
            return {};
        }
        return copy;
    }
    for (const fs::path& end : {path, copy}) {
        if (std::string refusal = NotOurs(end); !refusal.empty()) {
            if (error) *error = refusal;
            return {};
        }
    }
    std::error_code ec;
    fs::rename(path, copy, ec);
    if (ec) {
        if (error) *error = ec.message();
        return {};
    }
    return copy;
}

std::string ReportDamagedSave(const fs::path& path, const std::string* bytes, const std::string& log,
                              const std::string& what, const std::string& damage, bool* kept) {
    if (kept) *kept = false;
    if (!NotOurs(path).empty()) return "";
    std::string error;
    const fs::path copy = KeepDamaged(path, bytes, &error);
    if (kept) *kept = !copy.empty();
    const std::string line = log + ": the " + what + " " + path.string() + " is damaged (" + damage + "); " +
                             (copy.empty() ? "it could not be kept: " + error : "kept as " + copy.string()) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (copy.empty()) return "Your " + what + " was damaged.";
    return "Your " + what + " was damaged. A copy is kept as " + copy.filename().string() + ".";
}

void FailNextReplaceForTesting() { failNextReplace.store(true); }

bool WriteFileAtomic(const fs::path& path, const std::string& contents, std::string* error, int mode) {
    AtomicResult r = ReplaceFileAtomic(path, contents, mode);
    if (error) *error = r.message;
    return r.Ok();
}

AtomicResult ReplaceCappedFileAtomic(const fs::path& path, const std::string& contents, uint64_t cap, int mode) {
    if (contents.size() <= cap) return ReplaceFileAtomic(path, contents, mode);
    AtomicResult r;
    r.stage = AtomicStage::Write;
    r.code = EFBIG;
    r.message = "larger than " + std::to_string(cap) + " bytes, more than is read back; the last one saved is kept";
    return r;
}

bool WriteCappedFileAtomic(const fs::path& path, const std::string& contents, uint64_t cap, std::string* error, int mode) {
    AtomicResult r = ReplaceCappedFileAtomic(path, contents, cap, mode);
    if (error) *error = r.message;
    return r.Ok();
}

std::string NamedOutputRefusal(const fs::path& path, int* code) {
    int none = 0;
    int& error = code ? *code : none;
    error = 0;
    const auto refuse = [&](int e, const std::string& why) {
        error = e;
        return why.empty() ? std::string(std::strerror(e)) : why;
    };
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return refuse(EISDIR, "");
    // Said for the name itself, which no folder made for it would mend.
    if (name.size() > NAME_MAX) return refuse(ENAMETOOLONG, "");
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return refuse(ELOOP, "a link is there, not a file; never written through");
        if (S_ISFIFO(st.st_mode)) return refuse(ENOTSUP, "a named pipe is there, not a file; left as it is");
        if (S_ISSOCK(st.st_mode)) return refuse(ENOTSUP, "a socket is there, not a file; left as it is");
        if (S_ISDIR(st.st_mode)) return refuse(EISDIR, "");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return ::access(path.c_str(), W_OK) == 0 ? "" : refuse(errno, "");
        if (st.st_uid != ::geteuid()) return refuse(EPERM, "the file there is another user's; left as it is");
    } else if (errno != ENOENT) {
        return refuse(errno, "");
    }
    // A new file or a replacement is a new name in the folder, which must be there and writable.
    const fs::path parent = path.parent_path();
    const char* folder = parent.empty() ? "." : parent.c_str();
    if (::stat(folder, &st) != 0) return refuse(errno, "");
    if (!S_ISDIR(st.st_mode)) return refuse(ENOTDIR, "");
    return ::access(folder, W_OK) == 0 ? "" : refuse(errno, "");
}

namespace {

// A device node named as an output is written as a shell redirection writes it: opened as it is,
// never made, truncated, replaced or removed.
AtomicResult WriteIntoDevice(const fs::path& path, const std::string& contents) {
    Fd device;
    device.fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (device.fd < 0) return Fail(AtomicStage::Write, errno);
    struct stat st {};
    if (::fstat(device.fd, &st) != 0) return Fail(AtomicStage::Write, errno);
    if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) return Fail(AtomicStage::Write, EAGAIN);  // changed under us
    if (int err = WriteAll(device.fd, contents.data(), contents.size())) return Fail(AtomicStage::Write, err);
    const int fd = device.fd;
    device.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return Fail(AtomicStage::Write, errno);
    return {};
}

}  // namespace

namespace {

// The look every named output gets as it is written: its refusal, if any, and whether a device
// node stands at the path (written into in place).
AtomicResult LookAtNamedOutput(const fs::path& path, bool& device) {
    AtomicResult look;
    if (std::string why = NamedOutputRefusal(path, &look.code); !why.empty()) {
        look.stage = AtomicStage::Write;
        look.message = why;
        return look;
    }
    struct stat st {};
    device = ::lstat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
    return look;
}

}  // namespace

AtomicResult WriteNamedOutputFile(const fs::path& path, const std::string& contents) {
    bool device = false;
    if (AtomicResult look = LookAtNamedOutput(path, device); !look.Ok()) return look;
    if (device) return WriteIntoDevice(path, contents);
    // A link planted since the look is replaced itself by the rename, never written through.
    return ReplaceFileAtomic(path, contents);
}

bool WriteNamedOutput(const fs::path& path, const std::string& contents, std::string* error) {
    const AtomicResult r = WriteNamedOutputFile(path, contents);
    if (error) *error = r.message;
    return r.Ok();
}

NamedOutputStream::~NamedOutputStream() {
    if (fd_ >= 0) ::close(fd_);
}

AtomicResult NamedOutputStream::Open(const fs::path& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = path;
    failed_ = {};
    device_ = false;
    bool device = false;
    if (AtomicResult look = LookAtNamedOutput(path, device); !look.Ok()) return look;
    if (device) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return Fail(AtomicStage::Write, errno);
        device_ = true;
        return {};
    }
    Fd folder;
    const fs::path parent = path.parent_path();
    folder.fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) return Fail(AtomicStage::Write, errno);
    std::string name;
    Fd file;
    if (int err = CreateTemporary(folder.fd, path, "", kUmaskMode, name, &file)) return Fail(AtomicStage::Write, err);
    PauseBeforeReplaceForTesting(path);
    // rename(2) replaces a link at the target itself, never the file it names.
    const std::string target = path.filename().string();
    if (::renameat(folder.fd, name.c_str(), folder.fd, target.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(folder.fd, name.c_str(), 0);
        return Fail(AtomicStage::Replace, err);
    }
    RemoveStaleIn(folder.fd, target);
    fd_ = std::exchange(file.fd, -1);
    return {};
}

void NamedOutputStream::Append(const std::string& bytes) {
    if (fd_ < 0 || !failed_.Ok()) return;
    if (int err = WriteAll(fd_, bytes.data(), bytes.size())) failed_ = Fail(AtomicStage::Write, err);
}

AtomicResult NamedOutputStream::Finish() {
    if (fd_ < 0) return failed_;
    if (failed_.Ok() && !device_ && ::fsync(fd_) != 0) failed_ = Fail(AtomicStage::Write, errno);
    struct stat held {};
    const bool known = ::fstat(fd_, &held) == 0;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && failed_.Ok() && errno != EINTR) failed_ = Fail(AtomicStage::Write, errno);
    // Only the file made here goes: whatever has taken the name since is left as it is.
    struct stat named {};
    if (!failed_.Ok() && !device_ && known && ::lstat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(path_.c_str());
    return failed_;
}

}  // namespace Vorn::Util

#pragma once
// File work the Launcher needs beside its library: the SHA-256 of a file on disk and a
// recursive folder copy.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Launcher {

// The SHA-256 of the file's bytes as 64 lower-case hex digits, read 64 KiB at a time; empty when
// the file cannot be opened or a read fails (an empty text never matches a listed hash).
std::string FileSha256(const std::filesystem::path& path);

// Copies one file's bytes over the target (created, or emptied first; a link there is refused),
// keeping the source's permission bits. The error is the system's own (no_space_on_device for a
// full disk); a failed copy leaves no target behind.
void CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target, std::error_code& error);

// Copies a file or folder tree. Existing files are never overwritten: the first error (an
// existing target file gives file_exists) ends the copy and what was copied before stays.
// A regular file copied onto an existing folder goes into it under its own name; links are
// recreated as links; devices, pipes and the like give operation_not_supported.
void CopyTree(const std::filesystem::path& source, const std::filesystem::path& target, std::error_code& error);

// The lock on a build's staging folder ("<staging>.lock" beside it), so that of two Launchers
// installing one build into one games folder only one assembles it. The kernel lets it go when
// its process ends, however it ends; the file goes when the lock is let go. The lock needs only
// a read descriptor. Anything at the name other than a file of this user's (a folder, a link, a
// pipe, a device, a socket, another user's file or one this user may not open) is refused and
// left as it is.
class StagingLock {
public:
    // Tries once, without waiting.
    explicit StagingLock(const std::filesystem::path& staging);
    ~StagingLock();
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    bool Busy() const { return busy_; }  // another job holds it
    const std::error_code& Error() const { return error_; }  // why it could not be tried
    // What stood at the name when that was the reason ("" otherwise).
    const std::string& Refusal() const { return refusal_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    void Take();

    std::filesystem::path path_;
    int fd_ = -1;
    bool busy_ = false;
    std::error_code error_;
    std::string refusal_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// Whether a job (of this Launcher or another) holds the staging folder's lock now.
bool StagingBusy(const std::filesystem::path& staging);

}  // namespace Launcher

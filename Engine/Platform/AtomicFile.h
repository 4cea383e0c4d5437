#pragma once
// Whole-file replacement that never leaves a torn file behind and never writes through a link.
//
//   ReplaceFileAtomic   write a fresh temporary beside <name>, flush it, rename it over <name>,
//                       flush the folder; tells which stage failed and the system's error text
//   WriteFileAtomic     the same, as true/false and an optional error text
//   WriteTemporaryBeside the first half alone, for callers that stage several files first
//   WriteNamedOutputFile an output the user named: looked at itself first (NamedOutputRefusal);
//                       a device node there is written into in place, as a shell redirection
//   NamedOutputStream   such an output written as the run goes and read while it is (a trace)
//

// The temporary is a new name in the target's folder ("." + name + "." + random + ".tmp"),
// created exclusively without following links, so nothing planted there is ever opened. A target
// that is itself a link is replaced by the new file; the file the link names is left alone.
// A writer holds its temporary locked until the rename. A temporary a killed writer left behind
// (of exactly that form for that target, a file of this user, unlocked, untouched for 10 s) is
// removed by the next replacement of the same target, or by RemoveStaleTemporaries.
// What the program does not own is never replaced: a folder, a device node, a socket (or a link
// to one) or another user's file at the target fails the write, the thing left as it is.
#include <cstdint>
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

// The file mode of a replacement: kUmaskMode is 0666 less the process's umask; any other value is
// set exactly on the new file before a byte is written (0600 for files holding a credential).
inline constexpr int kUmaskMode = -1;

// Why what stands at `path` is not the program's to replace, keep aside or remove: "" when it is
// (nothing, a regular file of this user, a pipe, a link to one of these or a dangling link); else
// the reason as a writer's failure shows it ("a device node is there, not a file; left as it is").
// A folder's reason is the system's own "Is a directory".
std::string NotOurs(const std::filesystem::path& path, int* code = nullptr);

// Removes the file at `path` when it is the program's (see NotOurs); true when nothing is left there
// that the program owns. A device, socket or folder there stays as it is.
bool RemoveOwnFile(const std::filesystem::path& path);

// Safe to call from any thread; keeps no shared state. The parent folders are created first
// (a failure there shows up as a failed write).
AtomicResult ReplaceFileAtomic(const std::filesystem::path& path, const std::string& contents, int mode = kUmaskMode);

// True when the file was replaced. On failure the old file is left as it was and, when
// `error` is given, it receives the system's error text.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& contents, std::string* error = nullptr,
                     int mode = kUmaskMode);

// The same for a file the program reads back only up to `cap` bytes (a save, settings, a layout):
// contents larger than that are never written, since the next start would set the program's own
// file aside as damaged and lose it. The file keeps what it held; the failure is a Write with
// EFBIG and the message "larger than <cap> bytes, more than is read back; the last one saved is kept".
AtomicResult ReplaceCappedFileAtomic(const std::filesystem::path& path, const std::string& contents, uint64_t cap,
                                     int mode = kUmaskMode);
bool WriteCappedFileAtomic(const std::filesystem::path& path, const std::string& contents, uint64_t cap,
                           std::string* error = nullptr, int mode = kUmaskMode);

// An output the user named (an option's value, a game's argument, a benchmark's variable), looked
// at itself and never through a link: "" when it can be written, else the reason and, in `code`,
// its errno. Refused: a link, a pipe, a socket, a folder, another user's file, a missing folder,
// a name longer than the system takes and a file or folder this process cannot write. A device node is taken: it is written into in
// place, as a shell redirection would.
std::string NamedOutputRefusal(const std::filesystem::path& path, int* code = nullptr);

// Writes an output the user named: refused as NamedOutputRefusal says (its folder is never made);
// a device node is written into in place, never replaced or removed; anything else is replaced
// as ReplaceFileAtomic does, so a failure (a full disk) leaves nothing new at the path.
AtomicResult WriteNamedOutputFile(const std::filesystem::path& path, const std::string& contents);

// WriteNamedOutputFile as true/false and an optional error text.
bool WriteNamedOutput(const std::filesystem::path& path, const std::string& contents, std::string* error = nullptr);

// An output the user named that grows as the run goes and is read at its path meanwhile (a trace a
// tool follows). Open looks at it as NamedOutputRefusal does, then makes a new, empty file beside
// it and renames it into place at once, so a link or a second hard link there is replaced, never
// written through; a device node is written into in place. Each Append is written at once; the
// first that fails stops the writing and is kept. Finish flushes and closes the file and says that
// failure, taking the file it made away from the path, so a failed output leaves nothing there.
class NamedOutputStream {
public:
    NamedOutputStream() = default;
    ~NamedOutputStream();  // closes; what was written stays
    NamedOutputStream(const NamedOutputStream&) = delete;
    NamedOutputStream& operator=(const NamedOutputStream&) = delete;

    AtomicResult Open(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }
    void Append(const std::string& bytes);
    // Done on success, else the first failure; nothing when it was never opened.
    AtomicResult Finish();

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool device_ = false;
    AtomicResult failed_;
};

// A new, complete and flushed file beside `path` holding `contents`; its name goes to
// `temporary`. The caller renames it into place (or removes it). Stage is Write or Done.
AtomicResult WriteTemporaryBeside(const std::filesystem::path& path, const std::string& contents,
                                  std::filesystem::path& temporary, int mode = kUmaskMode);

// Removes the stale temporaries of `path` (see above) without writing it; for readers of saves.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// A save the game could not take whole is kept beside itself as "<name>.damaged" (the newest
// one replaces an older copy) before anything overwrites it. Copies the bytes given (the file
// as it was read) or, with none, moves the file there (for one too large to read, or a pipe); what
// the program does not own (NotOurs) is never moved. Returns the copy's path, or empty with the
// reason in `error`.
std::filesystem::path KeepDamaged(const std::filesystem::path& path, const std::string* bytes, std::string* error = nullptr);
// KeepDamaged for a game's save found damaged at start: logs "<log>: the <what> <path> is damaged
// (<damage>); kept as <copy>" to the error stream and returns the notice the game shows once,
// "Your <what> was damaged. A copy is kept as <name>.damaged."; `kept` tells whether the copy was made.
// A path holding what the program does not own gets neither line nor notice ("" back): the file is
// left as it is and the game's first save says once that it could not be written.
std::string ReportDamagedSave(const std::filesystem::path& path, const std::string* bytes, const std::string& log,
                              const std::string& what, const std::string& damage, bool* kept = nullptr);

// For tests: the next replace step of any thread refuses to overwrite an existing target, so it
// fails with the system's own EEXIST (as a file held open fails a replace elsewhere). One-shot.
void FailNextReplaceForTesting();

}  // namespace Vorn::Util

#pragma once
// File work the Launcher needs beside its library: the SHA-256 of a file on disk and a
// recursive folder copy.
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

}  // namespace Launcher

#include "Games/Launcher/Library/FileOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "Engine/Assets/Sha256.h"

namespace fs = std::filesystem;

namespace Launcher {

std::string FileSha256(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

}  // namespace Launcher

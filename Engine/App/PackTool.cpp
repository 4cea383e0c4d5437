#include "Engine/App/PackTool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>
#define ZSTD_STATIC_LINKING_ONLY  // the compressor's size estimate
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Engine/App/WorkPool.h"
#include "Engine/Platform/Ascii.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Package {

namespace fs = std::filesystem;

namespace {

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Pieces in which stored files are copied into the package.
constexpr size_t kCopyChunk = size_t(1) << 20;

// Writes the package through a buffer to one descriptor; the first failure's errno is kept and
// every write after it is skipped.
struct PackWriter {
    int fd = -1;
    uint64_t written = 0;
    int error = 0;
    std::string buffer;
    void Bytes(const char* data, size_t size) {
        written += size;
        if (buffer.size() + size > kBuffer) Flush();
        if (size >= kBuffer) Put(data, size);
        else buffer.append(data, size);
    }
    void Zeros(size_t count) {
        static const char zeros[32] = {};
        while (count > 0) {
            const size_t n = std::min(count, sizeof zeros);
            Bytes(zeros, n);
            count -= n;
        }
    }
    void Flush() {
        Put(buffer.data(), buffer.size());
        buffer.clear();
    }
    // The 32 bytes kept at the start for the header, once everything else is written.
    void Header(const std::string& header) {
        Flush();
        for (size_t done = 0; error == 0 && done < header.size();) {
            const ssize_t n = ::pwrite(fd, header.data() + done, header.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            else done += static_cast<size_t>(n);
        }
    }

private:
    static constexpr size_t kBuffer = size_t(1) << 20;
    void Put(const char* data, size_t size) {
        while (error == 0 && size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            else {
                data += n;
                size -= static_cast<size_t>(n);
            }
        }
    }
};

// Copies a stored file into the package; size gets the number of bytes copied.
bool CopyStored(const fs::path& path, PackWriter& writer, std::vector<char>& chunk, uint64_t& size) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    chunk.resize(kCopyChunk);
    size = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) {
            writer.Bytes(chunk.data(), static_cast<size_t>(got));
            size += static_cast<uint64_t>(got);
        }
    }
    return in.eof() && !in.bad();
}

// Formats that zstd cannot shrink.
bool Compressible(const fs::path& name) {
    const std::string ext = Vorn::Util::ToAsciiLower(name.extension().string());
    for (const char* stored : {".png", ".jpg", ".jpeg", ".ogg", ".mp3", ".webp", ".zip", ".vorn"}) {
        if (ext == stored) return false;
    }
    return true;
}

int Fail(const std::string& message) {
    std::cerr << "pack: " << message << std::endl;
    return 1;
}

struct ContextDeleter {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// The compressor's memory comes straight from the system and goes straight back, so what a
// finished compression held does not stay in the process once its reservation is given back.
constexpr size_t kMapHeader = 64;  // keeps the block aligned as zstd wants it

void* MapMemory(void*, size_t size) {
    const size_t total = size + kMapHeader;
    void* block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    *static_cast<size_t*>(block) = total;
    return static_cast<char*>(block) + kMapHeader;
}

void UnmapMemory(void*, void* address) {
    if (!address) return;
    char* block = static_cast<char*>(address) - kMapHeader;
    munmap(block, *reinterpret_cast<size_t*>(block));
}

constexpr int kLevel = 19;
// Level 19 sizes its match tables to the file: about 49 MB for a 3 MB file, so only one such
// compression fits the budget at a time. Capped, a compressor takes about 6 MB whatever the
// file's size and ten run at once, for about 1.5 % more bytes on large source text (next to
// nothing on the game folders) and a faster compression. The caps depend on nothing but the
// file, so a frame stays the same bytes whatever the workers and the budget.
constexpr unsigned kHashLogCap = 18, kChainLogCap = 20;

// Level 19's settings for a file of this size, with the tables capped.
ZSTD_compressionParameters CompressorParams(uint64_t fileSize) {
    ZSTD_compressionParameters params = ZSTD_getCParams(kLevel, fileSize, 0);
    params.hashLog = std::min(params.hashLog, kHashLogCap);
    params.chainLog = std::min(params.chainLog, kChainLogCap);
    return params;
}

// One compressible entry as a worker leaves it for the writer.
struct Squeezed {
    std::string file;  // the file as read; what goes into the package unless it was squeezed
    std::unique_ptr<char[]> packed;  // the frame, when squeezed
    size_t packedSize = 0;
    uint64_t size = 0;  // the file's own size
    uint32_t method = 0;
    std::string error;  // the failure line, without "pack: "
};

// The line that shows how far a run has got, when standard error is a terminal.
struct Progress {
    using Clock = std::chrono::steady_clock;
    bool on = false, shown = false;
    size_t total = 0, done = 0;
    uint64_t in = 0, out = 0;
    Clock::time_point start = Clock::now(), last{};
    void Show(bool now = false) {
        if (!on) return;
        const Clock::time_point t = Clock::now();
        if (!now && t - last < std::chrono::milliseconds(100)) return;
        last = t;
        std::fprintf(stderr, "\r\033[KPacking %zu of %zu files, %.1f MB in, %.1f MB out, %.1f s", done, total,
                     in / 1048576.0, out / 1048576.0, std::chrono::duration<double>(t - start).count());
        std::fflush(stderr);
        shown = true;
    }
    void Clear() {
        if (!shown) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown = false;
    }
};

// The folders an output needed that were not there, made for it; unless kept, each is taken away
// again (the deepest first, and only while empty).
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
    }

    // Makes `folder` and the folders above it that are not there; 0 or the errno of the first
    // that could not be made. What stands on the way (a link, even one to nothing) is never
    // made over.
    int Make(const fs::path& folder) {
        std::vector<fs::path> missing;
        struct stat st {};
        for (fs::path at = folder; !at.empty() && ::lstat(at.c_str(), &st) != 0; at = at.parent_path()) {
            if (errno != ENOENT) return errno;
            missing.push_back(at);
            if (at == at.parent_path()) break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (::mkdir(it->c_str(), 0777) != 0) return errno;
            made_.push_back(*it);
        }
        return 0;
    }
    void Keep() { made_.clear(); }

private:
    std::vector<fs::path> made_;
};

}  // namespace

size_t PackCompressorBytes(uint64_t fileSize) {
    return ZSTD_estimateCCtxSize_usingCParams(CompressorParams(fileSize));
}

size_t PackMemoryBudget() {
    constexpr size_t kBudget = size_t(64) << 20;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kBudget;
    return std::min(kBudget, size_t(pages) * size_t(pageSize) / 4);
}

int WriteArchive(const fs::path& folder, const fs::path& output) {
    return WriteArchive(folder, output, Vorn::App::ToolThreads());
}

int WriteArchive(const fs::path& folder, const fs::path& output, int threads) {
    return WriteArchive(folder, output, threads, PackMemoryBudget());
}

int WriteArchive(const fs::path& folder, const fs::path& output, int threads, size_t memoryBudget) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Fail("no folder " + folder.string());

    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (it->path().filename().string().starts_with(".")) continue;
        names.push_back(it->path().lexically_relative(folder).generic_string());
    }
    if (ec) return Fail("cannot list " + folder.string() + ": " + ec.message());
    std::sort(names.begin(), names.end());  // byte order, as the reader checks

    // The output is looked at itself, never through a link, as every output the user names is. The
    // folders it needs that are not there are made, and taken away again when no package comes of
    // it. A device node is written into in place; anything else is a fresh temporary beside the
    // output, renamed over it at the end.
    const auto cannot = [&](int code, const std::string& why) {
        return Fail("cannot write " + output.string() + ": " + (why.empty() ? std::string(std::strerror(code)) : why));
    };
    MadeFolders made;
    int refusedCode = 0;
    std::string why = Vorn::Util::NamedOutputRefusal(output, &refusedCode);
    if (!why.empty() && refusedCode == ENOENT) {
        // Its folder is not there: made, then the output looked at again.
        if (const int err = made.Make(output.parent_path()); err != 0 && err != EEXIST && err != ENOTDIR)
            return cannot(err, "");  // a read-only disk, no right to write there
        why = Vorn::Util::NamedOutputRefusal(output, &refusedCode);
    }
    if (!why.empty()) return cannot(refusedCode, why);
    struct stat at {};
    const bool device = ::lstat(output.c_str(), &at) == 0 && (S_ISCHR(at.st_mode) || S_ISBLK(at.st_mode));
    fs::path temporary;
    PackWriter writer;
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{writer.fd};
    if (device) {
        writer.fd = ::open(output.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (writer.fd < 0) return cannot(errno, "");
    } else {
        // Made new, exclusively and without following links, so nothing planted is written through.
        const Vorn::Util::AtomicResult made = Vorn::Util::WriteTemporaryBeside(output, "", temporary);
        if (!made.Ok()) return cannot(made.code, made.message);
        writer.fd = ::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (writer.fd < 0) {
            const int err = errno;
            fs::remove(temporary, ec);
            return cannot(err, "");
        }
        ::flock(writer.fd, LOCK_EX);  // a live writer's temporary is never taken for a stale one
    }
    Progress progress;
    progress.on = isatty(STDERR_FILENO) != 0;
    progress.total = names.size();
    const auto failed = [&](const std::string& message) {
        progress.Clear();
        if (!temporary.empty()) fs::remove(temporary, ec);
        return Fail(message);
    };
    const auto writeFailed = [&] {
        progress.Clear();
        if (!temporary.empty()) fs::remove(temporary, ec);
        return cannot(writer.error, "");
    };
    writer.Zeros(32);
    progress.Show(true);

    // Workers read and compress the compressible files; this thread writes every entry in
    // order, copying stored files itself. Every compression makes its own context with the same
    // settings, so a frame is the same bytes whichever worker made it, and holds its share of
    // the memory budget only while it runs.
    std::vector<size_t> jobName;
    for (size_t i = 0; i < names.size(); ++i) {
        if (Compressible(names[i])) jobName.push_back(i);
    }
    threads = std::max(1, std::min<int>(threads, static_cast<int>(std::max<size_t>(jobName.size(), 1))));
    Vorn::App::MemoryBudget budget(memoryBudget);
    std::vector<Squeezed> results(jobName.size());
    const auto squeeze = [&](int, size_t job) {
        const std::string& name = names[jobName[job]];
        Squeezed& r = results[job];
        if (!Vorn::Util::ReadWholeFile(folder / name, r.file)) {
            r.error = "cannot read " + name;
            return;
        }
        r.size = r.file.size();
        if (r.file.empty()) return;
        const ZSTD_compressionParameters params = CompressorParams(r.file.size());
        const size_t need = ZSTD_estimateCCtxSize_usingCParams(params);
        budget.Reserve(need);
        const ZSTD_customMem memory{MapMemory, UnmapMemory, nullptr};
        std::unique_ptr<ZSTD_CCtx, ContextDeleter> context(ZSTD_createCCtx_advanced(memory));
        size_t length = 0;
        const size_t bound = ZSTD_compressBound(r.file.size());
        // Left uninitialised: only the pages the frame fills are ever touched.
        if (context) r.packed.reset(new (std::nothrow) char[bound]);
        const bool ready = context && r.packed;
        if (ready) {
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kLevel);
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, 1);
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_hashLog, static_cast<int>(params.hashLog));
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_chainLog, static_cast<int>(params.chainLog));
            length = ZSTD_compress2(context.get(), r.packed.get(), bound, r.file.data(), r.file.size());
        }
        context.reset();
        budget.Give(need);
        if (!ready) {
            r.error = name + ": out of memory";
            return;
        }
        if (ZSTD_isError(length)) {
            r.error = name + ": " + ZSTD_getErrorName(length);
            return;
        }
        if (length < r.file.size() - r.file.size() / 33) {
            r.packedSize = length;
            r.method = 1;
            std::string().swap(r.file);
            return;
        }
        r.packed.reset();
    };
    // Two entries per worker: one being compressed, one finished and waiting its turn.
    std::optional<Vorn::App::WorkPool> pool;
    if (!jobName.empty()) pool.emplace(threads, jobName.size(), 2 * static_cast<size_t>(threads), squeeze);

    std::string table;
    uint64_t total = 0;
    size_t squeezed = 0, job = 0;
    std::vector<char> chunk;
    for (const std::string& name : names) {
        writer.Zeros((16 - writer.written % 16) % 16);
        const uint64_t offset = writer.written;
        uint64_t size = 0, storedSize = 0;
        uint32_t method = 0;
        if (job < jobName.size() && &names[jobName[job]] == &name) {
            while (!pool->WaitFor(job, std::chrono::milliseconds(100))) progress.Show();
            Squeezed& r = results[job];
            if (!r.error.empty()) return failed(r.error);
            if (r.method == 1) writer.Bytes(r.packed.get(), r.packedSize);
            else writer.Bytes(r.file.data(), r.file.size());
            size = r.size;
            storedSize = r.method == 1 ? r.packedSize : r.file.size();
            method = r.method;
            squeezed += method;
            std::string().swap(r.file);
            r.packed.reset();
            pool->Release(job++);
        } else {
            // Stored whatever its size: copied through in pieces.
            if (!CopyStored(folder / name, writer, chunk, size)) return failed("cannot read " + name);
            storedSize = size;
        }
        if (writer.error) return writeFailed();
        PutU64(table, offset);
        PutU64(table, storedSize);
        PutU64(table, size);
        PutU32(table, method);
        PutU32(table, static_cast<uint32_t>(name.size()));
        table += name;
        total += size;
        ++progress.done;
        progress.in += size;
        progress.out += storedSize;
        progress.Show();
    }
    pool.reset();
    writer.Zeros((16 - writer.written % 16) % 16);
    const uint64_t tableOffset = writer.written;
    writer.Bytes(table.data(), table.size());

    std::string header = "VORN";
    PutU32(header, 1);
    PutU32(header, static_cast<uint32_t>(names.size()));
    PutU32(header, 0);
    PutU64(header, tableOffset);
    PutU64(header, table.size());
    writer.Header(header);
    if (writer.error == 0 && !device && ::fsync(writer.fd) != 0) writer.error = errno;
    const int fd = std::exchange(writer.fd, -1);
    if (::close(fd) != 0 && writer.error == 0 && errno != EINTR) writer.error = errno;
    if (writer.error) return writeFailed();

    progress.Clear();
    if (!device) {
        // rename(2) replaces a link planted since the look itself, never the file it names.
        if (::rename(temporary.c_str(), output.c_str()) != 0) {
            const int err = errno;
            fs::remove(temporary, ec);
            return cannot(err, "");
        }
        Vorn::Util::RemoveStaleTemporaries(output);
    }

    made.Keep();
    std::cout << "Packed " << names.size() << " files (" << squeezed << " squeezed), " << total / 1024 << " KB into "
              << output.filename().string() << ", " << (tableOffset + table.size()) / 1024 << " KB" << std::endl;
    return 0;
}

}  // namespace Vorn::Package

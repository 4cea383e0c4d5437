#include "Engine/App/PackTool.h"

#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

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

struct PackWriter {
    std::ofstream& out;
    uint64_t written = 0;
    void Bytes(const char* data, size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        written += size;
    }
    void Zeros(size_t count) {
        static const char zeros[32] = {};
        while (count > 0) {
            const size_t n = std::min(count, sizeof zeros);
            Bytes(zeros, n);
            count -= n;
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
    std::string ext = name.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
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

}  // namespace

int WriteArchive(const fs::path& folder, const fs::path& output) {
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

    if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);  // errors show up at the write
    fs::path temporary = output;
    temporary += ".tmp";
    // Entries go straight to the temporary file and the table follows them, so memory holds
    // one file at a time whatever the folder's size. The header is written last, over the
    // 32 bytes kept for it.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + temporary.string());
    PackWriter writer{out};
    const auto failed = [&](const std::string& message) {
        out.close();
        fs::remove(temporary, ec);
        return Fail(message);
    };
    const auto writeFailed = [&] { return failed("cannot write " + temporary.string()); };
    writer.Zeros(32);

    std::unique_ptr<ZSTD_CCtx, ContextDeleter> context(ZSTD_createCCtx());
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, 1);

    std::string table;
    uint64_t total = 0;
    size_t squeezed = 0;
    std::string file, packed;
    std::vector<char> chunk;
    for (const std::string& name : names) {
        writer.Zeros((16 - writer.written % 16) % 16);
        const uint64_t offset = writer.written;
        uint64_t size = 0, storedSize = 0;
        uint32_t method = 0;
        if (Compressible(name)) {
            if (!Vorn::Util::ReadWholeFile(folder / name, file)) return failed("cannot read " + name);
            size = file.size();
            const std::string* stored = &file;
            if (!file.empty()) {
                packed.resize(ZSTD_compressBound(file.size()));
                const size_t length =
                    ZSTD_compress2(context.get(), packed.data(), packed.size(), file.data(), file.size());
                if (ZSTD_isError(length)) return failed(name + ": " + ZSTD_getErrorName(length));
                if (length < file.size() - file.size() / 33) {
                    packed.resize(length);
                    stored = &packed;
                    method = 1;
                    ++squeezed;
                }
            }
            writer.Bytes(stored->data(), stored->size());
            storedSize = stored->size();
            // A large file's buffers are not kept for the rest of the run.
            if (file.capacity() > kCopyChunk) std::string().swap(file);
            if (packed.capacity() > kCopyChunk) std::string().swap(packed);
        } else {
            // Stored whatever its size: copied through in pieces.
            if (!CopyStored(folder / name, writer, chunk, size)) return failed("cannot read " + name);
            storedSize = size;
        }
        if (!out) return writeFailed();
        PutU64(table, offset);
        PutU64(table, storedSize);
        PutU64(table, size);
        PutU32(table, method);
        PutU32(table, static_cast<uint32_t>(name.size()));
        table += name;
        total += size;
    }
    context.reset();
    writer.Zeros((16 - writer.written % 16) % 16);
    const uint64_t tableOffset = writer.written;
    writer.Bytes(table.data(), table.size());

    std::string header = "VORN";
    PutU32(header, 1);
    PutU32(header, static_cast<uint32_t>(names.size()));
    PutU32(header, 0);
    PutU64(header, tableOffset);
    PutU64(header, table.size());
    out.seekp(0);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.close();
    if (!out) return writeFailed();

    fs::rename(temporary, output, ec);
    if (ec) {
        fs::remove(output, ec);
        fs::rename(temporary, output, ec);
        if (ec) return Fail("cannot write " + output.string() + ": " + ec.message());
    }

    std::cout << "Packed " << names.size() << " files (" << squeezed << " squeezed), " << total / 1024 << " KB into "
              << output.filename().string() << ", " << (tableOffset + table.size()) / 1024 << " KB" << std::endl;
    return 0;
}

}  // namespace Vorn::Package

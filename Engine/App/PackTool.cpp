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

void PadTo16(std::string& data) { data.append((16 - data.size() % 16) % 16, '\0'); }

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

    std::unique_ptr<ZSTD_CCtx, ContextDeleter> context(ZSTD_createCCtx());
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, 1);

    std::string data(32, '\0');
    std::string table;
    uint64_t total = 0;
    size_t squeezed = 0;
    std::string file, packed;
    for (const std::string& name : names) {
        if (!Vorn::Util::ReadWholeFile(folder / name, file)) return Fail("cannot read " + name);
        const std::string* stored = &file;
        uint32_t method = 0;
        if (!file.empty() && Compressible(name)) {
            packed.resize(ZSTD_compressBound(file.size()));
            const size_t size = ZSTD_compress2(context.get(), packed.data(), packed.size(), file.data(), file.size());
            if (ZSTD_isError(size)) return Fail(name + ": " + ZSTD_getErrorName(size));
            if (size < file.size() - file.size() / 33) {
                packed.resize(size);
                stored = &packed;
                method = 1;
                ++squeezed;
            }
        }
        PadTo16(data);
        PutU64(table, data.size());
        PutU64(table, stored->size());
        PutU64(table, file.size());
        PutU32(table, method);
        PutU32(table, static_cast<uint32_t>(name.size()));
        table += name;
        data += *stored;
        total += file.size();
    }
    context.reset();
    PadTo16(data);

    std::string header = "VORN";
    PutU32(header, 1);
    PutU32(header, static_cast<uint32_t>(names.size()));
    PutU32(header, 0);
    PutU64(header, data.size());
    PutU64(header, table.size());
    data.replace(0, 32, header);

    if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);  // errors show up at the write
    fs::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.write(table.data(), static_cast<std::streamsize>(table.size()));
        out.close();
        if (!out) return Fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, output, ec);
    if (ec) {
        fs::remove(output, ec);
        fs::rename(temporary, output, ec);
        if (ec) return Fail("cannot write " + output.string() + ": " + ec.message());
    }

    std::cout << "Packed " << names.size() << " files (" << squeezed << " squeezed), " << total / 1024 << " KB into "
              << output.filename().string() << ", " << (data.size() + table.size()) / 1024 << " KB" << std::endl;
    return 0;
}

}  // namespace Vorn::Package

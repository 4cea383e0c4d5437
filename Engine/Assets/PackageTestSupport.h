#pragma once
// Builds .vorn bytes by hand for tests, with every header and table field open to tampering.
#include <zstd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vorn::Testing {

struct FakeEntry {
    std::string name;
    std::string data;                      // the file's contents
    bool compress = false;                 // store as a zstd frame (method 1)
    std::optional<uint64_t> unpackedSize;  // overrides the true size
    std::optional<uint64_t> offset;        // overrides where the table says the bytes are
    std::optional<uint64_t> storedSize;
    std::optional<uint32_t> method;
};

struct FakePackage {
    std::vector<FakeEntry> entries;  // written in this order (the caller keeps them sorted)
    std::string magic = "VORN";
    uint32_t version = 1;
    std::optional<uint32_t> count;
    std::optional<uint64_t> tableOffset;
    std::optional<uint64_t> tableSize;
    size_t padTo = 0;  // zero bytes inserted before the table so the whole file reaches this size
};

inline void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string ZstdFrame(const std::string& data, int level = 3) {
    std::string out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level));
    return out;
}

inline std::string BuildPackage(const FakePackage& pkg) {
    std::string data(32, '\0');
    std::string table;
    for (const FakeEntry& e : pkg.entries) {
        while (data.size() % 16) data += '\0';
        const std::string stored = e.compress ? ZstdFrame(e.data) : e.data;
        PutU64(table, e.offset.value_or(data.size()));
        PutU64(table, e.storedSize.value_or(stored.size()));
        PutU64(table, e.unpackedSize.value_or(e.data.size()));
        PutU32(table, e.method.value_or(e.compress ? 1 : 0));
        PutU32(table, static_cast<uint32_t>(e.name.size()));
        table += e.name;
        data += stored;
    }
    while (data.size() % 16) data += '\0';
    if (pkg.padTo > data.size() + table.size()) data.append(pkg.padTo - data.size() - table.size(), '\0');
    std::string header = pkg.magic.substr(0, 4);
    header.resize(4, '\0');
    PutU32(header, pkg.version);
    PutU32(header, pkg.count.value_or(static_cast<uint32_t>(pkg.entries.size())));
    PutU32(header, 0);
    PutU64(header, pkg.tableOffset.value_or(data.size()));
    PutU64(header, pkg.tableSize.value_or(table.size()));
    data.replace(0, 32, header);
    return data + table;
}

}  // namespace Vorn::Testing

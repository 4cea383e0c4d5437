#pragma once
// .vorn packages: the format's reader and the process-wide list of mounted packages.
//
// Layout (little-endian): a 32-byte header ("VORN", version 1, count, reserved, tableOffset,
// tableSize), entry data, then the entry table: per record offset u64, storedSize u64,
// unpackedSize u64, method u32 (0 stored, else zstd), nameLength u32, name bytes. Records are
// sorted by name in byte order.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Vorn::Package {

struct Entry {
    std::string name;
    uint64_t offset = 0;
    uint64_t storedSize = 0;
    uint64_t unpackedSize = 0;
    uint32_t method = 0;
};

// Pins one package (by its exact mount prefix) to a SHA-256 digest; an empty prefix pins nothing.
struct PackagePin {
    std::string prefix;
    std::string digest;
};

// Largest pinned package, which is held whole in memory.
constexpr uint64_t kMaxPinnedSize = 33554432;
// Largest file a compressed entry may unpack to; a damaged table cannot ask for more.
constexpr uint64_t kMaxUnpackedSize = uint64_t(1) << 30;

// One mounted package. Movable, not copyable; destroying it closes the file.
struct Archive {
    std::filesystem::path path;
    std::string prefix;            // mount prefix in generic form, ending in "/"
    bool hasLooseFolder = false;   // a folder with the package's name sat beside it at mount time
    std::vector<Entry> entries;    // in table order (sorted by name)
    std::unique_ptr<std::istream> stream;
    std::unique_ptr<std::mutex> mutex;  // guards stream
    bool verified = false;         // matched its pin
    uint64_t fileSize = 0;

    // Reads the header and table; path, prefix and hasLooseFolder are set by the caller.
    // Returns "" or a short lower-case failure text for the caller's message.
    std::string Open(const PackagePin& pin);
    // The entry named exactly so, or null.
    const Entry* Find(std::string_view name) const;
    // The entry's file contents; false on any read, size or decompression problem.
    bool Read(const Entry& entry, std::string& out) const;
};

// Every mounted package, longest prefix first.
std::vector<Archive>& Mounted();

// Rebuilds the mounted list from the asset root: packages in the root and in each Games/<folder>.
// Throws std::runtime_error "Cannot read <path>: <reason>" or the missing-pin message.
void MountGamePackages(const PackagePin& pin);
// Adds the packages directly inside folder, under absolute prefixes; a missing folder adds nothing.
void MountFolder(const std::filesystem::path& folder, const PackagePin& pin);

}  // namespace Vorn::Package

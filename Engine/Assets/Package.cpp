/*
 * Opens .vorn archives, looks up and unpacks their entries, and keeps the process-wide list of
 * mounted ones. The two mount functions find packages on disk, set each archive's path and prefix,
 * and pass it through Archive::Open, which checks the table and fills entries. Afterwards Find
 * gives an entry and Read turns it into bytes. Open must run before Read, since it creates the
 * stream and the mutex that reading threads share.
 */
#include "Engine/Assets/Package.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Sha256.h"

namespace Vorn::Package {

namespace fs = std::filesystem;

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kRecordFixedSize = 32;

uint32_t ReadU32(const unsigned char* p) {
    // Shifting bytes together keeps the result independent of the host's byte order and of
    // alignment: 01 02 00 00 gives 513.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t ReadU64(const unsigned char* p) { return uint64_t(ReadU32(p)) | (uint64_t(ReadU32(p + 4)) << 32); }

// Byte order over unsigned values; a prefix sorts first.
bool NameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    return c != 0 ? c < 0 : a.size() < b.size();
}

bool ReadExactly(std::istream& in, void* data, size_t size) {
    in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

// Stored bytes that lie wholly inside the file (checked without overflow).
bool InsideFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Adding could wrap: in a 100-byte file, offset 96 plus size 2^64-1 comes to 95 and would
    // pass. The subtraction leaves 4, and the size is refused.
    return offset <= fileSize && size <= fileSize - offset;
}

bool IsVornFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec) && entry.path().extension() == ".vorn";
}

void SortByPrefixLength(std::vector<Archive>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Archive& a, const Archive& b) { return a.prefix.size() > b.prefix.size(); });
}

void OpenOrThrow(Archive& archive, const PackagePin& pin) {
    const std::string problem = archive.Open(pin);
    if (!problem.empty()) throw std::runtime_error("Cannot read " + archive.path.string() + ": " + problem);
}

std::vector<fs::path> PackagesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsVornFile(*it)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

std::string Archive::Open(const PackagePin& pin) {
    // The mutex sits behind a pointer because std::mutex cannot move, while archives are moved
    // into the mounted list.
    mutex = std::make_unique<std::mutex>();
    entries.clear();
    verified = false;
    stream.reset();

    // A pinned package is read once, and the same bytes are hashed, parsed and later served, so a
    // change on disk after this point has no effect on it.
    if (!pin.prefix.empty() && pin.prefix == prefix) {
        std::ifstream file(path, std::ios::binary);
        std::error_code ec;
        const uintmax_t size = fs::file_size(path, ec);
        if (!file || ec) return "cannot read the script package";
        if (size < kHeaderSize || size > kMaxPinnedSize) return "invalid script package size";
        std::string bytes(static_cast<size_t>(size), '\0');
        if (!ReadExactly(file, bytes.data(), bytes.size())) return "cannot read the script package";
        if (Util::Sha256::Hex(bytes) != pin.digest)
            return "script package does not match this build. Repair or reinstall the game";
        fileSize = bytes.size();
        stream = std::make_unique<std::istringstream>(std::move(bytes), std::ios::binary);
        verified = true;
        hasLooseFolder = false;
    } else {
        auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*file) return "cannot open it";
        file->seekg(0, std::ios::end);
        const std::streamoff end = file->tellg();
        if (end < 0) return "cannot open it";
        fileSize = static_cast<uint64_t>(end);
        file->seekg(0);
        stream = std::move(file);
    }

    std::istream& in = *stream;
    unsigned char header[kHeaderSize];
    if (!ReadExactly(in, header, sizeof header) || std::memcmp(header, "VORN", 4) != 0) return "not a .vorn archive";
    const uint32_t version = ReadU32(header + 4);
    if (version != 1) return "a newer .vorn (version " + std::to_string(version) + ") than this game reads";
    const uint32_t count = ReadU32(header + 8);
    const uint64_t tableOffset = ReadU64(header + 16);
    const uint64_t tableSize = ReadU64(header + 24);

    // Every bound is checked against the real file before anything is allocated for it.
    const std::string cutShort = "its table is cut short";
    if (!InsideFile(tableOffset, tableSize, fileSize)) return cutShort;
    // The 64-bit product cannot overflow: the largest count times 32 stays below 2^37.
    if (uint64_t(count) * kRecordFixedSize > tableSize) return cutShort;
    in.clear();
    if (!in.seekg(static_cast<std::streamoff>(tableOffset))) return cutShort;

    uint64_t left = tableSize;
    std::vector<Entry> parsed;
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char record[kRecordFixedSize];
        if (left < kRecordFixedSize || !ReadExactly(in, record, sizeof record)) return cutShort;
        left -= kRecordFixedSize;
        Entry entry;
        entry.offset = ReadU64(record);
        entry.storedSize = ReadU64(record + 8);
        entry.unpackedSize = ReadU64(record + 16);
        entry.method = ReadU32(record + 24);
        const uint32_t nameLength = ReadU32(record + 28);
        // Checked before resize, so a damaged length cannot allocate more than the table still
        // holds. With a 40-byte table, one record leaves 8 bytes and a 9-byte name is refused.
        if (nameLength > left) return cutShort;
        entry.name.resize(nameLength);
        if (nameLength > 0 && !ReadExactly(in, entry.name.data(), nameLength)) return cutShort;
        left -= nameLength;
        if (!InsideFile(entry.offset, entry.storedSize, fileSize)) return "an entry lies outside the file";
        // Stored entries need no such cap, because their storedSize was just bounded by the file.
        if (entry.method != 0 && entry.unpackedSize > kMaxUnpackedSize) return "an entry is too large to unpack";
        // Find searches by halves and relies on this order. Equal names pass, and Find then
        // returns the first.
        if (!parsed.empty() && NameLess(entry.name, parsed.back().name)) return "its table is out of order";
        parsed.push_back(std::move(entry));
    }
    // Assigned only once the whole table has passed, so a failed Open leaves entries empty.
    entries = std::move(parsed);
    return {};
}

const Entry* Archive::Find(std::string_view name) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const Entry& e, std::string_view key) { return NameLess(e.name, key); });
    // lower_bound gives the first name not below the key: "sub" lands on "sub/c.lua", so equality
    // must still be tested. The pointer lies inside entries and ends with them.
    if (it == entries.end() || it->name != name) return nullptr;
    return &*it;
}

bool Archive::Read(const Entry& entry, std::string& out) const {
    if (!stream || !mutex) return false;
    if (!InsideFile(entry.offset, entry.storedSize, fileSize)) return false;
    if (entry.method != 0 && entry.unpackedSize > kMaxUnpackedSize) return false;
    try {
        std::string stored(static_cast<size_t>(entry.storedSize), '\0');
        {
            // Seek and read share one stream position, so both stay under the lock. Unpacking
            // happens after it is released, letting threads decompress side by side.
            std::lock_guard<std::mutex> lock(*mutex);
            // Without this, flags left by an earlier failed read would make later ones fail too.
            stream->clear();
            if (!stream->seekg(static_cast<std::streamoff>(entry.offset))) return false;
            if (!ReadExactly(*stream, stored.data(), stored.size())) return false;
        }
        if (entry.method == 0) {
            out = std::move(stored);
            return true;
        }
        // A frame that states its own size must agree with the table before we size the output.
        const unsigned long long framed = ZSTD_getFrameContentSize(stored.data(), stored.size());
        if (framed == ZSTD_CONTENTSIZE_ERROR) return false;
        if (framed != ZSTD_CONTENTSIZE_UNKNOWN && framed != entry.unpackedSize) return false;
        std::string unpacked(static_cast<size_t>(entry.unpackedSize), '\0');
        // One context per reading thread: creating one per read costs more than small files do.
        struct ContextHolder {
            ZSTD_DCtx* context = ZSTD_createDCtx();
            ~ContextHolder() { ZSTD_freeDCtx(context); }
        };
        // Freed when the thread ends. If creation fails, the holder keeps its null context and
        // compressed reads on this thread go on returning false.
        thread_local ContextHolder holder;
        if (!holder.context) return false;
        const size_t got = ZSTD_decompressDCtx(holder.context, unpacked.data(), unpacked.size(), stored.data(), stored.size());
        // A frame longer than the buffer is an error, a shorter one gives a smaller count. As out
        // is assigned only on success, a failed Read leaves the caller's string as it was.
        if (ZSTD_isError(got) || got != entry.unpackedSize) return false;
        out = std::move(unpacked);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<Archive>& Mounted() {
    static std::vector<Archive> list;
    return list;
}

void MountGamePackages(const PackagePin& pin) {
    auto& list = Mounted();
    // Destroys the archives mounted so far, along with entry pointers taken from them. A later
    // throw leaves the list with just the packages opened before it.
    list.clear();
    const fs::path root = AssetRoot;

    std::vector<fs::path> folders{root};
    std::error_code ec;
    std::vector<fs::path> games;
    for (fs::directory_iterator it(root / "Games", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dirError;
        if (it->is_directory(dirError)) games.push_back(it->path());
    }
    std::sort(games.begin(), games.end());
    folders.insert(folders.end(), games.begin(), games.end());

    for (const fs::path& folder : folders) {
        for (const fs::path& file : PackagesIn(folder)) {
            Archive archive;
            archive.path = file;
            fs::path stem = file;
            stem.replace_extension();
            // With the package at root/Games/A/Scripts.vorn the prefix is "Games/A/Scripts/". It
            // must be set before opening, as Open compares it with the pin.
            archive.prefix = stem.lexically_relative(root).generic_string() + "/";
            archive.hasLooseFolder = IsFolder(stem);
            OpenOrThrow(archive, pin);
            list.push_back(std::move(archive));
        }
    }
    SortByPrefixLength(list);

    // A wrong digest has already thrown in OpenOrThrow, so getting here unverified means no
    // package had the pinned prefix.
    if (!pin.prefix.empty() &&
        std::none_of(list.begin(), list.end(), [](const Archive& a) { return a.verified; })) {
        throw std::runtime_error("Missing script package. Repair or reinstall the game.");
    }
}

void MountFolder(const fs::path& folder, const PackagePin& pin) {
    // Spellings such as "project/." and "project" must give one prefix, or the duplicate test
    // below would mount a package twice.
    const fs::path base = fs::absolute(folder).lexically_normal();
    if (!IsFolder(base)) return;
    auto& list = Mounted();
    for (const fs::path& file : PackagesIn(base)) {
        fs::path stem = file;
        stem.replace_extension();
        const std::string prefix = stem.generic_string() + "/";
        if (std::any_of(list.begin(), list.end(), [&](const Archive& a) { return a.prefix == prefix; })) continue;
        Archive archive;
        archive.path = file;
        archive.prefix = prefix;
        archive.hasLooseFolder = IsFolder(stem);
        OpenOrThrow(archive, pin);
        list.push_back(std::move(archive));
    }
    SortByPrefixLength(list);
}

}  // namespace Vorn::Package

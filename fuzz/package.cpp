// .vorn packages: the header and entry table of a damaged or hostile file, then every entry
// read back (stored or zstd) within the reader's own size limits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Assets/Package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vorn-fuzz-package-" + std::to_string(getpid()) + ".vorn");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Vorn::Package::Archive archive;
    archive.path = file;
    archive.prefix = "Games/Fuzz/";
    if (!archive.Open({}).empty()) return 0;
    std::string out;
    for (const Vorn::Package::Entry& entry : archive.entries) {
        archive.Find(entry.name);
        archive.Read(entry, out);
    }
    return 0;
}

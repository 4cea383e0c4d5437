/*
 * Hashes script text, recognises compiled Lua chunks by their first bytes, and converts a map of
 * names and digests to and from its text file. The writer and the reader must agree on the tab and
 * on base 16. The reader drops lines it cannot use and keeps the rest.
 */
#include "Engine/Assets/SourceDigest.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Vorn::Games {

uint64_t SourceDigest(std::string_view text) {
    uint64_t digest = kDigestBasis;
    // Unsigned, so that bytes from 0x80 up are not sign-extended into the upper bits of the
    // digest.
    for (unsigned char byte : text) {
        digest ^= byte;
        digest *= kDigestPrime;
    }
    return digest;
}

bool IsLuaBytecode(std::string_view chunk) {
    if (chunk.size() < 4 || chunk[0] != '\x1b') return false;
    const std::string_view rest = chunk.substr(1);
    return rest.substr(0, 2) == "LJ" || rest.substr(0, 3) == "Lua";
}

SourceDigests LoadSourceDigests(const std::filesystem::path& folder) {
    SourceDigests digests;
    std::ifstream file(folder / kSourceDigestsFile);
    if (!file) return digests;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // strtoull: leading space and "0x" accepted, stops at the first non-digit (a CR, say).
        const char* text = line.c_str() + tab + 1;
        char* end = nullptr;
        // strtoull leaves errno alone on success, so an ERANGE from earlier would reject a good
        // line.
        errno = 0;
        const unsigned long long value = std::strtoull(text, &end, 16);
        if (end == text || errno == ERANGE) continue;
        // A repeated name keeps the value of its last line.
        digests[line.substr(0, tab)] = value;
    }
    return digests;
}

std::string FormatSourceDigests(const SourceDigests& digests) {
    std::string text;
    char hex[17];
    for (const auto& [name, digest] : digests) {
        std::snprintf(hex, sizeof hex, "%016" PRIx64, digest);
        text += name + '\t' + hex + '\n';
    }
    return text;
}

}  // namespace Vorn::Games

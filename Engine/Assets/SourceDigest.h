#pragma once
// Script fingerprints that are the same whether a script ships as source or as bytecode.
// source-digests.txt: one line per script, "<name>\t<16 hex digits>\n", names in byte order.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Vorn::Games {

// Every FNV-style 64-bit fingerprint in the system starts from this basis and uses this prime.
constexpr uint64_t kDigestBasis = 0x56f0524e8c3a71d5ULL;
constexpr uint64_t kDigestPrime = 0x100000001B3ULL;

// FNV-1a over the bytes, from kDigestBasis.
uint64_t SourceDigest(std::string_view text);
// Escape then "LJ" or "Lua", at least 4 bytes.
bool IsLuaBytecode(std::string_view chunk);

using SourceDigests = std::map<std::string, uint64_t>;
// The folder's source-digests.txt; absent or unreadable gives an empty map, bad lines are skipped.
SourceDigests LoadSourceDigests(const std::filesystem::path& folder);
// The file's text for the map.
std::string FormatSourceDigests(const SourceDigests& digests);

constexpr const char* kSourceDigestsFile = "source-digests.txt";

}  // namespace Vorn::Games

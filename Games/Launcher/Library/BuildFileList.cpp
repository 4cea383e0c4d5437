/*
 * Turns the text of a build list into a BuildFileList and decides whether the list may be used.
 * Parse walks the lines once and stops at the first file line with a bad hash, an unsafe path or a
 * repeated path. Checks on the whole list wait until the end, because lines may come in any order
 * and a later build line replaces an earlier one. Reading a number never fails: text without
 * digits gives 0, which Parse then refuses as a build number but accepts as a size.
 */
#include "Games/Launcher/Library/BuildFileList.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "Engine/Platform/Util.h"

namespace Launcher {

namespace {

// Unlike std::isspace, the answer does not depend on the locale, and negative char values are
// fine.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Leading white space, one optional sign, then digits up to the first other character;
// no digits read as 0, and values past the limits saturate.
int32_t ReadInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    // Just one sign is taken: in "+-5" the '-' stands where a digit should, so the result is 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap keeps the next value * 10 far from overflowing, however many digits follow, and
        // still lies beyond both limits once the sign is applied.
        if (value > int64_t{1} << 32) value = int64_t{1} << 32;  // past either limit already
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The same reading for sizes; a negative size means nothing sensible and reads as 0.
uint64_t ReadUint64(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        // The test comes before the multiplication, which could wrap. For 18446744073709551616 the
        // value before the last digit is 1844674407370955161, above (kMax - 6) / 10, so it becomes
        // kMax and stays there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? 0 : value;
}

// Bytes outside A-Z pass unchanged, so UTF-8 text stays intact, but accented letters that differ
// in case still count as different.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

bool IsGameId(std::string_view id) {
    if (id.empty() || id.size() > 32 || id[0] == '-') return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

bool IsSafeBuildPath(std::string_view path) {
    if (path.empty() || path.size() > 300) return false;
    if (path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    // The last part ends at path.size(), which moves start one past it and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // Windows drops a trailing space or dot, so two listed names could mean one file there.
        // The part is known not to be empty here, so back() is valid.
        if (part.back() == ' ' || part.back() == '.') return false;
        start = end + 1;
    }
    return true;
}

bool IsSha256Text(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::vector<std::string> SplitTabs(std::string_view line) {
    // Starting with one field keeps back() valid and lets Parse read f[0] on any line.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\r') continue;
        if (c == '\t') fields.emplace_back();
        else fields.back().push_back(c);
    }
    return fields;
}

std::string ReadFileText(const std::filesystem::path& path) {
    std::string text;
    // Every failure gives empty text, which Parse refuses as not readable.
    if (Vorn::Util::ReadWholeFileCapped(path, kMaxListFileBytes, text) != Vorn::Util::CappedRead::Read) return {};
    return text;
}

std::filesystem::path WidePath(const std::string& utf8) { return std::filesystem::path(utf8); }

bool BuildFileList::Parse(const std::string& text, BuildFileList& list, std::string& error) {
    // The text must not be list.text itself: this reset would empty it before it is copied.
    list = BuildFileList{};
    list.text = text;
    error.clear();
    std::unordered_set<std::string> seen;

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty() || line == "\r") continue;

        std::vector<std::string> f = SplitTabs(line);
        // Extra fields are ignored, and a build line with fewer than seven is skipped like any
        // unknown line.
        if (f[0] == "build" && f.size() >= 7) {
            list.gameId = f[1];
            list.build = ReadInt32(f[2]);
            list.field4 = f[3];
            list.program = f[4];
            list.field6 = f[5];
            list.field7 = f[6];
        } else if (f[0] == "file" && f.size() >= 4) {
            const std::string& path = f[3];
            // The hash names a cache file and a server path, so it must be plain hex.
            if (!IsSha256Text(f[1]) || !IsSafeBuildPath(path)) {
                error = "the build lists a file it may not: " + path;
                return false;
            }
            // Case is ignored because "Bin/Game.exe" and "bin/game.exe" would overwrite each other
            // on a file system that ignores it.
            if (!seen.insert(LowerAscii(path)).second) {
                error = "the build lists " + path + " twice";
                return false;
            }
            list.files.push_back(BuildFile{f[1], ReadUint64(f[2]), path});
        }
    }

    // Without a usable build line the id is still empty and the number 0, so that case ends here
    // too.
    if (!IsGameId(list.gameId) || list.build < 1 || list.files.empty()) {
        error = "the build's file list is not readable";
        return false;
    }
    bool holdsProgram = false;
    // Here case counts: "bin/game.exe" does not match a listed "Bin/Game.exe".
    if (IsSafeBuildPath(list.program))
        for (const BuildFile& file : list.files)
            if (file.path == list.program) holdsProgram = true;
    if (!holdsProgram) {
        error = "the build does not hold its program";
        return false;
    }
    return true;
}

}  // namespace Launcher

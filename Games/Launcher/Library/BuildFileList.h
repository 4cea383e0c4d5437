#pragma once
// Build file lists: the text that names one build of a game, the program that starts it and
// every file of it with its size and SHA-256. The web service sends one per build; an install
// stores it unchanged as the game's installed.txt.
//
// Format: LF lines (a CR anywhere on a line is dropped), TAB fields, empty lines skipped.
//   build <TAB> id <TAB> build number <TAB> field4 <TAB> program <TAB> field6 <TAB> field7
//   file  <TAB> sha256 <TAB> size <TAB> relative path
// Other lines are ignored; a later build line replaces an earlier one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

struct BuildFile {
    std::string sha256;  // 64 lower-case hexadecimal digits
    uint64_t size = 0;
    std::string path;    // relative to the build folder, '/' separators, passes IsSafeBuildPath
};

struct BuildFileList {
    std::string gameId;
    std::string field4;   // handed to the scripts unchanged
    std::string program;  // relative path of the program, one of the listed paths
    std::string field6;   // handed to the scripts unchanged
    std::string field7;   // handed to the scripts; when not empty, the shown name of the game
    int32_t build = 0;
    std::vector<BuildFile> files;
    std::string text;     // the whole text the list was parsed from

    // Resets the list (keeping the text), reads it and checks it. On failure `error` holds the
    // first problem ("the build lists a file it may not: <path>", "the build lists <path> twice",
    // "the build's file list is not readable", "the build does not hold its program") and the
    // list holds what was read so far.
    static bool Parse(const std::string& text, BuildFileList& list, std::string& error);
};

// 1 to 32 bytes of a-z, 0-9 and '-', not beginning with '-'. Every folder name derived from a
// game id passes this, so an id never names a path outside the games folder.
bool IsGameId(std::string_view id);

// A relative path that stays inside its folder: 1 to 300 bytes, no leading or trailing '/', no
// '\\' or ':', and no part that is empty, ".", "..", or ends with a space or a '.'.
bool IsSafeBuildPath(std::string_view path);

// 64 lower-case hexadecimal digits: the only form a content hash may take, since it names
// cache files and server paths.
bool IsSha256Text(std::string_view text);

// Splits at every TAB after dropping every CR; an empty line gives one empty field.
std::vector<std::string> SplitTabs(std::string_view line);

// A list names every file of a build in a line each: this is room for far more than any.
inline constexpr uint64_t kMaxListFileBytes = 64u << 20;

// The whole file, byte for byte; empty when it cannot be opened, is no regular file or is larger
// than kMaxListFileBytes.
std::string ReadFileText(const std::filesystem::path& path);

// A UTF-8 path as a file-system path (paths are UTF-8 on this system, so bytes pass unchanged).
std::filesystem::path WidePath(const std::string& utf8);

}  // namespace Launcher

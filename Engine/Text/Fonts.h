#pragma once
// The font finder: font files found by file name among the known font folders.
//   RegisteredFolders / RegisterFolder   folders of the shell and the games, last registered first
//   FontFolders                          every folder searched, in order
//   FallbackList                         candidate file names of a kind
//   ResolveFont                          the first installed candidate of a kind
//   FindFontFile                         one file name looked up in the same index
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Vorn::Fonts {

// Kinds of interface font.
enum : int { Regular = 0, Bold = 1, ArabicRegular = 2, ArabicBold = 3 };

// Ordered, process-wide; changed on the main thread during start-up and game construction.
extern std::vector<std::filesystem::path> RegisteredFolders;
// Inserts the folder at the front, so the folder registered last is searched first.
void RegisterFolder(const std::filesystem::path& folder);

// Registered folders front to back, then the asset root's "Fonts" unless registered already,
// then WINDIR (default "C:\Windows") + "Fonts", then
// LOCALAPPDATA + "Microsoft/Windows/Fonts" when set, then the system and per-user font folders
// of this platform (/usr/share/fonts, /usr/local/share/fonts, ~/.local/share/fonts).
std::vector<std::filesystem::path> FontFolders();

// The candidate file names of a kind, in search order; an unknown kind gives the regular list.
const std::vector<std::string>& FallbackList(int kind);

// The first candidate of the kind's list found in any font folder. Names match case-sensitively;
// the first folder in list order (and the first file in walk order) wins for each name. Safe from
// any thread; the folders are walked again only after the folder list changed.
std::optional<std::filesystem::path> ResolveFont(int kind);

// The path the index holds for one file name, if any.
std::optional<std::filesystem::path> FindFontFile(const std::string& fileName);

// A number that changes whenever what FontFolders depends on changes (the registered folders,
// the asset root, the environment), so callers can keep what they resolved until then. Cheap:
// it builds no paths.
uint64_t FolderListVersion();

}  // namespace Vorn::Fonts

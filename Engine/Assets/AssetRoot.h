#pragma once
// The asset root and the file operations every asset read goes through. Each serves a path
// from a mounted package first and from a loose file otherwise.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Assets/Package.h"

namespace Vorn::Package {

// Set once at start-up; empty until then (relative paths stay relative to the working folder).
extern std::filesystem::path AssetRoot;

// Has Shaders (folder) or Shaders.vorn, and Games, Studio, project.lua or game.cfg.
bool IsAssetRoot(const std::filesystem::path& folder);
// The --asset-root value when given, else a search around the executable and the working folder.
// Throws std::runtime_error with a message for the user.
std::filesystem::path FindAssetRoot(const std::filesystem::path& option, const std::filesystem::path& executable);

// Absolute and lexically normal: absolute paths as given, others below AssetRoot.
std::filesystem::path AssetPath(const std::filesystem::path& path);
// The path's name relative to the asset root in generic form; empty when it leaves the root.
std::string EntryName(const std::filesystem::path& path);
// The mounted package that serves path, with the entry's name in it and the entry; null when none.
Archive* FindEntry(const std::filesystem::path& path, std::string* entryName = nullptr, const Entry** entry = nullptr);

// A relative path that climbs out of the asset root ("../x") never reaches a loose file; only a
// package mounted under an absolute prefix can serve it.
bool Exists(const std::filesystem::path& path);
bool ReadFile(const std::filesystem::path& path, std::string& out);
std::optional<std::string> ReadFileOptional(const std::filesystem::path& path);
// Files below folder (relative, generic form), from disk and packages, sorted and unique.
// As above, a folder outside the root lists only what absolute-prefix packages hold.
std::vector<std::string> ListFiles(const std::filesystem::path& folder, bool recursive);

}  // namespace Vorn::Package

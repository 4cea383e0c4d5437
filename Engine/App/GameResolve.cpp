/*
 * Turns a game name or a Studio project path into a GameSpec that says which folder, level and
 * settings to run with. Both routes fill in defaults first and then let ReadGameConfig overwrite
 * them from the game.cfg in spec.dir, so dir has to be final before that call. ApplyMod likewise
 * builds on a resolved dir. A name or path given by the caller that leads to no folder ends in a
 * UsageError.
 */
#include "Engine/App/GameResolve.h"

#include <cstdint>
#include <sstream>
#include <functional>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/ScriptFiles.h"

namespace Vorn::Games {

namespace fs = std::filesystem;
using Vorn::Package::AssetPath;

namespace {

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Calls `take` for every key=value line of the file; `take` returns false to stop reading.
// Empty lines, lines without '=' and lines starting with '#' are skipped. A few lines of ours: a
// larger file, a pipe or a device there is not read.
void ReadKeyValues(const fs::path& file, const std::function<bool(const std::string&, const std::string&)>& take) {
    std::string text;
    // The cap is 1 MiB. Any result but Read returns without calling take, so callers keep the
    // values they already had.
    if (Vorn::Util::ReadWholeFileCapped(file, 1u << 20, text) != Vorn::Util::CappedRead::Read) return;
    std::istringstream in(text);
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first '=', so a value may hold more of them: "title = a=b" gives the key
        // "title" and the value "a=b".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (!take(Vorn::Util::Trim(line.substr(0, eq)), Vorn::Util::Trim(line.substr(eq + 1)))) return;
    }
}

// Leading decimal digits; 0 when there are none. Saturates rather than wrapping.
uint32_t LeadingUnsigned(const std::string& text) {
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit: v is at most UINT32_MAX before the next step, so v * 10 + 9
        // cannot overflow 64 bits.
        if (v > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(v);
}

// A folder name under Games that matches `name` ignoring ASCII case; empty when none does.
std::string FindGameFolderIgnoringCase(const std::string& name) {
    const std::string wanted = AsciiLower(name);
    // With error codes instead of exceptions, a Games folder that cannot be opened or read on
    // simply gives no match.
    std::error_code ec;
    fs::directory_iterator it(AssetPath("Games"), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
        // walk.
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        const std::string entry = it->path().filename().string();
        // Returns the spelling on disk, which a case-sensitive file system needs to open the
        // folder.
        if (AsciiLower(entry) == wanted) return entry;
    }
    return {};
}

// The quoted text after the first "title" and the first '=' after it, or empty.
std::string ProjectTitle(const std::string& text) {
    const size_t word = text.find("title");
    if (word == std::string::npos) return {};
    const size_t eq = text.find('=', word + 5);
    if (eq == std::string::npos) return {};
    const size_t open = text.find_first_of("\"'", eq);
    if (open == std::string::npos) return {};
    // The closing quote must be the same kind as the opening one, so "Cook's Day" in double quotes
    // keeps its apostrophe.
    const size_t close = text.find(text[open], open + 1);
    if (close == std::string::npos || close == open + 1) return {};
    return text.substr(open + 1, close - open - 1);
}

const char* const kStudioTitlePrefix = "Vorn Studio \xE2\x80\x94 ";  // "Vorn Studio — "

}  // namespace

std::string GameIdList(const std::vector<std::string>& gameIds) {
    std::string text;
    for (const std::string& id : gameIds) text += (text.empty() ? "" : ", ") + id;
    return text;
}

GameSpec ResolveGameSpec(const std::string& requested, const std::vector<std::string>& gameIds) {
    std::string name = requested;
    // The asset root's game.cfg is consulted only when no name was requested; its first "game"
    // line decides.
    if (name.empty()) {
        ReadKeyValues(AssetPath("game.cfg"), [&](const std::string& key, const std::string& value) {
            if (key != "game") return true;
            name = value;
            return false;
        });
    }
    GameSpec spec;
    if (!name.empty()) {
        spec.title = name;
        spec.id = name;
        spec.dir = fs::path("Games") / name;
        spec.level = "level01.lua";
        // The exact name is tried first and the folder scan runs only if that fails. Just dir
        // takes the spelling found: for "TAMSEK" and a folder Games/Tamsek, id and title stay
        // "TAMSEK".
        if (!fs::is_directory(AssetPath(spec.dir))) {
            const std::string folder = FindGameFolderIgnoringCase(name);
            if (!folder.empty()) spec.dir = fs::path("Games") / folder;
        }
    }
    const fs::path folder = AssetPath(spec.dir);
    if (!fs::is_directory(folder)) {
        const std::string ids = GameIdList(gameIds);
        const std::string message =
            "Game directory not found: " + folder.string() + (ids.empty() ? "" : " (--game takes " + ids + ")");
        // A name from --game is the command line's; one from the asset root's game.cfg is the install's.
        if (!requested.empty()) throw Vorn::Util::UsageError(message);
        throw std::runtime_error(message);
    }
    ReadGameConfig(spec);
    return spec;
}

GameSpec StudioProjectSpec(const fs::path& projectPath, bool studio) {
    GameSpec spec;
    spec.studioProject = true;
    spec.studioMode = studio;
    spec.nativeResolution = true;
    spec.rules.clear();
    spec.level = "main.lua";
    // Without a path the asset root itself is the project; this route returns before any config is
    // read or folder mounted.
    if (projectPath.empty()) {
        spec.id = "VornStudio";
        spec.title = "Vorn Studio";
        spec.dir = Vorn::Package::AssetRoot;
        return spec;
    }

    fs::path folder;
    // The first existing directory wins: one under the working directory hides one of the same
    // name under the asset root, which in turn hides one in Projects.
    for (const fs::path& candidate :
         {fs::absolute(projectPath), AssetPath(projectPath), AssetPath(fs::path("Projects") / projectPath)}) {
        if (fs::is_directory(candidate)) {
            folder = candidate;
            break;
        }
    }
    if (folder.empty()) throw Vorn::Util::UsageError("Project directory not found: " + projectPath.string());

    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(folder, ec);
    if (ec) canonical = projectPath.is_relative() ? AssetPath(projectPath) : projectPath;
    // "a/b/" has an empty filename and its parent path is "a/b"; without this step the id taken
    // from the filename would be empty.
    if (!canonical.has_filename()) canonical = canonical.parent_path();  // drop a trailing separator

    spec.projectDir = spec.dir = canonical;
    spec.id = canonical.filename().string();
    spec.title = studio ? kStudioTitlePrefix + spec.id : spec.id;
    ReadGameConfig(spec);

    // Read after game.cfg, so a title found here wins over the one there. The file is searched as
    // text, not run; no title or an empty one leaves spec.title alone.
    if (auto project = Vorn::Package::ReadFileOptional(canonical / "project.lua")) {
        const std::string title = ProjectTitle(*project);
        if (!title.empty()) spec.title = studio ? kStudioTitlePrefix + title : title;
    }
    Vorn::Package::MountFolder(canonical, Vorn::Package::PackagePin{});
    return spec;
}

// Keys missing from the file leave their fields as they were, unknown keys are ignored, and a
// repeated key ends with its last value. The on/off keys are set either way: any "window" value
// but "borderless" turns borderless off.
void ReadGameConfig(GameSpec& spec) {
    ReadKeyValues(AssetPath(spec.dir / "game.cfg"), [&](const std::string& key, const std::string& value) {
        if (key == "title") spec.title = value;
        else if (key == "level") spec.level = value;
        else if (key == "rules") spec.rules = SplitList(value);
        else if (key == "window") spec.borderless = value == "borderless";
        else if (key == "render") spec.nativeResolution = value == "native";
        else if (key == "steam_app") spec.steamAppId = LeadingUnsigned(value);
        else if (key == "debug_keys") spec.debugKeys = value == "1";
        return true;
    });
}

// An empty name switches mods off. Otherwise the name must be plain, its Scripts folder must
// exist, and the canonical path must lie below Mods. That prefix test ends in "/" so that a
// sibling such as "Mods2" does not count as inside.
void ApplyMod(GameSpec& spec, const std::string& name) {
    if (name.empty()) {
        spec.mod.clear();
        return;
    }
    // The characters allowed leave out dots and slashes, so a name like "../x" is refused before
    // it becomes part of a path.
    bool plain = name.size() <= 64;
    for (unsigned char c : name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    if (!plain) throw Vorn::Util::UsageError("Mod name may contain letters, numbers, - and _");

    const fs::path scripts = spec.dir / "Mods" / name / "Scripts";
    if (!fs::is_directory(AssetPath(scripts)))
        throw Vorn::Util::UsageError("Mod Scripts folder not found: " + scripts.string());
    // Links inside Mods must not lead out of it.
    if (CanonicalPath(scripts).rfind(CanonicalPath(spec.dir / "Mods") + "/", 0) != 0)
        throw Vorn::Util::UsageError("Mod path leaves the game folder");
    // Set only after the checks, so a throw leaves the previous mod in place.
    spec.mod = name;
}

fs::path AudioFolder(const GameSpec& spec) { return spec.dir / "Audio"; }

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // The last item sets start to size + 1, which ends the loop. Items are trimmed of spaces and
    // tabs and blank ones dropped: "a, ,b " gives "a" and "b", and an empty text gives an empty
    // list.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const size_t first = item.find_first_not_of(" \t");
        if (first != std::string::npos) items.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
        start = end + 1;
    }
    return items;
}

std::string CanonicalPath(const fs::path& path) { return Vorn::Scripts::CanonicalText(path); }

}  // namespace Vorn::Games

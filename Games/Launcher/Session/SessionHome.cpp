// Where the Launcher keeps its games, moving an older per-user library beside a packaged
// program, and handing the run over to a launcher build the Launcher installed itself.
#include <cstdio>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Library/BuildFileList.h"
#include "Games/Launcher/Library/FileOps.h"
#include "Games/Launcher/Library/Process.h"
#include "Games/Launcher/Session/Session.h"

namespace Launcher {

namespace fs = std::filesystem;

// A program counts as packaged when a regular file game.cfg stands beside it; its content is not
// read. With the error code passed in, a folder that cannot be examined counts as not packaged
// instead of throwing.
bool IsPackagedAt(const fs::path& exePath) {
    if (exePath.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(exePath.parent_path() / "game.cfg", ec);
}

// The first rule that fits wins: a given value, the per-user folder for an unpackaged program, the
// home an installed build sits in, then a writable Library beside the program, and last the
// per-user folder again. Only the Library case sets moveRequested. Choosing can create that
// Library folder on disk.
fs::path ChooseHome(const std::string& homeValue, const fs::path& exePath, const fs::path& perUser, bool& moveRequested) {
    moveRequested = false;
    if (!homeValue.empty()) return WidePath(homeValue);
    if (!IsPackagedAt(exePath)) return perUser;
    const fs::path programFolder = exePath.parent_path();
    const fs::path buildsFolder = programFolder.parent_path();
    // An installed build runs from home/games/launcher/3/vorn, so its builds folder is
    // home/games/launcher and two steps up give home. Without this, each build would start a
    // Library of its own inside its build folder. The names must match exactly.
    if (buildsFolder.filename() == "launcher" && buildsFolder.parent_path().filename() == "games")
        return buildsFolder.parent_path().parent_path();

    const fs::path library = programFolder / "Library";
    std::error_code ec;
    fs::create_directories(library, ec);
    if (!ec && fs::is_directory(library, ec)) {
        // A fresh file of its own: nothing planted at a fixed name is ever written through.
        fs::path check;
        // An existing Library passes the checks above even when it is read-only, so only a trial
        // write shows that games can be stored there.
        const bool written = Vorn::Util::WriteTemporaryBeside(library / ".write-check", "ok", check).Ok();
        if (written) fs::remove(check, ec);
        if (written) {
            moveRequested = true;
            return library;
        }
    }
    return perUser;
}

namespace {

// A folder name that can be a game id, other than the Launcher's own.
bool MovableGame(const std::string& name) { return IsGameId(name) && name != "launcher"; }

}  // namespace

// Meant to act once: settings are copied, while games and the cache are moved. The home folder
// should exist already, as the settings copy does not create it and its failure goes unreported.
void MoveLibrary(const fs::path& oldFolder, const fs::path& home) {
    std::error_code ec;
    if (!fs::is_directory(oldFolder, ec)) return;
    if (fs::equivalent(oldFolder, home, ec)) return;
    // Either entry marks a home already in use, which must not be mixed with the old library.
    // symlink_status looks at the entry itself, so even a dangling link counts.
    if (fs::exists(fs::symlink_status(home / "settings.txt", ec)) || fs::exists(fs::symlink_status(home / "games", ec)))
        return;

    if (fs::is_regular_file(oldFolder / "settings.txt", ec))
        fs::copy_file(oldFolder / "settings.txt", home / "settings.txt", fs::copy_options::none, ec);

    // Names are gathered before anything moves, because renaming entries during a directory walk
    // leaves it unspecified whether the iterator sees the change.
    std::vector<std::string> ids;
    const fs::path oldGames = oldFolder / "games";
    if (fs::is_directory(oldGames, ec)) {
        // An error met while listing (other than an entry that vanished) ends the construction.
        for (fs::directory_iterator it(oldGames), end; it != end; ++it) {
            std::error_code entryError;
            if (!it->is_directory(entryError)) continue;
            const std::string name = it->path().filename().string();
            if (MovableGame(name)) ids.push_back(name);
        }
    }

    for (const std::string& id : ids) {
        const fs::path from = oldGames / id;
        const fs::path to = home / "games" / id;
        // rename needs the parent folder to exist. From here on the home has a games folder, so a
        // later call returns early, even if a copy below failed.
        fs::create_directories(home / "games", ec);
        std::error_code renameError;
        fs::rename(from, to, renameError);
        // A rename cannot cross file systems, so a copy takes over. The source is deleted only
        // once the copy has succeeded; after a failure the partial copy goes and the source stays.
        if (renameError) {
            std::error_code copyError;
            CopyTree(from, to, copyError);
            if (copyError) {
                std::fprintf(stderr, "LAUNCHER: could not move %s (%s): it downloads again\n", id.c_str(),
                             copyError.message().c_str());
                std::fflush(stderr);
                fs::remove_all(to, ec);
                continue;
            }
            fs::remove_all(from, ec);
        }
        std::printf("LAUNCHER: moved %s from %s\n", id.c_str(), from.string().c_str());
        std::fflush(stdout);
    }

    if (fs::is_directory(oldFolder / "cache", ec)) fs::rename(oldFolder / "cache", home / "cache", ec);
}

bool Session::IsPackaged() { return IsPackagedAt(Vorn::Util::ExePath()); }

fs::path Session::ChooseGamesFolder(const std::string& homeValue, bool& moveRequested) {
    return ChooseHome(homeValue, Vorn::Util::ExePath(), Vorn::Util::UserDataFolder("Vorn Launcher"), moveRequested);
}

// Must name the same per-user folder as ChooseGamesFolder, or the older library would not be
// found.
void Session::MoveGamesFolder(const fs::path& home) { MoveLibrary(Vorn::Util::UserDataFolder("Vorn Launcher"), home); }

void Session::HandOver() {
    if (Arg("launcher.stay").value_or("") == "1" || !IsPackaged()) return;
    BuildFileList installed;
    if (!library_->ReadInstalled("launcher", installed)) return;
    const fs::path buildFolder = home_ / "games" / "launcher" / std::to_string(installed.build);
    const fs::path target = buildFolder / WidePath(installed.program);
    std::error_code ec;
    // The installed build runs this code too; without this check it would start itself again and
    // again.
    if (fs::equivalent(Vorn::Util::ExePath(), target, ec)) return;

    std::vector<std::string> arguments;
    // Each setting becomes two arguments, such as "--game-arg" and "a=1"; an empty value still
    // passes as "b=".
    for (const auto& [key, value] : spec_.gameArgs) {
        arguments.push_back("--game-arg");
        arguments.push_back(key + "=" + value);
    }
    std::string error;
    std::optional<Process> started = StartProcess(target, arguments, buildFolder, &error, {});
    if (started) {
        // Set only after the build has started, so a failed start leaves this launcher running.
        quit_ = true;
        std::printf("LAUNCHER: handed over to build %d\n", installed.build);
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "LAUNCHER: could not start the installed launcher (%s), carrying on\n", error.c_str());
        std::fflush(stderr);
    }
}

}  // namespace Launcher

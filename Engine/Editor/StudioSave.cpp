// Writing the draft out: the safe save over the project's scripts, and the mod export.
//
// The save never loses work: it refuses files changed on disk since they were read and leftovers
// of an interrupted save, writes and flushes every file completely before replacing any, and
// undoes its own renames when anything fails on the way.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

#include "Engine/Editor/Studio.h"
#include "Engine/Platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace Vorn::Editor {

namespace {

// One changed script on its way to disk. The flags record how far its renames got, so the rollback
// can undo exactly the steps that happened. buffer points into project.buffers, which SaveSources
// leaves alone until the plan has been carried out.
struct PlanEntry {
    const EditBuffer* buffer = nullptr;
    fs::path target, temporary, backup;
    bool existed = false;
    bool committed = false;
    bool backedUp = false;
};

// Looks at the name itself and does not follow a link, so a dangling link counts as present. A
// missing entry gives false; other errors, such as a folder that may not be searched, throw
// instead of passing for absence.
bool ObjectExists(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw fs::filesystem_error("exists", path, ec);
    return fs::exists(status);
}

// Makes the renames inside a folder durable; best effort.
void FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// An empty function means the real rename. The hook lets a caller make a chosen step fail; the
// rollback in SaveSources calls fs::rename directly, so it does not pass through here.
void Rename(const RenameFunction& rename, const fs::path& from, const fs::path& to) {
    if (rename) rename(from, to);
    else fs::rename(from, to);
}

// Accepts 1 to 64 ASCII characters. With '.' and '/' excluded, a name stays a single path
// component and cannot be "..".
bool ValidModName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Gives two spellings of one place the same text. weakly_canonical follows links in the part that
// exists and keeps the rest, so it also works for a folder not yet created. Trailing slashes go,
// except for the root "/" itself.
std::string ResolvedText(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    std::string text = (ec ? path.lexically_normal() : resolved).generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

void Studio::SaveSources(Project& project, const RenameFunction& rename) {
    // Compiling comes before planning, so a syntax error ends the save before the disk is
    // examined. With no changed buffers the plan stays empty and the save still reports success.
    CheckSyntax(project);

    std::vector<PlanEntry> plan;
    for (const auto& [key, buffer] : project.buffers) {
        if (!buffer.HasUnsavedChanges()) continue;
        PlanEntry entry;
        entry.buffer = &buffer;
        // The source's own name is not followed: a link there is replaced, never written through.
        const fs::path checked = ScriptPath(project.root, key);
        std::error_code ec;
        // Links in the parent folders are resolved, while the last name is appended unresolved.
        // For "rules/z.lua" the folder is wherever rules really lies, and z.lua is added as
        // written.
        const fs::path folder = fs::weakly_canonical((project.root / key).parent_path(), ec);
        entry.target = ec ? checked : folder / fs::path(key).filename();
        entry.existed = ObjectExists(entry.target);
        // A new script needs its name free, and a loaded one needs its file still there. Either
        // mismatch means the disk changed since the draft began.
        bool conflict = buffer.isNew ? entry.existed : !entry.existed;
        if (!conflict && !buffer.isNew) {
            try {
                // The comparison is with the text last read or saved, not with the draft. A file
                // that can no longer be read counts as changed as well.
                conflict = Scripts::ReadScript(entry.target) != buffer.saved;
            } catch (const std::runtime_error&) {
                conflict = true;
            }
        }
        if (conflict)
            throw std::runtime_error("External change in " + key + "; reload or copy your draft before saving");
        entry.backup = entry.target.string() + ".vorn-backup";
        // An existing backup may hold the sole copy of an earlier source, and the rename below
        // would replace it.
        if (ObjectExists(entry.target.string() + ".vorn-tmp") || ObjectExists(entry.backup))
            throw std::runtime_error("Unfinished save beside " + key + "; preserve/recover its backup first");
        plan.push_back(std::move(entry));
    }

    try {
        // All temporaries are written in this first loop, so a full disk or a refused write shows
        // up while the sources are still in place.
        for (PlanEntry& entry : plan) {
            std::error_code ec;
            fs::create_directories(entry.target.parent_path(), ec);
            if (ec) throw fs::filesystem_error("create_directories", entry.target.parent_path(), ec);
            const Util::AtomicResult written = Util::WriteTemporaryBeside(entry.target, entry.buffer->text, entry.temporary);
            if (!written.Ok()) throw std::runtime_error("Could not write " + entry.buffer->path + " (" + written.message + ")");
        }
        for (PlanEntry& entry : plan) {
            if (entry.existed) {
                Rename(rename, entry.target, entry.backup);
                // Set after the rename returns. If the commit below then throws, backedUp is true
                // and committed false, so the rollback restores the backup without removing a
                // target.
                entry.backedUp = true;
            }
            Rename(rename, entry.temporary, entry.target);
            entry.committed = true;
        }
    } catch (...) {
        // Undoes the newest entry first. The committed file goes before its backup returns to the
        // same name; a new script has no backup, so removal is its whole undo. Errors land in ec
        // so that the original exception is the one rethrown.
        for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
            std::error_code ec;
            if (it->committed) fs::remove(it->target, ec);
            if (it->backedUp) fs::rename(it->backup, it->target, ec);
            if (!it->temporary.empty()) fs::remove(it->temporary, ec);
        }
        throw;
    }

    // A set, so a folder holding several saved scripts is flushed once.
    std::set<fs::path> folders;
    for (const PlanEntry& entry : plan) {
        std::error_code ec;
        // Backups are dropped once all entries are committed; until then the rollback may need
        // them.
        if (entry.backedUp) fs::remove(entry.backup, ec);
        folders.insert(entry.target.parent_path());
    }
    for (const fs::path& folder : folders) FlushFolder(folder);

    // Reached after all renames went through, so a failed save leaves the drafts marked as
    // unsaved.
    for (auto& [key, buffer] : project.buffers) {
        buffer.saved = buffer.text;
        buffer.isNew = false;
    }
    project.status = "Saved Lua sources.";
    project.error.clear();
}

void Studio::ExportMod(Project& project, const fs::path& destination) {
    // ObjectExists also sees a dangling link at the destination.
    if (ObjectExists(destination)) throw std::runtime_error("Choose a new mod folder; existing mods are never overwritten");
    CheckSyntax(project);
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (ec) throw fs::filesystem_error("create_directories", destination, ec);
    // Goes through all buffers, changed or not, and writes the draft text. saved and isNew stay as
    // they are.
    for (const auto& [key, buffer] : project.buffers) {
        // Each script lands at its resolved place relative to the project, never where a key
        // such as "a/../b.lua" would climb to.
        const fs::path relative = ScriptPath(project.root, key).lexically_relative(project.root);
        const fs::path file = destination / relative;
        fs::create_directories(file.parent_path(), ec);
        if (ec || relative.empty() || *relative.begin() == ".." || !Scripts::InsideFolder(destination, file))
            throw std::runtime_error("Cannot export " + key);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(buffer.text.data(), static_cast<std::streamsize>(buffer.text.size()));
        // Closing before the check matters: buffered bytes may fail to reach the disk only at this
        // point, and close then sets the stream's fail state.
        out.close();
        if (!out) throw std::runtime_error("Cannot export " + key);
    }
}

// The order is name check, apply, folder check, export. An exception from apply therefore leaves
// no mod folder behind, and a bad name never reaches the host.
void Studio::ExportModAction(Bridge& bridge) {
    if (!ValidModName(modName)) throw std::runtime_error("Mod name: letters, numbers, _ and - only");
    bridge.apply();
    const fs::path destination = modsFolder / modName / "Scripts";
    // The host names the game's Mods folder absolutely; without one there is no place to export to.
    if (!modsFolder.is_absolute() || !Scripts::InsideFolder(modsFolder, destination) ||
        ResolvedText(destination) == ResolvedText(modsFolder))
        throw std::runtime_error("Mod folder leaves project");
    ExportMod(project, destination);
    project.status = "Exported mod. Launch with --mod " + modName;
}

}  // namespace Vorn::Editor

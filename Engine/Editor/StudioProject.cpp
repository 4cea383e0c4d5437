// The draft: edit buffers with their undo history, the project's scripts and their paths.
#include <stdexcept>
#include <system_error>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Platform/Ascii.h"
#include "Engine/Scripting/Sandbox.h"

namespace fs = std::filesystem;

namespace Vorn::Editor {

void EditBuffer::SetText(std::string next) {
    if (next == text) return;
    run.open = false;
    undo.push_back(std::move(text));
    if (undo.size() > kMaxUndo) undo.pop_front();
    redo.clear();
    text = std::move(next);
}

void EditBuffer::Type(std::string next, double now, size_t typedBytes) {
    if (next == text) return;
    // The change as one span put in or taken out. Where a letter repeats its neighbours the
    // span's place is not one offset but any in [low, high]; each gives the same text.
    constexpr size_t kErasedBytes = 16;  // a few Backspaces or Deletes, however many a frame carries
    const bool grew = next.size() > text.size();
    const std::string& longer = grew ? next : text;
    const std::string& shorter = grew ? text : next;
    const size_t n = longer.size() - shorter.size();
    size_t prefix = 0, suffix = 0;
    while (prefix < shorter.size() && text[prefix] == next[prefix]) ++prefix;
    while (suffix < shorter.size() && text[text.size() - 1 - suffix] == next[next.size() - 1 - suffix]) ++suffix;
    const size_t low = shorter.size() - suffix, high = prefix;
    const bool oneSpan = n > 0 && low <= high;
    const bool typed = oneSpan && grew && n <= typedBytes, erased = oneSpan && !grew && n <= kErasedBytes;
    auto at = [&](size_t place) { return low <= place && place <= high; };
    const bool recent = run.open && now >= run.at && now - run.at <= kTypingPause;

    size_t place = high;  // where the span starts
    if (typed && recent && !run.erasing && at(run.caret)) place = run.caret;
    if (typed) {
        // Letters of one frame that cross a word's start or a newline are two changes, so that
        // the steps do not depend on how many letters a frame carries.
        const auto space = [](char c) { return Vorn::Util::IsAsciiSpace(static_cast<unsigned char>(c)); };
        for (size_t k = 1; k < n; ++k) {
            const char before = longer[place + k - 1], after = longer[place + k];
            if (before == '\n' || (space(before) && !space(after))) {
                std::string first = text;
                first.insert(place, longer, place, k);
                Type(std::move(first), now, k);
                Type(std::move(next), now, n - k);
                return;
            }
        }
    }
    bool joins = false;
    if (typed && recent && !run.erasing && at(run.caret)) {
        // A letter after white space begins the next word, and with it the next step.
        joins = !(run.afterSpace && !Vorn::Util::IsAsciiSpace(static_cast<unsigned char>(longer[place])));
    } else if (erased && recent && run.erasing) {
        if (run.caret >= n && at(run.caret - n)) {  // Backspace
            place = run.caret - n;
            joins = true;
        } else if (at(run.caret)) {  // Delete
            place = run.caret;
            joins = true;
        }
    }
    const std::string put = typed ? longer.substr(place, n) : std::string();  // before next moves
    if (joins) {
        redo.clear();
        text = std::move(next);
    } else {
        SetText(std::move(next));
    }
    run.open = typed || erased;
    run.erasing = erased;
    run.caret = typed ? place + n : place;
    run.at = now;
    if (typed) {
        run.afterSpace = Vorn::Util::IsAsciiSpace(static_cast<unsigned char>(put.back()));
        if (put.find('\n') != std::string::npos) run.open = false;  // a newline ends the run
    }
}

void EditBuffer::Undo() {
    run.open = false;
    if (undo.empty()) return;
    redo.push_back(std::move(text));
    text = std::move(undo.back());
    undo.pop_back();
}

void EditBuffer::Redo() {
    run.open = false;
    if (redo.empty()) return;
    undo.push_back(std::move(text));
    text = std::move(redo.back());
    redo.pop_back();
}

namespace {

constexpr const char* kRelativeLua = "Use a relative .lua path inside this project";

bool HasRootName(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;  // absolute, or a share prefix
    const char c = path[0];
    return path.size() >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

std::string ResolvedText(const fs::path& path) {
    std::string text = path.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

fs::path Studio::ScriptPath(const fs::path& root, const std::string& path) {
    if (HasRootName(path) || fs::path(path).extension() != ".lua") throw std::runtime_error(kRelativeLua);
    std::error_code ec;
    fs::path full = fs::weakly_canonical(root / path, ec);
    if (ec) throw fs::filesystem_error("weakly_canonical", root / path, ec);
    // Containment on the resolved paths, case-sensitively: on this file system a folder that
    // differs only in case is another folder.
    if (!Scripts::InsideFolder(root, full) || ResolvedText(full) == ResolvedText(fs::weakly_canonical(root, ec)))
        throw std::runtime_error("Script path leaves the project");
    return full;
}

void Studio::LoadProject(Project& project, const fs::path& folder) {
    const fs::path joined = Package::AssetPath(folder);  // absolute as given, else below the asset root
    std::error_code ec;
    fs::path root = fs::weakly_canonical(joined, ec);
    if (ec) throw fs::filesystem_error("weakly_canonical", joined, ec);
    project.root = root;
    project.buffers.clear();
    project.selected.clear();
    project.error.clear();
    project.status.clear();
    for (const fs::path& file : Scripts::ListLuaFiles(root)) {
        const std::string key = file.lexically_relative(root).generic_string();
        if (key.empty() || project.buffers.count(key)) continue;
        std::string text = Scripts::ReadScript(file);
        if (!text.empty() && static_cast<unsigned char>(text[0]) == 27) continue;  // compiled: not editable
        EditBuffer buffer;
        buffer.path = key;
        buffer.saved = text;
        buffer.text = std::move(text);
        project.buffers.emplace(key, std::move(buffer));
    }
    if (!project.buffers.empty()) project.selected = project.buffers.begin()->first;
}

EditBuffer* Studio::CurrentBuffer(Project& project) {
    if (project.selected.empty()) return nullptr;
    auto it = project.buffers.find(project.selected);
    return it == project.buffers.end() ? nullptr : &it->second;
}

const EditBuffer* Studio::CurrentBuffer(const Project& project) {
    return CurrentBuffer(const_cast<Project&>(project));
}

bool Studio::HasUnsavedChanges(const Project& project) {
    for (const auto& [key, buffer] : project.buffers)
        if (buffer.HasUnsavedChanges()) return true;
    return false;
}

Scripts::ScriptOverrides Studio::DraftOverrides(const Project& project) {
    Scripts::ScriptOverrides overrides;
    for (const auto& [key, buffer] : project.buffers)
        overrides[Scripts::CanonicalText(ScriptPath(project.root, key))] = buffer.text;
    return overrides;
}

void Studio::NewScript(Project& project, const std::string& path, const std::string& initialText) {
    std::string p = path;
    for (char& c : p) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string form = Scripts::CanonicalText(ScriptPath(project.root, p));
    for (const auto& [key, buffer] : project.buffers)
        if (Scripts::CanonicalText(ScriptPath(project.root, key)) == form)
            throw std::runtime_error("That script already exists");
    EditBuffer buffer;
    buffer.path = p;
    buffer.text = initialText;
    buffer.isNew = true;
    project.buffers[p] = std::move(buffer);
    project.selected = p;
}

void Studio::CheckSyntax(const Project& project) {
    sol::state lua;
    Scripts::OpenSandbox(lua);
    lua_State* L = lua.lua_state();
    for (const auto& [key, buffer] : project.buffers) {
        const std::string chunk = "@" + key;
        // Text only: a draft never brings compiled code past the sandbox.
        if (luaL_loadbufferx(L, buffer.text.data(), buffer.text.size(), chunk.c_str(), "t") != 0) {
            std::string message = sol::to_text(L, -1);
            lua_pop(L, 1);
            throw std::runtime_error(message);
        }
        lua_pop(L, 1);
    }
}

}  // namespace Vorn::Editor

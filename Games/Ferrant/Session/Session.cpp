// Construction, script loading and reloading, the named actions and the level files.
#include "Engine/Platform/Ascii.h"
#include "Games/Ferrant/Session/Session.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>

#include "Engine/App/GameFactory.h"
#include "Engine/App/Settings.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Device.h"
#include "Games/Ferrant/Session/HookWatch.h"
#include "Games/Ferrant/Saves/SaveWriter.h"
#include "Engine/Online/DiscordGeneral.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"

namespace fs = std::filesystem;

namespace Ferrant {

namespace {

// The session made last, unless MakeCurrent has chosen another. It is not owned here.
Session* g_current = nullptr;

// A decimal option, never below 0; nothing when the option is absent.
std::optional<double> NonNegativeOption(const Session& s, const std::string& key) {
    const auto it = s.spec.gameArgs.find(key);
    if (it == s.spec.gameArgs.end()) return std::nullopt;
    // Text that is no number reads as 0, which is not the same as an absent option: the caller
    // then applies 0 instead of its default.
    const double v = std::strtod(it->second.c_str(), nullptr);
    return v > 0 ? v : 0.0;  // also NaN
}

}  // namespace

Session* Session::Current() { return g_current; }
void Session::MakeCurrent(Session* session) { g_current = session; }

fs::path SavePathFor(const fs::path& dataFolder, bool demo) {
    // An absolute folder here starts at the root; a bare name means no data folder was found.
    if (!dataFolder.empty() && dataFolder.native().front() == '/') return dataFolder / "save.txt";
    // The error code keeps a failing current_path from throwing; the path is then empty and the
    // save name stays relative.
    std::error_code ec;
    // The demo has its own file name, so it and the full game can run from the same folder without
    // sharing a save.
    return fs::current_path(ec) / (demo ? "ferrant-demo-save.txt" : "ferrant-save.txt");
}

Session::Session(bool audioOn, Vorn::Games::GameSpec gameSpec, const std::string& saveFile)
    : spec(std::move(gameSpec)), audio(audioOn) {
    // The first verified archive becomes the content package. Without one the session reads loose
    // files and counts as the editor.
    for (const Vorn::Package::Archive& archive : Vorn::Package::Mounted()) {
        if (archive.verified) {
            contentPackage = &archive;
            break;
        }
    }
    editor = contentPackage == nullptr;
    // These options are dropped before anything below reads the arguments, so with a content
    // package they have no effect.
    if (contentPackage) {
        for (const char* key : {"ferrant.site", "ferrant.who", "ferrant.edit", "ferrant.music_record"})
            spec.gameArgs.erase(key);
    }
    g_current = this;

    settings = Vorn::Settings::DefaultsFor("ferrant");
    settings.volume = 0.8f;
    // With a content package only its demo.lua decides; the option counts just for a run without
    // one.
    demo = contentPackage ? contentPackage->Find("demo.lua") != nullptr : Option("ferrant.demo") == "1";

    savePath = saveFile.empty() ? SavePathFor(Vorn::Util::UserDataFolder(demo ? "FERRANT_DEMO" : "FERRANT"), demo)
                                : fs::path(saveFile);
    saveWriter = std::make_unique<SaveWriter>(savePath);
    // Has to come after savePath is set and before LoadScripts, since the scripts may read or
    // replace the save as soon as they run.
    CheckSaveAtStart();
    defaultRelay = RelayAddress(spec.dir);
    if (auto hitch = NonNegativeOption(*this, "ferrant.hitch")) hitchMs = *hitch;

    // One large atlas from the start: growing it in play would stall a frame.
    canvas.CreateProgram();
    const int largest = std::min(canvas.atlasMaxSize, 4096);
    if (canvas.atlasSize < largest) canvas.GrowAtlas(largest);
    if (auto budget = NonNegativeOption(*this, "ferrant.glyph_budget")) canvas.glyphBudgetMs = *budget;
    else canvas.glyphBudgetMs = spec.gameArgs.count("ferrant.shots") ? 0.0 : 2.0;  // shots want every glyph drawn

    // Shipped shaders refused here are the player's to mend (a reinstall), not a crash.
    Vorn::Games::RefuseOnError([&] { renderer.LoadShaders(spec.dir); });

    LoadScripts();
}

Session::~Session() {
    // The Lua state goes first, while the writer and the other members its host functions reach
    // through the session still exist.
    host.reset();
    saveWriter.reset();  // the last text reaches the disk before the session goes
    // Another session may have become current since, and its pointer must stay.
    if (g_current == this) g_current = nullptr;
}

std::string Session::Option(const std::string& key) const {
    const auto it = spec.gameArgs.find(key);
    return it == spec.gameArgs.end() ? std::string() : it->second;
}

// Builds a whole new script host beside the old one and puts it in place only when main.lua has
// run and returned a usable table. Any failure is thrown: the constructor lets it pass, while
// ReloadScripts catches it and goes on with the old host.
void Session::LoadScripts() {
    room.Close();  // a fresh script set starts outside any room
    renderer.ClearModels();  // mesh ids and models belong to the scripts that made them
    auto fresh = std::make_unique<ScriptHost>();
    fresh->modules.scriptRoot = ScriptsFolder();
    fresh->modules.package = contentPackage;
    fresh->modules.sourcesOnly = true;
    Vorn::Scripts::OpenSandbox(fresh->lua);
    Vorn::Scripts::InstallRequire(fresh->lua, fresh->modules);
    Bind(fresh->lua);

    std::string error;
    {
        lua_State* L = fresh->lua.lua_state();
        // Lives to the end of this block, so it limits main.lua and also any metamethods that run
        // while the table's fields are read below.
        Vorn::Scripts::InstructionBudget budget(L, loadBudget);
        sol::protected_function require = fresh->lua.get<sol::protected_function>("require");
        sol::protected_function_result result = require("main");
        if (!result.valid()) {
            error = Vorn::Scripts::TidyLuaError(result.error_text());
        } else if (result.get<sol::object>().get_type() != sol::type::table) {
            error = "main.lua: expected the file to return the game's table";
        } else {
            try {
                sol::table game = result.get<sol::table>();
                // An absent entry becomes an empty function, so pointer, key and stats may be left
                // out and only the three tested below are required.
                auto take = [&](const char* name) {
                    sol::object value = game.get<sol::object>(name);
                    return value.valid() ? sol::protected_function(value) : sol::protected_function();
                };
                fresh->frame = take("frame");
                fresh->draw = take("draw");
                fresh->ui = take("ui");
                fresh->pointer = take("pointer");
                fresh->key = take("key");
                fresh->stats = take("stats");
                if (!fresh->frame.valid() || !fresh->draw.valid() || !fresh->ui.valid())
                    error = "main.lua: the table it returns needs frame, draw and ui";
            } catch (const std::exception& e) {  // a metamethod of the table failed
                error = Vorn::Scripts::TidyLuaError(e.what());
            }
        }
    }

    // Refreshed before the error is thrown, so after a failed load the files it reached are the
    // ones watched, and mending one of them can be noticed.
    watched.clear();
    for (const fs::path& file : fresh->modules.loadedFiles) watched.emplace_back(Vorn::Package::AssetPath(file));
    reloadIndex = 0;
    reloadTimer = 0;

    if (!error.empty())
        throw std::runtime_error("Ferrant's scripts (" + Vorn::Package::AssetPath(ScriptsFolder()).generic_string() +
                                 "): " + error);
    // Nothing before this line touches the old host, so a failed load leaves it running. The error
    // and crash state are cleared only now that the new scripts are in place.
    host = std::move(fresh);
    scriptError.clear();
    crashReport.reset();
    crashFrames = 0;
    crashButtons.clear();
    ++loadCount;
}

void Session::ReloadScripts() {
    try {
        LoadScripts();
        std::printf("FERRANT scripts reloaded (%zu files)\n", watched.size());
        std::fflush(stdout);
    } catch (const std::exception& e) {
        // The tidied message is kept for display, while the report also gets the full text of the
        // error.
        scriptError = Vorn::Scripts::TidyLuaError(e.what());
        crashReport = Vorn::Crash::Report("lua", scriptError, e.what());
        crashFrames = 0;
        std::cerr << "FERRANT scripts: " << scriptError << (host ? " (still running on the old ones)" : "") << "\n"
                  << std::flush;
    }
}

void Session::RunAction(const std::string& action) {
    if (action == "recover") {
        // Erased before the reload, so the fresh scripts do not see the start and test options the
        // failed run had.
        spec.gameArgs.erase("ferrant.start");
        spec.gameArgs.erase("ferrant.test_crash");
        ReloadScripts();
    } else if (action == "reload") {
        ReloadScripts();
    } else if (action == "copy") {
        // Needs both a crash report and a current window; otherwise the action does nothing.
        if (crashReport && glfwGetCurrentContext()) {
            glfwSetClipboardString(glfwGetCurrentContext(), crashReport->text.c_str());
            copiedUntil = clock + 2.0;
        }
    } else if (action == "quit") {
        saveWriter->WaitIdle();  // the run never ends with a save still queued
        quitRequested = true;
    }
}

// Looks at the save once, before any script can. SaveTextDamage checks the form of the lines and
// SaveValueDamage the values of those it kept. When either finds damage, the file is reported and
// replaced by its sound lines. An unreadable file is left alone without a notice.
void Session::CheckSaveAtStart() {
    std::string text, kept;
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(savePath, kMaxSaveBytes, text);
    if (read == Vorn::Util::CappedRead::Unreadable) return;
    const bool whole = read == Vorn::Util::CappedRead::Read;
    std::string damage = whole ? SaveTextDamage(text, &kept) : "larger than 16 MiB, not read";
    if (whole) {
        // A route's best time names a level or chapter script the game has.
        std::set<std::string> routes;
        // With an error code a missing folder just adds no routes instead of throwing. The file
        // name without its ending is the route: levels/dock.lua gives dock.
        std::error_code ec;
        for (const char* folder : {"levels", "chapters"})
            for (fs::directory_iterator it(Vorn::Package::AssetPath(ScriptsFolder() / folder), ec), end; !ec && it != end;
                 it.increment(ec))
                if (it->path().extension() == ".lua") routes.insert(it->path().stem().string());
        // Runs even when damage is already known, because kept has to pass this check as well. The
        // earlier reason is the one reported.
        const std::string refused = SaveValueDamage(kept, routes, &kept);
        if (damage.empty()) damage = refused;
    }
    if (damage.empty()) return;
    // Kept before the scripts' first save can write over it; the scripts then read its sound
    // lines only.
    bool copied = false;
    saveNotice = Vorn::Util::ReportDamagedSave(savePath, whole ? &text : nullptr, "FERRANT", "save", damage, &copied);
    // The file is replaced only when the call above says a copy was made; otherwise the damaged
    // save stays as it is. A save over the cap is never replaced here, as its text was not read.
    if (whole && copied) Vorn::Util::WriteFileAtomic(savePath, kept);
}

// Turns a dotted name into a script path: levels.dock becomes levels/dock.lua in the scripts
// folder. Returns nothing for a refused name and puts the reason in refusal when the caller passed
// one.
std::optional<fs::path> Session::LevelPath(const std::string& name, std::string* refusal) const {
    const bool prefixed = name.rfind("chapters.", 0) == 0 || name.rfind("levels.", 0) == 0;
    auto refuse = [&](const std::string& why) -> std::optional<fs::path> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    // Each dot becomes a slash below, so two in a row or one at the end would leave an empty
    // folder or file name. back() has a character to read because the prefix was tested first.
    if (!prefixed || name.size() >= 64 || name.find("..") != std::string::npos || name.back() == '.')
        return refuse("not a level name: " + name);
    std::string file = name;
    for (char& c : file) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!Vorn::Util::IsAsciiAlnum(u) && c != '_' && c != '-' && c != '.') return refuse("not a level name: " + name);
        if (c == '.') c = '/';
    }
    // A linked folder or file must not lead a level read or write out of the scripts.
    std::string error;
    fs::path path = Vorn::Scripts::FileInFolder(ScriptsFolder(), file + ".lua", error);
    if (path.empty()) return refuse(error);
    return path;
}

bool Session::WriteLevel(const std::string& name, const std::string& text, std::string* refusal) {
    const std::optional<fs::path> level = LevelPath(name, refusal);
    if (!level) return false;
    const fs::path path = Vorn::Package::AssetPath(*level);
    // The result is not looked at: if the folder could not be made, the write below fails and
    // gives the reason.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string error;
    if (!Vorn::Util::WriteFileAtomic(path, text, &error)) {
        if (refusal) *refusal = "cannot write " + path.generic_string() + ": " + error;
        return false;
    }
    // The editor's own write is no change to reload for.
    for (Vorn::Scripts::FileStamp& stamp : watched)
        if (stamp.path == path) stamp = Vorn::Scripts::FileStamp(path);
    return true;
}

}  // namespace Ferrant

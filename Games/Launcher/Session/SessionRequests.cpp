// The scripts' web requests (each on a worker of its own, results handed out by polling), the
// browser sign-in, and the Launcher's restart into an installed build of itself.
#include <cstdio>

#include "Engine/Online/Http.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Library/BuildFileList.h"
#include "Games/Launcher/Session/Session.h"

namespace Launcher {

namespace fs = std::filesystem;

namespace {

// Made before the thread starts, so a thread that cannot start leaves the entry in the table.
std::shared_ptr<Request> AddRequest(std::map<int32_t, std::shared_ptr<Request>>& table, int32_t& next, int32_t& id) {
    // The table and the worker each hold a share of the request, so its memory lasts until both
    // have let go, whichever ends first.
    auto request = std::make_shared<Request>();
    id = next++;
    table[id] = request;
    return request;
}

}  // namespace

// Address and headers are built here on the calling thread and moved into the worker. The worker
// captures no `this`, so it never touches the session or its table, only its own Request.
int32_t Session::StartRequest(const std::string& path) {
    int32_t id = 0;
    auto request = AddRequest(requests_, nextRequest_, id);
    std::string address = library_->ApiUrl(path);
    Vorn::Http::Headers headers = library_->RequestHeaders();
    library_->StartWorker([request, address = std::move(address), headers = std::move(headers)] {
        std::string reply;
        const Vorn::Http::Got got = Vorn::Http::GetText(address, headers, reply, kRequestReplyCap, nullptr);
        request->ok = got.ok;
        request->status = got.status;
        request->error = got.error;
        request->reply = std::move(reply);
        // Set last: the plain fields above are published by this atomic write, and PollRequest
        // reads them only after seeing it. A field written after this line could be read half
        // done.
        request->done.exchange(true);
    });
    return id;
}

// Unlike StartRequest it sends a body and passes no library headers, and the path goes below
// /api/account/: "x" becomes the server base plus "/api/account/x".
int32_t Session::StartAccountRequest(const std::string& path, const std::string& body) {
    int32_t id = 0;
    auto request = AddRequest(requests_, nextRequest_, id);
    std::string address = library_->ServerBase() + "/api/account/" + path;
    library_->StartWorker([request, address = std::move(address), body] {
        Vorn::Http::Reply reply = Vorn::Http::FetchSync(address, body, true);
        request->ok = reply.ok;
        request->status = reply.status;
        request->reply = std::move(reply.body);
        // Only a status of 0 gets a text here. A server that answers with, say, 404 is told apart
        // by ok and status.
        if (reply.status == 0) request->error = "no answer from the server";
        request->done.exchange(true);
    });
    return id;
}

// Null means either an unknown id or a request still running. A finished one is handed out once:
// its entry is erased, so a second poll with the same id gives null.
std::shared_ptr<Request> Session::PollRequest(int32_t id) {
    auto found = requests_.find(id);
    if (found == requests_.end() || !found->second->done.load()) return nullptr;
    std::shared_ptr<Request> request = std::move(found->second);
    requests_.erase(found);
    return request;
}

void Session::StartSignIn() {
    // Only the exact value "0" keeps the browser shut; a missing argument becomes "" and opens it.
    const bool openBrowser = Arg("launcher.browser").value_or("") != "0";
    signIn_.Start(library_->ServerBase(), "discord", "the Vorn Launcher", openBrowser);
}

namespace {

// The installed launcher build's program and folder; false when none is installed.
bool InstalledLauncher(const GameLibrary& library, const fs::path& home, fs::path& program, fs::path& folder,
                       int32_t* build = nullptr) {
    // The output values are written only when this returns true. Build 12 gives
    // home/games/launcher/12 as the folder, with the program below it.
    BuildFileList installed;
    if (!library.ReadInstalled("launcher", installed)) return false;
    folder = home / "games" / "launcher" / std::to_string(installed.build);
    program = folder / WidePath(installed.program);
    if (build) *build = installed.build;
    return true;
}

}  // namespace

// Compares files, not build numbers: true when a packaged launcher is running from another file
// than the installed build's program.
bool Session::SelfNewer() {
    if (!IsPackaged()) return false;
    fs::path program, folder;
    if (!InstalledLauncher(*library_, home_, program, folder)) return false;
    std::error_code ec;
    const bool same = fs::equivalent(program, Vorn::Util::ExePath(), ec);
    // A failed comparison, for instance because the installed program is gone, counts as
    // different.
    return ec || !same;
}

// The quit flag is set only once the new process has started, so a failed start leaves this
// launcher running.
bool Session::Restart() {
    fs::path program, folder;
    if (!InstalledLauncher(*library_, home_, program, folder)) return false;
    std::vector<std::string> arguments;
    // The new process gets the same game arguments, each as two entries, such as "--game-arg" and
    // "launcher.browser=0".
    for (const auto& [key, value] : spec_.gameArgs) {
        arguments.push_back("--game-arg");
        arguments.push_back(key + "=" + value);
    }
    std::optional<Process> started = StartProcess(program, arguments, folder, nullptr, {});
    if (!started) return false;
    quit_ = true;
    return true;
}

}  // namespace Launcher

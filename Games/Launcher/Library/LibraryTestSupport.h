#pragma once
// Shared by the library's tests and benchmark: the local web service, builds published on it, and waits.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Assets/Sha256.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/GameLibrary.h"

namespace LauncherTest {

namespace fs = std::filesystem;

struct FileSpec {
    std::string path;
    std::string content;
};

inline std::string Sha(const std::string& bytes) { return Vorn::Util::Sha256::Hex(bytes); }

// A shell program that records its environment and working folder into its folder and exits
// with the given code.
inline std::string RecorderScript(int exitCode) {
    return "#!/bin/sh\nenv > \"$PWD/env.txt\"\necho \"$PWD\" > \"$PWD/cwd.txt\"\nexit " + std::to_string(exitCode) + "\n";
}

inline std::string ListText(const std::string& id, int build, const std::string& program,
                            const std::vector<FileSpec>& files, const std::string& shown = "") {
    std::string text = "build\t" + id + "\t" + std::to_string(build) + "\tnotes\t" + program + "\tchannel\t" + shown + "\n";
    for (const auto& f : files)
        text += "file\t" + Sha(f.content) + "\t" + std::to_string(f.content.size()) + "\t" + f.path + "\n";
    return text;
}

// The local web service over a folder of its own, started for one test.
class Server {
public:
    Server() : child_({"python3", (Vorn::Testing::SourceDir() / "Games/Launcher/Library/test_server.py").string(),
                       served_.Path().string()}) {
        port_ = child_.ReadLine();
        if (port_.empty()) throw std::runtime_error("the test server did not start");
    }

    std::string Base() const { return "http://127.0.0.1:" + port_; }
    const fs::path& Root() const { return served_.Path(); }

    // Serves the files and the list of a build; returns the list's text.
    std::string Publish(const std::string& id, int build, const std::string& program, const std::vector<FileSpec>& files,
                        const std::string& shown = "") {
        for (const auto& f : files) Vorn::Testing::WriteBytes(FilePath(Sha(f.content)), f.content);
        std::string text = ListText(id, build, program, files, shown);
        PublishList(id, build, text);
        return text;
    }
    void PublishList(const std::string& id, int build, const std::string& text) {
        Vorn::Testing::WriteBytes(ListPath(id, build), text);
    }
    fs::path FilePath(const std::string& hash) const { return served_ / "files" / hash; }
    fs::path ListPath(const std::string& id, int build) const {
        return served_ / "builds" / id / std::to_string(build);
    }
    // Steers the answers for a served file (see test_server.py): ".status", ".damage", ".slow".
    void Steer(const fs::path& served, const std::string& suffix, const std::string& text) {
        Vorn::Testing::WriteBytes(served.string() + suffix, text);
    }
    void Unsteer(const fs::path& served, const std::string& suffix) { fs::remove(served.string() + suffix); }

    struct Request {
        double time;
        std::string path, range;
        int status;
    };
    std::vector<Request> Log() const {
        std::vector<Request> out;
        std::string text = Vorn::Testing::ReadBytes(served_ / "log.txt");
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            std::string line = text.substr(at, end - at);
            at = end + 1;
            size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
            out.push_back({std::stod(line.substr(0, t1)), line.substr(t1 + 1, t2 - t1 - 1),
                           line.substr(t2 + 1, t3 - t2 - 1), std::stoi(line.substr(t3 + 1))});
        }
        return out;
    }
    // Requests whose path contains the text.
    std::vector<Request> Requests(const std::string& part) const {
        std::vector<Request> out;
        for (auto& r : Log())
            if (r.path.find(part) != std::string::npos) out.push_back(r);
        return out;
    }
    size_t FileRequests() const { return Requests("/files/").size(); }

private:
    Vorn::Testing::TempDir served_{"vorn-launcher-served"};
    Vorn::Testing::ChildProcess child_;
    std::string port_;
};

// A catalogue of one game (the kitchen, build 3) on `server`, and the arguments that point a hub
// run at it, its files kept in `home`.
inline std::vector<std::string> ServeOneGameToHub(Server& server, const fs::path& home) {
    server.Publish("tamsek", 3, "run.sh", {{"run.sh", "#!/bin/sh\nexit 0\n"}}, "Pim & Posy");
    Vorn::Testing::WriteBytes(server.Root() / "pages/catalog", "game\ttamsek\t3\tPim & Posy\tA kitchen co-op\n");
    return {"--game-arg", "launcher.home=" + home.string(), "--game-arg", "launcher.server=" + server.Base()};
}

template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits for a job to end and returns its state.
inline int32_t Finish(const std::shared_ptr<Launcher::Job>& job, int timeoutMs = 30000) {
    WaitUntil([&] { return job->state.load() >= Launcher::kJobDone; }, timeoutMs);
    return job->state.load();
}

}  // namespace LauncherTest

#pragma once
// Shared by the session's tests: playing the browser against the sign-in's listener, and a
// session on a real GL context whose main.lua the test writes, next to the local web service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"
#include "Games/Launcher/Session/Session.h"

namespace LauncherTest {

// Sends a request to the listener and returns all it answers; empty when nobody listens.
inline std::string Browse(int port, const std::string& request) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, size_t(n));
    }
    ::close(s);
    return out;
}

inline std::string BrowserGet(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

class SessionOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(kW, kH);
        gl->BindOffscreen();
        Vorn::Package::AssetRoot = root.Path();
        Vorn::Crash::UploadEnabled = false;
        fs::create_directories(root / "Games/Launcher");
        fs::create_directory_symlink(Vorn::Testing::SourceDir() / "Games/Launcher/Fonts", root / "Games/Launcher/Fonts");
    }
    void TearDown() override {
        session.reset();
        Vorn::Package::AssetRoot.clear();
        gl.reset();
    }
    void Script(const std::string& name, const std::string& text) {
        Vorn::Testing::WriteBytes(root / "Games/Launcher/Scripts" / name, text);
    }
    Launcher::Session& Start(std::map<std::string, std::string> args = {}) {
        session.reset();
        Vorn::Games::GameSpec spec;
        spec.gameArgs = std::move(args);
        spec.gameArgs["launcher.home"] = home.Path().string();
        if (!spec.gameArgs.count("launcher.server")) spec.gameArgs["launcher.server"] = server.Base();
        session = std::make_unique<Launcher::Session>(spec, "");
        return *session;
    }
    // One frame as the shell runs it (inside a Dear ImGui frame when the test made a context).
    void Frame(double dt = 1.0 / 60.0) {
        const bool imgui = ImGui::GetCurrentContext() != nullptr;
        if (imgui) ImGui::NewFrame();
        session->Update(static_cast<float>(dt), {}, true);
        session->RenderWorld(kW, kH);
        if (imgui) ImGui::EndFrame();
    }
    // Runs a chunk in the scripts' state; its error text, empty when it ran.
    std::string Try(const std::string& code) {
        auto result = session->Loaded()->lua.safe_script(code);
        return result.valid() ? "" : result.error_text();
    }
    void Run(const std::string& code) { ASSERT_EQ(Try(code), "") << code; }
    std::string Text(const std::string& expression) {
        Run("_t = tostring(" + expression + ")");
        return session->Loaded()->lua["_t"].get<std::string>();
    }
    // Runs frames until the Lua expression is true.
    bool FramesUntil(const std::string& expression, int timeoutMs = 20000) {
        return WaitUntil([&] {
            Frame();
            return Text(expression) == "true";
        }, timeoutMs);
    }

    int kW = 96, kH = 64;  // a derived fixture may set a larger canvas in its constructor
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    Server server;
    Vorn::Testing::TempDir root, home;
    std::unique_ptr<Launcher::Session> session;
};

}  // namespace LauncherTest

#pragma once
// A game folder of its own per test (scripts written by the test, the game's fonts and shaders
// copied in), a GL context for the canvas, and a few calls into the running scripts.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Online/Crash.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Session/Session.h"

namespace Ferrant::Testing {

// A main.lua whose hooks append what they were called with to the global list `calls`.
inline const char* kRecordingMain = R"(
calls = {}
local function note(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ":")
end
return {
  frame = function(dt) note("frame") end,
  draw = function() note("draw") end,
  ui = function() note("ui") end,
  key = function(...) note("key", ...) end,
  pointer = function(...) note("pointer", ...) end,
  stats = function() return "calls=" .. #calls end,
}
)";

class FerrantTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(64, 64);
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Crash::UploadEnabled = false;
        Vorn::Input::State() = Vorn::Input::InputState{};
        std::filesystem::create_directories(dir / "Fonts");
        for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            std::filesystem::copy_file(Vorn::Testing::SourceDir() / "Games/Ferrant/Fonts" / font, dir / "Fonts" / font);
        // The game's shaders: the session compiles them as it starts.
        std::filesystem::copy(Vorn::Testing::SourceDir() / "Games/Ferrant/Shaders", dir / "Shaders");
    }
    void TearDown() override {
        session.reset();
        Vorn::Package::Mounted().clear();
    }

    void Script(const std::string& relative, const std::string& text) {
        Vorn::Testing::WriteBytes(dir / "Scripts" / relative, text);
    }

    Vorn::Games::GameSpec Spec(const std::map<std::string, std::string>& args = {}) {
        Vorn::Games::GameSpec spec;
        spec.id = "ferrant";
        spec.dir = dir.Path();
        spec.gameArgs = args;
        return spec;
    }

    // A session on this folder's scripts (main.lua must be written first).
    Session& Start(const std::map<std::string, std::string>& args = {}) {
        session = std::make_unique<Session>(false, Spec(args), (dir / "save.txt").string());
        return *session;
    }

    // Runs a chunk in the session's script state and gives its first result as text.
    std::string Eval(const std::string& code) {
        sol::protected_function_result r = session->host->lua.safe_script(code);
        if (!r.valid()) return "error: " + r.error_text();
        return r.get<sol::object>().valid() ? r.get<std::string>() : "nil";
    }
    std::string Calls() { return Eval("return table.concat(calls, ',')"); }
    void ClearCalls() { Eval("calls = {}"); }

    Vorn::Testing::TempDir dir{"ferrant-test"};
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::unique_ptr<Session> session;
};

// An offscreen RGBA target of any size to draw a frame into and read back (rows from the top).
class Target {
public:
    Target(int w, int h) : width(w), height(h) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glViewport(0, 0, w, h);
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
    }
    void Read() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        pixels.assign(size_t(width) * height * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // x, y from the top left, as the canvas counts.
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(height - 1 - y) * width + x) * 4]; }
    bool Near(int x, int y, int r, int g, int b, int tolerance = 6) const {
        const uint8_t* p = At(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }

    int width, height;
    unsigned fbo = 0, colour = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace Ferrant::Testing

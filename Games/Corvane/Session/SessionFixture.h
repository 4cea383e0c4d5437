/*
 * Sets up what the session tests run in: a private copy of the game folder, an offscreen target to
 * draw into and read back, and a hidden GL context held by the test suite. A test builds a session
 * from the copy, has it draw with a target bound, then compares the pixels. The context comes
 * first, since the target calls OpenGL as soon as it is constructed, and without a display the
 * tests are skipped.
 */
#pragma once
// A copy of the rooftop game's folder in a scratch folder, so a test can break or add files, and
// one hidden GL context for every session of a test program.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Corvane/Session/Session.h"

namespace CorvaneTest {

namespace fs = std::filesystem;

struct GameCopy {
    Vorn::Testing::TempDir dir{"corvane-session"};
    Vorn::Games::GameSpec spec;

    GameCopy() {
        fs::copy(Vorn::Testing::SourceDir() / "Games" / "Corvane", dir / "Corvane", fs::copy_options::recursive);
        spec.id = "corvane";
        spec.title = "Corvane";
        spec.dir = dir / "Corvane";
        spec.level = "courtyard.lua";
    }
    fs::path Game(const fs::path& rel) const { return spec.dir / rel; }
    void WriteLevel(const std::string& name, const std::string& text) const {
        Vorn::Testing::WriteBytes(Game("Scripts/levels") / name, text);
    }
    // Sessions made from one copy are given the same records.txt path, so a second Make can meet
    // records left by the first. The chosen level also stays in spec afterwards.
    std::unique_ptr<Corvane::Session> Make(const std::string& level = "courtyard.lua") {
        spec.level = level;
        return std::make_unique<Corvane::Session>(false, spec, (dir / "records.txt").string());
    }
};

// A colour target with depth, as the post-processing pass binds one; RGBA rows bottom first.
struct Target {
    int width, height;
    GLuint fbo = 0, colour = 0, depth = 0;
    // Leaves its framebuffer bound, so drawing goes to it straight after construction. The
    // viewport is not touched here.
    Target(int w, int h) : width(w), height(h) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(1, &fbo);
    }
    std::vector<uint8_t> Pixels() const {
        // Four bytes a pixel keep each row a multiple of 4, which suits OpenGL's default pack
        // alignment at odd widths too.
        std::vector<uint8_t> out(size_t(width) * height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
};

class SessionTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay() && !context_) context_ = std::make_unique<Vorn::Testing::GLTestContext>(320, 240);
    }
    static void TearDownTestSuite() { context_.reset(); }

protected:
    void SetUp() override {
        // context_ stays null when there was no display at suite set-up.
        if (!context_) GTEST_SKIP() << "no display";
        // Input state is shared by the whole process, so a key set through Press would otherwise
        // still be down in the next test.
        Vorn::Input::State().Reset();
    }
    GLFWwindow* Window() const { return context_->Window(); }
    static void Press(int key) { Vorn::Input::State().keyPressed[key] = true; }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> context_;
};

}  // namespace CorvaneTest

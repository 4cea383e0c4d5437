#pragma once
// A copy of the rooftop game's folder in a scratch folder, so a test can break or add files, and
// one hidden GL context for every session of a test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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
    std::unique_ptr<Corvane::Session> Make(const std::string& level = "courtyard.lua") {
        spec.level = level;
        return std::make_unique<Corvane::Session>(false, spec, (dir / "records.txt").string());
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
        if (!context_) GTEST_SKIP() << "no display";
        Vorn::Input::State().Reset();
    }
    GLFWwindow* Window() const { return context_->Window(); }
    static void Press(int key) { Vorn::Input::State().keyPressed[key] = true; }

    static inline std::unique_ptr<Vorn::Testing::GLTestContext> context_;
};

}  // namespace CorvaneTest

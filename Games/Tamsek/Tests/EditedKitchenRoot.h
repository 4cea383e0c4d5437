#pragma once
// A test fixture: a copy of the kitchen game's folder as the asset root, with one kitchen of
// kitchens.lua (or another script) edited, so that a suite can be shown to fail on broken data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Runner.h"

namespace Tamsek::Tests {

class EditedKitchenRoot : public ::testing::Test {
protected:
    // Copies the game under a folder named by tag and inserts text right after the kitchen's
    // head (the kitchen's id and size fields as kitchens.lua spells them).
    void Edit(const std::string& tag, const std::string& head, const std::string& text) {
        EditScript(tag, "kitchens.lua", head, text);
    }
    // The same for any script of the game (a path under its Scripts folder), after `after`.
    void EditScript(const std::string& tag, const std::string& script, const std::string& after, const std::string& text) {
        namespace fs = std::filesystem;
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        context = std::make_unique<Vorn::Testing::GLTestContext>(320, 180);
        root = fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Games");
        fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Tamsek", root / "Games/Tamsek", fs::copy_options::recursive);
        const fs::path file = root / "Games/Tamsek/Scripts" / script;
        std::string lua = Vorn::Testing::ReadBytes(file);
        const size_t at = lua.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        lua.insert(at + after.size(), text);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << lua;
    }
    // Runs the steps as the self-test would on the edited root, with no network check or
    // captures; returns the failed checks, with what the run printed in out.
    int RunEdited(std::vector<SuiteStep> steps, std::string& out) {
        Vorn::Package::AssetRoot = root;
        Plan plan;
        plan.networkConfig = [](Check) {};
        plan.makeSpec = MakeSpec;
        plan.storeCapture = plan.trailerCapture = [](const Vorn::Games::GameSpec&) { return false; };
        plan.loadSharedData = LoadSharedData;
        plan.steps = std::move(steps);
        testing::internal::CaptureStdout();
        const int failed = RunPlan(plan);
        out = testing::internal::GetCapturedStdout();
        return failed;
    }
    void TearDown() override {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
        Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> context;
    std::filesystem::path root;
};

}  // namespace Tamsek::Tests

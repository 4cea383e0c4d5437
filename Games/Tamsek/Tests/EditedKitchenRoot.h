#pragma once
// A test fixture: a copy of the kitchen game's folder as the asset root, with one kitchen of
// kitchens.lua edited, so that a suite can be shown to fail on a broken kitchen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

namespace Tamsek::Tests {

class EditedKitchenRoot : public ::testing::Test {
protected:
    // Copies the game under a folder named by tag and inserts text right after the kitchen's
    // head (the kitchen's id and size fields as kitchens.lua spells them).
    void Edit(const std::string& tag, const std::string& head, const std::string& text) {
        namespace fs = std::filesystem;
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        context = std::make_unique<Vorn::Testing::GLTestContext>(320, 180);
        root = fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Games");
        fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Tamsek", root / "Games/Tamsek", fs::copy_options::recursive);
        const fs::path kitchens = root / "Games/Tamsek/Scripts/kitchens.lua";
        std::string lua = Vorn::Testing::ReadBytes(kitchens);
        const size_t at = lua.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        lua.insert(at + head.size(), text);
        std::ofstream(kitchens, std::ios::binary | std::ios::trunc) << lua;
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

#pragma once
// Test support: a copy of the shipped Veyl scripts in a scratch game folder, with edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Data/GameData.h"

namespace Veyl::Testing {

inline std::filesystem::path ShippedScripts() { return Vorn::Testing::SourceDir() / "Games/Veyl/Scripts"; }

class GameFolder {
public:
    GameFolder() : dir_("veyl-data") {
        std::filesystem::create_directories(dir_ / "Scripts");
        for (const auto& entry : std::filesystem::directory_iterator(ShippedScripts()))
            std::filesystem::copy_file(entry.path(), dir_ / "Scripts" / entry.path().filename());
        spec_.id = "veyl";
        spec_.dir = dir_.Path();
    }
    // Runs `lua` after the shipped script has built its table `t` (the shipped text runs unchanged).
    void Patch(const std::string& script, const std::string& lua) {
        const std::string original = Vorn::Testing::ReadBytes(ShippedScripts() / script);
        Write(script, "local t = (function()\n" + original + "\nend)()\n" + lua + "\nreturn t\n");
    }
    void Write(const std::string& script, const std::string& text) {
        Vorn::Testing::WriteBytes(dir_ / "Scripts" / script, text);
    }
    void WriteFile(const std::filesystem::path& rel, const std::string& text) {
        Vorn::Testing::WriteBytes(dir_ / rel, text);
    }
    // The message of the failed load, or "" when it succeeded.
    std::string LoadError() {
        try {
            LoadTuningAndRules(spec_);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    GameData Load() { return LoadTuningAndRules(spec_); }
    Vorn::Games::GameSpec& Spec() { return spec_; }
    const std::filesystem::path& Path() const { return dir_.Path(); }

private:
    Vorn::Testing::TempDir dir_;
    Vorn::Games::GameSpec spec_;
};

struct PatchCase {
    const char* script;
    const char* lua;
    const char* message;
};

inline void ExpectMessages(std::initializer_list<PatchCase> cases) {
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + ": " + c.lua);
        GameFolder folder;
        folder.Patch(c.script, c.lua);
        EXPECT_EQ(folder.LoadError(), c.message);
    }
}

}  // namespace Veyl::Testing

#pragma once
// Test support: a copy of the shipped Veyl game folder (scripts, textures, maps, models, sounds
// and shaders) in a scratch folder, with edits.
#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"

namespace Veyl::Testing {

inline std::filesystem::path ShippedGame() { return Vorn::Testing::SourceDir() / "Games/Veyl"; }

class SessionFolder {
public:
    explicit SessionFolder(const std::filesystem::path& root) : dir_(root) {
        std::filesystem::create_directories(dir_);
        for (const char* sub : {"Scripts", "Textures", "Maps", "Models", "Audio", "Shaders"})
            std::filesystem::copy(ShippedGame() / sub, dir_ / sub, std::filesystem::copy_options::recursive);
    }
    // Runs `lua` after the shipped script has built its table `t`.
    void Patch(const std::string& script, const std::string& lua) {
        const std::string original = Vorn::Testing::ReadBytes(ShippedGame() / "Scripts" / script);
        Vorn::Testing::WriteBytes(dir_ / "Scripts" / script,
                                  "local t = (function()\n" + original + "\nend)()\n" + lua + "\nreturn t\n");
    }
    // A protagonist whose Jog clip has a single key: it lasts 0 s.
    void StillJog() {
        const std::filesystem::path fixtures = Vorn::Testing::SourceDir() / "Tests/fixtures/veyl";
        std::filesystem::copy_file(fixtures / "still_jog.gltf", dir_ / "Models/protagonist.gltf",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(fixtures / "still_jog.bin", dir_ / "Models/still_jog.bin");
    }
    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace Veyl::Testing

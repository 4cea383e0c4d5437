// The built vorn with the hands-on art: a game folder without it does not start; the salad
// fixture shows its scene through the seat's target; the layout editor fixture runs to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Engine/Testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;

// A copy of the asset root made of links, with the hands-on folder copied so it can be changed.
fs::path LinkedRoot(const TempDir& dir) {
    const fs::path source = SourceDir(), root = dir / "root";
    fs::create_directories(root / "Games/Tamsek/Art/HandsOn");
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().filename() != "Games" && e.path().filename() != ".git" && e.path().filename().string().rfind("build", 0) != 0)
            fs::create_directory_symlink(e.path(), root / e.path().filename());
    // Scripts are copied: a script path that resolves outside the game folder is refused.
    for (const auto& e : fs::directory_iterator(source / "Games/Tamsek"))
        if (e.path().filename() == "Scripts")
            fs::copy(e.path(), root / "Games/Tamsek/Scripts", fs::copy_options::recursive);
        else if (e.path().filename() != "Art")
            fs::create_symlink(e.path(), root / "Games/Tamsek" / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "Games/Tamsek/Art"))
        if (e.path().filename() != "HandsOn")
            fs::create_symlink(e.path(), root / "Games/Tamsek/Art" / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "Games/Tamsek/Art/HandsOn"))
        fs::copy_file(e.path(), root / "Games/Tamsek/Art/HandsOn" / e.path().filename());
    return root;
}

// The share of a binary PPM's pixels that are exactly the colour.
double Share(const std::string& path, uint32_t rgb) {
    const std::string ppm = ReadBytes(path);
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    if (magic != "P6" || width <= 0 || height <= 0) return -1;
    const std::string pixels = ppm.substr(size_t(header.tellg()) + 1);
    size_t same = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const auto* c = reinterpret_cast<const unsigned char*>(pixels.data()) + i;
        if ((uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]) == rgb) ++same;
    }
    return double(same) / (double(width) * height);
}

std::vector<std::string> Fixture(const TempDir& dir, const std::string& screen, const std::string& shot) {
    Vorn::Testing::WriteBytes(dir / "s.ini", "crt=0\n");
    return {"--game", "tamsek", "--hidden", "--frames", "30", "--window-size", "800x450", "--art-style", "classic",
            "--level", "shifts/lab.lua", "--ui-screen", screen, "--game-arg", "tamsek.transition=0", "--screenshot",
            shot, "--save-file", (dir / "c.ini").string(), "--settings-file", (dir / "s.ini").string()};
}

}  // namespace

TEST(TamsekHandsOnArt, AGameFolderWithoutItsScenesDoesNotStart) {
    TempDir dir("tamsek-hands-on-e2e");
    const fs::path root = LinkedRoot(dir);
    const fs::path scenes = root / "Games/Tamsek/Art/HandsOn/scenes.txt";
    const std::string message =
        "Pim & Posy: cannot read " + scenes.lexically_normal().string() + ". The game's files are incomplete.";
    const std::vector<std::string> args = {"--asset-root", root.string(), "--game", "tamsek", "--hidden",
                                           "--frames", "10", "--save-file", (dir / "c.ini").string()};
    fs::remove(scenes);
    auto run = RunVorn(args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE((run.out + run.err).find(message), std::string::npos) << run.out << run.err;

    std::ofstream(scenes) << "salad 0.50 0.56 0.30 0.22\nful 0.50 0.55 0.265 0.26\n";
    run = RunVorn(args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE((run.out + run.err).find(message), std::string::npos) << run.out << run.err;
}

TEST(TamsekHandsOnArt, TheSaladFixtureShowsItsSceneAndTheEditorFixtureRuns) {
    TempDir dir("tamsek-hands-on-e2e");
    const std::string salad = (dir / "salad.ppm").string(), arrange = (dir / "arrange.ppm").string();
    auto run = RunVorn(Fixture(dir, "hands-salad", salad));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The cutting board's wood (#D6A86E) reaches the screen only through the seat's target.
    EXPECT_GT(Share(salad, 0xD6A86E), 0.03);

    run = RunVorn(Fixture(dir, "arrange", arrange));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_GT(Share(arrange, 0xFFFCF0), 0.08) << "the editor's panels in the classic panel colour";
    EXPECT_LT(Share(salad, 0xFFFCF0), Share(arrange, 0xFFFCF0));
}

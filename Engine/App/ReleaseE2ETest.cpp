#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunProcess;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;

#ifdef VORN_RELEASE_EXE

namespace {

// An installed release: the executable with its asset root beside it, the pinned package in place.
struct Install {
    TempDir dir{"vorn-release"};
    fs::path exe = dir / "install/vorn";
    fs::path package = dir / "install/Games/tamsek/Scripts.vorn";

    Install() {
        // The engine's own shaders ship with every install.
        fs::create_directories(dir / "install");
        fs::copy(SourceDir() / "Shaders", dir / "install/Shaders", fs::copy_options::recursive);
        fs::create_directories(dir / "install/Games/tamsek/Scripts");  // a loose folder is ignored
        fs::create_directories(dir / "work");
        fs::copy_file(VORN_RELEASE_EXE, exe);
        fs::copy_file(SourceDir() / "Tests/fixtures/assets/release/Scripts.vorn", package);
    }

    ProcessResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), exe.string());
        Vorn::Testing::ProcessOptions options;
        options.workingDir = dir / "work";
        options.env["LOCALAPPDATA"] = (dir / "data").string();  // never the user's folder
        options.timeoutMs = 30000;
        return RunProcess(args, options);
    }
};

}  // namespace

TEST(ReleaseE2E, RunsOnlyItsOwnGameWithItsOwnScripts) {
    Install install;
    // Accepted: start-up gets past the identity and the pinned mount (what follows needs a full game).
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--hidden", "--frames", "1"}, {"--hidden", "--frames", "1", "--game", "tamsek"}}) {
        auto r = install.Run(args);
        EXPECT_EQ(r.err.find("development build"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("script package"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Cannot"), std::string::npos) << r.err;
        // The install lacks the game's sounds: a refusal of the install, not a crash of the program.
        EXPECT_EQ(r.err.find("[CRASH "), std::string::npos) << r.err;
    }

    const std::string refused = "Vorn: This option requires the development build.\n";
    const std::vector<std::vector<std::string>> development{
        {"--game", "Tamsek"}, {"--game", "nivo"}, {"--asset-root", "."}, {"--mod", "m"}, {"--dev"},
        {"--editor"}, {"--compile-scripts", "x"}, {"--pack", "a", "b"}, {"--self-test"},
    };
    for (const auto& args : development) {
        auto r = install.Run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.err, refused) << args[0];
    }
}

TEST(ReleaseE2E, RefusesAChangedOrMissingScriptPackage) {
    Install install;
    std::string bytes = Vorn::Testing::ReadBytes(install.package);
    bytes[bytes.size() / 2] ^= 0x20;
    Vorn::Testing::WriteBytes(install.package, bytes);
    auto r = install.Run({"--hidden"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Vorn: Cannot read " + install.package.string() +
                         ": script package does not match this build. Repair or reinstall the game\n");

    fs::remove(install.package);
    r = install.Run({"--hidden"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Vorn: Missing script package. Repair or reinstall the game.\n");

    fs::remove_all(install.dir / "install/Shaders");
    r = install.Run({"--hidden"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Vorn: Asset root must contain Shaders and Games: " + (install.dir / "install").string() + "\n");
}

#endif

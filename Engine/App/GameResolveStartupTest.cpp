/*
 * Checks how parsed options end up in the run's spec and how the crash reporter's settings follow
 * from a spec. The fixture lays out a small asset root in a temporary folder and points the global
 * asset root at it, so relative paths such as Games/Tamsek resolve there. The first test goes
 * through BuildRunSpec; the second fills a spec by hand and calls the version and crash helpers
 * directly.
 */
#include <gtest/gtest.h>

#include "Engine/App/GameResolveStartup.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::App::Options;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;
namespace fs = std::filesystem;

namespace {

// The asset root is process-wide, so SetUp saves the old value and TearDown puts it back;
// otherwise later tests would look into a deleted temporary folder.
class RunSpec : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        fs::create_directories(dir / "Shaders");
        fs::create_directories(dir / "Games" / "Launcher");
        fs::create_directories(dir / "Games" / "Tamsek" / "Mods" / "spicy" / "Scripts");
        saved_ = Vorn::Package::AssetRoot;
        Vorn::Package::AssetRoot = dir.Path();
    }
    void TearDown() override { Vorn::Package::AssetRoot = saved_; }

private:
    fs::path saved_;
};

}  // namespace

TEST_F(RunSpec, OptionsGoIntoTheSpec) {
    Options o;
    // Lower case on purpose: the folder is Tamsek, and spec.dir below must carry the folder's
    // spelling.
    o.game = "tamsek";
    o.level = "night.lua";
    o.levelGiven = true;
    o.newGame = true;
    o.mod = "spicy";
    o.uiScreen = "lobby";
    o.touchTour = true;
    o.bridgePort = 9000;
    o.gameArgs = {{"tamsek.seats", "4"}};
    auto spec = Vorn::App::BuildRunSpec(o);
    EXPECT_EQ(spec.dir, fs::path("Games/Tamsek"));
    EXPECT_EQ(spec.level, "night.lua");
    EXPECT_TRUE(spec.levelGiven && spec.newGame && spec.touchTour);
    EXPECT_EQ(spec.mod, "spicy");
    EXPECT_EQ(spec.uiScreen, "lobby");
    EXPECT_EQ(spec.bridgePort, 9000);
    EXPECT_EQ(spec.gameArgs, o.gameArgs);
    // Neither option was set and this is not a Studio run, so dev has nothing to follow from.
    EXPECT_FALSE(spec.editor || spec.dev);

    Options editor;
    editor.editor = true;  // the Launcher, with editor features: dev follows
    auto e = Vorn::App::BuildRunSpec(editor);
    EXPECT_EQ(e.id, "Launcher");
    EXPECT_TRUE(e.editor && e.dev);

    Options studio;
    studio.studio = true;
    studio.level = "";  // an empty --level keeps the spec's own
    auto s = Vorn::App::BuildRunSpec(studio);
    EXPECT_EQ(s.id, "VornStudio");
    EXPECT_EQ(s.level, "main.lua");
    EXPECT_TRUE(s.editor && s.dev);

    // Tamsek has no mod folder of this name, so the failure from ApplyMod must pass through
    // BuildRunSpec.
    Options badMod;
    badMod.game = "Tamsek";
    badMod.mod = "none";
    EXPECT_THROW(Vorn::App::BuildRunSpec(badMod), std::runtime_error);
}

TEST_F(RunSpec, VersionAndCrashSetup) {
    Vorn::Games::GameSpec spec;
    spec.dir = "Games/Tamsek";
    EXPECT_EQ(Vorn::App::ReadGameVersion(spec), "0.0.0");  // no file
    WriteBytes(dir / "Games" / "Tamsek" / "VERSION.txt", "\n \r\n");
    EXPECT_EQ(Vorn::App::ReadGameVersion(spec), "0.0.0");  // nothing but line ends and spaces
    WriteBytes(dir / "Games" / "Tamsek" / "VERSION.txt", " 1.4.2 \r\n\n");
    EXPECT_EQ(Vorn::App::ReadGameVersion(spec), " 1.4.2");  // only the end is stripped

    struct Case {
        const char* what;
        Options options;
        std::map<std::string, std::string> gameArgs;
        bool upload;
    };
    // Builds default options with one change, so each case below differs from a visible run by
    // just the switch it names.
    auto with = [](auto set) { Options o; set(o); return o; };
    const Case cases[] = {
        {"visible", {}, {}, true},
        {"hidden", with([](Options& o) { o.hidden = true; }), {}, false},
        {"silent", with([](Options& o) { o.silent = true; }), {}, false},
        {"self-test", with([](Options& o) { o.selfTest = true; }), {}, false},
        {"audio test", with([](Options& o) { o.audioTest = true; }), {}, false},
        {"--no-crash-upload", with([](Options& o) { o.noCrashUpload = true; }), {}, false},
        {"hidden, crash.upload=1", with([](Options& o) { o.hidden = true; }), {{"crash.upload", "1"}}, true},
        {"visible, crash.upload=yes", {}, {{"crash.upload", "yes"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The spec is shared by all cases; replacing the whole map keeps one case's crash.upload
        // out of the next.
        spec.gameArgs = c.gameArgs;
        auto setup = Vorn::App::CrashSetupFor(spec, c.options);
        EXPECT_EQ(setup.uploadEnabled, c.upload);
        EXPECT_EQ(setup.version, " 1.4.2");
        EXPECT_EQ(setup.channel, "release");
    }
    // The channel comes from the spec and not from the options, which are left at their defaults
    // here.
    spec.dev = true;
    spec.gameArgs = {{"crash.server", "https://crash.example/api/crash"}};
    auto dev = Vorn::App::CrashSetupFor(spec, {});
    EXPECT_EQ(dev.channel, "dev");
    EXPECT_EQ(dev.endpoint, "https://crash.example/api/crash");
}

#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Testing;
namespace fs = std::filesystem;

namespace {

// The Launcher's sign-in ticket, handed to every run below; it must surface nowhere.
const std::string kTicket = "tkt-7f3a9c-never-shown";

// A copy of vorn with the stand-in Steam library beside it, and an asset root whose game asks
// for Steam app 480.
struct SteamInstall {
    TempDir dir;
    // Built from dir, so both paths must stay declared after it: members are initialised in
    // declaration order.
    fs::path exe = dir / "bin/vorn";
    fs::path root = dir / "root";
    SteamInstall() {
        fs::create_directories(exe.parent_path());
        fs::copy_file(VORN_EXE, exe);
        // Start searches the executable's own folder, so the library has to be copied next to this
        // copy of the executable.
        fs::copy_file(std::string(FAKE_STEAM_ROOT) + "/full/libsteam_api.so", exe.parent_path() / "libsteam_api.so");
        fs::create_directories(root / "Shaders");
        WriteBytes(root / "Games/Steamy/game.cfg", "steam_app=480\n");
    }
    ProcessResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{exe.string(), "--asset-root", root.string(), "--game", "Steamy", "--no-crash-upload"};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.workingDir = dir.Path();
        options.env["LOCALAPPDATA"] = (dir / "local").string();
        options.env["FAKE_STEAM_TRACE"] = "1";
        options.env["SteamAppId"] = std::nullopt;
        options.env["VORN_PLAYER_VIA"] = "vorn";
        options.env["VORN_PLAYER_NAME"] = "Chef Ada";
        options.env["VORN_PLAYER_TICKET"] = kTicket;
        return RunProcess(argv, options);
    }
};

}  // namespace

TEST(SteamE2E, StartsForTheGameAndShutsDownOnEveryExit) {
    SteamInstall install;
    const std::string started = "Steam: connected for app 480\n";
    const std::string stopped = "fake steam: shutdown\n";

    // The bad value is rejected with exit code 2 after Steam has connected, so this run shows that
    // an error exit also passes through the library's shutdown.
    ProcessResult failed = install.Run({"--present", "bogus"});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_NE(failed.err.find("Vorn: --present takes dxgi or gl\n"), std::string::npos) << failed.err;
    EXPECT_NE(failed.out.find(started), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find(stopped), std::string::npos) << failed.out;

    ProcessResult watched = install.Run({"--watch-pads"});
    EXPECT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_NE(watched.out.find(started), std::string::npos) << watched.out;
    EXPECT_NE(watched.out.find(stopped), std::string::npos) << watched.out;

    // Hidden runs never start Steam.
    ProcessResult hidden = install.Run({"--list-pads"});
    EXPECT_EQ(hidden.exitCode, 0) << hidden.err;
    EXPECT_EQ(hidden.out.find("Steam"), std::string::npos) << hidden.out;
    EXPECT_EQ(hidden.out.find("fake steam"), std::string::npos) << hidden.out;

    // Neither the output of any run nor a file it left (settings, crash reports) holds the ticket.
    for (const ProcessResult* run : {&failed, &watched, &hidden})
        EXPECT_EQ((run->out + run->err).find(kTicket), std::string::npos) << run->out << run->err;
    // The copied executable and library are skipped as inputs; the other regular files, the game's
    // configuration included, are read in full.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(install.dir.Path()))
        if (entry.is_regular_file() && entry.path().filename() != "vorn" && entry.path().extension() != ".so")
            EXPECT_EQ(ReadBytes(entry.path()).find(kTicket), std::string::npos) << entry.path();
}

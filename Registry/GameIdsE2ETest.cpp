// Where a new user begins: --help and a --game that names no game both list the ids --game
// takes, as the registry lists them.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/App/CommandLine.h"
#include "Engine/Testing/TestSupport.h"
#include "Registry/Registry.h"

namespace fs = std::filesystem;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;

TEST(GameIdsE2E, HelpAndABadGameNameTheGames) {
    const std::vector<std::string> ids = Vorn::Registry::Games().Ids();
    ASSERT_EQ(ids.size(), 6u);
    std::string list;
    for (const std::string& id : ids) {
        list += (list.empty() ? "" : ", ") + id;
        // Every id named is one --game finds (the folders are capitalised; ids are not).
        bool found = false;
        for (const auto& entry : fs::directory_iterator(SourceDir() / "Games"))
            found = found || Vorn::Games::LowerId(entry.path().filename().string()) == id;
        EXPECT_TRUE(found) << id;
    }
    EXPECT_EQ(list, "ossel, corvane, ferrant, tamsek, nivo, veyl");

    const auto help = RunVorn({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out, Vorn::App::HelpText(ids));
    EXPECT_NE(help.out.find("\nGames (--game NAME): " + list + "\n"), std::string::npos) << help.out;

    for (const std::string& bad : {"nosuchgame", "Tamsekk"}) {
        const auto r = RunVorn({"--hidden", "--game", bad});
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;  // the command line's name: a usage error
        EXPECT_EQ(r.err, "Vorn: Game directory not found: " + (SourceDir() / "Games" / bad).string() +
                             " (--game takes " + list + ")\n");
    }
}
